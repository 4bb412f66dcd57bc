// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Every planner draw adds the same constant to the generator state, so the number of draws
// between two states is their difference times the constant's inverse modulo 2^32.
namespace zugzaehler
{
inline constexpr std::uint32_t schritt = 0x6D2B79F5u;

constexpr std::uint32_t inverses (std::uint32_t c) noexcept
{
    std::uint32_t x = c; // Newton's iteration doubles the correct low bits each round
    for (int i = 0; i < 5; ++i)
        x *= 2u - c * x;
    return x;
}
static_assert (inverses (schritt) * schritt == 1u);

/** Draws taken from start to ende. */
constexpr std::uint32_t zuege (std::uint32_t start, std::uint32_t ende) noexcept
{
    return (ende - start) * inverses (schritt);
}

/** The state after k draws. */
constexpr std::uint32_t vorgerueckt (std::uint32_t start, std::uint32_t k) noexcept
{
    return start + k * schritt;
}
} // namespace zugzaehler

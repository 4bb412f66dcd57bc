// The sound engine's deterministic random draws: splitmix64-style hashes of a seed, a counter and
// a salt, so the same note sequence makes the same choices on every machine.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kvo
{
// Number in [0, 1).
inline double streuWert (std::uint64_t saat, std::int64_t zaehler, std::uint64_t salz) noexcept
{
    std::uint64_t w = (saat * 0x9e3779b97f4a7c15ull) ^ (static_cast<std::uint64_t> (zaehler) + 0xbf58476d1ce4e5b9ull)
                      ^ (salz * 0x94d049bb133111ebull);
    std::uint64_t z = (w ^ (w >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<double> ((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
}

inline float zufallsZahl (std::uint64_t saat, std::int64_t zaehler) noexcept
{
    return static_cast<float> (streuWert (saat, zaehler, 0x5eedull));
}
} // namespace kvo

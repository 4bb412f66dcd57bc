// The dice: their generator, the hash that seeds it, the value table and the parameters they never roll.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace wuerfel
{
/** The same 48-bit step as juce::Random, with its own state, so a roll can be replayed. */
struct Generator
{
    std::uint64_t x = 0; // only the low 48 bits matter

    void schritt() noexcept { x = (x * 0x5DEECE66Dull + 11u) & 0xFFFFFFFFFFFFull; }
    /** One step; an integer in [0, n) (0 for n of 1 or less). */
    int zug (int n) noexcept
    {
        schritt();
        if (n <= 1)
            return 0;
        const auto oben = static_cast<std::uint32_t> (x >> 16);
        return static_cast<int> ((static_cast<std::uint64_t> (oben) * static_cast<std::uint32_t> (n)) >> 32);
    }
    /** One step; a fraction in [0, 0.9999999]. */
    float bruch() noexcept
    {
        schritt();
        const float u = static_cast<float> (static_cast<std::uint32_t> (x >> 16)) * (1.0f / 4294967296.0f);
        return u < 0.9999999f ? u : 0.9999999f;
    }
};

/** 32-bit mix of two numbers; seeds the dice from the seed and the roll count. */
constexpr std::uint32_t mischeZahl (std::uint32_t a, std::uint32_t b) noexcept
{
    std::uint32_t h = (b ^ (a * 0x9e3779b1u) ^ 0x811c9dc5u) * 16777619u;
    h ^= h >> 15;
    h *= 0x85ebca77u;
    return h ^ (h >> 13);
}

/** One row of the value table: mostly a pick from `werte`, sometimes anywhere in [min, max]. */
struct Zeile
{
    const char* id;
    std::array<float, 16> werte;
    int anzahl;
    float min, max;
};

inline constexpr int tabellenZeilen = 21;
extern const std::array<Zeile, tabellenZeilen> wuerfelTabelle;
/** Parameters the dice never roll, though some stand in the table. */
extern const std::array<const char*, 21> wuerfelBehalten;
extern const std::array<int, 16> rueckTabelle;
extern const std::array<int, 15> multiTabelle;

bool inTabelle (const juce::String& id);
bool behalten (const juce::String& id);
/** The value of one row from two fractions. */
float zeilenWert (const Zeile& z, float u1, float u2) noexcept;
} // namespace wuerfel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

// The planner's random draws. Stored levels are planned again from their seed and level, so
// every operation here is fixed to the bit, and the number of draws each helper takes (stated
// at each declaration) is part of the planner's behaviour. A generator is one 32-bit state word
// owned by the caller; all integer arithmetic wraps modulo 2^32.
namespace kvo::rek
{
/** 32-bit word mix: (v + 0x9E3779B9) * 0x9E3779B1. */
constexpr std::uint32_t wortMischen (std::uint32_t v) noexcept
{
    return (v + 0x9E3779B9u) * 0x9E3779B1u;
}

/** FNV-1a over whole 32-bit words; the result is the first state of a generator. */
constexpr std::uint32_t hashWeg (std::span<const std::uint32_t> woerter) noexcept
{
    std::uint32_t h = 0x811C9DC5u;
    for (const auto w : woerter)
        h = (h ^ w) * 16777619u;
    return h;
}

constexpr std::uint32_t hashWeg (std::initializer_list<std::uint32_t> woerter) noexcept
{
    return hashWeg (std::span<const std::uint32_t> (woerter.begin(), woerter.size()));
}

/** One mulberry32 step: advances the state once and returns the raw 32-bit output. */
constexpr std::uint32_t mulberrySchritt (std::uint32_t& zustand) noexcept
{
    const std::uint32_t s = zustand + 0x6D2B79F5u;
    zustand = s;
    std::uint32_t t = (s ^ (s >> 15)) * (s | 1u);
    t = t ^ (t + (t ^ (t >> 7)) * (t | 61u));
    return t ^ (t >> 14);
}

/** One mulberry32 step: advances the state once and returns a float in 0..1 (1.0 itself is
    possible after rounding). */
constexpr float ziehe (std::uint32_t& zustand) noexcept
{
    return static_cast<float> (static_cast<double> (mulberrySchritt (zustand)) / 4294967296.0);
}

/** The same step as ziehe, kept in double precision: a value in [0, 1), never 1.0. The copy
    chain's own decisions draw this way. */
constexpr double zieheGenau (std::uint32_t& zustand) noexcept
{
    return static_cast<double> (mulberrySchritt (zustand)) / 4294967296.0;
}

//==============================================================================
// Start states of the planner's streams. The level is taken as max(level, 1) everywhere; only
// the main stream sees the proposal, so all proposals of a level share the other streams.

std::uint32_t hauptStrom (std::uint32_t saat, int ebene, int vorschlag) noexcept;
std::uint32_t bauformStrom (std::uint32_t saat, int ebene) noexcept;
std::uint32_t pedalStrom (std::uint32_t saat, int ebene) noexcept;
std::uint32_t modusStrom (std::uint32_t saat, int ebene) noexcept;
/** The gene stream ignores the level: a line keeps its genes. */
std::uint32_t genStrom (std::uint32_t saat) noexcept;
std::uint32_t mutationsStrom (std::uint32_t saat, int ebene) noexcept;
/** One stream per connection of a matrix block. */
std::uint32_t matrixStrom (std::uint32_t saat, int block, int verbindung) noexcept;
/** The automation lanes seed their generator directly, without a hash walk. */
std::uint32_t automationsStrom (std::uint32_t saat, int ebene) noexcept;

//==============================================================================
// How a draw becomes a decision. The forms taking a generator draw exactly once; the forms
// taking a draw value (wurf) draw nothing, for steps that use one draw for several purposes.

/** A chance p hits when p is greater than the draw. */
constexpr bool trifft (float p, float wurf) noexcept { return p > wurf; }
/** Draws 1. */
bool chance (std::uint32_t& zustand, float p) noexcept;

/** Index among k items: trunc(wurf * k) in single precision, held within 0..k-1 (0 when k < 1). */
int indexAusWurf (float wurf, int k) noexcept;
/** Draws 1, also when k < 1. */
int waehleIndex (std::uint32_t& zustand, int k) noexcept;

/** a + wurf * (b - a), all in single precision. */
constexpr float zwischenAusWurf (float wurf, float a, float b) noexcept { return a + wurf * (b - a); }
/** Draws 1. */
float zwischen (std::uint32_t& zustand, float a, float b) noexcept;

/** Weighted choice: the target wurf * S (S the sum of the weights, weights that are not above 0
    counting as 0) has the weights taken off in order; the first option with weight above 0 after
    which nothing remains is chosen. Returns -1 when rounding lets no option be taken, or when
    no weight is above 0; the caller decides what then happens. */
int gewichtetAusWurf (float wurf, std::span<const float> gewichte) noexcept;
/** Draws 1, also when no weight is above 0. */
int waehleGewichtet (std::uint32_t& zustand, std::span<const float> gewichte) noexcept;

/** A count held as a float in the recipe: nearest integer, halves away from zero, then held
    within lo..hi (lo for a value that is not a number). Draws nothing. */
int rezeptAnzahl (float wert, int lo, int hi) noexcept;

/** A switch of the recipe is on at 0.5 and above. */
constexpr bool schalterAn (float wert) noexcept { return wert >= 0.5f; }
/** For the readers that want a value strictly above 0.5: exactly 0.5 is off. */
constexpr bool ueberHalb (float wert) noexcept { return wert > 0.5f; }
} // namespace kvo::rek

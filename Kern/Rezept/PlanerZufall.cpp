// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek
{
namespace
{
// Derives the start states of the planner's generators and turns single draws into decisions. Each
// stream function builds one state word from the seed plus whatever sets that stream apart, mostly
// by hashing it with a constant of its own. The caller keeps that word and hands it by reference
// to the drawing helpers, which pass one draw on to the matching draw-free form. Changing a
// constant, the order of hashed words or the number of draws changes every plan that follows.
std::uint32_t ebenenWort (int ebene) noexcept
{
    return static_cast<std::uint32_t> (std::max (ebene, 1));
}

constexpr std::uint32_t bauformSalz = 0x9A73945Bu;
constexpr std::uint32_t pedalSalz = 0xC10592C6u;
constexpr std::uint32_t modusSalz = 0xAA0E04E6u;
constexpr std::uint32_t genSalzA = 0x526CEAA7u;
constexpr std::uint32_t genSalzB = 0xD611C5AAu;
constexpr std::uint32_t mutationsSalz = 0x0C904CD7u;
constexpr std::uint32_t matrixSalz = 0x044EABC1u;
constexpr std::uint32_t automationsSalz = 0x4A17u;
} // namespace

std::uint32_t hauptStrom (std::uint32_t saat, int ebene, int vorschlag) noexcept
{
    return hashWeg ({ wortMischen (saat), wortMischen (ebenenWort (ebene)),
                      wortMischen (static_cast<std::uint32_t> (vorschlag)) });
}

std::uint32_t bauformStrom (std::uint32_t saat, int ebene) noexcept
{
    return hashWeg ({ wortMischen (saat), wortMischen (ebenenWort (ebene)), bauformSalz });
}

std::uint32_t pedalStrom (std::uint32_t saat, int ebene) noexcept
{
    return hashWeg ({ wortMischen (saat), wortMischen (ebenenWort (ebene)), pedalSalz });
}

std::uint32_t modusStrom (std::uint32_t saat, int ebene) noexcept
{
    return hashWeg ({ wortMischen (saat), wortMischen (ebenenWort (ebene)), modusSalz });
}

std::uint32_t genStrom (std::uint32_t saat) noexcept
{
    return hashWeg ({ wortMischen (saat), genSalzA, genSalzB });
}

std::uint32_t mutationsStrom (std::uint32_t saat, int ebene) noexcept
{
    // Level 3 gives the word 3007 before mixing.
    return hashWeg ({ wortMischen (saat), wortMischen (1000u * ebenenWort (ebene) + 7u), mutationsSalz });
}

std::uint32_t matrixStrom (std::uint32_t saat, int block, int verbindung) noexcept
{
    // Numbers stay distinct across blocks while verbindung is within 0..130: block 2, connection 5
    // gives 267.
    const auto wort = static_cast<std::uint32_t> (block) * 131u + static_cast<std::uint32_t> (verbindung);
    return hashWeg ({ wortMischen (saat), wortMischen (wort), matrixSalz });
}

std::uint32_t automationsStrom (std::uint32_t saat, int ebene) noexcept
{
    return (ebenenWort (ebene) * 0x9E3779B1u) ^ saat ^ automationsSalz;
}

bool chance (std::uint32_t& zustand, float p) noexcept
{
    return trifft (p, ziehe (zustand));
}

int indexAusWurf (float wurf, int k) noexcept
{
    if (k < 1)
        return 0;
    const float skaliert = wurf * static_cast<float> (k);
    // Compared in float first so that no out-of-range value reaches the conversion.
    if (! (skaliert >= 0.0f))
        return 0;
    // A draw of exactly 1.0 lands here: with k = 4 it scales to 4.0 and yields 3.
    if (skaliert >= static_cast<float> (k))
        return k - 1;
    return std::min (static_cast<int> (skaliert), k - 1);
}

int waehleIndex (std::uint32_t& zustand, int k) noexcept
{
    return indexAusWurf (ziehe (zustand), k);
}

float zwischen (std::uint32_t& zustand, float a, float b) noexcept
{
    return zwischenAusWurf (ziehe (zustand), a, b);
}

int gewichtetAusWurf (float wurf, std::span<const float> gewichte) noexcept
{
    float summe = 0.0f;
    for (const float w : gewichte)
        if (w > 0.0f)
            summe += w;

    float rest = wurf * summe;
    int nr = 0;
    // With weights 1, 0, 3 and a draw of 0.5 the target is 2; taking off 1 leaves 1, the zero is
    // passed over, taking off 3 gives -2, so index 2 is returned.
    for (const float w : gewichte)
    {
        if (w > 0.0f)
        {
            rest -= w;
            if (rest <= 0.0f)
                return nr;
        }
        // Skipped options still count, so the result indexes the full list.
        ++nr;
    }
    return -1;
}

int waehleGewichtet (std::uint32_t& zustand, std::span<const float> gewichte) noexcept
{
    return gewichtetAusWurf (ziehe (zustand), gewichte);
}

int rezeptAnzahl (float wert, int lo, int hi) noexcept
{
    // NaN would fail both comparisons below and reach the integer conversion, which is undefined
    // for it.
    if (std::isnan (wert))
        return lo;
    const float gerundet = std::round (wert);
    // Limits are compared in float, so huge or infinite values never get converted.
    if (gerundet >= static_cast<float> (hi))
        return hi;
    if (gerundet <= static_cast<float> (lo))
        return lo;
    return static_cast<int> (gerundet);
}
} // namespace kvo::rek

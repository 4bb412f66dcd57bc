// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/PlanerZufall.h"

namespace
{
using namespace kvo::rek;

// States whose next draw rounds to exactly 1.0 (u = 4294967274) and to the float just below it.
constexpr std::uint32_t vorEins = 0x956BD156u;
// Gives 0.99999994, the largest float below 1. Floats there lie 256 steps of u apart, so a u
// within 128 of 2^32 rounds up to 1.0, as the 22 of vorEins does.
constexpr std::uint32_t vorKnappEins = 0x96807795u;

// Takes the state by value, so the caller's copy stays put, and returns where it would stand after
// that many plain draws. This is the yardstick for counting draws.
std::uint32_t vorgerueckt (std::uint32_t zustand, int schritte)
{
    for (int i = 0; i < schritte; ++i)
        ziehe (zustand);
    return zustand;
}

// Fixed numbers for each building block, from word mixing through hashing to a single draw. A
// change in any of them would alter what a given seed produces.
TEST (PlanerZufall, FesteWerte)
{
    EXPECT_EQ (0xF1A299E9u, wortMischen (0));
    // The expected value wraps modulo 2^32: for 0xFFFFFFFF it comes to 0x536B2038.
    for (const std::uint32_t v : { 1u, 1234u, 0x80000000u, 0xFFFFFFFFu })
        EXPECT_EQ (v * 0x9E3779B1u + 0xF1A299E9u, wortMischen (v)) << v;

    // An empty path returns the bare start value; each word is then xored in and the result
    // multiplied, as in FNV-1a but with whole words instead of bytes.
    EXPECT_EQ (0x811C9DC5u, hashWeg ({}));
    EXPECT_EQ ((0x811C9DC5u ^ 7u) * 16777619u, hashWeg ({ 7u }));

    std::uint32_t z = modusStrom (1234, 1);
    EXPECT_EQ (0xD185C432u, z);
    const float wurf = ziehe (z);
    EXPECT_EQ (static_cast<float> (0x2B368E40u / 4294967296.0), wurf);
    EXPECT_NEAR (0.168801, wurf, 1e-6);
    // A draw moves the state by a fixed addend, whatever value it returns; here the sum wraps to
    // 0x3EB13E27.
    EXPECT_EQ (0xD185C432u + 0x6D2B79F5u, z);

    // Zero is a usable state: the step is an addition, so the generator does not get stuck there.
    std::uint32_t null = 0;
    ziehe (null);
    EXPECT_EQ (0x6D2B79F5u, null);
}

TEST (PlanerZufall, StroemeStartenAufDemBit)
{
    // Seed 1234, level 3, proposal 2, matrix block 2 connection 1.
    const struct
    {
        const char* name;
        // Takes only the level, so streams with different parameters fit one table. The gen and
        // matrix entries ignore it, which makes the level checks below hold trivially for them.
        std::function<std::uint32_t (int ebene)> strom;
        std::uint32_t erwartet;
    } faelle[] {
        { "haupt", [] (int e) { return hauptStrom (1234, e, 2); }, 0x1A6EF13Bu },
        { "bauform", [] (int e) { return bauformStrom (1234, e); }, 0x7584A30Bu },
        { "pedal", [] (int e) { return pedalStrom (1234, e); }, 0xFF6910DCu },
        { "modus", [] (int e) { return modusStrom (1234, e); }, 0x3594687Cu },
        { "gen", [] (int) { return genStrom (1234); }, 0xA16F0437u },
        { "mutation", [] (int e) { return mutationsStrom (1234, e); }, 0x52676FE3u },
        { "matrix", [] (int) { return matrixStrom (1234, 2, 1); }, 0xE786259Du },
        { "automation", [] (int e) { return automationsStrom (1234, e); }, 0xDAA623D6u },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        EXPECT_EQ (f.erwartet, f.strom (3));
        // Levels below 1 count as level 1.
        EXPECT_EQ (f.strom (1), f.strom (0));
        EXPECT_EQ (f.strom (1), f.strom (-5));
    }

    // Streams with the same words but different salts must not coincide.
    EXPECT_NE (bauformStrom (1234, 3), modusStrom (1234, 3));
    // Proposal number and matrix block must enter the hash as well, or neighbours would draw the
    // same numbers.
    EXPECT_NE (hauptStrom (1234, 3, 0), hauptStrom (1234, 3, 1));
    EXPECT_NE (matrixStrom (1234, 0, 1), matrixStrom (1234, 1, 1));
}

TEST (PlanerZufall, ZiehfolgeAufDemBit)
{
    // Each row holds the state after its draw: 0x1A6EF13B, the start of the main stream, plus
    // 0x6D2B79F5 gives 0x879A6B30. The draws are written as doubles and narrowed to float before
    // the exact comparison.
    const struct
    {
        std::uint32_t zustand;
        double wurf;
    } folge[] {
        { 0x879A6B30u, 0.49172550439834595 },
        { 0xF4C5E525u, 0.36571574211120605 },
        { 0x61F15F1Au, 0.7024386525154114 },
        { 0xCF1CD90Fu, 0.9129685759544373 },
    };
    std::uint32_t z = hauptStrom (1234, 3, 2);
    for (const auto& f : folge)
    {
        EXPECT_EQ (static_cast<float> (f.wurf), ziehe (z));
        EXPECT_EQ (f.zustand, z);
    }
}

TEST (PlanerZufall, GenauerWurfTeiltDenSchritt)
{
    // The double draw sees the same word as the float one, without the rounding to float.
    for (const std::uint32_t start : { 0u, 0xD185C432u, vorEins, 258378212u })
    {
        // Two copies of one start, so that both kinds of draw can be compared in value and in the
        // state they leave behind.
        std::uint32_t a = start, b = start;
        const double genau = zieheGenau (a);
        EXPECT_EQ (static_cast<float> (genau), ziehe (b)) << start;
        EXPECT_EQ (a, b);
        // Holds for vorEins too: 4294967274 / 2^32 stays below 1 as a double and becomes 1.0 only
        // when narrowed to float.
        EXPECT_LT (genau, 1.0);
    }
    std::uint32_t z = 258378212u;
    // This value lies between two floats, so the check would fail if the draw passed through float
    // on its way.
    EXPECT_EQ (0.5902747306972742, zieheGenau (z));
}

TEST (PlanerZufall, WurfVonGenauEins)
{
    std::uint32_t z = vorEins;
    EXPECT_EQ (1.0f, ziehe (z));
    z = vorKnappEins;
    EXPECT_EQ (std::nextafter (1.0f, 0.0f), ziehe (z));

    // A draw of 1.0 times k gives k, one past the last option, so the index has to be capped at k
    // - 1.
    for (const int k : { 1, 2, 7, 1000 })
    {
        z = vorEins;
        EXPECT_EQ (k - 1, waehleIndex (z, k)) << k;
    }
    // A hit needs the draw to be strictly below p, so even p = 1 misses when the draw rounds to
    // 1.0. Code that needs certainty cannot rely on chance (z, 1.0f).
    for (const float p : { 0.0f, 0.5f, 0.99999994f, 1.0f })
    {
        z = vorEins;
        EXPECT_FALSE (chance (z, p)) << p;
    }
    z = vorKnappEins;
    EXPECT_TRUE (chance (z, 1.0f));
}

// Each helper must use up a fixed number of draws even when the outcome is already settled, as
// with chance 0, no options or no usable weight. Otherwise one changed setting would shift the
// later draws of the same stream.
TEST (PlanerZufall, JederHelferZiehtSeineZahl)
{
    const std::array<float, 3> gewichte { 1.0f, 0.0f, 2.0f };
    const std::array<float, 2> ohneGewicht { 0.0f, -1.0f };
    const struct
    {
        const char* name;
        std::function<void (std::uint32_t&)> ruf;
        int zuege;
    } faelle[] {
        { "ziehe", [] (std::uint32_t& z) { ziehe (z); }, 1 },
        { "zieheGenau", [] (std::uint32_t& z) { zieheGenau (z); }, 1 },
        { "chance", [] (std::uint32_t& z) { chance (z, 0.5f); }, 1 },
        { "chance 0", [] (std::uint32_t& z) { chance (z, 0.0f); }, 1 },
        { "waehleIndex", [] (std::uint32_t& z) { waehleIndex (z, 5); }, 1 },
        { "waehleIndex 0", [] (std::uint32_t& z) { waehleIndex (z, 0); }, 1 },
        { "zwischen", [] (std::uint32_t& z) { zwischen (z, 2.0f, 3.0f); }, 1 },
        { "waehleGewichtet", [&] (std::uint32_t& z) { waehleGewichtet (z, gewichte); }, 1 },
        { "waehleGewichtet leer", [&] (std::uint32_t& z) { waehleGewichtet (z, ohneGewicht); }, 1 },
        { "waehleGewichtet ohne", [] (std::uint32_t& z) { waehleGewichtet (z, {}); }, 1 },
        { "rezeptAnzahl", [] (std::uint32_t&) { rezeptAnzahl (2.5f, 0, 9); }, 0 },
    };
    for (const auto& f : faelle)
        for (const std::uint32_t start : { 0u, 0xD185C432u, vorEins })
        {
            std::uint32_t z = start;
            f.ruf (z);
            // The state moves by the same amount per draw, so equal states mean equal numbers of
            // draws.
            EXPECT_EQ (vorgerueckt (start, f.zuege), z) << f.name << " from " << start;
        }
}

TEST (PlanerZufall, WurfWirdZuIndexUndWert)
{
    // The index is the draw times k, cut down to a whole number: 0.2499999 * 4 stays below 1 and
    // gives 0, while 0.25 * 4 gives 1. A k of zero or less gives 0, so callers must check for an
    // empty list themselves.
    const struct
    {
        float wurf;
        int k;
        int erwartet;
    } indizes[] {
        { 0.0f, 4, 0 }, { 0.2499999f, 4, 0 }, { 0.25f, 4, 1 }, { 0.99999994f, 4, 3 },
        { 1.0f, 4, 3 }, { 0.5f, 1, 0 }, { 0.5f, 0, 0 }, { 0.5f, -3, 0 },
    };
    for (const auto& f : indizes)
        EXPECT_EQ (f.erwartet, indexAusWurf (f.wurf, f.k)) << f.wurf << " of " << f.k;

    EXPECT_EQ (2.0f, zwischenAusWurf (0.0f, 2.0f, 6.0f));
    EXPECT_EQ (3.0f, zwischenAusWurf (0.25f, 2.0f, 6.0f));
    EXPECT_EQ (6.0f, zwischenAusWurf (1.0f, 2.0f, 6.0f));
    // Swapped bounds are allowed and run downwards: 6 + 0.25 * (2 - 6) = 5.
    EXPECT_EQ (5.0f, zwischenAusWurf (0.25f, 6.0f, 2.0f));

    // The chance comes first and the draw second; equality is a miss, so a chance of 0 cannot hit.
    EXPECT_TRUE (trifft (0.5f, 0.4999f));
    EXPECT_FALSE (trifft (0.5f, 0.5f));
    EXPECT_FALSE (trifft (0.0f, 0.0f));
}

TEST (PlanerZufall, GewichteteWahl)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The draw is scaled by the sum of the positive weights, then each of these is subtracted in
    // turn until the remainder is 0 or less. For 0.7 with { 1, nan, 1 } that is 1.4, then 0.4,
    // then -0.6, so index 2. Without a positive weight the result is -1.
    const struct
    {
        float wurf;
        std::vector<float> gewichte;
        int erwartet;
    } faelle[] {
        { 0.0f, { 1.0f, 1.0f }, 0 },
        { 0.0f, { 0.0f, 1.0f }, 1 },        // a zero weight is never taken, even for a draw of 0
        { 0.5f, { 1.0f, 1.0f }, 0 },        // remainder exactly 0 takes the option
        { 0.50001f, { 1.0f, 1.0f }, 1 },
        { 0.3f, { -5.0f, 1.0f, 1.0f }, 1 }, // negative weights count as 0
        { 0.9f, { 1.0f, -5.0f, 1.0f }, 2 },
        { 0.7f, { 1.0f, nan, 1.0f }, 2 },   // a weight that is not a number counts as 0
        { 1.0f, { 1.0f, 2.0f, 0.0f }, 1 },
        { 0.5f, { 0.0f, 0.0f }, -1 },
        { 0.5f, {}, -1 },
        { 1.0f, { 0.1f, 0.1f, 0.1f }, -1 }, // rounding leaves a remainder: the caller decides
    };
    for (const auto& f : faelle)
        EXPECT_EQ (f.erwartet, gewichtetAusWurf (f.wurf, f.gewichte)) << "draw " << f.wurf;
}

TEST (PlanerZufall, AnzahlenUndSchalterAusDemRezept)
{
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3, before the result is held
    // within lo and hi. Huge and infinite values end at the nearer bound, and a value that is not
    // a number gives lo.
    const struct
    {
        float wert;
        int lo, hi, erwartet;
    } anzahlen[] {
        { 2.5f, 0, 9, 3 }, { 2.49f, 0, 9, 2 }, { -2.5f, -9, 9, -3 }, { -0.4f, -9, 9, 0 },
        { 12.0f, 1, 6, 6 }, { 0.4f, 1, 6, 1 }, { 1e30f, 1, 6, 6 }, { -1e30f, 1, 6, 1 },
        { std::numeric_limits<float>::infinity(), 1, 6, 6 },
        { std::numeric_limits<float>::quiet_NaN(), 1, 6, 1 },
    };
    for (const auto& f : anzahlen)
        EXPECT_EQ (f.erwartet, rezeptAnzahl (f.wert, f.lo, f.hi)) << f.wert;

    // The two differ only at exactly 0.5, which schalterAn counts as on and ueberHalb does not;
    // swapping them would flip recipes that store 0.5.
    EXPECT_TRUE (schalterAn (0.5f));
    EXPECT_FALSE (schalterAn (0.49999997f));
    EXPECT_FALSE (ueberHalb (0.5f));
    EXPECT_TRUE (ueberHalb (0.50000006f));
}
} // namespace

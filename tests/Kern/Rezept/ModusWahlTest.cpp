// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "Kern/Rezept/ModusWahl.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Wishes 0 to 4 name a mode, negative ones mean no mode, and 5 or more asks for a draw. The second
// argument switches between weighted and uniform drawing.
MotorWerte mitWunsch (int wunsch, float gewichteAn)
{
    MotorWerte w;
    w.modus = wunsch;
    w.modusGewichteAn = gewichteAn;
    return w;
}

/** A seed whose mode stream at the level starts in the given state: the hash walk is inverted
    word by word (odd multipliers have inverses modulo 2^32). */
std::uint32_t saatFuerZustand (std::uint32_t zustand, int ebene)
{
    // Odd numbers have an inverse modulo 2^32, so multiplying by it undoes a hash multiplication
    // exactly in wrapping unsigned arithmetic.
    constexpr std::uint32_t fnv = 16777619u;
    constexpr std::uint32_t fnvInv = zugzaehler::inverses (fnv);
    constexpr std::uint32_t mischInv = zugzaehler::inverses (0x9E3779B1u);
    // The forward hash xors a word in and then multiplies. Going back, each step multiplies by the
    // inverse first and then xors, starting with the word that was mixed in last.
    std::uint32_t h = zustand;
    h = (h * fnvInv) ^ 0xAA0E04E6u;
    h = (h * fnvInv) ^ wortMischen (static_cast<std::uint32_t> (ebene));
    h = (h * fnvInv) ^ 0x811C9DC5u;
    // What remains is the mixed seed. Mixing adds and then multiplies, so the inverse
    // multiplication comes first and the subtraction second.
    return h * mischInv - 0x9E3779B9u;
}

TEST (ModusWahl, RechenbeispieleGleichverteiltUndGewichtet)
{
    // Fixed results for known seeds: any change to the hash, the draw or the factory weights shows
    // here. The weights shift the choice, as with seed 1234 at level 1, which gives mode 0
    // uniformly and mode 1 weighted.
    const struct
    {
        std::uint32_t saat;
        int ebene;
        int gleich;
        int gewichtet;
    } faelle[] {
        { 1234, 1, 0, 1 },
        { 1234, 2, 1, 2 },
        { 1, 1, 3, 4 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << "Saat " << f.saat << " Ebene " << f.ebene);
        EXPECT_EQ (f.gleich, waehleModus (mitWunsch (5, 0.0f), f.saat, f.ebene));
        EXPECT_EQ (f.gewichtet, waehleModus (mitWunsch (5, 1.0f), f.saat, f.ebene));
    }
}

TEST (ModusWahl, WunschUndNurRandom)
{
    const int gezogen = waehleModus (mitWunsch (5, 1.0f), 1234, 2);
    // The drawn mode 2 appears as no wish in the table below, so a result of 2 can only come from
    // a draw.
    ASSERT_EQ (2, gezogen);
    const struct
    {
        int wunsch;
        float nurRandom;
        int erwartet;
    } faelle[] {
        { -1, 0.0f, -1 },
        { -7, 0.0f, -1 },
        { 0, 0.0f, 0 },
        { 3, 0.49f, 3 },
        { 4, 0.0f, 4 },
        { 5, 0.0f, gezogen },
        { 9, 0.0f, gezogen },    // any wish beyond RANDOM draws as well
        { -1, 1.0f, gezogen },   // the switch overrides even "no mode"
        { 3, 0.5f, gezogen },
    };
    for (const auto& f : faelle)
    {
        auto w = mitWunsch (f.wunsch, 1.0f);
        w.nurRandomAn = f.nurRandom;
        EXPECT_EQ (f.erwartet, waehleModus (w, 1234, 2)) << "Wunsch " << f.wunsch << " nurRandom " << f.nurRandom;
    }
}

TEST (ModusWahl, EbenenUnterEinsZaehlenAlsEins)
{
    // The level goes into the seed hash, so without holding it at 1 the levels 0 and -5 would draw
    // from streams of their own.
    for (const std::uint32_t saat : { 1u, 1234u, 0xFFFFFFFFu, 77777u })
        for (const float an : { 0.0f, 1.0f })
        {
            const auto w = mitWunsch (5, an);
            EXPECT_EQ (waehleModus (w, saat, 1), waehleModus (w, saat, 0)) << saat;
            EXPECT_EQ (waehleModus (w, saat, 1), waehleModus (w, saat, -5)) << saat;
        }
}

TEST (ModusWahl, GewichteOhnePositivenWertWaehlenGleichverteilt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Negative and NaN weights count as zero. NaN has to be sorted out before summing, since a
    // single one would turn the whole sum into NaN. With nothing left, the choice must match the
    // uniform draw seed by seed.
    const float saetze[][5] {
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { -1.0f, -0.5f, 0.0f, -3.0f, 0.0f },
        { nan, nan, 0.0f, -1.0f, nan },
    };
    const auto gleich = mitWunsch (5, 0.0f);
    for (const auto& g : saetze)
    {
        auto w = mitWunsch (5, 1.0f);
        w.modusGewMovement = g[0];
        w.modusGewAmbient = g[1];
        w.modusGewGlitch = g[2];
        w.modusGewBody = g[3];
        w.modusGewWeird = g[4];
        for (std::uint32_t saat = 0; saat < 500; ++saat)
            ASSERT_EQ (waehleModus (gleich, saat, 3), waehleModus (w, saat, 3)) << saat;
    }
}

TEST (ModusWahl, NullGewichtWirdNieGewaehlt)
{
    // Zero, negative and NaN each rule out one mode, leaving modes 0 and 1 with their factory
    // weights. In the second recipe only BODY keeps a weight, so every draw must give 3.
    auto w = mitWunsch (5, 1.0f);
    w.modusGewGlitch = 0.0f;
    w.modusGewWeird = -2.0f;
    w.modusGewBody = std::numeric_limits<float>::quiet_NaN();
    auto einzeln = mitWunsch (5, 1.0f);
    einzeln.modusGewMovement = einzeln.modusGewAmbient = einzeln.modusGewGlitch = einzeln.modusGewWeird = 0.0f;

    int gesehen[5] {};
    for (std::uint32_t saat = 0; saat < 2000; ++saat)
    {
        const int m = waehleModus (w, saat, 1 + static_cast<int> (saat % 7));
        ASSERT_TRUE (m == 0 || m == 1) << saat;
        ++gesehen[m];
        ASSERT_EQ (3, waehleModus (einzeln, saat, 2)) << saat;
    }
    // Both remaining modes must occur; otherwise a choice stuck on one of them would pass.
    EXPECT_GT (gesehen[0], 0);
    EXPECT_GT (gesehen[1], 0);
}

TEST (ModusWahl, WurfVonGenauEins)
{
    // The state whose next draw rounds to exactly 1.0.
    constexpr std::uint32_t vorEins = 0x956BD156u;
    const std::uint32_t saat = saatFuerZustand (vorEins, 4);
    // Proves that the inverted hash really reaches the wanted state; if the hash changed, the
    // checks below would silently test an ordinary draw.
    ASSERT_EQ (vorEins, modusStrom (saat, 4));
    std::uint32_t z = vorEins;
    ASSERT_EQ (1.0f, ziehe (z));

    // A draw of 1 times five modes gives index 5, one past the end, so the result has to be held
    // at 4.
    EXPECT_EQ (4, waehleModus (mitWunsch (5, 0.0f), saat, 4));
    EXPECT_EQ (4, waehleModus (mitWunsch (5, 1.0f), saat, 4));
    auto ohneWeird = mitWunsch (5, 1.0f);
    ohneWeird.modusGewWeird = 0.0f;
    EXPECT_EQ (3, waehleModus (ohneWeird, saat, 4)); // the last mode with a positive weight
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Faerben.h"
#include "Kern/Ebenen/Frequenz.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Rezept/ZugZaehler.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
using namespace kvo::rek;
namespace block = wz::faerbBlock;

// Checks the colouring stage: which sound each block makes and how many random draws it takes. The
// generator state is passed by reference through wz::faerben, so a test can replay the draws from
// the same start state, compute the expected setting and compare it with the audio or with the
// settings struct. The draw order is therefore part of what is tested: a block that takes its
// draws in another order, or skips one, breaks the expectations here and shifts the draws after
// it.
constexpr double rate = 48000.0;

// Switches on just the listed blocks. Each index goes unchecked into the faerbung array, so it
// must be a valid block number; the tests use 0 to 5.
KopieRezept mit (std::initializer_list<int> bloecke, float staerke)
{
    KopieRezept r;
    r.faerbStaerke = staerke;
    for (const int b : bloecke)
        r.faerbung[static_cast<std::size_t> (b)] = true;
    return r;
}

// Draw number k (from 1) that a generator in this state would give.
float zug (std::uint32_t zustand, int k)
{
    // The state comes in by value, so looking ahead does not move the caller's generator. With k =
    // 0 the result would be 0 without a draw.
    float u = 0.0f;
    for (int i = 0; i < k; ++i)
        u = ziehe (zustand);
    return u;
}

// A start state whose first draw satisfies the condition.
template <typename Bedingung>
std::uint32_t zustandMit (Bedingung bedingung, std::uint32_t ab = 1u)
{
    // Returns the state before the matching draw, so the stage run from it draws that same value
    // first. The search ends only when some state satisfies the condition.
    while (! bedingung (zug (ab, 1)))
        ++ab;
    return ab;
}

// Two seconds of 1.0 through the envelope block alone.
juce::AudioBuffer<float> huelleAufEins (std::uint32_t start, float staerke)
{
    // The input is a constant 1.0, so each output sample is the envelope's gain itself. The start
    // state is a by-value parameter; the draws made here do not reach the caller.
    auto b = testhilfe::gleichspannung (96000, 1.0f);
    const MotorWerte werte;
    wz::faerben (b, mit ({ wz::faerbBlock::huelle }, staerke), werte, start, rate);
    return b;
}

// Zero, negative and NaN strength must skip the stage completely: the samples stay bit-identical
// and the state stays at 99, so not even a draw is used up.
TEST (Faerben, OhneStaerkeNichts)
{
    const auto ein = testhilfe::rauschen (1u, 20000);
    for (const float st : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto b = ein;
        std::uint32_t zustand = 99u;
        const MotorWerte werte;
        wz::faerben (b, mit ({ 0, 1, 2, 3, 4, 5 }, st), werte, zustand, rate);
        EXPECT_TRUE (testhilfe::bitgleich (b, ein)) << st;
        EXPECT_EQ (zustand, 99u) << st;
    }
}

// The number of draws depends on the blocks and the type weights, not on whether the result is
// heard. Silenced saturation, a dropped wow and a buffer of 10 samples use as many draws as the
// audible case, which keeps later draws in place.
TEST (Faerben, ZuegeJeBlock)
{
    struct Fall
    {
        const char* was;
        std::initializer_list<int> bloecke;
        float typGewicht; // all three type weights when not negative; otherwise the factory ones
        float stumm, trennen;
        int laenge;
        std::uint32_t zuege;
    };
    // Saturation takes a type and a drive, wow takes a type and two values of its own, and both
    // together share one type draw, which makes 4. With all weights at zero the type draw falls
    // away. All six blocks add up to 2 + 2 + 2 + 3 + 4 = 13.
    const Fall faelle[] = {
        { "filter", { block::filter }, -1.0f, 0.0f, 0.0f, 20000, 2 },
        { "octave", { block::oktave }, -1.0f, 0.0f, 0.0f, 20000, 2 },
        { "envelope", { block::huelle }, -1.0f, 0.0f, 0.0f, 20000, 2 },
        { "delay", { block::delay }, -1.0f, 0.0f, 0.0f, 20000, 3 },
        { "saturation", { block::saettigung }, -1.0f, 0.0f, 0.0f, 20000, 2 },
        { "saturation, no type weight", { block::saettigung }, 0.0f, 0.0f, 0.0f, 20000, 1 },
        { "wow", { block::wow }, -1.0f, 0.0f, 0.0f, 20000, 3 },
        { "wow, no type weight", { block::wow }, 0.0f, 0.0f, 0.0f, 20000, 2 },
        { "saturation and wow", { block::saettigung, block::wow }, -1.0f, 0.0f, 0.0f, 20000, 4 },
        { "saturation silenced", { block::saettigung, block::wow }, -1.0f, 1.0f, 0.0f, 20000, 4 },
        { "wow dropped", { block::saettigung, block::wow }, -1.0f, 0.0f, 1.0f, 20000, 4 },
        { "all six", { 0, 1, 2, 3, 4, 5 }, -1.0f, 0.0f, 0.0f, 20000, 13 },
        { "all six, too short to colour", { 0, 1, 2, 3, 4, 5 }, -1.0f, 0.0f, 0.0f, 10, 13 },
        { "none", {}, -1.0f, 0.0f, 0.0f, 20000, 0 },
    };
    for (const auto& f : faelle)
    {
        MotorWerte werte;
        // A negative entry leaves the defaults of MotorWerte in place, so 0 can stand for real
        // zero weights.
        if (f.typGewicht >= 0.0f)
            werte.gewArtBand = werte.gewArtRoehre = werte.gewArtTrafo = f.typGewicht;
        werte.saettStummAn = f.stumm;
        werte.wowSaettTrennenAn = f.trennen;
        auto b = testhilfe::rauschen (2u, f.laenge);
        const std::uint32_t start = 0xC0FFEEu;
        std::uint32_t zustand = start;
        wz::faerben (b, mit (f.bloecke, 1.0f), werte, zustand, rate);
        EXPECT_EQ (zugzaehler::zuege (start, zustand), f.zuege) << f.was;
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << f.was;
    }
}

// The grid runs both draws from 0 to 1 in steps of 0.1. At strength 1 the corner spans about 420
// Hz (900 / 2^1.1) to 1451 Hz (2200 / 2^0.6); at strength 10 every grid point sits on the floor of
// 120 Hz.
TEST (Faerben, FilterBlockEckfrequenz)
{
    float lo = 1e9f, hi = 0.0f;
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b)
        {
            const float hz = wz::faerbTiefpassHz (a / 10.0f, b / 10.0f, 1.0f);
            lo = std::min (lo, hz);
            hi = std::max (hi, hz);
            EXPECT_EQ (wz::faerbTiefpassHz (a / 10.0f, b / 10.0f, 10.0f), 120.0f);
        }
    EXPECT_NEAR (lo, 900.0 / std::pow (2.0, 1.1), 0.5);
    EXPECT_NEAR (hi, 2200.0 / std::pow (2.0, 0.6), 0.5);

    // The stage's low-pass sits at the corner its two draws give: -3 dB there.
    const MotorWerte werte;
    for (const std::uint32_t start : { 1u, 77u, 4242u })
    {
        // Replays the stage's first and second draw in that order. The test sine is placed exactly
        // on the resulting corner, where the level must fall to 1 / sqrt(2), about 0.707.
        const float eck = wz::faerbTiefpassHz (zug (start, 1), zug (start, 2), 1.0f);
        auto b = testhilfe::sinus (eck, rate, 48000, 0.5f);
        std::uint32_t zustand = start;
        wz::faerben (b, mit ({ block::filter }, 1.0f), werte, zustand, rate);
        EXPECT_NEAR (testhilfe::rms (b, 0, 24000, 24000) / (0.5f / std::sqrt (2.0f)), 1.0f / std::sqrt (2.0f), 0.01f)
            << eck;
    }
}

TEST (Faerben, OktavLage)
{
    const MotorWerte werte;
    struct Fall
    {
        bool aufwaerts;
        float staerke, anteil;
    };
    // The first draw chooses the direction, up below 0.75. At strength 5 even the smallest share,
    // 0.45 * 5 = 2.25, is over the cap of 0.8. At strength 0.5 the share stays between 0.225 and
    // 0.4, so -1 tells the test to compute it from the second draw.
    for (const Fall f : { Fall { true, 5.0f, 0.8f }, Fall { false, 5.0f, 0.8f }, Fall { true, 0.5f, -1.0f } })
    {
        const std::uint32_t start = zustandMit ([&f] (float u) { return (u < 0.75f) == f.aufwaerts; });
        const float anteil = f.anteil > 0.0f ? f.anteil : (0.45f + 0.35f * zug (start, 2)) * f.staerke;

        const auto ein = testhilfe::sinus (220.0, rate, 48000, 0.5f);
        auto b = ein;
        std::uint32_t zustand = start;
        wz::faerben (b, mit ({ block::oktave }, f.staerke), werte, zustand, rate);
        // Output minus input leaves only the added octave layer, so its level and pitch can be
        // measured without the original tone.
        juce::AudioBuffer<float> lage (2, 48000);
        for (int c = 0; c < 2; ++c)
        {
            lage.copyFrom (c, 0, b, c, 0, 48000);
            lage.addFrom (c, 0, ein, c, 0, 48000, -1.0f);
        }
        std::int64_t zahl = 0;
        EXPECT_NEAR (mess::effektivAktiv (lage, zahl), anteil * werte.lautZiel, 0.01 * anteil * werte.lautZiel)
            << f.aufwaerts << " " << f.staerke;
        // Counting starts at sample 4000 to keep the beginning of the layer out of the pitch
        // measurement.
        EXPECT_NEAR (ebenentest::nulldurchgangHz (lage, rate, 0, 4000, 40000), f.aufwaerts ? 440.0 : 110.0, 1.0);
    }
}

// A first draw of 0.5 or more gives a decay, a smaller one a fade-in. Strength 0.05 is treated as
// 0.1 in the decay's divisor, which keeps tau between 0.35 / 0.1 = 3.5 s and 0.9 / 0.1 = 9 s.
TEST (Faerben, AbklingenBeiKleinerStaerke)
{
    for (const std::uint32_t ab : { 1u, 500u, 9000u })
    {
        const std::uint32_t start = zustandMit ([] (float u) { return u >= 0.5f; }, ab);
        const float u2 = zug (start, 2);
        const auto b = huelleAufEins (start, 0.05f);
        // After one second the gain is e^(-1 / tau), so the logarithm gives tau back; a gain of
        // 0.7515 means 3.5 s.
        const double tau = -1.0 / std::log (b.getSample (1, 48000)); // value after one second
        EXPECT_NEAR (tau, (0.35 + 0.55 * u2) / 0.1, 1e-3) << start;
        EXPECT_GE (tau, 3.5 - 1e-3);
        EXPECT_LE (tau, 9.0 + 1e-3);
    }
    // The other branch: a fade-in over (25 + 45 u2) * st ms.
    const std::uint32_t start = zustandMit ([] (float u) { return u < 0.5f; });
    const float u2 = zug (start, 2);
    const auto b = huelleAufEins (start, 2.0f);
    // With u2 = 0.5 this is (25 + 22.5) * 2 = 95 ms, or 4560 samples. The gain must be exactly 1.0
    // at that index, while the sample just before it is left unchecked.
    const int laenge = static_cast<int> (std::lround ((25.0f + 45.0f * u2) * 2.0f * 0.001 * rate));
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    EXPECT_LT (b.getSample (0, laenge - 2), 1.0f);
    EXPECT_EQ (b.getSample (0, laenge), 1.0f);
}

// Reads the settings from faerbSaettigung directly and rebuilds each one from a second generator
// started at the same state. The curve numbers are 0 for tape, 1 for tube and 2 for transformer.
// Negative and NaN weights count as none, and with no weight left the tube is used without a draw.
TEST (Faerben, SaettigungsEinstellungen)
{
    struct Fall
    {
        const char* was;
        std::initializer_list<int> bloecke;
        float band, roehre, trafo, stumm, trennen;
        int kurve;
        bool antriebGezogen;   // drive from the draw, mix 0.7; else drive 0.3, mix 1.0
        // True whenever the wow block is in the recipe, even if its result is then dropped,
        // because its two draws are still taken.
        bool wowGezogen;
        std::uint32_t zuege;
    };
    const Fall faelle[] = {
        { "factory weights: tube", { block::saettigung }, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1, true, false, 2 },
        { "wow alone", { block::wow }, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1, false, true, 3 },
        { "no weight: tube, no draw", { block::saettigung }, 0.0f, -2.0f, 0.0f, 0.0f, 0.0f, 1, true, false, 1 },
        { "tape only", { block::saettigung }, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, true, false, 2 },
        { "transformer only", { block::saettigung }, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 2, true, false, 2 },
        { "NaN weight counts 0", { block::saettigung }, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 0.0f,
          0.0f, 2, true, false, 2 },
        { "both, silenced", { block::saettigung, block::wow }, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1, true, true, 4 },
        { "both, wow dropped", { block::saettigung, block::wow }, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1, true, true, 4 },
    };
    for (const auto& f : faelle)
    {
        MotorWerte werte;
        werte.gewArtBand = f.band;
        werte.gewArtRoehre = f.roehre;
        werte.gewArtTrafo = f.trafo;
        werte.saettStummAn = f.stumm;
        werte.wowSaettTrennenAn = f.trennen;
        const float st = 0.9f;
        const std::uint32_t start = 31337u;
        std::uint32_t zustand = start;
        const auto e = wz::faerbSaettigung (mit (f.bloecke, st), werte, st, zustand);
        EXPECT_EQ (zugzaehler::zuege (start, zustand), f.zuege) << f.was;
        EXPECT_TRUE (e.an);
        EXPECT_EQ (e.kurve, f.kurve) << f.was;

        // This second generator must take its draws in the same order as the stage: type, drive,
        // then the two wow values.
        std::uint32_t z = start;
        // The one case left out has a count of 1: without any type weight the first draw is
        // already the drive.
        if (f.zuege == 2 || f.zuege == 3 || f.zuege == 4)
            ziehe (z); // the type
        float antrieb = 0.3f, mischung = 1.0f;
        if (f.antriebGezogen)
        {
            // At strength 0.9 the drive lies between 0.45 and 0.72, so the cap of 0.85 is not
            // reached in this table.
            antrieb = std::min ((0.5f + 0.3f * ziehe (z)) * st, 0.85f);
            mischung = 0.7f;
        }
        // Zeroing comes after the drive has been drawn; doing it instead of the draw would put the
        // wow values one step off.
        if (f.stumm > 0.5f)
            antrieb = mischung = 0.0f;
        EXPECT_FLOAT_EQ (e.antrieb, antrieb) << f.was;
        EXPECT_FLOAT_EQ (e.mischung, mischung) << f.was;
        if (f.wowGezogen && f.trennen < 0.5f)
        {
            const float u1 = ziehe (z);
            const float u2 = ziehe (z);
            EXPECT_FLOAT_EQ (e.bandMenge, (0.3f + 0.25f * u1) * st) << f.was;
            EXPECT_FLOAT_EQ (e.wow, 1.0f);
            EXPECT_FLOAT_EQ (e.flattern, 0.4f);
            EXPECT_FLOAT_EQ (e.tempo, 0.6f + 0.4f * u2) << f.was;
        }
        else if (f.wowGezogen)
        {
            // A dropped wow sets tape amount, wow and flutter to zero, unlike a recipe without the
            // wow block, which keeps wow at 0.4 and flutter at 0.25.
            EXPECT_EQ (e.bandMenge, 0.0f);
            EXPECT_EQ (e.wow, 0.0f);
            EXPECT_EQ (e.flattern, 0.0f);
        }
        else
        {
            EXPECT_EQ (e.bandMenge, 0.0f);
            EXPECT_FLOAT_EQ (e.wow, 0.4f);
            EXPECT_FLOAT_EQ (e.flattern, 0.25f);
            EXPECT_FLOAT_EQ (e.tempo, 1.0f);
        }
        EXPECT_FLOAT_EQ (e.vorspannung, 0.3f);
        EXPECT_FLOAT_EQ (e.ton, 20000.0f);
        EXPECT_EQ (e.ausgangDb, 0.0f);
        EXPECT_EQ (e.tiefTrennung, 0.0f);
        EXPECT_EQ (e.hiss, 0.0f);
        EXPECT_EQ (e.crackle, 0.0f);
        EXPECT_EQ (e.ueberabtastung, 3);
    }
}

TEST (Faerben, SaettigungVeraendertDenKlang)
{
    // Tube saturation at full drive adds harmonics to a sine; silenced, the stage leaves the level.
    const auto ein = testhilfe::sinus (200.0, rate, 24000, 0.5f);
    for (const float stumm : { 0.0f, 1.0f })
    {
        MotorWerte werte;
        werte.saettStummAn = stumm;
        auto b = ein;
        std::uint32_t zustand = 5u;
        // At strength 2 the drawn drive is at least 0.5 * 2 = 1.0, so the result does not hang on
        // the draw made from state 5.
        wz::faerben (b, mit ({ block::saettigung }, 2.0f), werte, zustand, rate);
        EXPECT_TRUE (testhilfe::alleEndlich (b));
        const float verhaeltnis = testhilfe::rms (b, 0, 12000, 12000) / testhilfe::rms (ein, 0, 12000, 12000);
        if (stumm > 0.5f)
            EXPECT_NEAR (verhaeltnis, 1.0f, 0.02f);
        else
            EXPECT_FALSE (testhilfe::bitgleich (b, ein));
    }
}

TEST (Faerben, FeindlicheWerteBleibenEndlich)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto ein = testhilfe::rauschen (3u, 12000);
    for (const float x : { nan, inf, -inf, 1e30f, -1e30f })
    {
        {
            auto b = ein;
            std::uint32_t zustand = 8u;
            const MotorWerte werte;
            wz::faerben (b, mit ({ 0, 1, 2, 3, 4, 5 }, x), werte, zustand, rate);
            EXPECT_TRUE (testhilfe::alleEndlich (b)) << x;
            // Infinity and 1e30 count as a strength and take all 13 draws. NaN, -infinity and
            // -1e30 fail the test x > 0 and take none.
            EXPECT_EQ (zugzaehler::zuege (8u, zustand), x > 0.0f ? 13u : 0u) << x;
        }
        {
            MotorWerte werte;
            werte.saettDriveMin = werte.saettDriveMax = werte.saettDeckel = x;
            werte.lautMaxDb = werte.lautZiel = x;
            werte.gewArtBand = werte.gewArtRoehre = werte.gewArtTrafo = x;
            auto b = ein;
            std::uint32_t zustand = 8u;
            wz::faerben (b, mit ({ 0, 1, 2, 3, 4, 5 }, 1.0f), werte, zustand, rate);
            EXPECT_TRUE (testhilfe::alleEndlich (b)) << x;
            // Here the strength is normal and the type weights are hostile. Weights that do not
            // count as positive cost just the type draw, so 12 remain; an infinite weight still
            // counts as one.
            EXPECT_EQ (zugzaehler::zuege (8u, zustand), x > 0.0f ? 13u : 12u) << x;
        }
    }
}
} // namespace

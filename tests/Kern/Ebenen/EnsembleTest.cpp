// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Ensemble.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kvo::rek;

// Checks the ensemble and wah stages against closed formulas and against each other's output
// instead of stored audio. A two-tone stereo buffer goes through wz::ensemble with one argument
// varied at a time. One case rebuilds the expected wet signal by hand. For wah, the corner
// frequency function is tested alone first, then the filter is measured with steady sines. Both
// stages work in place, so tests that need the input again keep a copy.
constexpr double rate = 48000.0;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Left and right differ, so the mono sum is visible.
juce::AudioBuffer<float> zweiTone (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        b.setSample (0, i, static_cast<float> (0.4 * std::sin (2.0 * M_PI * 330.0 * t)));
        b.setSample (1, i, static_cast<float> (0.3 * std::sin (2.0 * M_PI * 510.0 * t)));
    }
    return b;
}

// Works on a copy, so the same input can be compared across voice counts. The voice count and the
// depth can vary here; everything else is fixed.
juce::AudioBuffer<float> ensembleVon (const juce::AudioBuffer<float>& ein, int stimmen, float tiefeMs = 2.0f)
{
    juce::AudioBuffer<float> b;
    b.makeCopyOf (ein);
    wz::ensemble (b, stimmen, 5.5f, tiefeMs, 0.5f, 0.5f, 9000.0f, rate);
    return b;
}

// The voice count is held to 1..4: 0 and -3 act as 1, and 9 acts as 4. The two inequality checks
// at the end show that neighbouring counts do differ, so the equal results are not trivial.
TEST (Ensemble, StimmenZahlGehalten)
{
    const auto ein = zweiTone (20000);
    struct Fall
    {
        int stimmen, wirksam;
    };
    for (const Fall f : { Fall { 0, 1 }, Fall { -3, 1 }, Fall { 9, 4 }, Fall { 2, 2 } })
        EXPECT_TRUE (testhilfe::bitgleich (ensembleVon (ein, f.stimmen), ensembleVon (ein, f.wirksam))) << f.stimmen;
    EXPECT_FALSE (testhilfe::bitgleich (ensembleVon (ein, 3), ensembleVon (ein, 4)));
    EXPECT_FALSE (testhilfe::bitgleich (ensembleVon (ein, 1), ensembleVon (ein, 2)));
}

TEST (Ensemble, EineStimmeOhneTiefeIstVerzoegerteMonosumme)
{
    const int n = 20000;
    const auto ein = zweiTone (n);
    const float mix = 0.6f;
    auto aus = ein;
    // Centre 5 ms = 240 samples; a low-pass above 0.45 * rate is left out.
    wz::ensemble (aus, 1, 5.0f, 0.0f, 0.5f, mix, 30000.0f, rate);

    // (out - (1 - mix / 2) dry) / mix must be the mono sum 240 samples late, times one gain.
    juce::AudioBuffer<float> verzoegert (2, n);
    // The buffer constructor leaves its memory uninitialised, and the loop starts at 240, so the
    // first 240 samples need this clear.
    verzoegert.clear();
    for (int i = 240; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            verzoegert.setSample (c, i, 0.5f * (ein.getSample (0, i - 240) + ein.getSample (1, i - 240)));
    // The gain restores the input level. Amplitudes 0.4 and 0.3 become 0.2 and 0.15 in the mono
    // sum, which halves the mean power, so g comes out near 1.4.
    const double g = mess::effektivwert (ein) / mess::effektivwert (verzoegert);
    double fehler = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            // With mix 0.6 the dry share is 0.7; taking it off and dividing by 0.6 leaves the wet
            // part alone.
            const double nass = (aus.getSample (c, i) - (1.0 - mix * 0.5) * ein.getSample (c, i)) / mix;
            fehler = std::max (fehler, std::abs (nass - g * verzoegert.getSample (c, i)));
        }
    EXPECT_LT (fehler, 1e-5);
    EXPECT_GT (g, 1.0); // the two tones partly cancel in the mono sum
}

TEST (Ensemble, StilleBleibtStill)
{
    auto b = testhilfe::stille (10000);
    wz::ensemble (b, 3, 5.5f, 2.0f, 0.5f, 0.5f, 9000.0f, rate);
    EXPECT_EQ (testhilfe::spitze (b), 0.0f);
}

// A tiny, NaN or negative mix and a buffer of 63 samples must leave every bit alone. NaN fails
// every ordered comparison, so a guard of the form "mix below limit" would let it through. Wah can
// reuse b because ensemble has not changed it.
TEST (Ensemble, OhneWirkung)
{
    const auto ein = zweiTone (10000);
    struct Fall
    {
        int laenge;
        float mix;
    };
    for (const Fall f : { Fall { 10000, 0.0009f }, Fall { 10000, nan }, Fall { 10000, -1.0f }, Fall { 63, 0.5f } })
    {
        juce::AudioBuffer<float> b (2, f.laenge);
        for (int c = 0; c < 2; ++c)
            b.copyFrom (c, 0, ein, c, 0, f.laenge);
        const auto vorher = b;
        wz::ensemble (b, 3, 5.5f, 2.0f, 0.5f, f.mix, 9000.0f, rate);
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << f.laenge << " " << f.mix;
        wz::wah (b, true, 300.0f, 3000.0f, 2.0f, false, 0.4f, f.mix, 0.3f, rate);
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << f.laenge << " " << f.mix;
    }
}

TEST (Ensemble, FeindlicheWerteBleibenEndlich)
{
    const auto ein = zweiTone (6000);
    auto kaputt = testhilfe::mitNichtEndlichen (ein);
    wz::ensemble (kaputt, 3, 5.5f, 2.0f, 0.5f, 0.5f, 9000.0f, rate);
    wz::wah (kaputt, true, 300.0f, 3000.0f, 2.0f, false, 0.4f, 0.7f, 0.3f, rate);
    EXPECT_TRUE (testhilfe::alleEndlich (kaputt));
    for (const float x : { nan, inf, -inf, 1e30f, -1e30f })
    {
        auto b = ein;
        wz::ensemble (b, 4, x, x, x, x, x, rate);
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << x;
        // Each call starts from the finite input again, so a failure points to that one call.
        b = ein;
        wz::ensemble (b, 2, x, 3.0f, 0.5f, 1.0f, 9000.0f, rate);
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << x;
        b = ein;
        wz::wah (b, true, x, x, x, false, x, x, x, rate);
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << x;
        b = ein;
        wz::wah (b, false, x, x, 2.0f, true, x, 0.7f, 0.3f, rate);
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << x;
    }
}

TEST (Wah, HuelleBeginntUntenUndFaelltAb35Prozent)
{
    const auto eck = [] (double t) { return wz::wahEckHz (false, 0.4f, 0.3f, 300.0f, 3000.0f, t, 1.0, rate); };
    EXPECT_DOUBLE_EQ (eck (0.0), 300.0);
    // Rises with tau up to 0.35 s, then falls with 3 tau.
    EXPECT_LT (eck (0.2), eck (0.3));
    EXPECT_LT (eck (0.3), eck (0.35));
    // This holds by a small margin. By the formula below, the rise still outruns the fall just
    // after 0.35 s and the curve peaks near 0.42 s; at 0.5 s it is only about 5 Hz under its value
    // at 0.35 s.
    EXPECT_GT (eck (0.35), eck (0.5));
    EXPECT_GT (eck (0.5), eck (0.9));
    EXPECT_NEAR (eck (0.35), 300.0 + 2700.0 * (1.0 - std::exp (-0.35 / 0.3)), 1e-3);
    // 0.9 s past the turn is one full decay of 3 tau, so the value is 300 + 2700 * 0.984 * 0.368,
    // about 1278 Hz.
    EXPECT_NEAR (eck (1.25), 300.0 + 2700.0 * (1.0 - std::exp (-1.25 / 0.3)) * std::exp (-0.9 / 0.9), 1e-3);
}

// The sine starts midway, (300 + 3000) / 2 = 1650 Hz, and reaches bis at its peak, even when bis
// is the lower end. The other rows pin the limits: 40 Hz below, 18000 Hz above at 48 kHz, and
// 14400 Hz at 32 kHz, which is 0.45 of the rate.
TEST (Wah, Richtungen)
{
    struct Fall
    {
        bool sinus;
        float von, bis;
        double t, r, erwartet;
    };
    // A sine of 0.25 Hz peaks at t = 1 s.
    const Fall faelle[] = {
        { true, 300.0f, 3000.0f, 0.0, rate, 1650.0 },     { true, 300.0f, 3000.0f, 1.0, rate, 3000.0 },
        { true, 3000.0f, 300.0f, 1.0, rate, 300.0 },      { true, 20000.0f, 25000.0f, 1.0, rate, 18000.0 },
        { false, 20000.0f, 25000.0f, 0.0, rate, 18000.0 }, { true, 20000.0f, 25000.0f, 1.0, 32000.0, 14400.0 },
        { false, 10.0f, 5.0f, 0.3, rate, 40.0 },
    };
    for (const auto& f : faelle)
        EXPECT_NEAR (wz::wahEckHz (f.sinus, 0.25f, 0.3f, f.von, f.bis, f.t, 2.0, f.r), f.erwartet, 1e-6)
            << f.sinus << " " << f.von << " " << f.bis << " " << f.t;
    // With the top under the bottom the envelope sweeps down.
    EXPECT_LT (wz::wahEckHz (false, 0.25f, 0.3f, 3000.0f, 300.0f, 0.35, 1.0, rate), 2000.0);
}

TEST (Wah, BandpassAmEckpunkt)
{
    // A fixed corner: von = bis = 1000 Hz. The band-pass peaks at Q there.
    const auto pegel = [] (double hz, bool bandpass) {
        auto b = testhilfe::sinus (hz, rate, 24000, 0.5f);
        wz::wah (b, bandpass, 1000.0f, 1000.0f, 2.0f, false, 0.4f, 1.0f, 0.3f, rate);
        // Only the second half is measured, after the filter has settled, relative to the RMS of
        // the input sine.
        return testhilfe::rms (b, 0, 12000, 12000) / (0.5f / std::sqrt (2.0f));
    };
    // The limits follow from a second-order filter with Q = 2. Eight times above the corner the
    // band-pass gives about 8 / 63 = 0.13 and the low-pass 1 / 63 = 0.016; at a fifth of the
    // corner the band-pass gives about 0.21.
    EXPECT_NEAR (pegel (1000.0, true), 2.0f, 0.05f);
    EXPECT_LT (pegel (8000.0, true), 0.15f);
    EXPECT_LT (pegel (200.0, true), 0.25f);
    EXPECT_GT (pegel (200.0, false), 0.95f);
    EXPECT_LT (pegel (8000.0, false), 0.03f);
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Kreuzen.h"
#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/Messen.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kvo::rek;

// The tone generator, wz::kreuzen and the band measurement all get this one rate, so a frequency
// in Hz means the same to the signal, the code under test and the check.
constexpr double rate = 48000.0;

// Three partials whose amplitudes add up to 0.6, so the sum stays below full scale. Both channels
// get the same value, and nothing is random, so two calls with the same n return equal buffers.
juce::AudioBuffer<float> gleicheKanaele (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const auto x = static_cast<float> (0.3 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 1330.0 * t)
                                           + 0.1 * std::sin (2.0 * M_PI * 5100.0 * t));
        b.setSample (0, i, x);
        b.setSample (1, i, x);
    }
    return b;
}

// wz::kreuzen works in place, so it runs on a copy. The input stays as it was and can serve as the
// reference in the comparisons.
juce::AudioBuffer<float> gekreuzt (const juce::AudioBuffer<float>& ein, const juce::AudioBuffer<float>& partner, float mix,
                                   int lifter, float deckelDb = 18.0f)
{
    auto b = ein;
    wz::kreuzen (b, partner, mix, lifter, rate, deckelDb);
    return b;
}

TEST (Kreuzen, MitSichSelbstGleich)
{
    // Crossing a signal with itself at full mix must give the signal back. The claim holds only
    // where four frames overlap: with 2048-sample frames every 512 samples, the last one starts at
    // 17920, so samples 1536 to 18431 are checked.
    const int n = 20000;
    const auto ein = gleicheKanaele (n);
    const auto aus = gekreuzt (ein, ein, 1.0f, 28);
    int geprueft = 0;
    for (int i = 0; i < n; ++i)
    {
        // Counts the frames that contain sample i, using the condition that a whole frame must fit
        // into n. Samples near either end lie in fewer than four and are skipped.
        int rahmen = 0;
        for (int s = 0; s + wz::kreuzRahmen <= n; s += wz::kreuzSchritt)
            rahmen += (s <= i && i < s + wz::kreuzRahmen) ? 1 : 0;
        if (rahmen < 4)
            continue;
        ++geprueft;
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (aus.getSample (c, i), ein.getSample (c, i), 1e-5f) << c << " " << i;
    }
    // Keeps the test from passing without having compared anything. With the present frame size
    // and step 16896 samples qualify.
    EXPECT_GT (geprueft, 15000);
}

// In each case the output must equal the input bit for bit, so even a rounding difference from a
// needless transform would fail.
TEST (Kreuzen, OhneWirkung)
{
    const auto ein = testhilfe::rauschen (1u, 10000);
    const auto partner = testhilfe::rauschen (2u, 10000);
    struct Fall
    {
        const char* was;
        juce::AudioBuffer<float> ein, partner;
        float mix;
    };
    // The two length cases are 4095 samples, one short of two 2048-sample frames. Either buffer
    // being that short is enough to leave the copy untouched.
    const Fall faelle[] = {
        { "mix 0.0009", ein, partner, 0.0009f },
        { "mix NaN", ein, partner, std::numeric_limits<float>::quiet_NaN() },
        { "silent partner", ein, testhilfe::stille (10000), 1.0f },
        { "partner 4095", ein, testhilfe::rauschen (2u, 4095), 1.0f },
        { "copy 4095", testhilfe::rauschen (1u, 4095), partner, 1.0f },
    };
    for (const auto& f : faelle)
        EXPECT_TRUE (testhilfe::bitgleich (gekreuzt (f.ein, f.partner, f.mix, 28), f.ein)) << f.was;
}

// Lifter values outside 4 to 512 must act like the nearest bound.
TEST (Kreuzen, LifterGehalten)
{
    const auto ein = testhilfe::rauschen (3u, 8000);
    const auto partner = gleicheKanaele (8000);
    EXPECT_TRUE (testhilfe::bitgleich (gekreuzt (ein, partner, 1.0f, 0), gekreuzt (ein, partner, 1.0f, 4)));
    EXPECT_TRUE (testhilfe::bitgleich (gekreuzt (ein, partner, 1.0f, -7), gekreuzt (ein, partner, 1.0f, 4)));
    EXPECT_TRUE (testhilfe::bitgleich (gekreuzt (ein, partner, 1.0f, 1000), gekreuzt (ein, partner, 1.0f, 512)));
    // The neighbours must differ. Otherwise a narrower range, or a lifter that has no effect at
    // all, would pass the equalities above.
    EXPECT_FALSE (testhilfe::bitgleich (gekreuzt (ein, partner, 1.0f, 4), gekreuzt (ein, partner, 1.0f, 5)));
    EXPECT_FALSE (testhilfe::bitgleich (gekreuzt (ein, partner, 1.0f, 511), gekreuzt (ein, partner, 1.0f, 512)));
}

TEST (Kreuzen, DeckelBegrenztDieAnhebung)
{
    // Own spectrum flat; the partner's top octave lies 40 dB above its middle.
    const int n = 48000;
    auto ein = testhilfe::rauschen (4u, n, 0.01f);
    // The loud noise keeps only its part above 6 kHz, then noise at 0.01 fills the rest of the
    // spectrum. The amplitude ratio of 1.0 to 0.01 is the 40 dB step.
    auto partner = testhilfe::rauschen (5u, n, 1.0f);
    wz::bandGrenze (partner, 6000.0, 0.0, rate);
    const auto tief = testhilfe::rauschen (6u, n, 0.01f);
    for (int c = 0; c < 2; ++c)
        partner.addFrom (c, 0, tief, c, 0, n);

    // Tilt between band 9 (about 10..20 kHz) and band 5 (about 0.9..1.6 kHz) against the copy's.
    const auto baender = [] (const juce::AudioBuffer<float>& b) {
        const auto p = mess::baenderVon (b, rate);
        return p[9] - p[5];
    };
    // Even flat noise has a tilt here, because the upper band is wider and sums more bins.
    // Subtracting the copy's own tilt leaves only what the crossing added.
    const double eigene = baender (ein);
    const auto neigung = [&] (const juce::AudioBuffer<float>& b) { return baender (b) - eigene; };
    // Checks the setup first: without a partner tilt well above 18 dB the cap would have nothing
    // to limit.
    EXPECT_GT (neigung (partner), 35.0);
    struct Fall
    {
        float deckelDb;
        double lo, hi;
    };
    // A cap of 0 must land in the same range as a cap of 3, so it does not switch the lift off. At
    // 60 the cap is above the partner's 40 dB, and nearly the whole tilt comes through.
    for (const Fall f : { Fall { 18.0f, 15.0, 19.5 }, Fall { 3.0f, 1.5, 4.5 }, Fall { 0.0f, 1.5, 4.5 },
                          Fall { 60.0f, 30.0, 45.0 } })
    {
        const double d = neigung (gekreuzt (ein, partner, 1.0f, 28, f.deckelDb));
        EXPECT_GE (d, f.lo) << f.deckelDb;
        EXPECT_LE (d, f.hi) << f.deckelDb;
    }
}

TEST (Kreuzen, NachDemLetztenRahmenNurTrocken)
{
    // The partner is longer than the copy, yet the copy's 5000 samples decide how many frames fit.
    // A frame at 3072 would end at 5120.
    const auto ein = testhilfe::rauschen (7u, 5000);
    const auto partner = testhilfe::rauschen (8u, 9000);
    const float mix = 0.6f;
    const auto aus = gekreuzt (ein, partner, mix, 28);
    // Frames at 0, 512, ..., 2560: the last one ends at 4608.
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 4608; i < 5000; ++i)
            ASSERT_EQ (aus.getSample (c, i), (1.0f - mix) * ein.getSample (c, i)) << i;
        // Sample 4607 is the last one inside a frame and must still carry some of the crossed
        // signal, which pins the border from the other side.
        EXPECT_NE (aus.getSample (c, 4607), (1.0f - mix) * ein.getSample (c, 4607));
    }
}

TEST (Kreuzen, FeindlicheWerteBleibenEndlich)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto ein = testhilfe::rauschen (9u, 6000);
    const auto partner = gleicheKanaele (6000);
    EXPECT_TRUE (testhilfe::alleEndlich (gekreuzt (testhilfe::mitNichtEndlichen (ein),
                                                   testhilfe::mitNichtEndlichen (partner), 0.7f, 28)));
    // Each value serves once as the cap and once as the mix, together with both extremes of int
    // for the lifter. The audio is finite here, so a bad output can come only from the parameters.
    for (const float x : { nan, inf, -inf, 1e30f, -1e30f })
        for (const int lifter : { std::numeric_limits<int>::min(), 28, std::numeric_limits<int>::max() })
        {
            EXPECT_TRUE (testhilfe::alleEndlich (gekreuzt (ein, partner, 0.7f, lifter, x))) << x << " " << lifter;
            EXPECT_TRUE (testhilfe::alleEndlich (gekreuzt (ein, partner, x, lifter, 18.0f))) << x << " " << lifter;
        }
}
} // namespace

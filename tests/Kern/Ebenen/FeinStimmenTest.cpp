// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/FeinStimmen.h"
#include "Kern/Ebenen/Frequenz.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kvo::rek;
using ebenentest::cent;
using ebenentest::nulldurchgangHz;

// Checks fine tuning by resampling and the bell effect, which adds a decaying partial to a tone.
// Pitch is read from zero crossings, which resolves fractions of a cent. The bell is tested by
// differences: against the untouched input for the decay, and between a run with and a run without
// the partial for the partial itself.
constexpr double rate = 48000.0;

TEST (FeinStimmen, LaengeUndTonhoeheJeCent)
{
    struct Fall
    {
        double cent;
        int erwartet;
    };
    // The new length is 48000 / 2^(cent / 1200), rounded: an octave up halves it, and -100 cents
    // gives 48000 * 1.05946 = 50854. The last row shows that exactly half a cent is already
    // applied.
    for (const Fall f : { Fall { 1200.0, 24000 }, Fall { -100.0, 50854 }, Fall { 35.0, 47039 }, Fall { -0.5, 48014 } })
    {
        auto b = testhilfe::sinus (440.0, rate, 48000);
        wz::feinStimmen (b, f.cent);
        ASSERT_EQ (b.getNumSamples(), f.erwartet) << f.cent;
        const int n = b.getNumSamples();
        // The window covers the middle three quarters of the new length, keeping both ends of the
        // resampled buffer out of the measurement.
        EXPECT_NEAR (cent (nulldurchgangHz (b, rate, 1, n / 8, n * 3 / 4), 440.0), f.cent, 0.05) << f.cent;
    }
}

TEST (FeinStimmen, UnterEinemHalbenCentUnberuehrt)
{
    // NaN belongs with the values that change nothing, not even the length.
    for (const double c : { 0.4, -0.4, 0.0, std::nan ("") })
    {
        auto b = testhilfe::rauschen (4, 3000);
        const auto vorher = b;
        wz::feinStimmen (b, c);
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << c;
    }
}

// A steady tone from sample `beginn` on, a faint hiss before it.
juce::AudioBuffer<float> ton (int beginn, int n)
{
    auto b = testhilfe::sinus (440.0, rate, n, 0.5f);
    const auto hauch = testhilfe::rauschen (8, n, 0.002f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < beginn; ++i)
            b.setSample (c, i, hauch.getSample (c, i));
    return b;
}

TEST (Glocke, KurzeZeitkonstanteTutNichts)
{
    // Time constants up to 0.01 s, zero and negative ones leave the tone alone, as does a buffer
    // of 63 samples below.
    for (const float tau : { 0.005f, 0.01f, 0.0f, -1.0f })
    {
        auto b = ton (0, 4800);
        const auto vorher = b;
        wz::glocke (b, 0.5f, tau, 19, rate);
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << tau;
    }
    auto kurz = testhilfe::rauschen (1, 63);
    const auto vorher = kurz;
    wz::glocke (kurz, 0.5f, 1.0f, 19, rate);
    EXPECT_TRUE (testhilfe::bitgleich (kurz, vorher));
}

TEST (Glocke, OhneTeiltonKlingtEsTrotzdemAb)
{
    struct Fall
    {
        float mix;
        int halbtoene;
    };
    // Either a mix of 0 or an interval of 0 semitones removes the partial; the decay must still
    // run.
    for (const Fall f : { Fall { 0.0f, 19 }, Fall { 0.8f, 0 } })
    {
        constexpr int beginn = 4800;
        auto b = ton (beginn, 48000);
        const auto vorher = b;
        wz::glocke (b, f.mix, 0.1f, f.halbtoene, rate);
        // Before the onset nothing changes; 0.2 s after it the level is down by e^-2.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i <= beginn; ++i)
                ASSERT_EQ (b.getSample (c, i), vorher.getSample (c, i)) << i;
        // The 960-sample window is centred 9600 samples, or 0.2 s, after the onset. With tau = 0.1
        // s that is two time constants, a factor of about 0.135.
        const float spaeter = testhilfe::rms (b, 0, beginn + 9600 - 480, 960);
        EXPECT_NEAR (spaeter / testhilfe::rms (vorher, 0, beginn + 9600 - 480, 960), std::exp (-2.0f), 0.01f);
    }
}

TEST (Glocke, TeiltonKommtEineDuodezimeHoeherHinzu)
{
    auto mit = ton (0, 48000), ohne = mit;
    wz::glocke (mit, 1.0f, 2.0f, 19, rate);
    wz::glocke (ohne, 0.0f, 2.0f, 19, rate);
    juce::AudioBuffer<float> teil (2, 48000);
    for (int c = 0; c < 2; ++c)
    {
        teil.copyFrom (c, 0, mit, c, 0, 48000);
        teil.addFrom (c, 0, ohne, c, 0, 48000, -1.0f);
    }
    EXPECT_NEAR (cent (nulldurchgangHz (teil, rate, 0, 2000, 20000), 440.0 * std::exp2 (19.0 / 12.0)), 0.0, 1.0);
    // Matched to the copy's level over the whole length, but the partial lasts only the first
    // third (19 semitones up, padded with silence): there it is sqrt(3) times as loud.
    EXPECT_NEAR (testhilfe::rms (teil, 0, 0, 4800) / testhilfe::rms (ohne, 0, 0, 4800), std::sqrt (3.0f), 0.05f);
    // The partial is read 2^(19/12), about 2.997, times faster, so it ends near sample 48000 /
    // 2.997 = 16018 and the window from 17000 must be silent.
    EXPECT_LT (testhilfe::rms (teil, 0, 17000, 4800), 1e-6f);
}
} // namespace

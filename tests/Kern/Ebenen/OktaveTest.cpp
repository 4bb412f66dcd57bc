// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Oktave.h"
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

// Cases that do not bring their own rate run at 48000 Hz, so 48000 samples last one second and 48
// samples one millisecond.
constexpr double rate = 48000.0;

// Both channels rise from 0.1 in steps of 0.1, so no input sample is 0. A 0 in the result then
// marks a position that was left unfilled.
juce::AudioBuffer<float> rampe (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.1f * static_cast<float> (i + 1));
    return b;
}

TEST (Oktave, LaengeJeIntervall)
{
    struct Fall
    {
        int halbtoene, laenge, erwartet;
    };
    // Twelve semitones up halve the length, twelve down double it. Uneven results go to the
    // nearest whole number: 10 / 4 = 2.5 gives 3 and 1000 / 1.4983 = 667.4 gives 667. 10 / 8 =
    // 1.25 still gives 2, not 1.
    for (const Fall f : { Fall { 12, 48000, 24000 }, Fall { -12, 48000, 96000 }, Fall { 24, 10, 3 }, Fall { 36, 10, 2 },
                          Fall { 7, 1000, 667 } })
    {
        auto b = rampe (f.laenge);
        wz::oktave (b, f.halbtoene, rate, true);
        EXPECT_EQ (b.getNumSamples(), f.erwartet) << f.halbtoene << " on " << f.laenge;
        EXPECT_EQ (b.getNumChannels(), 2);
    }
}

TEST (Oktave, NullHalbtoeneLaesstAllesStehen)
{
    auto b = testhilfe::rauschen (3, 1000);
    const auto vorher = b;
    // The filter flag is on here, so zero semitones must bypass the filter as well as the
    // resampling.
    wz::oktave (b, 0, rate, true);
    EXPECT_TRUE (testhilfe::bitgleich (b, vorher));
}

TEST (Oktave, KurzerPufferFuelltNurDieGanzenSchritte)
{
    // d = 2.5: two interpolated samples, the third stays 0.
    auto b = rampe (10);
    wz::oktave (b, 24, rate, false);
    // An assertion that ends the test, because the reads at index 2 below need three samples.
    ASSERT_EQ (b.getNumSamples(), 3);
    EXPECT_NE (b.getSample (0, 0) + b.getSample (0, 1), 0.0f);
    EXPECT_NE (b.getSample (0, 1), 0.0f);
    EXPECT_EQ (b.getSample (0, 2), 0.0f);
    EXPECT_EQ (b.getSample (1, 2), 0.0f);
}

TEST (Oktave, OktaveHochVerdoppeltDieFrequenz)
{
    auto b = testhilfe::sinus (440.0, rate, 48000);
    wz::oktave (b, 12, rate, true);
    // A tolerance of 0.05 cent is about 0.025 Hz at 880 Hz.
    EXPECT_NEAR (cent (nulldurchgangHz (b, rate, 0, 2000, 20000), 880.0), 0.0, 0.05);
}

TEST (Oktave, EntzerrungNurAufwaertsUndInReichweite)
{
    // A 20 kHz tone would fold down on an octave up; the filter takes it out first.
    const auto hoch = testhilfe::sinus (20000.0, rate, 48000);
    auto mit = hoch, ohne = hoch;
    wz::oktave (mit, 12, rate, true);
    // Without the filter 20 kHz becomes 40 kHz, which lies above half the rate and shows up at 48
    // - 40 = 8 kHz.
    wz::oktave (ohne, 12, rate, false);
    EXPECT_LT (testhilfe::rms (mit, 0, 2000, 20000), 0.01f * testhilfe::rms (ohne, 0, 2000, 20000));

    struct Fall
    {
        int halbtoene;
        double rate;
    };
    // Downwards, and where the cutoff 0.5 * rate / c would be 20 Hz or less.
    for (const Fall f : { Fall { -12, 48000.0 }, Fall { 12, 80.0 }, Fall { 24, 160.0 }, Fall { 12, 0.0 } })
    {
        // The rates 80 with c = 2 and 160 with c = 4 both give a cutoff of exactly 20 Hz, so the
        // limit itself counts as out of reach.
        auto a = testhilfe::rauschen (5, 4000), b = a;
        wz::oktave (a, f.halbtoene, f.rate, true);
        wz::oktave (b, f.halbtoene, f.rate, false);
        EXPECT_TRUE (testhilfe::bitgleich (a, b)) << f.halbtoene << " at " << f.rate;
    }
}

TEST (Dehnen, ZielLaenge)
{
    struct Fall
    {
        int laenge;
        float faktor;
        int erwartet;
    };
    // 1000 x 1.9 gives 1900, but 10 x 2 = 20 and an empty buffer both come out at 64, the smallest
    // length.
    for (const Fall f : { Fall { 1000, 1.9f, 1900 }, Fall { 10, 2.0f, 64 }, Fall { 48000, 0.5f, 24000 }, Fall { 0, 1.5f, 64 } })
    {
        auto b = testhilfe::rauschen (9, f.laenge);
        dehnen (b, f.faktor, rate);
        EXPECT_EQ (b.getNumSamples(), f.erwartet) << f.laenge << " x " << f.faktor;
        EXPECT_EQ (b.getNumChannels(), 2);
        EXPECT_TRUE (testhilfe::alleEndlich (b));
    }
    // The upper end: a product of 1e12 is held at 67108864, which is 2 to the power of 26.
    EXPECT_EQ (dehnLaenge (1e9, 1000), 67108864);
}

TEST (Dehnen, UngueltigerFaktorLaesstDenPufferStehen)
{
    // Zero, negative, NaN and infinity each leave length and samples as they were.
    for (const float f : { 0.0f, -1.0f, std::nanf (""), HUGE_VALF })
    {
        auto b = testhilfe::rauschen (2, 500);
        const auto vorher = b;
        dehnen (b, f, rate);
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << f;
    }
}

TEST (Dehnen, ZweiLaeufeSindBitgleich)
{
    auto a = testhilfe::rauschen (11, 30000), b = a;
    dehnen (a, 1.9f, rate);
    dehnen (b, 1.9f, rate);
    EXPECT_TRUE (testhilfe::bitgleich (a, b));
}

TEST (Dehnen, TonhoeheBleibtUndZeitStimmt)
{
    auto b = testhilfe::sinus (440.0, rate, 48000);
    dehnen (b, 1.9f, rate);
    ASSERT_EQ (b.getNumSamples(), 91200);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (cent (nulldurchgangHz (b, rate, c, 10000, 70000), 440.0), 0.0, 1.0);

    // Aligned: a click at p comes out near 1.9 p, not late by the stretcher's latency.
    auto klick = testhilfe::impuls (48000, 20000, 1.0f, 1);
    dehnen (klick, 1.9f, rate);
    // Finds the largest magnitude in channel 0; the strict comparison keeps the first of equal
    // peaks. The target is 20000 x 1.9 = 38000, and 240 samples are 5 ms.
    int spitze = 0;
    for (int i = 0; i < klick.getNumSamples(); ++i)
        if (std::abs (klick.getSample (0, i)) > std::abs (klick.getSample (0, spitze)))
            spitze = i;
    EXPECT_NEAR (spitze, 38000, 240);
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Bandrauschen.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using kvo::Bandrauschen;

// Runs the unit over the input in blocks of 480 frames and returns what it added.
juce::AudioBuffer<float> zusatz (Bandrauschen& r, const juce::AudioBuffer<float>& ein, float hiss, float crackle)
{
    // The unit works in place, so it runs on a copy and the untouched input stays available for
    // the subtraction below.
    auto aus = ein;
    testhilfe::inBloecken (aus, 480, [&] (juce::AudioBuffer<float>& stueck) {
        r.setWerte (true, hiss, crackle);
        r.verarbeite (stueck);
    });
    // Taking the input away again leaves only what the unit added. Where it added nothing, x - x
    // is exactly 0, which is why tests can compare this result with 0.0f without a tolerance.
    for (int k = 0; k < aus.getNumChannels(); ++k)
        aus.addFrom (k, 0, ein, k, 0, ein.getNumSamples(), -1.0f);
    return aus;
}

TEST (Bandrauschen, GleichVorbereiteteEinheitenRauschenGleich)
{
    const auto ein = testhilfe::sinus (220.0, 48000.0, 24000, 0.3f);
    Bandrauschen a, b;
    a.bereite (48000.0, 2);
    b.bereite (48000.0, 2);
    const auto za = zusatz (a, ein, 1.0f, 1.0f);
    const auto zb = zusatz (b, ein, 1.0f, 1.0f);
    // Compares bits, not values within a tolerance, so a single differing noise sample in either
    // channel fails.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ (std::memcmp (za.getReadPointer (k), zb.getReadPointer (k), sizeof (float) * 24000), 0);
    // Two silent outputs would also be equal, so the comparison above means something only if
    // noise was really added.
    EXPECT_GT (testhilfe::rms (za), 1.0e-4f);

    // The two channels carry different noise.
    float unterschied = 0.0f;
    for (int i = 0; i < 24000; ++i)
        unterschied = std::max (unterschied, std::abs (za.getSample (0, i) - za.getSample (1, i)));
    EXPECT_GT (unterschied, 1.0e-4f);

    // Preparing again restarts the same sequence.
    a.bereite (48000.0, 2);
    // The first run moved this unit 24000 frames on. Matching its own first output therefore needs
    // the preparation to restart the noise as well as the gate and the ramps.
    const auto wieder = zusatz (a, ein, 1.0f, 1.0f);
    EXPECT_EQ (std::memcmp (wieder.getReadPointer (0), za.getReadPointer (0), sizeof (float) * 24000), 0);
}

// Hiss and crackle are both fully up, so only the closed gate can keep the output at exactly 0.
TEST (Bandrauschen, TorBleibtBeiStilleZu)
{
    Bandrauschen r;
    r.bereite (48000.0, 2);
    const auto aus = zusatz (r, testhilfe::stille (48000), 1.0f, 1.0f);
    EXPECT_EQ (testhilfe::spitze (aus), 0.0f);
}

TEST (Bandrauschen, SignalOeffnetUndSchliesstDasTor)
{
    constexpr double rate = 48000.0;
    auto ein = testhilfe::sinus (300.0, rate, 48000 * 5, 0.2f);
    // Signal for one second, then silence.
    for (int k = 0; k < 2; ++k)
        juce::FloatVectorOperations::clear (ein.getWritePointer (k, 48000), 48000 * 4);
    Bandrauschen r;
    r.bereite (rate, 2);
    // Crackle stays at 0, so the levels measured below are those of the hiss alone.
    const auto z = zusatz (r, ein, 1.0f, 0.0f);

    // Reference level from the second half of the sounding second, long after the ramp has ended.
    const float offen = testhilfe::rms (z, 0, 24000, 24000);
    EXPECT_GT (offen, 1.0e-3f);
    // Open within a few milliseconds of the first sound (after the 20 ms hiss ramp).
    EXPECT_GT (testhilfe::rms (z, 0, 1440, 480), 0.5f * offen);
    // After the signal stops the envelope falls below the gate's threshold and the hiss dies away.
    EXPECT_LT (testhilfe::rms (z, 0, 48000 * 4, 48000), 0.1f * offen);
}

TEST (Bandrauschen, KnacksenNurMitCrackle)
{
    const auto ein = testhilfe::sinus (300.0, 48000.0, 48000 * 2, 0.2f);
    Bandrauschen mit, ohne;
    mit.bereite (48000.0, 2);
    ohne.bereite (48000.0, 2);
    const auto zm = zusatz (mit, ein, 0.0f, 1.0f);
    const auto zo = zusatz (ohne, ein, 0.0f, 0.0f);
    EXPECT_EQ (testhilfe::spitze (zo), 0.0f);
    // The lower bound proves that at least one crackle fell into the two seconds; the upper one
    // caps how loud a crackle may get.
    EXPECT_GT (testhilfe::spitze (zm), 0.005f);
    EXPECT_LE (testhilfe::spitze (zm), 0.13f);
}

TEST (Bandrauschen, AusUndAusgeblendetZaehltNurWeiter)
{
    Bandrauschen r;
    r.bereite (48000.0, 2);
    const auto ein = testhilfe::rauschen (9, 512);
    auto aus = ein;
    // Both levels are up but the unit is switched off right after preparation, so there is no
    // earlier noise to fade out and the bus must pass bit for bit.
    r.setWerte (false, 1.0f, 1.0f);
    r.verarbeite (aus);
    EXPECT_FALSE (r.hatArbeit());
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ (std::memcmp (aus.getReadPointer (k), ein.getReadPointer (k), sizeof (float) * 512), 0);
}

TEST (Bandrauschen, EchtzeitSicher)
{
    Bandrauschen r;
    r.bereite (48000.0, 2);
    auto puffer = testhilfe::sinus (500.0, 48000.0, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 10; ++i)
        {
            r.setWerte (true, 1.0f, 1.0f);
            // The buffer is not refilled between rounds, so the noise of ten blocks adds up on the
            // same sine before the check for finite values.
            r.verarbeite (puffer);
        }
    });
    EXPECT_TRUE (testhilfe::alleEndlich (puffer));
}
} // namespace

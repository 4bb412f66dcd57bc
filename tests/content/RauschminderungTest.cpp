// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/Rauschminderung.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// A decaying pluck (two partials) of `frames` samples.
juce::AudioBuffer<float> zupfer (int frames, float pegel = 0.8f)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int t = 0; t < frames; ++t)
    {
        // The time constant is 0.08 s, or 3840 samples. By sample 24000 the envelope is
        // exp(-6.25), about 0.002, so added noise dominates the tail.
        const double h = std::exp (-t / (0.08 * rate));
        const double w = 2.0 * juce::MathConstants<double>::pi * t / rate;
        // The weights 0.7 and 0.3 add up to 1, so no sample exceeds pegel.
        const float x = pegel * (float) (h * (0.7 * std::sin (440.0 * w) + 0.3 * std::sin (1320.0 * w)));
        b.setSample (0, t, x);
        b.setSample (1, t, x);
    }
    return b;
}

// Channel count and length come from ziel, so dazu needs at least as many of both.
void addiere (juce::AudioBuffer<float>& ziel, const juce::AudioBuffer<float>& dazu)
{
    for (int c = 0; c < ziel.getNumChannels(); ++c)
        ziel.addFrom (c, 0, dazu, c, 0, ziel.getNumSamples());
}

// The factor 20 is for amplitudes: 0.1 gives -20, and 0 gives minus infinity.
float dbAus (float pegel) { return 20.0f * std::log10 (pegel); }

TEST (Rauschminderung, ZupferUeberRauschenWirdGesaeubert)
{
    const int n = (int) rate * 3;
    auto b = zupfer (n);
    // Uniform noise has an RMS of its peak divided by the root of 3, so an RMS of 0.00316 needs a
    // peak of about 0.00548.
    const float rauschPegel = std::pow (10.0f, -50.0f / 20.0f) * std::sqrt (3.0f); // RMS -50 dBFS
    addiere (b, testhilfe::rauschen (11, n, rauschPegel, 2));
    const auto vorher = b;

    kvo::rauschMindern (b, rate, {});
    ASSERT_EQ (2, b.getNumChannels());
    ASSERT_EQ (n, b.getNumSamples());
    EXPECT_TRUE (testhilfe::alleEndlich (b));

    // With n = 144000 this is 115904. The measured stretch ends at sample 139904, leaving out the
    // last 4096 samples.
    const int schwanz = n - 24000 - 4096;
    const float davorDb = dbAus (testhilfe::rms (vorher, 0, schwanz, 24000));
    const float danachDb = dbAus (testhilfe::rms (b, 0, schwanz, 24000));
    // Checks the test signal itself: the drop of 10 dB below means something only if the tail
    // really was noise near -50 dBFS.
    EXPECT_NEAR (-50.0f, davorDb, 1.0f);
    EXPECT_LT (danachDb, davorDb - 10.0f) << danachDb;
    // The pluck itself stays.
    EXPECT_NEAR (testhilfe::rms (vorher, 0, 4096, 4800), testhilfe::rms (b, 0, 4096, 4800),
                 0.05f * testhilfe::rms (vorher, 0, 4096, 4800));
}

TEST (Rauschminderung, NeutraleEinstellungGibtDieEingabeZurueck)
{
    // Gain 1 everywhere: analysis and resynthesis together leave the sound as it was.
    const int n = (int) rate * 2;
    auto b = zupfer (n);
    addiere (b, testhilfe::rauschen (12, n, 0.005f, 2));
    const auto vorher = b;
    kvo::RauschEinstellungen e;
    e.faktor = 0.0f;
    kvo::rauschMindern (b, rate, e);
    float abweichung = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < n; ++t)
            abweichung = std::max (abweichung, std::abs (b.getSample (c, t) - vorher.getSample (c, t)));
    // An untouched buffer would give a deviation of 0 and pass this limit, so the next check
    // demands that at least something changed.
    EXPECT_LT (abweichung, 1e-5f);
    EXPECT_FALSE (testhilfe::bitgleich (vorher, b)); // it did run
}

juce::AudioBuffer<float> tonUeberBrummen (int n)
{
    auto b = zupfer (n);
    juce::AudioBuffer<float> brumm (2, n);
    for (int t = 0; t < n; ++t)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * t / rate;
        // The three weights add up to 1.75, so the hum peaks at 0.007 at most.
        const float x = 0.004f * (float) (std::sin (50.0 * w) + 0.5 * std::sin (100.0 * w) + 0.25 * std::sin (150.0 * w));
        brumm.setSample (0, t, x);
        brumm.setSample (1, t, x);
    }
    addiere (b, brumm);
    return b;
}

// The hum passes the level gate; only its flatness keeps the reduction away.
TEST (Rauschminderung, BrummenScheitertAnDerFlachheit)
{
    const auto quelle = tonUeberBrummen ((int) rate * 3);
    kvo::RauschEinstellungen offen;
    offen.maxRauschDb = 0.0f;
    auto b = quelle;
    kvo::rauschMindern (b, rate, offen);
    EXPECT_TRUE (testhilfe::bitgleich (quelle, b));

    // After the first run b still equals quelle, so the second run starts from the same input and
    // differs in minFlachheit alone.
    offen.minFlachheit = 0.0f;
    kvo::rauschMindern (b, rate, offen);
    EXPECT_FALSE (testhilfe::bitgleich (quelle, b));
}

TEST (Rauschminderung, LaesstUnpassendeKlaengeUnberuehrt)
{
    const int n = (int) rate * 3;
    const auto brummen = [&] { return tonUeberBrummen (n); };
    // Pluck and noise have the levels of the neutral test, where the processing does run; here the
    // length is what stands in the way.
    const auto zuKurz = [&] {
        auto b = zupfer (8191);
        addiere (b, testhilfe::rauschen (13, 8191, 0.005f, 2));
        return b;
    };
    const auto wenigAktiv = [&] {
        // One short burst in digital silence: fewer than 20 frames reach 1e-7 of the loudest.
        auto b = testhilfe::stille (n);
        auto stoss = testhilfe::rauschen (14, 2048, 0.5f, 2);
        for (int c = 0; c < 2; ++c)
            b.copyFrom (c, 40000, stoss, c, 0, 2048);
        return b;
    };
    // A peak of 0.5 means an RMS of about 0.29, or -11 dBFS, far above the -50 dBFS of the first
    // test.
    const auto lautesRauschen = [&] { return testhilfe::rauschen (15, n, 0.5f, 2); };

    const struct
    {
        const char* name;
        juce::AudioBuffer<float> puffer;
    } faelle[] {
        { "Ton ueber Brummen", brummen() },
        { "8191 Samples", zuKurz() },
        { "weniger als 20 aktive Rahmen", wenigAktiv() },
        { "lautes Rauschen", lautesRauschen() },
        { "still", testhilfe::stille (n) },
        { "ohne Kanaele", juce::AudioBuffer<float> (0, n) },
    };
    for (const auto& f : faelle)
    {
        // The table's buffer stays as the reference. Bit equality is stricter than a tolerance:
        // even a pass with gain 1 would fail it.
        auto b = f.puffer;
        kvo::rauschMindern (b, rate, {});
        EXPECT_TRUE (testhilfe::bitgleich (f.puffer, b)) << f.name;
    }
}
} // namespace

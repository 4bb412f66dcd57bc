// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Effekte/Chorus.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <cmath>
#include <cstring>

namespace
{
// At this rate one millisecond is 48 samples, which the sample positions and lengths below rest
// on.
constexpr double rate = 48000.0;

void inBloecken (Chorus& c, juce::AudioBuffer<float>& b, int block = 512)
{
    testhilfe::inBloecken (b, block, [&] (juce::AudioBuffer<float>& teil) { c.verarbeite (teil); });
}

// The mix target is in place before the unit is prepared, so a test starts from that mix and not
// from a change to it.
Chorus bereiterChorus (float mix)
{
    Chorus c;
    c.setMixZiel (mix);
    c.bereite (rate);
    return c;
}

// Output minus input of one channel.
juce::AudioBuffer<float> nassanteil (const juce::AudioBuffer<float>& ein, const juce::AudioBuffer<float>& aus)
{
    // The copy has the shape of the output, so the input needs at least as many channels and no
    // more samples than it.
    juce::AudioBuffer<float> d (aus);
    for (int k = 0; k < d.getNumChannels(); ++k)
        d.addFrom (k, 0, ein, k, 0, ein.getNumSamples(), -1.0f);
    return d;
}
} // namespace

// The voices sit between 4.3 and 8.9 ms, swept by up to 4 ms: nothing arrives before about 4 ms,
// and the wet sound is over shortly after 13 ms.
TEST (Chorus, NassanteilLiegtImStimmenfenster)
{
    auto c = bereiterChorus (1.0f);
    const auto ein = testhilfe::impuls (4800);
    auto aus = ein;
    inBloecken (c, aus);
    const auto nass = nassanteil (ein, aus);
    for (int kanal = 0; kanal < 2; ++kanal)
    {
        // 0.004 s at 48 kHz are 192 samples. The peak there must be exactly zero, which holds only
        // if the dry signal passes through unaltered and no voice has sounded yet.
        const float vorher = testhilfe::spitze (nass, kanal, 0, static_cast<int> (0.004 * rate));
        EXPECT_EQ (vorher, 0.0f) << kanal;
        const float gesamt = testhilfe::rms (nass, kanal);
        const float spaet = testhilfe::rms (nass, kanal, static_cast<int> (0.03 * rate));
        EXPECT_GT (gesamt, 0.0f);
        EXPECT_LT (spaet, 0.05f * gesamt) << kanal;
    }
    // The wet parts of left and right must differ; one wet signal shared by both channels would
    // compare equal.
    EXPECT_NE (0, std::memcmp (nass.getReadPointer (0), nass.getReadPointer (1), 4800 * sizeof (float)));
}

TEST (Chorus, NassanteilIstBandbegrenzt)
{
    auto nassRms = [] (double hz)
    {
        // Each frequency gets a fresh chorus, so no tail of one sine leaks into the next
        // measurement.
        auto c = bereiterChorus (1.0f);
        const auto ein = testhilfe::sinus (hz, rate, 24000);
        auto aus = ein;
        inBloecken (c, aus);
        // The first 4800 samples (100 ms) are skipped, so the onset of the sine and the filling of
        // the voices do not count.
        return testhilfe::rms (nassanteil (ein, aus), 0, 4800);
    };
    // One reference serves for 30 Hz too: 24000 samples hold whole cycles of both sines (500 and
    // 15), so their RMS is the same.
    const float pegel = testhilfe::rms (testhilfe::sinus (1000.0, rate, 24000), 0);
    const float mitte = nassRms (1000.0);
    EXPECT_GT (mitte, 0.3f * pegel);
    EXPECT_LT (nassRms (18000.0), 0.35f * mitte);
    // At 30 Hz the voices add up almost in phase (about 1.6 times the input without the
    // high-pass); the high-pass at 120 Hz takes most of it away.
    EXPECT_LT (nassRms (30.0), 0.5f * pegel);
}

TEST (Chorus, OhneMixBitgleichUndDochAufnahmebereit)
{
    const auto quelle = testhilfe::rauschen (31, 4096);
    auto c = bereiterChorus (0.0f);
    auto b = quelle;
    inBloecken (c, b);
    EXPECT_EQ (0, std::memcmp (b.getReadPointer (0), quelle.getReadPointer (0), 4096 * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (b.getReadPointer (1), quelle.getReadPointer (1), 4096 * sizeof (float)));

    // Switched on, the voices play what came in while it was off; a fresh ring would stay silent
    // for the first voice delay.
    auto frisch = bereiterChorus (0.0f);
    c.setMixZiel (1.0f);
    frisch.setMixZiel (1.0f);
    // 150 samples are about 3.1 ms, shorter than the 4 ms before a voice can arrive. Whatever is
    // added to x must therefore come from the earlier noise, while y has to stay bit-identical.
    const auto weiter = testhilfe::rauschen (32, 150);
    auto x = weiter, y = weiter;
    c.verarbeite (x);
    frisch.verarbeite (y);
    EXPECT_NE (0, std::memcmp (x.getReadPointer (0), weiter.getReadPointer (0), 150 * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (y.getReadPointer (0), weiter.getReadPointer (0), 150 * sizeof (float)));
}

TEST (Chorus, MonoPufferBekommtDenLinkenNassanteil)
{
    const auto quelle = testhilfe::rauschen (33, 8192, 0.5f, 1);
    juce::AudioBuffer<float> zwei (2, 8192);
    // Both channels carry the mono noise, so the left one can be compared bit for bit with the
    // one-channel run.
    zwei.copyFrom (0, 0, quelle, 0, 0, 8192);
    zwei.copyFrom (1, 0, quelle, 0, 0, 8192);
    auto mono = quelle;
    auto a = bereiterChorus (0.8f);
    auto b = bereiterChorus (0.8f);
    inBloecken (a, zwei);
    inBloecken (b, mono);
    EXPECT_EQ (0, std::memcmp (mono.getReadPointer (0), zwei.getReadPointer (0), 8192 * sizeof (float)));
}

TEST (Chorus, LeereErholtSichVonNichtEndlichemSignal)
{
    auto c = bereiterChorus (0.7f);
    auto kaputt = testhilfe::mitNichtEndlichen (testhilfe::rauschen (34, 1024));
    inBloecken (c, kaputt);
    auto vergiftet = testhilfe::rauschen (35, 512);
    c.verarbeite (vergiftet);
    // The non-finite values must still be in the chorus here; otherwise the clean result below
    // would say nothing about leere.
    EXPECT_FALSE (testhilfe::alleEndlich (vergiftet));
    c.leere();
    auto danach = testhilfe::rauschen (35, 4096);
    inBloecken (c, danach);
    EXPECT_TRUE (testhilfe::alleEndlich (danach));
}

TEST (Chorus, AudiopfadIstEchtzeitsicher)
{
    auto c = bereiterChorus (0.5f);
    auto b = testhilfe::rauschen (36, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 40; ++i)
        {
            // The target rises to 0.9 and later drops to 0, so the guarded calls cover switching
            // on, running and switching off. The buffer is allocated before the guarded section.
            c.setMixZiel (i < 20 ? 0.9f : 0.0f);
            c.verarbeite (b);
        }
        c.leere();
    });
}

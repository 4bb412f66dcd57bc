// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/OneShotPlaetze.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <cmath>

namespace
{
// Runs `OneShotPlaetze::vorbereiten` on synthetic sounds and measures what it leaves in the
// `OneShot`. `oneShotAus` copies a raw buffer and its rate into a fresh `OneShot`; `vorbereiten`
// then fills `bereit`, the overview columns and the kept denoised audio. The outcome also depends
// on `zielRate` and `rauschMinderung`, so a test that changes them does so before the call. Tests
// that compare resampled lengths or single samples switch the noise reduction off first.
kvo::OneShot oneShotAus (const juce::AudioBuffer<float>& roh, double rate)
{
    kvo::OneShot o;
    o.roh.makeCopyOf (roh);
    o.rate = rate;
    return o;
}

// A cosine starts at its full level, so sample 0 equals `pegel`. A fade-in at the start would
// therefore show in the very first sample, which a sine starting at zero would hide.
juce::AudioBuffer<float> kosinus (double frequenz, double rate, int frames, float pegel)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < frames; ++t)
            b.setSample (c, t, pegel * (float) std::cos (2.0 * juce::MathConstants<double>::pi * frequenz * t / rate));
    return b;
}

TEST (OneShotVorbereitung, UmrechnungAufDieZielrate)
{
    kvo::OneShotPlaetze plaetze;
    plaetze.rauschMinderung = false;
    const int n = 88200;
    auto o = oneShotAus (kosinus (1000.0, 44100.0, n, 0.5f), 44100.0);
    plaetze.vorbereiten (o);
    // 88200 frames at 44100 Hz last two seconds, which is 96000 frames at 48000 Hz; the result is
    // expected to be 2 frames shorter.
    const int l = (int) std::floor (n / (44100.0 / 48000.0)) - 2;
    EXPECT_EQ (l, o.bereit.getNumSamples());
    EXPECT_EQ (2, o.bereit.getNumChannels());
    EXPECT_EQ (48000.0, o.bereitRate);
    EXPECT_FALSE (o.bereitMitRauschMinderung);
    // Audio that was merely relabelled would measure about 1088 Hz here (1000 * 48000 / 44100), so
    // the pitch proves a real conversion.
    EXPECT_NEAR (1000.0, testhilfe::tonhoehe (o.bereit, 48000.0, 0, 10000, 8192), 1.0);
}

TEST (OneShotVorbereitung, KlangAbDemErstenSampleOhneEinblendung)
{
    kvo::OneShotPlaetze plaetze;
    plaetze.rauschMinderung = false;
    const auto roh = kosinus (1000.0, 48000.0, 48000, 0.5f);
    auto o = oneShotAus (roh, 48000.0);
    plaetze.vorbereiten (o);
    // The 2 frames are missing even when source and target rate are equal: 48000 - 2.
    ASSERT_EQ (47998, o.bereit.getNumSamples());
    EXPECT_NEAR (roh.getSample (0, 0), o.bereit.getSample (0, 0), 1e-4f); // only the DC shift
    EXPECT_NEAR (roh.getSample (1, 1), o.bereit.getSample (1, 1), 1e-4f);
}

TEST (OneShotVorbereitung, KlickInDerStilleWirdBeschnittenUndAufgefuellt)
{
    kvo::OneShotPlaetze plaetze;
    const auto o0 = oneShotAus (testhilfe::impuls (48000, 20000, 0.9f), 48000.0);
    auto o = o0;
    plaetze.vorbereiten (o);
    ASSERT_EQ (512, o.bereit.getNumSamples());
    // The click sits 128 samples in: the pre-roll, kept whole by the fade-in.
    EXPECT_NEAR (0.9f, o.bereit.getSample (0, 128), 1e-4f);
    EXPECT_NEAR (0.9f, testhilfe::spitze (o.bereit), 1e-4f);
    // Compared exactly, not with a tolerance: both ends have to be true zeros, or the cut itself
    // would click.
    EXPECT_EQ (0.0f, o.bereit.getSample (0, 0));
    EXPECT_EQ (0.0f, o.bereit.getSample (1, 511));

    // Overview: 64 columns, the click in column 16 (sample 128 of 512).
    ASSERT_EQ (64u, o.minima.size());
    ASSERT_EQ (64u, o.maxima.size());
    EXPECT_NEAR (0.9f, o.maxima[16], 1e-4f);
    // The range of a column includes the zero line, even where the samples are silent.
    for (size_t c = 0; c < 64; ++c)
    {
        EXPECT_LE (o.minima[c], 0.0f);
        EXPECT_GE (o.maxima[c], 0.0f);
    }
}

TEST (OneShotVorbereitung, JederKlangEndetAufNull)
{
    kvo::OneShotPlaetze plaetze;
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> roh;
        double rate;
    } faelle[] {
        { "Rauschen 44.1k", testhilfe::rauschen (3, 30000, 0.5f, 2), 44100.0 },
        { "Sinus mono", testhilfe::sinus (220.0, 48000.0, 20000, 0.7f, 1), 48000.0 },
        { "Gleichspannung mit Ton", [] {
              // The tone swings by 0.3 around 0.4, from 0.1 to 0.7, and so never crosses zero. Its
              // end cannot be zero by luck.
              auto b = testhilfe::sinus (330.0, 96000.0, 40000, 0.3f, 2);
              for (int c = 0; c < 2; ++c)
                  juce::FloatVectorOperations::add (b.getWritePointer (c), 0.4f, b.getNumSamples());
              return b;
          }(), 96000.0 },
        { "kurz", testhilfe::sinus (2000.0, 48000.0, 300, 0.9f, 2), 48000.0 },
    };
    for (const auto& f : faelle)
    {
        auto o = oneShotAus (f.roh, f.rate);
        plaetze.vorbereiten (o);
        const int m = o.bereit.getNumSamples();
        ASSERT_GT (m, 1) << f.name;
        // Channel 1 is read for the mono case too, so a prepared sound must have two channels
        // whatever came in.
        EXPECT_EQ (0.0f, o.bereit.getSample (0, m - 1)) << f.name;
        EXPECT_EQ (0.0f, o.bereit.getSample (1, m - 1)) << f.name;
        EXPECT_LE (testhilfe::spitze (o.bereit), 1.0f) << f.name;
        EXPECT_TRUE (testhilfe::alleEndlich (o.bereit)) << f.name;
    }
}

TEST (OneShotVorbereitung, LangerKlangWirdAufZehnSekundenGekuerzt)
{
    kvo::OneShotPlaetze plaetze;
    plaetze.rauschMinderung = false;
    // One `plaetze` serves both rates. The 20 seconds are cut to exactly 480000 and 441000 frames;
    // the 2 missing frames of shorter sounds do not appear here.
    for (const double ziel : { 48000.0, 44100.0 })
    {
        plaetze.zielRate = ziel;
        auto o = oneShotAus (testhilfe::rauschen (5, 48000 * 20, 0.5f, 2), 48000.0);
        plaetze.vorbereiten (o);
        EXPECT_EQ ((int) std::floor (ziel * 10.0), o.bereit.getNumSamples()) << ziel;
    }
}

TEST (OneShotVorbereitung, SpitzeUeberEinsWirdAufGenauEinsGesenkt)
{
    kvo::OneShotPlaetze plaetze;
    auto o = oneShotAus (testhilfe::sinus (500.0, 44100.0, 44100, 1.5f, 2), 44100.0);
    plaetze.vorbereiten (o);
    // Exact on purpose: a gain that rounds to just above or below 1 would fail.
    EXPECT_EQ (1.0f, testhilfe::spitze (o.bereit));

    // Quieter sounds are not raised.
    auto leise = oneShotAus (testhilfe::sinus (500.0, 48000.0, 48000, 0.25f, 2), 48000.0);
    plaetze.vorbereiten (leise);
    EXPECT_NEAR (0.25f, testhilfe::spitze (leise.bereit), 1e-3f);
}

TEST (OneShotVorbereitung, StilleUndLeeresGebenKeinenKlang)
{
    kvo::OneShotPlaetze plaetze;
    // Pure DC counts as silence, although its samples are 0.5. The last buffer has neither
    // channels nor frames.
    for (const auto& roh : { testhilfe::stille (48000), testhilfe::gleichspannung (48000, 0.5f), juce::AudioBuffer<float> {} })
    {
        auto o = oneShotAus (roh, 48000.0);
        plaetze.vorbereiten (o);
        EXPECT_EQ (0, o.bereit.getNumSamples());
        EXPECT_TRUE (o.minima.empty());
    }
}

TEST (OneShotVorbereitung, EntrauschtesWirdWiederverwendet)
{
    kvo::OneShotPlaetze plaetze;
    auto o = oneShotAus (testhilfe::rauschen (9, 48000, 0.5f, 2), 48000.0);
    plaetze.vorbereiten (o);
    ASSERT_EQ (48000.0, o.entrauschtRate);
    ASSERT_TRUE (testhilfe::bitgleich (o.bereit, o.entrauscht));

    // A kept result is taken as it stands: mark it, switch off and on again.
    o.entrauscht.applyGain (0.5f);
    plaetze.rauschMinderung = false;
    plaetze.vorbereiten (o);
    EXPECT_FALSE (o.bereitMitRauschMinderung);
    plaetze.rauschMinderung = true;
    // Denoising again from `roh` would bring back the full level and differ from the halved
    // `entrauscht`; equality shows that the kept audio was copied.
    plaetze.vorbereiten (o);
    EXPECT_TRUE (o.bereitMitRauschMinderung);
    EXPECT_TRUE (testhilfe::bitgleich (o.bereit, o.entrauscht));

    // Prepared already for this rate and switch: nothing changes.
    const auto vorher = o.bereit;
    // Halved once more, so that a needless second preparation would copy the quieter audio into
    // `bereit` and be noticed.
    o.entrauscht.applyGain (0.5f);
    plaetze.vorbereiten (o);
    EXPECT_TRUE (testhilfe::bitgleich (vorher, o.bereit));
}
} // namespace

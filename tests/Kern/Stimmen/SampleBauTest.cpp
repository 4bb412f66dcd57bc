// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/SampleBau.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Checks how raw audio is turned into the shared data that the sampler voices play: sounds, blend
// tracks and slice positions. Test signals go through this helper, which fixes name and path, into
// kvo::macheSampleDaten, and the tests compare the fields of the result with values worked out
// from the signal. One test builds through kvo::baueSampleDaten instead, because that call also
// publishes the result in a slot of SampleStimmen. The builders answer unusable input with a null
// pointer, so a result has to be tested before it is read.
std::shared_ptr<const kvo::SampleDaten> mache (const juce::AudioBuffer<float>& q, float gain = 1.0f, double rate = 48000.0)
{
    return kvo::macheSampleDaten (q, rate, "Name", "Pfad", gain);
}
} // namespace

TEST (SampleDatenBau, NimmtHoechstensZweiKanaeleUndDieVerstaerkung)
{
    auto drei = testhilfe::rauschen (1, 1000, 0.3f, 3);
    // The gain must leave the peak below 1; otherwise the peak limit would scale the sound and the
    // comparison with exactly twice the source would fail.
    const auto d3 = mache (drei, 2.0f);
    ASSERT_NE (d3, nullptr);
    ASSERT_EQ (d3->puffer.getNumChannels(), 2);
    // Apart from the removed mean, each channel is its source channel times the gain.
    for (int k = 0; k < 2; ++k)
    {
        // The first sample yields the offset left by the removed mean. Comparing the others with
        // it proves the shift is constant without computing the mean here.
        const float versatz = d3->puffer.getSample (k, 0) - 2.0f * drei.getSample (k, 0);
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (d3->puffer.getSample (k, i) - 2.0f * drei.getSample (k, i), versatz, 1e-6f) << k;
    }

    const auto mono = mache (testhilfe::sinus (440.0, 48000.0, 1000, 0.5f, 1));
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono->puffer.getNumChannels(), 1);
    EXPECT_EQ (mono->grundton, 60);
    EXPECT_EQ (mono->tiefsteNote, 0);
    EXPECT_EQ (mono->hoechsteNote, 127);
    EXPECT_EQ (mono->name, "Name");
    EXPECT_EQ (mono->pfad, "Pfad");

    // A rate of zero or below falls back to 48000.
    EXPECT_EQ (mache (testhilfe::stille (10), 1.0f, 0.0)->rate, 48000.0);
    EXPECT_EQ (mache (testhilfe::stille (10), 1.0f, -5.0)->rate, 48000.0);
    // Two channels without samples and a buffer without channels both give null, not an empty
    // sound.
    EXPECT_EQ (mache (juce::AudioBuffer<float> (2, 0)), nullptr);
    EXPECT_EQ (mache (juce::AudioBuffer<float>()), nullptr);
}

TEST (SampleDatenBau, EntferntNurMerklicheGleichspannung)
{
    struct Fall
    {
        float dc;
        // True if the offset is expected to survive in the built sound.
        bool bleibt;
    };
    // The limit lies between 0.00005 and 0.001. The negative case shows that the size of the
    // offset counts, not its sign.
    for (const auto f : { Fall { 0.00005f, true }, Fall { 0.001f, false }, Fall { -0.001f, false } })
    {
        auto q = testhilfe::sinus (480.0, 48000.0, 4800, 0.3f, 1); // whole periods: mean 0
        for (int i = 0; i < q.getNumSamples(); ++i)
            q.setSample (0, i, q.getSample (0, i) + f.dc);
        const auto d = mache (q);
        double summe = 0.0;
        for (int i = 0; i < 4800; ++i)
            summe += d->puffer.getSample (0, i);
        EXPECT_NEAR (summe / 4800.0, f.bleibt ? f.dc : 0.0, 1e-6) << f.dc;
    }
}

TEST (SampleDatenBau, BegrenztDieSpitzeUndMisstDenBereichVorDerSkalierung)
{
    // Peak 2.0: the region threshold is 0.01 of the scaled sound.
    juce::AudioBuffer<float> q (1, 20000);
    // A new AudioBuffer holds undefined samples, and the parts before 1000 and from 19000 on must
    // be silent for the region check.
    q.clear();
    // Alternating signs keep the mean at zero, so the removal of the offset cannot move these
    // levels across the threshold.
    for (int i = 1000; i < 2000; ++i)
        q.setSample (0, i, (i % 2 == 0 ? 1.0f : -1.0f) * 0.019f); // 0.0095 after scaling
    for (int i = 2000; i < 19000; ++i)
        q.setSample (0, i, (i % 2 == 0 ? 1.0f : -1.0f) * 0.021f); // 0.0105 after scaling
    // The pair of opposite peaks also sums to zero. It forces a scaling by 0.5, so the threshold
    // of 0.01 corresponds to 0.02 in the source, between 0.019 and 0.021.
    q.setSample (0, 10000, 2.0f);
    q.setSample (0, 10001, -2.0f);
    const auto d = mache (q);
    EXPECT_NEAR (d->puffer.getMagnitude (0, 0, 20000), 1.0f, 1e-6f);
    EXPECT_NEAR (d->spitze, 1.0f, 1e-6f);
    EXPECT_EQ (d->anfang, 2000);
    // The end is the index of the last loud sample, not one past it: the loud part stops before
    // 19000.
    EXPECT_EQ (d->ende, 18999);
    EXPECT_GT (d->pegel, 0.0f);
}

TEST (SampleDatenBau, EinsaetzeBrauchenEinenDeutlichenSprung)
{
    // A quiet bed, then a louder burst at 9600. With a source peak of 2 the burst must reach 0.2 RMS
    // (after scaling) to count as an onset.
    struct Fall
    {
        // With alternating signs the RMS equals the amplitude, so this number can be written into
        // the buffer directly, doubled to undo the later halving.
        float burstRmsNachSkalierung;
        bool einsatz;
    };
    for (const auto f : { Fall { 0.15f, false }, Fall { 0.3f, true } })
    {
        juce::AudioBuffer<float> q (1, 30000);
        for (int i = 0; i < 30000; ++i)
        {
            const float vorzeichen = i % 2 == 0 ? 1.0f : -1.0f;
            q.setSample (0, i, vorzeichen * (i < 9600 ? 0.02f : 2.0f * f.burstRmsNachSkalierung));
        }
        // One sample of 2.0 fixes the source peak, so both cases are scaled by the same 0.5
        // whatever the burst level.
        q.setSample (0, 29000, 2.0f);
        const auto d = mache (q);
        ASSERT_FALSE (d->einsaetze.empty());
        // The list opens with the start of the region, so a sound without a clear jump still has
        // one entry.
        EXPECT_EQ (d->einsaetze.front(), d->anfang);
        EXPECT_LE (d->einsaetze.size(), 8u);
        if (f.einsatz)
        {
            ASSERT_EQ (d->einsaetze.size(), 2u) << f.burstRmsNachSkalierung;
            // The position is only expected to be found to within 256 samples.
            EXPECT_NEAR (d->einsaetze[1], 9600, 256);
        }
        else
            EXPECT_EQ (d->einsaetze.size(), 1u) << f.burstRmsNachSkalierung;
    }
}

TEST (SampleDatenBau, StilleUndNichtEndliches)
{
    const auto still = mache (testhilfe::stille (1000));
    EXPECT_EQ (still->pegel, 0.0f);
    // With nothing above the threshold the region shrinks to the last sample, 999 to 1000, so the
    // start stays below the end even for silence.
    EXPECT_EQ (still->anfang, 999);
    EXPECT_EQ (still->ende, 1000);

    const auto kaputt = mache (testhilfe::mitNichtEndlichen (testhilfe::sinus (440.0, 48000.0, 4800)));
    // NaN and infinite input must not reach the voices, yet the rest of the sound has to survive,
    // hence the level above zero.
    EXPECT_TRUE (kvo::alleEndlich (kaputt->puffer));
    EXPECT_GT (kaputt->pegel, 0.0f);
}

TEST (SampleDatenBau, UebersichtHaelt512PunkteUmNull)
{
    const auto d = mache (testhilfe::sinus (10.0, 48000.0, 48000, 0.8f, 1)); // ten periods
    ASSERT_EQ (d->minima.size(), 512u);
    ASSERT_EQ (d->maxima.size(), 512u);
    float tiefste = 0.0f, hoechste = 0.0f;
    for (size_t j = 0; j < 512; ++j)
    {
        // Each point spans zero: a bucket with purely positive samples reports a minimum of 0, not
        // its smallest sample.
        ASSERT_LE (d->minima[j], 0.0f);
        ASSERT_GE (d->maxima[j], 0.0f);
        tiefste = std::min (tiefste, d->minima[j]);
        hoechste = std::max (hoechste, d->maxima[j]);
    }
    EXPECT_NEAR (tiefste, -0.8f, 1e-3f);
    EXPECT_NEAR (hoechste, 0.8f, 1e-3f);
    // First bucket: the first 93 samples of a rising sine, all >= 0.
    EXPECT_EQ (d->minima[0], 0.0f);

    // Fewer samples than buckets still reads inside the sound.
    const auto kurz = mache (testhilfe::sinus (1000.0, 48000.0, 5, 0.5f, 1));
    EXPECT_EQ (kurz->minima.size(), 512u);
}

TEST (SampleDatenBau, VeroeffentlichtInDenSlotUndLeertIhn)
{
    kvo::SampleStimmen s;
    kvo::baueSampleDaten (s, 3, testhilfe::sinus (440.0, 48000.0, 100), 44100.0, "Drei", {}, 1.0f);
    // Slot numbers are clamped to 0 to 7: 12 lands in slot 7 and -4 in slot 0. A wrap by eight
    // would have put 12 into slot 4.
    kvo::baueSampleDaten (s, 12, testhilfe::sinus (440.0, 48000.0, 100), 44100.0, "Sieben", {}, 1.0f);
    kvo::baueSampleDaten (s, -4, testhilfe::sinus (440.0, 48000.0, 100), 44100.0, "Null", {}, 1.0f);
    ASSERT_NE (s.klangIn (3), nullptr);
    EXPECT_EQ (s.klangIn (3)->name, "Drei");
    EXPECT_EQ (s.klangIn (3)->rate, 44100.0);
    EXPECT_EQ (s.klangIn (7)->name, "Sieben");
    EXPECT_EQ (s.klangIn (0)->name, "Null");

    // An empty buffer builds null, and publishing it removes the sound that slot 3 held before.
    kvo::baueSampleDaten (s, 3, juce::AudioBuffer<float> (2, 0), 48000.0, "leer", {}, 1.0f);
    EXPECT_EQ (s.klangIn (3), nullptr);
}

TEST (BlendSpurBau, VersatzPegelUndFehlendeQuellen)
{
    const double rate = 48000.0;
    const auto laut = testhilfe::sinus (440.0, rate, 4800, 0.5f, 1);
    const auto leise = testhilfe::sinus (440.0, rate, 4800, 0.001f, 2);     // loudness ~0.0007: gain capped at 100
    const auto zuLeise = testhilfe::sinus (440.0, rate, 4800, 0.0001f, 2);  // below 1e-4: no track
    // Never filled, so the missing track has to follow from the length of one sample and not from
    // its content.
    const juce::AudioBuffer<float> einSample (1, 1);
    const std::array<const juce::AudioBuffer<float>*, 5> quellen { &laut, &leise, &zuLeise, nullptr, &einSample };

    // The rate of 0 is replaced by 48000 here too, and the offsets in milliseconds are converted
    // with that rate.
    const auto b = kvo::baueBlendSpuren (quellen, 0.0, { 600.0f, -20.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (b->rate, 48000.0);
    EXPECT_TRUE (b->vorhanden[0]);
    EXPECT_TRUE (b->vorhanden[1]);
    EXPECT_FALSE (b->vorhanden[2]);
    EXPECT_FALSE (b->vorhanden[3]);
    EXPECT_FALSE (b->vorhanden[4]);

    // 600 ms acts as 500 ms, a negative offset as none.
    ASSERT_EQ (b->spuren[0].getNumChannels(), 2);
    // 500 ms at 48 samples per ms are 24000 samples of silence, followed by the 4800 of the
    // source.
    EXPECT_EQ (b->spuren[0].getNumSamples(), 24000 + 4800);
    EXPECT_EQ (b->spuren[1].getNumSamples(), 4800);
    EXPECT_EQ (testhilfe::spitze (b->spuren[0], -1, 0, 24000), 0.0f);

    // Mono sources feed both channels; the track is scaled to an active loudness of 1.
    EXPECT_NEAR (kvo::aktiverPegel (b->spuren[0], rate), 1.0, 0.02);
    EXPECT_EQ (b->spuren[0].getSample (1, 24100), b->spuren[0].getSample (0, 24100));
    // Reaching loudness 1 would take a gain of about 1400, so the cap of 100 decides and the track
    // ends near 0.07.
    EXPECT_NEAR (kvo::aktiverPegel (b->spuren[1], rate), 100.0 * kvo::aktiverPegel (leise, rate), 1e-3);
}

TEST (SliceSatzBau, AchtelOhneWiederholung)
{
    struct Fall
    {
        int laenge;
        std::vector<int> anfaenge;
    };
    const Fall faelle[] = {
        { 5, { 0, 1, 2, 3, 4 } },
        { 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 1, { 0 } },
        { 48000, { 0, 6000, 12000, 18000, 24000, 30000, 36000, 42000 } },
        { 100, { 0, 12, 25, 37, 50, 62, 75, 87 } },
    };
    for (const auto& f : faelle)
    {
        // Starts are k * length / 8 rounded down, with repeats dropped. Length 100 gives 12.5 per
        // step and so 0, 12, 25, 37; length 5 gives 0, 0, 1, 1, 2, 3, 3, 4, which leaves five
        // starts.
        const auto s = kvo::baueSliceSatz (f.laenge);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->anfaenge, f.anfaenge) << f.laenge;
        EXPECT_EQ (s->laenge, f.laenge);
    }
    // A length of 0 has no slices and gives null instead of an empty set.
    EXPECT_EQ (kvo::baueSliceSatz (0), nullptr);
}

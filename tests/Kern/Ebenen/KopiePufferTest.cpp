// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopiePuffer.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mess = kvo::rek::mess;
namespace wz = kvo::rek::wz;

namespace
{
// Alternating +-pegel: every sample counts as active and the RMS is pegel.
juce::AudioBuffer<float> wechsel (int n, float pegel, int kanaele = 2)
{
    // With an even n the signs cancel, so the mean is exactly 0 while peak and RMS are both pegel.
    // That makes the expected gains easy to work out by hand.
    juce::AudioBuffer<float> b (kanaele, n);
    for (int k = 0; k < kanaele; ++k)
        for (int i = 0; i < n; ++i)
            b.setSample (k, i, i % 2 == 0 ? pegel : -pegel);
    return b;
}

// Joins buffers end to end. It needs at least one part, as the first one sets the channel count,
// and the others must have at least as many channels, because each target channel is read from
// every part.
juce::AudioBuffer<float> verkettet (std::initializer_list<juce::AudioBuffer<float>> teile)
{
    int n = 0;
    for (const auto& t : teile)
        n += t.getNumSamples();
    juce::AudioBuffer<float> b (teile.begin()->getNumChannels(), n);
    int pos = 0;
    for (const auto& t : teile)
    {
        for (int k = 0; k < b.getNumChannels(); ++k)
            b.copyFrom (k, pos, t, k, 0, t.getNumSamples());
        pos += t.getNumSamples();
    }
    return b;
}
} // namespace

// The gain is target over measured level, held between 0.02 and the given maximum, and a maximum
// below 1 counts as 1. Target 1.0 against 0.1 wants 10 and gets 4; target 0.001 wants 0.01 and
// gets 0.02.
TEST (KopiePuffer, AngleichenHebtBegrenztUndSenktBisZweiHundertstel)
{
    struct Fall
    {
        const char* was;
        float zielFaktor, groessteVerstaerkung, gain;
    };
    const Fall faelle[] = {
        { "zehnfaches Ziel, hoechstens 4", 10.0f, 4.0f, 4.0f },
        { "hoechstens 0.5 zaehlt als 1", 10.0f, 0.5f, 1.0f },
        { "ein Hundertstel wird 0.02", 0.01f, 4.0f, 0.02f },
        { "senken ohne Grenze bis dahin", 0.5f, 4.0f, 0.5f },
        { "heben unter der Grenze", 2.0f, 4.0f, 2.0f },
    };
    for (const auto& f : faelle)
    {
        auto b = wechsel (1000, 0.1f);
        const float g = wz::angleichen (b, 0.1f * f.zielFaktor, f.groessteVerstaerkung);
        EXPECT_NEAR (g, f.gain, 1e-5f) << f.was;
        // Reads the second channel as well as the returned value, so a gain that is reported but
        // not applied to both channels would show.
        EXPECT_NEAR (b.getSample (1, 0), 0.1f * f.gain, 1e-6f) << f.was;
    }
}

TEST (KopiePuffer, AngleichenBrauchtVierundsechzigAktiveSamples)
{
    // 63 samples at 0.1, the rest below a thousandth of the peak.
    for (const int aktiv : { 63, 64 })
    {
        juce::AudioBuffer<float> b (1, 1000);
        // The peak is 0.1, so the threshold is 0.0001 and the filler at 0.00005 stays below it
        // without being silent.
        for (int i = 0; i < 1000; ++i)
            b.setSample (0, i, i < aktiv ? 0.1f : 0.00005f);
        std::int64_t zahl = 0;
        // The level is taken over the active samples alone. Over all 1000 samples, 63 at 0.1 would
        // give an RMS of only about 0.025 and a far too large gain.
        EXPECT_NEAR (mess::effektivAktiv (b, zahl), 0.1, 1e-7);
        EXPECT_EQ (zahl, aktiv);
        const float g = wz::angleichen (b, 0.2f, 4.0f);
        // With 63 active samples the level counts as unknown and the buffer is left as it is; with
        // 64 the gain is 0.2 / 0.1 = 2.
        EXPECT_NEAR (g, aktiv < 64 ? 1.0f : 2.0f, 1e-6f) << aktiv;
        EXPECT_NEAR (b.getSample (0, 0), aktiv < 64 ? 0.1f : 0.2f, 1e-6f);
    }

    auto still = testhilfe::stille (1000);
    EXPECT_EQ (wz::angleichen (still, 0.2f, 4.0f), 1.0f);
    auto ohneZiel = wechsel (1000, 0.1f);
    // A NaN target must give a gain of 1 and leave the samples alone; otherwise one bad number
    // would turn the whole buffer into NaN.
    EXPECT_EQ (wz::angleichen (ohneZiel, std::numeric_limits<float>::quiet_NaN(), 4.0f), 1.0f);
    EXPECT_EQ (ohneZiel.getSample (0, 0), 0.1f);
}

TEST (KopiePuffer, PegelmasseUndGleichanteil)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    juce::AudioBuffer<float> b (2, 2);
    b.setSample (0, 0, 1.0f);
    b.setSample (0, 1, nan);
    b.setSample (1, 0, 3.0f);
    b.setSample (1, 1, 2.0f);
    // The mean runs over both channels and leaves the NaN out of sum and count: (1 + 3 + 2) / 3 =
    // 2. Counted as a zero it would give 1.5.
    EXPECT_DOUBLE_EQ (mess::gleichanteil (b), 2.0);

    const auto w = wechsel (100, 0.5f);
    EXPECT_DOUBLE_EQ (mess::effektivwert (w), 0.5);
    EXPECT_DOUBLE_EQ (mess::gleichanteil (w), 0.0);
    juce::AudioBuffer<float> leer;
    EXPECT_EQ (mess::effektivwert (leer), 0.0);
    EXPECT_EQ (mess::gleichanteil (leer), 0.0);
    // Starts at 7 to show that the count is written even for an empty buffer and not left at its
    // old value.
    std::int64_t zahl = 7;
    EXPECT_EQ (mess::effektivAktiv (leer, zahl), 0.0);
    EXPECT_EQ (zahl, 0);
}

TEST (KopiePuffer, DezibelMitBoden)
{
    struct Fall
    {
        double x, boden, db;
    };
    // The floor replaces any result below it: 1e-6 would be -120 dB and becomes -100. Zero,
    // negative numbers and NaN have no logarithm to use and give the floor as well. It may even
    // lie above 0: 10 is 20 dB, which a floor of 30 lifts to 30.
    const Fall faelle[] = { { 1.0, -100.0, 0.0 },     { 0.1, -100.0, -20.0 }, { 1e-6, -100.0, -100.0 },
                            { 0.0, -100.0, -100.0 },  { -1.0, -60.0, -60.0 }, { 10.0, 30.0, 30.0 },
                            { std::numeric_limits<double>::quiet_NaN(), -100.0, -100.0 } };
    for (const auto& f : faelle)
        EXPECT_NEAR (kvo::rek::dezibelMitBoden (f.x, f.boden), f.db, 1e-12) << f.x;
}

TEST (KopiePuffer, GleichanteilHochpassHaeltDieEcke)
{
    const double rate = 48000.0;
    const auto mitEcke = [&] (float eck) {
        auto b = testhilfe::gleichspannung (48000, 0.5f);
        wz::gleichanteilHochpass (b, eck, rate);
        return b;
    };
    // Against DC the output is 0.5 * R^n with R = exp (-2 pi f / rate).
    struct Fall
    {
        float eck, wirkt;
    };
    // The corner is held to 0.1 to 100 Hz. At sample 47 a corner of 100 Hz leaves about 0.270,
    // while a real 500 Hz would leave about 0.023, so the limit is clearly visible.
    const Fall faelle[] = { { 0.0f, 0.1f }, { 0.1f, 0.1f }, { 5.0f, 5.0f }, { 500.0f, 100.0f } };
    for (const auto& f : faelle)
    {
        const auto b = mitEcke (f.eck);
        const double erwartet = 0.5 * std::exp (-2.0 * M_PI * f.wirkt * 47.0 / rate);
        EXPECT_NEAR (b.getSample (0, 47), erwartet, 1e-5) << f.eck;
        // At n = 0 the power is 1: the first sample passes in full, as the filter starts with no
        // memory of the DC before it.
        EXPECT_EQ (b.getSample (0, 0), 0.5f);
        EXPECT_EQ (b.getSample (1, 47), b.getSample (0, 47));
    }
}

TEST (KopiePuffer, MischeHineinUeberDieKuerzereLaenge)
{
    // A mono source feeds every target channel.
    auto ziel = testhilfe::gleichspannung (100, 1.0f);
    // 50 samples go into 100, so sample 49 is the last one mixed and sample 50 keeps its old
    // value.
    wz::mischeHinein (ziel, testhilfe::gleichspannung (50, 0.5f, 1));
    EXPECT_EQ (ziel.getSample (0, 49), 1.5f);
    EXPECT_EQ (ziel.getSample (1, 49), 1.5f);
    EXPECT_EQ (ziel.getSample (1, 50), 1.0f);

    // A clear target is overwritten, channel by channel.
    juce::AudioBuffer<float> leer (2, 100);
    // clear also sets the buffer's own cleared flag, which JUCE uses to skip work on silent
    // buffers.
    leer.clear();
    juce::AudioBuffer<float> quelle (2, 150);
    for (int i = 0; i < 150; ++i)
    {
        quelle.setSample (0, i, 0.25f);
        quelle.setSample (1, i, -0.75f);
    }
    wz::mischeHinein (leer, quelle);
    // The flag must be gone after mixing. If it stayed set, later JUCE operations such as
    // applyGain would take the buffer for silence and skip it.
    EXPECT_FALSE (leer.hasBeenCleared());
    // The source is longer here, 150 against 100, so sample 99 is the last that fits and the rest
    // is dropped.
    EXPECT_EQ (leer.getSample (0, 99), 0.25f);
    EXPECT_EQ (leer.getSample (1, 0), -0.75f);

    // A clear source adds nothing.
    juce::AudioBuffer<float> stumm (2, 100);
    stumm.clear();
    auto unberuehrt = testhilfe::gleichspannung (100, 1.0f);
    wz::mischeHinein (unberuehrt, stumm);
    EXPECT_EQ (unberuehrt.getSample (0, 0), 1.0f);
}

TEST (KopiePuffer, AufLaengeSchneidetMitBlendeOderFuelltAuf)
{
    struct Fall
    {
        // blende is the fade length in samples, used only when the buffer gets shorter. The point
        // lists live as long as the table itself, so a Fall must not be copied out of this test.
        int laenge, blende;
        std::initializer_list<std::pair<int, float>> punkte;
    };
    // The fade is linear and at most half the new length. For 40 samples with a fade of 20 the
    // gain is (40 - i) / 20: 1.0 at 20, 0.95 at 21, 0.05 at 39. Length 0 is valid and keeps both
    // channels.
    const Fall faelle[] = {
        { 40, 30, { { 19, 1.0f }, { 20, 1.0f }, { 21, 0.95f }, { 39, 0.05f } } }, // blende held to 20
        { 40, 5, { { 34, 1.0f }, { 35, 1.0f }, { 39, 0.2f } } },
        { 200, 30, { { 99, 1.0f }, { 100, 0.0f }, { 199, 0.0f } } },               // padded, not faded
        { 100, 30, { { 99, 1.0f } } },
        { 0, 30, {} },
    };
    for (const auto& f : faelle)
    {
        auto b = testhilfe::gleichspannung (100, 1.0f);
        wz::aufLaenge (b, f.laenge, f.blende);
        ASSERT_EQ (b.getNumSamples(), f.laenge);
        ASSERT_EQ (b.getNumChannels(), 2);
        for (const auto& [i, wert] : f.punkte)
        {
            EXPECT_NEAR (b.getSample (0, i), wert, 1e-6f) << f.laenge << " sample " << i;
            EXPECT_EQ (b.getSample (1, i), b.getSample (0, i));
        }
    }
}

TEST (KopiePuffer, FindeAnschlag)
{
    const double rate = 48000.0;
    // Samples per millisecond at 48 kHz, so that positions can be written as times.
    const int ms = 48;
    const auto rausch = [] (std::uint64_t saat, int n, float pegel) { return testhilfe::rauschen (saat, n, pegel); };
    // Pad at 0.001, a 2 ms click 40 dB over it, then the loud part 14 dB over the click.
    const auto klickDannLaut = [&] (int abstandMs) {
        // abstandMs counts from the start of the click, which takes 2 ms itself, so it must be at
        // least 2. For 10 the loud part begins at 110 ms, sample 5280. Each part has its own noise
        // seed.
        return verkettet ({ rausch (1, 100 * ms, 0.001f), rausch (2, 2 * ms, 0.1f),
                            rausch (3, (abstandMs - 2) * ms, 0.001f), rausch (4, 100 * ms, 0.5f) });
    };
    struct Fall
    {
        const char* was;
        juce::AudioBuffer<float> puffer;
        int anschlagVon, anschlagBis;
        int zehntelVon, zehntelBis;
    };
    // A click followed within 10 ms by something much louder counts as a lead-in, so anschlagIndex
    // moves on to the loud part; after 80 ms the click is an onset of its own. zehntelIndex stays
    // with the click in both cases. -1 stands for nothing found.
    const Fall faelle[] = {
        { "leer", {}, -1, -1, -1, -1 },
        { "still", testhilfe::stille (4800), -1, -1, -1, -1 },
        { "laut ab dem ersten Sample", rausch (5, 200 * ms, 0.5f), 0, 4, 0, 4 },
        { "Klick, 10 ms spaeter viel lauter: der laute Teil", klickDannLaut (10), 110 * ms, 110 * ms + 4, 100 * ms,
          100 * ms + 20 },
        { "Klick, 80 ms spaeter lauter: der Klick", klickDannLaut (80), 100 * ms, 100 * ms + 4, 100 * ms,
          100 * ms + 20 },
    };
    for (const auto& f : faelle)
    {
        const auto fund = mess::findeAnschlag (f.puffer, rate);
        if (f.anschlagVon < 0)
            EXPECT_EQ (fund.anschlagIndex, -1) << f.was;
        else
        {
            EXPECT_GE (fund.anschlagIndex, f.anschlagVon) << f.was;
            // A few samples of play, since noise may begin with values too small to count as the
            // start.
            EXPECT_LE (fund.anschlagIndex, f.anschlagBis) << f.was;
            EXPECT_GT (fund.sprungDb, 15.0f) << f.was;
        }
        if (f.zehntelVon < 0)
            EXPECT_EQ (fund.zehntelIndex, -1) << f.was;
        else
        {
            EXPECT_GE (fund.zehntelIndex, f.zehntelVon) << f.was;
            EXPECT_LE (fund.zehntelIndex, f.zehntelBis) << f.was;
        }
    }

    // Loud from the start (a sine with one period per block): block 1, floor 90 dB under the
    // loudest block.
    const auto fund = mess::findeAnschlag (testhilfe::sinus (1000.0, rate, 200 * ms), rate);
    // A steady sine gives equal blocks and so no quieter stretch to compare with. The jump is then
    // measured against the floor and comes out at its full 90 dB.
    EXPECT_NEAR (fund.sprungDb, 90.0f, 0.01f);
    EXPECT_EQ (fund.anschlagIndex, 1);
}

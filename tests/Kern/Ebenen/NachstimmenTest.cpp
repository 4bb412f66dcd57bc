// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Nachstimmen.h"
#include "Kern/Ebenen/Frequenz.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using namespace kvo::rek;
using ebenentest::cent;
using ebenentest::nulldurchgangHz;

constexpr double rate = 48000.0;
constexpr double grund = 220.0;

// A layer at `abweichung` cents from the root, with a quiet second harmonic so it is not a
// bare sine.
juce::AudioBuffer<float> schicht (double abweichung, double sekunden = 1.0, double grundHz = grund)
{
    const int n = static_cast<int> (sekunden * rate);
    // 1200 cents make an octave, so 6 cents above 220 Hz gives 220 * 2^(6/1200), about 220.76 Hz.
    const double hz = grundHz * std::exp2 (abweichung / 1200.0);
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        // The phase is computed from the sample index, not summed up, so no rounding error builds
        // up to shift the pitch in long layers.
        const double p = 2.0 * juce::MathConstants<double>::pi * hz * i / rate;
        const auto x = static_cast<float> (0.4 * std::sin (p) + 0.1 * std::sin (2.0 * p + 0.3));
        b.setSample (0, i, x);
        b.setSample (1, i, 0.9f * x);
    }
    return b;
}

NachstimmVorgabe vorgabe (float minCent = 2.0f, std::vector<std::int32_t> erlaubt = { 0 }, bool vocoder = false)
{
    NachstimmVorgabe v;
    v.grundHz = grund;
    v.minCent = minCent;
    // With this limit, deviations such as -500 or 599 cents are measured but not corrected.
    v.maxCent = 50.0f;
    v.maxStreuung = 10.0f;
    v.minKlarAnteil = 0.5f;
    v.erlaubt = std::move (erlaubt);
    v.vocoder = vocoder;
    v.minKlar = 5;
    return v;
}

TEST (Nachstimmen, MesserGroessenBeiAchtundvierzigKilohertz)
{
    Tonhoehenmesser m;
    m.bereite (rate);
    // At 48 kHz the window of 2208 samples lasts 46 ms and the step is a quarter of it. The
    // offsets 11 and 1200 correspond to periods of about 4364 Hz and 40 Hz. The transform size
    // 4096 is the first power of two that holds window plus largest offset, 3408 samples.
    EXPECT_EQ (m.fenster(), 2208);
    EXPECT_EQ (m.schritt(), 552);
    EXPECT_EQ (m.kleinsterVersatz(), 11);
    EXPECT_EQ (m.groessterVersatz(), 1200);
    EXPECT_EQ (m.transformGroesse(), 4096);
}

TEST (Nachstimmen, MisstDieAbweichung)
{
    for (const double soll : { -20.0, 0.0, 6.0, 33.0 })
    {
        Tonhoehenmesser m;
        const auto d = messeDrift (m, schicht (soll), rate, vorgabe());
        ASSERT_TRUE (d.gemessen) << soll;
        EXPECT_TRUE (d.sicher) << soll;
        EXPECT_NEAR (d.abweichungCent, soll, 0.5) << soll;
        // A steady tone has no unclear sections, so every section must count as clear.
        EXPECT_EQ (d.klarAnzahl, d.abschnittAnzahl);
    }
}

TEST (Nachstimmen, FaelleDieUnberuehrtBleiben)
{
    struct Fall
    {
        const char* name;
        double abweichung;
        double sekunden;
        std::vector<std::int32_t> erlaubt;
        float minCent;
        bool gemessen;
        double gemessenCent;   // checked when gemessen
    };
    // The deviation is taken to the nearest allowed interval, modulo the octave. A fifth of 700
    // cents is 0 away when 700 is allowed, otherwise 700 - 1200 = -500. Values of 599 either way
    // stay just inside half an octave and keep their sign. With no interval allowed the result is
    // the marker 1e9.
    const Fall faelle[] = {
        { "too few clear frames", 6.0, 0.1, { 0 }, 2.0f, false, 0.0 },
        { "a fifth that is allowed", 700.0, 1.0, { 0, 700 }, 2.0f, true, 0.0 },
        { "a fifth that is not allowed", 700.0, 1.0, { 0 }, 2.0f, true, -500.0 },
        { "below minCent", 3.0, 1.0, { 0 }, 4.0f, true, 3.0 },
        { "599 up wraps", 599.0, 1.0, { 0 }, 2.0f, true, 599.0 },
        { "599 down wraps", -599.0, 1.0, { 0 }, 2.0f, true, -599.0 },
        { "no allowed interval", 6.0, 1.0, {}, 2.0f, true, 1e9 },
    };
    for (const auto& f : faelle)
    {
        auto b = schicht (f.abweichung, f.sekunden);
        const auto vorher = b;
        const auto d = nachstimmen (b, rate, vorgabe (f.minCent, f.erlaubt));
        EXPECT_EQ (d.gemessen, f.gemessen) << f.name;
        if (f.gemessen)
        {
            EXPECT_NEAR (d.abweichungCent, f.gemessenCent, 0.5) << f.name;
        }
        // Bit equality is stricter than equal pitch: it also catches a layer that was needlessly
        // resampled by a factor near 1.
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << f.name;
    }
}

TEST (Nachstimmen, ZiehtSechsCentZurueck)
{
    // Both shifting methods must meet the same length and pitch limits.
    for (const bool vocoder : { false, true })
    {
        auto b = schicht (6.0, 2.0);
        const int laenge = b.getNumSamples();
        const auto d = nachstimmen (b, rate, vorgabe (2.0f, { 0 }, vocoder));
        ASSERT_TRUE (d.gemessen && d.sicher);
        EXPECT_EQ (b.getNumSamples(), laenge);
        Tonhoehenmesser m;
        const auto danach = messeDrift (m, b, rate, vorgabe());
        ASSERT_TRUE (danach.gemessen) << vocoder;
        EXPECT_NEAR (danach.abweichungCent, 0.0, 0.5) << vocoder;
        // Cross-checks the pitch without Tonhoehenmesser, so an error shared by correction and
        // measurement cannot hide. The first samples are skipped to stay clear of edge effects.
        EXPECT_NEAR (cent (nulldurchgangHz (b, rate, 0, 12000, 72000), grund), 0.0, 0.5) << vocoder;
    }
}

TEST (Nachstimmen, UnsichereMessungBleibtUnberuehrt)
{
    // Half the layer 30 cents off: the spread is far above maxStreuung.
    auto b = schicht (0.0, 2.0);
    const auto zweite = schicht (30.0, 1.0);
    // Overwrites the second half. 220 Hz completes whole cycles in one second, so the parts join
    // without a phase jump and only the pitch differs.
    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 48000, zweite, c, 0, 48000);
    const auto vorher = b;
    const auto d = nachstimmen (b, rate, vorgabe());
    // Enough clear sections exist, so the layer counts as measured. The spread only clears sicher,
    // and that alone must prevent the correction.
    EXPECT_TRUE (d.gemessen);
    EXPECT_FALSE (d.sicher);
    EXPECT_TRUE (testhilfe::bitgleich (b, vorher));
}

TEST (Nachstimmen, VerschiebeCentHaeltDieLaenge)
{
    auto b = testhilfe::sinus (440.0, rate, 48000);
    // Raising by 50 cents reads about 1.0293 times faster, so the source runs out near output
    // sample 46634. The length is kept and the rest is filled with zeros.
    verschiebeCent (b, rate, 50.0, false);
    ASSERT_EQ (b.getNumSamples(), 48000);
    EXPECT_NEAR (cent (nulldurchgangHz (b, rate, 0, 4000, 40000), 440.0), 50.0, 0.02);
    // Reading past the end leaves silence at the tail.
    EXPECT_EQ (testhilfe::spitze (b, -1, 47990, 10), 0.0f);

    auto kurz = testhilfe::sinus (440.0, rate, 2400);   // 0.05 s
    // At 2400 samples the vocoder path returns a buffer of unchanged length that holds only
    // silence.
    verschiebeCent (kurz, rate, 6.0, true);
    EXPECT_EQ (kurz.getNumSamples(), 2400);
    EXPECT_EQ (testhilfe::spitze (kurz), 0.0f);

    // A shift of 0 cents must leave the samples exactly as they are, and noise would reveal any
    // interpolation.
    auto gleich = testhilfe::rauschen (3, 1000);
    const auto vorher = gleich;
    verschiebeCent (gleich, rate, 0.0, false);
    EXPECT_TRUE (testhilfe::bitgleich (gleich, vorher));
}

TEST (Nachstimmen, AbschnitteHaengenNichtVonDerFadenzahlAb)
{
    const auto b = schicht (4.0, 3.0);
    // Two separate objects, so no state of the first run can influence the second.
    Tonhoehenmesser eins, vier;
    const auto a = eins.abschnitte (b, rate, 1);
    const auto c = vier.abschnitte (b, rate, 4);
    ASSERT_EQ (a.size(), c.size());
    ASSERT_GE (a.size(), 96u);   // enough loud frames for four workers
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].start, c[i].start);
        // Compared exactly, without tolerance: splitting the work among threads may not change
        // even the last bit.
        EXPECT_EQ (a[i].hz, c[i].hz) << i;
        EXPECT_EQ (a[i].klarheit, c[i].klarheit) << i;
        EXPECT_EQ (a[i].klar, c[i].klar) << i;
    }
}

TEST (NachstimmenParallel, ZweiSchichtenZugleich)
{
    const auto a = schicht (7.0, 3.0), b = schicht (-9.0, 3.0, 330.0);
    auto vb = vorgabe();
    // The root has to follow the layer. Against 220 Hz a 330 Hz layer would lie about 702 cents
    // off.
    vb.grundHz = 330.0;
    auto alleinA = a, alleinB = b;
    // These single runs are the reference for the parallel ones below.
    const auto dA = nachstimmen (alleinA, rate, vorgabe());
    const auto dB = nachstimmen (alleinB, rate, vb);
    for (int runde = 0; runde < 3; ++runde)
    {
        // nachstimmen changes its buffer in place, so each round starts from fresh copies. Each
        // thread writes only its own buffer and result, and both are read after the joins.
        auto zA = a, zB = b;
        DriftMessung mA, mB;
        std::thread t1 ([&] { mA = nachstimmen (zA, rate, vorgabe()); });
        std::thread t2 ([&] { mB = nachstimmen (zB, rate, vb); });
        t1.join();
        t2.join();
        EXPECT_EQ (mA.abweichungCent, dA.abweichungCent);
        EXPECT_EQ (mB.abweichungCent, dB.abweichungCent);
        EXPECT_TRUE (testhilfe::bitgleich (zA, alleinA));
        EXPECT_TRUE (testhilfe::bitgleich (zB, alleinB));
    }
    // Checks the reference itself, since the rounds above only prove that parallel and single runs
    // agree.
    EXPECT_NEAR (dA.abweichungCent, 7.0, 0.5);
    EXPECT_NEAR (dB.abweichungCent, -9.0, 0.5);
}
} // namespace

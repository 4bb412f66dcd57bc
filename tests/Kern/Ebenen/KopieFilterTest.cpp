// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieFilter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace wz = kvo::rek::wz;
using kvo::rek::KopieRezept;
using kvo::rek::MotorWerte;

namespace
{
// Checks the shelves, the peak, the side width, the band limits and the copy filter that is driven
// by a recipe and engine values. Sine tones measure gain in dB against a target, while noise shows
// by bit comparison whether a filter touched the buffer at all. Filters are wrapped in a common
// function type, so tables of cases can share the same measuring code. The copy filter test also
// covers its switches and the guard that undoes too large a loss. Hostile numbers come last and
// must leave finite samples.
constexpr double rate = 48000.0;
constexpr int sekunde = 48000;

using Filter = std::function<void (juce::AudioBuffer<float>&)>;

// Gain of a sine through the filter, measured after a quarter second of settling.
double gewinnDb (const Filter& filter, double hz)
{
    // At amplitude 0.25 the largest boost in these tests, 12 dB or about a factor of 3.98, still
    // stays just below 1.0.
    const auto ein = testhilfe::sinus (hz, rate, sekunde, 0.25f);
    auto aus = ein;
    filter (aus);
    return testhilfe::pegelDb (ein, aus, sekunde / 4);
}

// Demands identical bits without a tolerance, so a filter that ran with nearly neutral
// coefficients would be noticed. Noise reaches all frequencies, which leaves no band where a
// change could hide.
bool unveraendert (const Filter& filter)
{
    const auto ein = testhilfe::rauschen (7, 4096);
    auto aus = ein;
    filter (aus);
    return testhilfe::bitgleich (ein, aus);
}
} // namespace

TEST (KopieFilter, RegaleUndSpitzeTreffenIhrenGesetztenGewinn)
{
    struct Fall
    {
        const char* was;
        Filter filter;
        double hz, sollDb, toleranz;
    };
    // The corner rows carry the tightest shelf tolerance because half the gain is exact there: 12
    // dB gives 6 and -12 dB gives -6. A peak reaches its full gain at its centre instead, and far
    // from it the tone must pass at 0 dB.
    const Fall faelle[] = {
        // A shelf reaches its gain far from its corner and half of it (in dB) at the corner.
        { "Tiefregal weit unten", [] (auto& b) { wz::tiefRegal (b, 1000.0, 12.0, rate); }, 30.0, 12.0, 0.15 },
        { "Tiefregal an der Ecke", [] (auto& b) { wz::tiefRegal (b, 1000.0, 12.0, rate); }, 1000.0, 6.0, 0.05 },
        { "Tiefregal weit oben", [] (auto& b) { wz::tiefRegal (b, 1000.0, 12.0, rate); }, 15000.0, 0.0, 0.15 },
        { "Hochregal weit oben", [] (auto& b) { wz::hochRegal (b, 1500.0, -12.0, rate); }, 18000.0, -12.0, 0.3 },
        { "Hochregal an der Ecke", [] (auto& b) { wz::hochRegal (b, 1500.0, -12.0, rate); }, 1500.0, -6.0, 0.05 },
        { "Hochregal weit unten", [] (auto& b) { wz::hochRegal (b, 1500.0, -12.0, rate); }, 40.0, 0.0, 0.1 },
        { "Spitze auf der Mitte", [] (auto& b) { wz::spitze (b, 1000.0, 2.0, 8.0, rate); }, 1000.0, 8.0, 0.05 },
        { "Spitze gesenkt", [] (auto& b) { wz::spitze (b, 3000.0, 6.0, -9.0, rate); }, 3000.0, -9.0, 0.05 },
        { "Spitze weit weg", [] (auto& b) { wz::spitze (b, 1000.0, 2.0, 8.0, rate); }, 60.0, 0.0, 0.1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        EXPECT_NEAR (gewinnDb (f.filter, f.hz), f.sollDb, f.toleranz);
    }
}

TEST (KopieFilter, RegalEckenWerdenAufIhrenBereichGehalten)
{
    // A 10 Hz low shelf works as one at 30 Hz: the same bits, and it does lift a 30 Hz tone.
    const auto ein = testhilfe::rauschen (3, sekunde);
    auto zehn = ein, dreissig = ein;
    wz::tiefRegal (zehn, 10.0, 9.0, rate);
    wz::tiefRegal (dreissig, 30.0, 9.0, rate);
    EXPECT_TRUE (testhilfe::bitgleich (zehn, dreissig));
    // Equal bits alone would also result if both calls did nothing. At the held corner of 30 Hz a
    // 9 dB shelf lifts by half, 4.5 dB, so more than 4 dB proves that it runs there.
    EXPECT_GT (gewinnDb ([] (auto& b) { wz::tiefRegal (b, 10.0, 9.0, rate); }, 30.0), 4.0);

    // The high shelf has its own lower limit: a corner of 100 Hz has to act as 200 Hz.
    auto hundert = ein, zweihundert = ein;
    wz::hochRegal (hundert, 100.0, 6.0, rate);
    wz::hochRegal (zweihundert, 200.0, 6.0, rate);
    EXPECT_TRUE (testhilfe::bitgleich (hundert, zweihundert));
}

TEST (KopieFilter, FilterOhneWirkungLassenDenPufferBitgleich)
{
    // Each row sits just beyond a limit at which the filter steps aside: gains of 0.005 dB either
    // way, a peak at 19 Hz, and one at 21700 Hz where 0.45 times the rate is 21600. For the band
    // limits, 0 and 20 Hz switch a side off, and so does a low-pass corner of 30000 Hz.
    const std::pair<const char*, Filter> faelle[] = {
        { "Tiefregal 0.005 dB", [] (auto& b) { wz::tiefRegal (b, 400.0, 0.005, rate); } },
        { "Hochregal 0.005 dB", [] (auto& b) { wz::hochRegal (b, 4000.0, -0.005, rate); } },
        { "Spitze bei 19 Hz", [] (auto& b) { wz::spitze (b, 19.0, 1.0, 6.0, rate); } },
        { "Spitze ueber 0.45 Rate", [] (auto& b) { wz::spitze (b, 21700.0, 1.0, 6.0, rate); } },
        { "Breite 0.005 dB", [] (auto& b) { wz::breite (b, 0.005); } },
        { "Bandgrenze 0 / 30000", [] (auto& b) { wz::bandGrenze (b, 0.0, 30000.0, rate); } },
        { "Bandgrenze 20 / 20", [] (auto& b) { wz::bandGrenze (b, 20.0, 20.0, rate); } },
    };
    for (const auto& [was, filter] : faelle)
    {
        SCOPED_TRACE (was);
        EXPECT_TRUE (unveraendert (filter));
    }
}

TEST (KopieFilter, BandGrenzeHatButterworthFlanken)
{
    struct Fall
    {
        const char* was;
        // A corner of 0 in hp or lp leaves that side out, so each slope can be measured alone.
        double hp, lp, hz, sollDb, toleranz;
    };
    // Fourth-order high-pass: -3 dB at the corner, -24.1 dB an octave below; second-order
    // low-pass: -3 dB at the corner, -12.3 dB an octave above.
    const Fall faelle[] = {
        { "Hochpass an der Ecke", 400.0, 0.0, 400.0, -3.01, 0.1 },
        { "Hochpass Oktave darunter", 400.0, 0.0, 200.0, -24.1, 0.3 },
        { "Hochpass im Durchlass", 400.0, 0.0, 5000.0, 0.0, 0.05 },
        { "Tiefpass an der Ecke", 0.0, 2000.0, 2000.0, -3.01, 0.1 },
        { "Tiefpass Oktave darueber", 0.0, 2000.0, 4000.0, -12.3, 0.4 },
        { "beide, Mitte", 100.0, 8000.0, 1000.0, 0.0, 0.1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        EXPECT_NEAR (gewinnDb ([&f] (auto& b) { wz::bandGrenze (b, f.hp, f.lp, rate); }, f.hz), f.sollDb, f.toleranz);
    }
}

TEST (KopieFilter, NurDieErstenZweiKanaeleWerdenGefiltert)
{
    // Three channels of noise, so that there is one beyond the stereo pair to watch.
    const auto ein = testhilfe::rauschen (5, 4096, 0.5f, 3);
    const std::pair<const char*, Filter> faelle[] = {
        { "Tiefregal", [] (auto& b) { wz::tiefRegal (b, 400.0, 6.0, rate); } },
        { "Spitze", [] (auto& b) { wz::spitze (b, 1000.0, 1.0, 6.0, rate); } },
        { "Bandgrenze", [] (auto& b) { wz::bandGrenze (b, 300.0, 3000.0, rate); } },
        { "Breite", [] (auto& b) { wz::breite (b, 6.0); } },
    };
    for (const auto& [was, filter] : faelle)
    {
        SCOPED_TRACE (was);
        auto b = ein;
        filter (b);
        // A filter that did nothing would pass the check on the third channel, so both stereo
        // channels must show a change first. For the width this needs noise that differs between
        // left and right at sample 100, since equal samples have no side to scale.
        EXPECT_NE (b.getSample (0, 100), ein.getSample (0, 100));
        EXPECT_NE (b.getSample (1, 100), ein.getSample (1, 100));
        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_EQ (b.getSample (2, i), ein.getSample (2, i));
    }
}

TEST (KopieFilter, BreiteSkaliertNurDieSeite)
{
    juce::AudioBuffer<float> b (2, 4);
    // The pairs cover a pure mid (1, 1), a pure side (0.5, -0.5), a mixture (0, 0.3) and a
    // negative mid.
    const float l[] = { 1.0f, 0.5f, 0.0f, -0.25f };
    const float r[] = { 1.0f, -0.5f, 0.3f, -0.25f };
    for (int i = 0; i < 4; ++i)
    {
        b.setSample (0, i, l[i]);
        b.setSample (1, i, r[i]);
    }
    // Converts a factor of 3 into about 9.54 dB, since the width is given in decibels.
    wz::breite (b, 20.0 * std::log10 (3.0));
    for (int i = 0; i < 4; ++i)
    {
        // For the pair 0 and 0.3 the mid is 0.15 and the side -0.15, which grows to -0.45; the
        // result is -0.3 left and 0.6 right.
        const float mitte = (l[i] + r[i]) / 2, seite = (l[i] - r[i]) / 2 * 3.0f;
        EXPECT_NEAR (b.getSample (0, i), mitte + seite, 1e-5f);
        EXPECT_NEAR (b.getSample (1, i), mitte - seite, 1e-5f);
    }
    auto mono = testhilfe::rauschen (1, 256, 0.5f, 1);
    const auto vorher = mono;
    wz::breite (mono, 6.0);
    EXPECT_TRUE (testhilfe::bitgleich (mono, vorher));
}

TEST (KopieFilter, KopieFilterFolgtSchalternAufgabeUndVerlustWaechter)
{
    // A 100 Hz tone with a little hiss: a 2 kHz high-pass takes away nearly everything.
    auto ton = testhilfe::sinus (100.0, rate, sekunde, 0.5f);
    // The hiss goes into both channels and survives the high-pass, so the filtered signal is very
    // quiet but not silent.
    ton.addFrom (0, 0, testhilfe::rauschen (9, sekunde, 0.002f), 0, 0, sekunde);
    ton.addFrom (1, 0, testhilfe::rauschen (9, sekunde, 0.002f), 1, 0, sekunde);
    const kvo::rek::Rechenkontext kontext;

    struct Fall
    {
        const char* was;
        // Changes the recipe or the engine values before the run; whatever it leaves alone keeps
        // the setup from the loop below.
        std::function<void (KopieRezept&, MotorWerte&)> stelle;
        bool gefiltert;
    };
    // With the 2 kHz high-pass from the loop, the guard restores the input unless its limit is 0
    // dB or it is switched off. Both rows about the task number switch it off, because otherwise
    // an undo would look the same as a skipped filter. The last row moves the high-pass to 30 Hz,
    // which costs the 100 Hz tone little, so the result stands.
    const Fall faelle[] = {
        { "aus", [] (auto&, auto& w) { w.kopieFilterAn = 0.0f; }, false },
        { "nichts zu begrenzen", [] (auto& r, auto&) { r.hpHz = 20.0f; r.tpHz = 19000.0f; }, false },
        { "Waechter macht rueckgaengig", [] (auto&, auto&) {}, false },
        { "Waechter bei 0 dB aus", [] (auto&, auto& w) { w.rolleMaxVerlustDb = 0.0f; }, true },
        { "Grenze ohne Waechter", [] (auto&, auto& w) { w.kopieFilterGrenzeAus = 1.0f; }, true },
        { "nur rueck_delay, ist anker", [] (auto&, auto& w) { w.kopieFilterNurAufgabe = 2.0f; w.kopieFilterGrenzeAus = 1.0f; }, false },
        { "nur rueck_delay, ist rueck_delay",
          [] (auto& r, auto& w) { r.aufgabe = 2; w.kopieFilterNurAufgabe = 2.0f; w.kopieFilterGrenzeAus = 1.0f; }, true },
        { "kleiner Verlust bleibt", [] (auto& r, auto&) { r.hpHz = 30.0f; r.tpHz = 20000.0f; }, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        KopieRezept rezept;
        rezept.hpHz = 2000.0f;
        MotorWerte werte;
        // The table relies on these defaults: the filter is on and the guard has a real limit.
        // They are checked before the case changes them, so a changed default fails here and not
        // as a puzzling row.
        ASSERT_GT (werte.kopieFilterAn, 0.5f);
        ASSERT_GT (werte.rolleMaxVerlustDb, 6.0f);
        f.stelle (rezept, werte);
        auto b = ton;
        wz::kopieFilter (kontext, b, rezept, werte);
        // Any changed bit counts as filtered, so an undo by the guard has to bring back the input
        // exactly and not just closely.
        EXPECT_EQ (! testhilfe::bitgleich (b, ton), f.gefiltert);
    }
}

TEST (KopieFilter, FeindlicheWerteGebenEndlicheAusgabe)
{
    const double feindlich[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e30, -1e30 };
    const auto ein = testhilfe::rauschen (11, 8192);
    // Frequency in Hz, the peak's middle argument, and gain in dB; one of them is replaced on each
    // pass.
    const double normal[] = { 1000.0, 2.0, 6.0 };
    for (const double x : feindlich)
        for (int stelle = 0; stelle < 3; ++stelle)
        {
            double p[] = { normal[0], normal[1], normal[2] };
            p[stelle] = x;
            SCOPED_TRACE (std::to_string (x) + " an Stelle " + std::to_string (stelle));
            // The lambdas hold p by reference and run within the same pass, so they see the
            // replaced value. The two band limit rows scale p[1] to 2000 and 200 Hz, which puts
            // the hostile number once on each corner, directly or scaled.
            const Filter filter[] = {
                [&] (auto& b) { wz::tiefRegal (b, p[0], p[2], rate); },
                [&] (auto& b) { wz::hochRegal (b, p[0], p[2], rate); },
                [&] (auto& b) { wz::spitze (b, p[0], p[1], p[2], rate); },
                [&] (auto& b) { wz::breite (b, p[2]); },
                [&] (auto& b) { wz::bandGrenze (b, p[0], p[1] * 1000.0, rate); },
                [&] (auto& b) { wz::bandGrenze (b, p[1] * 100.0, p[0], rate); },
            };
            for (const auto& f : filter)
            {
                auto b = ein;
                f (b);
                ASSERT_TRUE (testhilfe::alleEndlich (b));
                // These filters work in place and, unlike the echo, must not append a tail.
                ASSERT_EQ (b.getNumSamples(), ein.getNumSamples());
            }
        }

    // The same through the copy filter's recipe fields.
    const kvo::rek::Rechenkontext kontext;
    for (const double x : feindlich)
    {
        // 1e30 still fits into a float, and NaN and the infinities survive the conversion, so the
        // fields receive the same hostile values.
        const auto v = static_cast<float> (x);
        // One field is spoiled at a time, covering both corners, the switches and the guard's
        // limit.
        const std::function<void (KopieRezept&, MotorWerte&)> felder[] = {
            [v] (auto& r, auto&) { r.hpHz = v; },
            [v] (auto& r, auto&) { r.tpHz = v; },
            [v] (auto&, auto& w) { w.kopieFilterAn = v; },
            [v] (auto&, auto& w) { w.kopieFilterNurAufgabe = v; },
            [v] (auto&, auto& w) { w.kopieFilterGrenzeAus = v; },
            [v] (auto&, auto& w) { w.rolleMaxVerlustDb = v; },
        };
        for (const auto& feld : felder)
        {
            KopieRezept rezept;
            // Both corners start inside the audible band, so filtering is requested even when the
            // hostile value lands in another field.
            rezept.hpHz = 300.0f;
            rezept.tpHz = 5000.0f;
            MotorWerte werte;
            feld (rezept, werte);
            auto b = ein;
            wz::kopieFilter (kontext, b, rezept, werte);
            // Whether a spoiled switch counts as on or off is left open here; just the finiteness
            // of the output is required.
            ASSERT_TRUE (testhilfe::alleEndlich (b));
        }
    }
}

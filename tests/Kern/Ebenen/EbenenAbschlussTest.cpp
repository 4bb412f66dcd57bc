// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EbenenAbschluss.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kvo::rek::EbenenPlan;
using kvo::rek::MotorWerte;
using kvo::rek::Rechenkontext;
using Puffer = juce::AudioBuffer<float>;

namespace
{
// Checks how schliesseEbeneAb turns the copies of a layer into one mix plus finished parts, and
// that begrenzeAusgerichtet leaves a signal in its place. Each layer test builds synthetic parts,
// a plan from planMit and a set of MotorWerte, sends them through schliesseAb and reads the mix
// and the parts from the returned Ergebnis. The expectations compare two runs, a part with its
// mix, or a result with a figure worked out beforehand; stages that would blur such a figure are
// switched off first. The tests share only constants and helpers, so their order does not matter.
constexpr double rate = 48000.0;
// Six seconds at 48 kHz. Tests below set samples as late as 268800, so a shorter layer would need
// those positions moved too.
constexpr int laenge = 288000;
// One step of 24-bit audio, 2^-23. As a power of two it divides a float held in double without
// rounding error, which lets the grid check compare exactly.
constexpr double stufe = 1.0 / 8388608.0;

// The number of copies must match the number of parts handed to schliesseAb, since tests address
// plan.kopien[c] and teile[c] as the same copy.
EbenenPlan planMit (int kopien)
{
    EbenenPlan plan;
    plan.kopien.resize (static_cast<std::size_t> (kopien));
    for (auto& k : plan.kopien)
        k.aufgabe = 1;
    return plan;
}

// The parts sit at `start` within a silent layer length.
Puffer teilAus (const Puffer& signal, int start = 0)
{
    // Channels 0 and 1 of the signal are both read, so it needs two. A tail past the layer end is
    // dropped: 96000 samples at 24000 end at 120000, while a start beyond laenge would make the
    // copy length negative.
    Puffer p (2, laenge);
    p.clear();
    for (int k = 0; k < 2; ++k)
        p.copyFrom (k, start, signal, k, 0, std::min (signal.getNumSamples(), laenge - start));
    return p;
}

struct Ergebnis
{
    Puffer klang;
    std::vector<Puffer> teile;
};

// Takes the parts by value because the call works on them in place; a test can therefore pass the
// same signal to two runs and still hold the untouched input. The mix starts as silence of full
// layer length, so whatever it holds afterwards comes from the call.
Ergebnis schliesseAb (std::vector<Puffer> teile, const EbenenPlan& plan, const MotorWerte& werte)
{
    Ergebnis e;
    e.klang.setSize (2, laenge);
    e.klang.clear();
    e.teile = std::move (teile);
    kvo::rek::schliesseEbeneAb (Rechenkontext {}, e.klang, e.teile, plan, werte, 60);
    return e;
}

// Looks at channel 0 only. The strict comparison keeps the first of several equal peaks, and
// starting at -1 makes a silent buffer answer 0.
int lautesteStelle (const Puffer& b)
{
    int beste = 0;
    float hoechste = -1.0f;
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > hoechste)
        {
            hoechste = std::abs (b.getSample (0, i));
            beste = i;
        }
    return beste;
}

// Index of the first sample of channel 0 whose magnitude exceeds the limit, or -1 if there is
// none, which no expected position can be mistaken for.
int ersteUeber (const Puffer& b, float grenze)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > grenze)
            return i;
    return -1;
}

// Every sample finite, within -1..1 and a whole multiple of 2^-23.
void erwarteVierundzwanzigBit (const Puffer& b, const char* was)
{
    for (int k = 0; k < b.getNumChannels(); ++k)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            // In units of one step a valid sample is a whole number from -8388608 to 8388608, for
            // example 0.5 gives 4194304. Finiteness is tested first, and the first bad sample ends
            // the check so that a broken buffer reports once instead of hundreds of thousands of
            // times.
            const double v = b.getSample (k, i) / stufe;
            if (! std::isfinite (v) || v != std::round (v) || std::abs (v) > 8388608.0)
            {
                ADD_FAILURE() << was << " Kanal " << k << " Sample " << i << ": " << b.getSample (k, i);
                return;
            }
        }
}

// Amplitude ratio to decibels, so 0.5 gives about -6.02. The ratio must be above zero, or the
// result is no longer finite.
double db (double x) { return 20.0 * std::log10 (x); }
} // namespace

TEST (EbenenAbschluss, AlleKopienStummBleibtStillOhneGewinnUndSchnitt)
{
    auto plan = planMit (3);
    for (auto& k : plan.kopien)
        k.stumm = true;
    MotorWerte werte;
    werte.hochpassAn = 0.0f;   // so the parts must come back as they went in, rounded
    std::vector<Puffer> teile;
    // The sounds start at 500 ms, late enough for the start cut to act on an audible layer. Bit
    // equality with the rounded input therefore shows that neither a gain nor a cut was applied.
    for (int c = 0; c < 3; ++c)
        teile.push_back (teilAus (testhilfe::sinus (200.0 * (c + 1), rate, 96000, 0.3f), 24000));
    auto erwartet = teile;
    for (auto& t : erwartet)
        kvo::aufVierundzwanzigBit (t);

    const auto e = schliesseAb (teile, plan, werte);
    EXPECT_EQ (0.0f, testhilfe::spitze (e.klang));
    EXPECT_EQ (laenge, e.klang.getNumSamples());
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_TRUE (testhilfe::bitgleich (erwartet[c], e.teile[c])) << c;
}

// The quiet copy starts 30 dB below the loud one. The lift is the smaller of the allowed hub and
// the distance to the floor: with a floor 12 dB down, a hub of 12 gives -18, while a hub of 24
// needs only 18 and stops at -12. A floor of 0 switches the lift off.
TEST (EbenenAbschluss, LinienBodenHebtLeiseKopieHoechstensUmDenHub)
{
    struct Fall
    {
        const char* was;
        float bodenDb, hubDb;
        double erwartetDb;   // the quiet copy against the loud one afterwards
    };
    const Fall faelle[] = {
        { "Deckel 12 dB", 12.0f, 12.0f, -18.0 },
        { "Deckel 24 dB, bis zum Boden", 12.0f, 24.0f, -12.0 },
        { "aus", 0.0f, 12.0f, -30.0 },
    };
    const auto plan = planMit (2);
    const auto ton = testhilfe::sinus (220.0, rate, laenge, 0.2f);
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        MotorWerte werte;
        werte.linienBodenDb = f.bodenDb;
        werte.linienBodenHubDb = f.hubDb;
        auto leise = ton;
        leise.applyGain (static_cast<float> (std::pow (10.0, -1.5)));
        const auto e = schliesseAb ({ ton, leise }, plan, werte);
        // Every later gain reaches both parts alike, so their ratio is the floor's doing.
        const double abstand = db (kvo::rek::mess::effektivwert (e.teile[1]) / kvo::rek::mess::effektivwert (e.teile[0]));
        EXPECT_NEAR (f.erwartetDb, abstand, 0.01);
    }
}

TEST (EbenenAbschluss, HebenderTrimmBegrenztErneut)
{
    // Sparse clicks over a quiet tone: the layer gain may not raise (max 0 dB), the first limiter
    // leaves the clicks, the trim lifts them by 6 dB over the ceiling and the second must catch them.
    auto signal = testhilfe::sinus (330.0, rate, laenge, 0.02f);
    // Twelve clicks, one every half second, replace single samples of the tone. At 0.45 they stay
    // under the ceiling, but 6 dB more makes them about 0.9.
    for (int i = 4800; i < laenge; i += 24000)
        for (int k = 0; k < 2; ++k)
            signal.setSample (k, i, 0.45f);
    const auto plan = planMit (1);
    MotorWerte werte;
    werte.lautEbeneMaxDb = 0.0f;
    werte.nachstimmAn = 0.0f;
    werte.tragenAn = 0.0f;
    werte.startNetzAn = 0.0f;   // the limited clicks may move the found attack
    const auto mit = schliesseAb ({ signal }, plan, werte);
    werte.lautTrimmAn = 0.0f;
    const auto ohne = schliesseAb ({ signal }, plan, werte);

    // One step of slack covers the rounding to 24 bit. The mix must obey the ceiling while the
    // part may exceed it, which shows that the second limiter works on the mix and that the trim
    // reached the part.
    EXPECT_LE (testhilfe::spitze (mit.klang), kvo::Begrenzer::decke + stufe);
    EXPECT_GT (testhilfe::spitze (ohne.klang), 0.44f);   // the clicks passed the first limiter
    EXPECT_GT (testhilfe::spitze (mit.teile[0]), 0.89f);  // and, lifted, are over the ceiling
    const double hub = db (kvo::rek::mess::effektivwert (mit.teile[0]) / kvo::rek::mess::effektivwert (ohne.teile[0]));
    EXPECT_NEAR (6.0, hub, 0.01);
}

// At 48 kHz 480 samples are 10 ms and stay put, while an attack at 24000 is pulled forward to
// 1200, or 25 ms, by dropping 22800 samples. The tolerance of 48 samples is 1 ms. Mix and audible
// part must give the same index, as both are cut by the same amount.
TEST (EbenenAbschluss, StartSchnittNurWennDerAnschlagSpaetKommt)
{
    struct Fall
    {
        const char* was;
        int anschlag;
        int erwartet;   // where the attack lies in the finished layer
    };
    const Fall faelle[] = {
        { "innerhalb 25 ms bleibt", 480, 480 },
        { "nach 500 ms auf 25 ms", 24000, 1200 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        auto plan = planMit (2);
        plan.kopien[1].stumm = true;   // not mixed, but still finished
        MotorWerte werte;
        werte.nachstimmAn = 0.0f;
        const auto ton = testhilfe::sinus (220.0, rate, 96000, 0.3f);
        const auto kurz = testhilfe::sinus (440.0, rate, 1000, 0.3f);   // shorter than the cut
        const auto e = schliesseAb ({ teilAus (ton, f.anschlag), kurz }, plan, werte);
        const int imKlang = ersteUeber (e.klang, 0.01f);
        EXPECT_NEAR (f.erwartet, imKlang, 48);
        EXPECT_EQ (imKlang, ersteUeber (e.teile[0], 0.01f));
        // The short part is never cut: its sound still begins at its start.
        EXPECT_EQ (1000, e.teile[1].getNumSamples());
        EXPECT_LT (ersteUeber (e.teile[1], 0.01f), 5);
    }
}

// The reference run has a plain 0 where the other has NaN. A NaN that got into a filter or a level
// measurement would spread to later samples or to the gain, so bit equality of mix and part proves
// it was replaced beforehand.
TEST (EbenenAbschluss, NichtEndlichesSampleWirdNullUndVerschmiertNichts)
{
    const auto plan = planMit (2);
    const MotorWerte werte;
    const auto ton = teilAus (testhilfe::sinus (220.0, rate, laenge, 0.2f));
    const auto rauschen = teilAus (testhilfe::rauschen (5, laenge, 0.05f));
    auto nullStelle = rauschen;
    auto kaputt = rauschen;
    for (int k = 0; k < 2; ++k)
    {
        nullStelle.setSample (k, 100000, 0.0f);
        kaputt.setSample (k, 100000, std::numeric_limits<float>::quiet_NaN());
    }
    const auto sauber = schliesseAb ({ ton, nullStelle }, plan, werte);
    const auto e = schliesseAb ({ ton, kaputt }, plan, werte);
    // The bad sample counts as 0 and touches nothing else.
    EXPECT_TRUE (testhilfe::bitgleich (sauber.klang, e.klang));
    EXPECT_TRUE (testhilfe::bitgleich (sauber.teile[1], e.teile[1]));
    EXPECT_TRUE (kvo::alleEndlich (e.teile[1]));
}

// A lone peak at 150000 marks a position inside quiet noise. If a stage delayed the part or the
// mix by even one sample, one of the two indices would move.
TEST (EbenenAbschluss, KnackSitztInTeilUndEbeneAnDerselbenStelle)
{
    const auto plan = planMit (3);
    const MotorWerte werte;
    auto knack = teilAus (testhilfe::rauschen (3, laenge, 0.01f));
    for (int k = 0; k < 2; ++k)
        knack.setSample (k, 150000, 0.6f);
    const auto e = schliesseAb ({ teilAus (testhilfe::rauschen (1, laenge, 0.05f)), knack,
                                  teilAus (testhilfe::rauschen (2, laenge, 0.05f)) },
                                plan, werte);
    EXPECT_EQ (150000, lautesteStelle (e.teile[1]));
    EXPECT_EQ (150000, lautesteStelle (e.klang));
}

TEST (EbenenAbschluss, BegrenzerVerschiebtNichts)
{
    // Below the ceiling the limiter passes the signal unchanged, at its own place.
    auto b = testhilfe::impuls (5000, 1234, 0.5f);
    const auto vorher = b;
    kvo::rek::begrenzeAusgerichtet (b, rate);
    EXPECT_TRUE (testhilfe::bitgleich (vorher, b));
}

TEST (EbenenAbschluss, FeindlicheRezeptwerteGebenEndlicheVierundzwanzigBit)
{
    // 0 stands for the factory recipe; every other value goes into all the fields below.
    const float inf = std::numeric_limits<float>::infinity();
    const float werteListe[] = { 0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf };
    float MotorWerte::*felder[] = {
        &MotorWerte::linienBodenDb, &MotorWerte::linienBodenHubDb, &MotorWerte::ankerMindestAnteil,
        &MotorWerte::nachstimmCent, &MotorWerte::hochpassHz, &MotorWerte::hochpassQ, &MotorWerte::balanceTolDb,
        &MotorWerte::balanceMaxDb, &MotorWerte::tragenFensterMs, &MotorWerte::tragenStaerke, &MotorWerte::tragenMaxDb,
        &MotorWerte::tragenBodenDb, &MotorWerte::lautEbeneZiel, &MotorWerte::lautEbeneMaxDb, &MotorWerte::lautEbeneMinDb,
        &MotorWerte::lautTrimmMaxDb, &MotorWerte::dcGrenze, &MotorWerte::dcHz, &MotorWerte::startMaxMs,
        &MotorWerte::startBlendMs,
    };
    auto plan = planMit (3);
    // A copy with a different aufgabe, a set modusNr and parts of unequal length lead the run
    // through more branches than a uniform plan would. The value written to md[2] below belongs to
    // this modusNr.
    plan.kopien[0].aufgabe = 0;
    plan.modusNr = 2;
    const std::vector<Puffer> teile { teilAus (testhilfe::sinus (220.0, rate, 96000, 0.3f), 20000),
                                      teilAus (testhilfe::rauschen (9, laenge, 0.1f)),
                                      testhilfe::mitNichtEndlichen (testhilfe::rauschen (4, 30000, 0.2f)) };
    for (const float wert : werteListe)
    {
        SCOPED_TRACE (wert);
        MotorWerte werte;
        werte.ankerAnteilAn = 1.0f;
        werte.linienBodenDb = 12.0f;
        // NaN compares unequal to 0, so it takes this branch like the infinities. The loop also
        // overwrites the linienBodenDb of 12 set above, which therefore holds for the factory run
        // alone.
        if (wert != 0.0f)
        {
            for (auto feld : felder)
                werte.*feld = wert;
            werte.md[2].tragen = wert;
        }
        const auto e = schliesseAb (teile, plan, werte);
        EXPECT_EQ (laenge, e.klang.getNumSamples());
        erwarteVierundzwanzigBit (e.klang, "Ebene");
        for (const auto& t : e.teile)
            erwarteVierundzwanzigBit (t, "Teil");
    }
}

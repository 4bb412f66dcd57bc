// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieAbschluss.h"
#include "Kern/Ebenen/KopieEcho.h"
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
constexpr double rate = 48000.0;
constexpr int L = 288000; // 6 s

// Gain of a sine at hz through the gene colouring.
double genGewinnDb (const std::vector<int>& gene, float genA, const MotorWerte& werte, const KopieRezept& rezept,
                    int note, double hz)
{
    const auto ein = testhilfe::sinus (hz, rate, 48000, 0.1f);
    // genFaerbung works in place, so the input is copied first and stays available as the
    // reference for the level difference.
    auto aus = ein;
    wz::genFaerbung (aus, rezept, werte, gene, genA, note, rate);
    return testhilfe::pegelDb (ein, aus, 24000);
}

// Sample i of channel 0 carries i + 1: where a sample went shows after cutting and shifting.
juce::AudioBuffer<float> zaehler (int n)
{
    // A float holds whole numbers exactly up to 16777216. The longest count here is 384000, so
    // positions can be compared with EXPECT_EQ.
    juce::AudioBuffer<float> b (2, n);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < n; ++i)
            b.setSample (k, i, static_cast<float> (i + 1));
    return b;
}
} // namespace

// Partial 6 is no octave of the root. With metallNurOktaven on, the peak moves to partial 4 (880
// Hz) and 1320 Hz stays nearly flat; with it off, the peak sits on 1320 Hz.
TEST (KopieAbschluss, MetallSetztSeineSpitzenAufTeiltoeneDerNote)
{
    MotorWerte werte;
    werte.metallDb1 = 0.0f; // only the second peak sounds
    werte.metallDb3 = 0.0f;
    werte.metallTeil2 = 6.0f;
    werte.metallDb2 = 8.0f;
    werte.metallQ2 = 8.0f;
    KopieRezept rezept;
    rezept.genStand = 0.0f;
    const double f0 = 220.0; // note 57

    werte.metallNurOktaven = 1.0f;
    EXPECT_NEAR (genGewinnDb ({ wz::gen::metall }, 1.0f, werte, rezept, 57, 4 * f0), 8.0, 0.05);
    EXPECT_LT (genGewinnDb ({ wz::gen::metall }, 1.0f, werte, rezept, 57, 6 * f0), 1.0);

    werte.metallNurOktaven = 0.0f;
    EXPECT_NEAR (genGewinnDb ({ wz::gen::metall }, 1.0f, werte, rezept, 57, 6 * f0), 8.0, 0.05);

    // zutatOktave moves the root with the transposed copy; the amount scales the gain.
    rezept.zutatOktave = 12;
    // The amount is genA - genStand = 0.75 - 0.25 = 0.5, so 8 dB becomes 4 dB. The root is an
    // octave up at 440 Hz, and its partial 6 is 2640 Hz, which is 12 * f0.
    rezept.genStand = 0.25f;
    EXPECT_NEAR (genGewinnDb ({ wz::gen::metall }, 0.75f, werte, rezept, 57, 12 * f0), 4.0, 0.05);
}

TEST (KopieAbschluss, GenFaerbungFolgtListeMengeUndStand)
{
    MotorWerte werte;
    werte.hellShelfHz = 2000.0f;
    werte.hellShelfDb = 12.0f;
    // With the low part at 0 dB, only the shelf contributes to the measured gain.
    werte.hellTiefDb = 0.0f;
    struct Fall
    {
        const char* was;
        std::vector<int> gene;
        float genA, genStand;
        double sollDb; // at 18 kHz, far up the HELL shelf
    };
    // The gain in dB follows genA - genStand: 0.75 - 0.25 halves 12 dB to 6 dB, and 0.2 - 0.5 is
    // negative and adds nothing. An id listed twice is applied twice, giving 24 dB. Ids without a
    // colouring, known or not, leave the tone alone.
    const Fall faelle[] = {
        { "HELL voll", { wz::gen::hell }, 1.0f, 0.0f, 12.0 },
        { "HELL halb", { wz::gen::hell }, 0.75f, 0.25f, 6.0 },
        { "Stand 1.0 ueberspringt", { wz::gen::hell }, 1.0f, 1.0f, 0.0 },
        { "Stand 0.999 ueberspringt", { wz::gen::hell }, 1.0f, 0.999f, 0.0 },
        { "Menge unter null", { wz::gen::hell }, 0.2f, 0.5f, 0.0 },
        { "leere Liste", {}, 1.0f, 0.0f, 0.0 },
        { "RHYTHMUS, VINTAGE, fremde Ids", { wz::gen::rhythmus, wz::gen::vintage, 42, -1 }, 1.0f, 0.0f, 0.0 },
        { "zweimal HELL", { wz::gen::hell, wz::gen::hell }, 1.0f, 0.0f, 24.0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        KopieRezept rezept;
        rezept.genStand = f.genStand;
        EXPECT_NEAR (genGewinnDb (f.gene, f.genA, werte, rezept, 60, 18000.0), f.sollDb, 0.4);
    }
}

// The offset puts silence in front and lengthens the buffer: 300 ms * 48 = 14400 samples. With
// nurPassend it is limited to the room left in the layer, so a copy 4800 samples short moves by
// 4800 and a full one by none. Without it, even a huge value moves the copy by at most one layer
// length.
TEST (KopieAbschluss, VersatzSchiebtNurSoWeitWieDerPlatzReicht)
{
    struct Fall
    {
        const char* was;
        float ms;
        bool nurPassend;
        int laenge, vorn;
    };
    const Fall faelle[] = {
        { "300 ms frei", 300.0f, false, L, 14400 },
        { "300 ms, passend, schon L lang", 300.0f, true, L, 0 },
        { "300 ms, passend, 100 ms frei", 300.0f, true, L - 4800, 4800 },
        { "300 ms, passend, 1 s frei", 300.0f, true, L - 48000, 14400 },
        { "0.5 ms tut nichts", 0.5f, false, 1000, 0 },
        { "riesig: hoechstens eine Schicht", 1e30f, false, 1000, L },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        auto b = zaehler (f.laenge);
        wz::versatz (b, f.ms, f.nurPassend, L, rate);
        ASSERT_EQ (b.getNumSamples(), f.laenge + f.vorn);
        // The first original sample carries the value 1, so finding it at vorn shows that the
        // content moved without losing its start.
        EXPECT_EQ (b.getSample (1, f.vorn), 1.0f);
        if (f.vorn > 0)
        {
            EXPECT_EQ (testhilfe::spitze (b, -1, 0, f.vorn), 0.0f);
        }
    }
}

// The buffer is 8 s long in every case and must be cut to 6 s; the test decides which end
// survives. Switch 1 keeps the tail only for the rueckDelay task with a long enough source: 8 s
// passes and 4 s does not. Switch 2 drops the source condition and also accepts reversed copies.
// Chopping, the short length type, EAR CANDY, PUMPEN or the gate each bring back the ordinary cut,
// and a NaN switch counts as off.
TEST (KopieAbschluss, RueckDelayBehaeltSeinenSchwanz)
{
    const int acht = 8 * 48000;
    const int schnitt = 192; // the chain's cut fade (4 ms)
    MotorWerte werte;
    // The edge fades are set to zero so that only the cut fade shapes the samples checked below.
    werte.blendeAnfangMs = 0.0f;
    werte.blendeAnfangTiefMs = 0.0f;
    werte.blendeEndeMs = 0.0f;
    struct Fall
    {
        const char* was;
        float schwanzAn;
        std::function<void (KopieRezept&)> stelle;
        // The source length handed to the stage, separate from the length of the buffer.
        int quelle;
        bool schwanz;
    };
    const Fall faelle[] = {
        { "rueck_delay, 8 s Quelle", 1.0f, [] (auto&) {}, acht, true },
        { "rueck_delay, 4 s Quelle", 1.0f, [] (auto&) {}, 4 * 48000, false },
        { "Schalter aus", 0.0f, [] (auto&) {}, acht, false },
        { "Schalter 2 ohne Quellbedingung", 2.0f, [] (auto&) {}, 4 * 48000, true },
        { "rueckwaerts, Schalter 1", 1.0f, [] (auto& r) { r.aufgabe = 0; r.rueckwaerts = true; }, acht, false },
        { "rueckwaerts, Schalter 2", 2.0f, [] (auto& r) { r.aufgabe = 0; r.rueckwaerts = true; }, acht, true },
        { "zerhackt", 1.0f, [] (auto& r) { r.zerhacken = true; }, acht, false },
        { "kurz", 1.0f, [] (auto& r) { r.laengenArt = 0; }, acht, false },
        { "EAR CANDY an", 1.0f, [] (auto& r) { r.fxAn[0] = true; }, acht, false },
        { "PUMPEN an", 1.0f, [] (auto& r) { r.fxAn[3] = true; }, acht, false },
        { "Gate an", 1.0f, [] (auto& r) { r.gateAn = true; }, acht, false },
        { "Schalter NaN", std::numeric_limits<float>::quiet_NaN(), [] (auto&) {}, acht, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        werte.rueckSchwanzAn = f.schwanzAn;
        KopieRezept rezept;
        rezept.aufgabe = kvo::rek::aufgabe::rueckDelay;
        // This runs after the default task is set because the reversed cases overwrite it with 0.
        f.stelle (rezept);
        auto b = zaehler (acht);
        wz::blendenUndLaenge (b, rezept, werte, L, schnitt, f.quelle, rate);
        // Later checks read up to sample L - 1, so a wrong length has to end the test here.
        ASSERT_EQ (b.getNumSamples(), L);
        if (f.schwanz)
        {
            // The last 6 s, faded in over the cut fade.
            EXPECT_EQ (b.getSample (0, schnitt), static_cast<float> (acht - L + schnitt + 1));
            // The tail starts at 384000 - 288000 = 96000, so sample 192 holds 96193 and the last
            // sample holds 384000. Halfway through the fade, sample 96 holds half of 96097.
            EXPECT_EQ (b.getSample (1, L - 1), static_cast<float> (acht));
            EXPECT_EQ (b.getSample (0, 0), 0.0f);
            EXPECT_NEAR (b.getSample (0, schnitt / 2), 0.5f * (acht - L + schnitt / 2 + 1), 1.0f);
        }
        else
        {
            // The first 6 s, faded out at the cut.
            EXPECT_EQ (b.getSample (0, 0), 1.0f);
            EXPECT_EQ (b.getSample (0, L - schnitt - 1), static_cast<float> (L - schnitt));
            // The last sample keeps 1 / 192 of its value: 288000 / 192 = 1500, and the limit
            // allows one percent more.
            EXPECT_LT (b.getSample (1, L - 1), static_cast<float> (L) / schnitt * 1.01f);
        }
    }
}

// Roles 0 and 4 take the longer start fade of 480 samples, roles 1 and 3 the short one of 96. The
// end fade is the same for all of them.
TEST (KopieAbschluss, BlendenAmAnfangUndEndeNachRolle)
{
    MotorWerte werte;
    werte.blendeAnfangMs = 2.0f;     // 96 samples
    werte.blendeAnfangTiefMs = 10.0f; // 480 samples
    werte.blendeEndeMs = 5.0f;       // 240 samples
    struct Fall
    {
        int rolle, anfang;
    };
    for (const Fall f : { Fall { 0, 480 }, Fall { 4, 480 }, Fall { 1, 96 }, Fall { 3, 96 } })
    {
        SCOPED_TRACE (f.rolle);
        KopieRezept rezept;
        rezept.frequenzRolle = f.rolle;
        // On a constant 1 every sample value is the gain itself.
        auto b = testhilfe::gleichspannung (L, 1.0f);
        // The buffer already has the layer length, so nothing is cut and the 192-sample cut fade
        // must stay out. With it, sample L - 120 would fall below the 0.5 that the 240-sample end
        // fade gives.
        wz::blendenUndLaenge (b, rezept, werte, L, 192, L, rate);
        EXPECT_EQ (b.getSample (0, 0), 0.0f);
        EXPECT_NEAR (b.getSample (0, f.anfang / 2), 0.5f, 1e-5f);
        EXPECT_EQ (b.getSample (0, f.anfang), 1.0f);
        EXPECT_NEAR (b.getSample (1, L - 120), 0.5f, 1e-5f);
        EXPECT_EQ (b.getSample (1, L - 241), 1.0f);
    }
}

// Neither limit alone lifts 0.02 to the target: 6 dB reaches about 0.04. Only 6 + 12 = 18 dB, a
// factor of about 7.94, gets to about 0.159, which the 2 % tolerance accepts as 0.16.
TEST (KopieAbschluss, SaeubernEntferntGleichanteilUndGleichtLautheitAn)
{
    MotorWerte werte;
    werte.lautZiel = 0.16f;
    werte.lautMaxDb = 6.0f;
    werte.pegelNachholMaxDb = 12.0f;
    struct Fall
    {
        const char* was;
        float nachholAn, nachholAufgabe;
        int aufgabe;
        double sollEffektiv;
    };
    // A 0.02 RMS tone: the target 0.16 needs +18 dB.
    const Fall faelle[] = {
        { "ohne Nachholen: +6 dB", 0.0f, 1.0f, 2, 0.02 * 2.0 },
        { "Nachholen fuer die Aufgabe: +18 dB", 1.0f, 1.0f, 2, 0.16 },
        { "Nachholen, Aufgabe ohne Schalter", 1.0f, 0.0f, 2, 0.02 * 2.0 },
        { "Aufgabe ausserhalb wird gehalten", 1.0f, 1.0f, 99, 0.16 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        werte.pegelNachholAn = f.nachholAn;
        // The loop clears all entries before one is set, so reading the entry of another task
        // would show up as the smaller gain.
        for (auto& n : werte.nachholen)
            n = 0.0f;
        // Task 99 lies beyond the table and must use entry 7.
        werte.nachholen[f.aufgabe == 99 ? 7 : f.aufgabe] = f.nachholAufgabe;
        KopieRezept rezept;
        rezept.aufgabe = f.aufgabe;
        auto b = testhilfe::sinus (440.0, rate, 48000, 0.02f * std::sqrt (2.0f));
        wz::saeubereUndAngleiche (b, rezept, werte, rate);
        EXPECT_NEAR (testhilfe::rms (b, 0, 4800, 38400), f.sollEffektiv, f.sollEffektiv * 0.02);
    }

    // A DC offset above dcGrenze is filtered out; NaN samples become 0 first.
    auto dc = testhilfe::mitNichtEndlichen (testhilfe::sinus (440.0, rate, 96000, 0.2f));
    dc.applyGainRamp (0, 0, 1, 1.0f, 1.0f);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < dc.getNumSamples(); ++i)
            if (std::isfinite (dc.getSample (k, i)))
                dc.setSample (k, i, dc.getSample (k, i) + 0.05f);
    KopieRezept rezept;
    // werte still holds the state of the last case above, with catch-up on and entry 7 set.
    wz::saeubereUndAngleiche (dc, rezept, werte, rate);
    EXPECT_TRUE (testhilfe::alleEndlich (dc));
    // The added offset of 0.05 has to shrink below 0.01. A NaN left in the buffer would fail this
    // comparison as well.
    EXPECT_LT (std::abs (kvo::rek::mess::gleichanteil (dc)), 0.01);
}

// The level is a plain dB gain inside its limits: -6 dB gives 10^(-6/20) = 0.501187. Very low
// values, minus infinity and NaN mute the copy, while huge values stop at a gain of 1000, which is
// 60 dB.
TEST (KopieAbschluss, PegelUndAusgabe)
{
    struct Fall
    {
        float db, gain;
    };
    for (const Fall f : { Fall { 0.0f, 1.0f }, Fall { -6.0f, 0.501187f }, Fall { -100.0f, 0.0f },
                          Fall { std::numeric_limits<float>::quiet_NaN(), 0.0f }, Fall { 1e30f, 1000.0f },
                          Fall { -std::numeric_limits<float>::infinity(), 0.0f } })
    {
        SCOPED_TRACE (f.db);
        auto b = testhilfe::gleichspannung (16, 0.5f);
        wz::kopiePegel (b, f.db);
        EXPECT_NEAR (b.getSample (1, 3), 0.5f * f.gain, 1e-4f);
    }

    // The final fade ends at the layer length; samples past it and the channel count stay.
    MotorWerte werte;
    werte.blendeEndeMs = 1.0f; // 48 samples
    auto b = testhilfe::gleichspannung (1000, 1.0f, 3);
    // The output starts with the wrong shape on purpose: kopieAusgabe must give it the 3 channels
    // and 1000 samples of the copy.
    juce::AudioBuffer<float> aus (2, 5);
    wz::kopieAusgabe (b, aus, werte, 900, rate);
    ASSERT_EQ (aus.getNumChannels(), 3);
    ASSERT_EQ (aus.getNumSamples(), 1000);
    // The fade covers samples 852 to 899, so 851 is the last untouched one. Sample 876 gets (900 -
    // 876) / 48 = 0.5 and sample 899 gets 1 / 48.
    EXPECT_EQ (aus.getSample (2, 851), 1.0f);
    EXPECT_NEAR (aus.getSample (2, 876), 0.5f, 1e-6f);
    EXPECT_NEAR (aus.getSample (0, 899), 1.0f / 48, 1e-6f);
    EXPECT_EQ (aus.getSample (0, 950), 1.0f);

    // A buffer shorter than the layer gets the part of the fade that lies inside it.
    auto kurz = testhilfe::gleichspannung (876, 1.0f);
    wz::kopieAusgabe (kurz, aus, werte, 900, rate);
    // The fade still counts back from 900, not from the buffer's end: (900 - 875) / 48 = 25 / 48.
    EXPECT_NEAR (aus.getSample (0, 875), 0.5f + 1.0f / 48, 1e-6f);
}

//==============================================================================
namespace
{
// One recorded stage call. Numbers are kept as double, which holds each float and int exactly, so
// the lists can be compared with ==.
struct Aufruf
{
    std::string name;
    std::vector<double> werte;
};

// Takes the place of the effect stages in effektBlock and leaves the audio alone, so a test sees
// only which stages were called, in which order and with which arguments.
struct Mitschrift
{
    std::vector<Aufruf> aufrufe;

    void kreuzen (juce::AudioBuffer<float>&, const juce::AudioBuffer<float>& p, float mix, int lifter, double r, float deckel)
    {
        // The explicit double casts are needed because braces reject the narrowing of a
        // non-constant int, and the same holds for bool.
        aufrufe.push_back ({ "kreuzen", { double (p.getNumSamples()), mix, double (lifter), r, deckel } });
    }
    void wah (juce::AudioBuffer<float>&, bool bp, float von, float bis, float q, bool lfo, float hz, float mix, float tau,
              double r)
    {
        aufrufe.push_back ({ "wah", { double (bp), von, bis, q, double (lfo), hz, mix, tau, r } });
    }
    void ensemble (juce::AudioBuffer<float>&, int n, float ms, float tiefe, float hz, float mix, float lp, double r)
    {
        aufrufe.push_back ({ "ensemble", { double (n), ms, tiefe, hz, mix, lp, r } });
    }
    void earCandy (juce::AudioBuffer<float>&, const KopieRezept& rz, const MotorWerte&, int l, double r)
    {
        // The recipe arrives whole here, so a single field, ecMix, is noted to show that it is the
        // right one.
        aufrufe.push_back ({ "earCandy", { rz.ecMix, double (l), r } });
    }
    void pumpen (juce::AudioBuffer<float>&, float raster, float tiefe, float tau, float ab, double r)
    {
        aufrufe.push_back ({ "pumpen", { raster, tiefe, tau, ab, r } });
    }

    // Each name is followed by a space, also the last, so the expected strings end in one; no
    // calls give an empty string.
    std::string folge() const
    {
        std::string s;
        for (const auto& a : aufrufe)
            s += a.name + " ";
        return s;
    }
};
} // namespace

// Checks the fixed order of the five stages, the arguments each receives, and the conditions that
// drop a stage without disturbing the others.
TEST (KopieAbschluss, EffektBlockInFesterFolgeMitSeinenBedingungen)
{
    KopieRezept rezept;
    rezept.fxAn = { true, true, true, true, true };
    MotorWerte werte;
    juce::AudioBuffer<float> b (2, 64);
    // Crossing needs a partner longer than 4096 samples, and these two buffers sit on either side
    // of that limit.
    const juce::AudioBuffer<float> partner (2, 4097), zuKurz (2, 4096);

    Mitschrift alle;
    wz::effektBlock (b, rezept, werte, &partner, L, rate, alle);
    EXPECT_EQ (alle.folge(), "kreuzen wah ensemble earCandy pumpen ");
    // The recipe's fields arrive where each stage expects them.
    EXPECT_EQ (alle.aufrufe[0].werte,
               (std::vector<double> { 4097, rezept.kreuzMix, double (rezept.kreuzLifter), rate, werte.kreuzDeckelDb }));
    EXPECT_EQ (alle.aufrufe[1].werte, (std::vector<double> { 1, rezept.wahVon, rezept.wahBis, rezept.wahQ, 0,
                                                             rezept.wahRate, rezept.wahMix, rezept.wahTau, rate }));
    EXPECT_EQ (alle.aufrufe[2].werte, (std::vector<double> { double (rezept.ensStimmen), rezept.ensMs, rezept.ensTiefeMs,
                                                             rezept.ensHz, rezept.ensMix, werte.ensLpHz, rate }));
    EXPECT_EQ (alle.aufrufe[3].werte, (std::vector<double> { rezept.ecMix, double (L), rate }));
    EXPECT_EQ (alle.aufrufe[4].werte, (std::vector<double> { rezept.pumpRasterS, rezept.pumpTiefe, rezept.pumpTau,
                                                             werte.pumpAbMs, rate }));

    // The recorder only appends, so each run gets its own.
    Mitschrift ohnePartner, kurzerPartner, pumpenNie, keine;
    wz::effektBlock (b, rezept, werte, nullptr, L, rate, ohnePartner);
    wz::effektBlock (b, rezept, werte, &zuKurz, L, rate, kurzerPartner);
    // This setting overrides the recipe: fxAn still asks for pumping, yet the stage must not be
    // called.
    werte.pumpNieRechnen = 1.0f;
    wz::effektBlock (b, rezept, werte, &partner, L, rate, pumpenNie);
    rezept.fxAn = {};
    wz::effektBlock (b, rezept, werte, &partner, L, rate, keine);
    EXPECT_EQ (ohnePartner.folge(), "wah ensemble earCandy pumpen ");
    EXPECT_EQ (kurzerPartner.folge(), "wah ensemble earCandy pumpen ");
    EXPECT_EQ (pumpenNie.folge(), "kreuzen wah ensemble earCandy ");
    EXPECT_EQ (keine.folge(), "");
}

//==============================================================================
namespace
{
// Stands in for the EAR CANDY unit: halves what it hears (so a processed block shows), can
// emit one NaN, and counts its calls.
struct ProbeEinheit
{
    // treibeEarCandy receives this class only as a template argument, so a test has no instance to
    // inspect. The records are static for that reason and carry over between tests until vergiss
    // clears them.
    static inline std::vector<int> starts;
    static inline int klangGeleert = 0;
    static inline std::vector<double> gesetzt;
    static inline int nanBei = -1;

    void bereite (double) {}
    void leere() {}
    void setWerte (float zeitMs, float fb, float mix, float shimmer, float width, float aktiv, float mod, float chorus,
                   float daempf, float sparkle, int stack, float halo, float ton, int plus24, float hp)
    {
        gesetzt = { zeitMs, fb, mix, shimmer, width, aktiv, mod, chorus, daempf, sparkle, double (stack), halo, ton,
                    double (plus24), hp };
    }
    // Notes each block start and halves just that block, so a sample processed twice would show a
    // quarter of its value.
    void verarbeite (juce::AudioBuffer<float>& b, int start, int n, bool stereo)
    {
        starts.push_back (start);
        for (int k = 0; k < (stereo ? 2 : 1); ++k)
            b.applyGain (k, start, n, 0.5f);
        // The NaN goes in after the gain and only into the block that contains nanBei; -1 matches
        // no block and turns it off.
        if (nanBei >= start && nanBei < start + n)
            b.setSample (0, nanBei, std::numeric_limits<float>::quiet_NaN());
    }
    void leereKlang() { ++klangGeleert; }

    // Must run before each drive of the unit. gesetzt is not cleared because the next setWerte
    // replaces it whole.
    static void vergiss()
    {
        starts.clear();
        klangGeleert = 0;
        nanBei = -1;
    }
};
} // namespace

// The unit may stop only after its tail has rung out in silence. 36000 / 512 is 70.3, so it takes
// 71 quiet blocks, then one clearing call, then rest until a loud block wakes it.
TEST (KopieAbschluss, EarCandyRuhtNachDemSchwanzBisZumNaechstenLautenBlock)
{
    const int T = wz::earCandySchwanz (rate);
    ASSERT_EQ (T, 36000);
    // 1 s loud, 3 s silent, 0.1 s loud, silence up to 7 s (past the layer).
    auto b = testhilfe::stille (7 * 48000);
    const auto laut = testhilfe::rauschen (8, 48000, 0.3f);
    b.copyFrom (0, 0, laut, 0, 0, 48000);
    b.copyFrom (1, 0, laut, 1, 0, 48000);
    // The second burst is on channel 0 alone, so one loud channel must be enough to wake the unit.
    // Its 4800 samples touch 10 blocks.
    b.copyFrom (0, 4 * 48000, laut, 0, 0, 4800);
    // The layer rounded up to whole blocks ends at 563 * 512 = 288256, and this sample at 289000
    // lies behind it.
    b.setSample (1, L + 1000, 0.7f); // beyond the layer: never reached
    KopieRezept rezept;
    rezept.ecStack = true;
    MotorWerte werte;
    ProbeEinheit::vergiss();
    ProbeEinheit::nanBei = 100;
    wz::treibeEarCandy<ProbeEinheit> (b, rezept, werte, L, rate);

    EXPECT_EQ (ProbeEinheit::gesetzt, (std::vector<double> { rezept.ecZeitMs, rezept.ecFb, rezept.ecMix,
                                                               rezept.ecShimmer, 0.5f, 0.0f, 0.25f, 0.3f, 0.7f,
                                                               rezept.ecSparkle, 1, rezept.ecHalo, 0.5f, 0,
                                                               werte.ecHpHz }));
    // Loud blocks 0..93 (48000 samples end inside block 93); the silence count reaches T after
    // 71 quiet blocks; then nothing until the block at 4 s, its 0.1 s and again 71 quiet blocks.
    std::vector<int> erwartet;
    for (int s = 0; s < 94 * 512 + 71 * 512; s += 512)
        erwartet.push_back (s);
    // 192000 / 512 is exactly 375, so the burst begins on a block boundary and the restart falls
    // on sample 192000 itself.
    const int zweiter = 4 * 48000 / 512 * 512; // 4 s lies on block 375
    for (int s = zweiter; s < zweiter + 10 * 512 + 71 * 512; s += 512)
        erwartet.push_back (s);
    EXPECT_EQ (ProbeEinheit::starts, erwartet);
    // One clearing call for each time the tail has run out, after the first second and after the
    // burst.
    EXPECT_EQ (ProbeEinheit::klangGeleert, 2);
    EXPECT_EQ (b.getSample (0, 100), 0.0f); // the NaN became 0
    EXPECT_EQ (b.getSample (1, L + 1000), 0.7f);
    // Exactly half shows that the sample went through the unit once.
    EXPECT_EQ (b.getSample (0, 200), laut.getSample (0, 200) * 0.5f);
}

// A buffer of 1000 samples ends the drive by itself, with the last block starting at 512. A layer
// of 1000 is rounded up to 1024 and gives the same last start in a far longer buffer. A layer of
// zero or less must not call the unit at all.
TEST (KopieAbschluss, EarCandyEndetAmPufferOderAufgerundetAnDerSchicht)
{
    struct Fall
    {
        int laenge, schicht, letzterStart, letzterUmfang;
    };
    // Spans: min (layer rounded up to 512, buffer); the last block may be shorter.
    for (const Fall f : { Fall { 1000, 288000, 512, 488 }, Fall { 300000, 1000, 512, 512 },
                          Fall { 300000, 0, -1, 0 }, Fall { 50, -5, -1, 0 } })
    {
        SCOPED_TRACE (f.laenge);
        // Noise keeps the blocks loud, so the last start depends on the lengths alone and not on
        // the resting rule.
        auto b = testhilfe::rauschen (1, f.laenge, 0.3f);
        ProbeEinheit::vergiss();
        wz::treibeEarCandy<ProbeEinheit> (b, KopieRezept {}, MotorWerte {}, f.schicht, rate);
        if (f.letzterStart < 0)
            EXPECT_TRUE (ProbeEinheit::starts.empty());
        else
            EXPECT_EQ (ProbeEinheit::starts.back(), f.letzterStart);
    }
}

//==============================================================================
TEST (KopieAbschluss, FeindlicheFelderGebenEineEndlicheSchicht)
{
    // The second half of the chain on a short noise copy, with one field at a time made hostile.
    const float feindlich[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1e30f, -1e30f };
    // The genes are split over two calls so that six of them run on the same buffer. The copy is
    // only 24000 samples long; blendenUndLaenge brings it to L, which the length check below
    // relies on.
    const auto durchlauf = [] (const KopieRezept& r, const MotorWerte& w, float genA) {
        auto b = testhilfe::rauschen (12, 24000, 0.3f);
        const int gene[] = { wz::gen::hell, wz::gen::dunkel, wz::gen::tief };
        const int gene2[] = { wz::gen::metall, wz::gen::swell, wz::gen::breit };
        wz::genFaerbung (b, r, w, gene, genA, 60, rate);
        wz::genFaerbung (b, r, w, gene2, genA, 60, rate);
        wz::echo (b, r.delayMs, r.delayFb, r.delayMix, r.pingPong, r.echoFilter, r.echoFilterHz, rate);
        wz::blendenUndLaenge (b, r, w, L, 192, 24000, rate);
        wz::saeubereUndAngleiche (b, r, w, rate);
        wz::kopiePegel (b, r.pegelDb);
        wz::platziere (b, r.lage, w.breiteFaktor, rate);
        // An empty buffer is enough, since kopieAusgabe sets the size.
        juce::AudioBuffer<float> aus;
        wz::kopieAusgabe (b, aus, w, L, rate);
        return aus;
    };

    using RF = float KopieRezept::*;
    const std::pair<const char*, RF> rezeptFelder[] = {
        { "genStand", &KopieRezept::genStand }, { "delayMs", &KopieRezept::delayMs },
        { "delayFb", &KopieRezept::delayFb }, { "delayMix", &KopieRezept::delayMix },
        { "echoFilterHz", &KopieRezept::echoFilterHz }, { "versatzMs", &KopieRezept::versatzMs },
        { "pegelDb", &KopieRezept::pegelDb },
    };
    using WF = float MotorWerte::*;
    const std::pair<const char*, WF> werteFelder[] = {
        { "hellShelfHz", &MotorWerte::hellShelfHz }, { "hellShelfDb", &MotorWerte::hellShelfDb },
        { "hellTiefHz", &MotorWerte::hellTiefHz }, { "hellTiefDb", &MotorWerte::hellTiefDb },
        { "dunkelShelfHz", &MotorWerte::dunkelShelfHz }, { "dunkelShelfDb", &MotorWerte::dunkelShelfDb },
        { "dunkelHohlHz", &MotorWerte::dunkelHohlHz }, { "dunkelHohlQ", &MotorWerte::dunkelHohlQ },
        { "dunkelHohlDb", &MotorWerte::dunkelHohlDb }, { "tiefShelfHz", &MotorWerte::tiefShelfHz },
        { "tiefShelfDb", &MotorWerte::tiefShelfDb }, { "metallNurOktaven", &MotorWerte::metallNurOktaven },
        { "metallTeil1", &MotorWerte::metallTeil1 }, { "metallTeil2", &MotorWerte::metallTeil2 },
        { "metallTeil3", &MotorWerte::metallTeil3 }, { "metallQ1", &MotorWerte::metallQ1 },
        { "metallQ2", &MotorWerte::metallQ2 }, { "metallQ3", &MotorWerte::metallQ3 },
        { "metallDb1", &MotorWerte::metallDb1 }, { "metallDb2", &MotorWerte::metallDb2 },
        { "metallDb3", &MotorWerte::metallDb3 }, { "swellAttackS", &MotorWerte::swellAttackS },
        { "breitSeiteDb", &MotorWerte::breitSeiteDb }, { "blendeAnfangMs", &MotorWerte::blendeAnfangMs },
        { "blendeAnfangTiefMs", &MotorWerte::blendeAnfangTiefMs }, { "blendeEndeMs", &MotorWerte::blendeEndeMs },
        { "versatzNurPassend", &MotorWerte::versatzNurPassend }, { "rueckSchwanzAn", &MotorWerte::rueckSchwanzAn },
        { "dcGrenze", &MotorWerte::dcGrenze }, { "dcHz", &MotorWerte::dcHz }, { "lautZiel", &MotorWerte::lautZiel },
        { "lautMaxDb", &MotorWerte::lautMaxDb }, { "pegelNachholAn", &MotorWerte::pegelNachholAn },
        { "pegelNachholMaxDb", &MotorWerte::pegelNachholMaxDb }, { "breiteFaktor", &MotorWerte::breiteFaktor },
    };

    // Echo, catch-up gain and full gene amount are switched on in the base, so a bad value meets
    // stages that are really working instead of neutral ones.
    KopieRezept basis;
    basis.genStand = 0.0f;
    basis.delayAn = true;
    basis.delayMs = 120.0f;
    basis.delayFb = 0.4f;
    basis.delayMix = 0.3f;
    basis.versatzMs = 40.0f;
    basis.lage = 3;
    MotorWerte basisWerte;
    basisWerte.pegelNachholAn = 1.0f;
    for (auto& n : basisWerte.nachholen)
        n = 1.0f;

    // An ASSERT leaves only this lambda, so the remaining fields are still tested after a failure.
    // The limit of 1e6 also catches results that are finite but have run away.
    const auto pruefe = [] (const juce::AudioBuffer<float>& aus) {
        ASSERT_EQ (aus.getNumChannels(), 2);
        ASSERT_EQ (aus.getNumSamples(), L);
        ASSERT_TRUE (testhilfe::alleEndlich (aus));
        ASSERT_LE (testhilfe::spitze (aus), 1e6f);
    };
    for (const float x : feindlich)
    {
        SCOPED_TRACE (x);
        for (const auto& [name, feld] : rezeptFelder)
        {
            SCOPED_TRACE (name);
            // A fresh copy of the base for each field keeps the previous bad value from leaking
            // into the next run.
            auto r = basis;
            r.*feld = x;
            pruefe (durchlauf (r, basisWerte, 1.0f));
        }
        for (const auto& [name, feld] : werteFelder)
        {
            SCOPED_TRACE (name);
            auto w = basisWerte;
            w.*feld = x;
            pruefe (durchlauf (basis, w, 1.0f));
        }
        SCOPED_TRACE ("genA");
        // genA is an argument and not a field, so it needs its own run.
        pruefe (durchlauf (basis, basisWerte, x));
    }
    // Codes and counts out of their range.
    for (const int code : { std::numeric_limits<int>::min(), -1, 99, std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (code);
        // These codes select cases, index a table or transpose the root, and here they are out of
        // range together. The run must still end with a finite layer of full length.
        auto r = basis;
        r.lage = code;
        r.aufgabe = code;
        r.echoFilter = code;
        r.frequenzRolle = code;
        r.laengenArt = code;
        r.zutatOktave = code;
        pruefe (durchlauf (r, basisWerte, 1.0f));
    }
}

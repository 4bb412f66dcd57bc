// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/KopieKette.h"
#include "Kern/Ebenen/Oktave.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "../Rezept/ZugZaehler.h"
#include "support/Messung.h"
#include "support/Pruefwerte.h"
#include "support/Testsignale.h"

namespace
{
using namespace kvo::rek;

// One rate for the whole test file. The sample counts below follow from it: 1 ms is 48 samples,
// and one period of 440 Hz is about 109.
constexpr double rate = 48000.0;
// Six seconds at 48 kHz (288000 / 48000). The chain returns this length however short the source
// is, so the tests compare against it and not against the source length.
const int schichtLaenge = 288000;

// Runs the whole copy chain once with fixed surroundings, so that a test varies the source, the
// recipe, the motor values or the copy index and nothing else. The result is returned by value and
// shares nothing with the source.
juce::AudioBuffer<float> kette (const juce::AudioBuffer<float>& quelle, const KopieRezept& k,
                                const MotorWerte& werte = MotorWerte(), std::int32_t index = 0)
{
    Rechenkontext kontext;
    kontext.rate = rate;
    juce::AudioBuffer<float> aus;
    // 1234u, 1 and index are the same triple that the seed tests hand to wz::kopieZustand.
    // Changing one of these constants moves the random draws and with them the pinned values at
    // the end of the file. The target goes in empty; the chain has to size it.
    kopieKette (kontext, quelle, k, werte, 1234u, 1, index, 60, aus, GenWahl(), 0.0f, nullptr);
    return aus;
}

// Pins the seeds as exact numbers, because a stored plan sounds the same again only if the same
// inputs give the same random state. Other tests build on these values: 258378212 starts the loop
// cases and 1607452196 is the arrangement seed expected from zerhackWerte.
TEST (EbenenrenderKette, SaatenAufDemBit)
{
    EXPECT_EQ (258378212u, wz::kopieZustand (1234u, 1, 0));
    EXPECT_EQ (1335727313u, wz::kopieZustand (1234u, 1, 1));
    EXPECT_EQ (1607452196u, wz::anordnungsSaat (1234u, 1, 0));
    EXPECT_EQ (2690879340u, wz::granularSaat (1, 0));
    std::uint32_t z = wz::kopieZustand (1234u, 1, 0);
    // Compared with ==, not with a tolerance: the draw must match in the last bit of the double.
    // The loop test relies on this first draw of 0.59 to predict its loop length.
    EXPECT_EQ (0.5902747306972742, zieheGenau (z));
}

// The shortest source that is processed has 64 samples. One sample less gives exact zeros, yet
// still two channels and the full layer length, so a caller need not handle an odd-sized result.
TEST (EbenenrenderKette, KurzeQuelleGibtStille)
{
    KopieRezept k;
    const auto stumm = kette (testhilfe::sinus (440.0, rate, 63), k);
    ASSERT_EQ (2, stumm.getNumChannels());
    ASSERT_EQ (schichtLaenge, stumm.getNumSamples());
    EXPECT_EQ (0.0f, testhilfe::spitze (stumm));

    const auto laut = kette (testhilfe::sinus (440.0, rate, 64), k);
    ASSERT_EQ (schichtLaenge, laut.getNumSamples());
    // Processed: the attack and edge fades of a few ms take most of a 64-sample sound, not all.
    EXPECT_GT (testhilfe::spitze (laut), 1e-3f);
    // From sample 64 on the layer is exactly zero: with the default recipe the chain pads behind
    // the sound and adds no tail of its own.
    EXPECT_EQ (0.0f, testhilfe::spitze (laut, -1, 64));

    // A mono source feeds both channels.
    const auto mono = kette (testhilfe::sinus (440.0, rate, 4800, 0.5f, 1), k);
    EXPECT_TRUE (testhilfe::bitgleich (mono, kette (testhilfe::sinus (440.0, rate, 4800, 0.5f, 2), k)));
}

TEST (EbenenrenderKette, StreckDurchgaenge)
{
    // The fourth root of 8, about 1.68. Computed the same way as a float, so the factor per pass
    // can be compared exactly.
    const float achtel = static_cast<float> (std::pow (8.0, 0.25));
    // The factor is held to 0.1 to 8 and then split into equal passes that each stay below 2. So
    // 1.9 needs one pass, 2.0 already needs two of 1.414, and 8 needs four, since three would be
    // exactly 2 each. 12 and infinity plan like 8, 0.05 and minus infinity like 0.1. NaN and
    // factors within 0.0005 of 1 plan no pass.
    const struct
    {
        float faktor;
        int durchgaenge;
        float jeDurchgang;
    } faelle[] {
        { 1.0005f, 0, 1.0f },   { 0.9995f, 0, 1.0f },  { 8.0f, 4, achtel }, { 12.0f, 4, achtel },
        { 0.05f, 1, 0.1f },     { 1.9f, 1, 1.9f },     { 2.0f, 2, static_cast<float> (std::sqrt (2.0)) },
        { std::numeric_limits<float>::quiet_NaN(), 0, 1.0f },
        { std::numeric_limits<float>::infinity(), 4, achtel },
        { -std::numeric_limits<float>::infinity(), 1, 0.1f },
    };
    for (const auto& f : faelle)
    {
        const auto p = wz::streckPlan (f.faktor);
        EXPECT_EQ (f.durchgaenge, p.durchgaenge) << f.faktor;
        // Without a pass there is no factor to speak of, so the 1.0 in those rows is a filler and
        // is not compared.
        if (f.durchgaenge > 0)
        {
            EXPECT_EQ (f.jeDurchgang, p.faktor) << f.faktor;
        }
    }

    // A stretch that is too small to count leaves every bit.
    auto b = testhilfe::rauschen (3, 4800);
    // strecke works in place, so the comparison needs a copy taken beforehand.
    const auto vorher = b;
    wz::strecke (b, 1.0005f, rate);
    EXPECT_TRUE (testhilfe::bitgleich (vorher, b));
    // The buffer still has its 4800 samples, as the call before left it alone. The factor 0.05 is
    // raised to 0.1, hence the expected length for 0.1.
    wz::strecke (b, 0.05f, rate);
    EXPECT_EQ (dehnLaenge (0.1f, 4800), b.getNumSamples());
}

// The loop buffer repeats unchanged but for its decay: x[n + m] / x[n] is one constant.
bool wiederholtSichMit (const juce::AudioBuffer<float>& b, int m)
{
    // The first usable sample sets the ratio and the later ones must agree with it to 1e-4. The
    // caller has to make sure that b holds at least 2 * m samples, because sample i + m is read
    // for i up to m - 1.
    double verhaeltnis = 0.0;
    int gezaehlt = 0;
    for (int i = 0; i < m; ++i)
    {
        const float a = b.getSample (0, i);
        // Near-zero samples are skipped: rounding would swamp their ratio, and the zeros behind a
        // 40-sample source would divide by zero.
        if (std::abs (a) < 1e-3f)
            continue;
        const double r = b.getSample (0, i + m) / static_cast<double> (a);
        if (gezaehlt++ == 0)
            verhaeltnis = r;
        else if (std::abs (r - verhaeltnis) > 1e-4)
            return false;
    }
    // Without the count a silent buffer would pass. The ratio must also lie below 1, so a loop
    // that repeats without any decay fails too.
    return gezaehlt > 0 && verhaeltnis > 0.9 && verhaeltnis < 1.0;
}

TEST (EbenenrenderKette, MiniSchleife)
{
    MotorWerte werte;
    werte.schleifeVonMin = 0.2f;
    werte.schleifeVonMax = 0.4f;
    // The expected loop length follows from three limits. Note 69 asks for 64 * 109 = 6976
    // samples, but half of 6000 allows 3000. Note 150 asks for about 64 and sits on the lower
    // limit. With 40 samples the half would be 20, yet the loop is 64: the lower limit wins over
    // the cap.
    const struct
    {
        const char* name;
        int quelle;
        int note;
        std::uint32_t zustand;
        int schleife;
    } faelle[] {
        // Note 150: one sample per period, so 32 (or 64) periods are below 64 samples.
        { "hoch", 20000, 150, 258378212u, 64 },
        // Note 69, 109 samples a period; u1 = 0.59 asks for 64 periods, capped at half the buffer.
        { "halber Puffer", 6000, 69, 258378212u, 3000 },
        // Shorter than the loop: read from 0, zeros beyond the buffer.
        { "40 Samples", 40, 69, 258378212u, 64 },
    };
    for (const auto& f : faelle)
    {
        auto b = testhilfe::rauschen (7, f.quelle);
        std::uint32_t z = f.zustand;
        wz::miniSchleife (b, werte, f.note, rate, schichtLaenge, 0, z);
        // Three draws in every case, whether or not a limit cut the loop. If the count depended on
        // the source length, whatever reads this state next would get different numbers.
        EXPECT_EQ (3u, zugzaehler::zuege (f.zustand, z)) << f.name;
        // ASSERT and not EXPECT, since the repeat check below reads up to twice the loop length
        // and must not run on a shorter buffer.
        ASSERT_EQ (schichtLaenge, b.getNumSamples()) << f.name;
        ASSERT_EQ (2, b.getNumChannels());
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << f.name;
        EXPECT_TRUE (wiederholtSichMit (b, f.schleife)) << f.name;
    }

    // The 40 source samples come first, then the zeros up to the loop length.
    const auto quelle = testhilfe::rauschen (7, 40);
    auto b = quelle;
    std::uint32_t z = 258378212u;
    wz::miniSchleife (b, werte, 69, rate, schichtLaenge, 0, z);
    // Bit-equal, so the first pass through the loop carries neither decay nor fade at this sample;
    // the decay starts with the repeats.
    EXPECT_EQ (quelle.getSample (1, 17), b.getSample (1, 17));
    // Samples 40 to 63, that is 24 zeros up to the loop length of 64.
    EXPECT_EQ (0.0f, testhilfe::spitze (b, -1, 40, 24));
}

// Checks how recipe and motor values become working numbers: which ones are drawn, in which order,
// and what happens to a zero raster, NaN and values far out of range.
TEST (EbenenrenderKette, ZerhackWerte)
{
    MotorWerte werte;
    werte.zerhackStotterMin = 0.1f;
    werte.zerhackStotterMax = 0.3f;
    werte.zerhackWegMin = 0.0f;
    werte.zerhackWegMax = 0.5f;
    werte.zerhackWdhMin = 2.7f;
    // NaN becomes 0 when turned into a whole number, while 2.7 above is cut to 2 and 1e30 below is
    // held to the 48000 samples passed in.
    werte.zerhackWdhMax = std::numeric_limits<float>::quiet_NaN();
    werte.zerhackLuecken = 1e30f;
    KopieRezept k;
    k.bpm = 120.0;
    k.zerhackRaster = 0;

    const std::uint32_t start = wz::kopieZustand (1234u, 1, 0);
    std::uint32_t z = start;
    const auto w = wz::zerhackWerte (k, werte, 1234u, 1, 0, 48000, rate, z);
    EXPECT_EQ (2u, zugzaehler::zuege (start, z));
    EXPECT_DOUBLE_EQ (2000.0, w.scheibeMs);   // a raster of 0 counts as 1: one bar
    // Replays the draws from the same start state. The order counts: the first draw belongs to the
    // stutter chance, the second to the drop chance, and swapping them would change both.
    std::uint32_t z2 = start;
    const double u1 = zieheGenau (z2);
    const double u2 = zieheGenau (z2);
    // The difference is taken in float and only then widened. Written in double throughout, it
    // would be off by about 1e-8, far more than EXPECT_DOUBLE_EQ accepts.
    EXPECT_DOUBLE_EQ (static_cast<double> (0.1f) + static_cast<double> (0.3f - 0.1f) * u1, w.stotterChance);
    EXPECT_DOUBLE_EQ (0.5 * u2, w.wegChance);
    EXPECT_EQ (2, w.wdhMin);
    // The two repeat counts are converted independently: a maximum of 0 stands beside a minimum of
    // 2, without being swapped or raised here.
    EXPECT_EQ (0, w.wdhMax);
    EXPECT_EQ (48000, w.luecken);
    EXPECT_EQ (0u, w.anordnungsSaat);

    // A role for the chopping switches the arrangement seed on; with the default recipe above it
    // was 0. The seed is the one pinned for 1234, 1, 0 in the first test.
    k.hackRolle = 0.5f;
    k.zerhackRaster = 16;
    k.bpm = std::numeric_limits<double>::quiet_NaN();
    z = start;
    const auto w2 = wz::zerhackWerte (k, werte, 1234u, 1, 0, 48000, rate, z);
    EXPECT_EQ (1607452196u, w2.anordnungsSaat);
    // A NaN tempo counts as 20 bpm: 60000 / 20 = 3000 ms a beat, 12000 ms a bar, and a sixteenth
    // of that is 750 ms.
    EXPECT_DOUBLE_EQ (60000.0 / 20.0 * 4.0 / 16.0, w2.scheibeMs);
}

TEST (EbenenrenderKette, KurzSchnittUndBassWaechter)
{
    auto b = testhilfe::gleichspannung (1000, 0.5f);
    wz::kurzSchnitt (b, 0.25f, 1.0f, rate);
    ASSERT_EQ (250, b.getNumSamples());
    // The 1 ms fade covers the last 48 of 250 samples, so it starts at 202 and sample 201 is the
    // last one before it.
    EXPECT_FLOAT_EQ (0.5f, b.getSample (0, 201));
    EXPECT_LT (b.getSample (0, 249), 0.05f);

    // Zero, negative and NaN cuts all leave 16 samples, even with a fade of 1e30 ms, which has to
    // be held to what is left. A cut thus does not empty the buffer.
    for (const float schnitt : { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto c = testhilfe::gleichspannung (1000, 0.5f);
        wz::kurzSchnitt (c, schnitt, 1e30f, rate);
        EXPECT_EQ (16, c.getNumSamples()) << schnitt;
    }
    auto d = testhilfe::gleichspannung (1000, 0.5f);
    // Infinity keeps the full length: the cut can shorten the sound but not lengthen it.
    wz::kurzSchnitt (d, std::numeric_limits<float>::infinity(), 5.0f, rate);
    EXPECT_EQ (1000, d.getNumSamples());

    // 100 Hz through a 1 kHz guard loses about 40 dB; 5 kHz passes.
    auto tief = testhilfe::sinus (100.0, rate, 48000);
    auto hoch = testhilfe::sinus (5000.0, rate, 48000);
    wz::bassWaechter (tief, 1000.0f, rate);
    wz::bassWaechter (hoch, 1000.0f, rate);
    // 0.5 * 0.7071 is the RMS of a sine with peak 0.5. The factor 0.02 is about -34 dB, which
    // leaves some room below the expected 40 dB.
    EXPECT_LT (testhilfe::rms (tief, 0, 24000), 0.5f * 0.7071f * 0.02f);
    EXPECT_NEAR (0.5f * 0.7071f, testhilfe::rms (hoch, 1, 24000), 0.01f);
}

// A role filter that takes 20 dB whenever its high-pass corner is above 150 Hz.
struct ZaehlFilter
{
    // The high-pass corners in call order. Their number and their values show how often the
    // station tried again and how far it loosened the filter.
    std::vector<float> hpRufe;
    int regalRufe = 0;
    int kopieRufe = 0;

    // The three functions capture this object by its address, so it must stay alive and in place
    // for as long as the returned filter is in use. Here both live in the same loop body.
    wz::RollenFilter filter()
    {
        return { [this] (juce::AudioBuffer<float>& b, float hp, float, double) {
                    hpRufe.push_back (hp);
                    if (hp > 150.0f)
                        b.applyGain (0.1f);
                },
                 [this] (juce::AudioBuffer<float>&, float, float, double) { ++regalRufe; },
                 [this] (double, juce::AudioBuffer<float>&, const KopieRezept&, const MotorWerte&) { ++kopieRufe; } };
    }
};

TEST (EbenenrenderKette, RollenStation)
{
    // With a loss limit of 0 the filter runs once and its 20 dB stay. With 3 dB the corner is
    // halved until the loss fits: 800, 400, 200, 100. rolleStufen limits the halvings, so 2 means
    // three calls and a result that is still 20 dB down. rolleNurTeil 2 passes a corner of 0,
    // which loses nothing and ends the search at once.
    const struct
    {
        const char* name;
        float maxVerlustDb;
        float nurTeil;
        float stufen;
        std::vector<float> hp;
        float pegel;
    } faelle[] {
        { "ohne Wache einmal", 0.0f, 0.0f, 5.0f, { 800.0f }, 0.05f },
        { "gelockert bis es passt", 3.0f, 0.0f, 5.0f, { 800.0f, 400.0f, 200.0f, 100.0f }, 0.5f },
        { "zwei Stufen, bester bleibt", 3.0f, 0.0f, 2.0f, { 800.0f, 400.0f, 200.0f }, 0.05f },
        { "nur Tiefpass", 3.0f, 2.0f, 5.0f, { 0.0f }, 0.5f },
    };
    for (const auto& f : faelle)
    {
        MotorWerte werte;
        werte.rolleMaxVerlustDb = f.maxVerlustDb;
        werte.rolleNurTeil = f.nurTeil;
        werte.rolleStufen = f.stufen;
        werte.freqStufeAus = 2.0f; // no attack fade: the level shows the filter alone
        KopieRezept k;
        k.rolleHpHz = 800.0f;
        ZaehlFilter zf;
        auto b = testhilfe::gleichspannung (4800, 0.5f);
        wz::rollenStation (b, k, werte, rate, zf.filter());
        EXPECT_EQ (f.hp, zf.hpRufe) << f.name;
        // Also shows that each try starts from the unfiltered sound. If the tries piled up, the
        // second case would end at 0.5 * 0.001 and not at 0.5.
        EXPECT_NEAR (f.pegel, b.getSample (0, 100), 1e-6f) << f.name;
    }

    // freqStufeAus 3 skips the shelf and the attack fade; 0 runs both.
    for (const float aus : { 3.0f, 0.0f })
    {
        MotorWerte werte;
        werte.freqStufeAus = aus;
        werte.attackAusgleichAn = 0.0f;
        KopieRezept k;
        k.rolleShelfDb = 6.0f;
        // 10 ms are 480 samples. A fade-in starts from zero, so sample 0 alone tells whether it
        // ran: 0 with the fade, the untouched 0.5 without.
        k.attackS = 0.01f;
        ZaehlFilter zf;
        auto b = testhilfe::gleichspannung (4800, 0.5f);
        wz::rollenStation (b, k, werte, rate, zf.filter());
        EXPECT_EQ (aus == 0.0f ? 1 : 0, zf.regalRufe) << aus;
        // The copy's own filter is not tied to freqStufeAus here: it runs once for both values.
        EXPECT_EQ (1, zf.kopieRufe) << aus;
        EXPECT_EQ (aus == 0.0f ? 0.0f : 0.5f, b.getSample (0, 0)) << aus;
    }
}

TEST (EbenenrenderKette, GleicheEingabenGleicheBits)
{
    KopieRezept k;
    k.aufgabe = 1;
    const auto q = testhilfe::rauschen (11, 24000);
    const auto a = kette (q, k, MotorWerte(), 0);
    EXPECT_TRUE (testhilfe::bitgleich (a, kette (q, k, MotorWerte(), 0)));
    // The index goes into the seed, so two copies with the same recipe must differ. The equality
    // above shows that nothing else, such as state left from an earlier call, gets into the
    // result.
    EXPECT_FALSE (testhilfe::bitgleich (a, kette (q, k, MotorWerte(), 1)));
}

// Stored plans may carry anything: every stage is switched on and every number of the copy's
// recipe (first all at once, then in random mixes) is NaN, infinite or huge.
TEST (EbenenrenderKette, WildeFelderBleibenEndlich)
{
    const float wild[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f };
    // The extremes overflow on negation or on adding one, 0 and -1 upset divisions and sizes, and
    // 1 << 20 is a plausible but far too large count.
    const int wildeZahlen[] { std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 1 << 20, 0 };
    // Pointers to members let one loop fill fields of the same type. The lists are kept by hand: a
    // new field is covered here only once it is entered.
    float KopieRezept::*felder[] {
        &KopieRezept::pegelDb,        &KopieRezept::hpHz,             &KopieRezept::tpHz,
        &KopieRezept::attackS,        &KopieRezept::delayViertel,     &KopieRezept::delayMs,
        &KopieRezept::delayFb,        &KopieRezept::delayMix,         &KopieRezept::echoFilterHz,
        &KopieRezept::versatzMs,      &KopieRezept::streckFaktor,     &KopieRezept::hackUmstellP,
        &KopieRezept::hackRueckP,     &KopieRezept::hackSprungP,      &KopieRezept::hackRolle,
        &KopieRezept::kurzSchnitt,    &KopieRezept::kurzAusblendeMs,  &KopieRezept::lfoFc,
        &KopieRezept::lfoTiefe,       &KopieRezept::panTiefe,         &KopieRezept::tremTiefe,
        &KopieRezept::rolleHpHz,      &KopieRezept::rolleTpHz,        &KopieRezept::rolleShelfDb,
        &KopieRezept::rolleShelfHz,   &KopieRezept::bassWaechterHz,   &KopieRezept::anschlagMs,
        &KopieRezept::anschlagBlendeMs, &KopieRezept::fahneSchnittMs, &KopieRezept::fahneEinMs,
        &KopieRezept::faerbStaerke,   &KopieRezept::centTun,          &KopieRezept::gateRasterS,
        &KopieRezept::pumpRasterS,    &KopieRezept::pumpTiefe,        &KopieRezept::pumpTau,
        &KopieRezept::glitchStart,    &KopieRezept::glockeMix,        &KopieRezept::glockeTauS,
        &KopieRezept::genStand,       &KopieRezept::ecMix,            &KopieRezept::ensMix,
        &KopieRezept::wahMix,         &KopieRezept::kreuzMix,
    };
    int KopieRezept::*zahlFelder[] {
        &KopieRezept::lage,        &KopieRezept::echoFilter,  &KopieRezept::zerhackRaster, &KopieRezept::lfoPeriode,
        &KopieRezept::panPeriode,  &KopieRezept::tremTeiler,  &KopieRezept::zeitRolle,     &KopieRezept::gateSchritte,
        &KopieRezept::glitchZahl,  &KopieRezept::glockeHalbtoene, &KopieRezept::frequenzRolle,
    };
    float MotorWerte::*rezeptFelder[] {
        &MotorWerte::blendeSchnittMs,   &MotorWerte::blendeStotterMs,   &MotorWerte::blendeAnfangMs,
        &MotorWerte::blendeAnfangTiefMs, &MotorWerte::blendeEndeMs,     &MotorWerte::schleifeVonMin,
        &MotorWerte::schleifeVonMax,    &MotorWerte::rolleMaxVerlustDb, &MotorWerte::rolleStufen,
        &MotorWerte::rolleNurTeil,      &MotorWerte::freqStufeAus,      &MotorWerte::attackAusgleichAbMs,
        &MotorWerte::attackAusgleichMaxDb, &MotorWerte::zerhackWdhMin,  &MotorWerte::zerhackWdhMax,
        &MotorWerte::zerhackLuecken,    &MotorWerte::zerhackStotterMin, &MotorWerte::zerhackStotterMax,
        &MotorWerte::zerhackWegMin,     &MotorWerte::zerhackWegMax,     &MotorWerte::hackRolleMinMs,
        &MotorWerte::gateBlendeMs,      &MotorWerte::pumpAbMs,          &MotorWerte::breiteFaktor,
        &MotorWerte::dcGrenze,          &MotorWerte::dcHz,              &MotorWerte::lautZiel,
        &MotorWerte::lautMaxDb,         &MotorWerte::pegelNachholMaxDb, &MotorWerte::glitchMindestRest,
        &MotorWerte::glitchStartMsMin,  &MotorWerte::glitchStartMsMax,  &MotorWerte::glitchStoppRest,
        &MotorWerte::glitchBandMsMin,   &MotorWerte::glitchBandMsMax,   &MotorWerte::wirbelStueckMsMin,
        &MotorWerte::wirbelStueckMsMax, &MotorWerte::wirbelNLo,         &MotorWerte::wirbelNHi,
        &MotorWerte::schnipselMsMin,    &MotorWerte::schnipselMsMax,    &MotorWerte::schnipselNLo,
        &MotorWerte::schnipselNHi,      &MotorWerte::sprungStueckMsMin, &MotorWerte::sprungStueckMsMax,
        &MotorWerte::sprungBereichSMin, &MotorWerte::sprungBereichSMax, &MotorWerte::metallTeil2,
        &MotorWerte::kopieFilterNurAufgabe,
    };
    // A fixed seed and the raw generator output with % instead of a distribution: the sequence of
    // std::mt19937 is set by the standard, so a failing run number can be repeated. An extra draw
    // anywhere in the loop shifts all later mixes.
    std::mt19937 zufall (5);
    const auto q = testhilfe::rauschen (13, 12000);
    GenWahl gene;
    gene.gene = { 3, 6, 7 };
    gene.geneZahl = 3;
    // Runs 0 to 4 put one wild value into all listed float fields; the other 24 mix wild and
    // default values, which reaches stages that a uniformly broken recipe may skip.
    for (int lauf = 0; lauf < 29; ++lauf)
    {
        const bool alle = lauf < 5; // every field at once with the same value
        // In the uniform runs lauf is below 5 and so a valid index into wild; neither lambda draws
        // then, as the condition is decided before zufall is asked.
        const auto nimm = [&] { return alle ? wild[lauf] : wild[zufall() % 5]; };
        const auto ob = [&] { return alle || zufall() % 3 == 0; };
        KopieRezept k;
        MotorWerte werte;
        werte.attackAusgleichAn = 1.0f;
        werte.pegelNachholAn = 1.0f;
        k.aufgabe = lauf % 8;
        k.rueckwaerts = (zufall() & 1) != 0;
        k.strecken = lauf % 3 == 0;
        k.zerhacken = true;
        k.glockeAn = (zufall() & 1) != 0;
        k.laengenArt = static_cast<int> (zufall() % 3);
        k.delayAn = k.gateAn = k.lfoAn = k.panAn = k.tremAn = true;
        k.fxAn.fill (true);
        k.glitchArt = { static_cast<int> (zufall() % 5), static_cast<int> (zufall() % 5) };
        // NaN, or a tempo that is finite as a double but far beyond the range of a float.
        k.bpm = (zufall() & 1) != 0 ? std::numeric_limits<double>::quiet_NaN() : 1e300;
        k.zerhackRaster = static_cast<int> (zufall() % 3) - 1;
        k.zeitRolle = (zufall() & 1) != 0 ? 1 : 3;
        k.glitchZahl = 2;
        for (auto f : felder)
            if (ob())
                k.*f = nimm();
        for (auto& g : k.gateMuster)
            if (ob())
                g = nimm();
        // Must come after the plain assignments above, as it may overwrite zerhackRaster,
        // zeitRolle and glitchZahl. The uniform runs keep their sensible whole numbers, so that
        // the float fields alone are to blame for a failure there.
        for (auto f : zahlFelder)
            if (! alle && zufall() % 4 == 0)
                k.*f = wildeZahlen[zufall() % 5];
        for (auto f : rezeptFelder)
            if (ob())
                werte.*f = nimm();
        for (auto& n : werte.nachholen)
            if (ob())
                n = nimm();
        Rechenkontext kontext;
        kontext.rate = rate;
        juce::AudioBuffer<float> aus;
        // The run number doubles as copy index, so each run also draws from its own seed.
        kopieKette (kontext, q, k, werte, 1234u, 1, lauf, 60, aus, gene, alle ? wild[lauf] : 0.7f, nullptr);
        ASSERT_EQ (2, aus.getNumChannels()) << lauf;
        ASSERT_EQ (schichtLaenge, aus.getNumSamples()) << lauf;
        EXPECT_TRUE (testhilfe::alleEndlich (aus)) << lauf;
    }
}

// Pinned outputs: a deliberate change of the chain renews them with VORNA_GOLDEN_NEU=1.
TEST (EbenenrenderKette, PruefwerteFest)
{
    // The keys name the entries in the value file, so renaming a case changes what it is compared
    // with. References into a std::map stay valid while further cases are added, which the named
    // references below depend on.
    std::map<std::string, KopieRezept> faelle;
    faelle["anker"] = KopieRezept();
    auto& schleife = faelle["oktave_schleife"];
    schleife.aufgabe = 1;
    auto& rueck = faelle["rueck_delay_kurz"];
    rueck.aufgabe = 2;
    rueck.laengenArt = 0;
    rueck.kurzSchnitt = 0.6f;
    rueck.kurzAusblendeMs = 30.0f;
    rueck.bassWaechterHz = 120.0f;
    auto& gestreckt = faelle["gestreckt_anschlag"];
    gestreckt.strecken = true;
    // 2.5 takes two passes of about 1.58, so this case covers repeated stretching.
    gestreckt.streckFaktor = 2.5f;
    gestreckt.zeitRolle = 1;
    gestreckt.anschlagMs = 300.0f;
    gestreckt.anschlagBlendeMs = 40.0f;
    gestreckt.centTun = 12.0f;
    gestreckt.zutatOktave = 12;
    auto& voll = faelle["zerhackt_bewegt"]; // the drawing stages and the second half of the chain
    voll.zerhacken = true;
    voll.hackUmstellP = 0.5f;
    voll.hackSprungP = 0.3f;
    voll.glitchZahl = 1;
    voll.glitchArt = { 3, 0 };
    voll.gateAn = true;
    voll.gateRasterS = 0.125f;
    voll.gateMuster[1] = 0.25f;
    voll.delayAn = true;
    voll.delayMs = 180.0f;
    voll.delayFb = 0.5f;
    voll.delayMix = 0.3f;
    voll.fxAn[3] = true;
    voll.lfoAn = voll.panAn = voll.tremAn = true;
    voll.lage = 3;
    voll.versatzMs = 20.0f;
    voll.rolleHpHz = 120.0f;
    voll.rolleShelfDb = 3.0f;
    auto& koerner = faelle["wolke_gefaerbt"]; // granular copy, colouring, wah and ensemble
    koerner.aufgabe = 3;
    koerner.faerbStaerke = 1.0f;
    koerner.fxAn[1] = koerner.fxAn[2] = true;
    auto& schimmer = faelle["ohrenschmaus"]; // the EAR CANDY unit with its shifters
    schimmer.fxAn[0] = true;

    // One set of motor values for all cases: a change here can move several pinned values at once,
    // not just the loop case that uses the range.
    MotorWerte werte;
    werte.schleifeVonMin = 0.1f;
    werte.schleifeVonMax = 0.6f;
    const auto q = testhilfe::sinus (220.0, rate, 24000, 0.4f);
    testhilfe::Pruefwerte ist;
    // Copy index 2 is part of the pinned result, just like the source above and the seeds in
    // kette.
    for (const auto& [name, k] : faelle)
        ist[name] = kvo::audioPruefwert (kette (q, k, werte, 2));
    testhilfe::vergleichePruefwerte ("kopie_kette_pruefwerte.txt", ist);
}
} // namespace

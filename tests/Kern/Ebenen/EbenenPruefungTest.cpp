// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EbenenPruefung.h"

#include "Kern/Ebenen/Messen.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using namespace kvo::rek;

// Checks the two judges of rendered sound: pruefeEbene, which measures a whole layer, and
// urteilText, which judges a single copy. Synthetic tones, bursts, clicks and noise go in through
// the wrappers pruefe and urteile, or directly where a previous layer, an original or another rate
// matters. The expectations cover the guard flags, the joined text of fired guards, the summed
// penalty and the raw measures, and they hold the limits in MotorWerte against values just inside
// and outside. Where a limit depends on a measured strength, the test measures first and derives
// the limit from it. Hostile input such as NaN limits, rates or samples must still give finite
// results.
constexpr double rate = 48000.0;
constexpr double nanD = std::numeric_limits<double>::quiet_NaN();
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();

// A steady tone of the given partials (Hz, amplitude) with 10 ms fades, so the edges do not click.
juce::AudioBuffer<float> ton (const std::vector<std::pair<double, double>>& teile, double sekunden = 2.0)
{
    // Rounded rather than truncated, so a duration whose product falls a hair below a whole number
    // does not lose a sample.
    const int n = static_cast<int> (std::lround (sekunden * rate));
    const int blende = static_cast<int> (0.01 * rate);
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        double x = 0.0;
        for (const auto& [f, a] : teile)
            x += a * std::sin (2.0 * juce::MathConstants<double>::pi * f * i / rate);
        // The ramp is 480 samples long at each end and the smallest factor wins, so the first and
        // the last sample are exactly 0. Sample 240 is at half level. The tone must be longer than
        // one sample, and the partials are summed without any clamp, so their amplitudes have to
        // leave headroom.
        x *= std::min ({ 1.0, static_cast<double> (i) / blende, static_cast<double> (n - 1 - i) / blende });
        for (int k = 0; k < 2; ++k)
            b.setSample (k, i, static_cast<float> (x));
    }
    return b;
}

// A 220 Hz tone whose active RMS sits at lautZiel (0.16), shifted by pegelDb.
juce::AudioBuffer<float> grundton (double pegelDb = 0.0)
{
    // A sine's RMS is its peak divided by the square root of 2, so the peak for 0.16 is about
    // 0.226. At -7 dB it becomes about 0.101.
    const double a = 0.16 * std::sqrt (2.0) * std::pow (10.0, pegelDb / 20.0);
    return ton ({ { 220.0, a } });
}

// Stands for no previous layer and no original. With it the comparison guards stay quiet and guete
// remains 0.
const juce::AudioBuffer<float> leer;

// Judges a layer on its own, with no neighbours and no stored bands. Without a plan there are no
// error points and no click allowance, so tests of either must pass one.
EbenenErgebnis pruefe (const juce::AudioBuffer<float>& ebene, const MotorWerte& werte = {},
                       const EbenenPlan* plan = nullptr, double grundHz = 220.0)
{
    return pruefeEbene (rate, ebene, leer, leer, 0.0, werte, grundHz, nullptr, plan);
}

// Adds to the sample instead of replacing it, so the jump against its neighbours is about hoehe
// wherever the tone happens to stand.
void mitKnack (juce::AudioBuffer<float>& b, int stelle, float hoehe)
{
    for (int k = 0; k < b.getNumChannels(); ++k)
        b.setSample (k, stelle, b.getSample (k, stelle) + hoehe);
}

// Lists the floating-point measures by hand, so a new one in EbenenErgebnis is covered only once
// it is added here. The band values are checked separately because their number varies: the list
// is empty when nothing was measured.
bool alleEndlich (const EbenenErgebnis& e)
{
    bool ok = std::isfinite (e.strafe) && std::isfinite (e.guete);
    for (const double v : { e.klarheit, e.centDaneben, e.kontrast, e.resonanz, e.klickSpitzeDb, e.spitzeDb,
                            e.rauschen, e.einsatzMs, e.anstiegMs, e.quinteUeberGrundtonDb, e.grundtonAnteil,
                            e.abstandVorige, e.abstandOriginal, e.aktivAnteil, e.effektiv, e.ueberZehntelMs,
                            e.anschlagBeginnMs, e.effektivAktiv, e.pegelZuZielDb, e.obenAnteil, e.senkeMs })
        ok = ok && std::isfinite (v);
    for (const double v : e.baender)
        ok = ok && std::isfinite (v);
    return ok;
}
} // namespace

// Too few samples or no channels end the judgement before any measure. The values expected here
// are the start values that mean "not measured", such as -1 for fehlerpunkte and einsatzMs and
// -200 for the fifth, and must not be confused with a clean verdict, which has the text "sauber".
TEST (EbenenPruefung, UnterVierundsechzigProbenBleibtDerStartwert)
{
    for (const auto& kurz : { juce::AudioBuffer<float> (2, 63), juce::AudioBuffer<float> (0, 1000), leer })
    {
        const auto e = pruefe (kurz);
        EXPECT_TRUE (e.waechter.isEmpty());
        EXPECT_EQ (e.strafe, 0.0f);
        EXPECT_TRUE (e.baender.empty());
        EXPECT_EQ (e.fehlerpunkte, -1);
        EXPECT_EQ (e.einsatzMs, -1.0);
        EXPECT_EQ (e.quinteUeberGrundtonDb, -200.0);
        EXPECT_FALSE (e.wacheStumm);
    }
    // From 64 samples on every measure runs: the silent stub is judged.
    const auto e = pruefe (testhilfe::stille (64));
    EXPECT_EQ (e.baender.size(), 10u);
    EXPECT_TRUE (e.wacheStumm);
    EXPECT_EQ (e.spitzeDb, -100.0);
}

TEST (EbenenPruefung, SaubererTonBestehtJedeWache)
{
    EbenenPlan plan;
    // Layer 2 lies within the range that counts error points, so fehlerpunkte must leave its start
    // value of -1.
    plan.ebene = 2;
    plan.kopien.resize (3);
    const auto e = pruefe (grundton(), {}, &plan);
    EXPECT_EQ (e.waechter, "sauber");
    EXPECT_EQ (e.strafe, 0.0f);
    for (const bool f : { e.wacheStumm, e.wacheZuLeise, e.wacheTonal, e.wacheSenke, e.wacheOben, e.wacheMatsch,
                          e.wacheResonanz, e.wacheKlick, e.wacheGrundton, e.wacheSchief, e.wacheAnders,
                          e.wacheWeiter })
        EXPECT_FALSE (f);
    EXPECT_NEAR (e.pegelZuZielDb, 0.0, 0.1);
    // The expected peak is about -12.9 dB, the level of 0.226.
    EXPECT_NEAR (e.spitzeDb, 20.0 * std::log10 (0.16 * std::sqrt (2.0)), 0.05);
    // The two 10 ms fades make up 1 percent of the two seconds, hence the tolerance of 0.02.
    EXPECT_NEAR (e.aktivAnteil, 1.0, 0.02);
    EXPECT_GT (e.klarheit, 0.9);
    EXPECT_GE (e.fehlerpunkte, 0);
    EXPECT_LE (e.fehlerpunkte, 6);
    EXPECT_GT (e.grundtonAnteil, 0.5);
    EXPECT_LT (e.quinteUeberGrundtonDb, -20.0);
    EXPECT_EQ (e.obenAnteil, -1.0);  // its guard is off at the factory
    EXPECT_EQ (e.klick, 0);
    EXPECT_EQ (e.guete, 0.0f);
    EXPECT_TRUE (alleEndlich (e));
}

// The penalty of 9 is 6 for "stumm" plus 3 for "tonal". The loudness guard stays out of it, so
// silence is not punished a second time for being too quiet.
TEST (EbenenPruefung, StilleFeuertStummUndTonalNieVielZuLeise)
{
    const auto e = pruefe (testhilfe::stille (96000));
    EXPECT_EQ (e.waechter, "stumm+tonal");
    EXPECT_TRUE (e.wacheStumm);
    EXPECT_TRUE (e.wacheTonal);
    EXPECT_FALSE (e.wacheZuLeise);
    EXPECT_EQ (e.pegelZuZielDb, 0.0);  // guard 2 did not run
    EXPECT_EQ (e.strafe, 9.0f);
}

// A negative or NaN penalty counts as 0 and cannot lower the sum: 6 + 3 gives 9, while -5, NaN and
// 0 all leave the 3 of the tonal guard. The guard's name stays in the text even when its penalty
// is 0.
TEST (EbenenPruefung, StrafenZaehlenMindestensNull)
{
    struct Fall
    {
        float strafeStumm;
        float erwartet;
    };
    for (const auto& f : { Fall { 6.0f, 9.0f }, Fall { -5.0f, 3.0f }, Fall { nanF, 3.0f }, Fall { 0.0f, 3.0f } })
    {
        MotorWerte w;
        w.strafeStumm = f.strafeStumm;
        const auto e = pruefe (testhilfe::stille (96000), w);
        EXPECT_EQ (e.waechter, "stumm+tonal") << f.strafeStumm;
        EXPECT_EQ (e.strafe, f.erwartet) << f.strafeStumm;
    }
}

// The distance to the target is measured in all three cases; the switch decides only whether the
// guard fires. A value of 0.5 does not count as on.
TEST (EbenenPruefung, VielZuLeiseHaengtAmLautheitsSchalter)
{
    const auto leise = grundton (-7.0);
    struct Fall
    {
        float lautEbeneAn;
        bool feuert;
    };
    for (const auto& f : { Fall { 1.0f, true }, Fall { 0.0f, false }, Fall { 0.5f, false } })
    {
        MotorWerte w;
        w.lautEbeneAn = f.lautEbeneAn;
        const auto e = pruefe (leise, w);
        EXPECT_NEAR (e.pegelZuZielDb, -7.0, 0.1);
        EXPECT_EQ (e.wacheZuLeise, f.feuert) << f.lautEbeneAn;
        EXPECT_EQ (e.waechter, f.feuert ? "viel zu leise" : "sauber") << f.lautEbeneAn;
        EXPECT_EQ (e.strafe, f.feuert ? 6.0f : 0.0f);
    }
}

TEST (EbenenPruefung, ZerhackteTeileDuerfenLauterKnacken)
{
    auto b = grundton();
    mitKnack (b, 40000, 0.6f);
    // The click's strength is measured first, so the limits below follow from it and not from a
    // fixed figure that would shift with the detector.
    const double staerke = pruefe (b).klickSpitzeDb;
    ASSERT_GT (staerke, 20.0);

    // The click stands 10 dB over the limit: only the chopped allowance (15 dB) lets it pass.
    struct Fall
    {
        const char* was;
        bool zerhacken;
        int glitchZahl;
        float klickGlitchDb;
        bool mitPlan;
        bool feuert;
    };
    const Fall faelle[] = {
        { "ohne Hacken", false, 0, 15.0f, true, true },
        { "zerhackt", true, 0, 15.0f, true, false },
        { "mit Glitch", false, 2, 15.0f, true, false },
        { "negative Zugabe zaehlt 0", true, 0, -15.0f, true, true },
        { "ohne Plan keine Zugabe", true, 0, 15.0f, false, true },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        // The limit becomes staerke - 10, so the click breaks it. An allowance of 15 raises the
        // limit to staerke + 5 and lets the click pass.
        w.klickGrenze = static_cast<float> (staerke - 10.0);
        w.klickGlitchDb = f.klickGlitchDb;
        EbenenPlan plan;
        plan.kopien.resize (3);
        // Only one copy of the three carries the mark, so a single chopped or glitched copy is
        // enough to grant the allowance to the whole layer.
        plan.kopien[1].zerhacken = f.zerhacken;
        plan.kopien[2].glitchZahl = f.glitchZahl;
        const auto e = pruefe (b, w, f.mitPlan ? &plan : nullptr);
        EXPECT_EQ (e.wacheKlick, f.feuert) << f.was;
        EXPECT_EQ (e.waechter, f.feuert ? "klick" : "sauber") << f.was;
        // The click is still counted when the allowance keeps the guard from firing.
        EXPECT_GE (e.klick, 1) << f.was;
    }
}

// Points are counted for layers from 1 up to and including fpBisEbene, given a plan and the
// switch. With a limit of 8, layers 1 and 8 are counted while 0 and 9 are not; a NaN limit counts
// no layer. A value of -1 means not counted, as opposed to 0 points.
TEST (EbenenPruefung, FehlerpunkteNurBisZurGrenzEbene)
{
    struct Fall
    {
        int ebene;
        float fpBisEbene;
        float fehlerWacheAn;
        bool mitPlan;
        bool gezaehlt;
    };
    const Fall faelle[] = {
        { 9, 8.0f, 1.0f, true, false }, { 8, 8.0f, 1.0f, true, true },  { 1, 8.0f, 1.0f, true, true },
        { 0, 8.0f, 1.0f, true, false }, { 3, 8.0f, 0.0f, true, false }, { 3, 8.0f, 1.0f, false, false },
        { 3, nanF, 1.0f, true, false },
    };
    const auto b = grundton();
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.fpBisEbene = f.fpBisEbene;
        w.fehlerWacheAn = f.fehlerWacheAn;
        EbenenPlan plan;
        plan.ebene = f.ebene;
        const auto e = pruefe (b, w, f.mitPlan ? &plan : nullptr);
        if (f.gezaehlt)
        {
            EXPECT_GE (e.fehlerpunkte, 0) << f.ebene;
            EXPECT_LE (e.fehlerpunkte, 6) << f.ebene;
        }
        else
            EXPECT_EQ (e.fehlerpunkte, -1) << f.ebene;
    }

    // Limits that every measure breaks score all six; limits none breaks score none.
    MotorWerte w;
    // The directions differ: fpResonanz and fpKlarheit are lower limits, broken by smaller values,
    // and the other four are upper limits, broken by larger ones. That is why the extremes below
    // have mixed signs.
    w.fpKrestDb = -100.0f;
    w.fpResonanz = 1000.0f;
    w.fpKlarheit = 2.0f;
    w.fpKontrast = -1.0f;
    w.fpEinsatzMs = -1.0f;
    w.fpRauschen = -1.0f;
    EbenenPlan plan;
    plan.ebene = 2;
    EXPECT_EQ (pruefe (b, w, &plan).fehlerpunkte, 6);
    w.fpKrestDb = 100.0f;
    w.fpResonanz = -1000.0f;
    w.fpKlarheit = -1.0f;
    w.fpKontrast = 1000.0f;
    w.fpEinsatzMs = 1e6f;
    w.fpRauschen = 2.0f;
    EXPECT_EQ (pruefe (b, w, &plan).fehlerpunkte, 0);
}

TEST (EbenenPruefung, GueteDeckeltDenAbstandZurVorigen)
{
    const auto b = grundton();
    const auto original = ton ({ { 220.0, 0.1 }, { 660.0, 0.1 }, { 1760.0, 0.05 } });
    // The first run supplies the layer's own bands and its distance to the original. The cases
    // below are built from both, so they do not depend on absolute spectrum values.
    const auto basis = pruefeEbene (rate, b, leer, original, 0.0, {}, 220.0, nullptr, nullptr);
    ASSERT_EQ (basis.baender.size(), 10u);
    ASSERT_GT (basis.abstandOriginal, 0.5);

    // Stored bands of the previous layer that differ in shape by exactly d dB.
    const auto vorigeMit = [&basis] (double d) {
        auto v = basis.baender;
        // Ten bands alternate between +d and -d, five each, so the mean level does not change and
        // the difference is pure shape. For d = 3 the distance is therefore 3, whatever overall
        // level is taken out.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] += (i % 2 == 0 ? d : -d);
        return v;
    };
    const auto vorige = testhilfe::rauschen (3, 4096);  // only its length counts when bands are given
    struct Fall
    {
        double abstand;
        double vorigeAbstandOriginal;
        bool anders;
        bool weiter;
    };
    const Fall faelle[] = {
        { 3.0, 0.0, false, false },
        { 1.0, 0.0, false, false },
        { 0.25, 0.0, true, false },
        { 3.0, basis.abstandOriginal + 1.0, false, true },
        { 3.0, basis.abstandOriginal + 0.05, false, false },
    };
    for (const auto& f : faelle)
    {
        const auto baender = vorigeMit (f.abstand);
        const auto e = pruefeEbene (rate, b, vorige, original, f.vorigeAbstandOriginal, {}, 220.0, &baender, nullptr);
        EXPECT_NEAR (e.abstandVorige, f.abstand, 1e-9);
        EXPECT_EQ (e.abstandOriginal, basis.abstandOriginal);
        // The distance to the previous layer counts for at most 1.5: with 3.0 it adds 1.5, with
        // 0.25 just 0.25. The distance to the original is added in full.
        EXPECT_EQ (e.guete, static_cast<float> (std::min (1.5, e.abstandVorige) + e.abstandOriginal));
        EXPECT_EQ (e.wacheAnders, f.anders) << f.abstand;
        // Fires when the previous layer was clearly further from the original, here by 1.0, while
        // a lead of 0.05 is tolerated.
        EXPECT_EQ (e.wacheWeiter, f.weiter) << f.vorigeAbstandOriginal;
    }

    // Bands that are not ten values are measured from the previous layer itself.
    const std::vector<double> falsch (9, 0.0);
    // Nine values are rejected and the bands are measured from the buffer instead. As that is the
    // layer itself, the distance is 0 and "anders" fires alone with its penalty of 1.
    const auto selbst = pruefeEbene (rate, b, b, leer, 0.0, {}, 220.0, &falsch, nullptr);
    EXPECT_NEAR (selbst.abstandVorige, 0.0, 1e-9);
    EXPECT_TRUE (selbst.wacheAnders);
    EXPECT_EQ (selbst.waechter, "anders");
    EXPECT_EQ (selbst.strafe, 1.0f);
}

TEST (EbenenPruefung, NurFehlenderGrundtonGibtWenigGrundton)
{
    // The fifth harmonic carries the sound; the root itself is 26 dB down.
    const auto b = ton ({ { 1100.0, 0.22 }, { 220.0, 0.011 } });
    // The root has a twentieth of the harmonic's amplitude. The harmonic's RMS of about 0.156 is
    // close to the target of 0.16, so the loudness guard does not fire and the text names one
    // guard only.
    const auto e = pruefe (b);
    EXPECT_LT (e.grundtonAnteil, 0.3);
    EXPECT_TRUE (e.wacheGrundton);
    EXPECT_EQ (e.waechter, "wenig Grundton");
    EXPECT_EQ (e.strafe, 6.0f);

    // Without a root nothing of it is measured.
    const auto ohne = pruefe (b, {}, nullptr, 0.0);
    // A root of 0 leaves the neutral share of 1, which no minimum share can fault.
    EXPECT_EQ (ohne.grundtonAnteil, 1.0);
    EXPECT_EQ (ohne.quinteUeberGrundtonDb, -200.0);
    EXPECT_FALSE (ohne.wacheGrundton);
}

TEST (EbenenPruefung, FeindlicheEingabenBleibenEndlich)
{
    const auto b = grundton();
    MotorWerte unsinn;
    for (float* f : { &unsinn.lautZiel, &unsinn.zuLeiseAbDb, &unsinn.tonalKlarheit, &unsinn.tonalCent,
                      &unsinn.klickGrenze, &unsinn.klickGlitchDb, &unsinn.knackDb, &unsinn.knackAbsDb,
                      &unsinn.grundtonMin, &unsinn.schiefGrenzeDb, &unsinn.andersMin, &unsinn.weiterMinus,
                      &unsinn.stummAnteilMin, &unsinn.stummEffMin, &unsinn.strafeTonal, &unsinn.strafeKlick,
                      &unsinn.matschGrenze, &unsinn.resonanzGrenzeDb, &unsinn.fpKrestDb })
        *f = nanF;
    // These two guards are switched on so that their measures take part as well; at the factory
    // obenAnteil, for one, is not measured.
    unsinn.senkeWacheAn = 1.0f;
    unsinn.obenWacheAn = 1.0f;
    MotorWerte ganzNan;
    const std::vector<float> woerter (sizeof (MotorWerte) / sizeof (float), nanF);
    // Fills the whole object with NaN words. This relies on MotorWerte being trivially copyable
    // and made of float-sized words, since the copy length is the size of the object.
    std::memcpy (static_cast<void*> (&ganzNan), woerter.data(), sizeof (MotorWerte));

    const auto kaputt = testhilfe::mitNichtEndlichen (b);
    const juce::AudioBuffer<float> keineKanaele (0, 5000);
    // The members are references, so the table must name objects that outlive the loop, not
    // temporaries.
    struct Fall
    {
        const char* was;
        const juce::AudioBuffer<float>& ebene;
        const juce::AudioBuffer<float>& vorige;
        const MotorWerte& werte;
        double rate;
        double grundHz;
    };
    const MotorWerte werk;
    const Fall faelle[] = {
        { "NaN-Proben", kaputt, kaputt, werk, rate, 220.0 },
        { "NaN-Schwellen", b, b, unsinn, rate, 220.0 },
        { "alles NaN", b, b, ganzNan, rate, 220.0 },
        { "Rate NaN", b, b, werk, nanD, 220.0 },
        { "Rate 0", b, b, werk, 0.0, 220.0 },
        { "Grundton NaN", b, b, werk, rate, nanD },
        { "Vorige ohne Kanaele", b, keineKanaele, werk, rate, 220.0 },
    };
    for (const auto& f : faelle)
    {
        // The previous layer also serves as the original, and its stored distance is NaN in every
        // case, so the comparison guards get bad input too.
        const auto e = pruefeEbene (f.rate, f.ebene, f.vorige, f.vorige, nanD, f.werte, f.grundHz, nullptr, nullptr);
        EXPECT_TRUE (alleEndlich (e)) << f.was;
        // A non-empty text shows that the layer was judged and did not merely leave by the early
        // exit.
        EXPECT_TRUE (e.waechter.isNotEmpty()) << f.was;
    }

    // Non-finite samples are judged as the zeros they become.
    const auto roh = pruefe (kaputt);
    auto bereinigt = kaputt;
    kvo::ersetzeNichtEndliche (bereinigt);
    const auto sauber = pruefe (bereinigt);
    EXPECT_EQ (roh.waechter, sauber.waechter);
    EXPECT_EQ (roh.spitzeDb, sauber.spitzeDb);
    EXPECT_EQ (roh.strafe, sauber.strafe);
}

//==============================================================================

namespace
{
// The level is handed in by the caller and not measured from the copy, so a test can choose sound
// and level independently.
KopieUrteil urteile (const juce::AudioBuffer<float>& kopie, const KopieRezept& rezept = {},
                     const MotorWerte& werte = {}, double pegelDb = 0.0)
{
    return urteilText (rate, kopie, rezept, werte, pegelDb);
}

// A 1 s copy with a tone burst of the given length after a quarter second of silence.
juce::AudioBuffer<float> stoss (double sekunden)
{
    auto b = testhilfe::stille (48000);
    const auto t = ton ({ { 220.0, 0.3 } }, sekunden);
    // The burst starts at 12000, which leaves 36000 samples: sekunden may be at most 0.75, or the
    // copy would run past the end of the buffer.
    for (int k = 0; k < 2; ++k)
        b.copyFrom (k, 12000, t, k, 0, t.getNumSamples());
    return b;
}
} // namespace

// With zeitRolle 1 the verdict stays at its start values, even for silence, noise or an empty
// buffer. The level of -60 is not taken over either. The other roles tested are judged, as
// geprueft shows.
TEST (EbenenPruefungKopie, AnschlagKopienWerdenNichtBeurteilt)
{
    KopieRezept anschlag;
    anschlag.zeitRolle = 1;
    for (const auto& b : { testhilfe::stille (48000), testhilfe::rauschen (1, 48000), leer })
    {
        const auto u = urteile (b, anschlag, {}, -60.0);
        EXPECT_FALSE (u.geprueft);
        EXPECT_TRUE (u.text.isEmpty());
        EXPECT_EQ (u.strafe, 0.0f);
        EXPECT_EQ (u.aktivS, 0.0);
        EXPECT_EQ (u.pegelDb, 0.0);
    }
    for (const int rolle : { 0, 2, 3 })
    {
        KopieRezept r;
        r.zeitRolle = rolle;
        EXPECT_TRUE (urteile (testhilfe::stille (48000), r).geprueft) << rolle;
    }
}

// Less than 0.25 s of active sound ends the verdict early with a penalty of 4. A low level is
// still named in the text but adds nothing: 4 remains, not 4 + 2. From 0.6 s of sound on, the
// level alone costs 2.
TEST (EbenenPruefungKopie, FastStillKuerztDasUrteilAb)
{
    struct Fall
    {
        double sekunden;
        double pegelDb;
        const char* text;
        float strafe;
    };
    const Fall faelle[] = {
        { 0.2, -40.0, "fast still + zu leise", 4.0f },
        { 0.2, -20.0, "fast still", 4.0f },
        { 0.0, 0.0, "fast still", 4.0f },
        { 0.6, 0.0, "", 0.0f },
        { 0.6, -40.0, "zu leise", 2.0f },
    };
    for (const auto& f : faelle)
    {
        const auto u = urteile (f.sekunden > 0.0 ? stoss (f.sekunden) : testhilfe::stille (48000), {}, {}, f.pegelDb);
        EXPECT_TRUE (u.geprueft);
        EXPECT_EQ (u.text, f.text) << f.sekunden << " s, " << f.pegelDb << " dB";
        EXPECT_FLOAT_EQ (u.strafe, f.strafe) << f.sekunden;
        EXPECT_EQ (u.pegelDb, f.pegelDb);
        if (f.sekunden < 0.25)
        {
            EXPECT_LT (u.aktivS, 0.25);
            EXPECT_EQ (u.rauschen, 0.0);  // nothing else was measured
            EXPECT_EQ (u.klarheit, 0.0);
        }
        else
            EXPECT_GT (u.klarheit, 0.9);
    }
}

TEST (EbenenPruefungKopie, RauschenReihtSeinePunkte)
{
    const auto u = urteile (testhilfe::rauschen (9, 96000, 0.3f), {}, {}, -35.0);
    ASSERT_GT (u.rauschen, 0.15);
    ASSERT_LT (u.kontrast, 5.0);
    ASSERT_LT (u.klarheit, 0.5);
    EXPECT_EQ (u.text, "Rauschen + Matsch + kein Grundton + zu leise");
    // Noise and missing clarity cost a base plus a share of the excess, mud and low level a fixed
    // amount. With rauschen 0.45 and klarheit 0.1 that would be 5 + 1.5 + 2.6 + 2 = 11.1.
    const float erwartet = (static_cast<float> (u.rauschen - 0.15f) * 10.0f + 2.0f) + 1.5f
                           + (static_cast<float> (0.5f - u.klarheit) * 4.0f + 1.0f) + 2.0f;
    EXPECT_FLOAT_EQ (u.strafe, erwartet);
}

TEST (EbenenPruefungKopie, KnackserMitZugabeFuerZerhackteTeile)
{
    auto b = ton ({ { 220.0, 0.3 } }, 1.0);
    for (const int stelle : { 10000, 20000, 30000 })
        mitKnack (b, stelle, 0.5f);
    // Finds the strengths of the three clicks, from which both limits are derived. The count is
    // asserted first because the minimum and maximum below mean nothing without it.
    const auto alle = mess::knackser (b, rate, 0.0, -30.0);
    ASSERT_EQ (alle.size(), 3u);
    float schwach = 1e9f, stark = -1e9f;
    for (const auto& k : alle)
    {
        schwach = std::min (schwach, k.ueberUmgebungDb);
        stark = std::max (stark, k.ueberUmgebungDb);
    }

    MotorWerte w;
    // With clicks of 30 to 32 dB, knackDb would be 25 and find all three. The allowance of 12
    // raises it to 37 for a chopped copy, 5 dB above the strongest, so none remains.
    w.knackDb = schwach - 5.0f;
    w.klickGlitchDb = stark - schwach + 10.0f;
    const auto ohne = urteile (b, {}, w);
    EXPECT_EQ (ohne.knackser, 3);
    EXPECT_EQ (ohne.text, "Knackser");
    // Each click costs 0.2 on top of a base of 1, which makes 1.6 for three.
    EXPECT_FLOAT_EQ (ohne.strafe, 3 * 0.2f + 1.0f);

    KopieRezept zerhackt;
    zerhackt.zerhacken = true;
    const auto mit = urteile (b, zerhackt, w);
    EXPECT_EQ (mit.knackser, 0);
    EXPECT_TRUE (mit.text.isEmpty());

    // The allowed count is rounded half away from zero: 2.5 allows three.
    for (const auto& [erlaubt, feuert] :
         { std::pair { 2.5f, false }, std::pair { 2.4f, true }, std::pair { nanF, false } })
    {
        // Three clicks are present: 2.5 rounds to 3 and allows them, 2.4 rounds to 2 and does not.
        // With NaN the verdict does not fire.
        w.knackMaxN = erlaubt;
        EXPECT_EQ (urteile (b, {}, w).text == "Knackser", feuert) << erlaubt;
    }
}

TEST (EbenenPruefungKopie, FeindlicheEingabenBleibenEndlich)
{
    MotorWerte unsinn;
    for (float* f : { &unsinn.dauerMinS, &unsinn.pegelMinDb, &unsinn.rauschMax, &unsinn.matschKontrast,
                      &unsinn.matschRausch, &unsinn.knackDb, &unsinn.knackAbsDb, &unsinn.klarMin,
                      &unsinn.klickGlitchDb })
        *f = nanF;
    const auto b = testhilfe::mitNichtEndlichen (ton ({ { 220.0, 0.3 } }, 1.0));
    struct Fall
    {
        const MotorWerte& werte;
        double pegelDb;
        double rate;
    };
    const MotorWerte werk;
    // One bad input per case, a NaN level, NaN limits or a NaN rate, each on top of a copy that
    // already holds non-finite samples.
    for (const auto& f : { Fall { werk, nanD, rate }, Fall { unsinn, 0.0, rate }, Fall { werk, 0.0, nanD } })
    {
        const auto u = urteilText (f.rate, b, {}, f.werte, f.pegelDb);
        EXPECT_TRUE (std::isfinite (u.strafe));
        EXPECT_TRUE (std::isfinite (u.rauschen) && std::isfinite (u.kontrast) && std::isfinite (u.klarheit));
        EXPECT_GE (u.knackser, 0);
    }
    // Non-finite samples must not change the wording: the damaged tone gets the same text as the
    // intact one.
    EXPECT_EQ (urteile (b).text, urteile (ton ({ { 220.0, 0.3 } }, 1.0)).text);
}

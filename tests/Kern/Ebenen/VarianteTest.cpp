// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Ebenen/KernReserve.h"
#include "Kern/Ebenen/Variante.h"
#include "support/Messung.h"
#include "support/Testsignale.h"
#include "Rechenstand.h"

namespace
{
using namespace kvo::rek;
using Puffer = juce::AudioBuffer<float>;
using rechenstand::kontextMit;

// Renders and checks the copies of a layer at 48 kHz. Single steps come first (trimming a copy to
// its cost budget, replacing silent copies, judging a level), then whole runs through
// rechneVariante. A run takes one-shots, a recipe and either a given plan or none; when it
// completes, it hands back the plan, the mixed sound, and one part and one verdict per copy.
// Copies, parts and verdicts belong together by index. Runs are repeated with one and eight
// threads, which must not change a bit, and with another seed, which must change the copies that
// draw.
constexpr double rate = 48000.0;
using kvo::rek::effekt::kreuzen, kvo::rek::effekt::earCandy, kvo::rek::effekt::ensemble;

// Each case puts one recipe into copy 1 and states what kuerzeNachBudget leaves of it. kreuzen is
// the first effect to go: at 600 ms the 786 ms recipe loses just that one. At 100 ms all three
// effects go and factor 3 becomes 2.
TEST (VarianteBudget, TeuersteKopieVerliertEinsNachDemAnderen)
{
    const struct
    {
        const char* name;
        // In milliseconds. 0 means no limit, as the last case shows: all effects stay, and so does
        // factor 6.
        float budget;
        bool kreuz, ear, ens, strecken;
        // A factor is lowered to 2 at the least, with a small tolerance above it: 2.0005 stays as
        // it is, while 2.002 under the same 300 ms budget is pulled down to 2.0.
        float faktor;
        bool kreuzDanach, earDanach, ensDanach;
        float faktorDanach;
    } faelle[] {
        { "786 ms verliert KREUZEN", 600.0f, true, true, true, false, 1.0f, false, true, true, 1.0f },
        { "Faktor 6 wird 2", 600.0f, false, false, false, true, 6.0f, false, false, false, 2.0f },
        { "2.0005 bleibt", 300.0f, false, false, false, true, 2.0005f, false, false, false, 2.0005f },
        { "2.002 wird 2", 300.0f, false, false, false, true, 2.002f, false, false, false, 2.0f },
        { "alles weg", 100.0f, true, true, true, true, 3.0f, false, false, false, 2.0f },
        { "kein Budget", 0.0f, true, true, true, true, 6.0f, true, true, true, 6.0f },
    };
    for (const auto& f : faelle)
    {
        MotorWerte werte;
        werte.budgetKopieMs = f.budget;
        EbenenPlan plan;
        plan.kopien.resize (2);
        // Taken after the resize, because a later growth of the vector would leave the reference
        // dangling.
        auto& k = plan.kopien[1];
        k.fxAn[kreuzen] = f.kreuz;
        k.fxAn[earCandy] = f.ear;
        k.fxAn[ensemble] = f.ens;
        k.strecken = f.strecken;
        k.streckFaktor = f.faktor;
        kuerzeNachBudget (plan, werte);
        EXPECT_EQ (f.kreuzDanach, k.fxAn[kreuzen]) << f.name;
        EXPECT_EQ (f.earDanach, k.fxAn[earCandy]) << f.name;
        EXPECT_EQ (f.ensDanach, k.fxAn[ensemble]) << f.name;
        EXPECT_EQ (f.faktorDanach, k.streckFaktor) << f.name;
    }
    KopieRezept teuer;
    teuer.fxAn = { true, true, false, false, true };
    // The cost is a sum of whole numbers, so it can be compared exactly: 786 = 48 + 294 + 372 +
    // 72, four terms of the longer sum below. Colouring, stretch and task together add the other
    // 324 + 39 + 732 = 1095, which makes 1881.
    EXPECT_EQ (786.0, kopieKostenMs (teuer));
    teuer.faerbung[1] = true;
    teuer.strecken = true;
    teuer.streckFaktor = 2.0f;
    teuer.aufgabe = 5;
    EXPECT_EQ (48.0 + 324.0 + 294.0 + 372.0 + 72.0 + 39.0 + 732.0, kopieKostenMs (teuer));

    // A muted copy costs nothing and keeps its effects.
    MotorWerte werte;
    EbenenPlan plan;
    plan.kopien.resize (1);
    plan.kopien[0].fxAn[kreuzen] = true;
    plan.kopien[0].fxAn[earCandy] = true;
    plan.kopien[0].stumm = true;
    kuerzeNachBudget (plan, werte);
    EXPECT_TRUE (plan.kopien[0].fxAn[kreuzen]);
}

// Plan and parts grow in step, so copy c and part c share an index. A positive level gives 100 ms
// of a 300 Hz sine, 30 whole periods, so level ratios between parts follow the given amplitudes
// directly. The verdict list stays empty.
FertigeEbene ebeneMitTeilen (const std::vector<float>& pegel)
{
    FertigeEbene l;
    for (std::size_t c = 0; c < pegel.size(); ++c)
    {
        l.plan.kopien.emplace_back();
        l.teile.push_back (pegel[c] > 0.0f ? testhilfe::sinus (300.0, rate, 4800, pegel[c]) : testhilfe::stille (4800));
    }
    return l;
}

// Copies 2 and 3 are silent. Copies 0 and 1 stand for slots 0 and 1, so of the three one-shots
// slot 2 is the least used and copy 2 gets it. With ersatzStummMax at 1 the second silent copy has
// to stay exactly as it was.
TEST (VarianteErsatz, StummeKopieLiestDenWenigstGenutztenOneShot)
{
    MotorWerte werte;
    werte.ersatzStummAn = 1.0f;
    // Copy 1 lies 20 log10(0.1 / 0.5), about -14 dB, under the loudest and thus inside the 30 dB,
    // so it counts as audible. Only the two parts of pure silence fall out.
    werte.ersatzStummDb = 30.0f;
    werte.ersatzStummMax = 1.0f;
    auto l = ebeneMitTeilen ({ 0.5f, 0.1f, 0.0f, 0.0f });
    auto& k = l.plan.kopien;
    // herkunft holds one bit per one-shot: slot 0 is 1, slot 1 is 2, slot 2 is 4. The replaced
    // copy therefore has to end up with 4u.
    k[0].herkunft = 1u;
    k[0].pegelDb = -3.0f;
    k[1].aufgabe = 3;
    k[1].herkunft = 2u;
    k[2].quelle = 1;
    k[2].elternteil = 2;
    k[2].lage = 5;
    k[2].aufgabe = 4;
    k[3].lage = 2;
    const auto vorher3 = k[3];

    EXPECT_EQ ((std::vector<int> { 2 }), ersetzeStumme (l, werte, 3));
    // The replaced copy turns into a plain reading of its one-shot: task 0, source 0, no parent
    // (-1), with the -3 dB that copy 0 has. Its lage of 5 is not touched.
    EXPECT_EQ (-3.0f, k[2].pegelDb);
    EXPECT_EQ (0, k[2].aufgabe);
    EXPECT_EQ (0, k[2].quelle);
    EXPECT_EQ (-1, k[2].elternteil);
    EXPECT_EQ (2, k[2].quellePlatz);
    EXPECT_EQ (4u, k[2].herkunft);
    EXPECT_EQ (5, k[2].lage);
    EXPECT_EQ (vorher3, k[3]);

    // The second silent copy takes the next least used one-shot: slot 1 (-14 dB under slot 0)
    // before slot 2, which the first replacement charged at 6 dB under the loudest.
    werte.ersatzStummMax = 2.0f;
    auto l2 = ebeneMitTeilen ({ 0.5f, 0.1f, 0.0f, 0.0f });
    l2.plan.kopien[0].herkunft = 1u;
    l2.plan.kopien[1].herkunft = 2u;
    EXPECT_EQ ((std::vector<int> { 2, 3 }), ersetzeStumme (l2, werte, 3));
    EXPECT_EQ (2, l2.plan.kopien[2].quellePlatz);
    EXPECT_EQ (1, l2.plan.kopien[3].quellePlatz);

    const struct
    {
        const char* name;
        float an;
        int oneShots;
        bool alleStumm;
    } ohne[] { { "aus", 0.0f, 3, false }, { "ein One-Shot", 1.0f, 1, false }, { "alle stumm", 1.0f, 3, true } };
    for (const auto& f : ohne)
    {
        werte.ersatzStummAn = f.an;
        auto l3 = ebeneMitTeilen ({ 0.5f, 0.0f });
        for (auto& kopie : l3.plan.kopien)
            kopie.stumm = f.alleStumm;
        // Copied after stumm is set, so the comparison covers just what ersetzeStumme does. Part 1
        // is silent in all three cases and would qualify; each case has one reason of its own that
        // must hold the replacement back.
        const auto plan = l3.plan;
        EXPECT_TRUE (ersetzeStumme (l3, werte, f.oneShots).empty()) << f.name;
        EXPECT_EQ (plan, l3.plan) << f.name;
    }
}

// The verdict's level is the part measured against what the copy has read. Copy 0 has 0.2 against
// one-shot 0 with 0.4: 20 log10(0.5) = -6.0206 dB. Copy 1 has 0.1 against the fallback one-shot,
// also 0.1: 0 dB. Measured against one-shot 0 it would show about -12 dB.
TEST (VarianteUrteil, PegelGegenDieQuelleMitRueckfall)
{
    MotorWerte werte;
    werte.rueckfallPlatzAn = 1.0f;
    const std::vector<Puffer> quellen { testhilfe::sinus (300.0, rate, 4800, 0.4f), testhilfe::sinus (300.0, rate, 4800, 0.1f) };
    FertigeEbene eltern;
    eltern.teile = { testhilfe::sinus (300.0, rate, 4800, 0.4f), testhilfe::stille (4800) };
    FertigeEbene l;
    l.plan.kopien.resize (2);
    l.plan.kopien[0].quellePlatz = 0;
    // Reads parent copy 1, which is silent: the render fell back to one-shot 1 % 2 = 1.
    l.plan.kopien[1].quelle = 1;
    l.plan.kopien[1].elternteil = 1;
    l.teile = { testhilfe::sinus (300.0, rate, 4800, 0.2f), testhilfe::sinus (300.0, rate, 4800, 0.1f) };
    // pruefeKopie fills the entry of its copy in this list, so the list needs its full size before
    // the first call.
    l.urteile.resize (2);
    Rechenkontext kontext;
    const Prueflauf lauf { l, quellen, eltern, werte, kontext };
    pruefeKopie (lauf, 0);
    pruefeKopie (lauf, 1);
    EXPECT_NEAR (-6.0206, l.urteile[0].pegelDb, 1e-3);
    EXPECT_NEAR (0.0, l.urteile[1].pegelDb, 1e-3);
}

// Copy 0 keeps the default recipe, and the other five each leave it in a different way. Copy 1
// with task 1 is the one whose result hangs on the seed; copy 0 must come out the same under any
// seed the tests use.
FertigeEbene vorgabePlan()
{
    FertigeEbene v;
    v.plan.kopien.resize (6);
    auto& k = v.plan.kopien;
    k[1].aufgabe = 1;
    k[1].quellePlatz = 1;
    k[2].rueckwaerts = true;
    k[3].laengenArt = 0;
    k[3].kurzSchnitt = 0.5f;
    k[4].bassWaechterHz = 150.0f;
    k[4].quellePlatz = 1;
    k[5].zeitRolle = 1;
    k[5].anschlagMs = 200.0f;
    return v;
}

// Holds still whatever the tests don't vary, among it an empty parent layer. Passing the address
// of vorgabe makes rechneVariante render that plan instead of planning its own. A test that wants
// other draws gives its own seed.
FertigeEbene rechne (const Rechenkontext& kontext, const MotorWerte& werte, const std::vector<Puffer>& quellen,
                     const FertigeEbene& vorgabe, std::int32_t saat = 1234)
{
    return rechneVariante (kontext, werte, quellen, FertigeEbene(), saat, 1, 0, 60, 120.0, Puffer(), 0, {}, &vorgabe,
                           0u, -1);
}

// a runs with one thread, b and c with eight. a against b shows that the thread count has no
// influence, b against c that two runs with the same threads don't differ by their timing. With
// hintergrundKerneFrei at 0 no cores are held back from the eight.
TEST (VarianteRechnung, BitgleichMitEinerUndAchtAufgaben)
{
    const std::vector<Puffer> quellen { testhilfe::rauschen (21, 12000, 0.3f), testhilfe::sinus (330.0, rate, 9000, 0.3f) };
    MotorWerte werte;
    werte.hintergrundKerneFrei = 0.0f;
    const auto vorgabe = vorgabePlan();
    Rechenkontext eins;
    eins.aufThread = true;
    eins.hardwareFaeden = 1;
    Rechenkontext acht = eins;
    acht.hardwareFaeden = 8;

    const auto a = rechne (eins, werte, quellen, vorgabe);
    const auto b = rechne (acht, werte, quellen, vorgabe);
    const auto c = rechne (acht, werte, quellen, vorgabe);
    // The reserve counts the threads in use for the whole process. Back at 0, the three runs have
    // returned whatever they took.
    EXPECT_EQ (0, KernReserve::belegt().load());
    EXPECT_EQ (1, a.plan.ebene);
    EXPECT_EQ (1234u, a.plan.saat);
    ASSERT_EQ (6u, a.teile.size());
    ASSERT_EQ (6u, a.urteile.size());
    // 288000 samples are 6 s at 48 kHz, so the mix doesn't take its length from the one-shots,
    // which have 12000 and 9000 samples.
    EXPECT_EQ (288000, a.klang.getNumSamples());
    EXPECT_GT (testhilfe::spitze (a.klang), 0.1f);
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (testhilfe::bitgleich (a.teile[i], b.teile[i])) << i;
        EXPECT_TRUE (testhilfe::bitgleich (b.teile[i], c.teile[i])) << i;
        EXPECT_TRUE (std::isfinite (a.urteile[i].pegelDb)) << i;
    }
    EXPECT_TRUE (testhilfe::bitgleich (a.klang, b.klang));

    // Another seed changes the drawn decisions of the loop copy only; seen on the parts once the
    // finishing's layer-wide gains, which follow every copy, are off.
    auto ohneEbenenPegel = werte;
    for (auto feld : { &MotorWerte::balanceAn, &MotorWerte::tragenAn, &MotorWerte::lautEbeneAn, &MotorWerte::startNetzAn })
        ohneEbenenPegel.*feld = 0.0f;
    // One thread, recipe and plan are the same for both runs, which leaves the seed, 1234 against
    // 77, as the only difference.
    const auto e = rechne (eins, ohneEbenenPegel, quellen, vorgabe);
    const auto d = rechne (eins, ohneEbenenPegel, quellen, vorgabe, 77);
    EXPECT_FALSE (testhilfe::bitgleich (e.teile[1], d.teile[1]));
    EXPECT_TRUE (testhilfe::bitgleich (e.teile[0], d.teile[0]));
}

// Slot 2 has 40 samples, less than 1 ms. Copy 0 already uses slot 0, so slot 1 is the free choice.
// Both settings of ersatzNurNeuAn have to pass the same checks.
TEST (VarianteRechnung, StummeKopieWirdNeuGerechnet)
{
    // Copy 1 reads a one-shot too short to render; the replacement gives it slot 1.
    const std::vector<Puffer> quellen { testhilfe::sinus (220.0, rate, 9000, 0.3f), testhilfe::sinus (330.0, rate, 9000, 0.3f),
                                        testhilfe::sinus (440.0, rate, 40) };
    for (const float nurNeu : { 0.0f, 1.0f })
    {
        MotorWerte werte;
        werte.ersatzStummAn = 1.0f;
        werte.ersatzNurNeuAn = nurNeu;
        FertigeEbene vorgabe;
        vorgabe.plan.kopien.resize (2);
        vorgabe.plan.kopien[0].herkunft = 1u;
        vorgabe.plan.kopien[1].quellePlatz = 2;
        vorgabe.plan.kopien[1].herkunft = 4u;
        Rechenkontext kontext;
        const auto l = rechne (kontext, werte, quellen, vorgabe);
        EXPECT_EQ (1, l.plan.kopien[1].quellePlatz) << nurNeu;
        ASSERT_EQ (2u, l.teile.size());
        EXPECT_GT (testhilfe::spitze (l.teile[1]), 0.1f) << nurNeu;
        // A mix louder than copy 0 alone shows that the newly computed copy reached the sum too
        // and not just the list of parts.
        EXPECT_GT (testhilfe::rms (l.klang), testhilfe::rms (l.teile[0])) << nurNeu;
    }
}

// The first three queries answer no and all later ones yes, so the run is stopped after it has
// begun. The empty verdict list then marks the layer as no result.
TEST (VarianteRechnung, HaltIstNieEinErgebnis)
{
    const std::vector<Puffer> quellen { testhilfe::sinus (220.0, rate, 9000, 0.3f) };
    Rechenkontext kontext;
    std::atomic<int> fragen { 0 }; // asked from the render tasks too
    kontext.stopAbfrage = [&] { return ++fragen > 3; };
    const auto l = rechne (kontext, MotorWerte(), quellen, vorgabePlan());
    EXPECT_TRUE (kontext.angehalten());
    EXPECT_TRUE (l.urteile.empty());
}

TEST (VarianteRechnung, OhneVorgabePlantDerPlaner)
{
    const std::vector<Puffer> quellen { testhilfe::sinus (220.0, rate, 24000, 0.3f) };
    MotorWerte werte;
    Rechenkontext kontext;
    kontext.hardwareFaeden = 4;
    // The null pointer leaves the planning to rechneVariante. The number of copies is up to the
    // planner, so the checks ask for at least one, with a part and a verdict for each.
    const auto l = rechneVariante (kontext, werte, quellen, FertigeEbene(), 1234, 1, 0, 57, 120.0, Puffer(), 0, {},
                                   nullptr, 0u, -1);
    ASSERT_FALSE (l.plan.kopien.empty());
    EXPECT_EQ (l.plan.kopien.size(), l.teile.size());
    EXPECT_EQ (l.plan.kopien.size(), l.urteile.size());
    EXPECT_EQ (288000, l.klang.getNumSamples());
    EXPECT_TRUE (testhilfe::alleEndlich (l.klang));
}
} // namespace

namespace
{
// Chop with rearrangement, glitch events, movement with echo (these draw), gate with pump (no
// draws); copies 4 and 5 are the same recipe on the same source at two indices.
FertigeEbene ziehendePlan()
{
    FertigeEbene v;
    v.plan.kopien.resize (6);
    auto& k = v.plan.kopien;
    k[0].zerhacken = true;
    k[0].zerhackRaster = 16;
    k[0].bpm = 120.0;
    k[0].hackUmstellP = 0.5f;
    k[0].hackRueckP = 0.3f;
    k[1].aufgabe = 7;
    k[1].glitchZahl = 2;
    k[1].glitchArt = { 0, 3 };
    k[1].quellePlatz = 1;
    k[2].lfoAn = k[2].panAn = k[2].tremAn = true;
    k[2].delayAn = true;
    k[2].delayMs = 250.0f;
    k[2].delayFb = 0.4f;
    k[2].delayMix = 0.3f;
    k[3].gateAn = true;
    // 0.125 s is a sixteenth at 120 BPM: 60 / 120 / 4.
    k[3].gateRasterS = 0.125f;
    for (std::size_t s = 0; s < k[3].gateMuster.size(); s += 2)
        k[3].gateMuster[s] = 0.2f;
    k[3].fxAn[3] = true;
    k[3].quellePlatz = 1;
    // As both copies get the same settings, a difference between their parts can only come from
    // the index that enters the draws.
    for (const std::size_t i : { 4u, 5u })
    {
        k[i].aufgabe = 1;
        k[i].zerhacken = true;
        k[i].lfoAn = true;
    }
    return v;
}

// Compares without tolerance, because runs with different thread counts must agree to the bit. A
// NaN, for instance in pegelDb, makes two lists unequal, even a list and itself.
bool gleicheUrteile (const std::vector<KopieUrteil>& a, const std::vector<KopieUrteil>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].strafe != b[i].strafe || a[i].pegelDb != b[i].pegelDb
            || a[i].knackser != b[i].knackser || a[i].rauschen != b[i].rauschen || a[i].klarheit != b[i].klarheit
            || a[i].kontrast != b[i].kontrast || a[i].aktivS != b[i].aktivS || a[i].geprueft != b[i].geprueft)
            return false;
    return true;
}

bool gleichesErgebnis (const EbenenErgebnis& a, const EbenenErgebnis& b)
{
    return a.strafe == b.strafe && a.guete == b.guete && a.waechter == b.waechter && a.baender == b.baender
           && a.fehlerpunkte == b.fehlerpunkte && a.effektiv == b.effektiv && a.klarheit == b.klarheit
           && a.kontrast == b.kontrast && a.abstandOriginal == b.abstandOriginal && a.einsatzMs == b.einsatzMs;
}

TEST (VarianteRechnung, EchteKetteBitgleichUndJeKopieEigeneZuege)
{
    const std::vector<Puffer> quellen { testhilfe::rauschen (21, 24000, 0.3f), testhilfe::sinus (330.0, rate, 30000, 0.3f) };
    MotorWerte werte;
    werte.hintergrundKerneFrei = 0.0f;
    const auto vorgabe = ziehendePlan();
    const auto a = rechne (kontextMit (1), werte, quellen, vorgabe);
    const auto b = rechne (kontextMit (8), werte, quellen, vorgabe);
    const auto c = rechne (kontextMit (8), werte, quellen, vorgabe);
    ASSERT_EQ (6u, a.teile.size());
    for (std::size_t i = 0; i < 6; ++i)
    {
        // Two silent parts would be bit-identical as well, so every part must carry sound before
        // the comparisons below mean anything.
        EXPECT_GT (testhilfe::rms (a.teile[i]), 1e-3f) << i;
        EXPECT_TRUE (testhilfe::alleEndlich (a.teile[i])) << i;
        EXPECT_TRUE (testhilfe::bitgleich (a.teile[i], b.teile[i])) << i;
        EXPECT_TRUE (testhilfe::bitgleich (b.teile[i], c.teile[i])) << i;
    }
    EXPECT_TRUE (testhilfe::bitgleich (a.klang, b.klang));
    EXPECT_TRUE (gleicheUrteile (a.urteile, b.urteile));
    EXPECT_EQ (a.eltern, b.eltern);

    // The same recipe at another index draws other decisions.
    EXPECT_FALSE (testhilfe::bitgleich (a.teile[4], a.teile[5]));
    // Another seed changes every copy whose stages draw; gate and pump (copy 3) draw nothing. Seen
    // on the parts with the finishing's layer-wide gains, which follow every copy, off.
    auto ohneEbenenPegel = werte;
    for (auto feld : { &MotorWerte::balanceAn, &MotorWerte::tragenAn, &MotorWerte::lautEbeneAn, &MotorWerte::startNetzAn })
        ohneEbenenPegel.*feld = 0.0f;
    const auto e = rechne (kontextMit (1), ohneEbenenPegel, quellen, vorgabe);
    const auto d = rechne (kontextMit (1), ohneEbenenPegel, quellen, vorgabe, 77);
    // The condition is itself the expected value: copy 3 must match under both seeds, the other
    // five must differ.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ (i == 3, testhilfe::bitgleich (e.teile[i], d.teile[i])) << i;
}

TEST (VarianteRechnung, WerksrezeptMitPlanerGibtFertigeEbene)
{
    // A plucked one-shot: a noise click, then a decaying tone with an overtone.
    Puffer schuss (2, 48000);
    for (int i = 0; i < schuss.getNumSamples(); ++i)
    {
        const double t = i / rate;
        const double ton = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                           + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t);
        // A fixed sequence in place of random noise, so every run of the test has the same input.
        // It falls from 0.3 to 0 within 480 samples, 10 ms. Together with the tone's 0.5 + 0.2 the
        // sample stays within 1.0.
        const double klick = i < 480 ? 0.3 * std::sin (i * 1.7) * (1.0 - i / 480.0) : 0.0;
        const auto s = static_cast<float> ((ton * std::exp (-t * 3.0)) + klick);
        schuss.setSample (0, i, s);
        schuss.setSample (1, i, s);
    }
    const std::vector<Puffer> quellen { schuss };
    const MotorWerte werte;
    // Unlike rechne, this gives no plan and passes the one-shot where rechne passes an empty
    // buffer. The recipe keeps its defaults, so the planner's choices are part of what has to
    // agree between one and eight threads.
    const auto rechneMit = [&] (int faeden) {
        return rechneVariante (kontextMit (faeden), werte, quellen, FertigeEbene(), 4711, 1, 0, 57, 120.0, schuss, 0,
                               {}, nullptr, 0u, -1);
    };
    const auto a = rechneMit (1);
    const auto b = rechneMit (8);

    EXPECT_EQ (288000, a.klang.getNumSamples());
    EXPECT_GT (testhilfe::rms (a.klang), 1e-3f);
    EXPECT_TRUE (testhilfe::alleEndlich (a.klang));
    ASSERT_FALSE (a.plan.kopien.empty());
    EXPECT_EQ (a.plan.kopien.size(), a.teile.size());
    EXPECT_EQ (a.teile.size(), a.urteile.size());
    EXPECT_FALSE (a.eltern.empty());
    // The entries are indices into the parts. After the cast a negative one would be huge, so the
    // single comparison checks both ends of the range.
    for (const auto e : a.eltern)
        EXPECT_LT (static_cast<std::size_t> (e), a.teile.size());
    EXPECT_EQ (10u, a.ergebnis.baender.size());
    EXPECT_FALSE (a.ergebnis.waechter.isEmpty());
    EXPECT_GT (a.ergebnis.effektiv, 0.0);
    EXPECT_TRUE (std::isfinite (a.ergebnis.strafe));

    EXPECT_TRUE (gleicheUrteile (a.urteile, b.urteile));
    EXPECT_TRUE (gleichesErgebnis (a.ergebnis, b.ergebnis));
    EXPECT_EQ (a.eltern, b.eltern);
    EXPECT_TRUE (testhilfe::bitgleich (a.klang, b.klang));
}
} // namespace

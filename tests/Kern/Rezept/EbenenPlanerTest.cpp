// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/EbenenPlaner.h"
#include "Kern/Rezept/Gene.h"
#include "Kern/Rezept/PlanObjekte.h"

namespace
{
using namespace kvo::rek;

using Felder = std::map<std::string, std::string>;

// Tests planeEbene as a whole: repeatability, independence of threads, value ranges, odd inputs
// and a set of frozen plans. An Aufruf holds the inputs, plane() makes the call and
// planeMitKette() first plans the levels above, each as the parent of the next. felderVon() turns
// a plan into a map of names to exact texts; pruefeGleich() compares two such maps field by field,
// and alleEndlich() searches one for values that are not finite. GoldenePlaene sends its cases
// through the same path and compares the maps with a JSON fixture.
std::string text (float v)
{
    char p[48];
    std::snprintf (p, sizeof (p), "%.9g", static_cast<double> (v));
    return p;
}

// 17 significant digits identify a double and 9 a float, so numbers that differ in their last bit
// get different texts. Even 0 and -0 stay apart, though operator== takes them for equal.
std::string text (double v)
{
    char p[48];
    std::snprintf (p, sizeof (p), "%.17g", v);
    return p;
}

// Doubles go through the exact form, as their own toString could round. Booleans are spelled out,
// since juce::var would write them as 1 and 0; whole numbers and strings keep the text of
// juce::var.
std::string text (const juce::var& v)
{
    if (v.isDouble())
        return text (static_cast<double> (v));
    if (v.isBool())
        return static_cast<bool> (v) ? "true" : "false";
    return v.toString().toStdString();
}

// Writes one entry for each element, with keys such as "mxAkku[3]". Element types other than float
// are cast to a whole number, so a bool becomes 1 or 0, and an array of doubles would lose its
// fraction.
template <typename T, std::size_t N>
void reihe (Felder& f, const std::string& name, const std::array<T, N>& a)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if constexpr (std::is_same_v<T, float>)
            f[name + "[" + std::to_string (i) + "]"] = text (a[i]);
        else
            f[name + "[" + std::to_string (i) + "]"] = std::to_string (static_cast<long long> (a[i]));
    }
}

/** Every field of a plan as text, floats to the last bit: the head by name, each copy through
    its stored properties (fields at their default are absent) plus the fields without a key. */
Felder felderVon (const EbenenPlan& p)
{
    Felder f;
    f["ebene"] = std::to_string (p.ebene);
    f["saat"] = std::to_string (p.saat);
    f["vorschlag"] = std::to_string (p.vorschlag);
    f["spielraum"] = text (p.spielraum);
    f["modusNr"] = std::to_string (p.modusNr);
    f["bpm"] = text (p.bpm);
    f["pedal"] = p.pedal ? "true" : "false";
    f["genA"] = text (p.genA);
    f["extrem"] = text (p.extrem);
    f["trennTief"] = text (p.trennTief);
    f["trennHoch"] = text (p.trennHoch);
    f["mxAlter"] = std::to_string (p.mxAlter);
    f["mxGesetzt"] = p.mxGesetzt ? "true" : "false";
    reihe (f, "mxAkku", p.mxAkku);
    reihe (f, "mxZeilen", p.mxZeilen);
    reihe (f, "gene", p.genWahl.gene);
    f["geneZahl"] = std::to_string (p.genWahl.geneZahl);
    const auto& b = p.bauformWahl;
    f["kopienZahl"] = std::to_string (b.kopienZahl);
    reihe (f, "frequenzRollen", b.frequenzRollen);
    reihe (f, "zeitRollen", b.zeitRollen);
    reihe (f, "bfArt", b.bfArt);
    f["bfTeile"] = std::to_string (b.bfTeile);
    reihe (f, "bfKopien", b.bfKopien);
    f["wahlArt"] = std::to_string (b.wahlArt);
    reihe (f, "kopieBauform", b.kopieBauform);
    f["granularZahl"] = std::to_string (b.granularZahl);
    f["granularP"] = text (b.granularP);
    // The ids of the parent copies in one text, for example "6000,6001,", so that order and number
    // are compared as well.
    std::string eltern;
    for (const int id : p.eltern)
        eltern += std::to_string (id) + ",";
    f["eltern"] = eltern;
    // The count has an entry of its own, so a missing or additional copy shows at once and not
    // just through its fields.
    f["kopien"] = std::to_string (p.kopien.size());

    for (std::size_t i = 0; i < p.kopien.size(); ++i)
    {
        const auto& k = p.kopien[i];
        // Puts the index in front of each field name, as in "k0.lfoFc", which keeps equal fields
        // of different copies apart in the one map.
        const std::string vor = "k" + std::to_string (i) + ".";
        juce::ValueTree baum ("G");
        // Uses the program's own storing code, so a field that gains a stored property turns up in
        // the comparison by itself.
        kopieAlsObjekt (k, baum);
        for (int j = 0; j < baum.getNumProperties(); ++j)
        {
            const auto name = baum.getPropertyName (j);
            f[vor + name.toString().toStdString()] = text (baum.getProperty (name));
        }
        // These fields have no stored property and are listed by hand. A new field without a key
        // must be added here, or neither the golden plans nor the finiteness check will see it.
        f[vor + "lfoFc"] = text (k.lfoFc);
        f[vor + "lfoPeriode"] = std::to_string (k.lfoPeriode);
        f[vor + "panTiefe"] = text (k.panTiefe);
        f[vor + "panPeriode"] = std::to_string (k.panPeriode);
        f[vor + "tremTiefe"] = text (k.tremTiefe);
        f[vor + "tremTeiler"] = std::to_string (k.tremTeiler);
        reihe (f, vor + "faerbung", k.faerbung);
        reihe (f, vor + "gateMuster", k.gateMuster);
        reihe (f, vor + "fxAn", k.fxAn);
        reihe (f, vor + "glitchArt", k.glitchArt);
    }
    return f;
}

/** The inputs of one call besides the recipe and the parent. */
struct Aufruf
{
    std::uint32_t saat = 1;
    int ebene = 1;
    int vorschlag = 0;
    int platzZahl = 2;
    double tempo = 120.0;
    float grundHz = 261.63f;
    int frischZahl = 1;
    // One identity for each slot, by index. The list may be shorter than platzZahl; a slot beyond
    // its end counts as identity 0.
    std::vector<std::uint32_t> kennungen;
    std::uint32_t ausschluss = 0;
    // Slots count from 0, so -1 names none of them.
    int zwangsPlatz = -1;
};

// Makes up ids for the parent's copies from its level and their index: two copies on level 6 give
// 6000 and 6001. Without a parent the list is empty.
std::vector<int> idsVon (const EbenenPlan* eltern)
{
    std::vector<int> ids;
    if (eltern != nullptr)
        for (std::size_t i = 0; i < eltern->kopien.size(); ++i)
            ids.push_back (1000 * eltern->ebene + static_cast<int> (i));
    return ids;
}

// Unpacks an Aufruf into the long parameter list of planeEbene, so that a test names just the
// inputs it cares about. A null parent is allowed and means a dive that starts here.
EbenenPlan plane (const MotorWerte& w, const Aufruf& a, const EbenenPlan* eltern)
{
    const auto ids = idsVon (eltern);
    return planeEbene (w, a.saat, a.ebene, eltern, a.vorschlag, a.platzZahl, a.tempo, ids, a.grundHz, a.frischZahl,
                       a.kennungen, a.ausschluss, a.zwangsPlatz);
}

// Short form for calls that set seed, level and proposal and leave the rest at the defaults.
Aufruf aufruf (std::uint32_t saat, int ebene, int vorschlag = 0)
{
    Aufruf a;
    a.saat = saat;
    a.ebene = ebene;
    a.vorschlag = vorschlag;
    return a;
}

/** A dive: the levels before a.ebene planned first (proposal 0), each the parent of the next. */
EbenenPlan planeMitKette (const MotorWerte& w, const Aufruf& a, int kette)
{
    std::unique_ptr<EbenenPlan> eltern;
    // Counts down to the level just above the target: level 33 with kette 3 plans 30, 31 and 32
    // and then 33. With kette 0 the loop does not run and the target gets no parent.
    for (int stufe = kette; stufe >= 1; --stufe)
    {
        auto vor = a;
        // Levels below 1 are raised to 1, so a chain longer than the depth plans level 1 several
        // times.
        vor.ebene = std::max (a.ebene - stufe, 1);
        vor.vorschlag = 0;
        // The new plan is finished before the assignment releases the old one, so the parent lives
        // as long as the call reads it.
        eltern = std::make_unique<EbenenPlan> (plane (w, vor, eltern.get()));
    }
    return plane (w, a, eltern.get());
}

// Needs both passes. The first finds fields that are missing or changed, the second those that are
// new; as defaults are not stored, a field leaving its default appears as a new name. Failures do
// not stop the run, so one case reports all its differences.
void pruefeGleich (const Felder& erwartet, const Felder& ist, const std::string& fall)
{
    for (const auto& [name, wert] : erwartet)
    {
        const auto it = ist.find (name);
        if (it == ist.end())
            ADD_FAILURE() << fall << ": " << name << " fehlt (erwartet " << wert << ")";
        else
            EXPECT_EQ (wert, it->second) << fall << ": " << name;
    }
    for (const auto& [name, wert] : ist)
        if (erwartet.find (name) == erwartet.end())
            ADD_FAILURE() << fall << ": " << name << " = " << wert << " unerwartet";
}

// Looks at the texts and not the numbers, which covers every field in one go. "-inf" and "-nan"
// are caught too, as they contain the words.
bool alleEndlich (const Felder& f)
{
    return std::none_of (f.begin(), f.end(), [] (const auto& e) {
        return e.second.find ("nan") != std::string::npos || e.second.find ("inf") != std::string::npos;
    });
}

TEST (EbenenPlaner, GleicheEingabenGleicherPlan)
{
    const MotorWerte w;
    Aufruf a;
    a.saat = 4711;
    a.ebene = 33;
    a.vorschlag = 1;
    a.kennungen = { 5, 6 };
    // Both runs plan levels 30 to 33 anew, so a planner that kept anything between calls would
    // give itself away.
    const auto p1 = planeMitKette (w, a, 3);
    const auto p2 = planeMitKette (w, a, 3);
    EXPECT_EQ (p1, p2);
    // Adds nothing when the plans are equal, but names the differing field when they are not.
    pruefeGleich (felderVon (p1), felderVon (p2), "zweimal");
}

// Plans 1000 calls one after the other and then again on eight threads, with one recipe and one
// parent shared by all for reading. Shared mutable state inside the planner would show as a
// differing plan.
TEST (EbenenPlaner, AchtFaedenRechnenWieEiner)
{
    MotorWerte w;
    w.autoAn = 1.0f;
    Aufruf basis;
    basis.ebene = 4;
    const auto eltern = plane (w, basis, nullptr);

    constexpr int zahl = 1000;
    const auto aufrufFuer = [] (int i) {
        Aufruf a;
        // Spreads neighbouring numbers far apart over the 32 bits. The product wraps around, which
        // is well defined for unsigned values.
        a.saat = static_cast<std::uint32_t> (i) * 2654435761u;
        // Stays in 1 to 300; i = 10 gives 1 + 370 % 300 = 71.
        a.ebene = 1 + (i * 37) % 300;
        a.vorschlag = i % 4;
        a.platzZahl = 1 + i % 5;
        return a;
    };
    std::vector<EbenenPlan> einzeln;
    for (int i = 0; i < zahl; ++i)
        einzeln.push_back (plane (w, aufrufFuer (i), i % 2 == 0 ? &eltern : nullptr));

    // Sized before the threads start, so each one writes to elements of its own and nothing is
    // reallocated under them.
    std::vector<EbenenPlan> parallel (zahl);
    std::vector<std::thread> faeden;
    // t is captured by value, because the loop changes it while the threads are already running.
    for (int t = 0; t < 8; ++t)
        faeden.emplace_back ([&, t] {
            // Steps of eight share out the work without overlap: thread 3 takes 3, 11, 19 and so
            // on, 125 plans in all.
            for (int i = t; i < zahl; i += 8)
                parallel[static_cast<std::size_t> (i)] = plane (w, aufrufFuer (i), i % 2 == 0 ? &eltern : nullptr);
        });
    for (auto& f : faeden)
        f.join();
    for (int i = 0; i < zahl; ++i)
        ASSERT_EQ (einzeln[static_cast<std::size_t> (i)], parallel[static_cast<std::size_t> (i)]) << i;
}

// The proposal number may change the main stream but not the decisions drawn from streams of their
// own: mode, build form, genes, pedal, matrix rows and automation. The proposals of one level
// therefore stay variations of the same idea.
TEST (EbenenPlaner, VorschlaegeTeilenDieEntscheidungenDerEigenenStroeme)
{
    MotorWerte w;
    w.autoAn = 1.0f;
    w.modus = 5;
    int verschieden = 0;
    for (std::uint32_t saat = 1; saat <= 60; ++saat)
    {
        Aufruf a;
        a.saat = saat * 7919u;
        // Spreads the levels over 1 to 120; seed 10 gives 1 + 130 % 120 = 11.
        a.ebene = 1 + static_cast<int> (saat * 13 % 120);
        Aufruf vor = a;
        vor.ebene = std::max (a.ebene - 1, 1);
        const auto eltern = plane (w, vor, nullptr);
        const auto p0 = plane (w, a, &eltern);
        for (int v = 1; v < 4; ++v)
        {
            a.vorschlag = v;
            const auto p = plane (w, a, &eltern);
            EXPECT_EQ (p0.modusNr, p.modusNr);
            EXPECT_EQ (p0.bauformWahl.bfArt, p.bauformWahl.bfArt);
            EXPECT_EQ (p0.bauformWahl.bfTeile, p.bauformWahl.bfTeile);
            EXPECT_EQ (p0.genWahl, p.genWahl);
            EXPECT_EQ (p0.pedal, p.pedal);
            EXPECT_EQ (p0.mxZeilen, p.mxZeilen);
            // Proposals can differ in their number of copies, so just the copies that both of them
            // have are compared.
            for (std::size_t i = 0; i < std::min (p0.kopien.size(), p.kopien.size()); ++i)
            {
                const auto& x = p0.kopien[i];
                const auto& y = p.kopien[i];
                EXPECT_EQ (x.autoZiel1, y.autoZiel1);
                EXPECT_EQ (x.autoZiel2, y.autoZiel2);
                EXPECT_EQ (x.autoForm1, y.autoForm1);
                EXPECT_EQ (x.autoTiefe1, y.autoTiefe1);
                EXPECT_EQ (x.autoWellen2, y.autoWellen2);
                EXPECT_EQ (x.autoStufen1, y.autoStufen1);
            }
            // Counts the differing proposals, as the checks above would also pass if the planner
            // ignored the proposal altogether.
            verschieden += p.kopien != p0.kopien ? 1 : 0;
        }
    }
    // 60 seeds with 3 proposals each make 180 comparisons; more than 150 must differ, which leaves
    // room for chance matches.
    EXPECT_GT (verschieden, 150); // the main stream differs per proposal
}

// Sends 150 random dives of one to four levels through the planner and checks what must hold for
// any plan. Each plan becomes the parent of the next, so inherited state is covered as well.
TEST (EbenenPlaner, UnveraenderlicheUeberVieleTauchgaenge)
{
    MotorWerte w;
    w.autoAn = 1.0f;
    w.modus = 5;
    std::uint32_t lcg = 12345u;
    // A small generator of its own keeps the inputs the same on each run and independent of the
    // planner's streams. The low bits are shifted out because they repeat after short periods; the
    // result lies in 0 to n - 1.
    const auto naechste = [&lcg] (std::uint32_t n) {
        lcg = lcg * 1664525u + 1013904223u;
        return (lcg >> 8) % n;
    };
    for (int tauchgang = 0; tauchgang < 150; ++tauchgang)
    {
        std::unique_ptr<EbenenPlan> eltern;
        Aufruf a;
        a.saat = lcg;
        a.ebene = 1 + static_cast<int> (naechste (300));
        a.platzZahl = 1 + static_cast<int> (naechste (5));
        a.tempo = 40.0 + naechste (160);
        a.grundHz = 30.0f + static_cast<float> (naechste (1500));
        // Five identities, as many as platzZahl can reach, so each slot in use has one.
        a.kennungen = { 0xAAAA0000u, 0xAAAA0001u, 0xAAAA0002u, 0xAAAA0003u, 0xAAAA0004u };
        const int schritte = 1 + static_cast<int> (naechste (4));
        for (int s = 0; s < schritte; ++s, ++a.ebene)
        {
            a.vorschlag = static_cast<int> (naechste (4));
            auto p = plane (w, a, eltern.get());
            const auto fall = "Tauchgang " + std::to_string (tauchgang) + " Ebene " + std::to_string (a.ebene);

            ASSERT_GE (p.kopien.size(), 1u) << fall;
            ASSERT_LE (p.kopien.size(), 6u) << fall;
            ASSERT_TRUE (alleEndlich (felderVon (p))) << fall;
            ASSERT_GE (p.genWahl.geneZahl, 0);
            ASSERT_LE (p.genWahl.geneZahl, 3);
            // Compares each pair of chosen genes once; two genes that exclude each other may not
            // meet in one plan.
            for (int i = 0; i < p.genWahl.geneZahl; ++i)
                for (int j = i + 1; j < p.genWahl.geneZahl; ++j)
                    ASSERT_FALSE (geneSchliessenSichAus (p.genWahl.gene[static_cast<std::size_t> (i)],
                                                         p.genWahl.gene[static_cast<std::size_t> (j)])) << fall;
            int kreuz = 0;
            for (std::size_t i = 0; i < p.kopien.size(); ++i)
            {
                const auto& k = p.kopien[i];
                ASSERT_EQ (p.bpm, k.bpm);
                ASSERT_EQ (k.bauformArt, p.bauformWahl.kopieBauform[i]);
                if (k.fxAn[0])
                {
                    // The effect values are checked only where the effect is switched on.
                    ASSERT_TRUE (k.ecMix >= 0.1f && k.ecMix <= 0.9f) << fall;
                    ASSERT_TRUE (k.ecFb >= 0.1f && k.ecFb <= 0.8f) << fall;
                }
                if (k.fxAn[1])
                {
                    ASSERT_TRUE (k.ensStimmen == 2 || k.ensStimmen == 3) << fall;
                }
                if (k.fxAn[3])
                {
                    ASSERT_TRUE (k.pumpTiefe >= 0.0f && k.pumpTiefe <= 1.0f) << fall;
                }
                kreuz += k.fxAn[4] ? 1 : 0;
                // -1 stands beside the real slots 0 to platzZahl - 1. A plan with pedal is left
                // out of this bound.
                if (k.fxAn[4] && ! p.pedal)
                {
                    ASSERT_TRUE (k.kreuzPlatz >= -1 && k.kreuzPlatz < a.platzZahl) << fall;
                }
                ASSERT_TRUE (k.autoZiel1 >= -1 && k.autoZiel1 < anzahlAutomationsZiele);
                // The second target may be absent, but it must not be the same as the first.
                ASSERT_TRUE (k.autoZiel2 == -1 || (k.autoZiel2 != k.autoZiel1 && k.autoZiel2 < anzahlAutomationsZiele));
                if (k.quelle == 0)
                {
                    // The slot is clamped before the lookup: with three slots, a quellePlatz of 4
                    // must carry the identity of slot 2.
                    ASSERT_EQ (a.kennungen[static_cast<std::size_t> (std::clamp (k.quellePlatz, 0, a.platzZahl - 1))],
                               k.quelleKennung) << fall;
                }
            }
            // Across the whole layer one copy at most may have effect 4.
            ASSERT_LE (kreuz, 1) << fall;
            // The plan is moved into its new place, so p may not be read after this line.
            eltern = std::make_unique<EbenenPlan> (std::move (p));
        }
    }
}

TEST (EbenenPlaner, EbeneUnterEinsUndDieTiefenwerte)
{
    const MotorWerte w;
    Aufruf a;
    a.saat = 8080;
    a.ebene = 1;
    const auto eins = plane (w, a, nullptr);
    for (int e : { 0, -5 })
    {
        a.ebene = e;
        // The whole plan must be the one of level 1, not just its level number.
        EXPECT_EQ (eins, plane (w, a, nullptr)) << e;
    }
    EXPECT_EQ (1, eins.ebene);
    EXPECT_EQ (w.spielraumStart, eins.spielraum);
    EXPECT_EQ (0.0f, eins.genA);
    EXPECT_EQ (0.0f, eins.extrem);

    a.ebene = 100;
    const auto hundert = plane (w, a, nullptr);
    // The leeway reaches its end value at level 100 and goes on growing beyond it.
    EXPECT_FLOAT_EQ (w.spielraumEnde, hundert.spielraum);
    EXPECT_EQ (1.0f, hundert.extrem);
    a.ebene = 1000;
    const auto tausend = plane (w, a, nullptr);
    // The growth stops at one and a half times the way from start to end: with 0.2 and 0.6 that
    // would be 0.2 + 1.5 * 0.4 = 0.8. extrem has already stopped at 1.
    EXPECT_FLOAT_EQ (w.spielraumStart + 1.5f * (w.spielraumEnde - w.spielraumStart), tausend.spielraum);
    EXPECT_EQ (1.0f, tausend.extrem);

    // Gene growth without a mode: 1 - exp(-(L - 1) / 28).
    const struct { int ebene; float genA; } wachstum[] { { 10, 0.275f }, { 25, 0.576f }, { 50, 0.826f } };
    for (const auto& f : wachstum)
    {
        a.ebene = f.ebene;
        EXPECT_NEAR (f.genA, plane (w, a, nullptr).genA, 0.001f) << f.ebene;
    }
}

TEST (EbenenPlaner, TempoGrundtonKennungenUndAutomationAus)
{
    MotorWerte w;
    Aufruf a;
    a.saat = 31337;
    a.ebene = 20;
    // A tempo of 0 is raised to 20 BPM, in the plan and in each copy alike, since a beat of 60 / 0
    // seconds would have no end.
    a.tempo = 0.0;
    a.platzZahl = 3;
    a.kennungen = { 7, 8 }; // slot 2 has no identity
    for (int v = 0; v < 8; ++v)
    {
        a.vorschlag = v;
        const auto p = plane (w, a, nullptr);
        EXPECT_EQ (20.0, p.bpm);
        for (const auto& k : p.kopien)
        {
            EXPECT_EQ (20.0, k.bpm);
            EXPECT_EQ (-1, k.autoZiel1);
            EXPECT_EQ (-1, k.autoZiel2);
            if (k.quelle == 0)
            {
                // Slot 2 lies past the end of the list and must give 0 instead of reading beyond
                // it.
                EXPECT_EQ (k.quellePlatz == 0 ? 7u : (k.quellePlatz == 1 ? 8u : 0u), k.quelleKennung);
            }
        }
    }

    // A root outside 20..2000 Hz splits like its bound.
    Aufruf tief = a, tiefGrenze = a, hoch = a, hochGrenze = a;
    tief.grundHz = 5.0f;
    tiefGrenze.grundHz = 20.0f;
    hoch.grundHz = 5000.0f;
    hochGrenze.grundHz = 2000.0f;
    // Each end is compared through the split frequency belonging to it, the lower split for a low
    // root and the upper one for a high root.
    EXPECT_EQ (plane (w, tiefGrenze, nullptr).trennTief, plane (w, tief, nullptr).trennTief);
    EXPECT_EQ (plane (w, hochGrenze, nullptr).trennHoch, plane (w, hoch, nullptr).trennHoch);

    w.ftMin = 700.0f;
    // std::clamp is undefined for crossed bounds, so the order of the two comparisons is fixed
    // here. A root of 20 Hz gives a split below 700 and so 700, a root of 2000 Hz gives one that
    // is not, and so 600.
    w.ftMax = 600.0f; // crossed bounds: below ftMin gives ftMin, else ftMax
    for (float grund : { 20.0f, 2000.0f })
    {
        a.grundHz = grund;
        EXPECT_EQ (grund < 100.0f ? 700.0f : 600.0f, plane (w, a, nullptr).trennTief) << grund;
    }
}

// The matrix carries its accumulators and its age down the dive: the child starts from the
// parent's state and not from zero.
TEST (EbenenPlaner, MatrixZustandKommtVomElternplan)
{
    const MotorWerte w;
    Aufruf a;
    a.saat = 2024;
    a.ebene = 7;
    EbenenPlan eltern;
    eltern.ebene = 6;
    eltern.mxAkku = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    eltern.mxAlter = 41;
    eltern.mxGesetzt = true;
    eltern.kopien.resize (2);
    const auto p = plane (w, a, &eltern);
    EXPECT_EQ (42, p.mxAlter); // copied, then raised by this plan's matrix
    EXPECT_TRUE (p.mxGesetzt);
    // Built by idsVon() from the parent's level 6 and its two copies.
    EXPECT_EQ ((std::vector<int> { 6000, 6001 }), p.eltern);

    const auto ohne = plane (w, a, nullptr);
    // Without a parent the age starts at 0 and is raised once.
    EXPECT_EQ (1, ohne.mxAlter);
}

// Tempos no host sends but a stored level can carry: every beat-derived field stays finite
// and positive, and the plan's tempo stays in the planner's range.
TEST (EbenenPlaner, TempoAusserhalbDesBereichs)
{
    MotorWerte w;
    w.autoAn = 1.0f;
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double tempo, erwartet;
    } faelle[] = { { inf, hoechstesPlanTempo }, { 1e50, hoechstesPlanTempo }, { 1e308, hoechstesPlanTempo },
                   { 5000.0, hoechstesPlanTempo }, { -inf, 20.0 }, { std::nan (""), 20.0 }, { -1e308, 20.0 } };
    for (const auto& f : faelle)
        for (std::uint32_t saat = 1; saat <= 40; ++saat)
        {
            auto a = aufruf (saat, 60 + static_cast<int> (saat));
            a.tempo = f.tempo;
            const auto p = plane (w, a, nullptr);
            const auto fall = std::to_string (f.tempo) + " Saat " + std::to_string (saat);
            ASSERT_EQ (f.erwartet, p.bpm) << fall;
            ASSERT_TRUE (alleEndlich (felderVon (p))) << fall;
            for (const auto& k : p.kopien)
            {
                ASSERT_EQ (f.erwartet, k.bpm) << fall;
                if (k.fxAn[2])
                {
                    // Finiteness alone would not be enough: a beat at infinite tempo lasts 60 /
                    // inf = 0 seconds, which is finite and yet no usable step. The periods must
                    // therefore be above 0.
                    ASSERT_GT (k.wahRate, 0.0f) << fall;
                }
                if (k.fxAn[3])
                {
                    ASSERT_GT (k.pumpRasterS, 0.0f) << fall;
                }
                if (k.gateAn)
                {
                    ASSERT_GT (k.gateRasterS, 0.0f) << fall;
                }
            }
        }
}

// A root that is not a number plans as 20 Hz, one beyond the planner's range as its bound: the
// plan is finite and the same as at the bound.
TEST (EbenenPlaner, GrundtonAusserhalbDesBereichs)
{
    const MotorWerte w;
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // The root to plan with for comparison. The lower bound is 0 here, not the 20 Hz at which
        // the split frequencies stop following the root; a root that is not a number does go to
        // 20.
        float grundHz, wieBei;
    } faelle[] = { { std::nanf (""), 20.0f }, { inf, hoechsterPlanGrundton }, { 3e38f, hoechsterPlanGrundton },
                   { -inf, 0.0f }, { -1e30f, 0.0f } };
    for (const auto& f : faelle)
        for (std::uint32_t saat = 1; saat <= 40; ++saat)
        {
            auto a = aufruf (saat, 30 + static_cast<int> (saat));
            auto bei = a;
            a.grundHz = f.grundHz;
            bei.grundHz = f.wieBei;
            const auto p = felderVon (plane (w, a, nullptr));
            const auto fall = std::to_string (f.grundHz) + " Saat " + std::to_string (saat);
            ASSERT_TRUE (alleEndlich (p)) << fall;
            // The plan at the bound is the expected side, so a failure names each field where the
            // odd root still shows.
            pruefeGleich (felderVon (plane (w, bei, nullptr)), p, fall);
        }
}

// A parent that the planner did not make (a stored plan) may carry any value: extreme registers,
// an age at the top of the range, and a gene amount, cent stands and accumulators that are not
// finite. No overflow, and the plan stays finite and within its bounds.
TEST (EbenenPlaner, FremderElternplanMitRandwerten)
{
    MotorWerte w;
    // Limits the register to -3 to 3, which the last check of this test relies on.
    w.registerSpanne = 3.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The values at both ends of the range catch an addition or subtraction made before the limit
    // is applied, as signed overflow is undefined.
    for (const int rand : { INT32_MIN, INT32_MIN + 1, -1000000, 1000000, INT32_MAX - 1, INT32_MAX })
        for (std::uint32_t saat = 1; saat <= 30; ++saat)
        {
            // Starts from a real plan and then overwrites single fields, so everything else about
            // the parent stays plausible.
            EbenenPlan eltern = plane (w, aufruf (saat, 9), nullptr);
            eltern.mxAlter = rand;
            // Even seeds test a value that is not a number, odd ones infinity.
            eltern.genA = saat % 2 == 0 ? nan : inf;
            eltern.mxAkku = { nan, inf, -inf, 1e38f, -1e38f, nan, 0.5f, inf };
            eltern.mxGesetzt = true;
            for (auto& k : eltern.kopien)
            {
                k.registerStand = rand;
                k.centStand = saat % 3 == 0 ? -inf : nan;
            }
            const auto p = plane (w, aufruf (saat, 10), &eltern);
            const auto fall = std::to_string (rand) + " Saat " + std::to_string (saat);
            ASSERT_TRUE (alleEndlich (felderVon (p))) << fall;
            // An age at INT32_MAX may stay there but not wrap round: the bound is 0 then, and a
            // wrapped, negative age would fail.
            EXPECT_GE (p.mxAlter, std::min (rand, 0)) << fall;
            for (const auto& a : p.mxAkku)
                ASSERT_TRUE (std::isfinite (a)) << fall;
            for (const auto& k : p.kopien)
                ASSERT_TRUE (k.registerStand >= -3 && k.registerStand <= 3) << fall;
        }
}

TEST (EbenenPlaner, AnkerKappenGibtDieAnkerAb)
{
    // CHOR plans its voices as anchors; with the capping sure to hit and only stotter weighted,
    // every anchor becomes a stotter copy, unless the capping is off.
    MotorWerte w;
    // Leaves CHOR, number 1, as the only form with a weight. Together with the mixing chance of 0
    // this makes sure that no copies of another form get in.
    for (int f = 0; f < anzahlBauformen; ++f)
        w.bf[f].gewicht = f == 1 ? 1.0f : 0.0f;
    w.bfMischP = 0.0f;
    for (auto& a : w.auf)
        a.gewicht = 0.0f;
    w.auf[4].gewicht = 1.0f;
    for (std::uint32_t saat = 1; saat <= 40; ++saat)
    {
        const auto a = aufruf (saat, 15);
        auto aus = w;
        aus.ankerKappenP = 0.0f;
        const auto ohne = plane (aus, a, nullptr);
        // Confirms the setup first: if the form were not CHOR, the checks on anchors would say
        // nothing.
        ASSERT_EQ (1, ohne.bauformWahl.bfArt[0]);
        EXPECT_TRUE (std::any_of (ohne.kopien.begin(), ohne.kopien.end(), [] (const KopieRezept& k) { return k.aufgabe == 0; }));

        auto sicher = w;
        sicher.ankerKappenP = 1.0f;
        // Same seed and level as the run before, so the capping chance is the one difference
        // between the plans.
        const auto mit = plane (sicher, a, nullptr);
        for (const auto& k : mit.kopien)
            EXPECT_NE (0, k.aufgabe) << saat;

        // All task weights 0: the chance hits, yet nothing changes but the draw it took.
        auto leer = sicher;
        // With no task left to choose from there is nothing to replace an anchor with, so the
        // anchors must stay.
        leer.auf[4].gewicht = 0.0f;
        const auto unveraendert = plane (leer, a, nullptr);
        EXPECT_TRUE (std::any_of (unveraendert.kopien.begin(), unveraendert.kopien.end(),
                                  [] (const KopieRezept& k) { return k.aufgabe == 0; }));
    }
}

TEST (EbenenPlaner, TonlageWacheUndTiefsteSchichtTraegt)
{
    // The layer goes down by octaves while it is above the limit. 30 goes to 18 and 6 with two
    // steps, but stops at 18 with one. 12 is not above 12 and stays. A step count of 0 still
    // allows one step, 40 to 28. With a limit of 12.4, 50 passes 38, 26 and 14 and ends at 2, one
    // step short of the five allowed.
    const struct { int hoehe; float grenze, schritte; int nachher; } wache[] {
        { 30, 12.0f, 2.0f, 6 }, { 30, 12.0f, 1.0f, 18 }, { 12, 12.0f, 2.0f, 12 }, { 40, 12.0f, 0.0f, 28 },
        { 50, 12.4f, 5.0f, 2 },
    };
    for (const auto& f : wache)
    {
        MotorWerte w;
        w.tonlageMaxHalbton = f.grenze;
        w.tonlageMaxSchritte = f.schritte;
        EbenenPlan p;
        p.kopien.resize (2);
        // Makes copy 0 the quieter one, so the height is judged by copy 1.
        p.kopien[0].pegelDb = -6.0f;
        p.kopien[1].registerStand = f.hoehe; // the loudest copy
        p.kopien[1].zutatOktave = 12;
        tonlageBewachen (w, p);
        EXPECT_EQ (f.nachher, p.kopien[1].registerStand) << f.hoehe;
        // The octave falls by as much as the register: from 30 to 6 is 24 less, so 12 becomes -12.
        EXPECT_EQ (12 - (f.hoehe - f.nachher), p.kopien[1].zutatOktave);
        EXPECT_EQ (f.nachher - f.hoehe, p.kopien[0].registerStand); // the whole layer moves
    }
    MotorWerte aus;
    // The switch is a float, and exactly 0.5 still counts as off.
    aus.tonlageWacheAn = 0.5f;
    EbenenPlan p;
    p.kopien.resize (1);
    p.kopien[0].registerStand = 40;
    tonlageBewachen (aus, p);
    EXPECT_EQ (40, p.kopien[0].registerStand);

    // If the loudest copy lies above the root, it swaps levels with the deepest one: 0, -3 and -9
    // dB at heights 12, 0 and -12 become -9, -3 and 0. In the third row copies 0 and 1 are equally
    // loud and copies 2 and 3 equally deep; the first of each pair is taken, so 0 and 2 swap.
    const struct { std::vector<int> hoehen; std::vector<float> pegel; std::vector<float> nachher; } tragen[] {
        { { 12, 0, -12 }, { 0.0f, -3.0f, -9.0f }, { -9.0f, -3.0f, 0.0f } },
        { { 0, -12 }, { 0.0f, -9.0f }, { 0.0f, -9.0f } },          // loudest at the root: stays
        { { 7, 7, 5, 5 }, { 0.0f, 0.0f, -1.0f, -2.0f }, { -1.0f, 0.0f, 0.0f, -2.0f } }, // first of equals
        { { -5, 12 }, { -3.0f, -3.0f }, { -3.0f, -3.0f } },
    };
    for (const auto& f : tragen)
    {
        const MotorWerte w;
        EbenenPlan q;
        q.kopien.resize (f.hoehen.size());
        for (std::size_t i = 0; i < f.hoehen.size(); ++i)
        {
            // The height of a copy is its distance from note 60, which is also the default note.
            q.kopien[i].kornNote = 60 + f.hoehen[i];
            q.kopien[i].pegelDb = f.pegel[i];
        }
        tiefsteTraegt (w, q);
        for (std::size_t i = 0; i < f.hoehen.size(); ++i)
            EXPECT_EQ (f.nachher[i], q.kopien[i].pegelDb) << i;
    }
}

//==============================================================================
// Golden plans: frozen plans of every build form and mode, in deep and shallow dives. Run with
// VORNA_GOLDEN_NEU=1 to write the fixture anew after an intended change of the planner.

struct GoldenerFall
{
    std::string name;
    std::function<void (MotorWerte&)> rezept;
    Aufruf aufruf;
    // Number of levels planned ahead of the call, as planeMitKette() takes it; 0 means no parent.
    int kette;
};

// Returns a change to the recipe that lets one form win for certain: every other weight is 0, and
// mixing in a second form is off. The number is captured by value because the function outlives
// this call.
std::function<void (MotorWerte&)> nurBauform (int form)
{
    return [form] (MotorWerte& w) {
        for (int f = 0; f < anzahlBauformen; ++f)
            w.bf[f].gewicht = f == form ? 1.0f : 0.0f;
        w.bfMischP = 0.0f;
    };
}

std::function<void (MotorWerte&)> modus (int m)
{
    return [m] (MotorWerte& w) { w.modus = m; };
}

// The order of the cases is part of the fixture, since the stored plans are matched by position
// and then by name. A case that is added, renamed or moved means the fixture has to be written
// anew.
std::vector<GoldenerFall> goldeneFaelle()
{
    // Leaves the recipe at its defaults.
    const auto werk = [] (MotorWerte&) {};
    std::vector<GoldenerFall> f {
        { "werk-ebene1", werk, aufruf (1, 1), 0 },
        { "werk-ebene2", werk, aufruf (2, 2), 1 },
        { "werk-ebene12", werk, aufruf (77, 12, 1), 3 },
        { "werk-ebene50", werk, aufruf (1234, 50, 2), 2 },
        { "werk-ebene300", werk, aufruf (99, 300, 3), 2 },
    };
    for (int form = 0; form < anzahlBauformen; ++form)
        f.push_back ({ std::string ("bauform-") + bauformSchluessel (form), nurBauform (form),
                       aufruf (10u + static_cast<std::uint32_t> (form), 20), 0 }); // no parent to keep or leave
    f.push_back ({ "gemischt", [] (MotorWerte& w) { w.bfMischP = 1.0f; }, aufruf (555, 30), 1 });
    // One case for each mode on levels 40, 50, 60, 70 and 80, with the proposals 0, 1, 2, 3 and 0.
    for (int m = 0; m < 5; ++m)
        f.push_back ({ std::string ("modus-") + rezeptModusSchluessel (m), modus (m),
                       aufruf (900u + static_cast<std::uint32_t> (m), 40 + 10 * m, m % 4), 2 });
    f.push_back ({ "modus-zufall-pedal", [] (MotorWerte& w) {
                       // Here the mode is drawn, so the pedal chance is set to 1 in every mode
                       // entry and holds whichever one comes up.
                       w.modus = 5;
                       for (auto& z : w.md)
                           z.pedalP = 1.0f;
                   },
                   aufruf (4242, 64), 1 });
    {
        auto a = aufruf (8888, 25, 1);
        a.platzZahl = 3;
        a.kennungen = { 11, 22, 33 };
        a.zwangsPlatz = 1;
        a.frischZahl = 2;
        f.push_back ({ "automation-plaetze", [] (MotorWerte& w) { w.autoAn = 1.0f; }, a, 2 });
    }
    {
        // With kette 0 the level of -5 reaches the planner as it is; planeMitKette() raises only
        // the levels of the parents.
        auto a = aufruf (3, -5);
        a.tempo = 0.0;
        a.grundHz = 5.0f;
        a.platzZahl = 1;
        a.ausschluss = 0xFFu;
        f.push_back ({ "grenzwerte", werk, a, 0 });
    }
    return f;
}

juce::File goldeneDatei()
{
    // VORNA_TESTDATEN is a macro set by the build. juce::File expects an absolute path there.
    return juce::File (VORNA_TESTDATEN).getChildFile ("goldene_plaene.json");
}

TEST (EbenenPlaner, GoldenePlaene)
{
    std::vector<std::pair<std::string, Felder>> ist;
    // Collect the forms and modes that really came up, so that the fixture can be checked for
    // gaps.
    std::vector<int> formen, modi;
    for (const auto& fall : goldeneFaelle())
    {
        MotorWerte w;
        fall.rezept (w);
        const auto p = planeMitKette (w, fall.aufruf, fall.kette);
        ist.emplace_back (fall.name, felderVon (p));
        // bfArt has two entries, so the number of parts is held to 1 or 2 before it serves as an
        // index.
        for (int i = 0; i < std::clamp (p.bauformWahl.bfTeile, 1, 2); ++i)
            formen.push_back (p.bauformWahl.bfArt[static_cast<std::size_t> (i)]);
        modi.push_back (p.modusNr);
    }
    for (int form = 0; form < anzahlBauformen; ++form)
        EXPECT_NE (formen.end(), std::find (formen.begin(), formen.end(), form)) << "Bauform " << form;
    // Starts at -1, so a plan without a mode has to be among the cases too. This runs before the
    // branch below and thus guards a newly written fixture as well.
    for (int m = -1; m < 5; ++m)
        EXPECT_NE (modi.end(), std::find (modi.begin(), modi.end(), m)) << "Modus " << m;

    const auto datei = goldeneDatei();
    const char* neu = std::getenv ("VORNA_GOLDEN_NEU");
    // Only the exact value 1 rewrites the fixture; a variable that is set but empty does not.
    if (neu != nullptr && std::string (neu) == "1")
    {
        juce::Array<juce::var> plaene;
        for (const auto& [name, felder] : ist)
        {
            // The object counts its references. It is owned once juce::var takes it over in the
            // add call below, so it needs no delete.
            auto* obj = new juce::DynamicObject();
            juce::var felderVar (new juce::DynamicObject());
            // The values go in as text, so that writing and reading JSON numbers cannot change
            // their last digits.
            for (const auto& [k, v] : felder)
                felderVar.getDynamicObject()->setProperty (juce::Identifier (k), juce::String (v));
            obj->setProperty ("fall", juce::String (name));
            obj->setProperty ("felder", felderVar);
            plaene.add (juce::var (obj));
        }
        datei.getParentDirectory().createDirectory();
        ASSERT_TRUE (datei.replaceWithText (juce::JSON::toString (juce::var (plaene)) + "\n"));
        // Reported as skipped and not as passed, because nothing was compared. The macro also
        // leaves the test, which keeps the fresh file from being checked against itself.
        GTEST_SKIP() << "neu geschrieben: " << datei.getFullPathName();
    }

    ASSERT_TRUE (datei.existsAsFile()) << datei.getFullPathName() << " fehlt (VORNA_GOLDEN_NEU=1 schreibt sie)";
    const auto gelesen = juce::JSON::parse (datei.loadFileAsString());
    ASSERT_TRUE (gelesen.isArray());
    // Stops here on a different number of cases, as the loop uses one index for both lists.
    ASSERT_EQ (static_cast<int> (ist.size()), gelesen.size());
    for (int i = 0; i < gelesen.size(); ++i)
    {
        const auto& eintrag = gelesen[i];
        const auto name = eintrag["fall"].toString().toStdString();
        // Ends the test at the first name out of place; comparing the fields of two different
        // cases would give nothing but noise.
        ASSERT_EQ (ist[static_cast<std::size_t> (i)].first, name);
        Felder erwartet;
        // An entry without a field object leaves the expected map empty, and then each planned
        // field is reported as unexpected instead of the case passing unseen.
        if (auto* obj = eintrag["felder"].getDynamicObject())
            for (const auto& p : obj->getProperties())
                erwartet[p.name.toString().toStdString()] = p.value.toString().toStdString();
        pruefeGleich (erwartet, ist[static_cast<std::size_t> (i)].second, name);
    }
}
} // namespace

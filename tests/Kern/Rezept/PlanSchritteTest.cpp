// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/PlanSchritte.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Tests the single steps that fill in a layer plan: ingredients, movement, shapes, lengths,
// delays, onsets and register. Most steps take the engine values, a random state and a plan or
// recipe, change the latter in place and move the state on. The cases therefore check the result
// together with the number of draws, usually over many seeds, with chances at 0 or 1 and ranges of
// zero width to make the outcome certain. Where the exact value matters, wuerfe previews the same
// draws and the formula is worked out again from them. The register step draws nothing and is
// checked against a parent plan.
constexpr int anker = 0, schleife = 1, rueckDelay = 2, stotter = 4;
// These are values of zeitRolle, while the line above holds values of aufgabe. The numbers
// overlap, anschlag and schleife both being 1, and as plain ints they can be mixed up without a
// compile error.
constexpr int normal = 0, anschlag = 1, fahne = 3;

// Makes one default recipe per entry and sets just its task, so the position in the list is the
// index the cases use later.
EbenenPlan planMit (std::initializer_list<int> aufgaben)
{
    EbenenPlan p;
    for (const int a : aufgaben)
    {
        KopieRezept k;
        k.aufgabe = a;
        p.kopien.push_back (k);
    }
    return p;
}

// Takes the state by value: the caller's state stays where it is, and the step under test will
// draw the very same numbers. Entry i is the draw number i + 1.
std::vector<float> wuerfe (std::uint32_t zustand, int zahl)
{
    std::vector<float> r;
    for (int i = 0; i < zahl; ++i)
        r.push_back (ziehe (zustand));
    return r;
}

// Spreads small seeds over the 32-bit range by wrapping multiplication; the addend keeps seed 0
// from becoming state 0.
std::uint32_t zustandFuer (std::uint32_t saat) { return saat * 2654435761u + 17u; }

//==============================================================================
TEST (PlanSchritte, ZutatenZuegeUndOktaven)
{
    const struct
    {
        float oktav, delay;
        // Two chances are drawn in any case. A hit for the octave adds one draw, a hit for the
        // delay five: feedback, mix, ping-pong, filter kind and frequency. That gives 2, 3, 7 and
        // 8.
        std::uint32_t zuege;
    } faelle[] { { 0.0f, 0.0f, 2 }, { 1.0f, 0.0f, 3 }, { 0.0f, 1.0f, 7 }, { 1.0f, 1.0f, 8 } };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.oktavChance = f.oktav;
        w.delayChance = f.delay;
        for (std::uint32_t s = 0; s < 40; ++s)
        {
            KopieRezept k;
            k.zutatOktave = 7; // an octave chance that misses keeps it
            std::uint32_t z = zustandFuer (s);
            zutatenWuerfeln (w, z, k, 0.5f, -1);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (zustandFuer (s), z));
            // The chances here are 0 or 1, so comparing with 0.5 turns the row into the expected
            // yes or no.
            ASSERT_EQ (f.delay > 0.5f, k.delayAn);
            if (f.oktav < 0.5f)
            {
                ASSERT_EQ (7, k.zutatOktave);
            }
            else
            {
                ASSERT_TRUE (k.zutatOktave == 12 || k.zutatOktave == -12 || k.zutatOktave == 24);
            }
        }
    }

    // Each octave weight alone decides; without any weight the step lands on +24.
    const struct
    {
        // With a single weight above 0 the draw cannot matter, so every seed must give the same
        // octave.
        float plus12, minus12, plus24;
        int erwartet;
    } gewichte[] { { 1, 0, 0, 12 }, { 0, 1, 0, -12 }, { 0, 0, 1, 24 }, { 0, 0, 0, 24 } };
    for (const auto& g : gewichte)
    {
        MotorWerte w;
        w.oktavChance = 1.0f;
        w.oktavPlus12 = g.plus12;
        w.oktavMinus12 = g.minus12;
        w.oktavPlus24 = g.plus24;
        for (std::uint32_t s = 0; s < 20; ++s)
        {
            KopieRezept k;
            std::uint32_t z = zustandFuer (s);
            zutatenWuerfeln (w, z, k, 0.5f, -1);
            ASSERT_EQ (g.erwartet, k.zutatOktave);
        }
    }
}

TEST (PlanSchritte, ZutatenDelayUndModus)
{
    // A mode whose delay row is 0 never gives a delay; a layer without mode applies no factor.
    MotorWerte w;
    w.delayChance = 1.0f;
    w.oktavChance = 0.0f;
    w.md[2].delay = 0.0f;
    KopieRezept k;
    // Both calls start from state 5, so the different outcome comes from the mode and not from the
    // dice.
    std::uint32_t z = 5;
    zutatenWuerfeln (w, z, k, 0.5f, 2);
    EXPECT_FALSE (k.delayAn);
    z = 5;
    zutatenWuerfeln (w, z, k, 0.5f, 7);
    EXPECT_TRUE (k.delayAn);

    // The draws in their places: feedback grows with the spread, then mix, ping-pong, filter
    // kind and its frequency.
    const struct
    {
        // One row per filter kind, chosen by giving it the only weight. The last two numbers are
        // the lowest frequency and the width of the range: low-pass 1500 to 5000 Hz, high-pass 400
        // to 1500, band-pass 400 to 1000.
        float tief, hoch, band;
        int filter;
        float hzLo, hzSpanne;
    } filter[] { { 1, 0, 0, 0, 1500, 3500 }, { 0, 1, 0, 1, 400, 1100 }, { 0, 0, 1, 2, 400, 600 } };
    for (const auto& f : filter)
    {
        MotorWerte m;
        m.oktavChance = 0.0f;
        m.delayChance = 1.0f;
        m.echoTiefpass = f.tief;
        m.echoHochpass = f.hoch;
        m.echoBandpass = f.band;
        for (std::uint32_t s = 0; s < 20; ++s)
        {
            KopieRezept c;
            std::uint32_t zz = zustandFuer (s);
            // Must be taken before the call moves zz. Entries 0 and 1 are the two chance draws, so
            // the settings start at r[2].
            const auto r = wuerfe (zz, 7);
            zutatenWuerfeln (m, zz, c, 0.8f, -1);
            // The spread of 0.8 raises only the upper end of the feedback range, by 0.8 *
            // delayFbTief; the lower end stays.
            ASSERT_FLOAT_EQ (m.delayFbMin + r[2] * (m.delayFbMax + 0.8f * m.delayFbTief - m.delayFbMin), c.delayFb);
            ASSERT_FLOAT_EQ (m.delayMixMin + r[3] * (m.delayMixMax - m.delayMixMin), c.delayMix);
            ASSERT_EQ (r[4] < m.pingPongAnteil, c.pingPong);
            ASSERT_EQ (f.filter, c.echoFilter);
            // r[5] has already gone into the choice of the filter kind, which is why the frequency
            // uses r[6].
            ASSERT_FLOAT_EQ (f.hzLo + f.hzSpanne * r[6], c.echoFilterHz);
        }
    }
}

TEST (PlanSchritte, BewegungZuege)
{
    const struct
    {
        int aufgabe;
        float chance;
        // At chance 0 the anchor draws for filter movement, pan and tremolo, 3 in all; other
        // copies also draw for the octave jump, 4. When everything hits, the three movements cost
        // 10 draws with their settings and the jump 2 more, for its chance and its beat.
        std::uint32_t zuege;
    } faelle[] { { anker, 0.0f, 3 }, { schleife, 0.0f, 4 }, { anker, 1.0f, 10 }, { stotter, 1.0f, 12 } };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        // The anchor has chances of its own. Setting both kinds to the same value leaves the
        // octave jump and the pan depth as the only differences between the roles.
        w.lfoChance = w.lfoChanceAnker = w.panChance = w.panChanceAnker = f.chance;
        w.tremoloChance = w.tremoloChanceAnker = w.oktavsprungChance = f.chance;
        // A range of zero width makes the depth certain, so the halving for the anchor can be
        // checked as 0.1 against 0.2.
        w.panTiefeMin = w.panTiefeMax = 0.2f;
        for (std::uint32_t s = 0; s < 40; ++s)
        {
            KopieRezept k;
            k.aufgabe = f.aufgabe;
            std::uint32_t z = zustandFuer (s);
            bewegungWuerfeln (w, z, k);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (zustandFuer (s), z)) << f.aufgabe << " " << f.chance;
            const bool an = f.chance > 0.5f;
            ASSERT_EQ (an, k.lfoAn);
            ASSERT_EQ (an, k.panAn);
            ASSERT_EQ (an, k.tremAn);
            ASSERT_EQ (an && f.aufgabe != anker, k.oktavsprung);
            if (! an)
            {
                // A miss must leave the frequency at its default, not at a drawn value that goes
                // unused.
                ASSERT_EQ (KopieRezept {}.lfoFc, k.lfoFc);
                continue;
            }
            // The values as drawn are held a second time in the Wurf fields, and right after this
            // step both must agree.
            ASSERT_EQ (k.lfoFc, k.lfoFcWurf);
            ASSERT_EQ (k.lfoTiefe, k.lfoTiefeWurf);
            ASSERT_GE (k.lfoFc, w.lfoFcMin);
            ASSERT_LE (k.lfoFc, w.lfoFcMax);
            ASSERT_GE (k.lfoPeriode, 0);
            ASSERT_LE (k.lfoPeriode, 3);
            ASSERT_GE (k.tremTeiler, 1);
            ASSERT_LE (k.tremTeiler, 4);
            ASSERT_FLOAT_EQ (f.aufgabe == anker ? 0.1f : 0.2f, k.panTiefe); // the anchor wanders half as far
            if (f.aufgabe != anker)
            {
                ASSERT_GE (k.oktavsprungSchlag, 1);
                ASSERT_LE (k.oktavsprungSchlag, 4);
            }
        }
    }
}

//==============================================================================
int zahlMit (const EbenenPlan& p, const std::function<bool (const KopieRezept&)>& test)
{
    return static_cast<int> (std::count_if (p.kopien.begin(), p.kopien.end(), test));
}

TEST (PlanSchritte, FormenOhneGeeigneteKopieZiehenNicht)
{
    // Anchors and the attack copy take no shapes, so this layer has nobody to give one to.
    auto p = planMit ({ anker, stotter, anker });
    p.kopien[1].zeitRolle = anschlag;
    const auto vorher = p;
    std::uint32_t z = 99;
    formenWuerfeln (MotorWerte {}, z, p, 1);
    // The step has to find out that no copy is eligible before it shuffles or draws, even in mode
    // 1, which guarantees a chop.
    EXPECT_EQ (99u, z);
    EXPECT_EQ (vorher, p);
}

TEST (PlanSchritte, FormenGarantienInReihenfolge)
{
    // Without further shapes (chance 0) only the guarantees act, one per shuffled copy.
    const struct
    {
        int modus;
        bool hackZuerst;
        std::initializer_list<int> aufgaben;
        int rueck, streck, hack;
        // Shuffling n eligible copies costs n - 1 draws. The two rows with three eligible copies
        // both come to 11 and the same shape counts, whichever guarantee goes first. Only the rows
        // with one eligible copy show the order: whatever is first in line takes that copy, and
        // the others get nothing.
        std::uint32_t zuege;
    } faelle[] {
        // shuffle 1, stretch 2, then two draws for each copy's two missing shapes
        { -1, false, { anker, schleife, stotter }, 1, 1, 0, 1 + 2 + 2 * 2 },
        // chop 1, reverse, stretch 2, shuffle 2, two draws per copy
        { 1, true, { schleife, stotter, rueckDelay }, 1, 1, 1, 2 + 1 + 2 + 3 * 2 },
        { 1, false, { schleife, stotter, rueckDelay }, 1, 1, 1, 2 + 2 + 1 + 3 * 2 },
        // one copy: the first guarantee only
        { 1, true, { anker, schleife }, 0, 0, 1, 0 + 1 + 2 },
        { -1, false, { anker, schleife }, 1, 0, 0, 0 + 0 + 2 },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        // Chance 0 stops the further shapes but not their draws; each shape a copy lacks still
        // costs one.
        w.weitereFormChance = 0.0f;
        // Switches are held as floats among the engine values, hence 1 and 0.
        w.md[1].hackZuerst = f.hackZuerst ? 1.0f : 0.0f;
        for (std::uint32_t s = 0; s < 30; ++s)
        {
            auto p = planMit (f.aufgaben);
            std::uint32_t z = zustandFuer (s);
            formenWuerfeln (w, z, p, f.modus);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (zustandFuer (s), z));
            ASSERT_EQ (f.rueck, zahlMit (p, [] (const KopieRezept& k) { return k.rueckwaerts; }));
            ASSERT_EQ (f.streck, zahlMit (p, [] (const KopieRezept& k) { return k.strecken; }));
            ASSERT_EQ (f.hack, zahlMit (p, [] (const KopieRezept& k) { return k.zerhacken; }));
            // The anchor must stay unshaped in every row, also where it is one of only two copies.
            ASSERT_EQ (0, zahlMit (p, [] (const KopieRezept& k) { return k.aufgabe == anker && (k.rueckwaerts || k.strecken || k.zerhacken); }));
            for (const auto& k : p.kopien)
            {
                // never two guaranteed shapes on one copy
                ASSERT_LE (int (k.rueckwaerts) + int (k.strecken) + int (k.zerhacken), 1);
                if (k.zerhacken)
                {
                    ASSERT_TRUE (k.zerhackRaster == 8 || k.zerhackRaster == 16 || k.zerhackRaster == 32);
                }
            }
        }
    }
}

TEST (PlanSchritte, FormenWeitereUndUmstellen)
{
    // Every further shape hits: all eligible copies end reversed, stretched and chopped; the
    // stretch goes the longer way and grows with STRANGE.
    MotorWerte w;
    w.weitereFormChance = 1.0f;
    w.streckenHochAnteil = 1.0f;
    // The share used outside GLITCH is set to 1, so the 0.6 set in the next line should arrive
    // undiminished.
    w.umstellAuchAusserGlitch = 1.0f;
    w.gHackUmstellP = 0.6f;
    // Full STRANGE with a full lever doubles the stretch range, which is the factor 2 in the upper
    // bound below.
    w.strange = 100.0f;
    w.strangeHubMenge = 1.0f;
    for (const int modus : { 0, 2 })
    {
        auto p = planMit ({ anker, schleife, stotter, schleife });
        std::uint32_t z = 4711;
        formenWuerfeln (w, z, p, modus);
        EXPECT_FALSE (p.kopien[0].rueckwaerts || p.kopien[0].strecken || p.kopien[0].zerhacken);
        // Starts at 1 because copy 0 is the anchor, which was checked just above.
        for (std::size_t i = 1; i < p.kopien.size(); ++i)
        {
            const auto& k = p.kopien[i];
            EXPECT_TRUE (k.rueckwaerts && k.strecken && k.zerhacken);
            EXPECT_GE (k.streckFaktor, w.streckenHochMin);
            EXPECT_LE (k.streckFaktor, w.streckenHochMin + 2.0f * (w.streckenHochMax - w.streckenHochMin));
            EXPECT_FLOAT_EQ (modus == 2 ? 0.0f : 0.6f, k.hackUmstellP); // GLITCH layers keep their own
        }
    }
}

//==============================================================================
TEST (PlanSchritte, SichereLaengenArt)
{
    const struct
    {
        const char* name;
        // The three lists run in parallel: entry i of each describes copy i.
        std::vector<int> aufgaben, rollen, laengen;
        // art is the length kind the layer must contain. gemerkt is the index of a copy settled by
        // an earlier guarantee, which must not be changed again; -1 means there is none.
        int art, gemerkt;
        // In the second row the lengths are 2, 1, 1. Copy 0 is the only one of its kind, so copy
        // 1, the first whose kind is shared, is changed. Without a shared kind the first free copy
        // other than the anchor is taken, and the anchor only as a last resort. Copies with the
        // attack or tail role are passed over.
        int geaendert; // -1: nothing changes
    } faelle[] {
        { "schon da", { 1, 1 }, { 0, 0 }, { 0, 1 }, 0, -1, -1 },
        { "geteilte Art zuerst", { 1, 1, 1 }, { 0, 0, 0 }, { 2, 1, 1 }, 0, -1, 1 },
        { "ohne Teilen", { 0, 1 }, { 0, 0 }, { 1, 2 }, 0, -1, 1 },
        { "gemerkte bleibt", { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1 }, 2, 0, 1 },
        { "Rollen ausgenommen", { 1, 1, 0 }, { 1, 3, 0 }, { 1, 2, 1 }, 0, -1, 2 },
        { "Anker im Rueckfall", { 0, 1 }, { 0, 1 }, { 1, 1 }, 2, -1, 0 },
        { "niemand frei", { 1, 0 }, { 3, 0 }, { 2, 1 }, 0, 1, -1 },
    };
    for (const auto& f : faelle)
    {
        EbenenPlan p;
        for (std::size_t i = 0; i < f.aufgaben.size(); ++i)
        {
            KopieRezept k;
            k.aufgabe = f.aufgaben[i];
            k.zeitRolle = f.rollen[i];
            k.laengenArt = f.laengen[i];
            p.kopien.push_back (k);
        }
        const auto vorher = p;
        // A local copy, because the step writes the index of the changed copy back into it.
        int gemerkt = f.gemerkt;
        sichereLaengenArt (p, f.art, gemerkt);
        // All copies are checked, so changing a second one would fail too.
        for (std::size_t i = 0; i < p.kopien.size(); ++i)
            EXPECT_EQ (static_cast<int> (i) == f.geaendert ? f.art : f.laengen[i], p.kopien[i].laengenArt) << f.name << " " << i;
        // When nothing changes, the remembered index must survive, as in the last row, where it
        // stays 1.
        EXPECT_EQ (f.geaendert >= 0 ? f.geaendert : f.gemerkt, gemerkt) << f.name;
    }
}

TEST (PlanSchritte, Laengen)
{
    const struct
    {
        const char* name;
        // kurz and normal are the shares of the two kinds. What is left over goes to long, so 0
        // and 0 means that every copy is drawn long.
        float kurz, normal;
        std::initializer_list<int> aufgaben;
        std::vector<int> rollen;
        std::vector<bool> rueck;
        // With four normal copies the short guarantee takes copy 1 and the long one copy 2,
        // sparing the anchor. In the attack row copy 1 becomes short, while the rueckDelay copy
        // and the reversed one keep the normal length. The long guarantee then has only the anchor
        // left.
        std::vector<int> erwartet;
    } faelle[] {
        // A lone copy drawn short is taken by the long guarantee; drawn normal it is taken by
        // the short guarantee and the long one may not take it back.
        { "eine kurz gezogen", 1, 0, { schleife }, { normal }, { false }, { 2 } },
        { "eine normal gezogen", 0, 1, { schleife }, { normal }, { false }, { 0 } },
        { "eine lang gezogen", 0, 0, { schleife }, { normal }, { false }, { 0 } },
        { "einsame Fahne", 1, 0, { schleife }, { fahne }, { false }, { 2 } },
        { "alle normal", 0, 1, { anker, schleife, stotter, schleife }, { 2, 0, 0, 0 }, { false, false, false, false }, { 1, 0, 2, 1 } },
        { "Anschlag", 0, 1, { anker, schleife, rueckDelay, stotter }, { 2, anschlag, anschlag, anschlag }, { false, false, false, true }, { 2, 0, 1, 1 } },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.laengeKurz = f.kurz;
        w.laengeNormal = f.normal;
        auto p = planMit (f.aufgaben);
        for (std::size_t i = 0; i < p.kopien.size(); ++i)
        {
            p.kopien[i].zeitRolle = f.rollen[i];
            p.kopien[i].rueckwaerts = f.rueck[i];
        }
        std::uint32_t z = 321;
        laengenWuerfeln (w, z, p);
        int kurze = 0;
        for (std::size_t i = 0; i < p.kopien.size(); ++i)
        {
            const auto& k = p.kopien[i];
            EXPECT_EQ (f.erwartet[i], k.laengenArt) << f.name << " " << i;
            if (k.laengenArt == 0)
            {
                ++kurze;
                EXPECT_GE (k.kurzSchnitt, w.kurzSchnittMin);
                EXPECT_LE (k.kurzSchnitt, w.kurzSchnittMax);
                EXPECT_GE (k.kurzAusblendeMs, w.kurzAusblendeMin);
                EXPECT_LE (k.kurzAusblendeMs, w.kurzAusblendeMax);
            }
            else
            {
                // The cut is set only for short copies; the others must keep the default.
                EXPECT_EQ (KopieRezept {}.kurzSchnitt, k.kurzSchnitt);
            }
        }
        // One draw per copy for its kind, and two more for each copy that ends up short: four
        // copies with one short cost 6. The first row draws short but ends long and costs 1, so
        // the cut has to be drawn after the guarantees.
        EXPECT_EQ (static_cast<std::uint32_t> (p.kopien.size() + 2 * static_cast<std::size_t> (kurze)), zugzaehler::zuege (321, z)) << f.name;
    }
}

//==============================================================================
TEST (PlanSchritte, DelayNotenwerteEinmaligJeEbene)
{
    // The seven note values a delay may take, as parts of a quarter note.
    const double notenWerte[] { 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 3.0 / 4, 1.0 };
    MotorWerte w;
    // Both parts of the chance for a heavy delay are off, so it cannot change the settings under
    // test.
    w.vielDelayChance = 0.0f;
    w.vielDelayTief = 0.0f;
    // Tempos of 10, 0 and NaN must all act like 20 beats a minute.
    for (const double bpm : { 120.0, 93.5, 10.0, 0.0, std::nan ("") })
        for (std::uint32_t s = 0; s < 30; ++s)
        {
            // Eight copies for seven values: the last must go without.
            auto p = planMit ({ anker, schleife, stotter, schleife, anker, schleife, stotter, schleife });
            for (auto& k : p.kopien)
                k.delayAn = true;
            std::uint32_t z = zustandFuer (s);
            delaysVerteilen (w, z, p, bpm);

            std::set<float> gesehen;
            for (std::size_t i = 0; i < 7; ++i)
            {
                const auto& k = p.kopien[i];
                ASSERT_TRUE (k.delayAn);
                // insert reports false for a value already in the set, so this fails as soon as
                // two copies share a note value.
                ASSERT_TRUE (gesehen.insert (k.delayViertel).second);
                // The table is narrowed to float before comparing, since a double 1/6 would not
                // equal the float in the recipe.
                const auto wert = std::find_if (std::begin (notenWerte), std::end (notenWerte),
                                                [&] (double v) { return static_cast<float> (v) == k.delayViertel; });
                ASSERT_NE (std::end (notenWerte), wert);
                // At 120 beats a quarter lasts 500 ms, so the value 0.25 gives 125 ms. A
                // comparison with NaN is false, which sends NaN to the 20 in the second branch.
                ASSERT_EQ (static_cast<float> (*wert * (60000.0 / (bpm > 20.0 ? bpm : 20.0))), k.delayMs);
                // Written as a negation so that NaN gets in as well; bpm < 20.0 would leave it
                // out. The delay is then 0.25 * 3000 = 750 ms.
                if (! (bpm >= 20.0) && k.delayViertel == 0.25f)
                {
                    ASSERT_EQ (750.0f, k.delayMs);
                }
                ASSERT_FALSE (k.vielDelay);
            }
            // The copies are served in order, so it is the last one that loses its delay.
            ASSERT_FALSE (p.kopien[7].delayAn); // no value left for the eighth
        }
}

TEST (PlanSchritte, DelayRollenUndSchweresDelay)
{
    MotorWerte w;
    w.vielDelayChance = 1.0f;
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        // Four situations in one layer: an anchor with a delay, an attack copy with a delay, a
        // tail without one and a plain copy without one.
        auto p = planMit ({ anker, schleife, stotter, rueckDelay });
        p.kopien[0].delayAn = true;
        p.kopien[1].delayAn = true;
        p.kopien[1].zeitRolle = anschlag;
        p.kopien[2].zeitRolle = fahne;
        std::uint32_t z = zustandFuer (s);
        delaysVerteilen (w, z, p, 100.0);

        EXPECT_FALSE (p.kopien[1].delayAn); // the attack stays dry
        const auto& f = p.kopien[2];
        // The tail gets a delay although it started without, and its feedback and mix come from
        // ranges of its own.
        ASSERT_TRUE (f.delayAn);
        EXPECT_GE (f.delayFb, w.fahneFbMin);
        EXPECT_LE (f.delayFb, w.fahneFbMax);
        EXPECT_GE (f.delayMix, w.fahneMixMin);
        EXPECT_LE (f.delayMix, w.fahneMixMax);
        // The tail's delay was not on at the start, so the heavy delay cannot fall on it.
        EXPECT_FALSE (f.vielDelay);
        EXPECT_FALSE (p.kopien[3].delayAn);
        // The tail takes part in the rule that no note value is used twice in a layer.
        EXPECT_NE (p.kopien[0].delayViertel, f.delayViertel);

        // The heavy delay is picked among the copies that had their delay on at the start: the
        // anchor or the attack copy, which then loses its delay.
        if (p.kopien[0].vielDelay)
        {
            EXPECT_GE (p.kopien[0].delayFb, w.vielDelayFbMin);
            EXPECT_LE (p.kopien[0].delayFb, w.vielDelayFbMax);
            EXPECT_GE (p.kopien[0].delayMix, w.vielDelayMixMin);
        }
        // Losing the delay must clear the heavy mark too.
        EXPECT_FALSE (p.kopien[1].vielDelay);
    }
}

//==============================================================================
bool gleichmaessig (const EbenenPlan& p)
{
    // Works the evenness rule out independently of the step: onsets are sorted, and they count as
    // even when their gaps differ little and none is under 15 ms. Onsets 0, 40, 80 have two gaps
    // of 40 and are even; 0, 10, 20 are not, as the gaps are too small. It needs at least two
    // copies, because with one there is no gap to take the minimum of.
    std::vector<float> t;
    for (const auto& k : p.kopien)
        t.push_back (k.versatzMs);
    std::sort (t.begin(), t.end());
    std::vector<float> luecken;
    for (std::size_t i = 1; i < t.size(); ++i)
        luecken.push_back (t[i] - t[i - 1]);
    float mittel = 0.0f;
    for (const float l : luecken)
        mittel += l / static_cast<float> (luecken.size());
    float var = 0.0f;
    for (const float l : luecken)
        var += (l - mittel) * (l - mittel) / static_cast<float> (luecken.size());
    // Both conditions are needed: the deviation finds regular spacing, and the smallest gap
    // exempts onsets that lie close together.
    return std::sqrt (var) <= 12.0f && *std::min_element (luecken.begin(), luecken.end()) >= 15.0f;
}

TEST (PlanSchritte, VersatzArpeggioWache)
{
    // Anchor at 0, the far copy at weitMs, every other copy at andereMs. With a far copy
    // besides the anchor the onsets are 0, andereMs, weitMs.
    const struct
    {
        float weitMs, andereMs;
        bool wache;
        // Whether a roll with a far copy besides the anchor is thrown again. 0, 40, 80 is even and
        // is repeated; 0, 10, 20 is too tight to count; the last row has the guard switched off.
        bool wiederholt;
    } faelle[] { { 80.0f, 40.0f, true, true }, { 20.0f, 10.0f, true, false }, { 80.0f, 40.0f, false, false } };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        // Holds the anchor at 0. With the ranges of zero width below, every repeated roll gives
        // the same onsets, so an even row can never escape by luck.
        w.ankerVersatzMax = 0.0f;
        w.versatzWeitChance = 1.0f;
        w.versatzWeitMin = w.versatzWeitMax = f.weitMs;
        w.versatzRaster = 0.0f;
        w.versatzMin = w.versatzMaxFlach = w.versatzMaxTief = f.andereMs;
        w.arpeggioWache = f.wache ? 1.0f : 0.0f;
        for (std::uint32_t s = 0; s < 40; ++s)
        {
            auto p = planMit ({ anker, schleife, stotter });
            std::uint32_t z = zustandFuer (s);
            versatzWuerfeln (w, z, p, 0.5f);
            // When the far pick falls on the anchor, both other copies sit at the ordinary offset.
            // Onsets such as 0, 40, 40 have a gap of 0 and are accepted at once.
            const bool weitIstAnker = p.kopien[1].versatzMs == f.andereMs && p.kopien[2].versatzMs == f.andereMs;
            // A roll costs one draw for the anchor, one for the far copy and two for every other
            // copy: 5 when the pick was the anchor, otherwise 4.
            const std::uint32_t jeRolle = weitIstAnker ? 1 + 2 + 2 : 1 + 1 + 2;
            const std::uint32_t rollen = f.wiederholt && ! weitIstAnker ? 10 : 1;
            // The leading 2 are the chance and the pick of the far copy, made once and not again
            // for each roll. The repeated row costs 2 + 10 * 4 = 42 draws, and rolling stops there
            // although the onsets are still even.
            ASSERT_EQ (2 + rollen * jeRolle, zugzaehler::zuege (zustandFuer (s), z));
            ASSERT_EQ (0.0f, p.kopien[0].versatzMs);
        }
    }

    // With drawn onsets every roll that stays before the tenth is not evenly spread.
    MotorWerte w;
    // Without a far copy only its chance is drawn up front. Four ordinary copies at two draws each
    // then make 8 per roll, which gives the totals 1 + 8 * rolls checked below.
    w.versatzWeitChance = 0.0f;
    w.versatzWeitTief = 0.0f;
    w.versatzRaster = 0.5f;
    int wiederholt = 0;
    for (std::uint32_t s = 0; s < 400; ++s)
    {
        auto p = planMit ({ schleife, stotter, schleife, rueckDelay });
        std::uint32_t z = zustandFuer (s);
        versatzWuerfeln (w, z, p, 0.5f);
        const auto zuege = zugzaehler::zuege (zustandFuer (s), z);
        ASSERT_EQ (1u, zuege % 8);
        // Turns draws back into rolls: 17 draws are (17 - 1) / 8 = 2.
        const auto rollen = (zuege - 1) / 8;
        ASSERT_GE (rollen, 1u);
        ASSERT_LE (rollen, 10u);
        // The tenth roll is kept however it falls, so only earlier ones must be uneven.
        if (rollen < 10)
        {
            ASSERT_FALSE (gleichmaessig (p));
        }
        wiederholt += rollen > 1 ? 1 : 0;
    }
    // Makes sure that the guard acted for at least one seed; without that the loop would show
    // nothing about repeating.
    EXPECT_GT (wiederholt, 0);
}

TEST (PlanSchritte, VersatzWeiteKopieUndAnschlag)
{
    // The far copy that is the attack copy is rolled like any other copy.
    MotorWerte w;
    w.versatzWeitChance = 1.0f;
    w.versatzWeitMin = w.versatzWeitMax = 300.0f;
    w.versatzRaster = 0.0f;
    // Ordinary copies land on 50 and far ones on 300, so the offset alone tells how a copy was
    // treated.
    w.versatzMin = w.versatzMaxFlach = w.versatzMaxTief = 50.0f;
    bool sahWeit = false;
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        auto p = planMit ({ schleife, stotter });
        p.kopien[1].zeitRolle = anschlag;
        std::uint32_t z = zustandFuer (s);
        versatzWuerfeln (w, z, p, 0.0f);
        // The attack copy must not be moved far away, even when the pick falls on it.
        ASSERT_EQ (50.0f, p.kopien[1].versatzMs);
        ASSERT_TRUE (p.kopien[0].versatzMs == 50.0f || p.kopien[0].versatzMs == 300.0f);
        sahWeit = sahWeit || p.kopien[0].versatzMs == 300.0f;
        // Two draws for the chance and the pick. If copy 0 is far it costs one and the attack copy
        // two, 5 in all; if the attack copy was picked, both cost two, 6 in all.
        const std::uint32_t erwartet = p.kopien[0].versatzMs == 300.0f ? 2 + 1 + 2 : 2 + 2 + 2;
        ASSERT_EQ (erwartet, zugzaehler::zuege (zustandFuer (s), z));
    }
    // Guards against seeds that all pick the attack copy, which would leave the far branch
    // untested.
    EXPECT_TRUE (sahWeit);
}

//==============================================================================
TEST (PlanSchritte, RegisterNachfuehren)
{
    EbenenPlan eltern = planMit ({ anker, schleife, stotter });
    // Copies with a source in the parent layer take this value as their genStand; fresh ones keep
    // 0.
    eltern.genA = 0.4f;
    // Parent registers 12, 24 and 1 in semitones: one in the middle, one at the edge of a span of
    // 24, and one that is no full octave.
    eltern.kopien[0].registerStand = 12;
    eltern.kopien[0].centStand = 10.0f;
    eltern.kopien[1].registerStand = 24;
    eltern.kopien[2].registerStand = 1;

    const struct
    {
        const char* name;
        float spanne;
        int quelle, elternteil, oktave;
        float centSoll;
        int oktaveDanach, registerDanach;
        // The new register is parent plus octave. An octave leading outside the span is turned
        // round: 12 + 12 = 24 exceeds 12, so -12 gives 0. If that fails too, as for a fresh +24 in
        // 12, it is dropped. A parent already outside is drawn in, 24 to 12. The correction is the
        // wanted cents less the parent's, 5 - 10 = -5; it is dropped when as small as 0.4 and held
        // at 30. A span of 12.5 counts as 13, so 1 + 12 still fits.
        float centTun, centStand, genStand;
    } faelle[] {
        { "frisch +24 in 12", 12, 0, -1, 24, 0.0f, 0, 0, 0, 0, 0 },
        { "frisch -12 in 24", 24, 0, -1, -12, 0.0f, -12, -12, 0, 0, 0 },
        { "geerbt +12 auf 12", 24, 1, 0, 12, 0.0f, 12, 24, -10, 0, 0.4f },
        { "gedreht", 12, 1, 0, 12, 0.0f, -12, 0, -10, 0, 0.4f },
        { "ausserhalb geerbt", 12, 1, 1, 0, 0.0f, 0, 12, 0, 0, 0.4f },
        { "gedreht mit Rest", 12, 1, 2, 12, 0.0f, -12, -11, 0, 0, 0.4f },
        { "halbe Spanne rundet weg", 12.5f, 1, 2, 12, 0.0f, 12, 13, 0, 0, 0.4f },
        { "kleine Korrektur faellt", 24, 0, -1, 0, 0.4f, 0, 0, 0, 0, 0 },
        { "Korrektur begrenzt", 24, 0, -1, 0, 50.0f, 0, 0, 30, 30, 0 },
        { "Korrektur gegen Eltern", 24, 1, 0, 0, 5.0f, 0, 12, -5, 5, 0.4f },
        { "unbekannter Elternteil", 24, 1, 9, 12, 3.0f, 12, 12, 3, 3, 0.4f },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.registerSpanne = f.spanne;
        EbenenPlan p = planMit ({ schleife });
        // quelle 1 marks an inherited copy and 0 a fresh one; elternteil is then the index of the
        // parent copy.
        auto& k = p.kopien[0];
        k.quelle = f.quelle;
        k.elternteil = f.elternteil;
        k.zutatOktave = f.oktave;
        k.centSoll = f.centSoll;
        // The parent plan is passed as a pointer because a layer may have none, the case tested
        // last. An index outside the plan, such as 9 here, starts from register 0 and 0 cents but
        // still takes the genStand.
        registerNachfuehren (w, p, &eltern);
        EXPECT_EQ (f.oktaveDanach, k.zutatOktave) << f.name;
        EXPECT_EQ (f.registerDanach, k.registerStand) << f.name;
        EXPECT_FLOAT_EQ (f.centTun, k.centTun) << f.name;
        EXPECT_FLOAT_EQ (f.centStand, k.centStand) << f.name;
        EXPECT_FLOAT_EQ (f.genStand, k.genStand) << f.name;
    }

    // Without a parent nothing is inherited, not even the gene stand.
    MotorWerte w;
    EbenenPlan p = planMit ({ schleife });
    // Marked as inherited on purpose: without a parent plan it must still be treated as starting
    // from register 0, so +12 ends at 12.
    p.kopien[0].quelle = 1;
    p.kopien[0].elternteil = 0;
    p.kopien[0].zutatOktave = 12;
    registerNachfuehren (w, p, nullptr);
    EXPECT_EQ (12, p.kopien[0].registerStand);
    EXPECT_EQ (0.0f, p.kopien[0].genStand);
}
} // namespace

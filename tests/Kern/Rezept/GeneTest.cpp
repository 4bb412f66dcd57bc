// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/Gene.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Checks how genes are drawn and what they do to a plan. waehleGene turns weights, a seed and a
// level into a short gene list, and wendeGeneAn applies such a list to the copies of a plan.
// machVintage, machPedal and koerperInDieMitte are tested on hand-built plans, without a gene
// list. Random state is a plain integer passed by reference, so several tests compare its start
// and end through zugzaehler::zuege to pin the number of draws as well as the result. Settings a
// test does not override come from the defaults of MotorWerte, so changing a default can shift
// expected numbers here.
std::vector<int> liste (const GenWahl& w)
{
    // Only the first geneZahl slots count as chosen; whatever sits behind them is left out of
    // comparisons.
    return { w.gene.begin(), w.gene.begin() + w.geneZahl };
}

// Visits ordered pairs, so the exclusion is asked in both directions, and a gene that appears
// twice also counts as a violation. An empty or one-gene list passes.
bool ohneAusschluss (const GenWahl& w)
{
    for (int i = 0; i < w.geneZahl; ++i)
        for (int j = 0; j < w.geneZahl; ++j)
            if (i != j && (w.gene[static_cast<std::size_t> (i)] == w.gene[static_cast<std::size_t> (j)]
                           || geneSchliessenSichAus (w.gene[static_cast<std::size_t> (i)], w.gene[static_cast<std::size_t> (j)])))
                return false;
    return true;
}

// Equal weights keep each gene eligible, so only the seed and the exclusions shape the list.
MotorWerte alleGeneGleich()
{
    MotorWerte w;
    for (auto& g : w.gen)
        g.gewicht = 1.0f;
    return w;
}

// Builds a plan at level 10 whose copies hold their default values; each test then sets only the
// fields it needs. The gene list must fit into the slots of genWahl, because the loop writes by
// index without a check.
EbenenPlan planMitGenen (std::vector<int> gene, float genA, float extrem, int kopien)
{
    EbenenPlan p;
    p.ebene = 10;
    p.genA = genA;
    p.extrem = extrem;
    for (std::size_t i = 0; i < gene.size(); ++i)
        p.genWahl.gene[i] = gene[i];
    p.genWahl.geneZahl = static_cast<int> (gene.size());
    p.kopien.resize (static_cast<std::size_t> (kopien));
    return p;
}

TEST (Gene, AusschlussPaare)
{
    // Each pair is listed once; the comparison below accepts it in either order. A gene paired
    // with itself is not listed and so is expected to be allowed.
    const int paare[][2] { { 0, 1 }, { 0, 2 }, { 0, 7 }, { 3, 7 }, { 6, 7 }, { 4, 5 } };
    int zahl = 0;
    for (int a = 0; a < anzahlGene; ++a)
        for (int b = 0; b < anzahlGene; ++b)
        {
            bool erwartet = false;
            for (const auto& p : paare)
                erwartet = erwartet || (p[0] == a && p[1] == b) || (p[0] == b && p[1] == a);
            EXPECT_EQ (erwartet, geneSchliessenSichAus (a, b)) << a << " " << b;
            zahl += erwartet ? 1 : 0;
        }
    // Six pairs seen in both orders give 12. The count also proves that each listed index lies
    // below anzahlGene, since a pair outside the loops would never be visited.
    EXPECT_EQ (12, zahl);
}

TEST (Gene, ListeOhneAusschlussMitZweiOderDreiGenen)
{
    const auto w = alleGeneGleich();
    int drei = 0;
    for (std::uint32_t saat = 0; saat < 3000; ++saat)
        for (int ebene : { 1, 2, 17, 300 })
        {
            // The multiplication wraps modulo 2^32. The factor is odd, so different values of saat
            // still give different seeds, spread over the whole range.
            const auto g = waehleGene (w, saat * 2654435761u, ebene);
            ASSERT_TRUE (g.geneZahl == 2 || g.geneZahl == 3) << saat;
            ASSERT_TRUE (ohneAusschluss (g)) << saat << " " << ebene;
            for (int i = 0; i < g.geneZahl; ++i)
                ASSERT_TRUE (g.gene[static_cast<std::size_t> (i)] >= 0 && g.gene[static_cast<std::size_t> (i)] < anzahlGene);
            // Counted at level 1 only, so each seed contributes at most once and 3000 is the right
            // divisor below.
            drei += g.geneZahl == 3 && ebene == 1 ? 1 : 0;
        }
    // The tolerance allows 1080 to 1320 lists of three. The seeds are fixed, so the result is the
    // same on each run.
    EXPECT_NEAR (0.4, drei / 3000.0, 0.04); // genDreiP
}

TEST (Gene, OhneGewichtLeerUndZuWenigGewichtWenigerGene)
{
    MotorWerte w;
    for (auto& g : w.gen)
        g.gewicht = 0.0f;
    EXPECT_EQ (0, waehleGene (w, 5u, 40).geneZahl);

    w.gen[Gen::hell].gewicht = 1.0f;
    w.gen[Gen::breit].gewicht = 2.0f;
    // Three genes are demanded with certainty while only two have weight, so the list must stop at
    // two instead of repeating one or taking a gene of weight zero.
    w.genDreiP = 1.0f;
    for (std::uint32_t saat = 0; saat < 200; ++saat)
    {
        const auto g = waehleGene (w, saat, 1);
        ASSERT_EQ (2, g.geneZahl);
        auto l = liste (g);
        // The draw order varies with the seed. Sorting makes the comparison independent of it, and
        // requires the expected list to be in ascending order.
        std::sort (l.begin(), l.end());
        ASSERT_EQ ((std::vector<int> { Gen::hell, Gen::breit }), l);
    }
}

TEST (Gene, LinieBehaeltIhreGeneOhneMutation)
{
    auto w = alleGeneGleich();
    w.strangeMutationP = 0.0f;
    auto mitMutation = alleGeneGleich();
    mitMutation.strangeMutationP = 1.0f;
    for (std::uint32_t saat = 0; saat < 500; ++saat)
    {
        const auto basis = waehleGene (w, saat, 1);
        EXPECT_EQ (basis, waehleGene (mitMutation, saat, 1)); // level 1 never mutates
        EXPECT_EQ (basis, waehleGene (mitMutation, saat, -3));
        // With mutation off, the list depends on the seed and not on the level; the order of the
        // genes must match too.
        for (int ebene : { 2, 9, 250 })
            ASSERT_EQ (basis, waehleGene (w, saat, ebene));
    }
}

TEST (Gene, MutationTauschtEineStelleGegenEinNeuesGen)
{
    auto w = alleGeneGleich();
    w.strangeMutationP = 1.0f;
    int getauscht = 0;
    for (std::uint32_t saat = 0; saat < 1000; ++saat)
    {
        // The reference uses the same seed with mutation off, so each difference found below comes
        // from the mutation alone.
        auto ohne = w;
        ohne.strangeMutationP = 0.0f;
        const auto basis = waehleGene (ohne, saat, 1);
        // Runs through levels 2 to 51, all above level 1, where mutation is ruled out.
        const auto g = waehleGene (w, saat, 2 + static_cast<int> (saat % 50));
        ASSERT_EQ (basis.geneZahl, g.geneZahl);
        ASSERT_TRUE (ohneAusschluss (g)) << saat;
        int anders = 0;
        // Compares slot by slot, so genes that were not swapped must also keep their place.
        for (int i = 0; i < g.geneZahl; ++i)
            if (g.gene[static_cast<std::size_t> (i)] != basis.gene[static_cast<std::size_t> (i)])
            {
                ++anders;
                // The new gene must be absent from the whole base list, not just from this slot;
                // two genes trading places would fail here.
                const auto b = liste (basis);
                ASSERT_EQ (b.end(), std::find (b.begin(), b.end(), g.gene[static_cast<std::size_t> (i)])) << saat;
            }
        ASSERT_LE (anders, 1);
        getauscht += anders;
    }
    // Even at chance 1 a list may stay unchanged, so the test asks for more than 900 swaps in 1000
    // seeds rather than for all of them.
    EXPECT_GT (getauscht, 900);

    // A negative mutation chance never swaps.
    w.strangeMutationP = -1.0f;
    auto ohne = w;
    ohne.strangeMutationP = 0.0f;
    for (std::uint32_t saat = 0; saat < 200; ++saat)
        ASSERT_EQ (waehleGene (ohne, saat, 1), waehleGene (w, saat, 7));
}

TEST (Gene, OktavrichtungUndZuege)
{
    auto w = MotorWerte {};
    // The turn of direction becomes certain and the 24 jump impossible, so octaves and draw counts
    // can be given exactly.
    w.genRichtP = 1.0f;
    w.okt24P = 0.0f;
    // The last column adds the draws for copies pointing against the gene's direction to one more
    // draw made in each row, even without genes. With hell only the -12 copy is turned, giving 1 +
    // 1; with dunkel both 12 and 24 are turned, giving 2 + 1. Octave 0 is left alone, and metall
    // and breit have no direction.
    const struct { std::vector<int> gene; std::vector<int> vorher; std::vector<int> nachher; std::uint32_t zuege; } faelle[] {
        { { Gen::hell }, { 0, -12, 12, 24 }, { 0, 12, 12, 24 }, 1 + 1 },
        { { Gen::dunkel, Gen::metall }, { 0, -12, 12, 24 }, { 0, -12, -12, -24 }, 2 + 1 },
        { { Gen::metall, Gen::breit }, { 0, -12, 12, 24 }, { 0, -12, 12, 24 }, 0 + 1 },
        { {}, { -12, 12 }, { -12, 12 }, 0 + 1 },
    };
    for (const auto& f : faelle)
    {
        auto p = planMitGenen (f.gene, 1.0f, 0.0f, static_cast<int> (f.vorher.size()));
        for (std::size_t i = 0; i < f.vorher.size(); ++i)
            p.kopien[i].zutatOktave = f.vorher[i];
        const std::uint32_t start = 31u;
        std::uint32_t z = start;
        wendeGeneAn (w, z, p);
        for (std::size_t i = 0; i < f.vorher.size(); ++i)
            EXPECT_EQ (f.nachher[i], p.kopien[i].zutatOktave) << i;
        EXPECT_EQ (f.zuege, zugzaehler::zuege (start, z));
    }

    // TIEF: one draw per copy without octave, then the downward direction flips the upward ones.
    w.tiefOktP = 1.0f;
    auto p = planMitGenen ({ Gen::tief }, 1.0f, 0.0f, 4);
    p.kopien[2].zutatOktave = 12;
    p.kopien[3].zutatOktave = -12;
    const std::uint32_t start = 8u;
    std::uint32_t z = start;
    wendeGeneAn (w, z, p);
    for (const auto& k : p.kopien)
        EXPECT_EQ (-12, k.zutatOktave);
    // Copies 0 and 1 have no octave and draw once each, the 12 of copy 2 is turned with a third
    // draw, and the last is the one made in each call. Copy 3 already points down and costs
    // nothing.
    EXPECT_EQ (2u + 1u + 1u, zugzaehler::zuege (start, z));
}

TEST (Gene, BasswaechterStreckenUndFaerbung)
{
    auto w = MotorWerte {};
    w.extremWelleAn = 0.0f;
    // hell scales by 0.4 and tief by 1.8, then the result is kept within 20 to 2000 Hz: 30 would
    // become 12 and is raised to 20. The range holds without genes too, as 5 becomes 20, but 0.5
    // stays as it is.
    const struct { std::vector<int> gene; float vorher; float nachher; } bass[] {
        { { Gen::hell }, 100.0f, 40.0f }, { { Gen::hell }, 30.0f, 20.0f }, { { Gen::tief, Gen::metall }, 100.0f, 180.0f },
        { { Gen::dunkel }, 1500.0f, 2000.0f }, { { Gen::hell }, 0.5f, 0.5f }, { {}, 5.0f, 20.0f },
    };
    for (const auto& f : bass)
    {
        auto p = planMitGenen (f.gene, 1.0f, 0.0f, 1);
        p.kopien[0].bassWaechterHz = f.vorher;
        std::uint32_t z = 2u;
        wendeGeneAn (w, z, p);
        EXPECT_NEAR (f.nachher, p.kopien[0].bassWaechterHz, 1e-3f) << f.vorher;
    }

    // At full extrem a factor moves away from 1 on either side: 2.5 goes to 3.4 and 0.5 to 0.35.
    // The limits are streckMin below, which lifts 0.35 to 0.4, and 4.0 above, which stops 3.9.
    // With extrem at 0 the factor is unchanged.
    const struct { float extrem, faktor, min, nachher; } streck[] {
        { 1.0f, 2.5f, 0.3f, 3.4f }, { 1.0f, 0.5f, 0.3f, 0.35f }, { 1.0f, 0.5f, 0.4f, 0.4f }, { 1.0f, 3.9f, 0.3f, 4.0f },
        { 0.0f, 2.5f, 0.3f, 2.5f },
    };
    for (const auto& f : streck)
    {
        auto ww = w;
        ww.streckMin = f.min;
        ww.okt24P = 0.0f;
        auto p = planMitGenen ({}, 0.0f, f.extrem, 2);
        p.kopien[0].strecken = true;
        p.kopien[0].streckFaktor = f.faktor;
        p.kopien[1].streckFaktor = f.faktor; // not stretched: untouched
        std::uint32_t z = 2u;
        wendeGeneAn (ww, z, p);
        EXPECT_NEAR (f.nachher, p.kopien[0].streckFaktor, 1e-5f) << f.faktor;
        EXPECT_EQ (f.faktor, p.kopien[1].streckFaktor);
    }

    auto p = planMitGenen ({}, 0.0f, 0.0f, 2);
    p.ebene = 10;
    p.kopien[0].faerbStaerke = 0.2f;
    std::uint32_t z = 2u;
    wendeGeneAn (w, z, p);
    // The starting strength of 0.2 does not enter the expected value. Copy 1 starts without
    // colouring and must not gain any.
    EXPECT_NEAR (0.5f * w.ankerStaerkeTief + w.ankerStaerke, p.kopien[0].faerbStaerke, 1e-5f);
    EXPECT_EQ (0.0f, p.kopien[1].faerbStaerke);
}

TEST (Gene, SwellRhythmusUndDoppelOktave)
{
    auto w = MotorWerte {};
    w.rhythGateP = 1.0f;
    w.okt24P = 1.0f;
    for (std::uint32_t s = 0; s < 300; ++s)
    {
        auto p = planMitGenen ({ Gen::rhythmus, Gen::metall }, 1.0f, 1.0f, 4);
        // Copy 0 is the attack and copy 1 is the body with a gate already set. That leaves copies
        // 2 and 3 as the only places for the new gate and the octave jump.
        p.kopien[0].zeitRolle = 1;
        p.kopien[1].gateAn = true;
        p.kopien[1].frequenzRolle = 0;
        std::uint32_t z = s * 97u + 5u;
        wendeGeneAn (w, z, p);
        EXPECT_FALSE (p.kopien[0].gateAn);
        EXPECT_EQ (1, p.kopien[2].gateAn + p.kopien[3].gateAn);
        // The jump lands on a copy that is neither the attack nor the body, in a drawn direction.
        EXPECT_EQ (0, p.kopien[0].zutatOktave);
        EXPECT_EQ (0, p.kopien[1].zutatOktave);
        // The sum shows that exactly one copy jumped: two jumps would give 48, 0 or -48. metall
        // sets no direction, so both signs are accepted.
        const int o = p.kopien[2].zutatOktave + p.kopien[3].zutatOktave;
        EXPECT_TRUE (o == 24 || o == -24) << s;
    }

    // swell must take the attack role away from copy 1, change its length type and clear its
    // attack time.
    auto swell = planMitGenen ({ Gen::swell, Gen::hell }, 1.0f, 1.0f, 3);
    swell.kopien[1].zeitRolle = 1;
    swell.kopien[1].laengenArt = 0;
    swell.kopien[1].anschlagMs = 30.0f;
    std::uint32_t z = 77u;
    wendeGeneAn (w, z, swell);
    EXPECT_EQ (0, swell.kopien[1].zeitRolle);
    EXPECT_EQ (1, swell.kopien[1].laengenArt);
    EXPECT_EQ (0.0f, swell.kopien[1].anschlagMs);
    int hoch = 0;
    for (const auto& k : swell.kopien)
        hoch += k.zutatOktave == 24 ? 1 : 0; // HELL points up
    EXPECT_EQ (1, hoch);
}

TEST (Gene, Vintage)
{
    MotorWerte w;
    w.vintBegleitZahl = 1.0f;
    EbenenPlan p;
    p.kopien.resize (4);
    for (auto& k : p.kopien)
    {
        k.aufgabe = 2;
        k.pegelDb = -3.0f;
        k.fxAn = { true, true, true, true, true };
    }
    // The anchor is the copy with aufgabe 0, placed third on purpose so that simply taking the
    // first copy would fail. It gets the features that must be switched off later.
    p.kopien[2].aufgabe = 0;
    p.kopien[2].rueckwaerts = p.kopien[2].zerhacken = p.kopien[2].lfoAn = true;
    p.kopien[2].faerbung[0] = true;
    p.kopien[2].glitchZahl = 2;

    auto unveraendert = p;
    // Zero, a tiny strength and NaN must leave both the plan and the random state untouched; z
    // therefore still holds 4 for the real call below.
    std::uint32_t z = 4u;
    machVintage (w, z, unveraendert, 0.0f);
    machVintage (w, z, unveraendert, 0.0001f);
    machVintage (w, z, unveraendert, std::nanf (""));
    EXPECT_EQ (p, unveraendert);
    EXPECT_EQ (4u, z);

    machVintage (w, z, p, 0.5f);
    EXPECT_EQ (1u, zugzaehler::zuege (4u, z));
    const auto& a = p.kopien[2];
    EXPECT_TRUE (a.faerbung[1] && a.faerbung[2] && ! a.faerbung[0]);
    EXPECT_TRUE (a.strecken && ! a.rueckwaerts && ! a.zerhacken && ! a.lfoAn);
    EXPECT_TRUE (a.streckFaktor >= 2.0f && a.streckFaktor <= 3.0f);
    EXPECT_EQ ((std::array<bool, 5> { false, false, false, true, true }), a.fxAn);
    EXPECT_EQ (0, a.glitchZahl);
    // Levels move relative to the old value: the anchor goes from -3 to 0 dB, and companions
    // beyond vintBegleitZahl go from -3 to -19 dB.
    EXPECT_EQ (-3.0f + 3.0f, a.pegelDb);
    EXPECT_EQ (-3.0f, p.kopien[0].pegelDb); // the first companion keeps its level
    EXPECT_EQ (-3.0f - 16.0f, p.kopien[1].pegelDb);
    EXPECT_EQ (-3.0f - 16.0f, p.kopien[3].pegelDb);
    // Companions keep the third effect, which the anchor loses; the first two are switched off
    // everywhere.
    for (int i : { 0, 1, 3 })
        EXPECT_EQ ((std::array<bool, 5> { false, false, true, true, true }), p.kopien[static_cast<std::size_t> (i)].fxAn);

    // A plan without copies must be accepted and draw nothing, so the count since 4 stays at one.
    EbenenPlan leer;
    machVintage (w, z, leer, 1.0f);
    EXPECT_EQ (1u, zugzaehler::zuege (4u, z));
}

TEST (Gene, PedalOhneAnkerNimmtDieErsteKopie)
{
    MotorWerte w;
    EbenenPlan p;
    p.kopien.resize (3);
    // No copy has aufgabe 0, so the first one has to serve as anchor and the other two are lowered
    // as companions.
    for (auto& k : p.kopien)
        k.aufgabe = 4;
    p.kopien[0].tpHz = 9000.0f;
    p.kopien[0].fxAn[0] = true;
    p.kopien[0].kreuzPlatz = 2;
    machPedal (w, p);
    const auto& a = p.kopien[0];
    EXPECT_TRUE (a.strecken && ! a.rueckwaerts && ! a.zerhacken);
    // These numbers come from the untouched MotorWerte. machPedal takes no random state, so they
    // are exact and not ranges.
    EXPECT_FLOAT_EQ (2.33f, a.streckFaktor);
    EXPECT_EQ (4000.0f, a.tpHz);
    EXPECT_EQ (6.0f, a.pegelDb);
    EXPECT_EQ ((std::array<bool, 5> { false, true, false, true, true }), a.fxAn);
    EXPECT_EQ (3, a.ensStimmen);
    EXPECT_FLOAT_EQ (6.5f, a.ensMs);
    EXPECT_FLOAT_EQ (0.75f, a.ensMix);
    EXPECT_FLOAT_EQ (1.6f, a.pumpRasterS);
    EXPECT_FLOAT_EQ (0.85f, a.pumpTiefe);
    EXPECT_EQ (2, a.kreuzPlatz);
    EXPECT_EQ (-24.0f, p.kopien[1].pegelDb);
    EXPECT_EQ (-24.0f, p.kopien[2].pegelDb);

    // Each setting lies outside its permitted range and must land on the limit: 100 becomes 500
    // Hz, stretch 0.2 becomes 1, depth 3 becomes 1 and a raster of 0 becomes 0.1 s.
    w.pedTpHz = 100.0f;
    w.pedStreck = 0.2f;
    w.pedPumpTiefe = 3.0f;
    w.pedPumpRasterS = 0.0f;
    EbenenPlan q;
    q.kopien.resize (1);
    machPedal (w, q);
    EXPECT_EQ (500.0f, q.kopien[0].tpHz);
    EXPECT_EQ (1.0f, q.kopien[0].streckFaktor);
    EXPECT_EQ (1.0f, q.kopien[0].pumpTiefe);
    EXPECT_FLOAT_EQ (0.1f, q.kopien[0].pumpRasterS);
}

TEST (Gene, KoerperInDieMitte)
{
    // The body is the copy with role 0, else one with role 4, else the loudest. It trades lage
    // with the narrowest copy, 0 being the middle. In the second row the body at 6 takes 0 and the
    // first copy receives 6. In the fourth, with neither role present, the 0 dB copy moves from 2
    // to 5, which is narrower than 1. Equal widths cause no swap.
    const struct { std::vector<int> rollen; std::vector<int> lagen; std::vector<float> pegel; std::vector<int> nachher; float schalter; } faelle[] {
        { { 0, 1, 2 }, { 0, 3, 6 }, { 0, 0, 0 }, { 0, 3, 6 }, 1.0f },            // already in the middle
        { { 1, 0, 2 }, { 0, 6, 3 }, { 0, 0, 0 }, { 6, 0, 3 }, 1.0f },            // body swaps with the middle
        { { 1, 4, 4 }, { 4, 7, 3 }, { 0, 0, 0 }, { 4, 3, 7 }, 1.0f },            // voll counts when no Koerper: narrowest
        { { 1, 2, 3 }, { 1, 2, 5 }, { -6, 0, -1 }, { 1, 5, 2 }, 1.0f },          // loudest is the body
        { { 1, 0, 2 }, { 0, 6, 3 }, { 0, 0, 0 }, { 0, 6, 3 }, 0.5f },            // switch exactly 0.5: off
        { { 1, 0, 2 }, { 4, 5, 5 }, { 0, 0, 0 }, { 4, 5, 5 }, 1.0f },            // halblinks and halbrechts: equal width
        { { 0, 1 }, { 1, 9 }, { 0, 0 }, { 1, 9 }, 1.0f },                        // width of 9 reads as ganz rechts
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.lageKoerperMitte = f.schalter;
        EbenenPlan p;
        p.kopien.resize (f.rollen.size());
        for (std::size_t i = 0; i < f.rollen.size(); ++i)
        {
            p.kopien[i].frequenzRolle = f.rollen[i];
            p.kopien[i].lage = f.lagen[i];
            p.kopien[i].pegelDb = f.pegel[i];
        }
        koerperInDieMitte (w, p);
        std::vector<int> lagen;
        for (const auto& k : p.kopien)
            lagen.push_back (k.lage);
        EXPECT_EQ (f.nachher, lagen);
    }
}
} // namespace

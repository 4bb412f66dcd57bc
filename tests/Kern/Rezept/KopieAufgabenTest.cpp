// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/KopieAufgaben.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Task numbers as the code under test stores them in KopieRezept::aufgabe and as it indexes
// MotorWerte::auf. They are restated here by hand, so they must follow any renumbering there. The
// tests treat wolke, granDelay and knackig as granular, the other five as plain.
constexpr int anker = 0, oktaveSchleife = 1, rueckDelay = 2, wolke = 3, stotter = 4, granDelay = 5, knackig = 6,
              glitch = 7;

// The copies keep the defaults of KopieRezept; verteileAufgaben is expected to fill in the tasks.
// A count of 0 gives an empty layer, which ZuegeBeimVerteilen relies on.
EbenenPlan planMit (int kopien)
{
    EbenenPlan p;
    p.kopien.resize (static_cast<std::size_t> (kopien));
    return p;
}

// Builds the parent plan for the inheritance tests. Position matters: copy j of the child is
// compared with entry j of this list.
EbenenPlan planMitAufgaben (const std::vector<int>& aufgaben)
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

std::vector<int> aufgabenVon (const EbenenPlan& p)
{
    std::vector<int> a;
    for (const auto& k : p.kopien)
        a.push_back (k.aufgabe);
    return a;
}

// Counts with istGranularAufgabe instead of the constants above, so the caps are checked against
// the same notion of granular that the engine code exports.
int granulare (const EbenenPlan& p)
{
    return static_cast<int> (std::count_if (p.kopien.begin(), p.kopien.end(),
                                            [] (const KopieRezept& k) { return istGranularAufgabe (k.aufgabe); }));
}

// Looks ahead without side effects: the state comes in by value, so ziehe advances only the local
// copy. A test can thus learn the value that the code under test is about to draw from the same
// state.
float naechsterWurf (std::uint32_t zustand)
{
    return ziehe (zustand);
}

TEST (KopieAufgaben, KornAufgabe)
{
    // Each case pairs a setting with the number of draws it costs and a function from the drawn
    // value to the expected task. Variety switched off must not touch the generator at all, hence
    // 0 draws and an ignored argument.
    const struct
    {
        std::string name;
        float an;
        float wolkenAnteil;
        std::uint32_t zuege;
        // The share of wolke comes first on the 0 to 1 scale and the other two halve what is left.
        // At share 0.5 a draw of 0.3 gives wolke, 0.6 gives knackig (below 0.75) and 0.9 gives
        // granDelay; at share 0 the border between those two lies at 0.5.
        std::function<int (float wurf)> erwartet;
    } faelle[] {
        { "Vielfalt aus", 0.0f, 0.0f, 0, [] (float) { return wolke; } },
        { "nur Wolke", 1.0f, 1.0f, 1, [] (float) { return wolke; } },
        { "Anteil ueber 1 wie 1", 1.0f, 4.0f, 1, [] (float) { return wolke; } },
        { "keine Wolke", 1.0f, 0.0f, 1, [] (float d) { return d < 0.5f ? knackig : granDelay; } },
        { "Werkswert", 1.0f, 0.5f, 1, [] (float d) { return d < 0.5f ? wolke : d < 0.75f ? knackig : granDelay; } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        MotorWerte w;
        w.granVielfaltAn = f.an;
        w.granVielfaltWolke = f.wolkenAnteil;
        for (std::uint32_t s = 0; s < 400; ++s)
        {
            // The odd factor spreads the small loop numbers over the 32-bit range; unsigned
            // overflow wraps, and no two runs share a start state.
            const std::uint32_t start = s * 0x01000193u;
            std::uint32_t z = start;
            // start stays untouched while z is advanced by the call. The two must be separate
            // variables, because the evaluation order of the macro's arguments is not fixed and
            // the draw count below needs the old state.
            ASSERT_EQ (f.erwartet (naechsterWurf (start)), waehleKornAufgabe (w, z)) << s;
            ASSERT_EQ (f.zuege, zugzaehler::zuege (start, z));
        }
    }
}

// Sweeps copy count, cap, forcing and parent plan against each other and checks only rules that
// hold for whatever is drawn. The parent list holds two granular tasks, so with a cap of 0 or 1
// not everything in it can be inherited.
TEST (KopieAufgaben, VerteilenOhneDoppelUndUeberDenDeckel)
{
    const MotorWerte w;
    const auto eltern = planMitAufgaben ({ anker, wolke, stotter, glitch, knackig, oktaveSchleife });
    // The cast of nullptr in the innermost list is needed: both entries must have one type, or the
    // list's type cannot be deduced.
    for (int n = 1; n <= hoechsteKopienZahl; ++n)
        for (int kappe = 0; kappe <= 2; ++kappe)
            for (const bool erzwingen : { false, true })
                for (const EbenenPlan* e : { static_cast<const EbenenPlan*> (nullptr), &eltern })
                    for (std::uint32_t s = 0; s < 150; ++s)
                    {
                        SCOPED_TRACE (testing::Message() << "n " << n << " Deckel " << kappe << " erzwingen " << erzwingen
                                                         << " Eltern " << (e != nullptr) << " Lauf " << s);
                        auto plan = planMit (n);
                        // Adding n keeps layers of different size from starting at the same state
                        // in the same run.
                        std::uint32_t z = s * 2654435761u + static_cast<std::uint32_t> (n);
                        verteileAufgaben (w, z, plan, e, kappe, erzwingen);

                        const auto a = aufgabenVon (plan);
                        for (const int t : a)
                        {
                            ASSERT_TRUE (t >= 0 && t < anzahlAufgaben);
                        }
                        // Five plain tasks, plus as many granular ones as the cap lets in.
                        if (n <= 5 + kappe)
                        {
                            // A set drops doubles, so equal sizes mean that no task occurs twice.
                            // With cap 2 this is demanded up to seven copies; beyond that a double
                            // is allowed.
                            ASSERT_EQ (a.size(), std::set<int> (a.begin(), a.end()).size());
                        }
                        if (kappe == 0 || n <= 5)
                        {
                            // The cap is checked strictly only where the five plain tasks can fill
                            // the layer, or where it is 0. For six copies and cap 1 the test makes
                            // no statement about the granular count.
                            ASSERT_LE (granulare (plan), kappe);
                        }
                        if (erzwingen && kappe > 0)
                        {
                            // This also covers n = 1, where the only copy has to become granular.
                            ASSERT_GE (granulare (plan), 1);
                        }
                        for (const auto& k : plan.kopien)
                            if (k.aufgabe == glitch)
                            {
                                // A copy that ends as glitch needs at least one block, whichever
                                // way it came by the task: drawn, inherited or as a fallback.
                                ASSERT_GE (k.glitchZahl, 1);
                            }
                    }
}

// Runs the distribution twice from one state, once without and once with forcing, so that the
// difference between both plans is the work of the forced step alone.
TEST (KopieAufgaben, ErzwungeneGranulareKopie)
{
    // With the granular weights at 0 only the forced step can make a copy granular.
    MotorWerte w;
    for (const int t : { wolke, granDelay, knackig })
        w.auf[t].gewicht = 0.0f;
    // Copied after the loop above so that the granular zeros carry over. With the remaining plain
    // weights at 0 as well, anker and glitch are the only tasks with weight left.
    MotorWerte nurAnkerUndGlitch = w;
    for (const int t : { oktaveSchleife, rueckDelay, stotter })
        nurAnkerUndGlitch.auf[t].gewicht = 0.0f;
    // With the chance at 1 the glitch door stands open for each copy, so glitch can really be
    // drawn beside anker.
    nurAnkerUndGlitch.glitchChance = 1.0f;

    const struct
    {
        std::string name;
        // Points at the two locals above. They must outlive the table and stay unchanged while the
        // loop runs.
        const MotorWerte* werte;
        int n;
        int kappe;
    } faelle[] {
        { "zwei Kopien", &w, 2, 1 },
        { "vier Kopien, Deckel 2", &w, 4, 2 },
        { "Deckel ueber 4", &w, 3, 9 },
        { "nur Anker und Glitch", &nurAnkerUndGlitch, 2, 1 },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 300; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            auto ohne = planMit (f.n);
            auto mit = planMit (f.n);
            std::uint32_t z1 = s * 0x9E3779B1u;
            std::uint32_t z2 = z1;
            verteileAufgaben (*f.werte, z1, ohne, nullptr, f.kappe, false);
            verteileAufgaben (*f.werte, z2, mit, nullptr, f.kappe, true);
            ASSERT_EQ (0, granulare (ohne));
            // Exactly one, even with cap 2 or 9: forcing makes sure of one granular copy and does
            // not fill the layer up to the cap.
            ASSERT_EQ (1, granulare (mit));

            const auto vorher = aufgabenVon (ohne);
            // Tells whether the unforced plan offers a copy that is neither anker nor glitch. Such
            // a copy has to be the one given up; only when there is none, as in the last case, may
            // anker or glitch be replaced.
            const bool andereDa = std::any_of (vorher.begin(), vorher.end(), [] (int t) { return t != anker && t != glitch; });
            int geaendert = 0;
            for (std::size_t j = 0; j < vorher.size(); ++j)
            {
                if (vorher[j] == mit.kopien[j].aufgabe)
                    continue;
                ++geaendert;
                ASSERT_TRUE (istGranularAufgabe (mit.kopien[j].aufgabe));
                if (andereDa)
                {
                    ASSERT_TRUE (vorher[j] != anker && vorher[j] != glitch);
                }
            }
            // Together with the counts above this shows that the forced step rewrites one copy in
            // place and leaves the tasks of its neighbours alone.
            ASSERT_EQ (1, geaendert);
        }

    // Without a cap nothing is forced.
    auto plan = planMit (3);
    std::uint32_t z = 8;
    verteileAufgaben (w, z, plan, nullptr, 0, true);
    EXPECT_EQ (0, granulare (plan));
}

// aufgabenTausch says how many copies from the front draw anew; the rest take the task of the
// parent copy at the same position. All inheriting copies are checked for their exact task, the
// drawing ones only through the cap.
TEST (KopieAufgaben, ErbenVomElternteil)
{
    auto w = MotorWerte();
    w.glitchZweiP = 0.0f;
    const auto eltern = planMitAufgaben ({ oktaveSchleife, wolke, stotter, glitch, knackig });

    const struct
    {
        std::string name;
        float tausch;
        int kappe;
        // With cap 1 the inherited wolke uses up the only granular place, so knackig at the end
        // has to draw. Copy 0 draws too, yet must not take the place wolke needs. A swap of 2.5
        // rounds up to 3 drawing copies, and 30 is held at the five there are.
        std::vector<int> geerbt; // expected task per copy, -1 where the copy draws
    } faelle[] {
        { "ab Kopie 1", 1.0f, 2, { -1, wolke, stotter, glitch, knackig } },
        { "Deckel haelt den zweiten Granularen ab", 1.0f, 1, { -1, wolke, stotter, glitch, -1 } },
        { "alle erben", 0.0f, 2, { oktaveSchleife, wolke, stotter, glitch, knackig } },
        { "Tausch gerundet", 2.5f, 2, { -1, -1, -1, glitch, knackig } },
        { "Tausch ueber der Kopienzahl", 30.0f, 2, { -1, -1, -1, -1, -1 } },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 200; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            // A fresh copy per run, so that only the swap count differs between the cases.
            auto werte = w;
            werte.aufgabenTausch = f.tausch;
            auto plan = planMit (5);
            std::uint32_t z = s * 0x85EBCA6Bu;
            verteileAufgaben (werte, z, plan, &eltern, f.kappe, false);
            for (std::size_t j = 0; j < f.geerbt.size(); ++j)
                if (f.geerbt[j] >= 0)
                {
                    ASSERT_EQ (f.geerbt[j], plan.kopien[j].aufgabe) << j;
                }
            // Also covers the drawing copies, whose tasks are not listed in the table.
            ASSERT_LE (granulare (plan), f.kappe);
        }
}

// With a swap of 0 each copy would inherit anker. Only the first may keep it; the later ones must
// draw something else, so a parent layer full of anchors does not repeat itself.
TEST (KopieAufgaben, ZweiterAnkerZiehtNeu)
{
    MotorWerte w;
    w.aufgabenTausch = 0.0f;
    const auto eltern = planMitAufgaben ({ anker, anker, anker });
    for (std::uint32_t s = 0; s < 200; ++s)
    {
        auto plan = planMit (3);
        std::uint32_t z = s;
        verteileAufgaben (w, z, plan, &eltern, 1, false);
        ASSERT_EQ (anker, plan.kopien[0].aufgabe);
        ASSERT_NE (anker, plan.kopien[1].aufgabe);
        ASSERT_NE (anker, plan.kopien[2].aufgabe);
    }
}

TEST (KopieAufgaben, GlitchKopieBehaeltIhreBausteine)
{
    MotorWerte w;
    w.aufgabenTausch = 0.0f;
    const auto eltern = planMitAufgaben ({ stotter, glitch });
    auto plan = planMit (2);
    // The blocks are set before the call. On inheriting glitch the copy must keep them; choosing
    // again would replace kind 3 and advance the generator, which the draw count at the end would
    // show.
    plan.kopien[1].glitchZahl = 1;
    plan.kopien[1].glitchArt = { 3, 0 };
    std::uint32_t z = 17;
    verteileAufgaben (w, z, plan, &eltern, 1, false);
    EXPECT_EQ (glitch, plan.kopien[1].aufgabe);
    EXPECT_EQ (1, plan.kopien[1].glitchZahl);
    EXPECT_EQ (3, plan.kopien[1].glitchArt[0]);
    EXPECT_EQ (0u, zugzaehler::zuege (17, z)); // both copies inherited; nothing to draw
}

// Makes draw counts predictable: glitch cannot be drawn as a task, and where a copy still falls
// back to it, it gets one block and never a second.
MotorWerte ohneGlitchTuer()
{
    MotorWerte w;
    w.glitchChance = 0.0f;
    w.glitchZweiP = 0.0f;
    return w;
}

TEST (KopieAufgaben, RueckfallUndDoppel)
{
    // Cap 0 and the glitch door shut leave anker, oktave_schleife and stotter to draw
    // (rueck_delay weighs 0): the fourth copy falls back to glitch, the fifth ends on rueck_delay
    // through the last resort or the doubles pass.
    const auto w = ohneGlitchTuer();
    for (std::uint32_t s = 0; s < 300; ++s)
    {
        auto vier = planMit (4);
        auto fuenf = planMit (5);
        std::uint32_t z4 = s * 0xC2B2AE35u;
        // Both layers start from the same state, so the five-copy run differs from the four-copy
        // run only in its size.
        std::uint32_t z5 = z4;
        verteileAufgaben (w, z4, vier, nullptr, 0, true);
        verteileAufgaben (w, z5, fuenf, nullptr, 0, true);
        ASSERT_EQ (glitch, vier.kopien[3].aufgabe) << s;
        const auto a = aufgabenVon (fuenf);
        // The extra parentheses around the expected set are needed: without them the preprocessor
        // would split the braced list at its commas into several macro arguments.
        ASSERT_EQ ((std::set<int> { anker, oktaveSchleife, rueckDelay, stotter, glitch }), std::set<int> (a.begin(), a.end())) << s;
    }

    // Six copies cannot all differ with cap 0: the double stays.
    auto sechs = planMit (6);
    std::uint32_t z = 3;
    verteileAufgaben (w, z, sechs, nullptr, 0, false);
    const auto a = aufgabenVon (sechs);
    EXPECT_EQ (5u, std::set<int> (a.begin(), a.end()).size());
    EXPECT_EQ (0, granulare (sechs));
}

TEST (KopieAufgaben, GlitchTuerVorDerAufgabe)
{
    // One copy: the first draw opens the glitch door, the second picks between anker and glitch.
    MotorWerte w;
    // All weights are cleared first, so only the two set below can win whatever the factory values
    // are.
    for (auto& zeile : w.auf)
        zeile.gewicht = 0.0f;
    w.auf[anker].gewicht = 1.0f;
    w.auf[glitch].gewicht = 1.0f;
    w.glitchChance = 0.5f;
    int offen = 0;
    for (std::uint32_t s = 0; s < 400; ++s)
    {
        // Replays the two expected draws on a separate state. The order of the next two lines
        // matters, as each ziehe call advances blick: door first, then the pick.
        std::uint32_t blick = s * 0x3C6EF372u;
        const bool tuer = 0.5f > ziehe (blick);
        // The weights add up to 2 and anker comes first, so the draw is scaled by 2 and glitch
        // begins above 1. A draw of 0.3 gives 0.6 and anker, 0.7 gives 1.4 and glitch. Behind a
        // closed door the second draw cannot lead to glitch.
        const bool glitchGezogen = ziehe (blick) * 2.0f > 1.0f;
        offen += tuer;

        auto plan = planMit (1);
        std::uint32_t z = s * 0x3C6EF372u;
        verteileAufgaben (w, z, plan, nullptr, 0, false);
        ASSERT_EQ (tuer && glitchGezogen ? glitch : anker, plan.kopien[0].aufgabe) << s;
    }
    // Guards the test itself: of 400 runs about half should open the door, and the wide bounds
    // make sure both outcomes were really exercised.
    EXPECT_GT (offen, 100);
    EXPECT_LT (offen, 300);
}

// Pins how far the generator moves. Everything drawn later from the same state depends on it, so
// an additional or dropped draw changes plans even when the tasks stay right.
TEST (KopieAufgaben, ZuegeBeimVerteilen)
{
    auto ohneGranular = ohneGlitchTuer();
    for (const int t : { wolke, granDelay, knackig })
        ohneGranular.auf[t].gewicht = 0.0f;
    const struct
    {
        std::string name;
        MotorWerte werte;
        int n;
        int kappe;
        bool erzwingen;
        // Each drawing copy costs two draws, door and task, even with the glitch chance at 0.
        // Three copies make 6; four make 8, plus 3 for the single block of the fallback glitch.
        // Forcing adds one draw for the candidate and one for its task. An empty layer costs
        // nothing, even when forced.
        std::uint32_t zuege;
    } faelle[] {
        { "drei ziehen", ohneGlitchTuer(), 3, 0, false, 6 },
        { "vierte wird Glitch", ohneGlitchTuer(), 4, 0, false, 8 + 3 },
        { "erzwungen: Kandidat und Aufgabe", ohneGranular, 3, 1, true, 6 + 2 },
        { "leere Ebene", ohneGlitchTuer(), 0, 2, true, 0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        auto plan = planMit (f.n);
        std::uint32_t z = 4711;
        verteileAufgaben (f.werte, z, plan, nullptr, f.kappe, f.erzwingen);
        EXPECT_EQ (f.zuege, zugzaehler::zuege (4711, z));
    }
}

TEST (KopieAufgaben, KleidenZiehtUndSetztJeAufgabe)
{
    // Switches backward grains off before applying the case's own change. In the opposite order
    // the case that sets rueckKornChance to 1 would lose its setting.
    const auto mit = [] (std::function<void (MotorWerte&)> f) {
        MotorWerte w;
        w.rueckKornChance = 0.0f;
        w.rueckKornTief = 0.0f;
        f (w);
        return w;
    };
    const auto nichts = [] (MotorWerte&) {};
    constexpr int ausDemWurf = -2; // character follows the fifth draw
    const struct
    {
        std::string name;
        int aufgabe;
        int wunsch;
        MotorWerte werte;
        // Plain tasks cost 4 draws. Granular ones add their grain values: 14 with a fixed
        // character, 15 when the character is drawn too. A wish on wolke saves that draw, a form
        // that is not rolled saves one, and backward grains cost one more.
        std::uint32_t zuege;
        int charakter;
        int form; // expected kornForm, -1: any allowed
    } faelle[] {
        { "anker", anker, -1, mit (nichts), 4, 1, 0 },
        { "stotter ueberhoert den Wunsch", stotter, 2, mit (nichts), 4, 1, 0 },
        { "glitch", glitch, -1, mit (nichts), 4, 1, 0 },
        { "knackig", knackig, -1, mit (nichts), 14, 0, -1 },
        { "wolke", wolke, -1, mit (nichts), 15, ausDemWurf, -1 },
        { "gran_delay", granDelay, -1, mit (nichts), 15, ausDemWurf, -1 },
        { "Wunsch 0 auf wolke", wolke, 0, mit (nichts), 14, 0, -1 },
        { "Wunsch ueber 4", wolke, 9, mit (nichts), 14, 4, -1 },
        { "Form nicht gewuerfelt", knackig, -1, mit ([] (MotorWerte& w) { w.formWuerfeln = 0.5f; }), 13, 0, 5 },
        { "keine Form erlaubt", knackig, -1, mit ([] (MotorWerte& w) { for (auto& e : w.formErlaubt) e = 0.0f; }), 13, 0, 0 },
        { "nur Form 6", knackig, -1, mit ([] (MotorWerte& w) { for (auto& e : w.formErlaubt) e = 0.0f; w.formErlaubt[6] = 1.0f; }), 14, 0, 6 },
        { "rueckwaerts Koerner", knackig, -1, mit ([] (MotorWerte& w) { w.rueckKornChance = 1.0f; }), 15, 0, -1 },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 100; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            KopieRezept vorher;
            vorher.aufgabe = f.aufgabe;
            // A recognisable form other than 0: if the form is not rolled, 5 must survive, whereas
            // with no form allowed the result must be 0.
            vorher.kornForm = 5;
            auto k = vorher;
            const std::uint32_t start = s * 0x27D4EB2Fu;
            std::uint32_t z = start;
            kleideKopie (f.werte, z, k, f.wunsch);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (start, z));

            const auto& zeile = f.werte.auf[f.aufgabe];
            ASSERT_GE (k.pegelDb, zeile.pegel - f.werte.pegelStreuung);
            ASSERT_LE (k.pegelDb, zeile.pegel + f.werte.pegelStreuung);
            ASSERT_GE (k.hpHz, zeile.hpMin);
            ASSERT_LE (k.hpHz, zeile.hpMax);
            ASSERT_GE (k.tpHz, zeile.tpMin);
            ASSERT_LE (k.tpHz, zeile.tpMax);
            ASSERT_GE (k.attackS, zeile.atkMin);
            ASSERT_LE (k.attackS, zeile.atkMax);

            if (! istGranularAufgabe (f.aufgabe))
            {
                // Only level, high-pass, low-pass and attack change.
                auto zurueck = k;
                zurueck.pegelDb = vorher.pegelDb;
                zurueck.hpHz = vorher.hpHz;
                zurueck.tpHz = vorher.tpHz;
                zurueck.attackS = vorher.attackS;
                // Comparing the whole record after restoring the four permitted fields catches a
                // change to any other compared field, without listing them.
                ASSERT_EQ (vorher, zurueck);
                continue;
            }

            int charakter = f.charakter;
            if (charakter == ausDemWurf)
            {
                // Skips the four draws for level, high-pass, low-pass and attack and looks at the
                // fifth. For wolke a value from 0.5 up means character 2, otherwise 1; for
                // granDelay a value below 0.5 means 4, otherwise 3.
                const float wurf = naechsterWurf (zugzaehler::vorgerueckt (start, 4));
                charakter = f.aufgabe == wolke ? (wurf >= 0.5f ? 2 : 1) : (wurf < 0.5f ? 4 : 3);
            }
            ASSERT_EQ (charakter, k.granCharakter);
            const auto& korn = f.werte.gran[charakter];
            ASSERT_GE (k.kornMs, korn.kornMin);
            ASSERT_LE (k.kornMs, korn.kornMax);
            ASSERT_GE (k.dichte, korn.dichteMin);
            ASSERT_LE (k.dichte, korn.dichteMax);
            ASSERT_GE (k.kante, korn.kanteMin);
            ASSERT_LE (k.kante, korn.kanteMax);
            ASSERT_EQ (static_cast<int> (korn.unison), k.unison);
            ASSERT_EQ (static_cast<int> (korn.ende), k.kornEnde);
            if (f.form >= 0)
            {
                ASSERT_EQ (f.form, k.kornForm);
            }
            else
            {
                ASSERT_TRUE (k.kornForm >= 0 && k.kornForm < anzahlFensterFormen);
            }
            ASSERT_TRUE (k.kornNote == 48 || k.kornNote == 60 || k.kornNote == 72);
            if (f.werte.rueckKornChance > 0.0f)
            {
                ASSERT_GE (k.kornRueck, f.werte.rueckKornMin);
                ASSERT_LE (k.kornRueck, f.werte.rueckKornMax);
            }
            else
            {
                // Exact comparison is meant: with both chances at 0 the field has to be 0, not
                // merely small.
                ASSERT_EQ (0.0f, k.kornRueck);
            }
            ASSERT_GE (k.kornAusgleich, f.werte.ausgleichMin);
            ASSERT_LE (k.kornAusgleich, f.werte.ausgleichMax);
        }
}

TEST (KopieAufgaben, KornNote)
{
    const struct
    {
        float hoch, tief;
        // Chances of 0 and 1 make the note certain: 60 is the middle, 72 and 48 lie an octave
        // above and below. When both chances are 1 the upper octave wins.
        int note;
    } faelle[] { { 1.0f, 0.0f, 72 }, { 0.0f, 1.0f, 48 }, { 0.0f, 0.0f, 60 }, { 1.0f, 1.0f, 72 } };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.oktavKornHoch = f.hoch;
        w.oktavKornTief = f.tief;
        for (std::uint32_t s = 0; s < 50; ++s)
        {
            KopieRezept k;
            k.aufgabe = knackig;
            std::uint32_t z = s;
            kleideKopie (w, z, k, -1);
            ASSERT_EQ (f.note, k.kornNote) << f.hoch << " " << f.tief;
        }
    }
}

TEST (KopieAufgaben, GlitchBausteine)
{
    const auto mit = [] (float zweiP, std::array<float, 5> gewichte) {
        MotorWerte w;
        w.glitchZweiP = zweiP;
        for (int i = 0; i < 5; ++i)
            w.gb[i].gewicht = gewichte[static_cast<std::size_t> (i)];
        return w;
    };
    const std::array<float, 5> werk { 1.0f, 0.6f, 0.6f, 0.8f, 1.0f };
    const std::array<float, 5> keine {};
    const struct
    {
        std::string name;
        MotorWerte werte;
        // Two draws are made in each case. The first block costs a third only if some weight is
        // positive, and a second block a fourth. With all weights at 0 the kind is 0 without a
        // draw, even for two blocks.
        std::uint32_t zuege;
        int zahl;
        // In the last case kind 2 has weight -1 and kind 4 has weight 2. The negative weight must
        // count as nothing, so that kind 4 wins for each draw.
        int erste; // -1: any
    } faelle[] {
        { "ohne Gewichte Wirbel", mit (0.0f, keine), 2, 1, 0 },
        { "ohne Gewichte, zweiter Block Wirbel", mit (1.0f, keine), 2, 2, 0 },
        { "Werkswerte, ein Block", mit (0.0f, werk), 3, 1, -1 },
        { "Werkswerte, zwei Bloecke", mit (1.0f, werk), 4, 2, -1 },
        { "nur Tonsprung", mit (0.0f, { 0.0f, 0.0f, -1.0f, 0.0f, 2.0f }), 3, 1, 4 },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 100; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            KopieRezept k;
            k.aufgabe = glitch;
            std::uint32_t z = s * 0x165667B1u;
            waehleGlitch (f.werte, z, k);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (s * 0x165667B1u, z));
            ASSERT_EQ (f.zahl, k.glitchZahl);
            if (f.erste >= 0)
            {
                ASSERT_EQ (f.erste, k.glitchArt[0]);
            }
            // The weight check leaves out the case without weights, where both blocks may be kind
            // 0.
            if (f.zahl == 2 && f.werte.gb[0].gewicht > 0.0f)
            {
                ASSERT_NE (k.glitchArt[0], k.glitchArt[1]);
            }
            ASSERT_GE (k.glitchStart, f.werte.glitchStartMin);
            ASSERT_LE (k.glitchStart, f.werte.glitchStartMax);
        }
}

TEST (KopieAufgaben, ZweiterGlitchMeidetDenErsten)
{
    const MotorWerte w;
    for (int erste = 0; erste < anzahlGlitchArten; ++erste)
        for (std::uint32_t s = 0; s < 300; ++s)
        {
            std::uint32_t z = s * 0x9E3779B9u;
            const int zweite = waehleZweitenGlitch (w, z, erste);
            ASSERT_EQ (1u, zugzaehler::zuege (s * 0x9E3779B9u, z));
            ASSERT_NE (erste, zweite);
            // Kinds 1 and 2 exclude each other as a pair, so after either one only 0, 3 and 4
            // remain.
            if (erste == 1 || erste == 2)
            {
                ASSERT_TRUE (zweite != 1 && zweite != 2) << erste;
            }
        }

    // Only the tape blocks carry weight: after one of them nothing is left.
    auto band = w;
    // Leaves weight only on kinds 1 and 2, which bar each other. After one of them the choice is
    // empty: the result is 0 and the state stays at 12, so no draw is spent on it.
    for (int i : { 0, 3, 4 })
        band.gb[i].gewicht = 0.0f;
    for (const int erste : { 1, 2 })
    {
        std::uint32_t z = 12;
        EXPECT_EQ (0, waehleZweitenGlitch (band, z, erste));
        EXPECT_EQ (12u, z);
    }
    std::uint32_t z = 12;
    // The counter-check: after kind 0 neither of the two is barred, so the same weights do yield a
    // block.
    const int nachWirbel = waehleZweitenGlitch (band, z, 0);
    EXPECT_TRUE (nachWirbel == 1 || nachWirbel == 2);
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/BauformAuswahl.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Checks how forms are picked from weights, a parent plan, an exclusion mask and a random state,
// and how copies and granular layers are then shared out. Some tests run the whole choice through
// waehleBauformen, others call a single step such as verteileSchichten on a hand-filled
// BauformWahl. The random state is passed by reference and advances with the draws, so rules are
// checked over many seeds, and draw counts come from comparing the state before and after. The
// constants serve both as indices into the rows of MotorWerte::bf and as bit positions in the
// mask.
constexpr int solo = 0, chor = 1, rhythmus = 2, bassGlocke = 3, flaeche = 4, glitch = 5, ohneGran = 6, klassisch = 7;

// Builds a parent from its form choice alone and leaves the other plan fields at their defaults.
// With one part, q is stored but is mere filler, which is why many calls pass 7 there.
EbenenPlan elternMit (int p, int q, int teile)
{
    EbenenPlan e;
    e.bauformWahl.bfArt = { p, q };
    e.bauformWahl.bfTeile = teile;
    return e;
}

// Returns the forms that count. The second entry of bfArt has a meaning only from two parts on: {
// 0, 7 } with one part gives just { 0 }, so a leftover value cannot fail a test.
std::vector<int> formenInGebrauch (const BauformWahl& w)
{
    std::vector<int> f { w.bfArt[0] };
    if (w.bfTeile >= 2)
        f.push_back (w.bfArt[1]);
    return f;
}

bool enthaelt (const std::vector<int>& formen, int form)
{
    return std::find (formen.begin(), formen.end(), form) != formen.end();
}

constexpr int durchlaeufe = 3000;

TEST (BauformAuswahl, FamilienUndGewichte)
{
    // Expected family for each form index: SOLO goes with BASSGLOCKE, CHOR with FLAECHE, RHYTHMUS
    // with GLITCH, and OHNE_GRAN with KLASSISCH. The lists of forbidden forms in the jump test
    // rest on these pairs.
    const int familien[] { 0, 1, 2, 0, 1, 2, 3, 3 };
    for (int f = 0; f < anzahlBauformen; ++f)
        EXPECT_EQ (familien[f], bauformFamilie (f)) << f;

    MotorWerte w;
    EXPECT_EQ (0.0f, bauformGewicht (w, solo, -1));
    EXPECT_EQ (1.5f, bauformGewicht (w, chor, -1));
    EXPECT_EQ (1.5f, bauformGewicht (w, chor, 6)); // no such mode: no mode factor
    // The mode factor enters as a power, not linearly: 1.3 to the power 3.4 is about 2.44, and
    // times the base weight 1.5 that gives about 3.66.
    EXPECT_NEAR (std::pow (1.3f, 3.4f) * 1.5f, bauformGewicht (w, chor, 1), 1e-4f);
    w.vorliebeAn = 1.0f;
    EXPECT_NEAR (0.9f * 1.6f, bauformGewicht (w, glitch, -1), 1e-6f);
    // Negative and NaN weights must both count as 0. A NaN that reached a sum of weights would
    // make the whole sum NaN, and a negative weight would shrink the share of the other forms.
    w.bf[rhythmus].gewicht = -2.0f;
    w.bf[bassGlocke].gewicht = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (0.0f, bauformGewicht (w, rhythmus, -1));
    EXPECT_EQ (0.0f, bauformGewicht (w, bassGlocke, -1));
}

TEST (BauformAuswahl, AuswahlZiehtNurMitGewicht)
{
    const MotorWerte w;
    std::array<bool, anzahlBauformen> nurSolo {};
    nurSolo[solo] = true;
    std::uint32_t z = 99;
    // SOLO is allowed but weighs nothing, so the result is -1 and the random state stays at 99.
    // Callers can thus try an empty selection without shifting later draws.
    EXPECT_EQ (-1, waehleBauformAus (w, z, nurSolo, -1));
    EXPECT_EQ (99u, z);

    std::array<bool, anzahlBauformen> chorOderGlitch {};
    chorOderGlitch[chor] = chorOderGlitch[glitch] = true;
    for (std::uint32_t s = 0; s < 500; ++s)
    {
        std::uint32_t zz = s * 7919u;
        const int f = waehleBauformAus (w, zz, chorOderGlitch, 2);
        ASSERT_TRUE (f == chor || f == glitch);
        // A successful pick costs exactly one draw, whichever form wins. The draw counts for the
        // whole choice further down build on this.
        ASSERT_EQ (1u, zugzaehler::zuege (s * 7919u, zz));
    }
}

TEST (BauformAuswahl, SoloNurDurchBleibenBeimSoloElternteil)
{
    const MotorWerte w;
    const auto eltern = elternMit (chor, rhythmus, 2);
    for (std::uint32_t s = 0; s < durchlaeufe; ++s)
        for (const EbenenPlan* e : { static_cast<const EbenenPlan*> (nullptr), &eltern })
        {
            // Unsigned multiplication wraps modulo 2^32, so the seeds are widely scattered yet the
            // same on every run.
            std::uint32_t z = s * 2654435761u;
            // The third argument runs from 1 to 40 and the mode from -1 to 4, so runs without a
            // mode are included.
            const auto wahl = waehleBauformen (w, z, 1 + static_cast<int> (s % 40), e, static_cast<int> (s % 6) - 1, 0);
            ASSERT_FALSE (enthaelt (formenInGebrauch (wahl), solo)) << s;
        }

    // Kept from a SOLO parent whenever no change or jump is drawn.
    auto bleiben = w;
    bleiben.bfSprungP = 0.0f;
    bleiben.bfWechselP = 0.0f;
    // Keeping a parent's form does not consult its weight, so SOLO survives here although its
    // weight of 0 rules it out in a pick. Kind 1 in wahlArt marks a kept form.
    const auto soloEltern = elternMit (solo, 7, 1);
    std::uint32_t z = 5;
    const auto wahl = waehleBauformen (bleiben, z, 3, &soloEltern, -1, 0);
    EXPECT_EQ (solo, wahl.bfArt[0]);
    EXPECT_EQ (1, wahl.wahlArt);
}

TEST (BauformAuswahl, SprungVerlaesstDieFamilie)
{
    auto w = MotorWerte();
    w.bfSprungP = 1.0f;
    const struct
    {
        // The 7 in the first parent is filler, as it has one part. In the third, KLASSISCH bars
        // its whole family, but GLITCH bars only itself: RHYTHMUS, from the family of GLITCH, is
        // not on the list.
        EbenenPlan eltern;
        std::vector<int> nie;
    } faelle[] {
        { elternMit (chor, klassisch, 1), { chor, flaeche } },
        { elternMit (flaeche, klassisch, 2), { chor, flaeche, klassisch } }, // the mixed-in form is left as well
        { elternMit (klassisch, glitch, 2), { ohneGran, klassisch, glitch } },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < durchlaeufe; ++s)
        {
            std::uint32_t z = s * 40503u + 11u;
            const auto wahl = waehleBauformen (w, z, 4, &f.eltern, static_cast<int> (s % 5), 0);
            // With a jump chance of 1, each run has to report kind 3, whatever the seed.
            ASSERT_EQ (3, wahl.wahlArt);
            // Only the first form is held to the list. A form mixed in afterwards is not checked
            // here and may come from the parent's family.
            for (const int n : f.nie)
                ASSERT_NE (n, wahl.bfArt[0]) << "Eltern " << f.eltern.bauformWahl.bfArt[0] << " Lauf " << s;
        }
}

TEST (BauformAuswahl, AusschlussMaske)
{
    const MotorWerte w;
    const auto eltern = elternMit (flaeche, chor, 2);
    // FLAECHE and GLITCH are to be avoided; a parent in FLAECHE cannot be kept.
    const std::uint32_t maske = (1u << flaeche) | (1u << glitch);
    int gewechselt = 0;
    for (std::uint32_t s = 0; s < durchlaeufe; ++s)
        for (const EbenenPlan* e : { static_cast<const EbenenPlan*> (nullptr), &eltern })
        {
            std::uint32_t z = s * 2246822519u;
            const auto wahl = waehleBauformen (w, z, 2, e, -1, maske);
            // Both parts are checked, so the pick for the second part has to respect the mask as
            // well.
            for (const int f : formenInGebrauch (wahl))
                ASSERT_TRUE (f != flaeche && f != glitch) << s;
            // Adds 1 only for runs with a parent that report kind 2, a change. Jumps report kind 3
            // and are not counted.
            gewechselt += e != nullptr && wahl.wahlArt == 2;
        }
    // Of the 3000 runs with a parent, more than 1500 must be changes, since the excluded parent
    // form turns keeping into changing.
    EXPECT_GT (gewechselt, durchlaeufe / 2);
}

TEST (BauformAuswahl, MaskeOhneGewichteteFormWirktWieKeine)
{
    const MotorWerte w;
    const auto eltern = elternMit (rhythmus, bassGlocke, 2);
    // Every form but SOLO is excluded, and SOLO weighs nothing; bits above the eight forms mean
    // nothing.
    for (const std::uint32_t maske : { 0xFEu, 0xFF00u, 0xFFFFFFFEu })
        for (std::uint32_t s = 0; s < durchlaeufe; ++s)
            for (const EbenenPlan* e : { static_cast<const EbenenPlan*> (nullptr), &eltern })
            {
                // Both calls start from the same state. The masks are 0xFE for bits 1 to 7, 0xFF00
                // for bits above the forms only, and 0xFFFFFFFE for everything but SOLO.
                std::uint32_t ohne = s * 3266489917u;
                std::uint32_t mit = ohne;
                const auto a = waehleBauformen (w, ohne, 1 + static_cast<int> (s % 30), e, static_cast<int> (s % 5), 0);
                const auto b = waehleBauformen (w, mit, 1 + static_cast<int> (s % 30), e, static_cast<int> (s % 5), maske);
                ASSERT_EQ (a, b) << s;
                // Equal results are not enough: the final states must match too, so a mask without
                // effect must not cost an extra draw. Otherwise everything drawn afterwards from
                // the same state would shift.
                ASSERT_EQ (ohne, mit) << s;
            }
}

TEST (BauformAuswahl, OhneGewichtFaelltAufKlassisch)
{
    auto w = MotorWerte();
    for (auto& zeile : w.bf)
        zeile.gewicht = 0.0f;
    for (std::uint32_t s = 0; s < 200; ++s)
    {
        std::uint32_t z = s;
        const auto wahl = waehleBauformen (w, z, 2, nullptr, -1, 0);
        // With no weight anywhere the first pick comes back empty, and KLASSISCH stands in
        // although its own weight is 0 too.
        ASSERT_EQ (klassisch, wahl.bfArt[0]);
        ASSERT_EQ (1, wahl.bfTeile); // the mixing pick finds nothing either
        ASSERT_EQ (0, wahl.wahlArt);
    }
}

TEST (BauformAuswahl, ZweiGranularNurMitFlaecheOderKlassisch)
{
    // A second-layer chance of 1 removes luck from the second draw, so the number of granular
    // layers depends on the forms in use alone once the first draw hits.
    auto w = MotorWerte();
    w.granZweiP = 1.0f;
    w.granKorrektur = 5.0f; // granular nearly always, so the second draw comes up often
    int zwei = 0;
    for (std::uint32_t s = 0; s < durchlaeufe; ++s)
    {
        std::uint32_t z = s * 0x9E3779B1u;
        const auto wahl = waehleBauformen (w, z, 1 + static_cast<int> (s % 60), nullptr, static_cast<int> (s % 6) - 1, 0);
        const auto formen = formenInGebrauch (wahl);
        ASSERT_GE (wahl.granularZahl, 0);
        ASSERT_LE (wahl.granularZahl, 2);
        if (wahl.granularZahl == 2)
        {
            ++zwei;
            ASSERT_TRUE (enthaelt (formen, flaeche) || enthaelt (formen, klassisch)) << s;
        }
        // The converse of the check above: as soon as FLAECHE or KLASSISCH is in use, there must
        // be two granular layers in every run. This needs a certain first hit even at a depth of
        // 60, which the correction of 5 provides.
        if (enthaelt (formen, flaeche) || enthaelt (formen, klassisch))
        {
            ASSERT_EQ (2, wahl.granularZahl) << s;
        }
    }
    // Guards against an empty test: if no run reached two layers, the check on the forms would
    // never have been executed.
    EXPECT_GT (zwei, 0);
}

TEST (BauformAuswahl, KopienZahlenBleibenInIhrenGrenzen)
{
    auto w = MotorWerte();
    // A mixing chance of 1 forces two parts in each run, so both entries of bfKopien are in use
    // and can be checked without asking for bfTeile.
    w.bfMischP = 1.0f;
    w.kopien = 4.0f;
    for (std::uint32_t s = 0; s < durchlaeufe; ++s)
    {
        std::uint32_t z = s * 69069u + 1u;
        const auto wahl = waehleBauformen (w, z, 3, nullptr, -1, 0);
        ASSERT_EQ (2, wahl.bfTeile) << s;
        ASSERT_NE (wahl.bfArt[0], wahl.bfArt[1]) << s;
        for (const int k : wahl.bfKopien)
        {
            ASSERT_GE (k, 1);
            ASSERT_LE (k, 3);
        }
        // The bounds on single parts are not enough, as { 1, 1 } and { 3, 3 } would meet them. The
        // sum must lie between 3 and the cap of 4 set in kopien, which leaves { 1, 2 }, { 1, 3 },
        // { 2, 2 } and their mirror images.
        ASSERT_GE (wahl.bfKopien[0] + wahl.bfKopien[1], 3);
        ASSERT_LE (wahl.bfKopien[0] + wahl.bfKopien[1], 4);
        ASSERT_EQ (wahl.bfKopien[0] + wahl.bfKopien[1], wahl.kopienZahl);
    }
}

TEST (BauformAuswahl, SchichtenVerteilen)
{
    // Forms with nLo = nHi make the draw irrelevant; each case names what the recipe changes.
    const struct
    {
        std::string name;
        // Changes the defaults for one case only, because the loop creates fresh values each time.
        std::function<void (MotorWerte&)> einstellen;
        // Set by hand, so the same form may fill both parts here, which the whole choice does not
        // produce when it mixes.
        std::array<int, 2> formen;
        int teile;
        // Expected copies per part. Two KLASSISCH parts end at { 2, 3 }: shortening to the total
        // of 5 takes the copy from the first part. Two one-copy parts with a minimum of 4 reach {
        // 2, 2 } rather than { 3, 1 }, as growth is spread over both.
        std::array<int, 2> kopien;
        // The cap wins over the minimum: a minimum of 10 still ends at 5 copies. Raising kopien to
        // 9 does not help beyond 6 either, while lowering it to 2 cuts KLASSISCH from 5 copies to
        // 2.
        int kopienZahl;
    } faelle[] {
        { "eine Form", [] (MotorWerte&) {}, { klassisch, 7 }, 1, { 5, 0 }, 5 },
        { "zu wenige wachsen", [] (MotorWerte& w) { w.bf[bassGlocke].nLo = w.bf[bassGlocke].nHi = 2.0f; },
          { bassGlocke, 7 }, 1, { 3, 0 }, 3 },
        { "Mischung gekappt, dann gekuerzt", [] (MotorWerte&) {}, { klassisch, klassisch }, 2, { 2, 3 }, 5 },
        { "Mischung waechst abwechselnd",
          [] (MotorWerte& w) { w.bf[bassGlocke].nLo = w.bf[bassGlocke].nHi = 1.0f; w.bfMinSchichten = 4.0f; },
          { bassGlocke, bassGlocke }, 2, { 2, 2 }, 4 },
        { "Kopien ueber sechs", [] (MotorWerte& w) { w.kopien = 9.0f; w.bfMaxSchichten = 6.0f; w.bf[klassisch].nLo = w.bf[klassisch].nHi = 6.0f; },
          { klassisch, 7 }, 1, { 6, 0 }, 6 },
        { "Kopien-Deckel", [] (MotorWerte& w) { w.kopien = 2.0f; }, { klassisch, 7 }, 1, { 2, 0 }, 2 },
        { "Mindestzahl ueber dem Deckel", [] (MotorWerte& w) { w.bfMinSchichten = 10.0f; w.bf[bassGlocke].nLo = w.bf[bassGlocke].nHi = 1.0f; },
          { bassGlocke, 7 }, 1, { 5, 0 }, 5 },
        { "Mindestzahl nie ueber sechs je Teil", [] (MotorWerte& w) { w.kopien = 6.0f; w.bfMaxSchichten = 6.0f; w.bfMinSchichten = 6.0f; },
          { bassGlocke, 7 }, 1, { 6, 0 }, 6 },
        { "Teilgrenzen vertauscht", [] (MotorWerte& w) { w.bfMischTeilLo = 2.0f; w.bfMischTeilHi = 1.0f; },
          { bassGlocke, bassGlocke }, 2, { 2, 2 }, 4 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        MotorWerte w;
        f.einstellen (w);
        BauformWahl wahl;
        wahl.bfArt = f.formen;
        wahl.bfTeile = f.teile;
        // Leftover values that must be overwritten. With one part the second entry has to become
        // 0, so the 9 would show up if the function left it alone.
        wahl.bfKopien = { 0, 9 };
        std::uint32_t z = 1234;
        verteileSchichten (w, z, wahl);
        EXPECT_EQ (f.kopien, wahl.bfKopien);
        EXPECT_EQ (f.kopienZahl, wahl.kopienZahl);
        // One draw per part, even where nLo equals nHi and the draw cannot change anything. The
        // random sequence thus depends on the number of parts, not on the tuned ranges.
        EXPECT_EQ (static_cast<std::uint32_t> (f.teile), zugzaehler::zuege (1234, z));
    }
}

TEST (BauformAuswahl, GranularAnteilUeberDieTiefe)
{
    // Normalisation with the factory rows: all weights over weights times granular factors.
    const float norm = 8.25f / 7.08f;
    // Base chance at the two ends: 0.6 up to level 5 and 0.325 from level 25 on. Levels 1 and 400
    // in the table check that the curve stays flat outside this range.
    const float flach = 0.6f, tief = 0.325f;
    // Between the ends the chance falls with the logarithm of the level; the divisor log 5 is log
    // (25 / 5). For level 11 the position is about 0.49, which gives 0.6 - 0.275 * 0.49, or about
    // 0.465.
    const float mitte11 = flach + (tief - flach) * std::log (11.0f / 5.0f) / std::log (5.0f);
    const struct
    {
        int ebene;
        int form;
        int modus;
        // Expected chance: base, form factor, normalisation and 0.9 multiplied, so KLASSISCH at
        // level 11 gives about 0.586. For FLAECHE in mode 0 the mode factor lifts the base to
        // about 1.66, which is capped at 1, and the product of about 1.68 is capped at 1 again.
        float p;
    } faelle[] {
        { 1, klassisch, -1, flach * 1.2f * norm * 0.9f },
        { 5, klassisch, -1, flach * 1.2f * norm * 0.9f },
        { 11, klassisch, -1, mitte11 * 1.2f * norm * 0.9f },
        { 25, klassisch, -1, tief * 1.2f * norm * 0.9f },
        { 400, chor, -1, tief * 0.6f * norm * 0.9f },
        { 5, flaeche, 0, std::min (1.0f, std::min (1.0f, std::pow (1.35f, 3.4f) * flach) * 1.6f * norm * 0.9f) },
        { 25, rhythmus, 1, tief * 0.8f * norm * 0.9f }, // AMBIENT's factor is 1
    };
    const MotorWerte w;
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << "Ebene " << f.ebene << " Form " << f.form);
        BauformWahl wahl;
        wahl.bfArt = { f.form, 7 };
        wahl.bfTeile = 1;
        std::uint32_t z = 42;
        waehleGranularAnteil (w, z, wahl, f.ebene, f.modus);
        // Compares the computed chance, not the outcome of the draw, so the fixed seed has no
        // influence. The tolerance covers float rounding in the power, the logarithm and the
        // products.
        EXPECT_NEAR (f.p, wahl.granularP, 2e-5f);
    }
}

TEST (BauformAuswahl, GranularZuege)
{
    // Sets the two values that steer the draws: korrektur scales the chance of a first granular
    // layer, with 0 for never and 50 for certain, and granZwei is the chance of a second one.
    const auto mit = [] (float granZwei, float korrektur) {
        MotorWerte w;
        w.granZweiP = granZwei;
        w.granKorrektur = korrektur;
        return w;
    };
    const struct
    {
        std::string name;
        MotorWerte werte;
        std::array<int, 2> formen;
        int teile;
        // A chance of 0 that comes from the form skips the draw, but one that comes from the
        // correction does not: OHNE_GRAN costs 0 draws, FLAECHE with correction 0 costs 1. The
        // second draw happens only after a hit and only with FLAECHE or KLASSISCH in use, so CHOR
        // alone stops at 1.
        std::uint32_t zuege;
        int zahl;
    } faelle[] {
        { "ohne Granular-Faktor", mit (1.0f, 50.0f), { ohneGran, 7 }, 1, 0, 0 },
        { "trifft nie", mit (1.0f, 0.0f), { flaeche, 7 }, 1, 1, 0 },
        { "trifft, eine Schicht", mit (1.0f, 50.0f), { chor, 7 }, 1, 1, 1 },
        { "trifft, zwei Schichten", mit (1.0f, 50.0f), { chor, flaeche }, 2, 2, 2 },
        { "trifft, zweite nie", mit (0.0f, 50.0f), { klassisch, 7 }, 1, 2, 1 },
        { "Mischung zaehlt beide Formen", mit (1.0f, 50.0f), { ohneGran, rhythmus }, 2, 1, 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        BauformWahl wahl;
        wahl.bfArt = f.formen;
        wahl.bfTeile = f.teile;
        std::uint32_t z = 777;
        waehleGranularAnteil (f.werte, z, wahl, 3, -1);
        EXPECT_EQ (f.zuege, zugzaehler::zuege (777, z));
        EXPECT_EQ (f.zahl, wahl.granularZahl);
    }
}

TEST (BauformAuswahl, ZuegeDerGanzenWahl)
{
    // Each case forces one path; granKorrektur 0 keeps the granular step at one draw.
    const auto werte = [] (std::function<void (MotorWerte&)> f) {
        MotorWerte w;
        // Set before f runs, so a case could still override it. With a correction of 0 the first
        // granular draw misses, and no second one can follow.
        w.granKorrektur = 0.0f;
        f (w);
        return w;
    };
    const auto ohneMischen = [] (MotorWerte& w) { w.bfMischP = 0.0f; };
    // The table stores pointers to these parents, so they must be named objects that outlive it.
    const auto gemischt = elternMit (chor, bassGlocke, 2);
    const auto einfach = elternMit (chor, 7, 1);
    const struct
    {
        std::string name;
        // The chances that decide the path are set to 0 or 1, so the path does not depend on the
        // seed and the draws can be counted exactly.
        MotorWerte werte;
        const EbenenPlan* eltern;
        std::uint32_t maske;
        // For the mixed free choice the sum is 1 + 1 + 1 + 2 + 1 = 6. An empty pick adds nothing,
        // so the jump without any target costs 4: parent decision, mixing chance, one part and
        // granular.
        std::uint32_t zuege;
        // 0 stands for no parent, 1 for kept, 2 for changed and 3 for jumped. An excluded parent
        // form reports 2 although both chances are 0, and a jump that finds no form still reports
        // 3, even when the fallback pick leads back into the parent's family.
        int wahlArt;
        int teile;
    } faelle[] {
        // pick, mixing chance, one part, granular
        { "frei", werte (ohneMischen), nullptr, 0, 4, 0, 1 },
        // pick, mixing chance, second pick, two parts, granular
        { "frei gemischt", werte ([] (MotorWerte& w) { w.bfMischP = 1.0f; }), nullptr, 0, 6, 0, 2 },
        // parent decision, pick, mixing chance, part, granular
        { "Sprung", werte ([] (MotorWerte& w) { w.bfSprungP = 1.0f; w.bfMischP = 0.0f; }), &einfach, 0, 5, 3, 1 },
        { "Wechsel", werte ([] (MotorWerte& w) { w.bfSprungP = 0.0f; w.bfWechselP = 1.0f; w.bfMischP = 0.0f; }), &einfach, 0, 5, 2, 1 },
        // parent decision, mixing chance, part, granular
        { "bleibt", werte ([] (MotorWerte& w) { w.bfSprungP = w.bfWechselP = 0.0f; w.bfMischP = 0.0f; }), &einfach, 0, 4, 1, 1 },
        // parent decision, keep-mix draw, two parts, granular: no mixing chance
        { "Mischung bleibt", werte ([] (MotorWerte& w) { w.bfSprungP = w.bfWechselP = 0.0f; w.bfMischBleibtP = 1.0f; }), &gemischt, 0, 5, 1, 2 },
        // parent decision, keep-mix draw, mixing chance, part, granular
        { "Mischung geht", werte ([] (MotorWerte& w) { w.bfSprungP = w.bfWechselP = 0.0f; w.bfMischBleibtP = 0.0f; w.bfMischP = 0.0f; }), &gemischt, 0, 5, 1, 1 },
        // parent decision, pick among the rest, mixing chance, part, granular
        { "Eltern ausgeschlossen", werte ([] (MotorWerte& w) { w.bfSprungP = w.bfWechselP = 0.0f; w.bfMischP = 0.0f; }), &einfach, 1u << chor, 5, 2, 1 },
        // the jump finds no weighted form; the fallback pick with the exclusion adds one draw
        { "Sprung ins Leere mit Ausschluss",
          werte ([] (MotorWerte& w) { w.bfSprungP = 1.0f; w.bfMischP = 0.0f; w.bf[rhythmus].gewicht = w.bf[bassGlocke].gewicht = w.bf[glitch].gewicht = 0.0f; }),
          &einfach, (1u << ohneGran) | (1u << klassisch), 5, 3, 1 },
        // without an exclusion the empty jump goes straight to KLASSISCH, without a pick draw
        { "Sprung ins Leere",
          werte ([] (MotorWerte& w) { w.bfSprungP = 1.0f; w.bfMischP = 0.0f; for (int f : { 0, 2, 3, 5, 6, 7 }) w.bf[f].gewicht = 0.0f; }),
          &einfach, 0, 4, 3, 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        std::uint32_t z = 31337;
        const auto wahl = waehleBauformen (f.werte, z, 2, f.eltern, -1, f.maske);
        // Too many or too few draws would shift each later value taken from the same state, so a
        // changed count means other results for the same seed even if the choice itself looks
        // right.
        EXPECT_EQ (f.zuege, zugzaehler::zuege (31337, z));
        EXPECT_EQ (f.wahlArt, wahl.wahlArt);
        EXPECT_EQ (f.teile, wahl.bfTeile);
    }
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace steuerstand;
using tauchfahrt::tauche;

namespace
{
/** Orders, lets the calculator finish and taps once. */
void tippeFertig (Stand& s)
{
    s.schritt();
    // A failed ASSERT leaves only this helper and the calling test runs on, which is why many
    // callers check the level number next.
    ASSERT_TRUE (s.fertig());
    s.t->tippe();
}

TEST (TauchgangErgebnis, KrankerSiegerGesunderZweiterGibtBasisPlusEins)
{
    Stand s;
    // The lower second value ranks first, so variant 0 wins but is sick, and healthy variant 1 has
    // to stand in for it. With base 0 that makes the level's vorschlag 0 + 1 = 1, while
    // variantenZahl still counts both.
    s.rs.setzeSkript ([] (int v) { return v == 0 ? Variante { Art::krank, 0.0f } : Variante { Art::gesund, 1.0f }; });
    tippeFertig (s);
    ASSERT_EQ (s.aktuell().nr, 1);
    EXPECT_EQ (s.aktuell().vorschlag, 1);
    EXPECT_EQ (s.aktuell().variantenZahl, 2);
    EXPECT_EQ (s.aktuell().ebene->plan.vorschlag, 1);
}

// The message thread takes the sound the calculator copied and checked on its own thread; only an
// alternative that stands in for a sick winner is copied on taking.
TEST (TauchgangErgebnis, SiegerKlangKommtVorbereitetVomRechner)
{
    for (const bool siegerKrank : { false, true })
    {
        SCOPED_TRACE (siegerKrank ? "kranker Sieger" : "gesunder Sieger");
        Stand s;
        s.rs.setzeSkript ([siegerKrank] (int v) {
            return v == 0 ? Variante { siegerKrank ? Art::krank : Art::gesund, 0.0f } : Variante { Art::gesund, 1.0f };
        });
        s.schritt();
        ASSERT_TRUE (s.fertig());
        // Fetched before the tap, so that the level's sound can afterwards be compared with this
        // very buffer.
        const auto vorbereitet = s.t->laufenderRechner().vorbereitet();
        ASSERT_NE (vorbereitet.klang, nullptr);
        EXPECT_EQ (vorbereitet.gesund, ! siegerKrank);
        s.t->tippe();
        ASSERT_EQ (s.aktuell().nr, 1);
        ASSERT_NE (s.aktuell().klang, nullptr);
        EXPECT_EQ (s.aktuell().klang == vorbereitet.klang, ! siegerKrank);
        EXPECT_EQ (s.aktuell().klang->getSample (0, 100), s.aktuell().ebene->klang.getSample (0, 100));
        // Without this check two silent buffers would also pass the comparison above.
        EXPECT_NE (s.aktuell().klang->getSample (0, 100), 0.0f);
    }
}

TEST (TauchgangErgebnis, KurzerSiegerWirdTrotzAlternativeAbgelehnt)
{
    Stand s;
    // The pattern repeats every two numbers, so the retry with variants 2 and 3 meets a short
    // winner again.
    s.rs.setzeSkript ([] (int v) { return v % 2 == 0 ? Variante { Art::kurz, 0.0f } : Variante { Art::gesund, 1.0f }; });
    tippeFertig (s);
    // Unlike a sick winner, a short one is not replaced by the healthy second: the whole result is
    // refused and the list keeps only its starting level.
    EXPECT_EQ (s.t->levelListe.size(), 1u);
    EXPECT_EQ (s.t->fehlschlaege, 1);
    EXPECT_EQ (s.t->levelListe.front().vorschlagBasis, 2);     // the next order computes fresh variants
    EXPECT_EQ (s.t->offeneDruecke, 1);                         // the press is kept for one more try
    // No message yet, because the press still has a try left.
    EXPECT_EQ (s.meldungen, 0);
    ASSERT_NE (s.auftrag(), nullptr);
    // The retry is already ordered and starts at variant 2, after the two that were refused.
    EXPECT_EQ (s.auftrag()->saatVersatz, 2);
}

TEST (TauchgangErgebnis, ZweiAblehnungenLassenDenDruckFallen)
{
    Stand s;
    s.rs.setzeSkript ([] (int) { return Variante { Art::krank, 0.0f }; });
    tippeFertig (s);
    // The first refusal has used up one try and keeps the press open for the second.
    ASSERT_EQ (s.t->offeneDruecke, 1);
    ASSERT_TRUE (s.fertig());
    // No second tap is needed: the open press takes the next result in an ordinary step. That
    // refusal is the second in a row, so the press is dropped, one message goes out and the
    // failure count starts again at 0.
    s.schritt (5.0);
    EXPECT_EQ (s.t->offeneDruecke, 0);
    EXPECT_TRUE (s.t->fehlschlagGemeldet);
    EXPECT_EQ (s.t->fehlschlaege, 0);
    EXPECT_EQ (s.meldungen, 1);
    EXPECT_EQ (s.t->levelListe.size(), 1u);
    EXPECT_FALSE (s.t->tippLaeuft);
}

TEST (TauchgangErgebnis, AbgelehntesErgebnisErsetztKeinenGesundenAnkunftsLevel)
{
    // After a healthy level the next result that fails leaves the list as it is.
    Stand s;
    tippeFertig (s);
    ASSERT_EQ (s.aktuell().nr, 1);
    s.rs.setzeSkript ([] (int) { return Variante { Art::kurz, 0.0f }; });
    // The order placed under the healthy script has to be cleared first, so that bestelle places a
    // new one whose variants come out short.
    s.t->bestellung = {};
    s.t->bestelle();
    ASSERT_TRUE (s.fertig());
    s.t->tippe();
    // The starting level and level 1 remain. The single message comes from level 1, since a first
    // refusal sends none.
    EXPECT_EQ (s.t->levelListe.size(), 2u);
    EXPECT_EQ (s.meldungen, 1);
}

TEST (TauchgangErgebnis, AufraeumenNachLevelVierzig)
{
    Stand s;
    auto& t = *s.t;
    for (int i = 1; i <= 40; ++i)
    {
        // The list already holds the starting level at index 0, so level i lands at index i, and
        // the checks below can use the number as index.
        auto l = t.neuerLevel (i);
        // An empty layer and a tiny sound are enough, as the test only asks whether the pointers
        // are still there.
        l.ebene = std::make_shared<const kvo::rek::FertigeEbene>();
        l.varianten = { l.ebene };
        l.klang = std::make_shared<const juce::AudioBuffer<float>> (2, 8);
        t.levelListe.push_back (std::move (l));
    }
    t.aktuellerIndex = 40;
    t.raeumeAuf();
    for (int i = 1; i <= 40; ++i)
    {
        SCOPED_TRACE (i);
        const auto& l = t.levelListe[static_cast<std::size_t> (i)];
        // With level 40 current, layers and variants stay for 37 to 40 and for 25.
        const bool ohneEbene = i <= 36 && i != 25;
        EXPECT_EQ (l.ebene == nullptr, ohneEbene);
        EXPECT_EQ (l.varianten.empty(), ohneEbene);
        // Sounds last longer than layers: the latest 30, levels 11 to 40, keep theirs. So level 5
        // has lost both, level 20 has only its sound, and level 25 has both.
        EXPECT_EQ (l.klang == nullptr, i <= 10);
    }
}

TEST (TauchgangErgebnis, AufRateUndModusAusIndex)
{
    Stand s;
    s.t->rate = 48000.0;
    const auto b = testhilfe::sinus (440.0, 44100.0, 44100);
    // One second at 44100 Hz is resampled to 48000 Hz; the exact length of 47998 is pinned, not
    // the round 48000.
    EXPECT_EQ (s.t->aufRate (b, 44100.0).getNumSamples(), 47998);
    // A difference of 0.4 Hz counts as the same rate, and a rate of 0 as nothing to convert from;
    // both leave the length unchanged.
    EXPECT_EQ (s.t->aufRate (b, 48000.4).getNumSamples(), 44100);
    EXPECT_EQ (s.t->aufRate (b, 0.0).getNumSamples(), 44100);

    // The six valid indices map to the modes 0 to 5 in mixed order, so no fixed offset would do.
    // An index on either side of that range gives -1.
    const std::pair<int, int> faelle[] = { { 0, 2 }, { 1, 0 }, { 2, 5 }, { 3, 1 }, { 4, 3 }, { 5, 4 }, { 6, -1 }, { -1, -1 } };
    for (const auto& [index, modus] : faelle)
        EXPECT_EQ (Tauchgang::modusAusIndex (index), modus) << index;
}

TEST (TauchgangErgebnis, MotorWerteFuerTeiltWoNichtsZuSchreibenIst)
{
    auto r = std::make_shared<kvo::rek::MotorWerte>();
    r->modus = 1;
    r->strange = 60.0f;
    r->strangeNeutral = 50.0f;
    std::shared_ptr<const kvo::rek::MotorWerte> geteilt = r;
    // Index 3 stands for mode 1 and strange is already 60, so nothing would change and the same
    // object must come back.
    EXPECT_EQ (Tauchgang::motorWerteFuer (geteilt, 3, 60, true), geteilt);
    // Index 0 stands for mode 2 and strange differs, so a changed copy is returned.
    const auto neu = Tauchgang::motorWerteFuer (geteilt, 0, 70, true);
    EXPECT_EQ (neu->modus, 2);
    EXPECT_EQ (neu->strange, 70.0f);
    // With the last argument false the index and the 70 are ignored: the mode becomes -1 and
    // strange falls back to strangeNeutral, here 50.
    const auto ohne = Tauchgang::motorWerteFuer (geteilt, 0, 70, false);
    EXPECT_EQ (ohne->modus, -1);
    EXPECT_EQ (ohne->strange, 50.0f);
    EXPECT_EQ (Tauchgang::motorWerteFuer (nullptr, 0, 0, true), nullptr);
}

TEST (TauchgangErgebnis, OeffneDeckeKopiertMitGeoeffneterDecke)
{
    std::shared_ptr<const kvo::rek::MotorWerte> r = std::make_shared<kvo::rek::MotorWerte>();
    // With false there is nothing to open, so the caller gets the same object back and no copy is
    // made.
    EXPECT_EQ (Tauchgang::oeffneDecke (r, false), r);
    const auto offen = Tauchgang::oeffneDecke (r, true);
    ASSERT_NE (offen, r);
    // The expected values come from deckeOeffnen on a separate copy, so the test does not fix the
    // numbers themselves.
    auto erwartet = *r;
    erwartet.deckeOeffnen();
    EXPECT_EQ (offen->deckeOffenAn, erwartet.deckeOffenAn);
    EXPECT_EQ (offen->lautMaxDb, erwartet.lautMaxDb);
    // The recipe passed in is shared and must keep its default value; only the copy is opened.
    EXPECT_EQ (r->deckeOffenAn, kvo::rek::MotorWerte().deckeOffenAn);
    // An already open ceiling is recognised, and no second copy is made.
    EXPECT_EQ (Tauchgang::oeffneDecke (offen, true), offen);
}

TEST (TauchgangErgebnis, NachrechnungFuerErwartetenLevelMerktNurDasWarten)
{
    Stand s;
    tippeFertig (s);
    ASSERT_EQ (s.aktuell().nr, 1);
    const auto id = s.aktuell().id;
    // Entered by hand, this makes the re-render of level 1 look as if it were already under way.
    s.t->nachrechenIds.push_back (id);
    s.t->rechneNach (1, false);
    // With false the call leaves no trace, and -1 still means that no level is waited for. With
    // true it notes the id, but in neither case may a second job be queued.
    EXPECT_EQ (s.t->nachrechenLevelId, -1);
    s.t->rechneNach (1, true);
    EXPECT_EQ (s.t->nachrechenLevelId, id);
    EXPECT_EQ (s.t->nachrechner->wartendeAuftraege(), 0u);
}

TEST (TauchgangErgebnis, NachrechnungKommtZurueckUndBestelltWeiter)
{
    Stand s;
    tippeFertig (s);
    ASSERT_EQ (s.aktuell().nr, 1);
    auto& l = s.t->levelListe.back();
    // Without its layer the level cannot serve as the base of an order, so bestelle has to ask for
    // a re-render first and remember which level it waits for.
    l.ebene = nullptr;
    // The tap has already placed an order for this level; it is cleared so that bestelle starts
    // over.
    s.t->bestellung = {};
    s.t->bestelle();
    ASSERT_EQ (s.t->nachrechenLevelId, l.id);
    ASSERT_EQ (s.t->nachrechenIds.size(), 1u);

    tvn::Nachrechenergebnis r;
    r.id = l.id;
    r.ebene = std::make_shared<const kvo::rek::FertigeEbene> (ebene (Art::gesund, 0, 0.0f));
    // The test delivers the answer itself, so the id is taken off the awaited list before the
    // result is applied.
    s.t->nachrechenIds.clear();
    s.t->wendeNachrechnungAn (r);
    // Applying the result ends the wait, puts the layer into the level and places the order that
    // could not be placed before.
    EXPECT_EQ (s.t->nachrechenLevelId, -1);
    EXPECT_EQ (s.aktuell().ebene, r.ebene);
    EXPECT_EQ (s.t->bestellung.levelId, s.aktuell().id);
}
} // namespace

namespace
{
TEST (TauchgangErgebnis, UngeretteteAlternativeWirdVermerkt)
{
    for (const bool nurSieger : { false, true })
    {
        SCOPED_TRACE (nurSieger);
        Stand s;
        auto r = tauchstand::rezept (2.0f);
        // At 1 only the winner is rescued, so the healthy second that replaces the sick winner is
        // marked as not rescued; at 0 the mark stays off.
        r->rettungNurSieger = nurSieger ? 1.0f : 0.0f;
        // Set before tippeFertig, whose first step places the order that uses this recipe.
        s.umwelt.werte.motorWerte = r;
        s.rs.setzeSkript ([] (int v) { return v == 0 ? Variante { Art::krank, 0.0f } : Variante { Art::gesund, 1.0f }; });
        tippeFertig (s);
        ASSERT_EQ (s.aktuell().nr, 1);
        EXPECT_EQ (s.aktuell().ungerettet, nurSieger);
    }
}
} // namespace

namespace
{
// In listening mode the result step opens the new level's round: the healthy variants in an
// order of their own, the computed winner as the dive's choice, the first one playing and
// nothing ordered until the round is closed; holds, depth runs and a single variant get none.
TEST (TauchgangErgebnis, ImHoermodusOeffnetDasErgebnisDieRunde)
{
    struct Fall
    {
        const char* name;
        bool hoeren = true;
        bool decke = false;
        bool halten = false;
        bool tiefenlauf = false;
        bool kranke = false;        // variant number 4 fails the audio check
        int gewuenscht = 3;         // variants the order computes
        std::vector<int> indizes {};    // computed variants the round shows; empty: no round
    };
    // The computed numbers start at 2, so three variants are 2, 3 and 4. In the row with the sick
    // variant number 4 is index 2, which leaves 0 and 1 for the round. With the ceiling switch on,
    // two are ordered instead of three.
    const Fall faelle[] {
        { .name = "aus", .hoeren = false, .gewuenscht = 2 },
        { .name = "hoeren", .indizes = { 0, 1, 2 } },
        { .name = "decke", .decke = true, .gewuenscht = 2, .indizes = { 0, 1 } },
        { .name = "kranke Variante", .kranke = true, .indizes = { 0, 1 } },
        { .name = "Halten beginnt vor dem Abholen", .halten = true },
        { .name = "Tiefenlauf", .tiefenlauf = true, .gewuenscht = 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        auto& t = *s.t;
        // Like the processor's handler: the play plan counts the current level as played.
        tauchstand::KlangMelder melder (t);
        t.meldeKlang = melder.handler();
        // A base other than 0 keeps number and index apart, so mixing them up would show: index 1
        // is variant 3.
        t.levelListe.front().vorschlagBasis = 2;
        t.hoerModus = f.hoeren;
        t.deckeSchalter = f.decke;
        int angebote = 0;
        bool liefBeimAngebot = false;
        t.angebot = [&] {
            ++angebote;
            // Noted inside the callback, since a check after the tap could not tell whether the
            // round was already open when it was offered.
            liefBeimAngebot = t.hoerLaeuft();
        };
        // Variant number 3 (index 1) ranks best.
        s.rs.setzeSkript ([&f] (int v) {
            return Variante { f.kranke && v == 4 ? Art::krank : Art::gesund, v == 3 ? 0.0f : 1.0f };
        });

        s.schritt();
        if (f.tiefenlauf)
        {
            // Turns the standing order into one for a single variant, whose result an ordinary
            // step then collects without a tap.
            t.bestelleVarianten (3);
            EXPECT_EQ (t.gewuenschteVarianten(), 0);
        }
        ASSERT_TRUE (s.fertig());
        ASSERT_NE (s.auftrag(), nullptr);
        // An order with nurEine counts as one, whatever number its values carry.
        EXPECT_EQ (s.auftrag()->nurEine ? 1 : (int) s.auftrag()->werte.vorschlaege, f.gewuenscht);
        if (f.halten)
        {
            // The hold begins with the non-held result already finished: it is collected as it is.
            t.druecke (false);
            // 400 ms is past the 350 ms limit, so the press is a hold by the time this step
            // collects the result.
            s.schritt (400.0);
        }
        else if (f.tiefenlauf)
            s.schritt();
        else
            t.tippe();
        ASSERT_EQ (s.aktuell().nr, 1);

        const auto& l = s.aktuell();
        const auto n = f.indizes.size();
        if (n == 0)
        {
            EXPECT_FALSE (t.hoerLaeuft());
            EXPECT_EQ (angebote, 0);
            // Two or more variants may have been computed, yet outside a round the level keeps no
            // list of them.
            EXPECT_TRUE (l.varianten.empty());
            continue;
        }
        ASSERT_TRUE (t.hoerLaeuft());
        EXPECT_EQ (angebote, 1);
        EXPECT_TRUE (liefBeimAngebot) << "the round is set up before it is offered";
        const auto& h = t.hoer;
        EXPECT_EQ (h.levelId, l.id);
        EXPECT_EQ (h.vorschlagBasis, 2);
        // The playing order is the round's own and not fixed here, so only the set of indices is
        // compared.
        auto sortiert = h.reihenfolge;
        std::sort (sortiert.begin(), sortiert.end());
        EXPECT_EQ (sortiert, f.indizes);
        ASSERT_EQ (l.varianten.size(), n);
        for (std::size_t p = 0; p < n; ++p)
            EXPECT_EQ (l.varianten[p]->plan.vorschlag, 2 + h.reihenfolge[p]) << p;
        // standard is a place in the order, not a variant index, and must not be negative before
        // it is used to look one up. If reihenfolge were { 2, 0, 1 }, the places would hold
        // numbers 4, 2 and 3, and standard would be 2.
        ASSERT_GE (h.standard, 0);
        EXPECT_EQ (h.reihenfolge[static_cast<std::size_t> (h.standard)], 1) << "the winner is the dive's choice";
        EXPECT_EQ (h.urteile, std::vector<int> (n, 0));
        EXPECT_EQ (h.spielZaehler, std::vector<int> (n, 0));
        EXPECT_TRUE (h.alleBewertbar);
        // Sounds with the opened ceiling exist once per variant, and only with the switch on.
        EXPECT_EQ (h.deckeKlaenge.size(), f.decke ? n : 0u);
        // The first place plays; the next level waits for the round.
        EXPECT_EQ (h.gespielt, 0);
        // The level takes on the variant in the first place, even if the winner is a different
        // one. levelId 0 then shows that nothing is ordered while the round is open.
        EXPECT_EQ (l.ebene, l.varianten[0]);
        EXPECT_EQ (l.vorschlag, 2 + h.reihenfolge[0]);
        EXPECT_EQ (t.bestellung.levelId, 0);
    }
}

// The recipe memory keeps the plan a level ends with when trimming drops its layer: the variant
// switched to afterwards, or the layer a re-render brought back.
TEST (TauchgangErgebnis, AufraeumenMerktDenPlanDerEbene)
{
    struct Fall
    {
        const char* name;
        std::function<tvn::Ebene (Stand&)> aendere;     // returns the layer level 1 ends with
    };
    const Fall faelle[] {
        { "Variantenwechsel",
          [] (Stand& s) {
              auto& l = s.t->levelListe[1];
              // Three variants are added and the first is made current, so the switch to index 1
              // really changes the layer; remembering the earlier plan would then be wrong.
              for (int v = 0; v < 3; ++v)
                  l.varianten.push_back (std::make_shared<kvo::rek::FertigeEbene> (ebene (Art::gesund, v, 0.0f)));
              l.ebene = l.varianten[0];
              EXPECT_TRUE (s.t->wechsleVariante (1));
              return s.t->levelListe[1].ebene;
          } },
        { "Nachrechnung",
          [] (Stand& s) {
              // As after a history load: no plan remembered, the layer re-rendered.
              s.t->rezeptSpeicher.clear();
              auto& l = s.t->levelListe[1];
              // Dropping the layer imitates a loaded level, so the plan can only come from the
              // layer that the result brings.
              l.ebene = nullptr;
              tvn::Nachrechenergebnis r;
              r.id = l.id;
              r.ebene = std::make_shared<const kvo::rek::FertigeEbene> (ebene (Art::gesund, 7, 0.0f));
              s.t->wendeNachrechnungAn (r);
              EXPECT_EQ (s.t->levelListe[1].ebene, r.ebene);
              return r.ebene;
          } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        tauche (s, 1);
        // Keeps hold of the final layer, because the list lets go of it below and its plan is
        // still needed for the comparison.
        const auto ende = f.aendere (s);
        ASSERT_NE (ende, nullptr);
        // Trimming keeps the layers of the latest four levels, so level 1 loses its layer once
        // level 5 is current.
        tauche (s, 5);
        ASSERT_EQ (s.t->levelListe[1].ebene, nullptr) << "trimmed";
        // Checked before at(1), which would throw if nothing had been remembered for level 1.
        ASSERT_EQ (s.t->rezeptSpeicher.count (1), 1u);
        EXPECT_EQ (s.t->rezeptSpeicher.at (1).plan, ende->plan);
        EXPECT_EQ (s.t->rezeptSpeicher.at (1).spur, -1);
    }
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <functional>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
// The list holds levels 0 to 3, so -5 lands on 0 and 99 on 3. Even a clamped move drops the
// pending press, orders from the new current level and reports once.
TEST (TauchgangNavigation, GeheZuKlemmtDenIndex)
{
    struct Fall
    {
        int index;
        int erwartet;
    };
    for (const auto& f : { Fall { -5, 0 }, Fall { 99, 3 }, Fall { 1, 1 } })
    {
        SCOPED_TRACE (f.index);
        Stand s;
        tauche (s, 3);
        s.t->offeneDruecke = 1;
        const auto meldungen = s.meldungen;
        s.t->geheZu (f.index);
        EXPECT_EQ (s.t->aktuellerIndex, f.erwartet);
        // Moving back keeps the deeper levels; the source and three levels stay in the list.
        EXPECT_EQ (s.t->levelListe.size(), 4u);
        EXPECT_EQ (s.t->offeneDruecke, 0);
        EXPECT_EQ (s.t->bestellung.levelId, s.aktuell().id);
        EXPECT_EQ (s.meldungen, meldungen + 1);
    }
}

// With neither sound nor layer the level cannot serve as the base of a next one. It is queued for
// re-computation and the ordinary order stays empty meanwhile.
TEST (TauchgangNavigation, GeheZuEinemLevelOhneKlangWartetAufSeineNachrechnung)
{
    Stand s;
    tauche (s, 3);
    auto& l = s.t->levelListe[2];
    l.klang = nullptr;
    l.ebene = nullptr;
    s.t->geheZu (2);
    EXPECT_EQ (s.t->nachrechenLevelId, l.id);
    EXPECT_EQ (s.t->nachrechenIds, std::vector<std::int32_t> { l.id });    // from level 1's layer
    EXPECT_EQ (s.t->bestellung.levelId, 0);
}

/** A level with three variants of distinct lengths, variant 1 chosen, a print and masks, and a
    level after it. */
void mitVarianten (Stand& s)
{
    tauche (s, 2);
    // Variants are switched on the current level, so the dive steps back to level 1. Level 2 stays
    // behind it, to show that a switch drops what was built on the old variant.
    s.t->geheZu (1);
    auto& l = s.t->levelListe[1];
    l.varianten.clear();
    for (int v = 0; v < 3; ++v)
    {
        auto e = std::make_shared<kvo::rek::FertigeEbene> (ebene (Art::gesund, v, 0.0f));
        // The lengths 1000, 1001 and 1002 act as labels: the sample count of the level's sound
        // later tells which variant it was taken from.
        e->klang.setSize (2, 1000 + v, true);
        l.varianten.push_back (e);
    }
    l.vorschlag = 1;
    l.ebene = l.varianten[1];
    // Print and masks are filled so that a switch has something to clear and a refusal something
    // to preserve.
    l.gedruckt = l.klang;
    l.gedrucktEbene = l.ebene;
    l.muteMaske = 2;
    l.soloMaske = 1;
}

// A switch made moves the layer and sound to the neighbouring variant, clears print and masks,
// drops the deeper level, orders anew and reports once. At either end, or with a single variant,
// it is refused and changes nothing.
TEST (TauchgangNavigation, WechsleVariante)
{
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang::Level&)> setze;
        int richtung;
        bool erwartet;
        int vorschlag;
    };
    const Fall faelle[] = {
        { "vor", [] (Tauchgang::Level&) {}, 1, true, 2 },
        { "zurueck", [] (Tauchgang::Level&) {}, -1, true, 0 },
        { "vor am Ende", [] (Tauchgang::Level& l) { l.vorschlag = 2; }, 1, false, 2 },
        { "zurueck am Anfang", [] (Tauchgang::Level& l) { l.vorschlag = 0; }, -1, false, 0 },
        { "eine Variante", [] (Tauchgang::Level& l) { l.varianten.resize (1); }, -1, false, 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        mitVarianten (s);
        auto& l = s.t->levelListe[1];
        f.setze (l);
        // Read after the case's own change, so that a refusal is measured against the state it
        // really met.
        const auto vorher = ids (*s.t);
        const auto meldungen = s.meldungen;
        const auto bestellt = s.t->bestellung.levelId;
        EXPECT_EQ (s.t->wechsleVariante (f.richtung), f.erwartet);
        const auto& n = s.t->levelListe[1];
        EXPECT_EQ (n.vorschlag, f.vorschlag);
        if (f.erwartet)
        {
            EXPECT_EQ (s.t->levelListe.size(), 2u);
            EXPECT_EQ (n.ebene, n.varianten[static_cast<std::size_t> (f.vorschlag)]);
            ASSERT_NE (n.klang, nullptr);
            EXPECT_EQ (n.klang->getNumSamples(), 1000 + f.vorschlag);
            EXPECT_EQ (n.gedruckt, nullptr);
            EXPECT_EQ (n.gedrucktEbene, nullptr);
            EXPECT_EQ (n.gedrucktQuelle, nullptr);
            EXPECT_EQ (n.muteMaske, 0);
            EXPECT_EQ (n.soloMaske, 0);
            EXPECT_EQ (s.meldungen, meldungen + 1);
            EXPECT_EQ (s.t->bestellung.levelId, n.id);
        }
        else
        {
            EXPECT_EQ (ids (*s.t), vorher);
            EXPECT_NE (n.gedruckt, nullptr);
            EXPECT_EQ (n.muteMaske, 2);
            EXPECT_EQ (s.meldungen, meldungen);
            EXPECT_EQ (s.t->bestellung.levelId, bestellt);
        }
    }
}

// A variant switch keeps the variant's own number: in a round whose variants are numbered from
// 2, the level re-rendered after the switch is the variant that was heard.
TEST (TauchgangNavigation, VariantenwechselInDerRundeRechnetDieGehoerteNach)
{
    // Declared before s, which computes through its wege, so that it is destroyed after s.
    tauchstand::Stand nach;
    Stand s (2.0f, nach.wege());
    aufQuelle (s);
    // Numbering from 2 separates a variant's number from its place: place 0 carries a number of at
    // least 2, so mixing the two up would show.
    s.t->levelListe.front().vorschlagBasis = 2;
    s.t->hoerModus = true;
    s.schritt();
    ASSERT_TRUE (s.fertig());
    s.t->tippe();
    ASSERT_TRUE (s.t->hoerLaeuft());

    const auto& l = s.t->levelListe[1];
    const int stelle = Tauchgang::variantenStelle (l);
    ASSERT_EQ (stelle, 0) << "the round starts on its first place";
    // The target is clamped, so the walk fits different variant counts. With three variants the
    // places run 0, 1, 2, 1; with two, the second step is refused and the walk ends on place 0.
    for (const int richtung : { 1, 1, -1 })
    {
        SCOPED_TRACE (richtung);
        const int ziel = std::clamp (Tauchgang::variantenStelle (l) + richtung, 0, (int) l.varianten.size() - 1);
        const bool geht = ziel != Tauchgang::variantenStelle (l);
        EXPECT_EQ (s.t->wechsleVariante (richtung), geht);
        EXPECT_EQ (Tauchgang::variantenStelle (l), ziel);
        EXPECT_EQ (l.ebene, l.varianten[(std::size_t) ziel]);
        EXPECT_EQ (l.vorschlag, l.ebene->plan.vorschlag);
    }
    // Remembered before the layer is dropped, because the re-computation has to ask for this
    // number and not for the place in the list.
    const int gehoert = l.vorschlag;
    EXPECT_GE (gehoert, 2);

    // Trimmed of its layer and sound, the level is computed again when the dive returns to it.
    auto& zurueck = s.t->levelListe[1];
    zurueck.ebene = nullptr;
    zurueck.klang = nullptr;
    s.t->geheZu (1);
    // The result is taken over during a step, so the wait has to keep stepping instead of only
    // looking at the level.
    ASSERT_TRUE (tauchstand::warteBis (
        [&] {
            s.schritt();
            return s.t->levelListe[1].ebene != nullptr;
        },
        30000))
        << "the re-render's result";
    // Level 1 rests directly on the source, so a single call is enough to bring it back.
    const auto aufrufe = nach.aufrufe();
    ASSERT_EQ (aufrufe.size(), 1u);
    EXPECT_EQ (aufrufe[0].vorschlag, gehoert);
    EXPECT_EQ (s.t->levelListe[1].ebene->plan.vorschlag, gehoert);
}

// The answer depends on the position in the list: false on its last level, true once the dive has
// moved back.
TEST (TauchgangNavigation, HatNaechsten)
{
    Stand s;
    tauche (s, 2);
    EXPECT_FALSE (s.t->hatNaechsten());
    s.t->geheZu (1);
    EXPECT_TRUE (s.t->hatNaechsten());
}

/** A favourite of the dive's level nr (by value, as favorit stores it). */
Tauchgang::Level favoritVon (Stand& s, int nr)
{
    // The dive is moved to nr and left there, so callers that need another position go there
    // afterwards. The level must not be a favourite yet, since a repeated mark appends nothing and
    // back() could be another one.
    s.t->geheZu (nr);
    EXPECT_TRUE (s.t->favorit (true));
    // The caller gets a copy. A change to it takes effect only when it is written back into
    // favoriten.
    return s.t->favoriten.back();
}

// The search runs through the favourites in their order and takes the first that fits number,
// variant and short seed. A miss answers false and sends no report.
TEST (TauchgangNavigation, SpringeZuNimmtDenErstenPassendenFavoriten)
{
    Stand s;
    tauche (s, 3);
    const auto erster = favoritVon (s, 3);
    // A second favourite of level number 3 on another branch, from another seed.
    s.t->geheZu (2);
    // A new seed makes the second way down from level 2 differ from the first, so that both
    // favourites share number 3 but not their seed.
    s.umwelt.werte.saat = 99;
    for (int i = 0; i < 20 && s.aktuell().nr < 3; ++i)
    {
        // The calculators discarded by the move have to be gone before the next step and press.
        // The loop stops after 20 rounds if the dive does not get to level 3.
        ASSERT_TRUE (tauchstand::warteBis ([&] { return s.t->offeneBegraebnisse() == 0; }, 10000));
        s.schritt (5.0);
        ASSERT_TRUE (s.fertig());
        s.t->tippe();
    }
    ASSERT_EQ (s.aktuell().nr, 3);
    ASSERT_TRUE (s.t->favorit (true));
    ASSERT_EQ (s.t->favoriten.size(), 2u);
    const auto zweiter = s.t->favoriten.back();
    // springeZu compares seeds by their last five digits, the value modulo 100000. If both were
    // equal there, the search by seed would find the first favourite.
    ASSERT_NE (erster.saat % 100000u, zweiter.saat % 100000u);
    s.t->geheZu (0);

    struct Fall
    {
        const char* name;
        // Variant 0 and short seed -1 mean that the field is not compared. A variant is counted
        // from 1 here, hence the +1 on vorschlag in the cases.
        int nr, variante, saatKurz;
        bool erwartet;
        std::int32_t id;
    };
    const Fall faelle[] = {
        { "jeder der Nummer 3", 3, 0, -1, true, erster.id },
        { "nach Saat", 3, 0, static_cast<int> (zweiter.saat % 100000u), true, zweiter.id },
        { "nach Variante", 3, erster.vorschlag + 1, -1, true, erster.id },
        { "andere Variante", 3, erster.vorschlag + 2, static_cast<int> (erster.saat % 100000u), false, 0 },
        { "andere Nummer", 2, 0, -1, false, 0 },
    };
    // The cases share one dive and run in order, so each jump starts from where the last success
    // ended. The search for number 2 fails although the list holds such a level, because the
    // favourites are what is searched.
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        const auto meldungen = s.meldungen;
        EXPECT_EQ (s.t->springeZu (f.nr, f.variante, f.saatKurz), f.erwartet);
        if (f.erwartet)
        {
            EXPECT_EQ (s.aktuell().id, f.id);
            EXPECT_EQ (s.meldungen, meldungen + 1);
        }
        else
        {
            EXPECT_EQ (s.meldungen, meldungen);
        }
    }
}

// A chain is valid for the source it was recorded on. When level 0 sounds different, the favourite
// is attached directly behind it as a level with a foreign sound, instead of being computed again.
TEST (TauchgangNavigation, FavoritMitAndererQuelleWirdLevelEinsMitEigenemKlang)
{
    Stand s;
    tauche (s, 3);
    auto fav = favoritVon (s, 3);
    fav.ebene = nullptr;
    // favoritVon returned a copy, so the removed layer has to be written back.
    s.t->favoriten.back() = fav;
    // A new source: level 0 sounds different now.
    s.t->beginneNeu (0);
    s.t->levelListe.front().klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (550.0, 48000.0, 2400));

    ASSERT_TRUE (s.t->springeZu (3, 0, -1));
    ASSERT_EQ (s.t->levelListe.size(), 2u);
    EXPECT_EQ (s.t->aktuellerIndex, 1);
    const auto& l = s.aktuell();
    EXPECT_EQ (l.id, fav.id);
    // The number stays 3 although the level stands at index 1, and the next order counts on from
    // it to 4.
    EXPECT_EQ (l.nr, 3);
    EXPECT_TRUE (l.fremdKlang);
    EXPECT_EQ (l.klang, fav.klang);
    EXPECT_TRUE (l.varianten.empty());
    ASSERT_NE (l.gedrucktEbene, nullptr);       // built from its sound, no re-computation
    EXPECT_TRUE (s.t->nachrechenIds.empty());
    EXPECT_EQ (s.t->nachrechenLevelId, -1);
    EXPECT_EQ (s.t->bestellung.levelId, l.id);
    EXPECT_EQ (s.t->bestellung.nr, 4);
}

// Without a sound there is nothing to attach, and without a path nothing to rebuild. List level 2
// still has the same numbers, but it is not taken as a match, so the jump is refused and the list
// stays.
TEST (TauchgangNavigation, FavoritOhneKlangUndOhnePassendeKetteWirdVerweigert)
{
    Stand s;
    tauche (s, 2);
    auto fav = favoritVon (s, 2);
    fav.id = 999;
    fav.klang = nullptr;
    fav.pfad.clear();
    s.t->favoriten = { fav };
    const auto vorher = ids (*s.t);
    EXPECT_FALSE (s.t->springeZu (2, 0, -1));
    EXPECT_EQ (ids (*s.t), vorher);
}

TEST (TauchgangNavigation, SpringeZuFavoritBautDieKetteNeu)
{
    Stand s;
    tauche (s, 3);
    auto fav = favoritVon (s, 3);
    ASSERT_EQ (fav.pfad.size(), 3u);
    // Path step i - 1 describes level i: the open ceiling belongs to level 2 and the mute mask to
    // level 3.
    fav.pfad[1].deckeOffen = true;
    fav.pfad[2].stummMaske = 4;
    s.t->favoriten.back() = fav;
    s.t->beginneNeu (0);
    // Read after the restart, so that ids handed out during the rebuild can be told from older
    // ones. The levels in between get new ids, while the last keeps the favourite's.
    const auto zaehler = s.t->levelZaehler;
    // Set low by hand to show that the jump raises it to the depth reached, 3.
    s.t->beste = 1;

    // Found neither by id nor by its numbers: its chain is rebuilt.
    ASSERT_TRUE (s.t->springeZu (3, 0, -1));
    ASSERT_EQ (s.t->levelListe.size(), 4u);
    EXPECT_EQ (s.t->aktuellerIndex, 3);
    EXPECT_EQ (s.t->beste, 3);
    const auto& werte = s.umwelt.werte.motorWerte;
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& l = s.t->levelListe[static_cast<std::size_t> (i)];
        const auto& p = fav.pfad[static_cast<std::size_t> (i - 1)];
        EXPECT_EQ (l.nr, i);
        EXPECT_EQ (l.vorschlag, p.vorschlag);
        EXPECT_EQ (l.saat, static_cast<std::uint32_t> (p.saat));
        EXPECT_EQ (l.quelle, s.t->levelListe.front().quelle);
        EXPECT_EQ (l.wirksameMaske(), p.stummMaske);
        ASSERT_NE (l.motorWerte, nullptr);
        // Level 2 gets recipe values of its own with the ceiling switched on. The other levels
        // share the environment's pointer, which therefore must not be changed for one level.
        if (i == 2)
        {
            EXPECT_NE (l.motorWerte, werte);
            EXPECT_EQ (l.motorWerte->deckeOffenAn, 1.0f);
        }
        else
        {
            EXPECT_EQ (l.motorWerte, werte);
        }
        // The levels in between are rebuilt as numbers without sound; the favourite supplies sound
        // and layer for the last one.
        if (i < 3)
        {
            EXPECT_GT (l.id, zaehler);
            EXPECT_EQ (l.klang, nullptr);
        }
    }
    const auto& letzter = s.aktuell();
    EXPECT_EQ (letzter.id, fav.id);
    EXPECT_EQ (letzter.klang, fav.klang);
    EXPECT_EQ (letzter.ebene, fav.ebene);
    // Its layer is there: the next level is ordered at once, nothing is re-computed.
    EXPECT_EQ (s.t->bestellung.levelId, fav.id);
    EXPECT_TRUE (s.t->nachrechenIds.empty());
}

TEST (TauchgangNavigation, SpringeZuFavoritOhneEbeneRechnetDenLetztenNach)
{
    Stand s;
    tauche (s, 2);
    auto fav = favoritVon (s, 2);
    fav.ebene = nullptr;
    s.t->beginneNeu (0);
    s.t->springeZuFavorit (fav);
    ASSERT_EQ (s.t->levelListe.size(), 3u);
    // A sound without layer: the order waits for the replay of the chain.
    EXPECT_EQ (s.t->nachrechenLevelId, fav.id);
    // Level 1 comes before the favourite, because a level is computed from the layer of the one
    // before it and the restart dropped that layer as well.
    EXPECT_EQ (s.t->nachrechenIds, (std::vector<std::int32_t> { s.t->levelListe[1].id, fav.id }));
}

// Whatever the move, the old work is discarded first, then the new order is placed, and the report
// comes last, when the dive is in its new state.
TEST (TauchgangNavigation, JederZugEndetMitVerwerfenBestellungUndMeldung)
{
    struct Fall
    {
        const char* name;
        // Prepares the dive before the protocol is attached, so its own moves do not appear among
        // the entries.
        std::function<void (Stand&)> vorher;
        std::function<void (Tauchgang&)> zug;
        bool liestRezept = false;   // reads the environment's recipe before it discards
    };
    const Fall faelle[] = {
        { "geheZu", [] (Stand&) {}, [] (Tauchgang& t) { t.geheZu (1); } },
        { "wechsleVariante", [] (Stand& s) { mitVarianten (s); }, [] (Tauchgang& t) { t.wechsleVariante (1); } },
        { "springeZu in der Liste", [] (Stand& s) { favoritVon (s, 1); s.t->geheZu (2); },
          [] (Tauchgang& t) { t.springeZu (1, 0, -1); } },
        { "springeZu mit fremdem Klang",
          [] (Stand& s) {
              favoritVon (s, 2);
              s.t->favoriten.back().id = 999;
              s.t->favoriten.back().pfad.clear();
              s.t->geheZu (1);
              s.t->levelListe.resize (2);
          },
          [] (Tauchgang& t) { t.springeZu (2, 0, -1); } },
        { "springeZuFavorit", [] (Stand& s) { favoritVon (s, 2); },
          [] (Tauchgang& t) { t.springeZuFavorit (t.favoriten.back()); }, true },
        { "zuruecksetzen", [] (Stand&) {}, [] (Tauchgang& t) { t.zuruecksetzen (0.0f); } },
        { "stelleSicherungHer", [] (Stand& s) { s.t->sichereLevel(); s.t->geheZu (0); },
          [] (Tauchgang& t) { t.stelleSicherungHer(); } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        tauche (s, 2);
        f.vorher (s);
        ASSERT_TRUE (s.fertig());
        ASSERT_TRUE (tauchstand::warteBis ([&] { return s.t->offeneBegraebnisse() == 0; }, 10000));
        // The order in hand is still computing, so its discard buries the calculator.
        s.rs.frei = false;
        // With the order emptied, bestelle places a new one, and the closed gate keeps it
        // computing while the move runs.
        s.t->bestellung = {};
        s.t->bestelle();
        ASSERT_TRUE (s.t->rechnerLaeuft);
        Zugprotokoll p;
        p.haengeAn (s);
        f.zug (*s.t);
        std::vector<std::string> erwartet { "verwirf", "bestelle", "meldeKlang" };
        if (f.liestRezept)
            erwartet.insert (erwartet.begin(), "umgebung");
        EXPECT_EQ (p.eintraege, erwartet);
        // Opened again so that the held calculation can end before the next case builds its own
        // dive.
        s.rs.frei = true;
    }
}
} // namespace

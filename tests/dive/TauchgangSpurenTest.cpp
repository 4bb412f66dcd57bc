// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include <array>
#include <functional>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
// Checks the tracks mode of a dive: five slots that hold a level each, with an undo history, a
// forward list and pending work around them. The tests write the dive's fields directly, call one
// operation and then compare slots, history and the number of notifications. Lists and flags are
// filled beforehand so that clearing them shows. The table tests build a fresh Stand per row, so
// no row sees what another left behind.
tvn::Klang klang (int laenge = 4800, double hz = 330.0)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, laenge));
}

// The seed depends on the slot, so a test can tell whose sound arrived: slot 2 gives 70 + 2 = 72.
// A rate of 0 asks setzeSpurKlang to use the dive's rate.
Tauchgang::SpurKlang spurKlang (int spur, int nr, double rate = 48000.0)
{
    Tauchgang::SpurKlang k;
    k.spur = spur;
    k.nr = nr;
    k.saat = 70 + spur;
    k.vorschlag = 2;
    k.rate = rate;
    k.klang = klang();
    return k;
}

TEST (TauchgangSpuren, SichereSpurenHaeltAchtUndNurMitAktiverSpur)
{
    Stand s;
    s.t->spurenModus = true;
    s.t->sichereSpuren();
    EXPECT_TRUE (s.t->spurVerlauf.empty());     // all inactive: nothing

    s.t->spuren[0].aktiv = true;
    // A forward entry exists before the saves, so the check below shows that a new save discards
    // the redo path.
    s.t->spurVorwaerts.push_back ({});
    // Nine saves numbered 1 to 9 go into a history of eight: number 1 falls out, 2 is at the front
    // and 9 at the back.
    for (int i = 1; i <= 9; ++i)
    {
        s.t->spuren[0].level.nr = i;
        s.t->sichereSpuren();
    }
    ASSERT_EQ (s.t->spurVerlauf.size(), 8u);
    EXPECT_EQ (s.t->spurVerlauf.front().level[0].nr, 2);  // the ninth dropped the oldest
    EXPECT_EQ (s.t->spurVerlauf.back().level[0].nr, 9);
    EXPECT_TRUE (s.t->spurVorwaerts.empty());

    s.t->spurenModus = false;
    s.t->sichereSpuren();
    EXPECT_EQ (s.t->spurVerlauf.back().level[0].nr, 9);
}

// A new level starts the slot's step count at 0, while a developed one raises it from 3 to 4. The
// selection follows the slot only when a developed level replaces the selected one. During a pass
// the level is parked in naechster, and history, steps and notifications stay as they were.
TEST (TauchgangSpuren, SetzeSpurLevel)
{
    struct Fall
    {
        const char* name;
        bool durchgang;
        bool neu;
        bool haeltGewaehlten;
        int schritte;
        // The id is handed out at run time and cannot stand in the table, so -1 marks the rows
        // that expect it.
        std::int32_t gewaehlt;      // gewaehlteId[1] afterwards; -1: the new level's id
        int meldungen;
    };
    const Fall faelle[] = {
        { "neu", false, true, false, 0, 5, 1 },
        { "entwickelt", false, false, false, 4, 5, 1 },
        { "entwickelt den gewaehlten", false, false, true, 4, -1, 1 },
        { "neu auf dem gewaehlten", false, true, true, 0, 9, 1 },
        { "waehrend des Durchgangs", true, false, false, 3, 5, 0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        auto& t = *s.t;
        t.spurenModus = true;
        auto& sp = t.spuren[1];
        sp.aktiv = true;
        sp.level.id = 9;
        sp.level.nr = 2;
        sp.schritte = 3;
        // The slot holds level 9, so 9 means that the selected level sits in this slot, and 5 that
        // the selection lies elsewhere.
        t.gewaehlteId[1] = f.haeltGewaehlten ? 9 : 5;
        t.durchgangLaeuft = f.durchgang;
        auto l = t.neuerLevel (6);
        const auto id = l.id;
        t.setzeSpurLevel (1, l, f.neu);

        EXPECT_EQ (t.tiefe, 6);
        EXPECT_EQ (s.meldungen, f.meldungen);
        EXPECT_EQ (sp.schritte, f.schritte);
        EXPECT_EQ (t.gewaehlteId[1], f.gewaehlt < 0 ? id : f.gewaehlt);
        // While a pass runs, the sounding level 9 must stay in place, and nothing is saved because
        // nothing has been replaced yet.
        if (f.durchgang)
        {
            EXPECT_EQ (sp.level.id, 9);
            EXPECT_TRUE (sp.hatNaechsten);
            EXPECT_EQ (sp.naechster.id, id);
            EXPECT_TRUE (t.spurVerlauf.empty());
        }
        else
        {
            EXPECT_EQ (sp.level.id, id);
            EXPECT_FALSE (sp.hatNaechsten);
            ASSERT_EQ (t.spurVerlauf.size(), 1u);
            // The history holds the old level 9, so the state is saved before the new level
            // overwrites the slot.
            EXPECT_EQ (t.spurVerlauf[0].level[1].id, 9);
        }
    }
}

// Three calls are refused: outside tracks mode, with index 5 when the slots run from 0 to 4, and
// without a sound. A refused call returns false and leaves slot 0 inactive.
TEST (TauchgangSpuren, SetzeSpurKlang)
{
    Stand s;
    auto& t = *s.t;
    aufQuelle (s);
    s.umwelt.werte.wurzel = 48;
    EXPECT_FALSE (t.setzeSpurKlang (0, spurKlang (0, 3)));     // outside tracks mode
    t.spurenModus = true;
    EXPECT_FALSE (t.setzeSpurKlang (5, spurKlang (5, 3)));
    auto ohne = spurKlang (0, 3);
    ohne.klang = nullptr;
    EXPECT_FALSE (t.setzeSpurKlang (0, ohne));
    EXPECT_FALSE (t.spuren[0].aktiv);

    // Slot 2 waits for level 44, and the stock holds an entry for that slot. Setting a sound makes
    // both obsolete, so the wait and the entry must go; otherwise an old result could still
    // replace the new sound.
    Tauchgang::VorratEintrag alt;
    alt.spur = 2;
    alt.id = 44;
    t.vorrat = { alt };
    t.spuren[2].wartet = true;
    t.spuren[2].erwartetId = 44;
    // Number -3 ends up as level 0, and rate 0 as 48000.
    ASSERT_TRUE (t.setzeSpurKlang (2, spurKlang (2, -3, 0.0)));
    const auto& sp = t.spuren[2];
    EXPECT_TRUE (sp.aktiv);
    EXPECT_FALSE (sp.wartet);
    EXPECT_EQ (sp.erwartetId, 0);
    EXPECT_TRUE (t.vorrat.empty());
    EXPECT_EQ (sp.level.nr, 0);
    EXPECT_EQ (sp.level.rate, 48000.0);         // rate 0 takes the dive rate
    EXPECT_EQ (sp.level.wurzel, 48);
    EXPECT_EQ (sp.level.saat, 72u);
    EXPECT_EQ (sp.level.vorschlag, 2);
    ASSERT_NE (sp.level.quelle, nullptr);
    EXPECT_TRUE (sp.level.quelle->ausKlang);
    ASSERT_NE (sp.level.ebene, nullptr);
    EXPECT_EQ (sp.schritte, 0);
    EXPECT_EQ (t.gewaehlteId[2], sp.level.id);

    // The list names the active slot alone and shares its sound buffer, as the equal pointers
    // show.
    const auto liste = t.spurKlaenge();
    ASSERT_EQ (liste.size(), 1u);
    EXPECT_EQ (liste[0].spur, 2);
    EXPECT_EQ (liste[0].klang, sp.level.klang);
}

// Loading replaces the whole set. Slot 4 is not in the list, so it loses both its active state and
// its lock, and history, commands and awaited re-renders are emptied because they refer to the old
// tracks.
TEST (TauchgangSpuren, LadeSpurenBautAlleNeu)
{
    Stand s;
    auto& t = *s.t;
    aufQuelle (s);
    t.spurenModus = true;
    t.spuren[4].aktiv = true;
    t.spuren[4].gesperrt = true;
    t.spurVerlauf.resize (3);
    t.spurBefehle.push_back ({});
    t.nachrechenIds = { 3 };
    s.zeit = 5000.0;
    // Track 7 lies outside the five slots and is left out, while 1 and 3 are loaded. The whole
    // load announces itself once, not once per track.
    t.ladeSpuren ({ spurKlang (1, 4), spurKlang (3, 2), spurKlang (7, 1) });
    EXPECT_TRUE (t.spuren[1].aktiv);
    EXPECT_TRUE (t.spuren[3].aktiv);
    EXPECT_FALSE (t.spuren[4].aktiv);
    EXPECT_FALSE (t.spuren[4].gesperrt);
    EXPECT_EQ (t.spuren[1].level.nr, 4);
    EXPECT_TRUE (t.spurVerlauf.empty());
    EXPECT_TRUE (t.spurBefehle.empty());
    EXPECT_TRUE (t.nachrechenIds.empty());
    EXPECT_EQ (t.spurAenderungMs, 5000.0);
    EXPECT_TRUE (t.abgleichFaellig);
    EXPECT_EQ (s.meldungen, 1);
    // Slot 1 holds number 4 and slot 3 number 2, so the deeper slot 1 wins.
    EXPECT_EQ (t.neuesteSpur(), 1);
}

TEST (TauchgangSpuren, SetzeSpurStandLoeschtDasWarten)
{
    Stand s;
    auto& t = *s.t;
    t.spurenModus = true;
    t.spuren[0].aktiv = true;
    t.spuren[0].level.nr = 3;
    t.spuren[0].schritte = 2;
    // The snapshot is taken before the edits below and must be independent of them: number 5 has
    // to go back to 3.
    const auto st = t.spurStand();
    t.spuren[0].level.nr = 5;
    t.spuren[0].wartet = true;
    t.spuren[0].erwartetId = 8;
    t.spuren[0].hatNaechsten = true;
    t.spuren[1].aktiv = true;
    // Waiting, the expected id and a parked next level belong to the state being replaced, so they
    // are cleared. Slot 1 was inactive in the snapshot and becomes inactive again.
    t.setzeSpurStand (st);
    EXPECT_EQ (t.spuren[0].level.nr, 3);
    EXPECT_EQ (t.spuren[0].schritte, 2);
    EXPECT_FALSE (t.spuren[0].wartet);
    EXPECT_EQ (t.spuren[0].erwartetId, 0);
    EXPECT_FALSE (t.spuren[0].hatNaechsten);
    EXPECT_FALSE (t.spuren[1].aktiv);
    EXPECT_EQ (s.meldungen, 1);
}

TEST (TauchgangSpuren, LeereSpurenBehaeltQuelleUndKlangVonLevelNull)
{
    Stand s;
    tauche (s, 2);
    auto& t = *s.t;
    ASSERT_TRUE (t.favorit (true));
    t.spuren[0].aktiv = true;
    t.tiefe = 4;
    t.spielplanIds = { 2 };
    // This has to be a copy: leereSpuren rebuilds the list, and a reference into it could dangle.
    const auto null = t.levelListe.front();
    // Diving and marking a favourite may already have notified, so the test counts the difference.
    const auto meldungen = s.meldungen;
    t.leereSpuren();
    ASSERT_EQ (t.levelListe.size(), 1u);
    const auto& neu = t.levelListe.front();
    // Level 0 gets a fresh id although it keeps source and sound, so ids remembered from before no
    // longer match it.
    EXPECT_GT (neu.id, null.id);
    EXPECT_EQ (neu.nr, 0);
    EXPECT_EQ (neu.quelle, null.quelle);
    EXPECT_EQ (neu.klang, null.klang);
    EXPECT_EQ (t.aktuellerIndex, 0);
    EXPECT_TRUE (t.favoriten.empty());
    EXPECT_TRUE (t.spielplanIds.empty());
    EXPECT_FALSE (t.spuren[0].aktiv);
    EXPECT_EQ (t.beste, 0);
    EXPECT_EQ (t.tiefe, 0);
    EXPECT_EQ (s.meldungen, meldungen + 1);
}

// With a rebuild, a current level that has a sound keeps its place and the levels after it go: 4
// entries become 3. Without a sound the current level moves directly behind level 0, which leaves
// 2 entries and index 1. A current level at another rate leaves the list as it is.
TEST (TauchgangSpuren, PasseRateAn)
{
    struct Fall
    {
        const char* name;
        bool umbauen;
        std::function<void (Tauchgang&)> setze;
        std::size_t groesse;
        int index;
        bool behalten, uebernommen;
    };
    const Fall faelle[] = {
        { "ohne Umbau", false, [] (Tauchgang&) {}, 4, 2, false, false },
        { "mit Klang", true, [] (Tauchgang&) {}, 3, 2, true, false },
        { "ohne Klang", true, [] (Tauchgang& t) { t.levelListe[2].klang = nullptr; }, 2, 1, false, true },
        { "andere Rate", true, [] (Tauchgang& t) { t.levelListe[2].rate = 44100.0; }, 4, 2, false, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        tauche (s, 3);
        auto& t = *s.t;
        t.geheZu (2);
        t.levelListe[1].klang = nullptr;
        t.levelListe[1].rate = 22050.0;
        // The row's change runs after the common setup, so it acts on the finished dive with level
        // 2 current.
        f.setze (t);
        // The index may move in the call, so the id is what proves that the same level is still
        // current.
        const auto id = t.levelListe[2].id;
        EXPECT_TRUE (t.passeRateAn (f.umbauen));
        EXPECT_EQ (t.levelListe.size(), f.groesse);
        EXPECT_EQ (t.aktuellerIndex, f.index);
        EXPECT_EQ (s.aktuell().id, id);
        EXPECT_EQ (s.aktuell().vomKlang, f.behalten);
        EXPECT_EQ (s.aktuell().fremdKlang, f.uebernommen);
        // After a takeover, index 1 holds the former level 2, so the silent level is no longer
        // there to check.
        if (! f.uebernommen)
        {
            EXPECT_EQ (t.levelListe[1].rate, 48000.0);     // a level without sound takes the dive rate
        }
    }
}

TEST (TauchgangSpuren, SpurmodusNavigationUndSicherung)
{
    Stand s;
    tauche (s, 2);
    auto& t = *s.t;
    t.spurenModus = true;
    t.spuren[2].aktiv = true;
    t.spuren[2].level = t.levelListe[2];
    ASSERT_TRUE (t.favorit (true));
    EXPECT_FALSE (t.hatNaechsten());
    // In tracks mode a stored forward state is enough to offer a next step.
    t.spurVorwaerts.push_back (t.spurStand());
    EXPECT_TRUE (t.hatNaechsten());

    // The favourite's stored track state comes back.
    t.spuren[2].aktiv = false;
    t.spuren[0].aktiv = true;
    t.nachrechenIds = { 5 };
    // The jump saves the tracks it replaces, so slot 0 appears as active in the history, and it
    // drops the awaited re-renders of the old state.
    ASSERT_TRUE (t.springeZu (2, 0, -1));
    EXPECT_TRUE (t.spuren[2].aktiv);
    EXPECT_FALSE (t.spuren[0].aktiv);
    EXPECT_TRUE (t.nachrechenIds.empty());
    ASSERT_EQ (t.spurVerlauf.size(), 1u);
    EXPECT_TRUE (t.spurVerlauf[0].aktiv[0]);

    // The undo of a reset restores the processor's track backup.
    t.spurSicherung = t.spurStand();
    // Slot 4 is active in the backup alone, so finding it active later proves that the backup was
    // used.
    t.spurSicherung.aktiv[4] = true;
    t.spurSicherungDa = true;
    t.spurSicherungTiefe = 7;
    t.zuruecksetzen (0.0f);
    // Restoring uses the backup up: its flag is cleared and its contents are emptied, while its
    // depth 7 becomes the dive's.
    ASSERT_TRUE (t.stelleSicherungHer());
    EXPECT_TRUE (t.spuren[4].aktiv);
    EXPECT_FALSE (t.spurSicherungDa);
    EXPECT_FALSE (t.spurSicherung.aktiv[4]);
    EXPECT_EQ (t.tiefe, 7);
}
// The active slot with the highest number wins, the lower index breaks a tie, and -1 means that no
// slot is active.
TEST (TauchgangSpuren, NeuesteSpur)
{
    struct Fall
    {
        const char* name;
        std::array<int, 5> nr;      // 0: not active
        int erwartet;
    };
    for (const auto& f : { Fall { "keine aktiv", { 0, 0, 0, 0, 0 }, -1 }, Fall { "Gleichstand: die kleinere", { 0, 4, 0, 4, 0 }, 1 },
                           Fall { "die tiefste", { 2, 1, 6, 3, 5 }, 2 }, Fall { "nur eine", { 0, 0, 0, 0, 1 }, 4 } })
    {
        SCOPED_TRACE (f.name);
        Stand s;
        auto& t = *s.t;
        aufQuelle (s);
        t.spurenModus = true;
        for (int i = 0; i < 5; ++i)
            if (f.nr[static_cast<std::size_t> (i)] > 0)
                aktiviereSpur (t, i, f.nr[static_cast<std::size_t> (i)]);
        // An inactive slot's old level does not count.
        t.spuren[0].level.nr = std::max (t.spuren[0].level.nr, f.nr[0] > 0 ? 0 : 9);
        // An inactive slot 0 carries number 9 here, above every number in the table, so ignoring
        // the active flag would return 0.
        EXPECT_EQ (t.neuesteSpur(), f.erwartet);
    }
}
} // namespace

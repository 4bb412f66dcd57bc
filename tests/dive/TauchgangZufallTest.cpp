// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Steuerstand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

using namespace steuerstand;

namespace
{
// Takes the seed from the environment as decimal text, or draws one at random. Text without digits
// gives 0, because strtoul returns 0 then.
std::uint32_t startSaat()
{
    if (const char* s = std::getenv ("VORNA_TAUCH_SAAT"))
        return static_cast<std::uint32_t> (std::strtoul (s, nullptr, 10));
    return std::random_device {}();
}

/** Random presses, taps, clock steps, environment and rate changes and calculator outcomes;
    after every command the controller's invariants hold. VORNA_TAUCH_SAAT replays a run. */
TEST (TauchgangZufall, BefehlsfolgenHaltenDieInvarianten)
{
    const auto saat = startSaat();
    // Printed before the first command, so the seed is known even if the run crashes and no
    // failure message appears.
    std::printf ("VORNA_TAUCH_SAAT=%u\n", saat);
    SCOPED_TRACE (testing::Message() << "VORNA_TAUCH_SAAT=" << saat);
    std::mt19937 zufall (saat);
    // Gives 0 to n - 1; n must be above 0, since the modulo would divide by zero. The cases that
    // pick a favourite check for an empty list first. The C++ standard fixes the sequence of
    // mt19937, so a seed yields the same numbers everywhere.
    auto wuerfel = [&zufall] (int n) { return static_cast<int> (zufall() % static_cast<unsigned> (n)); };

    // Replays come back at once, with a sound that passes the check.
    tauchstand::Stand ns;
    ns.rechnung = [] (const Rechenkontext&, const tauchstand::Aufruf& a) {
        auto e = tauchstand::markiert (a);
        e.klang = testhilfe::sinus (220.0, 48000.0, 4800);
        return e;
    };
    Stand s (2.0f, ns.wege());
    // Level 0 gets a source and its sound by hand, so the dive has something to develop from the
    // first command on.
    s.t->levelListe.front().quelle = s.t->standardQuelle;
    s.t->levelListe.front().klang = s.t->standardQuelle->klang;
    std::set<std::int32_t> gemeldet;
    // Records which level was current at each announcement. The check at the end of the loop looks
    // up new levels here, so a level that was appended but not announced is caught.
    s.t->meldeKlang = [&] {
        ++s.meldungen;
        gemeldet.insert (s.aktuell().id);
    };

    // Atomic because the test thread changes it while the calculator's script reads it.
    std::atomic<int> art { 0 };
    s.rs.setzeSkript ([&art] (int v) {
        const int a = art.load();
        // Mixed: only every other variant is healthy.
        const Art welche = a == 3 ? (v % 2 == 0 ? Art::krank : Art::gesund) : static_cast<Art> (a % 3);
        return Variante { welche, static_cast<float> (v % 3) };
    });

    for (int schritt = 0; schritt < 1200; ++schritt)
    {
        SCOPED_TRACE (schritt);
        // A copy of the whole list from before the command, from which the new levels are told
        // apart by id.
        const auto vorher = s.t->levelListe;
        const auto befehl = wuerfel (21);
        // The timer interval is checked only after commands that ran a work step.
        bool gearbeitet = false;
        bool zug = false;       // a move or reset: levels may come from the backup or a favourite
        switch (befehl)
        {
            case 0: s.t->druecke (false); break;
            case 1: s.t->loslassen(); break;
            case 2: s.t->tippe(); gearbeitet = true; break;
            case 3: s.t->druecke (true); break;
            case 4: s.umwelt.werte.strange = 40 + wuerfel (20); break;
            case 5: s.umwelt.werte.saat = wuerfel (4); break;
            case 6: s.umwelt.werte.bpm = 120.0 + 0.3 * wuerfel (3); break;
            case 7: s.t->neueRate.store (wuerfel (2) == 0 ? 48000.0 : 44100.0); break;
            // Rolls 0, 1 and 2 all become 0, so half of the changes select kind 0; the rolls 3, 4
            // and 5 give 1, 2 and the mixed mode 3.
            case 8: art = std::max (0, wuerfel (6) - 2); break;
            case 9: s.rs.frei = wuerfel (3) != 0; break;
            case 10:
                // Waits only if the calculator is running and not held back; a held one would not
                // finish, and the wait would fail.
                if (s.rs.frei.load() && s.t->rechnerLaeuft)
                {
                    ASSERT_TRUE (s.fertig());
                    // Let the burials catch up, as the real clock would.
                    ASSERT_TRUE (tauchstand::warteBis ([&] { return s.t->offeneBegraebnisse() == 0; }, 30000));
                }
                s.schritt();
                gearbeitet = true;
                break;
            case 11:
            {
                // Mostly a step back or to the end, so the dive still grows deep; sometimes anywhere.
                const int zahl = static_cast<int> (s.t->levelListe.size());
                // The wild roll gives -1 to zahl, one past either end of the list, so geheZu has
                // to cope with indexes that do not exist. The other rolls pick the last level or
                // the one before it.
                s.t->geheZu (wuerfel (4) == 0 ? wuerfel (zahl + 2) - 1 : zahl - 1 - wuerfel (2));
                zug = true;
                break;
            }
            case 12: s.t->wechsleVariante (wuerfel (2) == 0 ? -1 : 1); zug = true; break;
            case 13:
                // Acts in one of ten cases, because frequent resets would keep the dive shallow.
                // The values run from -0.2 to 1.0 and so include a negative one.
                if (wuerfel (10) == 0)
                    s.t->zuruecksetzen (static_cast<float> (wuerfel (5)) * 0.3f - 0.2f);
                zug = true;
                break;
            case 14: s.t->stelleSicherungHer(); zug = true; break;
            case 15:
                if (wuerfel (10) == 0)
                    s.t->beginneNeu (wuerfel (4));
                zug = true;
                break;
            case 16: s.t->favorit (wuerfel (3) != 0); break;
            case 17:
                if (! s.t->favoriten.empty())
                {
                    const auto& f = s.t->favoriten[static_cast<std::size_t> (wuerfel (static_cast<int> (s.t->favoriten.size())))];
                    s.t->springeZu (f.nr, wuerfel (2) == 0 ? 0 : f.vorschlag + 1, wuerfel (2) == 0 ? -1 : static_cast<int> (f.saat % 100000u));
                }
                zug = true;
                break;
            case 18:
                if (! s.t->favoriten.empty())
                    s.t->springeZuFavorit (s.t->favoriten[static_cast<std::size_t> (wuerfel (static_cast<int> (s.t->favoriten.size())))]);
                zug = true;
                break;
            // Takes the two remaining numbers, 19 and 20, and moves the clock by up to 800 ms.
            default: s.schritt (wuerfel (801)); gearbeitet = true; break;
        }

        const auto& t = *s.t;
        ASSERT_FALSE (t.levelListe.empty());
        ASSERT_EQ (t.levelListe.front().nr, 0);
        ASSERT_GE (t.aktuellerIndex, 0);
        ASSERT_LT (t.aktuellerIndex, static_cast<std::int32_t> (t.levelListe.size()));
        {
            std::set<std::int32_t> listenIds;
            for (const auto& l : t.levelListe)
                ASSERT_TRUE (listenIds.insert (l.id).second) << "id " << l.id << " twice";
            // A set drops duplicates, so equal sizes mean that no job is awaited twice.
            const std::set<std::int32_t> erwartet (t.nachrechenIds.begin(), t.nachrechenIds.end());
            ASSERT_EQ (erwartet.size(), t.nachrechenIds.size());
        }
        ASSERT_GE (t.offeneDruecke, 0);
        ASSERT_LE (t.offeneDruecke, 2);
        // An order is either absent, with id 0, or meant for the current level; one left over from
        // a level the dive has moved away from would break this.
        ASSERT_TRUE (t.bestellung.levelId == 0 || t.bestellung.levelId == s.aktuell().id);
        if (gearbeitet)
        {
            // Any open press, hold, follow-up or pressed key asks for the 5 ms timer. Other
            // unfinished work runs at 33 ms, and a dive at rest may be at 33 or already at 100.
            const bool schnell = t.offeneDruecke > 0 || t.haltenAktiv || t.nachlauf || t.tasteGedrueckt;
            if (schnell)
                ASSERT_EQ (t.timerIntervall(), 5);
            else if (! t.ruht())
                ASSERT_EQ (t.timerIntervall(), 33);
            else
                ASSERT_TRUE (t.timerIntervall() == 33 || t.timerIntervall() == 100);
        }

        // A new level carries the numbers of the job that made it: no buried job's result lands.
        std::set<std::int32_t> alt;
        for (const auto& l : vorher)
            alt.insert (l.id);
        for (const auto& l : t.levelListe)
        {
            // Skips levels that existed before, and all levels after a move, since those need not
            // come from a job of this dive's last step.
            if (zug || alt.count (l.id) != 0)
                continue;
            ASSERT_NE (l.ebene, nullptr);
            // The plan inside the layer tells what was computed, the level what was asked for. A
            // late result of a dropped job would differ in seed, number or suggestion.
            EXPECT_EQ (l.ebene->plan.saat, l.saat);
            EXPECT_EQ (l.ebene->plan.ebene, l.nr);
            EXPECT_EQ (l.ebene->plan.vorschlag, l.vorschlag);
            EXPECT_GT (l.klang->getNumSamples(), 64);
            EXPECT_EQ (gemeldet.count (l.id), 1u);
        }
    }
    // Case 9 may have left the calculator held back; it is released before the stand is destroyed.
    s.rs.frei = true;
    std::printf ("%d Level angehaengt, Tiefe %d; Nachrechnung %d, Bestellung %d, aktuell %d (nr %d), Favoriten %zu\n",
                 s.t->levelZaehler - 1, s.t->beste, s.t->nachrechenLevelId, s.t->bestellung.levelId, s.aktuell().id,
                 s.aktuell().nr, s.t->favoriten.size());
}
} // namespace

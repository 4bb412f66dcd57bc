// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
// Each call returns a new buffer, and the tests recognise a print by its pointer.
tvn::Klang druckKlang (double hz)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, 4800));
}

// Each print saves what the level held before, and taking back undoes the newest first: b gives
// way to a with its tempo of 100, then a gives way to no print at all. The call returns 1 for each
// print taken back and 0 when none is left.
TEST (TauchgangDruckSicherung, ZweiDruckeZweiRuecknahmenStellenErstDenErstenDannKeinenHer)
{
    Stand s;
    tauche (s, 3);
    const auto id = s.aktuell().id;
    const auto a = druckKlang (330.0);
    const auto b = druckKlang (550.0);
    ASSERT_TRUE (s.t->merkeGedruckt (a, id, 48000.0, 100.0));
    ASSERT_TRUE (s.t->merkeGedruckt (b, id, 48000.0, 140.0));
    EXPECT_EQ (s.aktuell().gedruckt, b);
    EXPECT_EQ (s.t->levelListe.size(), 4u);
    EXPECT_EQ (s.t->bestellung.levelId, id);    // a fresh order from the printed sound

    const auto meldungen = s.meldungen;
    EXPECT_EQ (s.t->druckZuruecknehmen(), 1);
    EXPECT_EQ (s.aktuell().gedruckt, a);
    EXPECT_DOUBLE_EQ (s.aktuell().klangBpm, 100.0);
    EXPECT_NE (s.aktuell().gedrucktEbene, nullptr);
    // Taking a print back changes what is heard, so it reports the sound exactly once.
    EXPECT_EQ (s.meldungen, meldungen + 1);
    EXPECT_EQ (s.t->druckZuruecknehmen(), 1);
    EXPECT_EQ (s.aktuell().gedruckt, nullptr);
    EXPECT_EQ (s.aktuell().gedrucktEbene, nullptr);
    EXPECT_EQ (s.aktuell().gedrucktQuelle, nullptr);
    EXPECT_DOUBLE_EQ (s.aktuell().klangBpm, 0.0);
    EXPECT_FALSE (s.t->kannDruckZuruecknehmen());
    EXPECT_EQ (s.t->druckZuruecknehmen(), 0);
}

// Printing on level 1 drops levels 2 and 3, which came from the sound before the print. Levels 0
// and 1 remain.
TEST (TauchgangDruckSicherung, DruckEntferntSpaetereLevel)
{
    Stand s;
    tauche (s, 3);
    s.t->geheZu (1);
    ASSERT_TRUE (s.t->merkeGedruckt (druckKlang (330.0), s.aktuell().id, 48000.0, 0.0));
    EXPECT_EQ (s.t->levelListe.size(), 2u);
    EXPECT_TRUE (s.t->kannDruckZuruecknehmen());
}

// A print can be taken back only while the dive stands on its level. Moving up to 2 or tapping on
// to 4 blocks it, yet the saved state stays in the list, as the last check shows.
TEST (TauchgangDruckSicherung, NachWegzugKeineRuecknahme)
{
    for (const bool weiter : { false, true })
    {
        SCOPED_TRACE (weiter);
        Stand s;
        tauche (s, 3);
        ASSERT_TRUE (s.t->merkeGedruckt (druckKlang (330.0), s.aktuell().id, 48000.0, 0.0));
        ASSERT_TRUE (s.t->kannDruckZuruecknehmen());
        if (weiter)
        {
            // After the print the controller needs a step and a finished calculator before a tap
            // can lead to the next level.
            s.schritt();
            ASSERT_TRUE (s.fertig());
            s.t->tippe();
            ASSERT_EQ (s.aktuell().nr, 4);
        }
        else
        {
            s.t->geheZu (2);
            ASSERT_EQ (s.aktuell().nr, 2);
        }
        EXPECT_FALSE (s.t->kannDruckZuruecknehmen());
        EXPECT_EQ (s.t->druckZuruecknehmen(), 0);
        EXPECT_EQ (s.t->druckSicherungen.size(), 1u);
    }
}

TEST (TauchgangDruckSicherung, AbgelehnteDruckeLassenDenTauchgangUnveraendert)
{
    struct Fall
    {
        const char* name;
        bool leer;
        bool fremdeId;
    };
    for (const auto& f : { Fall { "ohne Klang", true, false }, Fall { "leerer Puffer", false, false },
                           Fall { "anderes Level", false, true } })
    {
        SCOPED_TRACE (f.name);
        Stand s;
        tauche (s, 2);
        // Three ways to be refused: no sound, a buffer without samples, and a proper sound whose
        // id belongs to level 1 while the dive stands on level 2.
        tvn::Klang k = f.leer ? nullptr : (f.fremdeId ? druckKlang (330.0) : std::make_shared<const juce::AudioBuffer<float>>());
        const auto id = f.fremdeId ? s.t->levelListe[1].id : s.aktuell().id;
        const auto meldungen = s.meldungen;
        EXPECT_FALSE (s.t->merkeGedruckt (k, id, 48000.0, 90.0));
        // The refusal comes before anything is saved or reported; a leftover entry here would
        // offer a print to take back that never took place.
        EXPECT_TRUE (s.t->druckSicherungen.empty());
        EXPECT_EQ (s.aktuell().gedruckt, nullptr);
        EXPECT_EQ (s.meldungen, meldungen);
    }
}

// Without an active track the depth stays 0. With two tracks set up, only the active one on level
// 4 counts, and the deeper but inactive one on level 7 is ignored.
TEST (TauchgangDruckSicherung, HoleEiHebtTiefeAufAktiveSpuren)
{
    Stand s;
    s.t->holeEi();
    EXPECT_TRUE (s.t->eiGeholt);
    EXPECT_EQ (s.t->tiefe, 0);

    aktiviereSpur (*s.t, 1, 4);
    aktiviereSpur (*s.t, 3, 7);
    s.t->spuren[3].aktiv = false;   // an inactive track does not count
    s.t->holeEi();
    EXPECT_EQ (s.t->tiefe, 4);
}

// Recipes are stored by level number. Level 0 and a level without a layer store nothing. Storing
// number 5 again replaces the plan and the track but keeps the mark set in between.
TEST (TauchgangDruckSicherung, MerkeRezept)
{
    Stand s;
    auto l = s.t->neuerLevel (0);
    auto e = std::make_shared<kvo::rek::FertigeEbene> (ebene (Art::gesund, 3, 0.0f));
    l.ebene = e;
    s.t->merkeRezept (l, 2);
    EXPECT_TRUE (s.t->rezeptSpeicher.empty());

    l.nr = 5;
    l.ebene = nullptr;
    s.t->merkeRezept (l, 2);
    EXPECT_TRUE (s.t->rezeptSpeicher.empty());

    l.ebene = e;
    s.t->merkeRezept (l, 2);
    ASSERT_EQ (s.t->rezeptSpeicher.count (5), 1u);
    s.t->rezeptSpeicher[5].markiert = true;
    // Another proposal, 9 instead of 3, makes the two plans differ, so the replacement shows.
    auto e2 = std::make_shared<kvo::rek::FertigeEbene> (ebene (Art::gesund, 9, 0.0f));
    l.ebene = e2;
    s.t->merkeRezept (l, -1);
    const auto& r = s.t->rezeptSpeicher.at (5);
    EXPECT_EQ (r.plan, e2->plan);
    EXPECT_EQ (r.spur, -1);
    EXPECT_TRUE (r.markiert);
}

// Levels reached by tapping are stored with track -1, a level set on a track with that track's
// number.
TEST (TauchgangDruckSicherung, UebernommeneUndSpurLevelStehenImRezeptSpeicher)
{
    Stand s;
    tauche (s, 2);
    for (int nr = 1; nr <= 2; ++nr)
    {
        SCOPED_TRACE (nr);
        ASSERT_EQ (s.t->rezeptSpeicher.count (nr), 1u);
        EXPECT_EQ (s.t->rezeptSpeicher.at (nr).spur, -1);
        EXPECT_EQ (s.t->rezeptSpeicher.at (nr).plan, s.t->levelListe[static_cast<std::size_t> (nr)].ebene->plan);
    }

    auto l = s.t->neuerLevel (6);
    l.ebene = std::make_shared<const kvo::rek::FertigeEbene> (ebene (Art::gesund, 4, 0.0f));
    s.t->setzeSpurLevel (2, l, true);
    ASSERT_EQ (s.t->rezeptSpeicher.count (6), 1u);
    EXPECT_EQ (s.t->rezeptSpeicher.at (6).spur, 2);

    // Set by hand, so that the reset by leereSpuren can be seen.
    s.t->eiGeholt = true;
    s.t->leereSpuren();
    EXPECT_TRUE (s.t->rezeptSpeicher.empty());
    EXPECT_FALSE (s.t->eiGeholt);
}
} // namespace

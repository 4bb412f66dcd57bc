// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"
#include "support/Zeitgrenze.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
// The target runs from 5 to 25 with the width: 5 + 20 * 0.5 gives 15. Widths outside 0 to 1 are
// held at the ends, so -0.3 gives 5 and 7 gives 25. NaN needs its own row, because it passes an
// ordinary clamp and has no defined conversion to int.
TEST (TauchgangSicherung, ZuruecksetzenZieltAufFuenfBisFuenfundzwanzigLevel)
{
    struct Fall
    {
        float weite;
        int ziel;
    };
    const Fall faelle[] = {
        { 0.0f, 5 }, { 0.5f, 15 }, { 1.0f, 25 }, { -0.3f, 5 }, { 7.0f, 25 },
        { std::numeric_limits<float>::quiet_NaN(), 5 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.weite);
        Stand s;
        tauche (s, 2);
        const auto meldungen = s.meldungen;
        s.t->zuruecksetzen (f.weite);
        EXPECT_EQ (s.t->nachlaufZiel, f.ziel);
        EXPECT_TRUE (s.t->nachlauf);
        EXPECT_EQ (s.t->nachlaufStart, s.zeit);
        EXPECT_EQ (s.t->ruecksetzZaehler, 1);
        EXPECT_EQ (s.t->levelListe.size(), 1u);
        EXPECT_EQ (s.t->aktuellerIndex, 0);
        EXPECT_EQ (s.meldungen, meldungen + 1);
        // The run-out's first order is in hand, held: one variant.
        EXPECT_EQ (s.t->bestellung.levelId, s.t->levelListe.front().id);
        ASSERT_NE (s.auftrag(), nullptr);
        EXPECT_TRUE (s.auftrag()->nurEine);
    }
}

// The run-out goes down without a press: each finished order becomes a level at the next step, up
// to level 5. The order after it is an ordinary one again. The limit of 40 rounds keeps a stuck
// run-out from looping for ever.
TEST (TauchgangSicherung, NachlaufEntwickeltBisZumZielUndBestelltDannGewoehnlich)
{
    Stand s;
    tauche (s, 1);
    s.t->zuruecksetzen (0.0f);
    for (int i = 0; i < 40 && s.t->nachlauf; ++i)
    {
        ASSERT_TRUE (s.fertig());
        s.schritt (5.0);
    }
    EXPECT_FALSE (s.t->nachlauf);
    EXPECT_EQ (s.aktuell().nr, 5);
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_FALSE (s.auftrag()->nurEine);
}

TEST (TauchgangSicherung, ZuruecksetzenUndWiederherstellen)
{
    Stand s;
    tauche (s, 3);
    s.t->geheZu (2);
    const auto vorher = ids (*s.t);
    // A new one-shot set was loaded since: level 0 shows it after the undo.
    auto neu = std::make_shared<tvn::Quelle> (*s.t->standardQuelle);
    // 2400 samples serve as the mark by which level 0 is recognised as the new source after the
    // undo.
    neu->klang = tvn::alsKlang (testhilfe::sinus (550.0, 48000.0, 2400));
    neu->id = 9;
    s.t->zuruecksetzen (0.5f);
    // Exchanged after the reset, so the backup still holds the old source and the restore has to
    // put the new one in.
    s.t->standardQuelle = neu;
    s.schritt (5.0);

    const auto meldungen = s.meldungen;
    ASSERT_TRUE (s.t->stelleSicherungHer());
    EXPECT_EQ (ids (*s.t), vorher);
    EXPECT_EQ (s.t->aktuellerIndex, 2);
    EXPECT_FALSE (s.t->nachlauf);
    EXPECT_EQ (s.t->offeneDruecke, 0);
    // The restore uses the backup up, which is why the second call below is refused.
    EXPECT_TRUE (s.t->sicherung.empty());
    const auto& null = s.t->levelListe.front();
    EXPECT_EQ (null.quelle, neu);
    ASSERT_NE (null.klang, nullptr);
    EXPECT_EQ (null.klang->getNumSamples(), 2400);
    EXPECT_EQ (s.meldungen, meldungen + 1);
    EXPECT_EQ (s.t->bestellung.levelId, s.aktuell().id);

    // Nothing left to restore: refused, nothing changed.
    const auto bestellt = s.t->bestellung.levelId;
    EXPECT_FALSE (s.t->stelleSicherungHer());
    EXPECT_EQ (ids (*s.t), vorher);
    EXPECT_EQ (s.t->aktuellerIndex, 2);
    EXPECT_EQ (s.t->bestellung.levelId, bestellt);
    EXPECT_EQ (s.meldungen, meldungen + 1);
}

// With no backup made beforehand, a reset saves the list it is about to clear. The second reset
// therefore replaces the first backup with the levels of the run-out.
TEST (TauchgangSicherung, ZweiRuecksetzerOhneProzessorSicherungBehaltenDieZweiteListe)
{
    Stand s;
    tauche (s, 3);
    s.t->zuruecksetzen (0.0f);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (s.fertig());
        s.schritt (5.0);
    }
    ASSERT_GT (s.t->levelListe.size(), 1u);
    const auto zweite = ids (*s.t);
    const auto index = s.t->aktuellerIndex;
    s.t->zuruecksetzen (0.0f);
    EXPECT_EQ (s.t->sicherungIndex, index);
    std::vector<std::int32_t> gesichert;
    for (const auto& l : s.t->sicherung)
        gesichert.push_back (l.id);
    EXPECT_EQ (gesichert, zweite);
}

// The flag sicherungGemacht says that a backup for this reset exists already. The reset keeps that
// backup and clears the flag, so it counts for one reset.
TEST (TauchgangSicherung, ProzessorSicherungWirdNichtUeberschrieben)
{
    Stand s;
    tauche (s, 2);
    s.t->sichereLevel();
    const auto gesichert = ids (*s.t);
    // Moves off the saved position: an overwritten backup would hold index 1 instead of 2.
    s.t->geheZu (1);
    s.t->sicherungGemacht = true;
    s.t->zuruecksetzen (0.0f);
    EXPECT_FALSE (s.t->sicherungGemacht);
    EXPECT_EQ (s.t->sicherung.size(), gesichert.size());
    EXPECT_EQ (s.t->sicherungIndex, 2);
}

TEST (TauchgangSicherung, BeginneNeuOhneTiefeBestelltEinmalGewoehnlich)
{
    Stand s;
    tauche (s, 2);
    s.t->beginneNeu (0);
    EXPECT_EQ (s.t->levelListe.size(), 1u);
    EXPECT_FALSE (s.t->tiefenLauf);
    EXPECT_EQ (s.t->bestellung.levelId, s.t->levelListe.front().id);
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_FALSE (s.auftrag()->nurEine);
    EXPECT_EQ (s.auftrag()->ebene, 1);
}

// A restart with a depth goes down to level 4 by itself with single-variant orders, and the timer
// interval stays at 33 throughout. After that the order for level 5 has its variants again.
TEST (TauchgangSicherung, BeginneNeuBisVierLaeuftLangsamMitEinzelnenVarianten)
{
    Stand s;
    tauche (s, 1);
    s.t->beginneNeu (4);
    EXPECT_TRUE (s.t->tiefenLauf);
    for (int i = 0; i < 40 && s.t->tiefenLauf; ++i)
    {
        ASSERT_NE (s.auftrag(), nullptr);
        EXPECT_TRUE (s.auftrag()->nurEine);
        ASSERT_TRUE (s.fertig());
        s.schritt (40.0);
        EXPECT_EQ (s.t->timerIntervall(), 33);
    }
    EXPECT_FALSE (s.t->tiefenLauf);
    EXPECT_EQ (s.aktuell().nr, 4);
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_FALSE (s.auftrag()->nurEine);
    EXPECT_EQ (s.auftrag()->ebene, 5);
}

// The dive stands on level 3, deeper than the depth asked for, so the order in hand is not
// touched.
TEST (TauchgangSicherung, BestelleBisTiefeUnterDerTiefeTutNichts)
{
    Stand s;
    tauche (s, 3);
    const auto* a = s.auftrag();
    s.t->bestelleBisTiefe (2);
    EXPECT_FALSE (s.t->tiefenLauf);
    EXPECT_EQ (s.auftrag(), a);
}

TEST (TauchgangSicherung, BestelleNeuBehaeltEineGewoehnlicheBestellung)
{
    Stand s;
    // The closed gate keeps the first order unfinished, so bestelleNeu meets an ordinary order
    // that is still computing and must not replace it.
    s.rs.frei = false;
    s.schritt();
    const auto* a = s.auftrag();
    const auto erzeugt = s.rs.erzeugt.load();
    s.t->bestelleNeu();
    EXPECT_EQ (s.auftrag(), a);
    EXPECT_EQ (s.rs.erzeugt.load(), erzeugt);
    EXPECT_EQ (s.meldungen, 1);
    s.rs.frei = true;
}

TEST (TauchgangSicherung, StoppeNachrechnungWartetNicht)
{
    // Both stand before s, so the latch that the calculation refers to outlives the dive's worker.
    tauchstand::Stand ns;
    tauchstand::Schranke schranke;
    ns.rechnung = [&] (const Rechenkontext&, const tauchstand::Aufruf& a) {
        schranke.warte();
        return tauchstand::markiert (a);
    };
    Stand s (2.0f, ns.wege());
    s.schritt();
    s.t->nachrechner->stelleEin (tauchstand::auftrag (3, tauchstand::rezept (1.0f)));
    // While the first job is held at the latch this one waits in the queue, so the stop has both a
    // running and a waiting job to deal with.
    s.t->nachrechner->stelleEin (tauchstand::auftrag (1, tauchstand::rezept (1.0f), 8));
    // Without this wait the stop could come before the calculation has started, and the test would
    // show nothing about a running one.
    ASSERT_TRUE (tauchstand::warteBis ([&] { return schranke.erreicht(); }, 10000));
    // Filled by hand, with id 100 twice, to show that the stop empties the list completely.
    s.t->nachrechenIds = { 100, 101, 102, 100 };
    s.t->nachrechenLevelId = 100;

    const auto t0 = std::chrono::steady_clock::now();
    s.t->stoppeNachrechnung();
    // A hang, not a speed: the latch holds the job until the test opens it.
    EXPECT_LT (rechenstand::msSeit (t0), testhilfe::warteGrenzeMs (1000.0)) << "the stop's return";
    EXPECT_TRUE (s.t->nachrechenIds.empty());
    EXPECT_EQ (s.t->nachrechenLevelId, -1);
    EXPECT_EQ (s.t->nachrechner->wartendeAuftraege(), 0u);
    EXPECT_TRUE (s.t->nachrechner->wirdAbgebrochen());

    // The running step may finish; the rest of its job is not computed.
    schranke.oeffne();
    tauchstand::sammle (*s.t->nachrechner, 3, 300);
    EXPECT_LE (ns.zahl(), 1u);
}

// Layers belong to the rate they were computed at. A backup kept across the change must lose them
// too, or an undo would bring back layers of the old rate.
TEST (TauchgangSicherung, RatenwechselNimmtAuchDerSicherungDieEbenen)
{
    Stand s;
    tauche (s, 2);
    s.t->sichereLevel();
    s.t->neueRate.store (44100.0);
    ASSERT_TRUE (s.t->pruefeRate());
    for (const auto& l : s.t->sicherung)
        if (l.nr > 0)
        {
            EXPECT_EQ (l.ebene, nullptr);
            EXPECT_TRUE (l.varianten.empty());
        }
}
} // namespace

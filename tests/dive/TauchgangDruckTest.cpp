// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Steuerstand.h"

#include <gtest/gtest.h>

using namespace steuerstand;

namespace
{
// The two cases sit 1 ms either side of the 350 ms limit: at 349 the press is still a tap, at 351
// it is a hold with a held order. Releasing must lead both to the same end state.
TEST (TauchgangDruck, LoslassenVorUndNachDreihundertFuenfzigMs)
{
    struct Fall
    {
        double dauer;
        bool halten;
    };
    for (const auto f : { Fall { 349.0, false }, Fall { 351.0, true } })
    {
        SCOPED_TRACE (f.dauer);
        Stand s;
        // While frei is false no result can arrive, so the press stays open and can be counted
        // after the release.
        s.rs.frei = false;
        s.schritt();
        s.t->druecke (false);
        EXPECT_EQ (s.t->timerIntervall(), 33);
        s.schritt (f.dauer);
        EXPECT_EQ (s.t->haltenAktiv, f.halten);
        EXPECT_EQ (s.t->bestellung.gehalten, f.halten);
        s.t->loslassen();
        EXPECT_FALSE (s.t->haltenAktiv);
        EXPECT_FALSE (s.t->tasteGedrueckt);
        EXPECT_EQ (s.t->offeneDruecke, 1);          // a tap, or a hold that gave no level
        EXPECT_FALSE (s.t->bestellung.gehalten);    // the hold ends with a fresh ordinary order
        EXPECT_EQ (s.t->timerIntervall(), 5);
        // Given free again while Stand still exists, so no calculation is held back when it is
        // torn down.
        s.rs.frei = true;
    }
}

// At most two presses may stay open: of three taps, two wait and the third is counted as dropped.
TEST (TauchgangDruck, DreiSchnelleTippsGebenZweiOffeneUndEinenVerworfenen)
{
    Stand s;
    s.rs.frei = false;
    s.schritt();
    // A tap takes a finished result itself, so these add up only because the calculator is held
    // back.
    for (int k = 0; k < 3; ++k)
        s.t->tippe();
    EXPECT_EQ (s.t->offeneDruecke, 2);
    EXPECT_EQ (s.t->verworfeneDruecke, 1);
    s.rs.frei = true;
}

TEST (TauchgangDruck, SofortDruckUndLoslassenSindEinDruck)
{
    Stand s;
    s.rs.frei = false;
    s.schritt();
    // If both the press with true and the release counted, the sum below would be 2.
    s.t->druecke (true);
    s.t->loslassen();
    EXPECT_EQ (s.t->offeneDruecke, 1);
    EXPECT_FALSE (s.t->tasteGedrueckt);
    s.rs.frei = true;
}

TEST (TauchgangDruck, OhneRateUndQuelleKeinDruck)
{
    Stand s;
    // Cleared before the first step, so that step has no source to order from.
    s.t->standardQuelle = nullptr;
    s.schritt();
    s.t->tippe();
    s.t->druecke (true);
    EXPECT_EQ (s.t->offeneDruecke, 0);
    EXPECT_EQ (s.t->bestellung.levelId, 0);
}

// Forty steps of 100 ms give 4000 ms, ample for the four levels required, which span 2100 ms at
// 700 ms apart.
TEST (TauchgangDruck, HaltenMitHundertMsRechnerGibtLevelImAbstandSiebenhundert)
{
    Stand s;
    s.schritt();
    s.t->druecke (false);
    std::vector<double> zeiten;
    for (int k = 0; k < 40; ++k)
    {
        // Each computation is done after 100 ms of the scripted clock.
        ASSERT_TRUE (s.fertig());
        // A longer list after the step is the sign that a level arrived in it; the time is noted
        // then.
        const auto vorher = s.t->levelListe.size();
        s.schritt (100.0);
        if (s.t->levelListe.size() > vorher)
            zeiten.push_back (s.zeit);
        // In the first three rounds the press has lasted at most 300 ms and is no hold yet, so its
        // order need not be a held one.
        if (s.t->haltenAktiv && s.t->bestellung.levelId != 0)
        {
            EXPECT_TRUE (s.t->bestellung.gehalten);
            EXPECT_TRUE (s.auftrag()->nurEine);
        }
    }
    s.t->loslassen();
    ASSERT_GE (zeiten.size(), 4u);
    for (std::size_t i = 1; i < zeiten.size(); ++i)
        EXPECT_EQ (zeiten[i] - zeiten[i - 1], 700.0);
    // Each level of the hold is one hold step, and since the hold did give levels, the release
    // leaves no press open.
    EXPECT_EQ (s.t->halteSchritte, static_cast<int> (zeiten.size()));
    EXPECT_EQ (s.t->offeneDruecke, 0);
}

TEST (TauchgangDruck, TiefenlaufEndetMitGewoehnlicherBestellung)
{
    Stand s;
    s.t->tiefenLauf = true;
    s.t->tiefenZiel = 3;
    // The limit of 200 rounds ends the loop even if the run never reaches its goal; the check
    // after it then fails.
    for (int k = 0; k < 200 && s.t->tiefenLauf; ++k)
    {
        s.schritt (40.0);
        ASSERT_TRUE (s.fertig());
    }
    EXPECT_FALSE (s.t->tiefenLauf);
    EXPECT_EQ (s.aktuell().nr, 3);
    EXPECT_EQ (s.t->bestellung.levelId, s.aktuell().id);
    EXPECT_FALSE (s.t->bestellung.gehalten);
    EXPECT_FALSE (s.auftrag()->nurEine);
    EXPECT_EQ (s.t->timerIntervall(), 33);
}

TEST (TauchgangDruck, TippZeile)
{
    Tauchgang::TippMessung m;
    m.tippMs = 123.456789;
    m.rechnungMs = 100.0;
    m.varianten = 2;
    m.bestellt = 1;
    m.verworfen = 3;
    m.aufgeschoben = 4;
    m.rettungen = 5;
    m.wartEbenen = 6;
    EXPECT_EQ (Tauchgang::tippZeile (m, 7),
               "tipp 123.457 ms (rechnung 100 ms, varianten 2, bestellt 1, verworfen 3, aufgeschoben 4, "
               "rettungen 5, verworfene Druecke 7)");
    // wartEbenen was already 6 above but shows only once gewartet is set.
    m.gewartet = true;
    m.verfallen = true;
    EXPECT_EQ (Tauchgang::tippZeile (m, 0),
               "tipp 123.457 ms (rechnung 100 ms, varianten 2, bestellt 1, verworfen 3, aufgeschoben 4, "
               "rettungen 5, wartete auf Nachrechnung (6 Ebenen), VERFALLEN, verworfene Druecke 0)");
}

TEST (TauchgangDruck, TippSchreibtSeineZeileInsLog)
{
    const auto datei = juce::File::createTempFile ("zeitlog.csv");
    {
        Stand s;
        Zeitlog log (datei.getFullPathName(), [&s] { return s.zeit; });
        Tauchgang::Dienste d;
        d.uhr = [&s] { return s.zeit; };
        d.zeitlog = &log;
        d.fabrik = s.rs.fabrik();
        // This replaces the dive that Stand built, so source, surroundings and rate have to be set
        // again on the new one.
        s.t = std::make_unique<Tauchgang> (tvn::Nachrechner::Rechenwege::standard(), std::move (d));
        s.t->standardQuelle = testQuelle();
        s.t->umgebung = s.umwelt.anbieter();
        s.t->neueRate.store (48000.0);
        s.schritt();
        ASSERT_TRUE (s.fertig());
        s.zeit += 20.0;
        s.t->tippe();
        // The dive holds a plain pointer to log, and log is destroyed before s, so the dive has to
        // go first.
        s.t.reset();
    }
    const auto text = datei.loadFileAsString();
    // The computing time depends on which work step first sees the calculator finish (0 or 20 ms
    // on the scripted clock, by thread timing); every other field is fixed.
    const auto zeile = text.fromFirstOccurrenceOf ("tipp 0 ms (rechnung ", false, false);
    // If the prefix is not found, zeile is empty and both checks fail, so a tap time other than 0
    // ms is caught too.
    EXPECT_TRUE (zeile.startsWith ("0 ms,") || zeile.startsWith ("20 ms,")) << text;
    EXPECT_TRUE (zeile.contains (" ms, varianten 2, bestellt 0, verworfen 0, aufgeschoben 0, rettungen 0, "
                                 "verworfene Druecke 0)"))
        << text;
    datei.deleteFile();
}
} // namespace

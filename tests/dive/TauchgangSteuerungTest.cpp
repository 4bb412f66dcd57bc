// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "dive/Steuerstand.h"
#include "dive/Tauchfahrt.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <mutex>

using namespace steuerstand;

namespace
{
TEST (TauchgangSteuerung, TippMitSofortigemRechnerGibtLevelEinsUndBestelltWeiter)
{
    Stand s;
    s.schritt();                                    // takes the rate over and orders level 1
    ASSERT_NE (s.t->bestellung.levelId, 0);
    ASSERT_TRUE (s.fertig());
    s.t->tippe();                                   // registers the press and collects at once
    ASSERT_EQ (s.t->levelListe.size(), 2u);
    EXPECT_EQ (s.aktuell().nr, 1);
    EXPECT_EQ (s.meldungen, 1);
    EXPECT_EQ (s.t->offeneDruecke, 0);
    EXPECT_EQ (s.t->bestellung.levelId, s.aktuell().id);
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_EQ (s.auftrag()->ebene, 2);
    EXPECT_FALSE (s.auftrag()->nurEine);
}

TEST (TauchgangSteuerung, ErsteRatenUebernahmeGleicherRateZaehlt)
{
    Stand s;
    EXPECT_TRUE (s.t->pruefeRate());
    EXPECT_TRUE (s.t->rateGesetzt);
    EXPECT_FALSE (s.t->pruefeRate());
    s.t->neueRate.store (44100.0);
    EXPECT_TRUE (s.t->pruefeRate());
    EXPECT_EQ (s.t->rate, 44100.0);
}

TEST (TauchgangSteuerung, ZweimalBestellenGibtEineBestellung)
{
    Stand s;
    s.schritt();
    const auto* a = s.auftrag();
    const int erzeugt = s.rs.erzeugt.load();
    s.t->bestelle();
    s.t->bestelle();
    EXPECT_EQ (s.auftrag(), a);
    EXPECT_EQ (s.rs.erzeugt.load(), erzeugt);
}

TEST (TauchgangSteuerung, UmgebungsAenderungenBestellenNeu)
{
    struct Fall
    {
        const char* name;
        std::function<void (tvn::Umgebung&)> aendere;
        bool neu;
    };
    const Fall faelle[] = {
        { "bpm +0.4", [] (tvn::Umgebung& u) { u.bpm += 0.4; }, false },
        { "bpm +0.5", [] (tvn::Umgebung& u) { u.bpm += 0.5; }, true },
        { "saat", [] (tvn::Umgebung& u) { u.saat += 1; }, true },
        { "wurzel", [] (tvn::Umgebung& u) { u.wurzel += 1; }, true },
        { "modus", [] (tvn::Umgebung& u) { u.modus = 3; }, true },
        { "stummMaske", [] (tvn::Umgebung& u) { u.stummMaske = 1; }, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        s.schritt();
        ASSERT_TRUE (s.fertig());
        const auto* a = s.auftrag();
        f.aendere (s.umwelt.werte);
        s.schritt (5.0);
        EXPECT_EQ (s.auftrag() != a, f.neu);
        EXPECT_EQ (s.t->bestellung.bpm, s.umwelt.werte.bpm >= 120.5 ? s.umwelt.werte.bpm : 120.0);
    }
}

TEST (TauchgangSteuerung, StrangeBestelltErstNachDreihundertMsRuhe)
{
    Stand s;
    s.rs.frei = false;
    s.schritt();
    const auto* a = s.auftrag();
    for (int k = 0; k < 5; ++k)
    {
        s.umwelt.werte.strange = 51 + k;            // the control moves every 50 ms
        s.schritt (50.0);
        EXPECT_EQ (s.auftrag(), a);
    }
    s.schritt (299.0);
    EXPECT_EQ (s.auftrag(), a);
    s.schritt (1.0);
    EXPECT_NE (s.auftrag(), a);
    EXPECT_EQ (s.t->bestellung.strange, 55);
    s.rs.frei = true;
}

TEST (TauchgangSteuerung, StrangeMitOffenemDruckBestelltSofort)
{
    Stand s;
    s.rs.frei = false;
    s.schritt();
    const auto* a = s.auftrag();
    s.t->merkeDruck();
    s.umwelt.werte.strange = 51;
    s.schritt (5.0);
    EXPECT_NE (s.auftrag(), a);
    EXPECT_EQ (s.t->bestellung.strange, 51);
    s.rs.frei = true;
}

TEST (TauchgangSteuerung, VerwerfenBeiVollemFriedhofWirdAufgeschoben)
{
    Stand s;
    s.rs.frei = false;
    // Buried calculators are told to stop; these keep computing all the same.
    s.rs.taub = true;
    s.schritt();
    ASSERT_TRUE (s.amRiegel (1));
    // One burial pending.
    s.umwelt.werte.saat = 1;
    s.schritt();
    ASSERT_EQ (s.t->offeneBegraebnisse(), 1);
    ASSERT_TRUE (s.amRiegel (2));
    // The first busy discard still buries.
    s.umwelt.werte.saat = 2;
    s.schritt();
    ASSERT_EQ (s.t->offeneBegraebnisse(), 2);
    EXPECT_FALSE (s.t->rechnerAufgeschoben);
    EXPECT_EQ (s.auftrag()->saat, 2);
    // The second waits, its order with it.
    s.umwelt.werte.saat = 3;
    s.schritt();
    EXPECT_TRUE (s.t->rechnerAufgeschoben);
    EXPECT_TRUE (s.t->bestellungWartet);
    EXPECT_EQ (s.t->bestellung.saat, 3);
    EXPECT_EQ (s.auftrag()->saat, 2);
    s.schritt();
    EXPECT_TRUE (s.t->bestellungWartet);

    s.rs.frei = true;
    s.rs.taub = false;
    ASSERT_TRUE (s.fertig());
    s.schritt();
    EXPECT_FALSE (s.t->rechnerAufgeschoben);
    EXPECT_FALSE (s.t->bestellungWartet);
    EXPECT_TRUE (s.t->rechnerLaeuft);
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_EQ (s.auftrag()->saat, 3);
    EXPECT_TRUE (tauchstand::warteBis ([&] { return s.t->offeneBegraebnisse() == 0; }, 30000));
}

TEST (TauchgangSteuerung, VerworfenerRechnerHoertSofortAuf)
{
    Stand s;
    s.rs.frei = false;
    s.schritt();
    ASSERT_TRUE (s.amRiegel (1));
    const auto erzeugt = s.rs.erzeugt.load();
    s.umwelt.werte.saat = 1;
    s.schritt();
    ASSERT_EQ (s.rs.erzeugt.load(), erzeugt + 1) << "the busy calculator was not replaced";
    // Its work is of no use: it ends long before its latch opens or its burial gives up (60 s).
    EXPECT_TRUE (tauchstand::warteBis ([&] { return s.t->offeneBegraebnisse() == 0; }, 10000))
        << "the discarded calculator was not stopped";
    s.rs.frei = true;
}

TEST (TauchgangSteuerung, OhneEbeneUndKlangWirdNachgerechnetStattBestellt)
{
    Stand s;
    s.schritt();
    ASSERT_TRUE (s.fertig());
    s.t->tippe();
    ASSERT_EQ (s.aktuell().nr, 1);
    auto& l = s.t->levelListe.back();
    l.ebene = nullptr;
    l.klang = nullptr;
    s.t->bestellung = {};
    s.t->bestelle();
    EXPECT_EQ (s.t->bestellung.levelId, 0);
    EXPECT_EQ (s.t->nachrechenLevelId, l.id);
}

TEST (TauchgangSteuerung, TimerFolgtDerSchnellLangsamRegel)
{
    Stand s;
    s.rs.frei = false;
    s.schritt();
    EXPECT_EQ (s.t->timerIntervall(), 33);
    s.t->merkeDruck();
    s.schritt();
    EXPECT_EQ (s.t->timerIntervall(), 5);
    s.t->offeneDruecke = 0;
    s.t->tiefenLauf = true;
    s.schritt();
    EXPECT_EQ (s.t->timerIntervall(), 33);
    s.t->tiefenLauf = false;
    s.rs.frei = true;
}

// At rest the tick slows after a second; anything in flight or a press brings 33 or 5 back at
// the next step, and the second counts again from there.
TEST (TauchgangSteuerung, TimerRuhtErstNachEinerSekundeRuhe)
{
    Stand s;
    s.schritt();
    ASSERT_TRUE (s.fertig());
    s.schritt();
    ASSERT_TRUE (s.t->ruht());
    s.schritt (999.0);
    EXPECT_EQ (s.t->timerIntervall(), 33);
    s.schritt (1.0);
    EXPECT_EQ (s.t->timerIntervall(), 100);

    struct Fall
    {
        const char* name;
        std::function<void (Stand&)> stoere, raeume;
    };
    const Fall faelle[] = {
        { "re-render awaited", [] (Stand& z) { z.t->nachrechenIds.push_back (4711); }, [] (Stand& z) { z.t->nachrechenIds.clear(); } },
        { "stock re-sync due", [] (Stand& z) { z.t->abgleichFaellig = true; }, [] (Stand& z) { z.t->abgleichFaellig = false; } },
        { "pass running", [] (Stand& z) { z.t->durchgangLaeuft = true; }, [] (Stand& z) { z.t->durchgangLaeuft = false; } },
        { "order waiting", [] (Stand& z) { z.t->bestellungWartet = true; }, [] (Stand& z) { z.t->bestellungWartet = false; } },
        // A new seed re-orders; the calculator holds its variant until released.
        { "order computing", [] (Stand& z) { z.rs.frei = false; z.umwelt.werte.saat += 1; },
          [] (Stand& z) { z.rs.frei = true; ASSERT_TRUE (z.fertig()); } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        f.stoere (s);
        s.schritt (100.0);
        EXPECT_FALSE (s.t->ruht());
        EXPECT_EQ (s.t->timerIntervall(), 33);
        f.raeume (s);
        s.schritt (100.0);
        s.schritt (999.0);
        EXPECT_EQ (s.t->timerIntervall(), 33);
        s.schritt (1.0);
        EXPECT_EQ (s.t->timerIntervall(), 100);
    }

    // A key going down at rest wakes the timer in the press itself, not a slow tick later; the
    // next tick goes fast.
    s.t->druecke (false);
    EXPECT_EQ (s.t->timerIntervall(), 33);
    s.schritt();
    EXPECT_EQ (s.t->timerIntervall(), 5);
    s.t->loslassen();
}

bool fadenNamens (const char* name)
{
    for (const auto& e : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (e.getChildFile ("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

/** Counts JUCE's note that it killed a thread. */
struct TotschlagZaehler : juce::Logger
{
    std::atomic<int> zahl { 0 };
    void logMessage (const juce::String& m) override
    {
        if (m.contains ("killing thread"))
            ++zahl;
    }
};

TEST (TauchgangEnde, ZerstoerenWaehrendAllesRechnetEndetSauberUndSchnell)
{
    TotschlagZaehler zaehler;
    juce::Logger::setCurrentLogger (&zaehler);
    auto s = std::make_unique<Stand>();
    s->rs.frei = false;
    s->rs.taub = true;
    s->schritt();
    ASSERT_TRUE (s->amRiegel (1));
    s->umwelt.werte.saat = 1;
    s->schritt();
    ASSERT_TRUE (s->amRiegel (2));
    s->umwelt.werte.saat = 2;
    s->schritt();
    ASSERT_EQ (s->t->offeneBegraebnisse(), 2);
    EXPECT_TRUE (tauchstand::warteBis ([] { return fadenNamens ("VORNA Friedhof"); }, 30000));
    // From here on they hear the stop request again.
    s->rs.taub = false;

    // A re-render job that keeps its thread busy until it is told to stop.
    tvn::Nachrechenauftrag job;
    job.kette.resize (50);
    for (auto& st : job.kette)
    {
        st.quelle = testQuelle();
        st.motorWerte = s->umwelt.werte.motorWerte;
    }
    s->t->nachrechner->stelleEin (std::move (job));

    const auto t0 = std::chrono::steady_clock::now();
    s.reset();
    // Nothing waits for a timeout: the bound stays below the 30 s the re-render thread is given.
    EXPECT_LT (rechenstand::msSeit (t0), std::min (testhilfe::warteGrenzeMs (10000.0), 25000.0)) << "the dive's end";
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_EQ (zaehler.zahl.load(), 0);
}

// A job shares the one-shots, the source sound and the parent layer with the dive instead of
// copying them: when the dive lets go of all three while the job runs, the job still reads them
// whole (under ASan a freed buffer would show here).
TEST (TauchgangSteuerung, LaufenderAuftragHaeltSeinAudioAmLeben)
{
    Stand s;
    tauchfahrt::tauche (s, 1);
    ASSERT_TRUE (s.fertig());
    auto quelle = s.t->standardQuelle;
    auto eltern = s.aktuell().ebene;
    ASSERT_NE (eltern, nullptr);
    using Werte = std::array<std::uint32_t, 3>;
    const Werte erwartet{kvo::audioPruefwert (*quelle->oneShots.front()), kvo::audioPruefwert (eltern->klang),
                         kvo::audioPruefwert (*quelle->klang)};

    std::mutex m;
    std::vector<Werte> gelesen;
    s.rs.liest = [&] (const kvo::rek::QuellenSicht& q, const FertigeEbene& e, const juce::AudioBuffer<float>& o)
    {
        const Werte w{q.empty() ? 0u : kvo::audioPruefwert (q[0]), kvo::audioPruefwert (e.klang),
                      kvo::audioPruefwert (o)};
        const std::lock_guard<std::mutex> l (m);
        gelesen.push_back (w);
    };
    s.rs.frei = false;
    s.t->bestellung = {};
    s.t->bestelle();
    ASSERT_NE (s.auftrag(), nullptr);

    const std::weak_ptr<const juce::AudioBuffer<float>> oneShot = quelle->oneShots.front(), klang = quelle->klang;
    const std::weak_ptr<const FertigeEbene> ebene = eltern;
    auto anders = std::make_shared<tvn::Quelle>();
    anders->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (660.0, 48000.0, 4800)));
    anders->klang = anders->oneShots.front();
    s.t->standardQuelle = anders;
    for (auto& l : s.t->levelListe)
    {
        l.quelle = nullptr;
        l.klang = nullptr;
        l.ebene = nullptr;
        l.varianten.clear();
    }
    s.t->bestellung = {};
    quelle.reset();
    eltern.reset();
    EXPECT_EQ (oneShot.use_count(), 1) << "the job alone keeps the one-shot";
    EXPECT_EQ (klang.use_count(), 1) << "the job alone keeps the source sound";
    EXPECT_EQ (ebene.use_count(), 1) << "the job alone keeps the parent layer";

    s.rs.frei = true;
    ASSERT_TRUE (s.fertig());
    const std::lock_guard<std::mutex> l (m);
    ASSERT_FALSE (gelesen.empty());
    for (const auto& w : gelesen)
        EXPECT_EQ (w, erwartet);
}
} // namespace

namespace
{
TEST (TauchgangSteuerung, MeldeKlangDarfZurueckrufen)
{
    Stand s;
    int aufrufe = 0;
    s.t->meldeKlang = [&] {
        // The processor may tap or order again from inside the announcement.
        if (++aufrufe == 1)
        {
            s.t->bestelle();
            ASSERT_TRUE (s.fertig());
            s.t->tippe();
        }
    };
    s.schritt();
    ASSERT_TRUE (s.fertig());
    s.t->tippe();
    EXPECT_EQ (s.aktuell().nr, 2);
    EXPECT_EQ (aufrufe, 2);
    EXPECT_EQ (s.t->offeneDruecke, 0);
    EXPECT_EQ (s.t->bestellung.levelId, s.aktuell().id);
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_EQ (s.auftrag()->ebene, 3);
}
} // namespace

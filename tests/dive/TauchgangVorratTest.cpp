// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"
#include "support/Zeitgrenze.h"

#include "Kern/Rezept/EbenenPlaner.h"

#include <functional>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
/** A dive in tracks mode whose re-render thread answers every step with a layer that carries
    the step's numbers, or (still) a silent one. */
struct Spurstand
{
    tauchstand::Stand ns;
    std::atomic<bool> still { false };
    std::unique_ptr<Stand> s;

    Spurstand()
    {
        ns.rechnung = [this] (const Rechenkontext&, const tauchstand::Aufruf& a) {
            auto e = tauchstand::markiert (a);
            e.klang = testhilfe::sinus (220.0, 48000.0, 480, still.load() ? 0.0f : 0.5f);
            return e;
        };
        s = std::make_unique<Stand> (2.0f, ns.wege());
        aufQuelle (*s);
        s->t->pruefeRate();
        s->t->spurenModus = true;
    }

    ~Spurstand() { s.reset(); }

    Tauchgang& t() { return *s->t; }

    void aktiviere (int spur, int nr) { aktiviereSpur (t(), spur, nr); }

    /** Waits for the re-render thread's results and applies them in work steps. */
    void sammle()
    {
        for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0)); ! t().nachrechenIds.empty() && frist.laeuft();)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            s->schritt (1.0);
        }
    }

    /** Applies results until nothing is awaited; false once the re-render thread has been called
        more than `grenze` times (work that keeps ordering itself) or after the wait bound. */
    bool klingtAb (std::size_t grenze)
    {
        for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0));
             ! t().nachrechenIds.empty() && ns.zahl() <= grenze && frist.laeuft();)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            s->schritt (1.0);
        }
        return t().nachrechenIds.empty();
    }

    int frische() const
    {
        return static_cast<int> (std::count_if (s->t->vorrat.begin(), s->t->vorrat.end(),
                                                [] (const Tauchgang::VorratEintrag& e) { return e.spur < 0; }));
    }
};

TEST (TauchgangVorrat, AbgleichBestelltErstDieSpurenDannDreiFrische)
{
    Spurstand st;
    st.aktiviere (1, 4);
    st.t().gleicheSpurenAb();
    ASSERT_EQ (st.t().vorrat.size(), 1u);
    EXPECT_EQ (st.t().vorrat[0].spur, 1);
    EXPECT_EQ (st.t().vorrat[0].basisId, st.t().spuren[1].level.id);
    EXPECT_EQ (st.t().vorrat[0].level.nr, 5);
    // Each result orders the next one; no fourth fresh entry.
    for (int i = 0; i < 10; ++i)
        st.sammle();
    EXPECT_EQ (st.frische(), 3);
    EXPECT_EQ (st.t().vorrat.size(), 4u);
    EXPECT_TRUE (std::all_of (st.t().vorrat.begin(), st.t().vorrat.end(), [] (const auto& e) { return e.fertig; }));
    st.t().gleicheSpurenAb();
    EXPECT_TRUE (st.t().nachrechenIds.empty());
}

TEST (TauchgangVorrat, FrischeVorbestellungRechnetZweiOderDreiLevel)
{
    for (const auto& [tiefe, zahl] : { std::pair { 7, 3 }, std::pair { 1, 2 }, std::pair { 3, 3 } })
    {
        SCOPED_TRACE (tiefe);
        Spurstand st;
        st.s->umwelt.werte.motorWerte = tauchstand::rezept (1.0f);     // one variant per step
        st.aktiviere (0, tiefe);
        st.t().spuren[0].gesperrt = true;   // no track pre-order
        st.t().gleicheSpurenAb();
        ASSERT_EQ (st.frische(), 1);
        EXPECT_EQ (st.t().vorrat[0].level.nr, zahl);
        st.sammle();
        const auto aufrufe = st.ns.aufrufe();
        ASSERT_GE (aufrufe.size(), static_cast<std::size_t> (zahl));
        for (int w = 0; w < zahl; ++w)
            EXPECT_EQ (aufrufe[static_cast<std::size_t> (w)].nr, w + 1);
        EXPECT_TRUE (st.t().vorrat[0].fertig);
    }
}

TEST (TauchgangVorrat, VeralteterEintragWirdErsetzt)
{
    Spurstand st;
    st.aktiviere (2, 3);
    st.t().gleicheSpurenAb();
    st.sammle();
    ASSERT_TRUE (st.t().vorrat.front().fertig);
    // The track gets another level: its entry is stale.
    st.aktiviere (2, 3);
    const auto neu = st.t().spuren[2].level.id;
    st.t().nachrechenIds.clear();
    st.t().gleicheSpurenAb();
    ASSERT_FALSE (st.t().vorrat.empty());
    EXPECT_TRUE (std::none_of (st.t().vorrat.begin(), st.t().vorrat.end(),
                               [&] (const auto& e) { return e.spur == 2 && e.basisId != neu; }));
    EXPECT_EQ (st.t().vorrat.back().spur, 2);
    EXPECT_EQ (st.t().vorrat.back().basisId, neu);
}

/** Track k's level with its layer's plan on build form `form` (one form). */
void setzeBauform (Tauchgang& t, int k, int form)
{
    auto e = std::make_shared<kvo::rek::FertigeEbene> (*t.spuren[static_cast<std::size_t> (k)].level.ebene);
    e->plan.bauformWahl.bfArt = { form, form };
    e->plan.bauformWahl.bfTeile = 1;
    t.spuren[static_cast<std::size_t> (k)].level.ebene = e;
}

TEST (TauchgangVorrat, StillesErgebnisWirdErstNachGeaenderterEingabeNeuBestellt)
{
    struct Fall
    {
        const char* name;
        std::function<void (Spurstand&)> aendere;
        bool neu;
    };
    const Fall faelle[] = {
        { "nichts", [] (Spurstand&) {}, false },
        { "Level der Spur", [] (Spurstand& st) { st.aktiviere (0, 2); }, true },
        { "Modus", [] (Spurstand& st) { st.s->umwelt.werte.modus = 4; }, true },
        { "Strange", [] (Spurstand& st) { st.s->umwelt.werte.strange = 80; }, true },
        { "Quelle", [] (Spurstand& st) { st.t().standardQuelle = testQuelle(); }, true },
        { "Rezeptwert", [] (Spurstand& st) {
              auto w = std::make_shared<kvo::rek::MotorWerte> (*st.s->umwelt.werte.motorWerte);
              w->bfMischP += 0.125f;
              st.s->umwelt.werte.motorWerte = w;
          }, true },
        { "Bauform einer anderen Spur", [] (Spurstand& st) { setzeBauform (st.t(), 1, 3); }, true },
        { "Stummschaltung einer anderen Spur", [] (Spurstand& st) { st.s->umwelt.werte.stummMaske = 0b10; }, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Spurstand st;
        st.aktiviere (0, 2);
        st.aktiviere (1, 3);
        st.t().spuren[1].gesperrt = true;   // only track 0 and the fresh levels are ordered
        st.still = true;
        st.t().gleicheSpurenAb();
        ASSERT_EQ (st.t().vorrat.size(), 1u);
        const auto id = st.t().vorrat.front().id;
        // Each silent result is dropped and the next order follows, until none is left to try:
        // the track's level and one fresh chain of two, two variants a level.
        ASSERT_TRUE (st.klingtAb (8)) << "silent orders keep coming";
        EXPECT_TRUE (st.t().vorrat.empty());
        const auto bisher = st.ns.zahl();
        st.t().gleicheSpurenAb();
        EXPECT_TRUE (st.t().nachrechenIds.empty()) << "the same inputs are ordered again";

        f.aendere (st);
        st.t().gleicheSpurenAb();
        const bool bestellt = ! st.t().vorrat.empty() && st.t().vorrat.front().spur == 0;
        EXPECT_EQ (bestellt, f.neu);
        if (bestellt)
            EXPECT_NE (st.t().vorrat.front().id, id);
        else
            EXPECT_EQ (st.ns.zahl(), bisher);
    }
}

TEST (TauchgangVorrat, OhneOneShotsWirdKeinFrischerLevelBestellt)
{
    Spurstand st;
    st.t().levelListe.front().quelle = std::make_shared<tvn::Quelle>();
    st.t().gleicheSpurenAb();
    EXPECT_TRUE (st.t().nachrechenIds.empty());
    EXPECT_TRUE (st.t().vorrat.empty());
    // With a one-shot there is something to grow from.
    aufQuelle (*st.s);
    st.t().gleicheSpurenAb();
    ASSERT_EQ (st.t().vorrat.size(), 1u);
    EXPECT_EQ (st.t().vorrat.front().spur, -1);
}

TEST (TauchgangVorrat, NachDemAbklingenStartetKeineArbeitMehr)
{
    for (const bool still : { false, true })
    {
        SCOPED_TRACE (still);
        Spurstand st;
        // Like the processor: every announced sound builds the play plan, which re-synchronises.
        st.t().meldeKlang = [&st] { st.t().baueSpielplan(); };
        st.still = still;
        st.aktiviere (0, 2);
        st.aktiviere (3, 4);
        st.t().gleicheSpurenAb();
        // Two track levels and three fresh chains of two at most, two variants a level.
        ASSERT_TRUE (st.klingtAb (24)) << "the stock keeps ordering";
        EXPECT_EQ (st.t().vorrat.size(), still ? 0u : 5u);

        // Half a minute of timer steps, with the deferred re-synchronisation due every second.
        const auto bisher = st.ns.zahl();
        const auto auftraege = st.t().auftragZaehler;
        for (int ms = 0; ms < 30000; ms += 100)
        {
            if (ms % 1000 == 0)
                st.t().abgleichFaellig = true;
            st.s->schritt (100.0);
            st.t().timerCallback();
            st.t().baueSpielplan();
        }
        EXPECT_EQ (st.t().auftragZaehler, auftraege);
        EXPECT_TRUE (st.t().nachrechenIds.empty());
        // Nothing ordered, nothing computed: nothing of the window can still be on its way.
        EXPECT_EQ (st.ns.zahl(), bisher);
    }
}

TEST (TauchgangVorrat, AusDemVorratGleichtDerDirektenEntwicklung)
{
    // Other tracks active and the tracks agreeing on build forms: both paths avoid the same forms.
    auto vorbereiten = [] (Spurstand& st) {
        auto w = tauchstand::rezept (2.0f);
        w->spurenAbspracheAn = 1.0f;
        st.s->umwelt.werte.motorWerte = w;
        st.aktiviere (0, 2);
        st.aktiviere (3, 5);
        auto& l = st.t().spuren[0].level;
        l.muteMaske = 1;
        l.gedruckt = l.klang;
        st.t().spuren[3].gesperrt = true;
    };
    Spurstand direkt, vorrat;
    vorbereiten (direkt);
    vorbereiten (vorrat);

    ASSERT_EQ (direkt.t().entwickleSpur (0), Tauchgang::SpurAntwort::gestartet);
    direkt.sammle();
    vorrat.t().gleicheSpurenAb();
    vorrat.sammle();
    ASSERT_EQ (vorrat.t().entwickleSpur (0), Tauchgang::SpurAntwort::geaendert);

    const auto& a = direkt.t().spuren[0].level;
    const auto& b = vorrat.t().spuren[0].level;
    const auto aufrufA = direkt.ns.aufrufe().front();
    const auto aufrufB = vorrat.ns.aufrufe().front();
    EXPECT_EQ (aufrufA.saat, aufrufB.saat);
    EXPECT_EQ (aufrufA.meiden, aufrufB.meiden);
    EXPECT_EQ (a.nr, 3);
    EXPECT_EQ (b.nr, 3);
    EXPECT_EQ (a.saat, b.saat);
    EXPECT_EQ (a.quelle, direkt.t().standardQuelle);
    EXPECT_EQ (b.quelle, vorrat.t().standardQuelle);
    EXPECT_EQ (a.ebene->klang.getNumSamples(), b.ebene->klang.getNumSamples());
    for (const auto* l : { &a, &b })
    {
        // The new level plays its own layer, not the old print; no masks carried over.
        EXPECT_EQ (l->gedruckt, nullptr);
        EXPECT_EQ (l->muteMaske, 0);
        EXPECT_EQ (l->aktuellerKlang(), l->klang);
    }
    EXPECT_EQ (a.klang->getNumSamples(), 480);
}

TEST (TauchgangVorrat, AnfragenWerdenVerweigertEingereihtOderGestartet)
{
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang&)> setze;
        bool ersetzen;
        Tauchgang::SpurAntwort antwort;
    };
    using A = Tauchgang::SpurAntwort;
    const Fall faelle[] = {
        { "entwickeln, frei", [] (Tauchgang&) {}, false, A::gestartet },
        { "entwickeln, anderer Auftrag erwartet", [] (Tauchgang& t) { t.nachrechenIds = { 99 }; }, false, A::eingereiht },
        { "entwickeln, gesperrt", [] (Tauchgang& t) { t.spuren[1].gesperrt = true; }, false, A::verweigert },
        { "entwickeln, wartet", [] (Tauchgang& t) { t.spuren[1].wartet = true; }, false, A::verweigert },
        { "entwickeln, inaktiv", [] (Tauchgang& t) { t.spuren[1].aktiv = false; }, false, A::verweigert },
        { "ersetzen, frei", [] (Tauchgang&) {}, true, A::gestartet },
        { "ersetzen, gesperrt", [] (Tauchgang& t) { t.spuren[1].gesperrt = true; }, true, A::gestartet },
        { "ersetzen, wartet", [] (Tauchgang& t) { t.spuren[1].wartet = true; }, true, A::verweigert },
        { "ersetzen, anderer Auftrag erwartet", [] (Tauchgang& t) { t.nachrechenIds = { 99 }; }, true, A::eingereiht },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Spurstand st;
        st.aktiviere (1, 4);
        f.setze (st.t());
        const auto ids = st.t().nachrechenIds;
        const auto antwort = f.ersetzen ? st.t().ersetzeSpur (1, 1, -1) : st.t().entwickleSpur (1);
        EXPECT_EQ (antwort, f.antwort);
        const auto& sp = st.t().spuren[1];
        if (f.antwort == A::gestartet)
        {
            EXPECT_TRUE (sp.wartet);
            EXPECT_EQ (st.t().nachrechenIds, std::vector<std::int32_t> { sp.erwartetId });
            EXPECT_EQ (sp.erwartetErsetzt, f.ersetzen);
            EXPECT_EQ (sp.erwartetNr, f.ersetzen ? 3 : 5);
        }
        else
        {
            EXPECT_EQ (st.t().nachrechenIds, ids);
        }
        EXPECT_EQ (st.t().spurBefehle.size(), f.antwort == A::eingereiht ? 1u : 0u);
    }
}

TEST (TauchgangVorrat, ErsetzenNimmtDenFertigenFrischenEintragUndDasErgebnisKommtAn)
{
    Spurstand st;
    st.aktiviere (1, 4);
    ASSERT_EQ (st.t().ersetzeSpur (1, 1, 2), Tauchgang::SpurAntwort::gestartet);
    const auto id = st.t().spuren[1].erwartetId;
    // The clock stands still: after 1.2 s the stock would re-synchronise and order fresh levels.
    // The step that takes the result orders the track's next stock level at once; its renders
    // may come in before the check, so only the renders made before that step are looked at.
    std::vector<tauchstand::Aufruf> vorher;
    for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0)); st.t().spuren[1].wartet && frist.laeuft();)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        vorher = st.ns.aufrufe();
        st.s->schritt();
    }
    const auto& sp = st.t().spuren[1];
    EXPECT_FALSE (sp.wartet);
    EXPECT_EQ (sp.level.id, id);
    EXPECT_EQ (sp.level.nr, 3);
    EXPECT_EQ (sp.schritte, 0);
    EXPECT_EQ (sp.level.quelle, st.t().levelListe.front().quelle);
    for (const auto& a : vorher)
        EXPECT_EQ (a.oneShot, 2);
}

TEST (TauchgangVorrat, KlangmeldungDarfDenVorratAbgleichen)
{
    Spurstand st;
    // Like the processor's handler: it re-synchronises the stock from inside the announcement.
    int meldungen = 0;
    st.t().meldeKlang = [&] {
        ++meldungen;
        st.t().gleicheSpurenAb();
    };
    st.aktiviere (1, 4);
    st.aktiviere (2, 2);
    ASSERT_EQ (st.t().entwickleSpur (1), Tauchgang::SpurAntwort::gestartet);
    st.sammle();
    EXPECT_EQ (st.t().spuren[1].level.nr, 5);
    EXPECT_GE (meldungen, 1);
    // Every pre-computation ordered in there came back and landed in the stock.
    for (int i = 0; i < 10; ++i)
        st.sammle();
    EXPECT_TRUE (std::all_of (st.t().vorrat.begin(), st.t().vorrat.end(), [] (const auto& e) { return e.fertig; }));
    ASSERT_EQ (st.t().entwickleSpur (2), Tauchgang::SpurAntwort::geaendert);
    EXPECT_EQ (st.t().spuren[2].level.nr, 3);
}

TEST (TauchgangVorrat, StoppBeendetDasWartenDerSpuren)
{
    Spurstand st;
    st.aktiviere (1, 4);
    st.aktiviere (2, 4);
    ASSERT_EQ (st.t().entwickleSpur (1), Tauchgang::SpurAntwort::gestartet);
    ASSERT_EQ (st.t().entwickleSpur (2), Tauchgang::SpurAntwort::eingereiht);
    Tauchgang::VorratEintrag offen;
    offen.id = 77;
    offen.spur = -1;
    st.t().vorrat.push_back (offen);
    st.t().stoppeNachrechnung();
    EXPECT_FALSE (st.t().spuren[1].wartet);
    EXPECT_EQ (st.t().spuren[1].erwartetId, 0);
    EXPECT_TRUE (st.t().vorrat.empty());
    EXPECT_TRUE (st.t().spurBefehle.empty());
    EXPECT_EQ (st.t().entwickleSpur (1), Tauchgang::SpurAntwort::gestartet);
}

TEST (TauchgangVorrat, AbgleichWartetZwoelfhundertMsNachDerLetztenAenderung)
{
    Spurstand st;
    st.aktiviere (0, 2);
    st.t().abgleichFaellig = true;
    st.t().merkeSpurAenderung();
    st.s->zeit += 1199.0;
    st.t().spurAbgleichFaellig();
    EXPECT_TRUE (st.t().vorrat.empty());
    EXPECT_TRUE (st.t().abgleichFaellig);
    st.s->zeit += 1.0;
    st.t().spurAbgleichFaellig();
    EXPECT_FALSE (st.t().abgleichFaellig);
    ASSERT_EQ (st.t().vorrat.size(), 1u);
}

TEST (TauchgangVorrat, KuerzlicheAenderungLaesstZweiKerneFrei)
{
    for (const bool kuerzlich : { true, false })
    {
        SCOPED_TRACE (kuerzlich);
        Spurstand st;
        auto w = tauchstand::rezept (2.0f);
        w->hintergrundKerneFrei = 0.0f;
        st.s->umwelt.werte.motorWerte = w;
        st.aktiviere (0, 2);
        st.t().merkeSpurAenderung();
        if (! kuerzlich)
            st.s->zeit += 1200.0;
        st.t().gleicheSpurenAb();
        st.sammle();
        const auto aufrufe = st.ns.aufrufe();
        ASSERT_FALSE (aufrufe.empty());
        EXPECT_EQ (aufrufe.front().kerneFrei, kuerzlich ? 2.0f : 0.0f);
    }
}
TEST (TauchgangVorrat, FremdeBauformenZaehlenDieAnderenHoerbarenSpuren)
{
    struct Fall
    {
        const char* name;
        std::function<void (Spurstand&)> setze;
        std::uint32_t maske;
    };
    auto zweiFormen = [] (Tauchgang& t, int k, int a, int b) {
        setzeBauform (t, k, a);
        auto e = std::make_shared<kvo::rek::FertigeEbene> (*t.spuren[static_cast<std::size_t> (k)].level.ebene);
        e->plan.bauformWahl.bfArt = { a, b };
        e->plan.bauformWahl.bfTeile = 2;
        t.spuren[static_cast<std::size_t> (k)].level.ebene = e;
    };
    const Fall faelle[] = {
        { "allein", [] (Spurstand&) {}, 0u },
        { "eine andere Spur", [] (Spurstand& st) { st.aktiviere (1, 2); setzeBauform (st.t(), 1, 3); }, 1u << 3 },
        { "die eigene zaehlt nicht", [] (Spurstand& st) { setzeBauform (st.t(), 0, 5); }, 0u },
        { "zwei Formen", [&] (Spurstand& st) { st.aktiviere (2, 2); zweiFormen (st.t(), 2, 1, 6); }, 0b1000010u },
        { "zweite Form nur mit zwei Teilen", [] (Spurstand& st) {
              st.aktiviere (2, 2);
              setzeBauform (st.t(), 2, 1);
              auto e = std::make_shared<kvo::rek::FertigeEbene> (*st.t().spuren[2].level.ebene);
              e->plan.bauformWahl.bfArt[1] = 6;
              st.t().spuren[2].level.ebene = e;
          }, 1u << 1 },
        { "Formen ausserhalb geklemmt", [&] (Spurstand& st) { st.aktiviere (4, 2); zweiFormen (st.t(), 4, -3, 40); },
          (1u << 0) | (1u << 31) },
        { "stumme Spur", [] (Spurstand& st) {
              st.aktiviere (1, 2);
              setzeBauform (st.t(), 1, 3);
              st.s->umwelt.werte.stummMaske = 0b10;
          }, 0u },
        { "inaktive Spur", [] (Spurstand& st) {
              st.aktiviere (1, 2);
              setzeBauform (st.t(), 1, 3);
              st.t().spuren[1].aktiv = false;
          }, 0u },
        { "wartende naechste im Durchgang", [] (Spurstand& st) {
              st.aktiviere (1, 2);
              setzeBauform (st.t(), 1, 3);
              auto& sp = st.t().spuren[1];
              sp.naechster = sp.level;
              setzeBauform (st.t(), 1, 4);
              std::swap (sp.naechster.ebene, sp.level.ebene);
              sp.hatNaechsten = true;
              st.t().durchgangLaeuft = true;
          }, 1u << 4 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Spurstand st;
        st.aktiviere (0, 2);
        f.setze (st);
        EXPECT_EQ (st.t().fremdeBauformen (0), f.maske);
    }
}

TEST (TauchgangVorrat, AbspracheGibtJederArtVonSpurauftragDieFremdenFormen)
{
    enum class Weg { entwickeln, ersetzen, vorrat };
    for (const bool an : { true, false })
        for (const auto weg : { Weg::entwickeln, Weg::ersetzen, Weg::vorrat })
        {
            SCOPED_TRACE (::testing::Message() << "an " << an << ", Weg " << static_cast<int> (weg));
            Spurstand st;
            auto w = tauchstand::rezept (1.0f);
            w->spurenAbspracheAn = an ? 1.0f : 0.0f;
            st.s->umwelt.werte.motorWerte = w;
            st.aktiviere (0, 3);
            st.aktiviere (2, 3);
            setzeBauform (st.t(), 2, 5);
            st.t().spuren[2].gesperrt = true;
            if (weg == Weg::entwickeln)
                ASSERT_EQ (st.t().entwickleSpur (0), Tauchgang::SpurAntwort::gestartet);
            else if (weg == Weg::ersetzen)
                ASSERT_EQ (st.t().ersetzeSpur (0, 1, -1), Tauchgang::SpurAntwort::gestartet);
            else
                st.t().bestelleVorrat (0, 1);
            st.sammle();
            // The order's calls come first. A replacement chain grows three levels; only its last
            // one is placed beside the others.
            const auto aufrufe = st.ns.aufrufe();
            const std::size_t zahl = weg == Weg::ersetzen ? 3u : 1u;
            ASSERT_GE (aufrufe.size(), zahl);
            for (std::size_t i = 0; i < zahl; ++i)
                EXPECT_EQ (aufrufe[i].meiden, i + 1 == zahl && an ? 1u << 5 : 0u) << i;
        }
}

TEST (TauchgangVorrat, EintragVeraltetMitDenFormenUndStummschaltungenDerAnderen)
{
    struct Fall
    {
        const char* name;
        std::function<void (Spurstand&)> aendere;
        std::uint32_t meiden;   // the avoided forms of the order placed instead
    };
    const Fall faelle[] = {
        { "andere Form", [] (Spurstand& st) { setzeBauform (st.t(), 1, 2); }, 1u << 2 },
        { "stumm geschaltet", [] (Spurstand& st) { st.s->umwelt.werte.stummMaske = 0b10; }, 0u },
        { "Spur dazu", [] (Spurstand& st) { st.aktiviere (4, 2); setzeBauform (st.t(), 4, 6); },
          (1u << 4) | (1u << 6) },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Spurstand st;
        st.aktiviere (0, 2);
        st.aktiviere (1, 2);
        setzeBauform (st.t(), 1, 4);
        st.t().spuren[1].gesperrt = true;
        st.t().bestelleVorrat (0, 1);
        st.sammle();
        ASSERT_TRUE (st.t().vorrat.front().fertig);
        ASSERT_EQ (st.ns.aufrufe().front().meiden, 1u << 4);

        f.aendere (st);
        const auto vorher = st.ns.zahl();
        EXPECT_LT (st.t().findeVorrat (0), 0);
        ASSERT_EQ (st.t().entwickleSpur (0), Tauchgang::SpurAntwort::gestartet);
        EXPECT_TRUE (std::none_of (st.t().vorrat.begin(), st.t().vorrat.end(), [] (const auto& e) { return e.spur == 0; }));
        st.sammle();
        ASSERT_GT (st.ns.zahl(), vorher);
        EXPECT_EQ (st.ns.aufrufe()[vorher].meiden, f.meiden);
    }
}

TEST (TauchgangVorrat, VorratsLevelZweierSpurenTeilenKeineGemiedeneBauform)
{
    // The re-render thread plans with the real planner: the layer carries the planned build forms.
    tauchstand::Stand ns;
    auto wege = ns.wege();
    wege.variante = [] (const Rechenkontext&, const kvo::rek::MotorWerte& werte, const kvo::rek::QuellenSicht& quellen,
                        const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                        std::int32_t, double bpm, const juce::AudioBuffer<float>&, std::int32_t frisch,
                        std::span<const std::uint32_t> kennungen, const FertigeEbene*, std::uint32_t meiden,
                        std::int32_t oneShot) {
        FertigeEbene e;
        e.plan = kvo::rek::planeEbene (werte, static_cast<std::uint32_t> (saat), ebene,
                                       eltern.klang.getNumSamples() > 64 ? &eltern.plan : nullptr, vorschlag,
                                       std::max (static_cast<int> (quellen.size()), 1), bpm, eltern.eltern, 220.0f, frisch,
                                       kennungen, meiden, oneShot);
        e.klang = testhilfe::sinus (220.0, 48000.0, 480);
        e.teile = { e.klang };
        e.eltern = { 0 };
        return e;
    };
    Stand s (2.0f, std::move (wege));
    auto& t = *s.t;
    aufQuelle (s);
    t.pruefeRate();
    t.spurenModus = true;
    auto sammle = [&] {
        for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0)); ! t.nachrechenIds.empty() && frist.laeuft();)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            s.schritt (1.0);
        }
        ASSERT_TRUE (t.nachrechenIds.empty()) << "the re-render thread did not answer within the wait bound";
    };
    auto formen = [] (const Tauchgang::Level& l) {
        const auto& w = l.ebene->plan.bauformWahl;
        return (1u << w.bfArt[0]) | (w.bfTeile > 1 ? 1u << w.bfArt[1] : 0u);
    };
    for (int k = 0; k < 2; ++k)
        aktiviereSpur (t, k, 1);

    // The tracks take turns, each from its stock; the other one changed since its entry was made.
    int ausDemVorrat = 0;
    for (int runde = 0; runde < 16; ++runde)
    {
        SCOPED_TRACE (runde);
        const int k = runde % 2;
        t.gleicheSpurenAb();
        sammle();
        for (int i = 0; i < 10 && t.findeVorrat (k) < 0; ++i)
        {
            t.gleicheSpurenAb();
            sammle();
        }
        const auto antwort = t.entwickleSpur (k);
        ASSERT_NE (antwort, Tauchgang::SpurAntwort::verweigert);
        ausDemVorrat += antwort == Tauchgang::SpurAntwort::geaendert ? 1 : 0;
        sammle();
        ASSERT_NE (t.spuren[static_cast<std::size_t> (k)].level.ebene, nullptr);
        EXPECT_EQ (formen (t.spuren[static_cast<std::size_t> (k)].level) & formen (t.spuren[static_cast<std::size_t> (1 - k)].level), 0u)
            << "track " << k << " took forms the other track plays";
    }
    EXPECT_GE (ausDemVorrat, 8);
}
} // namespace

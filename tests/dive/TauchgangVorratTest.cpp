// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"
#include "support/Zeitgrenze.h"

#include <functional>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
/** A dive in tracks mode whose re-render thread answers every step with a layer that carries
    the step's numbers, or (still) a silent one. */
struct Spurstand
{
    // Declared before s, which is built on paths into it. Members are destroyed in reverse order,
    // so the renderer outlives the dive.
    tauchstand::Stand ns;
    // Atomic because the test thread sets it while the re-render thread reads it in the callback.
    std::atomic<bool> still { false };
    std::unique_ptr<Stand> s;

    Spurstand()
    {
        // Set before the dive exists, so no render can start without it. It captures this and is
        // valid as long as the object stays in place.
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

    // Ends the dive while ns and still, which its renders use, are alive.
    ~Spurstand() { s.reset(); }

    Tauchgang& t() { return *s->t; }

    void aktiviere (int spur, int nr) { aktiviereSpur (t(), spur, nr); }

    /** Waits for the re-render thread's results and applies them in work steps. */
    void sammle()
    {
        // Ends when no job is awaited or when the time limit is reached, and does not report
        // which; the expectations after a call have to notice a timeout. The sleep gives the
        // render thread time, and the step takes its results over on the test thread.
        for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0)); ! t().nachrechenIds.empty() && frist.laeuft();)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            s->schritt (1.0);
        }
    }

    // Counts the entries that belong to no track, marked by a negative spur, whether finished or
    // not.
    int frische() const
    {
        return static_cast<int> (std::count_if (s->t->vorrat.begin(), s->t->vorrat.end(),
                                                [] (const Tauchgang::VorratEintrag& e) { return e.spur < 0; }));
    }
};

// The stock is filled one order at a time, with tracks ahead of fresh levels. Track 1 at level 4
// gets an entry for level 5, tied by basisId to the level it continues.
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
    // One entry for the active track plus the three fresh ones.
    EXPECT_EQ (st.t().vorrat.size(), 4u);
    EXPECT_TRUE (std::all_of (st.t().vorrat.begin(), st.t().vorrat.end(), [] (const auto& e) { return e.fertig; }));
    st.t().gleicheSpurenAb();
    // A full and finished stock gives the next synchronisation nothing to order.
    EXPECT_TRUE (st.t().nachrechenIds.empty());
}

// The depth of a fresh entry follows that of the track but stays between 2 and 3: depth 1 gives 2,
// 3 stays 3 and 7 is cut to 3.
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
        // Renders for a further entry may already have come in, so the count is a lower bound and
        // the loop looks at the first ones alone. For a depth of 3 these are levels 1, 2 and 3.
        ASSERT_GE (aufrufe.size(), static_cast<std::size_t> (zahl));
        for (int w = 0; w < zahl; ++w)
            EXPECT_EQ (aufrufe[static_cast<std::size_t> (w)].nr, w + 1);
        EXPECT_TRUE (st.t().vorrat[0].fertig);
    }
}

// An entry is bound to the id of the level it continues. Activating the track again with the same
// number makes a level with another id, and that is enough to make a finished entry useless.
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
    // Forgets any job still awaited, so that the synchronisation can order at once.
    st.t().nachrechenIds.clear();
    st.t().gleicheSpurenAb();
    ASSERT_FALSE (st.t().vorrat.empty());
    EXPECT_TRUE (std::none_of (st.t().vorrat.begin(), st.t().vorrat.end(),
                               [&] (const auto& e) { return e.spur == 2 && e.basisId != neu; }));
    EXPECT_EQ (st.t().vorrat.back().spur, 2);
    EXPECT_EQ (st.t().vorrat.back().basisId, neu);
}

TEST (TauchgangVorrat, StillesErgebnisEntferntDenEintrag)
{
    Spurstand st;
    st.aktiviere (0, 2);
    st.still = true;
    st.t().gleicheSpurenAb();
    const auto id = st.t().vorrat.front().id;
    st.still = true;
    // Waits for this one entry to go instead of calling sammle, because the track is ordered again
    // after the silent result and the list of awaited jobs need not run empty.
    for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0));
         std::any_of (st.t().vorrat.begin(), st.t().vorrat.end(), [&] (const auto& e) { return e.id == id; }) && frist.laeuft();)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        st.s->schritt (1.0);
    }
    EXPECT_TRUE (std::none_of (st.t().vorrat.begin(), st.t().vorrat.end(), [&] (const auto& e) { return e.id == id; }));
    // The re-synchronisation after the result ordered the track again.
    ASSERT_FALSE (st.t().vorrat.empty());
    EXPECT_EQ (st.t().vorrat.front().spur, 0);
    // Same track but another id: this is a new order and not the rejected entry.
    EXPECT_NE (st.t().vorrat.front().id, id);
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
        // The mask and the print are set so that they can be lost: the checks at the end want
        // neither of them in the new level.
        l.muteMaske = 1;
        l.gedruckt = l.klang;
        // A locked track gets no pre-order of its own but stays active, so it still counts as
        // another track whose forms are avoided.
        st.t().spuren[3].gesperrt = true;
    };
    Spurstand direkt, vorrat;
    vorbereiten (direkt);
    vorbereiten (vorrat);

    // Without a stock entry the request starts a job, and the level changes when sammle applies
    // the result. On the other stand the finished entry is swapped in at once, hence the answer
    // geaendert there.
    ASSERT_EQ (direkt.t().entwickleSpur (0), Tauchgang::SpurAntwort::gestartet);
    direkt.sammle();
    vorrat.t().gleicheSpurenAb();
    vorrat.sammle();
    ASSERT_EQ (vorrat.t().entwickleSpur (0), Tauchgang::SpurAntwort::geaendert);

    const auto& a = direkt.t().spuren[0].level;
    const auto& b = vorrat.t().spuren[0].level;
    // The first render on each stand is the one for track 0, so the two calls are the same job
    // reached by two routes. Seed and avoided forms must agree, or taking a level from the stock
    // would change the sound.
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
    // The length the render callback produces, so the level really plays the rendered sound.
    EXPECT_EQ (a.klang->getNumSamples(), 480);
}

// A lock keeps a track from being developed but not from being replaced. A track that waits
// refuses both requests, and while some other job is awaited both are queued.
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
        // Copied before the request, to show that a refused or queued one leaves the awaited jobs
        // alone.
        const auto ids = st.t().nachrechenIds;
        const auto antwort = f.ersetzen ? st.t().ersetzeSpur (1, 1, -1) : st.t().entwickleSpur (1);
        EXPECT_EQ (antwort, f.antwort);
        const auto& sp = st.t().spuren[1];
        if (f.antwort == A::gestartet)
        {
            EXPECT_TRUE (sp.wartet);
            EXPECT_EQ (st.t().nachrechenIds, std::vector<std::int32_t> { sp.erwartetId });
            EXPECT_EQ (sp.erwartetErsetzt, f.ersetzen);
            // Developing goes from level 4 to 5, while a replacement starts anew and is computed
            // up to level 3.
            EXPECT_EQ (sp.erwartetNr, f.ersetzen ? 3 : 5);
        }
        else
        {
            EXPECT_EQ (st.t().nachrechenIds, ids);
        }
        // A queued request leaves one command behind; a refused or started one leaves none.
        EXPECT_EQ (st.t().spurBefehle.size(), f.antwort == A::eingereiht ? 1u : 0u);
    }
}

TEST (TauchgangVorrat, ErsetzenNimmtDenFertigenFrischenEintragUndDasErgebnisKommtAn)
{
    Spurstand st;
    st.aktiviere (1, 4);
    // The last argument, 2, is what the renders must report as oneShot. The awaited id is noted
    // because the finished level has to carry it.
    ASSERT_EQ (st.t().ersetzeSpur (1, 1, 2), Tauchgang::SpurAntwort::gestartet);
    const auto id = st.t().spuren[1].erwartetId;
    // The clock stands still: after 1.2 s the stock would re-synchronise and order fresh levels.
    // The step that takes the result orders the track's next stock level at once; its renders
    // may come in before the check, so only the renders made before that step are looked at.
    std::vector<tauchstand::Aufruf> vorher;
    for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (10000.0)); st.t().spuren[1].wartet && frist.laeuft();)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        // Overwritten in each round, so after the loop it holds the renders known just before the
        // step that took the result.
        vorher = st.ns.aufrufe();
        st.s->schritt();
    }
    const auto& sp = st.t().spuren[1];
    EXPECT_FALSE (sp.wartet);
    EXPECT_EQ (sp.level.id, id);
    EXPECT_EQ (sp.level.nr, 3);
    // A replacement is a new beginning: the step count restarts at 0, and the source is that of
    // the dive's first level.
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
    // Runs while the dive is still busy taking over a result, so the stock is changed from within
    // that very step. The dive's own lists must be consistent before it announces.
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
    // Track 2 has a finished entry by now, so the answer is geaendert and level 2 becomes 3
    // without waiting.
    ASSERT_EQ (st.t().entwickleSpur (2), Tauchgang::SpurAntwort::geaendert);
    EXPECT_EQ (st.t().spuren[2].level.nr, 3);
}

TEST (TauchgangVorrat, StoppBeendetDasWartenDerSpuren)
{
    Spurstand st;
    st.aktiviere (1, 4);
    st.aktiviere (2, 4);
    ASSERT_EQ (st.t().entwickleSpur (1), Tauchgang::SpurAntwort::gestartet);
    // Just one job is awaited at a time, so the second track's request goes into the queue.
    ASSERT_EQ (st.t().entwickleSpur (2), Tauchgang::SpurAntwort::eingereiht);
    // A fresh entry made by hand, with an id that no job will answer.
    Tauchgang::VorratEintrag offen;
    offen.id = 77;
    offen.spur = -1;
    st.t().vorrat.push_back (offen);
    st.t().stoppeNachrechnung();
    // Stopping has to clear the waiting as well as the jobs: a track left with wartet set would
    // refuse further development. The last expectation proves that it accepts a request again.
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
    // One millisecond short of the limit: nothing is ordered, and the due flag stays set so that a
    // later check can catch up. The extra 1.0 further down reaches 1200, which already counts as
    // late enough.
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
        // Set to 0 so that the 2 cores kept free after a recent change can be told apart from the
        // setting.
        w->hintergrundKerneFrei = 0.0f;
        st.s->umwelt.werte.motorWerte = w;
        st.aktiviere (0, 2);
        st.t().merkeSpurAenderung();
        // From 1200 ms after the change the setting applies again.
        if (! kuerzlich)
            st.s->zeit += 1200.0;
        st.t().gleicheSpurenAb();
        st.sammle();
        const auto aufrufe = st.ns.aufrufe();
        ASSERT_FALSE (aufrufe.empty());
        // The first render belongs to the order placed above. sammle moves the clock on, so later
        // renders are not looked at.
        EXPECT_EQ (aufrufe.front().kerneFrei, kuerzlich ? 2.0f : 0.0f);
    }
}
} // namespace

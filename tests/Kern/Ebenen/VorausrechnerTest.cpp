// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Vorausrechner.h"
#include "Kern/Ebenen/KernReserve.h"
#include "Kern/Ebenen/Rechenstand.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <limits>
#include <stdexcept>

using kvo::rek::EbenenErgebnis;
using kvo::rek::FertigeEbene;
using kvo::rek::Rechenkontext;
using kvo::rek::Vorausrechner;
using namespace rechenstand;

namespace
{
// Hands the job over and lets the thread run it to its end.
void rechneAus (Vorausrechner& r, std::shared_ptr<const Vorausrechner::Auftrag> j)
{
    // The thread ends by itself once the job is done; the wait of 10 s just keeps a hang from
    // blocking the test run. A failing ASSERT leaves this helper alone and not the test that
    // called it, so the caller's next lines still run.
    ASSERT_TRUE (r.uebernimm (std::move (j)));
    ASSERT_TRUE (r.waitForThreadToExit (10000));
}

std::vector<int> vorschlaegeVon (const std::vector<FertigeEbene>& ebenen)
{
    // Keeps the order of the list. The numbers show which variants survived and whether they stand
    // in their own order, however their threads finished.
    std::vector<int> v;
    for (const auto& e : ebenen)
        v.push_back (e.plan.vorschlag);
    return v;
}
} // namespace

TEST (VorausrechnerZustand, NeuIstLeerUndUngestartet)
{
    // Declared before the Vorausrechner here and in the other tests, so it is destroyed after it:
    // a thread that is still computing calls into the functions and the call list held by Stand.
    Stand stand;
    auto r = stand.rechner();
    EXPECT_EQ (r->getThreadName(), "VORNA Vorausrechner");
    EXPECT_FALSE (r->isThreadRunning());
    EXPECT_FALSE (r->istFertig());
    EXPECT_FALSE (r->istBeschaeftigt());
    EXPECT_EQ (r->besterIndex(), 0);
    EXPECT_TRUE (r->varianten().empty());
    EXPECT_EQ (r->aktuellerAuftrag(), nullptr);
    EXPECT_FALSE (r->arbeitsKontext().aufThread);
    EXPECT_EQ (r->arbeitsKontext().rate, 48000.0);

    // Without a job nothing is computed and the default layer comes back.
    const auto e = r->nimmErgebnis();
    EXPECT_EQ (e.plan, kvo::rek::EbenenPlan {});
    EXPECT_EQ (e.klang.getNumSamples(), 0);
    EXPECT_TRUE (stand.aufrufe().empty());
}

TEST (VorausrechnerZustand, HardwareFaedenLassenSichEinsetzen)
{
    Stand stand;
    EXPECT_EQ (stand.rechner (1)->arbeitsKontext().faedenZahl(), 1);
    EXPECT_EQ (stand.rechner (8)->arbeitsKontext().faedenZahl(), 8);
    // 0 means the machine's own count. hardware_concurrency may itself return 0 when it can't
    // tell, hence the lower limit of 1.
    EXPECT_EQ (stand.rechner (0)->arbeitsKontext().faedenZahl(),
               std::max (1, static_cast<int> (std::thread::hardware_concurrency())));
}

// The list is walked with plain comparisons, which are false for NaN. A NaN penalty therefore
// never displaces the best so far, and one in first place is never displaced, not even by -1.
// Otherwise the smaller penalty wins, whatever its quality: 1.0 with quality 0 beats 2.0 with
// quality 9.
TEST (VorausrechnerAuswahl, NiedrigsteStrafeDannHoechsteGuete)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Fall
    {
        const char* was;
        // First the penalty, then the quality, which only decides between equal penalties.
        std::vector<std::pair<float, float>> strafeGuete;
        int bester;
    };
    const Fall faelle[] = {
        { "leer", {}, 0 },
        { "eine", { { 5.0f, 0.0f } }, 0 },
        { "volles Patt: die erste", { { 1.0f, 0.3f }, { 1.0f, 0.3f } }, 0 },
        { "kleinere Strafe", { { 2.0f, 9.0f }, { 1.0f, 0.0f }, { 1.5f, 0.0f } }, 1 },
        { "gleiche Strafe: hoehere Guete", { { 1.0f, 0.2f }, { 1.0f, 0.5f } }, 1 },
        { "gleiche Strafe: niedrigere Guete bleibt draussen", { { 1.0f, 0.5f }, { 1.0f, 0.2f } }, 0 },
        { "NaN ersetzt nie", { { 1.0f, 0.0f }, { nan, 9.0f }, { 2.0f, 0.0f } }, 0 },
        { "NaN wird nie ersetzt", { { nan, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 1.0f } }, 0 },
        { "nach NaN geht es weiter", { { 3.0f, 0.0f }, { nan, 0.0f }, { 2.0f, 0.0f } }, 2 },
    };
    for (const auto& f : faelle)
    {
        std::vector<EbenenErgebnis> liste;
        for (const auto& [s, g] : f.strafeGuete)
        {
            liste.emplace_back();
            liste.back().strafe = s;
            liste.back().guete = g;
        }
        // An empty list also gives 0, so the index alone doesn't say that there is a variant; the
        // list's size has to be looked at as well.
        EXPECT_EQ (Vorausrechner::waehle (liste), f.bester) << f.was;
    }
}

// The wish for variants is brought into the range 1 to 4: 7 becomes 4, 2.5 becomes 3, and 0.4, -3
// and NaN become 1. nurEine overrides it, so 3 gives one variant there. nurSieger changes the way
// they are computed, not their number.
TEST (VorausrechnerVarianten, ZahlUndArgumenteNachRezept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Fall
    {
        float vorschlaege;
        bool nurEine;
        bool nurSieger;
        bool mitKennungen;
        int varianten;
    };
    const Fall faelle[] = {
        { 7.0f, false, true, true, 4 },   { 3.0f, true, true, false, 1 },  { 0.4f, false, true, true, 1 },
        { 2.5f, false, true, false, 3 },  { 7.0f, false, false, true, 4 }, { 2.5f, false, false, false, 3 },
        { -3.0f, false, true, true, 1 },  { nan, false, false, true, 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << "vorschlaege " << f.vorschlaege << (f.nurEine ? " nurEine" : "")
                                         << (f.nurSieger ? " nurSieger" : ""));
        Stand stand;
        // Penalties fall with the variant number, so the last variant wins.
        stand.rechnung = [] (const Rechenkontext&, int v) { return markierteEbene (v, 100.0f - static_cast<float> (v)); };
        auto r = stand.rechner();
        auto j = auftrag (f.vorschlaege, f.nurEine, f.nurSieger);
        // The job may be changed up to the handover; from then on the thread reads the same
        // object.
        if (f.mitKennungen)
            j->kennungen = { 11u, 22u, 33u };
        rechneAus (*r, j);

        ASSERT_TRUE (r->istFertig());
        const auto aufrufe = stand.aufrufe();
        // Each recorded call has a letter for the way it took: 'v' computes a variant whose rescue
        // is left for later, 'u' is used when no separate rescue follows, 'r' is that rescue.
        const char weg = f.nurSieger ? 'v' : 'u';
        ASSERT_EQ (stand.zahl (weg), static_cast<std::size_t> (f.varianten));
        // The variants run side by side: their calls come in any order.
        auto varianten = aufrufe;
        // Cuts off the rescue call, which can only come after the variants. What remains is sorted
        // by number, so that entry i belongs to variant i.
        varianten.resize (static_cast<std::size_t> (f.varianten));
        std::sort (varianten.begin(), varianten.end(),
                   [] (const Aufruf& a, const Aufruf& b) { return a.vorschlag < b.vorschlag; });
        for (int i = 0; i < f.varianten; ++i)
        {
            const auto& a = varianten[static_cast<std::size_t> (i)];
            EXPECT_EQ (a.weg, weg);
            // Variants share seed and layer and differ in this number alone, which counts up from
            // saatVersatz.
            EXPECT_EQ (a.vorschlag, j->saatVersatz + i);
            EXPECT_EQ (a.saat, j->saat);
            EXPECT_EQ (a.ebene, j->ebene);
            EXPECT_EQ (a.frischeKopien, 0);
            EXPECT_EQ (a.kennungen, j->kennungen.size());
            EXPECT_FALSE (a.mitVorgabe);
            EXPECT_EQ (a.meiden, 0u);
            EXPECT_EQ (a.oneShot, -1);
            // Holds for helper threads too: a variant computed beside the others still counts as
            // background work.
            EXPECT_TRUE (a.aufThread);
        }
        EXPECT_EQ (r->varianten().size(), static_cast<std::size_t> (f.varianten));
        // The penalty is 100 minus the number, so with four variants it falls from 90 to 87 and
        // index 3 wins.
        EXPECT_EQ (r->besterIndex(), f.varianten - 1);

        // The winner alone is rescued afterwards when the recipe says so, with its own number.
        ASSERT_EQ (stand.zahl ('r'), f.nurSieger ? 1u : 0u);
        if (f.nurSieger)
        {
            EXPECT_EQ (aufrufe.back().weg, 'r');
            EXPECT_EQ (aufrufe.back().vorschlag, j->saatVersatz + f.varianten - 1);
            EXPECT_EQ (aufrufe.back().eingang.plan.vorschlag, j->saatVersatz + f.varianten - 1);
        }
    }
}

// The winner is chosen first and rescued afterwards. If the rescue throws or is stopped, the job
// still counts as finished and the winner stays in the list unrescued, with its old penalty. The
// other variants are not touched in either case.
TEST (VorausrechnerRettung, NurDerSiegerWirdErsetzt)
{
    struct Fall
    {
        const char* was;
        int rettungsArt; // 0 returns a rescued layer, 1 throws, 2 hears the stop request
        bool gerettet;
    };
    const Fall faelle[] = {
        { "gerettet", 0, true },
        { "Rettung wirft: der Sieger bleibt", 1, false },
        { "Rettung angehalten: der Sieger bleibt", 2, false },
    };
    // Three variants, or the one of a held EVOLVE, whose rescue the step can start beside it.
    for (const bool nurEine : { false, true })
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (std::string (f.was) + (nurEine ? ", eine Variante" : ", drei Varianten"));
        Stand stand;
        // Indexed by number minus 10, since the jobs count from 10. Of three variants number 11
        // wins with 1.0; alone, number 10 wins with 3.0.
        const float strafen[] = { 3.0f, 1.0f, 2.0f };
        stand.rechnung = [&] (const Rechenkontext&, int v) { return markierteEbene (v, strafen[v - 10]); };
        // The functions are set up before the Vorausrechner exists, so they capture this pointer
        // by reference. It has to be filled before the job is handed over.
        Vorausrechner* roh = nullptr;
        stand.rettung = [&] (const Rechenkontext& k, int, FertigeEbene e) {
            if (f.rettungsArt == 1)
                throw std::runtime_error ("kaputt");
            if (f.rettungsArt == 2)
            {
                // Sets the stop and then asks for it, as a listening rescue would. The function
                // still goes on and returns a layer marked as rescued with penalty 0.5, and that
                // layer must be dropped.
                roh->signalThreadShouldExit();
                k.sollHalten();
            }
            e.gerettet = true;
            e.ergebnis.strafe = 0.5f;
            return e;
        };
        auto r = stand.rechner();
        roh = r.get();
        rechneAus (*r, auftrag (3.0f, nurEine, true));

        ASSERT_TRUE (r->istFertig());
        const int zahl = nurEine ? 1 : 3, sieger = nurEine ? 0 : 1;
        ASSERT_EQ (r->varianten().size(), static_cast<std::size_t> (zahl));
        EXPECT_EQ (r->besterIndex(), sieger);
        const auto vorschlaege = nurEine ? std::vector<int> { 10 } : std::vector<int> { 10, 11, 12 };
        EXPECT_EQ (vorschlaegeVon (r->varianten()), vorschlaege);
        for (int i = 0; i < zahl; ++i)
            EXPECT_EQ (r->varianten()[static_cast<std::size_t> (i)].gerettet, f.gerettet && i == sieger);
        // Reads the penalty from the layer handed out: 0.5 after a rescue, else the winner's own,
        // 1.0 of three variants or 3.0 of one.
        EXPECT_EQ (r->nimmErgebnis().ergebnis.strafe, f.gerettet ? 0.5f : strafen[sieger]);
    }
}

// What counts is the unbroken run of variants taken into the list before the stop. One that heard
// the request is dropped even though it returns a layer, because it may be incomplete. With at
// least one variant in the list the job is finished; with none it is not.
TEST (VorausrechnerHalt, AbbruchZwischenDenVarianten)
{
    struct Fall
    {
        const char* was;
        int haltBei;        // the variant (1-based) with which the stop request comes
        bool lauscht;       // false: it comes once that variant is in the list; true: during it, and it hears it
        std::vector<int> uebrig;
        bool fertig;
    };
    const Fall faelle[] = {
        { "nach der zweiten von vier", 2, false, { 10, 11 }, true },
        { "die zweite hoert den Halt: sie faellt weg", 2, true, { 10 }, true },
        { "die erste hoert den Halt: nichts fertig", 1, true, {}, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        Stand stand;
        Vorausrechner* roh = nullptr;
        std::atomic<int> genommen { 0 };
        // The second variant is the better one. One that hears the request comes to it only once
        // the variants before it are in the list, as if they had run one after the other.
        stand.rechnung = [&] (const Rechenkontext& k, int v) {
            // Numbers start at 10, so 10 becomes 1, to match haltBei.
            const int nummer = v - 9;
            if (f.lauscht && nummer == f.haltBei)
            {
                // Variants run side by side, so without this wait the stop could come before the
                // earlier ones are in the list, and the expected list would depend on timing.
                EXPECT_TRUE (warteBis ([&] { return genommen.load() >= nummer - 1; })) << "vorige Varianten genommen";
                roh->signalThreadShouldExit();
                EXPECT_TRUE (k.sollHalten());
            }
            return markierteEbene (v, v == 11 ? 1.0f : 2.0f);
        };
        // The callback gets the index of a variant as soon as it is in the list. With index 1 two
        // are taken, hence i + 1. In the case that doesn't listen, the stop comes exactly here,
        // before the third is taken.
        auto r = stand.rechner (8, [&] (int i) {
            genommen = i + 1;
            if (! f.lauscht && i + 1 == f.haltBei)
                roh->signalThreadShouldExit();
        });
        roh = r.get();
        rechneAus (*r, auftrag (4.0f, false, true));

        // Variants after the request may have started beside the others; none of them counts.
        EXPECT_GE (stand.zahl ('v'), static_cast<std::size_t> (f.haltBei));
        EXPECT_LE (stand.zahl ('v'), 4u);
        EXPECT_EQ (stand.zahl ('r'), 0u); // no rescue once asked to stop
        EXPECT_EQ (r->istFertig(), f.fertig);
        EXPECT_EQ (vorschlaegeVon (r->varianten()), f.uebrig);
        if (f.uebrig.size() == 2)
        {
            // Variant 11 has penalty 1.0 against 2.0 for variant 10, so the choice is still made
            // among what was kept after a stop.
            EXPECT_EQ (r->besterIndex(), 1);
        }
    }
}

TEST (VorausrechnerVarianten, NebeneinanderUndInIhrerReihenfolge)
{
    struct Fall
    {
        const char* was;
        int belegt;             // background threads other renders hold already
        bool nebeneinander;
    };
    // Eight hardware threads less the two the recipe keeps free: six for background work.
    const Fall faelle[] = {
        { "Faeden frei: alle vier zugleich", 0, true },
        { "alle Faeden belegt: eine nach der anderen", 6, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        // With 6 already taken, 8 - 2 - 6 = 0 threads are left and the variants have to run one
        // after the other on the job's thread.
        kvo::rek::KernReserve::belegt() = f.belegt;
        Stand stand;
        std::atomic<int> begonnen { 0 };
        std::atomic<bool> alleZugleich { true };
        // Each variant waits for the others to start; the first ends last.
        stand.rechnung = [&] (const Rechenkontext&, int v) {
            ++begonnen;
            // In the other case a variant starts only when the one before it has ended, so waiting
            // here for all four would run into the time limit.
            if (f.nebeneinander)
            {
                if (! warteBis ([&] { return begonnen.load() == 4; }))
                    alleZugleich = false;
                // Variant 10 sleeps 15 ms, 11 sleeps 10, 12 sleeps 5 and 13 not at all. They end
                // roughly in reverse, yet must be taken in the order 0 to 3.
                std::this_thread::sleep_for (std::chrono::milliseconds (5 * (13 - v)));
            }
            // The remainders of 10 to 13 by 3 are 1, 2, 0 and 1, which gives the penalties 9, 8,
            // 10 and 9.
            return markierteEbene (v, 10.0f - static_cast<float> (v % 3));
        };
        std::vector<int> reihenfolge;
        // Appends without a lock, which relies on the callback coming for one variant at a time.
        // The list is read after the thread has ended.
        auto r = stand.rechner (8, [&] (int i) { reihenfolge.push_back (i); });
        rechneAus (*r, auftrag (4.0f, false, false));
        EXPECT_EQ (kvo::rek::KernReserve::belegt().load(), f.belegt); // every thread given back
        // The counter belongs to the whole process: left at 6, it would take the free threads from
        // the tests that follow.
        kvo::rek::KernReserve::belegt() = 0;

        EXPECT_TRUE (alleZugleich.load()) << "vier Varianten zugleich begonnen";
        EXPECT_EQ (reihenfolge, (std::vector<int> { 0, 1, 2, 3 }));
        EXPECT_EQ (vorschlaegeVon (r->varianten()), (std::vector<int> { 10, 11, 12, 13 }));
        EXPECT_EQ (r->besterIndex(), 1); // variant 11 has the lowest penalty
        std::set<std::thread::id> faeden;
        for (const auto& a : stand.aufrufe())
            faeden.insert (a.faden);
        // More than one thread id must show up when threads are free, and exactly one when all are
        // taken.
        EXPECT_EQ (faeden.size() > 1, f.nebeneinander);
    }
}

TEST (VorausrechnerHalt, VorDerErstenVarianteBleibtAllesWieEsWar)
{
    Stand stand;
    auto r = stand.rechner();
    rechneAus (*r, auftrag (2.0f, false));
    ASSERT_TRUE (r->istFertig());
    const auto vorher = stand.aufrufe().size();
    const auto varianten = vorschlaegeVon (r->varianten());

    // A step on the thread's behalf after the stop request computes nothing.
    r->signalThreadShouldExit();
    // JUCE keeps the exit flag until the thread is started again, so this call on the test's own
    // thread sees the request at once. The finished variants must survive it.
    r->arbeite (true);
    EXPECT_EQ (stand.aufrufe().size(), vorher);
    EXPECT_EQ (vorschlaegeVon (r->varianten()), varianten);

    ASSERT_TRUE (r->leeren());
    r->arbeite (true);
    EXPECT_EQ (stand.aufrufe().size(), vorher);
    EXPECT_FALSE (r->istFertig());
    EXPECT_TRUE (r->varianten().empty());
}

// An exception costs only the variant that threw; the others keep their order. A job whose
// variants all threw still counts as finished, with an empty list, so that taking the result gives
// the default layer instead of computing the failing variants again.
TEST (VorausrechnerFehler, WerfendeVariantenFallenWeg)
{
    struct Fall
    {
        const char* was;
        std::vector<bool> wirft;
        std::vector<int> uebrig;
    };
    const Fall faelle[] = {
        { "alle werfen", { true, true, true }, {} },
        { "die mittlere wirft", { false, true, false }, { 10, 12 } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        Stand stand;
        stand.rechnung = [&] (const Rechenkontext&, int v) -> FertigeEbene {
            if (f.wirft[static_cast<std::size_t> (v - 10)])
                throw std::runtime_error ("kaputt");
            return markierteEbene (v, 1.0f);
        };
        auto r = stand.rechner();
        rechneAus (*r, auftrag (3.0f, false, false));

        EXPECT_TRUE (r->istFertig());
        EXPECT_EQ (vorschlaegeVon (r->varianten()), f.uebrig);
        const auto e = r->nimmErgebnis();
        // Variants 10 and 12 have the same penalty, so the first of them is handed out.
        EXPECT_EQ (e.plan.vorschlag, f.uebrig.empty() ? kvo::rek::EbenenPlan {}.vorschlag : 10);
        EXPECT_EQ (stand.zahl ('u'), 3u); // nothing was computed again
    }
}

// With empty Rechenwege no variant can come about, but the job still has to run to its end:
// finished, no variants, and a default layer without channels.
TEST (VorausrechnerFehler, OhneRechenwegeLebtDerProzess)
{
    auto r = Vorausrechner::erzeuge (Vorausrechner::Rechenwege {});
    ASSERT_TRUE (r->uebernimm (auftrag (2.0f, false)));
    ASSERT_TRUE (r->waitForThreadToExit (10000));
    EXPECT_TRUE (r->istFertig());
    EXPECT_TRUE (r->varianten().empty());
    EXPECT_EQ (r->nimmErgebnis().klang.getNumChannels(), 0);
}

// The variant never asks for the stop, so it can't be ended early. leeren waits about two seconds,
// gives up with false and leaves the thread running. The destructor has no such limit and waits
// for the end, since the thread still uses the variables of this test.
TEST (VorausrechnerStopp, TaubeVarianteWirdAbgewartetNieGetoetet)
{
    Stand stand;
    std::atomic<bool> begonnen { false }, beendet { false };
    stand.rechnung = [&] (const Rechenkontext&, int v) {
        begonnen = true;
        // Longer than the two seconds leeren waits, which leaves about half a second to see the
        // thread still at work.
        std::this_thread::sleep_for (std::chrono::milliseconds (2500));
        beendet = true;
        return markierteEbene (v);
    };
    auto r = stand.rechner();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE (r->uebernimm (auftrag (1.0f, true)));
    ASSERT_TRUE (warteBis ([&] { return begonnen.load(); }));

    const auto tLeeren = std::chrono::steady_clock::now();
    EXPECT_FALSE (r->leeren());
    EXPECT_GE (msSeit (tLeeren), 1990.0);
    EXPECT_FALSE (beendet.load());
    EXPECT_TRUE (r->isThreadRunning());

    r.reset();
    EXPECT_TRUE (beendet.load());
    EXPECT_GE (msSeit (t0), 2500.0);
}

// The counterpart to the deaf variant: it asks for the stop every millisecond, so the destructor's
// request ends it almost at once. The loop is bounded at 20000 turns, so that a lost request makes
// the test fail and not hang.
TEST (VorausrechnerStopp, LauschendeVarianteEndetSofort)
{
    Stand stand;
    std::atomic<bool> begonnen { false };
    stand.rechnung = [&] (const Rechenkontext& k, int v) {
        begonnen = true;
        for (int i = 0; i < 20000 && ! k.sollHalten(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return markierteEbene (v);
    };
    auto r = stand.rechner();
    ASSERT_TRUE (r->uebernimm (auftrag (4.0f, false)));
    ASSERT_TRUE (warteBis ([&] { return begonnen.load(); }));
    const auto t0 = std::chrono::steady_clock::now();
    r.reset();
    // A hang, not a speed: without the stop request the variant runs 20 s.
    EXPECT_LT (msSeit (t0), testhilfe::warteGrenzeMs (500.0)) << "the end of a listening variant";
}

// Taking the result early stops the thread's work and computes the job on the caller's thread. The
// variant returns number -1 on the thread and its real number on the caller's, so the 10 in the
// result shows which of the two was handed out.
TEST (VorausrechnerErgebnis, VorDemEndeRechnetDerAufrufer)
{
    Stand stand;
    std::atomic<bool> begonnen { false };
    // On the thread it waits for the stop request; on the caller's thread it returns at once.
    stand.rechnung = [&] (const Rechenkontext& k, int v) {
        if (k.aufThread)
        {
            begonnen = true;
            while (! k.sollHalten())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            return markierteEbene (-1);
        }
        return markierteEbene (v, 0.0f, 7.0f);
    };
    auto r = stand.rechner();
    ASSERT_TRUE (r->uebernimm (auftrag (1.0f, true)));
    ASSERT_TRUE (warteBis ([&] { return begonnen.load(); }));

    const auto e = r->nimmErgebnis();
    EXPECT_EQ (e.plan.vorschlag, 10);
    EXPECT_EQ (e.ergebnis.guete, 7.0f);
    EXPECT_FALSE (r->isThreadRunning());
    const auto aufrufe = stand.aufrufe();
    // At least the interrupted call on the thread and the caller's own, in this order; the checks
    // below read the first and the last.
    ASSERT_GE (aufrufe.size(), 2u);
    EXPECT_TRUE (aufrufe[0].aufThread);
    EXPECT_FALSE (aufrufe.back().aufThread);
    EXPECT_EQ (aufrufe.back().faden, std::this_thread::get_id());

    // Finished now: a second call hands out a copy without computing.
    const auto zahl = stand.aufrufe().size();
    EXPECT_EQ (r->nimmErgebnis().plan.vorschlag, 10);
    EXPECT_EQ (stand.aufrufe().size(), zahl);
}

// Only one step works on a job at a time. A second one that finds it busy returns without waiting
// and without computing, which the unchanged single call shows.
TEST (VorausrechnerErgebnis, ZweiterSchrittWaehrendEinesLaufendenKehrtSofortZurueck)
{
    Stand stand;
    std::atomic<bool> begonnen { false }, weiter { false };
    stand.rechnung = [&] (const Rechenkontext&, int v) {
        begonnen = true;
        while (! weiter)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return markierteEbene (v);
    };
    auto r = stand.rechner();
    ASSERT_TRUE (r->uebernimm (auftrag (1.0f, true)));
    ASSERT_TRUE (warteBis ([&] { return begonnen.load(); }));
    EXPECT_TRUE (r->istBeschaeftigt());

    const auto t0 = std::chrono::steady_clock::now();
    r->arbeite (false);
    // The running one never ends by itself: a step that waited for it would not come back.
    EXPECT_LT (msSeit (t0), testhilfe::warteGrenzeMs (100.0)) << "the second step's return";
    EXPECT_EQ (stand.aufrufe().size(), 1u);

    // The running variant waits for this flag alone; without it the wait below would time out.
    weiter = true;
    ASSERT_TRUE (r->waitForThreadToExit (10000));
    EXPECT_TRUE (r->istFertig());
    EXPECT_EQ (r->varianten().size(), 1u);
}

// A new rate makes the computed layers useless but not the job, so the results go and the same job
// object stays. Zero, negative and NaN rates fall back to 48000.
TEST (VorausrechnerErgebnis, SetRateVerwirftErgebnisseUndBehaeltDenAuftrag)
{
    struct Fall
    {
        double rate, erwartet;
    };
    const Fall faelle[] = { { 44100.0, 44100.0 }, { 0.0, 48000.0 }, { -5.0, 48000.0 },
                            { std::numeric_limits<double>::quiet_NaN(), 48000.0 }, { 96000.0, 96000.0 } };
    Stand stand;
    auto r = stand.rechner();
    const auto j = auftrag (2.0f, false);
    rechneAus (*r, j);
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.rate);
        // Makes sure that there is a finished result to discard: from the thread in the first
        // round, from the end of the round before in the later ones. The calls are counted after
        // it, so it can't be mistaken for the new computation.
        ASSERT_TRUE (r->nimmErgebnis().plan.vorschlag >= 10);
        const auto vorher = stand.aufrufe().size();
        EXPECT_TRUE (r->setRate (f.rate));
        EXPECT_EQ (r->arbeitsKontext().rate, f.erwartet);
        EXPECT_FALSE (r->istFertig());
        EXPECT_TRUE (r->varianten().empty());
        EXPECT_EQ (r->besterIndex(), 0);
        EXPECT_EQ (r->aktuellerAuftrag(), j);

        // The kept job is computed again on the caller's thread.
        EXPECT_EQ (r->nimmErgebnis().plan.vorschlag, 10);
        EXPECT_GT (stand.aufrufe().size(), vorher);
        EXPECT_FALSE (stand.aufrufe().back().aufThread);
    }
}

TEST (VorausrechnerErgebnis, UebergabeErsetztAuftragUndStartetNeu)
{
    Stand stand;
    auto r = stand.rechner();
    rechneAus (*r, auftrag (1.0f, true));
    auto zweiter = auftrag (1.0f, true);
    // Another starting number tells the two jobs apart: a list of just 40 shows that nothing of
    // the first job, which began at 10, is left over.
    zweiter->saatVersatz = 40;
    rechneAus (*r, zweiter);
    EXPECT_EQ (r->aktuellerAuftrag(), zweiter);
    EXPECT_EQ (vorschlaegeVon (r->varianten()), std::vector<int> { 40 });
    // One call for each job, so the handover didn't compute the first one again.
    EXPECT_EQ (stand.zahl ('v'), 2u);
}

// Without given Rechenwege the real planner is used, even for a silent one-shot. The negative seed
// has to arrive as its unsigned 32-bit value: -5 becomes 4294967291.
TEST (VorausrechnerZustand, StandardwegeReichenDenAuftragAnDenPlaner)
{
    auto r = Vorausrechner::erzeuge();
    auto j = std::make_shared<Vorausrechner::Auftrag>();
    j->saat = -5;
    j->ebene = 2;
    j->saatVersatz = 1;
    juce::AudioBuffer<float> still (2, 4800);
    // JUCE leaves the samples of a new buffer uninitialised, so silence has to be written.
    still.clear();
    j->quellen.push_back (std::make_shared<const juce::AudioBuffer<float>> (std::move (still)));
    j->kennungen = { 77u };
    ASSERT_TRUE (r->uebernimm (j));
    // Called right after the handover. Whether the thread is done by then or the caller computes
    // itself, the plan must hold the same values.
    const auto e = r->nimmErgebnis();
    EXPECT_EQ (e.plan.ebene, 2);
    EXPECT_EQ (e.plan.saat, static_cast<std::uint32_t> (-5));
    EXPECT_EQ (e.plan.vorschlag, 1);
    ASSERT_FALSE (e.plan.kopien.empty());
    // Identifiers and one-shots belong together by slot, so a copy that reads slot 0 directly must
    // carry 77. Copies with another source are left out.
    for (const auto& k : e.plan.kopien)
        if (k.quelle == 0 && k.quellePlatz == 0)
        {
            EXPECT_EQ (k.quelleKennung, 77u);
        }
}

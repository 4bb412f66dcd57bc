// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Nachrechner.h"
#include "dive/Tauchstand.h"
#include "dive/Teilmischung.h"

#include "support/FadenAbbrueche.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using kvo::rek::EbenenErgebnis;
using namespace tauchstand;

namespace
{
using rechenstand::msSeit;
using testhilfe::fadenAbbrueche;

// Drives Nachrechner with a scripted calculation, rescue and clock from Stand, so thread behaviour
// and choices can be checked without real rendering. A job is a chain of steps; each step
// calculates one or more variants, may pass them through the rescue, picks one, and hands it on as
// the parent of the next step. Stand records the arguments of each calculation, and sammle fetches
// the finished steps. Because the calculation runs on the worker thread, the tests wait for a
// state before they act on it.
std::vector<int> vorschlaegeDerAufrufe (const Stand& stand)
{
    std::vector<int> v;
    for (const auto& a : stand.aufrufe())
        v.push_back (a.vorschlag);
    return v;
}
} // namespace

TEST (NachrechnerFaden, RuhtBisZumErstenAuftrag)
{
    Stand stand;
    auto n = stand.nachrechner();
    EXPECT_EQ (n->getThreadName(), "VORNA Nachrechner");
    EXPECT_EQ (n->gesetzteRate(), 48000.0);
    EXPECT_EQ (n->arbeitsKontext().rate, 48000.0);
    // Gives a thread started too early the time to show itself.
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_FALSE (n->isThreadRunning());

    // A job without engine values is still calculated. The helper numbers the step ids from 100
    // and gives the job number 7 unless told otherwise, which the checks below rely on.
    n->stelleEin (auftrag (1, nullptr));
    const auto ergebnisse = sammle (*n, 1);
    ASSERT_EQ (ergebnisse.size(), 1u);
    // The thread stays alive after its job and waits for the next one.
    EXPECT_TRUE (n->isThreadRunning());
    EXPECT_EQ (ergebnisse[0].id, 100);
    EXPECT_EQ (ergebnisse[0].auftrag, 7);
    // Without a start layer the first step grows from a default layer.
    EXPECT_EQ (stand.aufrufe().at (0).eltern.plan, kvo::rek::EbenenPlan {});
    EXPECT_TRUE (stand.aufrufe().at (0).aufThread);
}

TEST (NachrechnerFaden, WartenderFadenBeginntSofort)
{
    Stand stand;
    // A long idle wait: only the wake-up on a new job can start it in time, however loaded the machine.
    stand.ruheMs = 600000;
    auto n = stand.nachrechner();
    n->stelleEin (auftrag (1, rezept (1.0f)));
    ASSERT_EQ (sammle (*n, 1).size(), 1u);
    ASSERT_EQ (stand.zahl(), 1u);
    // The thread now sleeps on its event; a new job must not wait for the idle timeout.
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
    const auto t0 = std::chrono::steady_clock::now();
    n->stelleEin (auftrag (1, rezept (1.0f)));
    ASSERT_TRUE (warteBis ([&] { return stand.zahl() == 2; }));
    // The limit lies far below the 600000 ms idle wait, so a lost wake-up cannot pass by luck.
    EXPECT_LT (msSeit (t0), testhilfe::warteGrenzeMs (10000.0)) << "the new job, well before the idle timeout";
}

TEST (NachrechnerFaden, EndetSauberMitLaufendemUndWartendenAuftraegen)
{
    Stand stand;
    // The calculation holds references to both flags. They are declared before n, so they outlive
    // the worker even if an assertion leaves the test early.
    std::atomic<bool> haltGehoert { false };
    std::atomic<bool> laeuft { false };
    stand.rechnung = [&] (const kvo::rek::Rechenkontext& k, const Aufruf& a) {
        laeuft.store (true);
        // A long variant that listens for the stop request between its stages.
        const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (std::chrono::steady_clock::now() < ende)
        {
            if (k.sollHalten())
            {
                haltGehoert.store (true);
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return markiert (a);
    };
    // Taken before the worker exists, so the comparison at the end covers only this test.
    const int abbruecheVorher = fadenAbbrueche();
    auto n = stand.nachrechner();
    n->stelleEin (auftrag (2, rezept (1.0f), 1));
    n->stelleEin (auftrag (2, rezept (1.0f), 2));
    n->stelleEin (auftrag (2, rezept (1.0f), 3));
    // Without this wait the first job might still sit in the queue, and the count below could be 3
    // instead of 2.
    ASSERT_TRUE (warteBis ([&] { return laeuft.load(); }));
    EXPECT_EQ (n->wartendeAuftraege(), 2u);

    const auto t0 = std::chrono::steady_clock::now();
    // Destroying the object has to stop the running variant and drop the two queued jobs.
    n.reset();
    // A hang, not a speed: the running job stops only when told.
    EXPECT_LT (msSeit (t0), testhilfe::warteGrenzeMs (500.0)) << "the end with jobs queued";
    EXPECT_TRUE (haltGehoert.load());
    // One calculation in total: neither the second step of the running job nor a queued job was
    // begun.
    EXPECT_EQ (stand.zahl(), 1u);
    EXPECT_EQ (fadenAbbrueche(), abbruecheVorher);
}

TEST (NachrechnerFaden, NeueRateHaeltDenFadenAnUndLeert)
{
    Stand stand;
    auto n = stand.nachrechner();
    // The result is left uncollected on purpose, so that the rate change has something to throw
    // away.
    n->stelleEin (auftrag (1, rezept (1.0f)));
    ASSERT_TRUE (warteBis ([&] { return stand.zahl() == 1; }));
    ASSERT_TRUE (warteBis ([&] { return n->wartendeAuftraege() == 0; }));
    // An empty queue does not yet mean the result has been filed; the pause gives the worker time
    // to do so.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));

    // On return the thread has stopped, the old results are gone and the new rate is already in
    // the working context.
    ASSERT_TRUE (n->setzeRate (44100.0));
    EXPECT_FALSE (n->isThreadRunning());
    EXPECT_TRUE (n->nimmErgebnisse().empty());
    EXPECT_EQ (n->gesetzteRate(), 44100.0);
    EXPECT_EQ (n->arbeitsKontext().rate, 44100.0);

    // The next job starts the thread again, at the new rate.
    n->stelleEin (auftrag (1, rezept (1.0f)));
    ASSERT_EQ (sammle (*n, 1).size(), 1u);
    EXPECT_EQ (stand.aufrufe().at (1).rate, 44100.0);

    // A rate of zero is accepted as a call but falls back to 48000.
    ASSERT_TRUE (n->setzeRate (0.0));
    EXPECT_EQ (n->gesetzteRate(), 48000.0);
    EXPECT_EQ (n->arbeitsKontext().rate, 48000.0);
}

TEST (NachrechnerAuftrag, DreiSchritteWachsenAusDerVorigenWahl)
{
    Stand stand;
    // Two parts per layer; the middle one of three variants has the lowest penalty.
    stand.rechnung = [] (const kvo::rek::Rechenkontext&, const Aufruf& a) {
        auto e = ebeneMitTeilen (2);
        e->plan.ebene = a.nr;
        e->plan.vorschlag = a.vorschlag;
        e->eltern = { 0, 1 };
        // Variants 0, 1 and 2 get the penalties 1, 0 and 1, so the choice is 1 in each step.
        e->ergebnis.strafe = std::abs (static_cast<float> (a.vorschlag - 1));
        return FertigeEbene (std::move (*e));
    };
    auto n = stand.nachrechner();
    auto j = auftrag (3, rezept (3.0f));
    // The mask sits on the step whose choice is being mixed, not on the step that grows from it.
    j.kette[1].maske = 0b01;    // the third step grows from part 1 of the second one's choice
    n->stelleEin (std::move (j));

    const auto ergebnisse = sammle (*n, 3);
    ASSERT_EQ (ergebnisse.size(), 3u);
    for (int s = 0; s < 3; ++s)
    {
        const auto& e = ergebnisse[static_cast<std::size_t> (s)];
        EXPECT_EQ (e.id, 100 + s);
        EXPECT_EQ (e.auftrag, 7);
        ASSERT_NE (e.ebene, nullptr);
        EXPECT_EQ (e.ebene->plan.ebene, s + 1);
        EXPECT_EQ (e.ebene->plan.vorschlag, 1);
        // The result is the unmixed choice.
        EXPECT_EQ (e.ebene->eltern, (std::vector<std::int32_t> { 0, 1 }));
    }

    const auto aufrufe = stand.aufrufe();
    // Three steps of three variants; the calls come step by step, so calls 3 to 5 belong to the
    // second step and 6 to 8 to the third.
    ASSERT_EQ (aufrufe.size(), 9u);
    EXPECT_EQ (vorschlaegeDerAufrufe (stand), (std::vector<int> { 0, 1, 2, 0, 1, 2, 0, 1, 2 }));
    for (int k = 0; k < 3; ++k)
    {
        // No start layer was given, so all variants of the first step see an empty parent plan.
        EXPECT_EQ (aufrufe[static_cast<std::size_t> (k)].eltern.plan, kvo::rek::EbenenPlan {});
        const auto& zweiter = aufrufe[static_cast<std::size_t> (3 + k)].eltern;
        EXPECT_EQ (zweiter.plan.ebene, 1);
        EXPECT_EQ (zweiter.plan.vorschlag, 1);
        // The first sample tells which parts were mixed: 0.0 for the choice of step one, 2.0 below
        // once the mask leaves only part 1 of step two.
        EXPECT_EQ (zweiter.klang.getSample (0, 0), 0.0f);
        const auto& dritter = aufrufe[static_cast<std::size_t> (6 + k)].eltern;
        EXPECT_EQ (dritter.plan.ebene, 2);
        EXPECT_EQ (dritter.plan.vorschlag, 1);
        EXPECT_EQ (dritter.klang.getSample (0, 0), 2.0f);
        // The parent list shrinks along with the parts: { 0, 1 } becomes { 1 }.
        EXPECT_EQ (dritter.eltern, (std::vector<std::int32_t> { 1 }));
    }
}

TEST (NachrechnerAuftrag, VariantenZahl)
{
    struct Fall
    {
        const char* was;
        float auswahlSpurenAn;
        float vorschlaege;
        bool nachrechnung;
        std::vector<int> vorschlagListe;
    };
    // The wanted number is held between 1 and 4, and 2.5 becomes 3. Several variants are numbered
    // from 0, while a single one keeps the number of its step, here 42. A value of 0.5 for
    // auswahlSpurenAn still counts as off.
    const Fall faelle[] = {
        { "0 Vorschlaege: einer", 1.0f, 0.0f, false, { 42 } },
        { "9 Vorschlaege: vier", 1.0f, 9.0f, false, { 0, 1, 2, 3 } },
        { "2.5 Vorschlaege: drei", 1.0f, 2.5f, false, { 0, 1, 2 } },
        { "Auswahl aus: einer", 0.5f, 3.0f, false, { 42 } },
        { "Nachrechnung: einer mit der eigenen Nummer", 1.0f, 3.0f, true, { 42 } },
    };
    for (const auto& f : faelle)
    {
        Stand stand;
        auto n = stand.nachrechner();
        auto werte = rezept (f.vorschlaege);
        werte->auswahlSpurenAn = f.auswahlSpurenAn;
        auto j = auftrag (1, werte);
        // A number outside 0 to 3 makes it visible whether the step's own number or a running one
        // was used.
        j.kette[0].vorschlag = 42;
        j.kette[0].nachrechnung = f.nachrechnung;
        n->stelleEin (std::move (j));
        ASSERT_EQ (sammle (*n, 1).size(), 1u) << f.was;
        EXPECT_EQ (vorschlaegeDerAufrufe (stand), f.vorschlagListe) << f.was;
    }
}

TEST (NachrechnerAuftrag, AuswahlDerKandidaten)
{
    struct Kandidat
    {
        float strafe, guete;
        double rauschen, einsatzMs, resonanz, klarheit;
    };
    // Caps: noise 0.5, onset 100 ms, resonance at least 10 dB.
    const Kandidat sauber { 5, 0, 0.1, 20, 15, 0.2 };   // no cap broken, high penalty
    const Kandidat laut { 1, 0, 0.9, 20, 15, 0.9 };     // noise cap broken, low penalty
    // An onset of -1 counts as a broken cap although it is below 100 ms.
    const Kandidat stumpf { 1, 1, 0.9, -1, 5, 0.9 };    // three caps broken
    const Kandidat klarer { 5, 0, 0.1, 20, 15, 0.6 };
    struct Fall
    {
        const char* was;
        float waehlerNeuAn;
        std::vector<Kandidat> kandidaten;
        int gewaehlt;
    };
    // Below 0.5 the lowest penalty decides, then the higher guete. From 0.5 on the number of
    // broken caps decides first: laut breaks one and sauber none, so sauber wins with penalty 5
    // against 1. A full tie goes to the earliest candidate, and a lone candidate is taken even
    // with three broken caps.
    const Fall faelle[] = {
        { "0.4: niedrigste Strafe", 0.4f, { sauber, laut }, 1 },
        { "0.4: gleiche Strafe, hoehere Guete", 0.4f, { laut, stumpf }, 1 },
        { "0.4: volles Patt", 0.4f, { laut, laut }, 0 },
        { "0.5 oder mehr: wenigste Deckel", 0.5f, { laut, sauber }, 1 },
        { "0.5: gleiche Deckel, hoehere Klarheit", 0.5f, { sauber, klarer }, 1 },
        { "0.5: Klarheit vor Strafe", 0.5f, { klarer, sauber }, 0 },
        { "0.5: volles Patt", 0.5f, { sauber, sauber, stumpf }, 0 },
        { "ein Kandidat", 0.5f, { stumpf }, 0 },
    };
    for (const auto& f : faelle)
    {
        kvo::rek::MotorWerte werte;
        werte.waehlerNeuAn = f.waehlerNeuAn;
        werte.waehlerRauschen = 0.5f;
        werte.waehlerEinsatzMs = 100.0f;
        werte.waehlerResonanz = 10.0f;
        std::vector<EbenenErgebnis> liste;
        for (const auto& k : f.kandidaten)
        {
            EbenenErgebnis e;
            e.strafe = k.strafe;
            e.guete = k.guete;
            e.rauschen = k.rauschen;
            e.einsatzMs = k.einsatzMs;
            e.resonanz = k.resonanz;
            e.klarheit = k.klarheit;
            liste.push_back (e);
        }
        EXPECT_EQ (tvn::waehleNachrechnung (liste, werte), f.gewaehlt) << f.was;
    }

    // On the thread: with the new chooser the clean variant wins over the one with less penalty.
    Stand stand;
    // Variant 0 has penalty 1 but noise 0.9 over the cap of 0.5; variant 1 has penalty 5 and
    // breaks nothing. Choosing by penalty would give 0, so the expected 1 shows that the values of
    // the job reach the chooser.
    stand.rechnung = [] (const kvo::rek::Rechenkontext&, const Aufruf& a) {
        auto e = markiert (a);
        e.ergebnis.strafe = a.vorschlag == 0 ? 1.0f : 5.0f;
        e.ergebnis.rauschen = a.vorschlag == 0 ? 0.9 : 0.1;
        e.ergebnis.einsatzMs = 20.0;
        e.ergebnis.resonanz = 15.0;
        return e;
    };
    auto werte = rezept (2.0f, 0.5f);
    werte->waehlerRauschen = 0.5f;
    werte->waehlerEinsatzMs = 100.0f;
    werte->waehlerResonanz = 10.0f;
    auto n = stand.nachrechner();
    n->stelleEin (auftrag (1, werte));
    const auto ergebnisse = sammle (*n, 1);
    ASSERT_EQ (ergebnisse.size(), 1u);
    EXPECT_EQ (ergebnisse[0].ebene->plan.vorschlag, 1);
}

TEST (NachrechnerAuftrag, RettungZaehltZeitUndGerettete)
{
    Stand stand;
    double jetzt = 0.0;
    // Each reading moves the clock on by 2.5, so a rescue with one reading before and one after
    // measures exactly 2.5.
    stand.uhr = [&] { return jetzt += 2.5; };
    stand.rettung = [] (FertigeEbene e) {
        if (e.plan.vorschlag == 1)
        {
            e.gerettet = true;
            // The penalty is lowered only inside the rescue. That variant 1 wins shows that the
            // choice is made on the rescued layers.
            e.ergebnis.strafe = -1.0f;
        }
        return e;
    };
    auto n = stand.nachrechner();
    n->stelleEin (auftrag (1, rezept (3.0f)));
    const auto ergebnisse = sammle (*n, 1);
    ASSERT_EQ (ergebnisse.size(), 1u);
    EXPECT_TRUE (ergebnisse[0].ebene->gerettet);
    EXPECT_EQ (ergebnisse[0].ebene->plan.vorschlag, 1);
    // Only the layer marked as rescued is counted, while the time covers all three attempts: 3 *
    // 2.5 = 7.5.
    EXPECT_EQ (n->arbeitsKontext().rettungZahl, 1);
    EXPECT_EQ (n->arbeitsKontext().rettungMsSumme, 3 * 2.5);
}

TEST (NachrechnerAuftrag, NachrechnungReichtJedesArgumentDurch)
{
    Stand stand;
    // The variant folds what it was given into its layer.
    stand.rechnung = [] (const kvo::rek::Rechenkontext&, const Aufruf& a) {
        auto e = markiert (a);
        e.plan.bpm = a.bpm;
        e.plan.modusNr = a.wurzel;
        e.plan.eltern = { static_cast<int> (a.quellen), a.originalLaenge, static_cast<int> (a.kennungen),
                          static_cast<int> (a.meiden), a.oneShot, a.frischeKopien, a.mitVorgabe ? 1 : 0,
                          static_cast<int> (a.eltern.teile.size()) };
        return e;
    };
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots.resize (2);
    q->klang = tvn::alsKlang (juce::AudioBuffer<float> (2, 123));
    q->kennungListe = { 11u, 12u };
    // Same sounds, but one identity for two one-shots, so the two steps differ only in that list.
    auto ohneKennungen = std::make_shared<tvn::Quelle> (*q);
    ohneKennungen->kennungListe = { 11u };

    auto n = stand.nachrechner();
    auto j = auftrag (2, rezept (3.0f));
    j.start = ebeneMitTeilen (3);
    for (auto& s : j.kette)
    {
        s.vorschlag = 17;
        s.wurzel = 48;
        s.saat = 0xdeadbeefu;
        s.bpm = 97.5;
        s.meiden = 6;
        s.oneShot = 1;
        // Overrides the three proposals of the values: each step makes one call, which gives the
        // two calls counted at the end.
        s.nachrechnung = true;
        s.quelle = q;
    }
    j.kette[1].quelle = ohneKennungen;
    n->stelleEin (std::move (j));
    const auto ergebnisse = sammle (*n, 2);
    ASSERT_EQ (ergebnisse.size(), 2u);

    const auto& erster = ergebnisse[0].ebene->plan;
    EXPECT_EQ (erster.ebene, 1);
    EXPECT_EQ (erster.vorschlag, 17);
    EXPECT_EQ (erster.saat, 0xdeadbeefu);
    EXPECT_EQ (erster.bpm, 97.5);
    EXPECT_EQ (erster.modusNr, 48);
    // In order: 2 sources, 123 samples of the original, 2 identities, meiden 6, oneShot 1, no
    // fresh copies, no preset, and 3 parts from the start layer.
    EXPECT_EQ (erster.eltern, (std::vector<int> { 2, 123, 2, 6, 1, 0, 0, 3 }));
    // A list that does not hold one identity per one-shot is not handed on.
    EXPECT_EQ (ergebnisse[1].ebene->plan.eltern, (std::vector<int> { 2, 123, 0, 6, 1, 0, 0, 0 }));
    EXPECT_EQ (stand.zahl(), 2u);
}

TEST (NachrechnerAbbruch, WaehrendDerEinzigenVarianteVonSchrittZwei)
{
    Stand stand;
    // Declared before n because the worker may be waiting inside it.
    Schranke schranke;
    stand.rechnung = [&] (const kvo::rek::Rechenkontext&, const Aufruf& a) {
        if (a.nr == 2)
            schranke.warte();
        return markiert (a);
    };
    auto n = stand.nachrechner();
    n->stelleEin (auftrag (3, rezept (1.0f)));
    // The request must hit a running variant, so the worker has to be inside step two before it is
    // sent.
    ASSERT_TRUE (warteBis ([&] { return schranke.erreicht(); }));
    // The order matters: if the barrier opened first, step three could begin before the request
    // arrives.
    n->brichAb();
    schranke.oeffne();

    const auto ergebnisse = sammle (*n, 2);
    // The variant under way is finished and its step still delivered; only step three is dropped.
    ASSERT_EQ (ergebnisse.size(), 2u);
    EXPECT_EQ (ergebnisse[1].id, 101);
    EXPECT_EQ (ergebnisse[1].ebene->plan.ebene, 2);
    // Time for a wrongly started third step to show up in the count.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (stand.zahl(), 2u);
    EXPECT_TRUE (n->nimmErgebnisse().empty());

    // The request held for that job only.
    n->stelleEin (auftrag (1, nullptr, 8));
    const auto naechste = sammle (*n, 1);
    ASSERT_EQ (naechste.size(), 1u);
    EXPECT_EQ (naechste[0].auftrag, 8);
    EXPECT_FALSE (n->wirdAbgebrochen());
}

TEST (NachrechnerAbbruch, WaehrendDerErstenVonDreiVarianten)
{
    Stand stand;
    Schranke schranke;
    stand.rechnung = [&] (const kvo::rek::Rechenkontext&, const Aufruf& a) {
        if (a.vorschlag == 0)
            schranke.warte();
        auto e = markiert (a);
        // The penalties would be 10, 9 and 8, so a full run would choose variant 2. Variant 0 can
        // win only because the other two were never calculated.
        e.ergebnis.strafe = 10.0f - static_cast<float> (a.vorschlag);
        return e;
    };
    auto n = stand.nachrechner();
    n->stelleEin (auftrag (2, rezept (3.0f)));
    ASSERT_TRUE (warteBis ([&] { return schranke.erreicht(); }));
    n->brichAb();
    schranke.oeffne();

    const auto ergebnisse = sammle (*n, 1);
    ASSERT_EQ (ergebnisse.size(), 1u);
    EXPECT_EQ (ergebnisse[0].id, 100);
    EXPECT_EQ (ergebnisse[0].ebene->plan.vorschlag, 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    // The request ends the variants of the current step and the chain as well: one call instead of
    // six.
    EXPECT_EQ (stand.zahl(), 1u);
    EXPECT_TRUE (n->nimmErgebnisse().empty());
}

TEST (Nachrechner, UngeretteterSchrittUeberspringtDieRettung)
{
    tauchstand::Stand stand;
    // Atomic because the rescue can run on the worker while the test reads the count here.
    std::atomic<int> rettungen { 0 };
    stand.rettung = [&rettungen] (kvo::rek::FertigeEbene e) {
        ++rettungen;
        return e;
    };
    auto n = stand.nachrechner();
    auto j = tauchstand::auftrag (2, tauchstand::rezept (1.0f));
    // The flag belongs to a single step: of two steps with one variant each, only the second goes
    // through the rescue.
    j.kette[0].ohneRettung = true;
    n->stelleEin (std::move (j));
    ASSERT_EQ (tauchstand::sammle (*n, 2).size(), 2u);
    EXPECT_EQ (rettungen.load(), 1);
}

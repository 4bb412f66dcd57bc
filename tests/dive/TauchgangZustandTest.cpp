// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Steuerstand.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace steuerstand;

namespace
{
// Runs a dive through a change of sample rate, its busy and waiting queries, the re-render of a
// favourite and the setting of a printed sound. Where a test needs control over the re-render
// thread, tauchstand::Stand supplies the computations, so a variant can hang at a gate or have its
// arguments logged. That thread calls back into the test's objects, so they must outlive the dive.
// Work goes in through stelleEin or rechneFavoritNach, and sammle collects the results. A
// favourite is only re-rendered once pruefeRate has set the rate.
TEST (TauchgangZustand, RatenschrittBegraebtEinenHaengendenNachrechner)
{
    // Both are declared before s and so are destroyed after it: the computations hold a pointer to
    // ns and a reference to schranke.
    tauchstand::Stand ns;
    tauchstand::Schranke schranke;
    // A variant that hears no exit request: only the latch ends it.
    ns.rechnung = [&] (const Rechenkontext&, const tauchstand::Aufruf& a) {
        // Only calls at the old rate stop at the gate, so the replacement thread, working at
        // 44100, passes straight through.
        if (a.rate != 44100.0)
            schranke.warte();
        auto e = tauchstand::markiert (a);
        e.klang = testhilfe::sinus (220.0, 48000.0, 480);
        return e;
    };
    Stand s (2.0f, ns.wege());
    s.schritt();
    ASSERT_TRUE (s.fertig());
    s.t->nachrechner->stelleEin (tauchstand::auftrag (2, tauchstand::rezept (1.0f)));
    // The thread must be inside the variant, not merely have the job queued, or the rate step
    // would not meet a hanging thread.
    ASSERT_TRUE (tauchstand::warteBis ([&] { return schranke.erreicht(); }, 10000));
    // Kept for comparing addresses only and never dereferenced after the rate step.
    const auto* alt = s.t->nachrechner.get();

    // Storing the rate only announces it; the change happens when pruefeRate runs.
    s.t->neueRate.store (44100.0);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE (s.t->pruefeRate());
    // Without the burial this waits as long as the latch holds: forever.
    EXPECT_LT (rechenstand::msSeit (t0), testhilfe::warteGrenzeMs (3000.0)) << "the rate step's return";
    ASSERT_NE (s.t->nachrechner.get(), alt);
    // The replacement already has its rate but no running thread; work starts with the next
    // stelleEin.
    EXPECT_FALSE (s.t->nachrechner->isThreadRunning());
    EXPECT_EQ (s.t->nachrechner->gesetzteRate(), 44100.0);
    EXPECT_GE (s.t->offeneBegraebnisse(), 1);

    // The fresh thread works at the new rate while the old one still hangs.
    s.t->nachrechner->stelleEin (tauchstand::auftrag (1, tauchstand::rezept (1.0f), 9));
    // Number 9 tells this result from the buried job, which carries auftrag's default number 7.
    const auto neu = tauchstand::sammle (*s.t->nachrechner, 1);
    ASSERT_EQ (neu.size(), 1u);
    EXPECT_EQ (neu[0].auftrag, 9);

    // The old variant loops in warte until this call; its burial can only end, and the count fall
    // to 0, afterwards.
    schranke.oeffne();
    EXPECT_TRUE (tauchstand::warteBis ([&] { return s.t->offeneBegraebnisse() == 0; }, 10000));
    // The buried thread's result never reaches the dive.
    s.schritt (5.0);
    EXPECT_TRUE (s.t->nachrechner->nimmErgebnisse().empty());
    EXPECT_EQ (s.t->levelListe.size(), 1u);
}

// Counterpart to the hanging case: with no job in the way, the same object stays and only its rate
// changes.
TEST (TauchgangZustand, RatenschrittMitFolgsamemNachrechnerBehaeltIhn)
{
    Stand s;
    s.schritt();
    const auto* alt = s.t->nachrechner.get();
    s.t->neueRate.store (44100.0);
    ASSERT_TRUE (s.t->pruefeRate());
    EXPECT_EQ (s.t->nachrechner.get(), alt);
    EXPECT_EQ (s.t->nachrechner->gesetzteRate(), 44100.0);
}

/** The order for level 1 in hand, its calculator finished, or computing when not frei. */
void bestellt (Stand& s, bool frei)
{
    // Must be set before the step, because the step places the order that the calculator then
    // finishes or holds.
    s.rs.frei = frei;
    s.schritt();
    if (frei)
    {
        // A failed ASSERT only leaves this helper; the calling test carries on.
        ASSERT_TRUE (s.fertig());
    }
}

TEST (TauchgangZustand, Beschaeftigt)
{
    struct Fall
    {
        const char* name;
        bool rechnerFrei;
        std::function<void (Tauchgang&)> setze;
        bool erwartet;
    };
    // Each of the first flags makes the dive busy by itself. A pressed key and a computing
    // calculator count only together: either one alone gives false.
    const Fall faelle[] = {
        { "nichts", true, [] (Tauchgang&) {}, false },
        { "offener Druck", true, [] (Tauchgang& t) { t.offeneDruecke = 1; }, true },
        { "Nachlauf", true, [] (Tauchgang& t) { t.nachlauf = true; }, true },
        { "Tiefenlauf", true, [] (Tauchgang& t) { t.tiefenLauf = true; }, true },
        { "Halten", true, [] (Tauchgang& t) { t.haltenAktiv = true; }, true },
        { "wartet auf Nachrechnung", true, [] (Tauchgang& t) { t.nachrechenLevelId = 1; }, true },
        { "Taste, Rechner fertig", true, [] (Tauchgang& t) { t.tasteGedrueckt = true; }, false },
        { "Taste, Rechner rechnet", false, [] (Tauchgang& t) { t.tasteGedrueckt = true; }, true },
        { "Rechner rechnet ohne Taste", false, [] (Tauchgang&) {}, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        // The order is placed before setze, so the step inside bestellt never sees the flags under
        // test.
        bestellt (s, f.rechnerFrei);
        f.setze (*s.t);
        EXPECT_EQ (s.t->beschaeftigt(), f.erwartet);
        s.t->tiefenLauf = s.t->nachlauf = s.t->haltenAktiv = s.t->tasteGedrueckt = false;
        s.t->offeneDruecke = 0;
        // Released in every case before s is destroyed, so no computation is still held back by
        // then.
        s.rs.frei = true;
    }
}

TEST (TauchgangZustand, Wartet)
{
    struct Fall
    {
        const char* name;
        bool halten;
        double seitSchritt;
        bool bestellt;
        bool rechnerFrei;
        bool erwartet;
    };
    // Waiting needs an active hold, at least 700 ms since the last step, and no finished result.
    // At 700 ms a missing order or a computing calculator gives true and a finished one gives
    // false; at 699 ms the answer is false either way.
    const Fall faelle[] = {
        { "kein Halten", false, 900.0, false, true, false },
        { "699 ms, ohne Bestellung", true, 699.0, false, true, false },
        { "700 ms, ohne Bestellung", true, 700.0, false, true, true },
        { "700 ms, Rechner fertig", true, 700.0, true, true, false },
        { "700 ms, Rechner rechnet", true, 700.0, true, false, true },
        { "699 ms, Rechner rechnet", true, 699.0, true, false, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        bestellt (s, f.rechnerFrei);
        // bestellt always places an order, so the cases without one have to drop it again.
        if (! f.bestellt)
            s.t->bestellung = {};
        s.t->haltenAktiv = f.halten;
        // Backdates the last step instead of moving the clock: 700.0 puts the step exactly on the
        // limit, which already counts as waiting.
        s.t->letzterSchritt = s.zeit - f.seitSchritt;
        EXPECT_EQ (s.t->wartet(), f.erwartet);
        s.t->haltenAktiv = false;
        s.rs.frei = true;
    }
}
} // namespace

namespace
{
/** A dive at the set rate with a favourite of three recorded levels, level 0 with a sound. */
struct FavoritStand
{
    tauchstand::Stand ns;
    std::unique_ptr<Stand> s;

    FavoritStand()
    {
        ns.rechnung = [] (const Rechenkontext&, const tauchstand::Aufruf& a) {
            auto e = tauchstand::markiert (a);
            e.klang = testhilfe::sinus (220.0, 48000.0, 480);
            return e;
        };
        s = std::make_unique<Stand> (2.0f, ns.wege());
        // Without this the rate is not set and rechneFavoritNach refuses every favourite.
        s->t->pruefeRate();
        // Level 0 gets its sound before favorit() copies that level's check value; a favourite
        // whose value differs from its source is refused.
        s->t->levelListe.front().klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 48000.0, 4800));
        s->t->favoriten.push_back (favorit (77, 3));
    }

    // The dive goes first because its thread calls into ns. The explicit reset keeps that order
    // even if the members are rearranged.
    ~FavoritStand() { s.reset(); }

    Tauchgang::Level favorit (int id, int nr)
    {
        Tauchgang::Level f;
        f.id = id;
        f.nr = nr;
        for (int k = 1; k <= nr; ++k)
            haengeSchrittAn (f, k);
        f.quellPruefwert = s->t->levelListe.front().pruefwert();
        return f;
    }

    static void haengeSchrittAn (Tauchgang::Level& f, int k)
    {
        // Every step gets its own numbers, so a swapped or skipped step shows in the log. Step 2
        // has vorschlag 12, saat 502 and is the only one with the lid open.
        tvn::PfadSchritt p;
        p.nr = k;
        p.vorschlag = k + 10;
        p.saat = 500 + k;
        p.deckeOffen = k == 2;
        p.ungerettet = k == 3;
        f.pfad.push_back (p);
    }
};

TEST (TauchgangZustand, RechneFavoritNachVerweigert)
{
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang&)> setze;
        int favorit;
    };
    // Each row breaks one condition of an otherwise valid favourite. Flipping one bit makes the
    // check value differ whatever it was, and index 1 lies just past the only favourite.
    const Fall faelle[] = {
        { "Rate nicht gesetzt", [] (Tauchgang& t) { t.rateGesetzt = false; }, 0 },
        { "ohne Pfad", [] (Tauchgang& t) { t.favoriten[0].pfad.clear(); }, 0 },
        { "andere Quelle", [] (Tauchgang& t) { t.favoriten[0].quellPruefwert ^= 1u; }, 0 },
        { "andere Nachrechnung unterwegs", [] (Tauchgang& t) { t.nachrechenIds.push_back (5); }, 0 },
        { "kein solcher Favorit", [] (Tauchgang&) {}, 1 },
        { "negativer Index", [] (Tauchgang&) {}, -1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        FavoritStand fs;
        auto& t = *fs.s->t;
        f.setze (t);
        // Taken after setze, since one case puts an id in the list itself.
        const auto ids = t.nachrechenIds;
        EXPECT_FALSE (t.rechneFavoritNach (f.favorit));
        EXPECT_EQ (t.nachrechenIds, ids);
        // A refusal leaves nothing behind: no queued job and no started thread.
        EXPECT_EQ (t.nachrechner->wartendeAuftraege(), 0u);
        EXPECT_FALSE (t.nachrechner->isThreadRunning());
    }
}

TEST (TauchgangZustand, RechneFavoritNachBautDieKetteNach)
{
    FavoritStand fs;
    auto& t = *fs.s->t;
    // The current recipe asks for two variants per step, which would make six calls for three
    // levels; the replay must make three.
    auto offen = tauchstand::rezept (2.0f);
    fs.s->umwelt.werte.motorWerte = offen;
    const auto zaehler = t.levelZaehler;
    ASSERT_TRUE (t.rechneFavoritNach (0));
    // The id stays listed until wendeNachrechnungAn receives the result, so the second ask finds
    // it even if the thread has already finished.
    EXPECT_EQ (t.nachrechenIds, std::vector<std::int32_t> { 77 });
    // A second ask while it is on its way is answered without a second job.
    EXPECT_TRUE (t.rechneFavoritNach (0));

    const auto r = tauchstand::sammle (*t.nachrechner, 3);
    ASSERT_EQ (r.size(), 3u);
    // The two levels on the way take fresh ids from the counter, while the last keeps the
    // favourite's 77; hence the counter rises by 2, not 3.
    EXPECT_GT (r[0].id, zaehler);
    EXPECT_GT (r[1].id, r[0].id);
    EXPECT_EQ (r[2].id, 77);
    EXPECT_EQ (t.levelZaehler, zaehler + 2);

    const auto aufrufe = fs.ns.aufrufe();
    ASSERT_EQ (aufrufe.size(), 3u);   // replays: one variant per level
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        const auto& a = aufrufe[static_cast<std::size_t> (k)];
        EXPECT_EQ (a.nr, k + 1);
        EXPECT_EQ (a.vorschlag, k + 11);
        EXPECT_EQ (a.saat, 501 + k);
        // Index 1 is step 2, whose recorded open lid must arrive as the recipe's switch.
        EXPECT_EQ (a.deckeOffenAn, k == 1 ? 1.0f : 0.0f);
    }

    // The result gives the favourite its sound once.
    for (const auto& e : r)
        t.wendeNachrechnungAn (e);
    EXPECT_TRUE (t.nachrechenIds.empty());
    ASSERT_NE (t.favoriten[0].klang, nullptr);
    EXPECT_EQ (t.favoriten[0].klang->getNumSamples(), 480);
    // Three results are applied, but only the one for the favourite is reported.
    EXPECT_EQ (fs.s->meldungen, 1);
}

TEST (TauchgangZustand, SetzeKlang)
{
    struct Fall
    {
        const char* name;
        int standardOneShots;       // -1: no default source
        std::size_t oneShots;
        std::size_t kennungen;
    };
    const Fall faelle[] = {
        { "Standardquelle mit One-Shots", 2, 2, 2 },
        { "Standardquelle ohne One-Shots", 0, 1, 1 },
        { "ohne Standardquelle", -1, 1, 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        s.t->pruefeRate();
        if (f.standardOneShots < 0)
            s.t->standardQuelle = nullptr;
        else
        {
            auto q = std::make_shared<tvn::Quelle>();
            for (int i = 0; i < f.standardOneShots; ++i)
            {
                q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (440.0, 48000.0, 100)));
                // Ids 7 and 8 differ from the fallback id 0, so a copied list cannot be mistaken
                // for the fallback.
                q->kennungListe.push_back (static_cast<std::uint32_t> (i + 7));
            }
            s.t->standardQuelle = q;
        }
        auto l = s.t->neuerLevel (1);
        auto e = std::make_shared<kvo::rek::FertigeEbene>();
        // A marker that shows whether the printed layer takes over the plan of the level's own
        // layer.
        e->plan.saat = 4242;
        l.ebene = e;
        const auto quellen = s.t->quellZaehler;
        const auto klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 44100.0, 4410));
        s.t->setzeKlang (l, klang, 44100.0);

        // The print itself stays the same buffer at its own 44100 Hz; only the source and layer
        // made from it are converted.
        EXPECT_EQ (l.gedruckt, klang);
        EXPECT_EQ (l.gedrucktRate, 44100.0);
        ASSERT_NE (l.gedrucktQuelle, nullptr);
        const auto& q = *l.gedrucktQuelle;
        EXPECT_EQ (q.oneShots.size(), f.oneShots);
        EXPECT_EQ (q.kennungListe.size(), f.kennungen);
        // Without default one-shots the source still gets exactly one, with id 0.
        if (f.standardOneShots == 2)
            EXPECT_EQ (q.kennungListe, (std::vector<std::uint32_t> { 7, 8 }));
        else
            EXPECT_EQ (q.kennungListe, std::vector<std::uint32_t> { 0 });
        // 4410 samples at 44100 Hz last 100 ms, nominally 4800 at 48000 Hz; the converted sound is
        // expected two samples shorter.
        EXPECT_EQ (q.klang->getNumSamples(), 4798); // at the dive rate
        EXPECT_EQ (q.rate, 48000.0);
        EXPECT_TRUE (q.ausKlang);
        EXPECT_EQ (q.id, quellen + 1);
        ASSERT_NE (l.gedrucktEbene, nullptr);
        EXPECT_EQ (l.gedrucktEbene->plan.saat, 4242u);
        // The whole print becomes a single part, which is also its only parent, index 0.
        ASSERT_EQ (l.gedrucktEbene->teile.size(), 1u);
        EXPECT_EQ (l.gedrucktEbene->teile[0].getNumSamples(), 4798);
        EXPECT_EQ (l.gedrucktEbene->klang.getNumSamples(), 4798);
        EXPECT_EQ (l.gedrucktEbene->eltern, std::vector<std::int32_t> { 0 });
        EXPECT_EQ (l.klang, nullptr);       // the chosen sound stays
    }
}
} // namespace

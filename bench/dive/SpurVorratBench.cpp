// A track evolution served from the stock, message-thread time per call (it takes the stocked
// level, snapshots the tracks and re-orders the stock), beside setzeSpurLevel alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Einschlag.h"
#include "dive/Tauchgang.h"

namespace
{
using kvo::rek::FertigeEbene;
using benchsignale::einschlag;

/** Re-render computations that return an empty layer at once: only the message thread counts. */
tvn::Nachrechner::Rechenwege sofort()
{
    // Starts from the standard set so that only variante is swapped; the other computations stay
    // real.
    auto w = tvn::Nachrechner::Rechenwege::standard();
    w.variante = [] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                     const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                     const juce::AudioBuffer<float>&, std::int32_t, std::span<const std::uint32_t>, const FertigeEbene*,
                     std::uint32_t, std::int32_t) { return FertigeEbene {}; };
    return w;
}

struct Spurbank
{
    // Built with the instant computations, so a re-render ordered during a timed call costs its
    // worker next to nothing.
    tvn::Tauchgang t { sofort() };
    tvn::Tauchgang::Level vorlage;

    Spurbank()
    {
        t.stopTimer();
        auto q = std::make_shared<tvn::Quelle>();
        q->oneShots = {tvn::alsKlang (einschlag (220.0, 1)), tvn::alsKlang (einschlag (330.0, 2))};
        q->klang = tvn::alsKlang (einschlag (220.0, 4, 6.0));
        t.standardQuelle = q;
        t.levelListe.front().quelle = q;
        auto werte = std::make_shared<kvo::rek::MotorWerte>();
        // The lambda holds its own shared_ptr to the values, so they outlive this constructor.
        t.umgebung = [werte] {
            tvn::Umgebung u;
            u.motorWerte = werte;
            return u;
        };
        // The rate has to be stored before pruefeRate, which is called by hand because the timer
        // is stopped.
        t.neueRate.store (48000.0);
        t.pruefeRate();
        t.spurenModus = true;

        auto e = std::make_shared<FertigeEbene>();
        e->klang = einschlag (110.0, 5, 6.0);
        e->teile = { e->klang };
        e->eltern = { 0 };
        vorlage = t.neuerLevel (3);
        vorlage.ebene = e;
        vorlage.klang = std::make_shared<const juce::AudioBuffer<float>> (e->klang);
        vorlage.quelle = q;
        // All five tracks start on copies of one level: same id, same shared layer and sound.
        for (int s = 0; s < 5; ++s)
        {
            t.spuren[static_cast<std::size_t> (s)].level = vorlage;
            t.spuren[static_cast<std::size_t> (s)].aktiv = true;
        }
    }

    /** A finished stock entry for track 0's current level; no other work under way. */
    void bevorrate()
    {
        // Stop the calculator before its id list and the stock are emptied, so no earlier work
        // runs on beside the new entry. Clearing the history keeps it from growing with the
        // iterations.
        t.nachrechner->stoppe();
        t.nachrechenIds.clear();
        t.vorrat.clear();
        t.spurVerlauf.clear();
        tvn::Tauchgang::VorratEintrag e;
        e.spur = 0;
        // Base id and inputs are read afresh on each call, because the previous iteration put
        // another level on track 0.
        e.basisId = t.spuren[0].level.id;
        e.eingaben = t.aktuelleEingaben (0);
        e.fertig = true;
        e.level = vorlage;
        // One increment serves both ids: with the counter at 9, entry and level both get 10. On
        // the first call the number below becomes 3 + 1 = 4.
        e.level.id = e.id = ++t.levelZaehler;
        e.level.nr = t.spuren[0].level.nr + 1;
        t.vorrat.push_back (e);
    }
};

void BM_SpurAusVorrat (benchmark::State& state)
{
    Spurbank b;
    for (auto _ : state)
    {
        state.PauseTiming();
        b.bevorrate();
        state.ResumeTiming();
        // Any other answer means the stock was not used, so the run is reported as an error
        // instead of a misleading time.
        if (b.t.entwickleSpur (0) != tvn::Tauchgang::SpurAntwort::geaendert)
            state.SkipWithError ("nicht aus dem Vorrat");
    }
}

void BM_SpurLevelAllein (benchmark::State& state)
{
    Spurbank b;
    for (auto _ : state)
    {
        // Copying the template and giving it a fresh id stay outside the timing; the timed call
        // only moves the level in.
        state.PauseTiming();
        b.t.spurVerlauf.clear();
        auto l = b.vorlage;
        l.id = ++b.t.levelZaehler;
        state.ResumeTiming();
        b.t.setzeSpurLevel (0, std::move (l), false);
    }
}
} // namespace

// The CPU column counts the benchmark's own thread, so worker threads do not add to it.
BENCHMARK (BM_SpurAusVorrat)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SpurLevelAllein)->Unit (benchmark::kMicrosecond);

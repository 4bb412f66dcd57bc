// The play plan the processor rebuilds after every new sound: microseconds per plan with every
// level's audio check and check value forgotten (each sound is measured once more) against the
// same plan right after, with nothing changed. Cold and warm alternate in one loop, so machine
// load hits both alike. Argument: 0 zone mode (50 favourites, 40 levels), 1 tracks mode.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Einschlag.h"
#include "dive/Tauchgang.h"

namespace
{
using benchsignale::einschlag;

struct Planbank
{
    tvn::Tauchgang t;

    explicit Planbank (bool spuren)
    {
        t.stopTimer();
        for (int i = 1; i <= 40; ++i)
        {
            auto l = t.neuerLevel (i);
            l.saat = static_cast<std::uint32_t> (5000 + i);
            l.klang = std::make_shared<const juce::AudioBuffer<float>> (einschlag (90.0 + 7.0 * i, i, 6.0));
            t.levelListe.push_back (std::move (l));
        }
        t.aktuellerIndex = 40;
        for (int i = 0; i < tvn::Tauchgang::maxFavoriten; ++i)
        {
            auto f = t.neuerLevel (100 + i);
            f.saat = static_cast<std::uint32_t> (9000 + i);
            f.pin = i % 17 == 0;
            f.klang = std::make_shared<const juce::AudioBuffer<float>> (einschlag (95.0 + 5.0 * i, 100 + i, 6.0));
            t.favoriten.push_back (std::move (f));
        }
        // A re-draw at one zone walks the candidates' audio checks too.
        t.zonenNochmal[3] = 1;
        t.spurenModus = spuren;
        for (int s = 0; s < 5; ++s)
        {
            auto& spur = t.spuren[static_cast<std::size_t> (s)];
            spur.level = t.levelListe[static_cast<std::size_t> (36 + s)];
            spur.aktiv = true;
        }
    }

    static void vergiss (tvn::Tauchgang::Level& l)
    {
        l.befundKlang.reset();
        l.pruefwertKlang.reset();
    }

    void vergissAlles()
    {
        for (auto& l : t.levelListe)
            vergiss (l);
        for (auto& f : t.favoriten)
            vergiss (f);
        for (auto& s : t.spuren)
            vergiss (s.level);
    }
};

void BM_SpielplanKaltGegenWarm (benchmark::State& state)
{
    Planbank b (state.range (0) == 1);
    double kalt = 0.0, warm = 0.0;
    std::int64_t plaene = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        b.vergissAlles();
        state.ResumeTiming();
        const double t0 = benchhilfe::threadSekunden();
        auto p1 = b.t.baueSpielplan();
        const double t1 = benchhilfe::threadSekunden();
        auto p2 = b.t.baueSpielplan();
        const double t2 = benchhilfe::threadSekunden();
        benchmark::DoNotOptimize (p1.data());
        benchmark::DoNotOptimize (p2.data());
        if (p1.size() != 5 || p2.size() != 5 || p1[4].klang != p2[4].klang)
            state.SkipWithError ("kein voller oder kein gleicher Plan");
        kalt += t1 - t0;
        warm += t2 - t1;
        ++plaene;
    }
    state.counters["kalt_us"] = 1e6 * kalt / static_cast<double> (plaene);
    state.counters["warm_us"] = 1e6 * warm / static_cast<double> (plaene);
    state.counters["warm_zu_kalt"] = kalt > 0.0 ? warm / kalt : 0.0;
}
} // namespace

BENCHMARK (BM_SpielplanKaltGegenWarm)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

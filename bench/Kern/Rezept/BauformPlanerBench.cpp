// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <benchmark/benchmark.h>

#include "Kern/Rezept/BauformPlaner.h"
#include "Kern/Rezept/KopieQuellen.h"
#include "Kern/Rezept/PlanSchritte.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace
{
// Times the planning of a layer's copies in two stages: the planner of each build form, then the
// steps that finish a plan. Both benchmarks fetch the same constant settings from this function
// before their loops, so the one construction on the first call is not timed. Every iteration
// opens a new random stream from a rising seed that starts at 1, which varies the plans but
// repeats the same sequence in each run.
const kvo::rek::MotorWerte& rezept()
{
    static const kvo::rek::MotorWerte w;
    return w;
}
} // namespace

// One part of a layer through the planner of its build form (argument: form 0..7), six copies,
// one granular layer.
static void BM_BauformPlaner (benchmark::State& state)
{
    using namespace kvo::rek;
    const auto& w = rezept();
    const int form = static_cast<int> (state.range (0));
    EbenenPlan plan;
    plan.modusNr = 0;
    EbenenPlan eltern;
    eltern.kopien.resize (5);
    std::uint32_t saat = 1;
    std::vector<KopieRezept> liste;
    // Room for eight entries covers the six copies asked for, and clear() keeps that memory, so
    // the list need not grow inside the timed loop.
    liste.reserve (8);
    for (auto _ : state)
    {
        liste.clear();
        auto z = hauptStrom (saat++, 5, 0);
        switch (form)
        {
            case 0: planeSolo (w, z, plan, 6, 1, 220.0f, 0.7f, liste); break;
            case 1: planeChor (w, z, plan, 6, 1, 220.0f, 0.7f, liste); break;
            case 2: planeRhythmus (w, z, plan, 6, 1, 220.0f, 0.7f, 120.0, liste); break;
            case 3: planeBassGlocke (w, z, plan, 6, 1, 220.0f, 0.7f, liste); break;
            case 4: planeFlaeche (w, z, plan, 6, 1, 220.0f, 0.7f, liste); break;
            case 5: planeGlitch (w, z, plan, 6, 1, 220.0f, 0.7f, liste); break;
            // Forms 6 and 7 share this planner and differ only in the flag: true for 6, false for
            // 7.
            default: planeKlassisch (w, z, plan, 6, 1, 220.0f, 0.7f, &eltern, form == 6, liste); break;
        }
        benchmark::DoNotOptimize (liste.data());
    }
}
BENCHMARK (BM_BauformPlaner)->DenseRange (0, 7);

// The finishing steps of a six-copy layer: delay timing, sources and register.
static void BM_PlanSchritteAbschluss (benchmark::State& state)
{
    using namespace kvo::rek;
    const auto& w = rezept();
    EbenenPlan vorlage;
    vorlage.kopien.resize (6);
    for (auto& k : vorlage.kopien)
        k.delayAn = true;
    EbenenPlan eltern;
    eltern.kopien.resize (4);
    const std::vector<int> ids { 0, 1, 2, 3 };
    std::uint32_t saat = 1;
    for (auto _ : state)
    {
        // A fresh copy keeps one iteration's results out of the next; the cost of copying is part
        // of the measured time.
        auto plan = vorlage;
        auto z = hauptStrom (saat++, 6, 0);
        delaysVerteilen (w, z, plan, 120.0);
        verteileQuellen (w, z, plan, 6, 3, ids, 0, &eltern, -1);
        registerNachfuehren (w, plan, &eltern);
        benchmark::DoNotOptimize (plan);
    }
}
BENCHMARK (BM_PlanSchritteAbschluss);

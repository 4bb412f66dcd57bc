// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "Kern/Rezept/BauformAuswahl.h"
#include "Kern/Rezept/KopieAufgaben.h"
#include "Kern/Rezept/KopieRollen.h"
#include "Kern/Rezept/KopieSchritte.h"
#include "Kern/Rezept/ModusWahl.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace
{
// Times the small planner steps that sit below a whole layer plan: first the choice of mode and
// build form, then the work on the single copies. The settings are built once on the first call
// and shared read-only by both benchmarks. Each iteration moves on to the next seed, so the time
// is spread over many different random choices instead of one fixed case.
const kvo::rek::MotorWerte& rezept()
{
    static const kvo::rek::MotorWerte w;
    return w;
}
} // namespace

// Mode and build-form choice of one layer, with a parent to grow from.
static void BM_PlanerModusUndBauform (benchmark::State& state)
{
    const auto& w = rezept();
    kvo::rek::EbenenPlan eltern;
    eltern.bauformWahl.bfArt = { 1, 4 };
    eltern.bauformWahl.bfTeile = 2;
    std::uint32_t saat = 1;
    for (auto _ : state)
    {
        const int modus = kvo::rek::waehleModus (w, saat, 7);
        // Mode and build form use the same seed and level 7, so saat may only rise after both; the
        // chosen mode then feeds the build-form choice.
        auto zustand = kvo::rek::bauformStrom (saat, 7);
        benchmark::DoNotOptimize (kvo::rek::waehleBauformen (w, zustand, 7, &eltern, modus, 0));
        ++saat;
    }
}
BENCHMARK (BM_PlanerModusUndBauform);

// Tasks, dress, roles and small steps of a five-copy layer.
static void BM_PlanerKopienEinerEbene (benchmark::State& state)
{
    const auto& w = rezept();
    kvo::rek::EbenenPlan vorlage;
    vorlage.kopien.resize (5);
    std::uint32_t saat = 1;
    for (auto _ : state)
    {
        auto plan = vorlage;
        auto zustand = kvo::rek::hauptStrom (saat++, 3, 0);
        // One random state is handed through all the steps, so their order is part of the scene
        // being measured.
        kvo::rek::verteileAufgaben (w, zustand, plan, nullptr, 2, true);
        for (auto& k : plan.kopien)
            kvo::rek::kleideKopie (w, zustand, k, -1);
        kvo::rek::verteileZeitRollen (w, zustand, plan);
        kvo::rek::verteileFrequenzRollen (w, zustand, plan, 220.0f);
        // The fixed indices 0 and 1 rely on the five copies set up in vorlage.
        kvo::rek::waehleFaerbung (w, zustand, plan.kopien[0], 0.6f);
        kvo::rek::baueGateMuster (w, zustand, plan.kopien[1], 120.0);
        benchmark::DoNotOptimize (plan);
    }
}
BENCHMARK (BM_PlanerKopienEinerEbene);

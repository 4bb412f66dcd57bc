// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "Kern/Rezept/PlanerZufall.h"

// One million planner draws per iteration.
static void BM_PlanerZiehtEineMillion (benchmark::State& state)
{
    constexpr int zuege = 1000000;
    std::uint32_t zustand = kvo::rek::hauptStrom (1234, 1, 0);
    for (auto _ : state)
    {
        // Summing the draws and passing the sum on keeps the compiler from dropping the loop.
        float summe = 0.0f;
        for (int i = 0; i < zuege; ++i)
            summe += kvo::rek::ziehe (zustand);
        benchmark::DoNotOptimize (summe);
    }
    // Counts single draws, so the reported items per second are draws per second.
    state.SetItemsProcessed (state.iterations() * zuege);
}
BENCHMARK (BM_PlanerZiehtEineMillion)->Unit (benchmark::kMillisecond);

// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <benchmark/benchmark.h>

#include "Kern/Rezept/EbenenPlaner.h"

// One layer variant planned from a parent plan, at the level given as the argument; the
// items per second are planner calls per second.
static void BM_PlaneEbene (benchmark::State& state)
{
    const kvo::rek::MotorWerte w;
    const int ebene = static_cast<int> (state.range (0));
    const std::vector<std::uint32_t> kennungen { 101, 102, 103 };
    const std::vector<int> keineIds;
    const auto eltern = kvo::rek::planeEbene (w, 77u, ebene - 1, nullptr, 0, 3, 120.0, keineIds, 220.0f, 1,
                                              kennungen, 0, -1);
    std::vector<int> ids;
    for (std::size_t i = 0; i < eltern.kopien.size(); ++i)
        ids.push_back (static_cast<int> (i));

    std::uint32_t saat = 1;
    for (auto _ : state)
    {
        const int vorschlag = static_cast<int> (saat % 4);
        auto plan = kvo::rek::planeEbene (w, saat, ebene, &eltern, vorschlag, 3, 120.0, ids, 220.0f, 1, kennungen, 0, -1);
        ++saat;
        benchmark::DoNotOptimize (plan);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_PlaneEbene)->Arg (1)->Arg (50)->Arg (300);

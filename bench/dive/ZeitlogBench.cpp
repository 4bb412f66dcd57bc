// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "BenchHilfe.h"
#include "dive/Zeitlog.h"

// Scopes against the process-wide log (off unless VORNA_ZEITLOG is set) and against a log that
// writes to a file, each timed in one loop beside an empty loop of the same shape, so machine
// load hits both alike. Counters: ns per scope, ns per empty turn, and the difference.
namespace
{
constexpr int runden = 1000;

template <typename Messe>
void nebenLeererSchleife (benchmark::State& state, Messe&& messe)
{
    double leer = 0.0, mitMessung = 0.0;
    for (auto _ : state)
    {
        const double t0 = benchhilfe::threadSekunden();
        for (int i = 0; i < runden; ++i)
            benchmark::ClobberMemory();
        const double t1 = benchhilfe::threadSekunden();
        for (int i = 0; i < runden; ++i)
        {
            messe();
            benchmark::ClobberMemory();
        }
        const double t2 = benchhilfe::threadSekunden();
        leer += t1 - t0;
        mitMessung += t2 - t1;
    }
    const double n = static_cast<double> (state.iterations()) * runden;
    state.counters["leer_ns"] = leer * 1e9 / n;
    state.counters["messung_ns"] = mitMessung * 1e9 / n;
    state.counters["mehr_ns"] = (mitMessung - leer) * 1e9 / n;
}

void BM_ZeitlogMessungAus (benchmark::State& state)
{
    if (Zeitlog::instanz().istAn())
    {
        state.SkipWithError ("VORNA_ZEITLOG is set: the log is on");
        return;
    }
    nebenLeererSchleife (state, [] { Zeitlog::Messung m ("Tauchgang.tick"); });
}

void BM_ZeitlogMessungAn (benchmark::State& state)
{
    juce::TemporaryFile temp (".csv");
    Zeitlog log (temp.getFile().getFullPathName());
    if (! log.istAn())
    {
        state.SkipWithError ("no log file");
        return;
    }
    nebenLeererSchleife (state, [&log] { Zeitlog::Messung m (log, "Tauchgang.tick"); });
}
} // namespace

BENCHMARK (BM_ZeitlogMessungAus);
BENCHMARK (BM_ZeitlogMessungAn);

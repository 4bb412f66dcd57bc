// Shared helpers for the benchmark program.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace benchhilfe
{
// Reports the median and the 99th percentile of per-iteration times (ms) as counters.
inline void verteilungMelden (benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min (ms.size() - 1, ms.size() * 99 / 100)];
}

// Reports "cpu_pro_audio_s": CPU seconds spent per second of audio processed, i.e. the share of
// one core the work needs in real time. Call once after the timing loop.
inline void echtzeitAnteil (benchmark::State& state, double framesProIteration, double rate)
{
    state.counters["cpu_pro_audio_s"] = benchmark::Counter (framesProIteration / rate,
                                                            benchmark::Counter::kIsIterationInvariantRate
                                                                | benchmark::Counter::kInvert);
}

// CPU time of the whole process (every thread) in seconds.
inline double prozessSekunden()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

// CPU time of the calling thread in seconds.
inline double threadSekunden()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

// Runs our engine and a reference (JUCE's, unless named otherwise) block by block in one loop, so
// machine load hits both alike, and reports each one's share of a core and the ratio ours /
// reference. Both offer rendere() and puffer; the reference also alleKlingen() and anschlagen()
// (re-strikes its notes, untimed).
template <typename Unsere, typename Referenz>
void nebeneinander (benchmark::State& state, Unsere& u, Referenz& j, double framesProBlock, double rate,
                    const std::string& unsereName = "unsere", const std::string& referenzName = "juce")
{
    double unsere = 0.0, juces = 0.0;
    long bloecke = 0;
    for (auto _ : state)
    {
        if (! j.alleKlingen())
        {
            state.PauseTiming();
            j.anschlagen();
            state.ResumeTiming();
        }
        const double t0 = threadSekunden();
        u.rendere();
        const double t1 = threadSekunden();
        j.rendere();
        const double t2 = threadSekunden();
        benchmark::DoNotOptimize (u.puffer.getReadPointer (0));
        benchmark::DoNotOptimize (j.puffer.getReadPointer (0));
        unsere += t1 - t0;
        juces += t2 - t1;
        ++bloecke;
    }
    const double audio = static_cast<double> (bloecke) * framesProBlock / rate;
    state.counters[unsereName + "_cpu_pro_audio_s"] = unsere / audio;
    state.counters[referenzName + "_cpu_pro_audio_s"] = juces / audio;
    state.counters["verhaeltnis"] = juces > 0.0 ? unsere / juces : 0.0;
}
} // namespace benchhilfe

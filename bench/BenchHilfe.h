// Shared helpers for the benchmark program.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

namespace benchhilfe
{
// Reports "cpu_pro_audio_s": CPU seconds spent per second of audio processed, i.e. the share of
// one core the work needs in real time. Call once after the timing loop.
inline void echtzeitAnteil (benchmark::State& state, double framesProIteration, double rate)
{
    state.counters["cpu_pro_audio_s"] = benchmark::Counter (framesProIteration / rate,
                                                            benchmark::Counter::kIsIterationInvariantRate
                                                                | benchmark::Counter::kInvert);
}
} // namespace benchhilfe

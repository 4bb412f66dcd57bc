// The whole output chain with 32 sampler voices at 48 kHz / 512, next to a chain of JUCE stock
// units doing the same jobs on the same sound and notes, block by block in one run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Effekte/KettenVergleich.h"

using namespace kettenvergleich;

// Our chain alone: CPU seconds per second of audio.
static void BM_AusgangsKette (benchmark::State& state)
{
    UnsereKette u;
    for (auto _ : state)
    {
        u.rendere();
        benchmark::DoNotOptimize (u.puffer.getReadPointer (0));
    }
    state.counters["stimmen"] = u.kette.stimmen.stimmen.aktiveStimmen();
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_AusgangsKette);

// Both chains block by block in the same run: the share of one core each needs, and ours / JUCE.
static void BM_AusgangsKetteGegenJuce (benchmark::State& state)
{
    UnsereKette u;
    JuceKette j;
    benchhilfe::nebeneinander (state, u, j, block, rate);
    state.counters["stimmen"] = u.kette.stimmen.stimmen.aktiveStimmen();
}
BENCHMARK (BM_AusgangsKetteGegenJuce);

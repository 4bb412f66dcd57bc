// The processor's whole output chain (gain stages, effects, tape stop, previews, limiter, master
// volume, mute) at 48 kHz / 512: alone on a sound, and behind 32 sampler voices next to the JUCE
// stock chain of the output chain benchmark, block by block in one run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Effekte/KettenVergleich.h"
#include "processor/Ausgabekette.h"

using namespace kettenvergleich;

namespace
{
// The output chain benchmark's voices and settings, with the processor's full chain behind them.
struct ProzessorKette : UnsereKette
{
    ProzessorKette()
    {
        kette.kette.werte = kette.werte;
        kette.kette.werte.ausgabeGainDb = -2.0f;
        kette.kette.werte.lautstaerkeDb = -3.0f;
        kette.kette.bereite (rate, block);
    }

    void rendere()
    {
        kette.rendereStimmen (puffer);
        const testhilfe::OhneDenormale ohneDenormale;
        kette.kette.verarbeite (puffer, block);
    }
};
} // namespace

// The chain alone on a looping sound, every effect on.
static void BM_Ausgabekette (benchmark::State& state)
{
    Ausgabekette k;
    allesAn (k.werte);
    k.werte.lautstaerkeDb = -3.0f;
    k.bereite (rate, block);
    const auto quelle = klang();
    juce::AudioBuffer<float> p (2, block);
    int pos = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            p.copyFrom (c, 0, quelle, c, pos, block);
        pos = pos + 2 * block > quelle.getNumSamples() ? 0 : pos + block;
        const testhilfe::OhneDenormale ohneDenormale;
        k.verarbeite (p, block);
        benchmark::DoNotOptimize (p.getReadPointer (0));
    }
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_Ausgabekette);

// 32 voices and the full chain against the JUCE stock chain (with its sampler) in one run.
static void BM_AusgabeketteGegenJuce (benchmark::State& state)
{
    ProzessorKette u;
    JuceKette j;
    benchhilfe::nebeneinander (state, u, j, block, rate);
    state.counters["stimmen"] = u.kette.stimmen.stimmen.aktiveStimmen();
}
BENCHMARK (BM_AusgabeketteGegenJuce);

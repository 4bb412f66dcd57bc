// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "processor/PluginProcessor.h"

static void BM_ProzessorBlock (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    const int block = static_cast<int> (state.range (0));
    TesselAudioProcessor p;
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> puffer (2, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        p.processBlock (puffer, midi);
        benchmark::DoNotOptimize (puffer.getReadPointer (0));
    }
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_ProzessorBlock)->Arg (512)->Arg (64);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Stimmen/SampleBau.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cmath>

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

namespace
{
void setze (TesselAudioProcessor& p, const char* id, float wert)
{
    auto* par = p.parameter.getParameter (id);
    par->setValueNotifyingHost (par->convertTo0to1 (wert));
}
} // namespace

// The whole callback with 32 held notes on a looped ten-second tone; with granular the engine
// crossfades over to the grains of the same tone. Compare with BM_SampleStimmenVolllast (the
// voices alone, 32 voices and 64 fades) from the same run.
static void BM_ProzessorVolleNoten (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const bool granularAn = state.range (0) != 0;
    TesselAudioProcessor p;
    p.prepareToPlay (rate, block);

    const int n = static_cast<int> (10.0 * rate);
    juce::AudioBuffer<float> ton (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float x = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
        ton.setSample (0, i, x);
        ton.setSample (1, i, x);
    }
    kvo::baueSampleDaten (p.stimmen, 0, ton, rate, "Bank", {}, 1.0f);
    p.granular.schreibeEingang (ton);
    p.granular.quelleGeladen = true;
    p.granular.quelleLaenge = n;
    p.granular.quelleGrundton = 57;
    p.granular.quellePegel = 0.35f;
    setze (p, pid::smpLoop, 1.0f);
    setze (p, pid::tvnModus, granularAn ? 1.0f : 0.0f);

    juce::AudioBuffer<float> puffer (2, block);
    juce::MidiBuffer midi;
    for (int k = 0; k < 32; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + k, 0.8f), k);
    p.processBlock (puffer, midi);
    midi.clear();
    for (auto _ : state)
    {
        p.processBlock (puffer, midi);
        benchmark::DoNotOptimize (puffer.getReadPointer (0));
    }
    state.counters["stimmen"] = p.stimmen.aktiveStimmen();
    state.counters["noten"] = p.gehalteneNotenZahl.load();
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_ProzessorVolleNoten)->ArgName ("granular")->Arg (0)->Arg (1);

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
    auto* par = p.parameter().getParameter (id);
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
    kvo::baueSampleDaten (p.stimmen(), 0, ton, rate, "Bank", {}, 1.0f);
    p.granular().schreibeEingang (ton);
    p.granular().quelleGeladen = true;
    p.granular().quelleLaenge = n;
    p.granular().quelleGrundton = 57;
    p.granular().quellePegel = 0.35f;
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
    state.counters["stimmen"] = p.stimmen().aktiveStimmen();
    state.counters["noten"] = p.audioseite().gehalteneNotenZahl();
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_ProzessorVolleNoten)->ArgName ("granular")->Arg (0)->Arg (1);

#include "Kern/Effekte/KettenVergleich.h"

namespace
{
// The callback in one of four loads, next to the JUCE-stock chain of the output benchmarks.
struct ProzessorLast
{
    enum Fall { leer = 0, achtMitEffekten = 1, zweiunddreissigMitStehlen = 2, granularAcht = 3 };

    explicit ProzessorLast (int f) : fall (f)
    {
        constexpr double rate = kettenvergleich::rate;
        constexpr int block = kettenvergleich::block;
        p.prepareToPlay (rate, block);
        const auto ton = kettenvergleich::klang();
        kvo::baueSampleDaten (p.stimmen(), 0, ton, rate, "Bank", {}, 1.0f);
        p.granular().schreibeEingang (ton);
        p.granular().quelleGeladen = true;
        p.granular().quelleLaenge = ton.getNumSamples();
        p.granular().quelleGrundton = 57;
        p.granular().quellePegel = 0.35f;
        setze (p, pid::smpLoop, 1.0f);
        setze (p, pid::tvnModus, fall == granularAcht ? 1.0f : 0.0f);
        const bool effekte = fall == achtMitEffekten;
        setze (p, pid::fxSaettigung, effekte ? 0.5f : 0.0f);
        setze (p, pid::fxGuete, 2.0f); // HQ
        setze (p, pid::fxChorus, effekte ? 0.5f : 0.0f);
        setze (p, pid::fxDelay, effekte ? 0.4f : 0.0f);
        setze (p, pid::fxDelayRueck, 0.6f);
        setze (p, pid::fxHall, effekte ? 0.5f : 0.0f);
        setze (p, pid::fxHallGroesse, 0.7f);
        setze (p, pid::mixHochpass, effekte ? 40.0f : 0.0f);
        setze (p, pid::mixTiefpass, effekte ? 12000.0f : 20000.0f);
        setze (p, pid::mixGlockeDb[0], effekte ? 4.0f : 0.0f);
        setze (p, pid::mixGlockeDb[1], effekte ? -3.0f : 0.0f);
        p.prepareToPlay (rate, block);

        puffer.setSize (2, block);
        midi.ensureSize (4096);
        const int noten = fall == leer ? 0 : fall == zweiunddreissigMitStehlen ? 32 : 8;
        // Played notes search 16 voices; a fixed slot opens all 32, as in the voice benchmarks.
        if (fall == zweiunddreissigMitStehlen)
            p.stimmen().festerSlot = 0;
        for (int k = 0; k < noten; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + k, 0.8f), k);
        p.processBlock (puffer, midi);
        midi.clear();
        // Let the tails grow to their steady load.
        for (int b = 0; b < 200; ++b)
            rendere();
    }

    void rendere()
    {
        if (fall == zweiunddreissigMitStehlen)
        {
            // Two fresh notes a block while 32 are held: each steals the oldest voice.
            for (int k = 0; k < 2; ++k)
            {
                const int alt = 40 + (naechste % 48), neu = 40 + ((naechste + 32) % 48);
                midi.addEvent (juce::MidiMessage::noteOff (1, alt), 10 + 200 * k);
                midi.addEvent (juce::MidiMessage::noteOn (1, neu, 0.8f), 11 + 200 * k);
                ++naechste;
            }
        }
        p.processBlock (puffer, midi);
        midi.clear();
    }

    int fall;
    int naechste = 0;
    TesselAudioProcessor p;
    juce::AudioBuffer<float> puffer;
    juce::MidiBuffer midi;
};
} // namespace

// CPU share of one core for the callback at 48 kHz / 512 stereo: (0) no voices, (1) 8 voices with
// every effect on (HQ saturation), (2) 32 voices with stealing, (3) granular with 8 notes; next to
// the JUCE-stock chain (32 voices, every effect) in the same run.
static void BM_ProzessorLast (benchmark::State& state)
{
    ProzessorLast u (static_cast<int> (state.range (0)));
    kettenvergleich::JuceKette j;
    benchhilfe::nebeneinander (state, u, j, kettenvergleich::block, kettenvergleich::rate, "prozessor", "juce_kette");
    state.counters["stimmen"] = u.p.stimmen().aktiveStimmen();
}
BENCHMARK (BM_ProzessorLast)->ArgName ("fall")->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

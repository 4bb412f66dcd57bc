// Looped voices at the extremes: 32 voices on a 100-sample loop, three octaves and more above the
// root with the pitch bent up 48 semitones, once at 48 kHz and once with a 192 kHz sound at 8 kHz
// output. The same scene without the loop (a long sound read straight through) runs in the same
// loop, so the ratio ("verhaeltnis", looped / unlooped) shows what the wrap costs on top of playing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Stimmen/SampleBau.h"
#include "Kern/Stimmen/SampleStimmen.h"

#include <cmath>

namespace
{
constexpr int block = 64;
constexpr int stimmen = 32;

juce::AudioBuffer<float> klang (int frames, double rate)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
        b.setSample (0, i, v);
        b.setSample (1, i, -v);
    }
    return b;
}

struct Szene
{
    // A 127-sample sound gives a loop of exactly 100 samples (at both output rates here).
    Szene (double ausgabeRate, double klangRate, bool schleife)
    {
        s.bereite (ausgabeRate);
        s.kantenSamples = static_cast<int> (0.003 * ausgabeRate);
        s.ueberblendSamples = static_cast<float> (0.02 * ausgabeRate);
        s.schleife = schleife;
        s.grundton = 60;
        s.biegeBereich = 48;
        s.tonZiel = 48.0;
        s.tonJetzt = 48.0;
        // Without the loop the sound must outlast a few blocks at these pitches: 10 s of it.
        const int frames = schleife ? 127 : static_cast<int> (10.0 * klangRate);
        kvo::baueSampleDaten (s, 0, klang (frames, klangRate), klangRate, "Schleife", {}, 1.0f);
        anschlagen();
        puffer.setSize (2, block);
    }

    void anschlagen()
    {
        s.festerSlot = 0;
        for (int n = 0; n < stimmen; ++n)
            s.noteAn (96 + n, 0.8f, -1, 0.0);
        s.festerSlot = -1;
    }

    bool alleKlingen() const { return s.aktiveStimmen() >= stimmen; }

    void rendere()
    {
        puffer.clear();
        s.rendere (puffer, 0, block);
    }

    kvo::SampleStimmen s;
    juce::AudioBuffer<float> puffer;
};
} // namespace

// Argument: 0 = 48 kHz sound and output, 1 = 192 kHz sound at 8 kHz output.
static void BM_SchleifeGegenOhneSchleife (benchmark::State& state)
{
    const bool niedrig = state.range (0) != 0;
    const double ausgabe = niedrig ? 8000.0 : 48000.0;
    const double quelle = niedrig ? 192000.0 : 48000.0;
    // The looped voices never run out; the unlooped ones are struck again when they have.
    Szene mit (ausgabe, quelle, true), ohne (ausgabe, quelle, false);
    benchhilfe::nebeneinander (state, mit, ohne, block, ausgabe, "schleife", "ohne");
    state.counters["schleifenlaenge"] = mit.s.stimmen[0].schleifenLaenge;
    state.counters["schleifenstimmen"] = mit.s.aktiveStimmen();
}
BENCHMARK (BM_SchleifeGegenOhneSchleife)->ArgName ("klang192_ausgabe8k")->Arg (0)->Arg (1);

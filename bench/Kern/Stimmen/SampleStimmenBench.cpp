// The sampler voices under full load, next to JUCE's stock sampler on the same sound.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "JuceSampler.h"
#include "Kern/Stimmen/SampleBau.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "support/GegenRauschen.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Ten seconds of a stereo tone with some noise: long enough that JUCE's voices, which cannot
// loop, keep sounding for a while.
juce::AudioBuffer<float> klang (double hz, std::uint32_t saat)
{
    return testhilfe::tonMitGegenRauschen (hz, static_cast<int> (10.0 * rate), saat, rate);
}

struct UnsereStimmen
{
    explicit UnsereStimmen (bool blendAn)
    {
        s.bereite (rate);
        s.kantenSamples = static_cast<int> (0.003 * rate);
        s.ueberblendSamples = static_cast<float> (0.02 * rate);
        s.schleife = true;          // loop cross-fade active
        s.vibratoZiel = 30.0;       // pitch path active: sub-blocks of 64
        s.vibratoJetzt = 30.0;
        const auto haupt = klang (220.0, 1);
        kvo::baueSampleDaten (s, 0, haupt, rate, "Bank", {}, 1.0f);

        std::array<juce::AudioBuffer<float>, 5> quellen;
        std::array<const juce::AudioBuffer<float>*, 5> zeiger {};
        for (size_t k = 0; k < 5; ++k)
        {
            quellen[k] = klang (110.0 * (k + 2), static_cast<std::uint32_t> (k + 7));
            zeiger[k] = &quellen[k];
        }
        s.setBlendSpuren (kvo::baueBlendSpuren (zeiger, rate, { 0.0f, 5.0f, 10.0f, 15.0f, 20.0f }));
        s.blendGewichte.fill (blendAn ? 0.3f : 0.0f);
        s.berechneBlendPegel();

        // 32 playing voices (a fixed slot opens all 32), then 64 long fades in the pool.
        s.festerSlot = 0;
        for (int n = 0; n < 32; ++n)
            s.noteAn (48 + n, 0.8f, -1, 0.0);
        s.festerSlot = -1;
        juce::AudioBuffer<float> aus (2, block);
        s.rendere (aus, 0, block);
        for (int i = 0; i < 64; ++i)
            s.zumAusblenden (s.stimmen[(size_t) (i % 32)], 1.0e7);
        puffer.setSize (2, block);
    }

    void rendere()
    {
        puffer.clear();
        s.rendere (puffer, 0, block);
    }

    kvo::SampleStimmen s;
    juce::AudioBuffer<float> puffer;
};

struct JuceStimmen : benchhilfe::JuceSampler
{
    JuceStimmen() : benchhilfe::JuceSampler (klang (220.0, 1), rate, block, 32) {}
};

} // namespace

static void BM_SampleStimmenVolllast (benchmark::State& state)
{
    UnsereStimmen u (state.range (0) != 0);
    for (auto _ : state)
    {
        u.rendere();
        benchmark::DoNotOptimize (u.puffer.getReadPointer (0));
    }
    state.counters["stimmen"] = u.s.aktiveStimmen();
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_SampleStimmenVolllast)->ArgName ("blend")->Arg (0)->Arg (1);

static void BM_JuceSamplerVolllast (benchmark::State& state)
{
    JuceStimmen j;
    for (auto _ : state)
    {
        if (! j.alleKlingen())
        {
            state.PauseTiming();
            j.anschlagen();
            state.ResumeTiming();
        }
        j.rendere();
        benchmark::DoNotOptimize (j.puffer.getReadPointer (0));
    }
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_JuceSamplerVolllast);

// Both engines block by block in the same run; reports the share of one core each needs and
// the ratio ours / JUCE.
static void BM_SampleStimmenGegenJuce (benchmark::State& state)
{
    UnsereStimmen u (state.range (0) != 0);
    JuceStimmen j;
    benchhilfe::nebeneinander (state, u, j, block, rate);
}
BENCHMARK (BM_SampleStimmenGegenJuce)->ArgName ("blend")->Arg (0)->Arg (1);

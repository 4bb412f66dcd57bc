// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Stimmen/Granular.h"

#include <cstdint>
#include <memory>

namespace
{
// Deterministic white noise; the bench program does not link the test signals.
juce::AudioBuffer<float> rauschen (std::uint32_t saat, int frames)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
        {
            saat = saat * 1664525u + 1013904223u;
            b.setSample (ch, i, 0.5f * (static_cast<float> (saat >> 8) / 8388608.0f - 1.0f));
        }
    return b;
}
} // namespace

// A full cloud: start times of unison 8 (128 grains) with the per-grain low-pass on.
static void BM_GranularVoll (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto g = std::make_unique<Granular>();
    g->bereite (rate);
    const auto quelle = rauschen (3, static_cast<int> (4 * rate));
    g->schreibeEingang (quelle);
    g->quelleGeladen = true;
    g->quelleLaenge = quelle.getNumSamples();
    g->quellePegel = 0.29f;
    g->setArt (0.1f, 0.5f, 2, false, 0.1f);
    g->setModWerte (4.0f, 3000.0f, 1.0f, 0.2f, 0.25f);
    // 150 ms grains at density 24 with unison 8 want more than the 128 slots: all stay busy.
    g->setWerte (0.0f, 150.0f, 24.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f);
    g->setUnison (8, 0.5f);
    g->ausgleich = 1.0f;
    const std::int32_t noten[3] = { 48, 55, 60 };
    g->setNoten (noten, 3, 60, 1);
    g->gehalteneStimmen = 3;

    juce::AudioBuffer<float> puffer (2, block);
    for (int i = 0; i < 40; ++i)
    {
        puffer.clear();
        g->verarbeite (puffer);
    }
    int aktiv = 0;
    for (const auto& k : g->koerner)
        aktiv += k.aktiv ? 1 : 0;
    state.counters["aktive_koerner"] = aktiv;

    for (auto _ : state)
    {
        puffer.clear();
        g->verarbeite (puffer);
        benchmark::DoNotOptimize (puffer.getReadPointer (0));
    }
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_GranularVoll);

// Writing a source into the pyramid.
static void BM_GranularSchreiben (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    auto g = std::make_unique<Granular>();
    g->bereite (rate);
    const auto quelle = rauschen (5, 4800);
    for (auto _ : state)
    {
        g->schreibeEingang (quelle);
        benchmark::DoNotOptimize (g->ringe[5].getReadPointer (0));
    }
    benchhilfe::echtzeitAnteil (state, quelle.getNumSamples(), rate);
}
BENCHMARK (BM_GranularSchreiben);

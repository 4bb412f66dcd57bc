// What one offer of the listening session costs the writer's thread: a planned layer as JSON
// (ours, beside JUCE's own writer on the same object) and the quality report of a layer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "Kern/Rezept/EbenenPlaner.h"
#include "session/PlanJson.h"
#include "session/QualitaetsBericht.h"

namespace
{
kvo::rek::EbenenPlan geplant()
{
    const kvo::rek::MotorWerte w;
    const std::vector<std::uint32_t> kennungen { 101, 102, 103 };
    const std::vector<int> keineIds;
    return kvo::rek::planeEbene (w, 77u, 3, nullptr, 1, 3, 120.0, keineIds, 220.0f, 1, kennungen, 0, -1);
}

// A decaying 220 Hz tone with a little noise, stereo.
juce::AudioBuffer<float> ton (int frames, double rate)
{
    juce::AudioBuffer<float> a (2, frames);
    juce::Random zufall (5);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < frames; ++i)
            a.setSample (k, i, (float) (0.5 * std::exp (-i / rate) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate))
                                   + 0.02f * (zufall.nextFloat() - 0.5f));
    return a;
}
} // namespace

static void BM_PlanAlsJson (benchmark::State& state)
{
    const auto plan = geplant();
    for (auto _ : state)
        benchmark::DoNotOptimize (planAlsJson (plan));
    state.counters["kopien"] = (double) plan.kopien.size();
}
BENCHMARK (BM_PlanAlsJson);

// Reference: the same object through JUCE's writer (which keeps all digits).
static void BM_PlanAlsJsonJuce (benchmark::State& state)
{
    const auto plan = geplant();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::JSON::toString (planAlsVar (plan), true, 4));
}
BENCHMARK (BM_PlanAlsJsonJuce);

// A 4 s stereo layer at 48 kHz, measured afresh against the mode targets (no stored report).
static void BM_QualitaetsBericht (benchmark::State& state)
{
    kvo::rek::FertigeEbene ebene;
    ebene.klang = ton (4 * 48000, 48000.0);
    ebene.teile.resize (4);
    for (auto _ : state)
        benchmark::DoNotOptimize (qualitaetsBericht (ebene, 48000.0, 0, 57));
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_QualitaetsBericht)->Unit (benchmark::kMillisecond);

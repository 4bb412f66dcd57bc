// The tempo-sync stretch of a 6 s stereo sound at x0.5 and x2 per engine of the stretch adapter,
// beside the adapter's whole-buffer stretch of the same sound to the same length in the same loop:
// seconds of source per CPU second of one core, and the pitch error on a 440 Hz sine.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/Frequenz.h"   // from the tests
#include "Kern/Ebenen/Oktave.h"
#include "dive/SyncDehnung.h"

#include <cmath>

namespace
{
using kvo::rek::Dehner;

constexpr double rate = 48000.0;

// A 6 s stereo sound: a tone with overtones under a decay, and a little noise.
const juce::AudioBuffer<float>& klang()
{
    static const juce::AudioBuffer<float> b = [] {
        const int n = static_cast<int> (6.0 * rate);
        juce::AudioBuffer<float> r (2, n);
        juce::Random zufall (7);
        for (int i = 0; i < n; ++i)
        {
            const double p = 2.0 * juce::MathConstants<double>::pi * 196.0 * i / rate;
            const double huelle = 0.4 + 0.6 * std::exp (-static_cast<double> (i) / rate / 1.5);
            const auto x = static_cast<float> (huelle * (0.3 * std::sin (p) + 0.1 * std::sin (2 * p + 0.5)))
                           + 0.01f * (2.0f * zufall.nextFloat() - 1.0f);
            r.setSample (0, i, x);
            r.setSample (1, i, 0.85f * x);
        }
        return r;
    }();
    return b;
}
} // namespace

static void BM_SyncDehnung (benchmark::State& state)
{
    const auto motor = static_cast<Dehner::Motor> (state.range (0));
    const double verhaeltnis = static_cast<double> (state.range (1)) / 10.0;
    const auto& quelle = klang();
    double unsere = 0.0, offline = 0.0;
    long laeufe = 0;
    for (auto _ : state)
    {
        const double t0 = benchhilfe::threadSekunden();
        const auto a = tvn::SyncDehnung::dehne (quelle, rate, verhaeltnis, {}, motor);
        const double t1 = benchhilfe::threadSekunden();
        auto b = quelle;
        kvo::rek::dehnen (b, static_cast<float> (1.0 / verhaeltnis), rate, motor);
        const double t2 = benchhilfe::threadSekunden();
        benchmark::DoNotOptimize (a.getReadPointer (0));
        benchmark::DoNotOptimize (b.getReadPointer (0));
        unsere += t1 - t0;
        offline += t2 - t1;
        ++laeufe;
    }
    const double sekunden = static_cast<double> (laeufe) * quelle.getNumSamples() / rate;
    state.counters["sync_x_echtzeit"] = sekunden / unsere;
    state.counters["offline_x_echtzeit"] = sekunden / offline;

    // Pitch of a 440 Hz sine after the sync stretch, in cents.
    const auto sinus = [] {
        juce::AudioBuffer<float> s (2, 96000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 96000; ++i)
                s.setSample (c, i, static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
        return s;
    }();
    const auto s = tvn::SyncDehnung::dehne (sinus, rate, verhaeltnis, {}, motor);
    const int soll = static_cast<int> (96000 / verhaeltnis);
    state.counters["cent"] = ebenentest::cent (ebenentest::nulldurchgangHz (s, rate, 0, soll / 4, soll / 2), 440.0);
}
BENCHMARK (BM_SyncDehnung)
    ->ArgsProduct ({ { 0, 1, 2 }, { 5, 20 } })
    ->ArgNames ({ "motor", "verhaeltnis10" })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (2.0);

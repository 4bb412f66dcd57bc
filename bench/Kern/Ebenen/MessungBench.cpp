// The sound measurement on an 8-s stereo sound at 48 kHz (harmonic tone with vibrato and
// noise): time per sound and the ratio to real time; where the time goes (pitch track); and the
// 4096-point transform next to juce::dsp::FFT of order 12 in the same loop.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/Merkmale.h"
#include "Kern/Ebenen/Signalanalyse.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <numbers>

namespace
{
using namespace kvo::rek::mk;
constexpr double rate = 48000.0;
constexpr double sekunden = 8.0;

// Five harmonics of 220 Hz, 5.5-Hz vibrato of +-15 cent, a little independent noise per side.
const juce::AudioBuffer<float>& pruefklang()
{
    static const juce::AudioBuffer<float> b = []
    {
        const int n = static_cast<int> (sekunden * rate);
        juce::AudioBuffer<float> p (2, n);
        juce::Random zufall (3);
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            phase += 2.0 * std::numbers::pi * 220.0 * std::pow (2.0, 15.0 / 1200.0 * std::sin (2.0 * std::numbers::pi * 5.5 * t)) / rate;
            double ton = 0.0;
            for (int h = 1; h <= 5; ++h)
                ton += std::sin (h * phase) / h;
            const double huelle = std::min (t / 0.05, 1.0) * std::exp (-t / 6.0);
            for (int k = 0; k < 2; ++k)
                p.setSample (k, i, static_cast<float> (0.3 * huelle * ton + 0.01 * (2.0 * zufall.nextDouble() - 1.0)));
        }
        return p;
    }();
    return b;
}

std::vector<double> monoMix()
{
    const auto& b = pruefklang();
    std::vector<double> m (static_cast<std::size_t> (b.getNumSamples()));
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = 0.5 * (static_cast<double> (b.getSample (0, static_cast<int> (i))) + b.getSample (1, static_cast<int> (i)));
    return m;
}
} // namespace

static void BM_MesseKlang (benchmark::State& state)
{
    const auto& b = pruefklang();
    for (auto _ : state)
    {
        auto m = messeKlang (b, rate, 220.0, 8.0);
        benchmark::DoNotOptimize (m);
    }
    state.SetItemsProcessed (state.iterations()); // sounds per second
    state.counters["mal_echtzeit"] = benchmark::Counter (sekunden, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_MesseKlang)->Unit (benchmark::kMillisecond);

// The whole measurement and the pitch track alone, alternately, so both see the same load.
static void BM_MesseKlangTonhoehenAnteil (benchmark::State& state)
{
    const auto& b = pruefklang();
    const auto mitte = monoMix();
    double ganz = 0.0, spur = 0.0;
    for (auto _ : state)
    {
        const double t0 = benchhilfe::threadSekunden();
        auto m = messeKlang (b, rate, 220.0, 8.0);
        const double t1 = benchhilfe::threadSekunden();
        auto t = tonhoehenSpur (mitte, rate);
        const double t2 = benchhilfe::threadSekunden();
        benchmark::DoNotOptimize (m);
        benchmark::DoNotOptimize (t.frequenz.data());
        ganz += t1 - t0;
        spur += t2 - t1;
    }
    const double n = static_cast<double> (state.iterations());
    state.counters["messung_ms"] = 1000.0 * ganz / n;
    state.counters["tonhoehenspur_ms"] = 1000.0 * spur / n;
    state.counters["anteil_tonhoehenspur"] = ganz > 0.0 ? spur / ganz : 0.0;
}
BENCHMARK (BM_MesseKlangTonhoehenAnteil)->Unit (benchmark::kMillisecond);

// Complex 4096-point transforms, forward and inverse by turns: ours in double, JUCE's in float.
static void BM_Fft4096NebenJuce (benchmark::State& state)
{
    constexpr int n = 4096;
    juce::dsp::FFT juceFft (12);
    std::vector<juce::dsp::Complex<float>> jEin (n), jAus (n);
    std::vector<Komplex> quelle (n), unsere (n);
    juce::Random zufall (5);
    for (int i = 0; i < n; ++i)
    {
        quelle[static_cast<std::size_t> (i)] = Komplex (zufall.nextDouble() - 0.5, zufall.nextDouble() - 0.5);
        jEin[static_cast<std::size_t> (i)] = { static_cast<float> (quelle[static_cast<std::size_t> (i)].real()),
                                               static_cast<float> (quelle[static_cast<std::size_t> (i)].imag()) };
    }
    unsere = quelle;
    double wir = 0.0, juces = 0.0;
    bool invers = false;
    for (auto _ : state)
    {
        // Ours works in place: forward and inverse by turns keep the data in range and in cache.
        const double t0 = benchhilfe::threadSekunden();
        fftInPlace (unsere, invers);
        const double t1 = benchhilfe::threadSekunden();
        juceFft.perform (invers ? jAus.data() : jEin.data(), invers ? jEin.data() : jAus.data(), invers);
        const double t2 = benchhilfe::threadSekunden();
        benchmark::DoNotOptimize (unsere.data());
        benchmark::DoNotOptimize (jAus.data());
        wir += t1 - t0;
        juces += t2 - t1;
        invers = ! invers;
    }
    const double k = static_cast<double> (state.iterations());
    state.counters["unsere_us"] = 1e6 * wir / k;
    state.counters["juce_us"] = 1e6 * juces / k;
    state.counters["verhaeltnis"] = juces > 0.0 ? wir / juces : 0.0;
}
BENCHMARK (BM_Fft4096NebenJuce);

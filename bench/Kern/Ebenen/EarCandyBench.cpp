// One copy through the EAR CANDY unit and the chain's driver, against the cost model's 294 ms.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/EarCandy.h"
#include "Kern/Ebenen/KopieAbschluss.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// A 6 s stereo copy: a decaying tone with a little noise.
const juce::AudioBuffer<float>& kopie()
{
    static const juce::AudioBuffer<float> b = [] {
        const int n = static_cast<int> (6.0 * rate);
        juce::AudioBuffer<float> r (2, n);
        juce::Random zufall (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const double t = i / rate;
                const double ton = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t) * std::exp (-0.4 * t);
                r.setSample (c, i, static_cast<float> (ton) + 0.01f * (2.0f * zufall.nextFloat() - 1.0f));
            }
        return r;
    }();
    return b;
}

// halo 0: shimmer 0 (one shifter); 1: full halo with the stack (all three). neben 1: the three
// parts on three threads (wall time is what it saves; the CPU counter is the whole process).
void BM_EarCandyKopie (benchmark::State& state)
{
    kvo::rek::KopieRezept rezept;
    rezept.ecZeitMs = 450.0f;
    rezept.ecFb = 0.5f;
    rezept.ecMix = 0.4f;
    const bool voll = state.range (0) == 1;
    rezept.ecShimmer = voll ? 1.0f : 0.0f;
    rezept.ecHalo = voll ? 1.0f : 0.5f;
    rezept.ecStack = voll;
    kvo::rek::MotorWerte werte;
    werte.ecHpHz = 120.0f;
    const int laenge = kopie().getNumSamples();
    const bool neben = state.range (1) == 1;
    std::uint32_t pruefwert = 0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::AudioBuffer<float> b (kopie());
        state.ResumeTiming();
        const double c0 = benchhilfe::prozessSekunden();
        if (neben)
            kvo::rek::wz::treibeEarCandyNebeneinander (b, rezept, werte, laenge, rate, false);
        else
            kvo::rek::wz::treibeEarCandy<kvo::rek::wz::EarCandy> (b, rezept, werte, laenge, rate);
        cpu += benchhilfe::prozessSekunden() - c0;
        benchmark::DoNotOptimize (b.getReadPointer (0));
        state.PauseTiming();
        pruefwert = kvo::audioPruefwert (b);
        state.ResumeTiming();
    }
    // The copy's check value: the same on every build that gives the same bits.
    state.SetLabel ("pruefwert " + juce::String::toHexString (static_cast<int> (pruefwert)).toStdString());
    state.counters["modell_ms"] = 294.0;
    state.counters["prozess_cpu_ms"] = 1000.0 * cpu / static_cast<double> (state.iterations());
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}
BENCHMARK (BM_EarCandyKopie)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->ArgNames ({ "halo", "neben" })->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

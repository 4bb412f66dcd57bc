// Time of the finishing of one 6 s stereo layer at 48 kHz from six parts, in ms: with the factory
// recipe, without the drift correction, and beside it the mix alone as the reference floor.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/EbenenAbschluss.h"
#include "Kern/Ebenen/KopiePuffer.h"

#include <cmath>
#include <vector>

namespace
{
using Puffer = juce::AudioBuffer<float>;
constexpr double rate = 48000.0;
constexpr int laenge = 6 * 48000;

// Six plucked tones a little off the root, with some noise: every step has work to do.
const std::vector<Puffer>& teile()
{
    // Built once, on the first call, which laufe makes while timing is paused. The fixed seed
    // gives every benchmark here the same six parts.
    static const std::vector<Puffer> t = [] {
        std::vector<Puffer> v;
        juce::Random zufall (11);
        for (int c = 0; c < 6; ++c)
        {
            Puffer p (2, laenge);
            // For c = 0 to 5 this gives 12, 7, 0, 12, 0 and 7 semitones above 261.63 Hz, each
            // raised by a further 6 cents.
            const double hz = 261.63 * std::pow (2.0, (c % 3 == 0 ? 12.0 : 7.0 * (c % 2)) / 12.0) * std::pow (2.0, 6.0 / 1200.0);
            for (int i = 0; i < laenge; ++i)
            {
                const double s = i / rate;
                // The attack is a linear 5 ms ramp (240 samples). The decay constant grows with c,
                // from 1 s for the first part to 6 s for the last.
                const double huelle = std::min (s / 0.005, 1.0) * std::exp (-s / (1.0 + c));
                const double x = std::sin (2.0 * juce::MathConstants<double>::pi * hz * s) * huelle;
                for (int k = 0; k < 2; ++k)
                    p.setSample (k, i, static_cast<float> ((0.15 + 0.03 * k) * x + 0.003 * (2.0 * zufall.nextDouble() - 1.0)));
            }
            v.push_back (std::move (p));
        }
        return v;
    }();
    return t;
}

kvo::rek::EbenenPlan plan()
{
    kvo::rek::EbenenPlan p;
    // One default recipe for each of the six parts that teile() returns; the two counts have to
    // stay equal.
    p.kopien.resize (6);
    p.modusNr = 0;
    return p;
}

// Times schritt alone. It gets both buffers by mutable reference, so each iteration starts again
// from a silent klang and fresh copies of the parts, restored while the clock is paused. Without
// that, a second pass would work on already processed material.
template <typename F>
void laufe (benchmark::State& state, F&& schritt)
{
    Puffer klang (2, laenge);
    std::vector<Puffer> arbeit;
    for (auto _ : state)
    {
        state.PauseTiming();
        klang.clear();
        arbeit = teile();
        state.ResumeTiming();
        schritt (klang, arbeit);
        benchmark::DoNotOptimize (klang.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    // One iteration counts as 6 s of audio, not six parts of 6 s: 60 ms of CPU time reads as 0.01.
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}

void BM_EbenenAbschluss (benchmark::State& state)
{
    const auto p = plan();
    const kvo::rek::MotorWerte werte;
    laufe (state, [&] (Puffer& klang, std::vector<Puffer>& t) {
        kvo::rek::schliesseEbeneAb (kvo::rek::Rechenkontext {}, klang, t, p, werte, 60);
    });
}

void BM_EbenenAbschluss_OhneNachstimmen (benchmark::State& state)
{
    const auto p = plan();
    kvo::rek::MotorWerte werte;
    // The only setting that differs from BM_EbenenAbschluss, so the gap between the two times is
    // what the correction costs.
    werte.nachstimmAn = 0.0f;
    laufe (state, [&] (Puffer& klang, std::vector<Puffer>& t) {
        kvo::rek::schliesseEbeneAb (kvo::rek::Rechenkontext {}, klang, t, p, werte, 60);
    });
}

void BM_EbenenAbschluss_Referenz_NurMischen (benchmark::State& state)
{
    // Relies on laufe having cleared klang, since the parts are mixed into what is already there.
    laufe (state, [] (Puffer& klang, std::vector<Puffer>& t) {
        for (const auto& teil : t)
            kvo::rek::wz::mischeHinein (klang, teil);
    });
}
} // namespace

BENCHMARK (BM_EbenenAbschluss)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EbenenAbschluss_OhneNachstimmen)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EbenenAbschluss_Referenz_NurMischen)->Unit (benchmark::kMillisecond);

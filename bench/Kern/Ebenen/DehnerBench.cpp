// The stretch stages of the renderer per engine: time stretch against the cost model, the drift
// vocoder and correction on a 6 s layer, the streaming shifter per 512-sample block, and the
// pitch error of each use on a 440 Hz sine (the figures that chose the engine).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/Dehner.h"
#include "Kern/Ebenen/Nachstimmen.h"
#include "Kern/Ebenen/Frequenz.h"   // from the tests
#include "Kern/Ebenen/Oktave.h"

#include <cmath>

namespace
{
using kvo::rek::Dehner;

constexpr double rate = 48000.0;

Dehner::Motor motorAus (const benchmark::State& state)
{
    return static_cast<Dehner::Motor> (state.range (0));
}

// A 6 s stereo layer: a tone with overtones and a little noise, 5 cents sharp of 220 Hz.
const juce::AudioBuffer<float>& schicht()
{
    static const juce::AudioBuffer<float> b = [] {
        const int n = static_cast<int> (6.0 * rate);
        juce::AudioBuffer<float> r (2, n);
        juce::Random zufall (42);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                r.setSample (c, i, 0.02f * (2.0f * zufall.nextFloat() - 1.0f));
        const double hz = 220.0 * std::exp2 (5.0 / 1200.0);
        for (int i = 0; i < n; ++i)
        {
            const double p = 2.0 * juce::MathConstants<double>::pi * hz * i / rate;
            const auto x = static_cast<float> (0.3 * std::sin (p) + 0.12 * std::sin (2 * p + 0.4) + 0.05 * std::sin (3 * p + 1.1));
            r.setSample (0, i, r.getSample (0, i) + x);
            r.setSample (1, i, r.getSample (1, i) + 0.8f * x);
        }
        return r;
    }();
    return b;
}

} // namespace

// Time stretch of a 6 s stereo layer: 1.9 in one pass, 3 in two passes of sqrt(3).
static void BM_Dehnen (benchmark::State& state)
{
    const auto motor = motorAus (state);
    const double faktor = static_cast<double> (state.range (1)) / 10.0;
    const int paesse = faktor > 1.9 ? 2 : 1;
    const auto schrittFaktor = static_cast<float> (std::pow (faktor, 1.0 / paesse));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto b = schicht();
        state.ResumeTiming();
        for (int p = 0; p < paesse; ++p)
            kvo::rek::dehnen (b, schrittFaktor, rate, motor);
        benchmark::DoNotOptimize (b.getReadPointer (0));
    }
    state.counters["modell_ms"] = 162.0 * faktor;
}
BENCHMARK (BM_Dehnen)->ArgsProduct ({ { 0, 1, 2 }, { 19, 30 } })->ArgNames ({ "motor", "faktor10" })->Unit (benchmark::kMillisecond);

// The drift vocoder: 6 cents on the 6 s layer.
static void BM_Vocoder (benchmark::State& state)
{
    const auto motor = motorAus (state);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto b = schicht();
        state.ResumeTiming();
        kvo::rek::verschiebeCent (b, rate, 6.0, true, motor);
        benchmark::DoNotOptimize (b.getReadPointer (0));
    }
}
BENCHMARK (BM_Vocoder)->Arg (0)->Arg (1)->Arg (2)->ArgName ("motor")->Unit (benchmark::kMillisecond);

// Measurement and resampling correction of the 6 s layer on 1 or 4 analysis threads.
static void BM_Nachstimmen (benchmark::State& state)
{
    kvo::rek::NachstimmVorgabe v;
    v.grundHz = 220.0;
    v.minCent = 2.0f;
    v.maxStreuung = 10.0f;
    const int faeden = static_cast<int> (state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto b = schicht();
        state.ResumeTiming();
        const auto d = kvo::rek::nachstimmen (b, rate, v, faeden);
        benchmark::DoNotOptimize (d.abweichungCent);
        if (! d.gemessen || ! d.sicher)
            state.SkipWithError ("layer not measured");
    }
}
BENCHMARK (BM_Nachstimmen)->Arg (1)->Arg (4)->ArgName ("faeden")->Unit (benchmark::kMillisecond)->UseRealTime();

// Streaming shifter, stereo, an octave up, per call of 512 samples.
static void BM_Schieber (benchmark::State& state)
{
    Dehner d;
    d.konfiguriere (rate, 2, 4800, 1920, Dehner::Einsatz::schieber, motorAus (state));
    d.setTransponierFaktor (2.0);
    const auto& b = schicht();
    juce::AudioBuffer<float> aus (2, 512);
    int p = 0;
    for (auto _ : state)
    {
        const float* ein[2] = { b.getReadPointer (0) + p, b.getReadPointer (1) + p };
        d.verarbeite (ein, 512, aus.getArrayOfWritePointers(), 512);
        benchmark::DoNotOptimize (aus.getReadPointer (0));
        p = p + 1024 > b.getNumSamples() ? 0 : p + 512;
    }
    benchhilfe::echtzeitAnteil (state, 512, rate);
}
BENCHMARK (BM_Schieber)->Arg (0)->Arg (1)->Arg (2)->ArgName ("motor")->Unit (benchmark::kMicrosecond);

// Pitch error in cents of each use on 2 s of a 440 Hz sine (an octave up for the shifters, a
// stretch by 1.9 and tempo 0.5 for the stretchers) and CPU seconds per second of input.
static void BM_MotorWahl (benchmark::State& state)
{
    const auto motor = motorAus (state);
    const auto einsatz = static_cast<Dehner::Einsatz> (state.range (1));
    constexpr int n = 96000;
    juce::AudioBuffer<float> sinus (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            sinus.setSample (c, i, static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
    const bool tonhoehe = einsatz == Dehner::Einsatz::tonhoehe || einsatz == Dehner::Einsatz::schieber;
    const int nAus = einsatz == Dehner::Einsatz::dehnung ? n * 19 / 10 : einsatz == Dehner::Einsatz::tempo ? 2 * n : n;
    juce::AudioBuffer<float> aus (2, nAus);
    double fehler = 0.0;
    for (auto _ : state)
    {
        Dehner d;
        d.konfiguriere (rate, 2, 5760, 1440, einsatz, motor);
        d.setTransponierFaktor (tonhoehe ? 2.0 : 1.0);
        if (! d.istStrom())
            d.verarbeite (sinus.getArrayOfReadPointers(), n, aus.getArrayOfWritePointers(), nAus);
        else
        {
            const int ein = einsatz == Dehner::Einsatz::tempo ? 256 : 512;
            const int raus = einsatz == Dehner::Einsatz::tempo ? 512 : 512;
            for (int p = 0, o = 0; p + ein <= n && o + raus <= nAus; p += ein, o += raus)
            {
                const float* e[2] = { sinus.getReadPointer (0) + p, sinus.getReadPointer (1) + p };
                float* a[2] = { aus.getWritePointer (0) + o, aus.getWritePointer (1) + o };
                d.verarbeite (e, ein, a, raus);
            }
        }
        fehler = ebenentest::cent (ebenentest::nulldurchgangHz (aus, rate, 0, nAus / 4, nAus / 2), tonhoehe ? 880.0 : 440.0);
    }
    state.counters["cent"] = fehler;
    benchhilfe::echtzeitAnteil (state, n, rate);
}
BENCHMARK (BM_MotorWahl)
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2, 3 } })
    ->ArgNames ({ "motor", "einsatz" })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);

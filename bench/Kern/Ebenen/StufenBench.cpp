// The granular copy, ensemble, wah, cross-synthesis and anchor colouring stages, each on a 6 s
// stereo copy at 48 kHz in ms per copy, with the cost model's figure beside it (modell_ms, 0
// where the model has none).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/Ensemble.h"
#include "Kern/Ebenen/Faerben.h"
#include "Kern/Ebenen/GranularKopie.h"
#include "Kern/Ebenen/Kreuzen.h"

#include <functional>
#include <initializer_list>

namespace
{
namespace wz = kvo::rek::wz;
using kvo::rek::KopieRezept;
using kvo::rek::MotorWerte;

constexpr double rate = 48000.0;
// Frames per channel: 6 s times 48000. The output buffer in granular() is sized with the same
// constant, so input and output lengths match.
constexpr int L = 288000;

// A tone with noise on top, the two channels apart.
juce::AudioBuffer<float> klang (int saat)
{
    juce::AudioBuffer<float> r (2, L);
    // The fixed seed gives the same noise in each program run. Both channels draw from this one
    // generator in turn, so their noise differs.
    juce::Random zufall (saat);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < L; ++i)
        {
            const double t = i / rate;
            // Channel 0 sounds at 220 Hz and channel 1 at 223 Hz. The decay leaves exp(-2.4),
            // about 0.09, at the end, so the tone falls from 0.3 to roughly 0.027, below the 0.05
            // noise peak.
            const double ton = std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 3.0 * c) * t)
                               * std::exp (-t * 0.4);
            r.setSample (c, i, static_cast<float> (0.3 * ton + 0.05 * (2.0 * zufall.nextFloat() - 1.0)));
        }
    return r;
}

const juce::AudioBuffer<float>& kopie()
{
    // Built on the first call and kept until the program ends. Stages get a copy from miss(), so
    // this buffer stays unchanged between benchmarks.
    static const auto b = klang (21);
    return b;
}

const juce::AudioBuffer<float>& partner()
{
    // The tone is the same as in kopie(); only the seed, and with it the noise, differs.
    static const auto b = klang (57);
    return b;
}

// ms per run of the stage on a fresh copy of the buffer (the copy is not timed).
void miss (benchmark::State& state, double modellMs, const std::function<void (juce::AudioBuffer<float>&)>& stufe)
{
    // Summed by hand because the framework's own loop time also includes the buffer copy.
    double summe = 0.0;
    long laeufe = 0;
    juce::AudioBuffer<float> b;
    for (auto _ : state)
    {
        // Stages overwrite their buffer, so without this copy the second pass would process the
        // output of the first. It stands before the clock reading to stay out of the sum.
        b.makeCopyOf (kopie());
        const double t0 = benchhilfe::threadSekunden();
        stufe (b);
        summe += benchhilfe::threadSekunden() - t0;
        benchmark::DoNotOptimize (b.getReadPointer (0));
        ++laeufe;
    }
    // Mean over the passes in milliseconds: 1.2 s summed over 30 passes gives 40 ms.
    state.counters["stufe_ms"] = 1000.0 * summe / static_cast<double> (laeufe);
    state.counters["modell_ms"] = modellMs;
}

// Fields not set here keep the defaults of KopieRezept, so the three granular benchmarks differ in
// these four parameters alone.
KopieRezept korn (float kornMs, float dichte, int unison, float scan)
{
    KopieRezept r;
    r.aufgabe = 3;
    r.kornMs = kornMs;
    r.dichte = dichte;
    r.unison = unison;
    r.scan = scan;
    r.streuung = 0.25f;
    return r;
}

void granular (benchmark::State& state, const KopieRezept& rezept)
{
    kvo::rek::Rechenkontext kontext;
    kontext.rate = rate;
    const MotorWerte werte;
    miss (state, 39.0, [&] (juce::AudioBuffer<float>& b) {
        // granularKopie writes to a separate buffer. Moving it into b hands the result to miss()
        // without copying samples; creating the buffer is part of the timed stage.
        juce::AudioBuffer<float> aus (2, L);
        kvo::rek::granularKopie (kontext, b, rezept, 1234u, 5678u, 57, aus, &werte);
        b = std::move (aus);
    });
}

void BM_GranularKopieKnackig (benchmark::State& state) { granular (state, korn (30.0f, 1.0f, 1, 0.85f)); }
void BM_GranularKopieWolke (benchmark::State& state) { granular (state, korn (250.0f, 6.5f, 3, 0.3f)); }
// The longest grains and highest density of the three recipes, still set beside the same 39 ms
// model figure.
void BM_GranularKopieDicht (benchmark::State& state) { granular (state, korn (400.0f, 10.0f, 3, 0.1f)); }

void BM_Ensemble (benchmark::State& state)
{
    // The voice count comes from the Arg values at the registration below.
    const int stimmen = static_cast<int> (state.range (0));
    miss (state, 72.0, [stimmen] (juce::AudioBuffer<float>& b) {
        wz::ensemble (b, stimmen, 5.5f, 2.0f, 0.5f, 0.5f, 9000.0f, rate);
    });
}

void BM_Wah (benchmark::State& state)
{
    miss (state, 0.0, [] (juce::AudioBuffer<float>& b) {
        wz::wah (b, true, 300.0f, 3000.0f, 2.0f, false, 0.4f, 0.7f, 0.3f, rate);
    });
}

void BM_Kreuzen (benchmark::State& state)
{
    miss (state, 372.0, [] (juce::AudioBuffer<float>& b) { wz::kreuzen (b, partner(), 0.7f, 28, rate, 18.0f); });
}

void faerben (benchmark::State& state, std::initializer_list<int> bloecke, double modellMs)
{
    KopieRezept rezept;
    rezept.faerbStaerke = 0.8f;
    // Each listed index switches on one entry of faerbung; the rest keep their default.
    for (const int k : bloecke)
        rezept.faerbung[static_cast<std::size_t> (k)] = true;
    const MotorWerte werte;
    miss (state, modellMs, [&] (juce::AudioBuffer<float>& b) {
        // Reset inside the stage so that each pass starts from the same value and nothing carries
        // over from the pass before.
        std::uint32_t zustand = 4711u;
        wz::faerben (b, rezept, werte, zustand, rate);
    });
}

namespace block = wz::faerbBlock;
void BM_FaerbenWow (benchmark::State& state) { faerben (state, { block::wow }, 366.0); }
void BM_FaerbenSaettigung (benchmark::State& state) { faerben (state, { block::saettigung }, 366.0); }
void BM_FaerbenWowUndSaettigung (benchmark::State& state) { faerben (state, { block::wow, block::saettigung }, 366.0); }
void BM_FaerbenAlle (benchmark::State& state) { faerben (state, { 0, 1, 2, 3, 4, 5 }, 366.0); }
void BM_FaerbenOhneStufe (benchmark::State& state)
{
    faerben (state, { block::filter, block::oktave, block::huelle, block::delay }, 0.0);
}
} // namespace

// MinTime asks for at least one second of measuring, so a stage of about 40 ms is averaged over
// some 25 passes.
BENCHMARK (BM_GranularKopieKnackig)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_GranularKopieWolke)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_GranularKopieDicht)->Unit (benchmark::kMillisecond)->MinTime (1.0);
// Two Arg calls register two separate runs, one with 3 and one with 4 voices.
BENCHMARK (BM_Ensemble)->Arg (3)->Arg (4)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_Wah)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_Kreuzen)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_FaerbenWow)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_FaerbenSaettigung)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_FaerbenWowUndSaettigung)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_FaerbenAlle)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_FaerbenOhneStufe)->Unit (benchmark::kMillisecond)->MinTime (1.0);

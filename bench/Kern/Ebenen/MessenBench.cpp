// Time per call of every signal measure on one 6 s stereo layer at 48 kHz, next to two JUCE
// references on the same buffer: the RMS of both channels and a bare FFT pass over the frames
// that the spectrum reads.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/Messen.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace mess = kvo::rek::mess;

constexpr double rate = 48000.0;
constexpr int laenge = 6 * 48000;

// A plucked tone with overtones, a little noise and two clicks: every measure has work to do.
const juce::AudioBuffer<float>& ebene()
{
    // Built once and then shared read-only; the fixed seed makes every measure see the same
    // samples in every run.
    static const juce::AudioBuffer<float> b = [] {
        juce::AudioBuffer<float> p (2, laenge);
        juce::Random zufall (7);
        for (int i = 0; i < laenge; ++i)
        {
            const double t = i / rate;
            // A 10 ms linear attack, then a decay with a 1.5 s time constant. At the end of the 6
            // s the envelope is down to about 0.018, so the tone fades towards the noise but does
            // not vanish.
            const double huelle = std::min (t / 0.01, 1.0) * std::exp (-t / 1.5);
            double x = 0.0;
            for (int h = 1; h <= 6; ++h)
                x += std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * h * t) / h;
            for (int k = 0; k < 2; ++k)
                p.setSample (k, i, static_cast<float> (0.3 * huelle * x + 0.002 * (2.0 * zufall.nextDouble() - 1.0)));
        }
        // The clicks are single samples raised by 0.5 in both channels, at 1.25 s and 3.125 s.
        for (const int s : { 60000, 150000 })
            for (int k = 0; k < 2; ++k)
                p.setSample (k, s, p.getSample (k, s) + 0.5f);
        return p;
    }();
    return b;
}

// Keeps the spectrum together with its frame count, because the measures that work on a spectrum
// take both.
struct Spektrum
{
    std::vector<double> werte;
    int rahmen = 0;
};

const Spektrum& spektrum()
{
    static const Spektrum s = [] {
        Spektrum t;
        t.werte = mess::leistungsSpektrum (ebene(), t.rahmen);
        return t;
    }();
    return s;
}

// Runs one measure per iteration. The measure only gets const references, so nothing has to be
// restored between iterations and the timing is never paused.
template <typename F>
void miss (benchmark::State& state, F&& messung)
{
    const auto& b = ebene();
    // Fetched before the loop, so that building the layer and its spectrum stays out of the
    // timing. Measures that read s are therefore timed without the transform.
    const auto& s = spektrum();
    for (auto _ : state)
    {
        auto ergebnis = messung (b, s);
        benchmark::DoNotOptimize (ergebnis);
        benchmark::ClobberMemory();
    }
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}

using Messung = std::function<double (const juce::AudioBuffer<float>&, const Spektrum&)>;

// The table behind the registered benchmarks: a new entry here is enough to get a new benchmark,
// and its string becomes part of the benchmark's name.
const std::vector<std::pair<std::string, Messung>>& messungen()
{
    // Each entry reduces its result to one double so that all fit the same function type; picking
    // an element such as [3] or taking size() serves only that. The formAbstand entry also
    // computes the bands it compares, so its time includes one call of baender.
    static const std::vector<std::pair<std::string, Messung>> m {
        { "aktiverBereich", [] (const auto& b, const auto&) { int e = 0, l = 0; return mess::aktiverBereich (b, e, l) ? double (l - e) : 0.0; } },
        { "aktiveDauer", [] (const auto& b, const auto&) { return mess::aktiveDauer (b, rate); } },
        { "einsatzIndex", [] (const auto& b, const auto&) { return double (mess::einsatzIndex (b, rate, -20.0)); } },
        { "spektralWerte", [] (const auto& b, const auto&) { return mess::spektralWerte (b, rate); } },
        { "leistungsSpektrum", [] (const auto& b, const auto&) { int r = 0; return mess::leistungsSpektrum (b, r)[10]; } },
        { "baender", [] (const auto&, const auto& s) { return mess::baender (s.werte, s.rahmen, rate)[3]; } },
        { "baenderVon", [] (const auto& b, const auto&) { return mess::baenderVon (b, rate)[3]; } },
        { "formAbstand", [] (const auto&, const auto& s) { const auto x = mess::baender (s.werte, s.rahmen, rate); return mess::formAbstand (x, x); } },
        { "kontrast", [] (const auto& b, const auto&) { return mess::kontrast (b, rate); } },
        { "klarheit", [] (const auto& b, const auto&) { return mess::klarheit (b, rate); } },
        { "resonanz", [] (const auto&, const auto& s) { return mess::resonanz (s.werte, s.rahmen, rate); } },
        { "centDaneben", [] (const auto& b, const auto& s) { return mess::centDaneben (b, rate, 220.0, s.werte, s.rahmen); } },
        { "centDaneben_ohneGrundton", [] (const auto& b, const auto& s) { return mess::centDaneben (b, rate, 0.0, s.werte, s.rahmen); } },
        { "knackser", [] (const auto& b, const auto&) { return double (mess::knackser (b, rate, 30.0, -30.0).size()); } },
        { "anstieg", [] (const auto& b, const auto&) { return mess::anstieg (b, rate); } },
        { "obenAnteil", [] (const auto& b, const auto&) { return mess::obenAnteil (b, rate, 220.0); } },
        { "senke", [] (const auto& b, const auto&) { return mess::senke (b, rate, 10.0, 25.0); } },
        { "anschlagUeberhang", [] (const auto& b, const auto&) { return mess::anschlagUeberhang (b, rate); } },
    };
    return m;
}

// Runs during static initialisation, so the benchmarks are registered before main starts. The bool
// exists only to trigger this and is never read, hence maybe_unused. Calling messungen() as a
// function ensures the table is built before the loop uses it.
[[maybe_unused]] const bool angemeldet = [] {
    // Each benchmark captures its own copy of the function, so it does not depend on the loop's
    // bindings when it runs later.
    for (const auto& [name, messung] : messungen())
        benchmark::RegisterBenchmark (("BM_Messen/" + name).c_str(),
                                      [f = messung] (benchmark::State& state) { miss (state, f); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace

static void BM_Messen_Referenz_JuceRms (benchmark::State& state)
{
    // Adding both channels into the returned value keeps both RMS calls in the measured work.
    miss (state, [] (const juce::AudioBuffer<float>& b, const Spektrum&) {
        return double (b.getRMSLevel (0, 0, laenge) + b.getRMSLevel (1, 0, laenge));
    });
}
BENCHMARK (BM_Messen_Referenz_JuceRms)->Unit (benchmark::kMillisecond);

// The transforms alone that leistungsSpektrum runs: one channel, no window, no mono mix.
static void BM_Messen_Referenz_JuceFft (benchmark::State& state)
{
    miss (state, [] (const juce::AudioBuffer<float>& b, const Spektrum&) {
        // Order 12 means 4096 points. The transform works in place and needs room for twice that,
        // hence 8192 floats. Both objects are created inside the measure, so their setup counts in
        // every iteration.
        juce::dsp::FFT fft (12);
        std::vector<float> rahmen (8192);
        double summe = 0.0;
        // Half-overlapping frames, whole ones only: 288000 samples give 139 frames, the last
        // starting at 282624, and the final 1280 samples are not read.
        for (int s = 0; s + 4096 <= laenge; s += 2048)
        {
            // Has to be repeated for each frame because the transform overwrites its input with
            // the magnitudes.
            std::copy_n (b.getReadPointer (0, s), 4096, rahmen.begin());
            fft.performFrequencyOnlyForwardTransform (rahmen.data(), true);
            // One bin per frame is enough to make the result depend on every transform.
            summe += rahmen[10];
        }
        return summe;
    });
}
BENCHMARK (BM_Messen_Referenz_JuceFft)->Unit (benchmark::kMillisecond);

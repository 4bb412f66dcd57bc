// Time of the checks of one variant: the layer check of a 6 s stereo layer at 48 kHz against its
// parent and the untouched source, and the verdicts of its six copies, next to a JUCE reference
// on the same layer (the RMS of both channels and a bare FFT pass over the spectrum's frames).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/EbenenPruefung.h"
#include "Kern/Ebenen/Messen.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
using namespace kvo::rek;

constexpr double rate = 48000.0;
constexpr int laenge = 6 * 48000;

// A plucked tone with overtones, a little noise and two clicks, in the layer's full length.
juce::AudioBuffer<float> klang (double grundHz, double abklingS, int proben, std::int64_t saat)
{
    juce::AudioBuffer<float> p (2, proben);
    juce::Random zufall (saat);
    for (int i = 0; i < proben; ++i)
    {
        const double t = i / rate;
        const double huelle = std::min (t / 0.01, 1.0) * std::exp (-t / abklingS);
        double x = 0.0;
        for (int h = 1; h <= 6; ++h)
            x += std::sin (2.0 * juce::MathConstants<double>::pi * grundHz * h * t) / h;
        for (int k = 0; k < 2; ++k)
            p.setSample (k, i, static_cast<float> (0.3 * huelle * x + 0.002 * (2.0 * zufall.nextDouble() - 1.0)));
    }
    for (const int s : { proben / 5, proben / 2 })
        for (int k = 0; k < 2; ++k)
            p.setSample (k, s, p.getSample (k, s) + 0.5f);
    return p;
}

struct Variante
{
    juce::AudioBuffer<float> ebene = klang (220.0, 1.5, laenge, 7);
    juce::AudioBuffer<float> eltern = klang (330.0, 2.5, laenge, 8);
    juce::AudioBuffer<float> original = klang (220.0, 0.4, 72000, 9);
    std::vector<double> elternBaender = mess::baenderVon (eltern, rate);
    std::vector<juce::AudioBuffer<float>> kopien;
    std::vector<KopieRezept> rezepte;
    EbenenPlan plan;
    MotorWerte werte;

    Variante()
    {
        for (int c = 0; c < 6; ++c)
        {
            kopien.push_back (klang (220.0 * (1 + c % 3), 0.5 + 0.4 * c, laenge, 20 + c));
            KopieRezept r;
            r.aufgabe = c;
            r.zerhacken = c == 4;
            rezepte.push_back (r);
        }
        plan.ebene = 3;
        plan.kopien = rezepte;
    }
};

const Variante& variante()
{
    static const Variante v;
    return v;
}
} // namespace

static void BM_EbenenPruefung_pruefeEbene (benchmark::State& state)
{
    const auto& v = variante();
    for (auto _ : state)
    {
        auto e = pruefeEbene (rate, v.ebene, v.eltern, v.original, 1.0, v.werte, 220.0, &v.elternBaender, &v.plan);
        benchmark::DoNotOptimize (e);
    }
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}
BENCHMARK (BM_EbenenPruefung_pruefeEbene)->Unit (benchmark::kMillisecond);

static void BM_EbenenPruefung_urteilTextSechsKopien (benchmark::State& state)
{
    const auto& v = variante();
    for (auto _ : state)
        for (std::size_t c = 0; c < v.kopien.size(); ++c)
        {
            auto u = urteilText (rate, v.kopien[c], v.rezepte[c], v.werte, -3.0);
            benchmark::DoNotOptimize (u);
        }
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}
BENCHMARK (BM_EbenenPruefung_urteilTextSechsKopien)->Unit (benchmark::kMillisecond);

// The reference on the same layer: both channels' RMS and the transforms the layer's spectrum runs.
static void BM_EbenenPruefung_Referenz_JuceRmsUndFft (benchmark::State& state)
{
    const auto& b = variante().ebene;
    juce::dsp::FFT fft (12);
    std::vector<float> rahmen (8192);
    for (auto _ : state)
    {
        double summe = b.getRMSLevel (0, 0, laenge) + b.getRMSLevel (1, 0, laenge);
        for (int s = 0; s + 4096 <= laenge; s += 2048)
        {
            std::copy_n (b.getReadPointer (0, s), 4096, rahmen.begin());
            fft.performFrequencyOnlyForwardTransform (rahmen.data(), true);
            summe += rahmen[10];
        }
        benchmark::DoNotOptimize (summe);
    }
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}
BENCHMARK (BM_EbenenPruefung_Referenz_JuceRmsUndFft)->Unit (benchmark::kMillisecond);

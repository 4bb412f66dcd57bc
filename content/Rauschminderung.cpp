// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Rauschminderung.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace kvo
{
namespace
{
// Estimates a steady noise spectrum from the quietest frames of a buffer and turns the sound down,
// bin by bin and frame by frame, where it barely rises above that estimate. One analysis of the
// channel average yields the power table, the noise estimate and the gain table; the gains are
// then applied to each channel's own spectrum. Every early return comes before the first write to
// the buffer, so a refused buffer keeps its samples. Analysis, gains and resynthesis share one
// layout: frame i starts at sample i * sprung and owns baender consecutive values in the tables.
constexpr int ordnung = 11;
constexpr int rahmen = 1 << ordnung; // 2048
constexpr int sprung = 512;
constexpr int baender = rahmen / 2 + 1; // 1025
} // namespace

void rauschMindern (juce::AudioBuffer<float>& puffer, double rate, const RauschEinstellungen& e)
{
    const int kanaele = puffer.getNumChannels();
    const int n = puffer.getNumSamples();
    // The negated comparison also turns away a NaN rate, which a plain rate <= 0.0 would let
    // through.
    if (n < 8192 || kanaele == 0 || puffer.hasBeenCleared() || ! (rate > 0.0))
        return;

    // Whole frames only: 12000 samples give 9952 / 512 + 1 = 20 frames, the last ending at sample
    // 11776. The 224 samples after it belong to no frame.
    const int anzahlRahmen = (n - rahmen) / sprung + 1;
    std::vector<float> fenster (rahmen);
    // Dividing by rahmen, not rahmen - 1, makes the window periodic, so its overlapped squares add
    // up evenly at this hop.
    for (int t = 0; t < rahmen; ++t)
        fenster[(size_t) t] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * t / rahmen));

    juce::dsp::FFT fft (ordnung);
    // JUCE's real-only transforms work in place and need room for twice the frame length.
    std::vector<float> arbeit (2 * rahmen);

    // Analysis on the channel average.
    std::vector<float> leistung ((size_t) anzahlRahmen * baender);
    std::vector<double> energie ((size_t) anzahlRahmen);
    for (int i = 0; i < anzahlRahmen; ++i)
    {
        const int anfang = i * sprung;
        for (int t = 0; t < rahmen; ++t)
        {
            float summe = 0.0f;
            for (int c = 0; c < kanaele; ++c)
                summe += puffer.getReadPointer (c)[anfang + t];
            arbeit[(size_t) t] = summe / (float) kanaele * fenster[(size_t) t];
        }
        std::fill (arbeit.begin() + rahmen, arbeit.end(), 0.0f);
        fft.performRealOnlyForwardTransform (arbeit.data(), true);
        double e_i = 0.0;
        float* p = leistung.data() + (size_t) i * baender;
        for (int b = 0; b < baender; ++b)
        {
            const float re = arbeit[(size_t) (2 * b)], im = arbeit[(size_t) (2 * b + 1)];
            p[b] = re * re + im * im;
            e_i += p[b];
        }
        energie[(size_t) i] = e_i;
    }

    const double eMax = *std::max_element (energie.begin(), energie.end());
    // Silence stops here, since eMax is a divisor further down.
    if (! (eMax > 0.0) || ! std::isfinite (eMax))
        return;

    std::vector<int> aktiv;
    for (int i = 0; i < anzahlRahmen; ++i)
        if (energie[(size_t) i] > 1e-7 * eMax)
            aktiv.push_back (i);
    if (aktiv.size() < 20)
        return;

    std::stable_sort (aktiv.begin(), aktiv.end(),
                      [&] (int a, int b) { return energie[(size_t) a] < energie[(size_t) b]; });
    // 100 active frames at a share of 0.1 give 10; 30 would give 3 and are raised to 5. The share
    // must not exceed 1, or m would run past the end of aktiv.
    const int m = std::max (5, (int) std::floor ((double) aktiv.size() * e.ruheAnteil));
    std::vector<double> rauschen (baender, 0.0);
    for (int k = 0; k < m; ++k)
    {
        const float* p = leistung.data() + (size_t) aktiv[(size_t) k] * baender;
        for (int b = 0; b < baender; ++b)
            rauschen[(size_t) b] += p[b];
    }
    for (auto& wert : rauschen)
        wert /= m;

    // Flatness of the noise floor between 3 and 16 kHz.
    const int b0 = (int) std::floor (6144000.0 / rate);
    const int b1 = std::min ((int) std::floor (32768000.0 / rate), baender - 1);
    double flachheit = 0.0;
    if (b1 >= b0)
    {
        double logSumme = 0.0, summe = 0.0;
        for (int b = b0; b <= b1; ++b)
        {
            logSumme += std::log (rauschen[(size_t) b] + 1e-30);
            summe += rauschen[(size_t) b];
        }
        const double anzahl = b1 - b0 + 1;
        // Geometric over arithmetic mean: equal powers give about 1, while powers of 1 and 0.01
        // give 0.1 / 0.505, about 0.2. The small constants keep empty bins from causing log (0) or
        // a division by zero.
        flachheit = std::exp (logSumme / anzahl) / (summe / anzahl + 1e-30);
    }
    const double rauschDb =
        10.0 * std::log10 (std::accumulate (rauschen.begin(), rauschen.end(), 0.0) / eMax + 1e-30);
    if (flachheit < e.minFlachheit || rauschDb < -70.0 || rauschDb > e.maxRauschDb)
        return;

    const float boden = e.bodenDb > -100.0f ? std::pow (10.0f, e.bodenDb / 20.0f) : 0.0f;
    std::vector<float> rauschF (rauschen.begin(), rauschen.end());

    // Gains per frame from the channel average, smoothed over time; the same for every channel.
    std::vector<float> gewinn ((size_t) anzahlRahmen * baender);
    for (int i = 0; i < anzahlRahmen; ++i)
    {
        const float* p = leistung.data() + (size_t) i * baender;
        float* g = gewinn.data() + (size_t) i * baender;
        const float* vorher = i > 0 ? g - baender : nullptr;
        for (int b = 0; b < baender; ++b)
        {
            // The ratio is one of powers: with a factor of 2, a bin at four times the noise gets 1
            // - 2 / 4 = 0.5, and one at twice the noise or less gets 0 or below, which the floor
            // then lifts.
            const float roh = 1.0f - e.faktor * rauschF[(size_t) b] / (p[b] + 1e-30f);
            const float wert = std::max (roh, boden);
            // The previous value is itself already smoothed, so frames must be computed in
            // ascending order. The first frame has no predecessor and takes its own value.
            g[b] = vorher == nullptr ? wert : (1.0f - e.glaettung) * wert + e.glaettung * vorher[b];
        }
    }

    // Overlap-add resynthesis, normalised by the window-square sum.
    std::vector<float> fensterQuadrat ((size_t) n, 0.0f);
    for (int i = 0; i < anzahlRahmen; ++i)
        for (int t = 0; t < rahmen; ++t)
            fensterQuadrat[(size_t) (i * sprung + t)] += fenster[(size_t) t] * fenster[(size_t) t];

    std::vector<float> ausgabe ((size_t) n);
    for (int c = 0; c < kanaele; ++c)
    {
        const float* ein = puffer.getReadPointer (c);
        std::fill (ausgabe.begin(), ausgabe.end(), 0.0f);
        for (int i = 0; i < anzahlRahmen; ++i)
        {
            const int anfang = i * sprung;
            for (int t = 0; t < rahmen; ++t)
                arbeit[(size_t) t] = ein[anfang + t] * fenster[(size_t) t];
            std::fill (arbeit.begin() + rahmen, arbeit.end(), 0.0f);
            fft.performRealOnlyForwardTransform (arbeit.data(), true);
            const float* g = gewinn.data() + (size_t) i * baender;
            for (int b = 0; b < baender; ++b)
            {
                arbeit[(size_t) (2 * b)] *= g[b];
                arbeit[(size_t) (2 * b + 1)] *= g[b];
            }
            fft.performRealOnlyInverseTransform (arbeit.data());
            // The window is applied a second time here, which is why the sum of its squares is the
            // right divisor.
            for (int t = 0; t < rahmen; ++t)
                ausgabe[(size_t) (anfang + t)] += arbeit[(size_t) t] * fenster[(size_t) t];
        }
        float* ziel = puffer.getWritePointer (c);
        // At the very start the window sum is almost zero and dividing by it would blow up
        // rounding errors. Those samples, and any behind the last frame, keep their input.
        for (int t = 0; t < n; ++t)
            if (fensterQuadrat[(size_t) t] > 0.001f)
                ziel[t] = ausgabe[(size_t) t] / fensterQuadrat[(size_t) t];
    }
}
} // namespace kvo

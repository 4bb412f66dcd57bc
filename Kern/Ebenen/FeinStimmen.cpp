// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/FeinStimmen.h"

#include "Kern/Ebenen/Oktave.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek::wz
{
namespace
{
double effektiv (const juce::AudioBuffer<float>& b)
{
    const std::int64_t n = static_cast<std::int64_t> (b.getNumChannels()) * b.getNumSamples();
    if (n == 0 || b.hasBeenCleared())
        return 0.0;
    double summe = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        const float* x = b.getReadPointer (c);
        for (int i = 0; i < b.getNumSamples(); ++i)
            summe += static_cast<double> (x[i]) * x[i];
    }
    return std::sqrt (summe / static_cast<double> (n));
}

// Cuts or pads to `laenge`; a cut end fades out linearly over at most half the new length.
void passeLaenge (juce::AudioBuffer<float>& b, int laenge, int blende)
{
    const int alt = b.getNumSamples();
    if (alt == laenge)
        return;
    juce::AudioBuffer<float> neu (b.getNumChannels(), laenge);
    neu.clear();
    if (! b.hasBeenCleared())
        for (int c = 0; c < b.getNumChannels(); ++c)
            neu.copyFrom (c, 0, b, c, 0, std::min (alt, laenge));
    if (alt > laenge)
    {
        const int f = std::min (blende, laenge / 2);
        // Fade-out gains 1 - p/f for p = 0..f-1: the last sample keeps 1/f.
        for (int c = 0; c < neu.getNumChannels() && f > 0; ++c)
        {
            float* x = neu.getWritePointer (c) + (laenge - f);
            for (int p = 0; p < f; ++p)
                x[p] *= static_cast<float> (1.0 - static_cast<double> (p) / f);
        }
    }
    b = std::move (neu);
}
} // namespace

void feinStimmen (juce::AudioBuffer<float>& puffer, double cent)
{
    if (! std::isfinite (cent) || std::abs (cent) < 0.5)
        return;
    const int n = puffer.getNumSamples();
    const double a = std::exp2 (cent / 1200.0);
    const int laenge = static_cast<int> (std::max (2L, std::lround (n / a)));
    puffer = lagrangeGelesen (puffer, a, laenge, std::min (static_cast<int> (n / a), laenge));
}

void glocke (juce::AudioBuffer<float>& puffer, float mix, float tauS, int halbtoene, double rate)
{
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (n < 64 || kanaele == 0 || ! (tauS > 0.01f) || ! (rate > 0.0) || puffer.hasBeenCleared())
        return;

    if (mix > 0.001f && halbtoene != 0)
    {
        juce::AudioBuffer<float> teilton (puffer);
        oktave (teilton, halbtoene, rate, false);
        passeLaenge (teilton, n, 64);
        const double teilPegel = effektiv (teilton);
        if (teilPegel > 1e-9)
        {
            const auto gain = static_cast<float> (mix * effektiv (puffer) / teilPegel);
            const int letzter = teilton.getNumChannels() - 1;
            for (int c = 0; c < kanaele; ++c)
                puffer.addFrom (c, 0, teilton, std::min (c, letzter), 0, n, gain);
        }
    }

    float spitze = 0.0f;
    for (int c = 0; c < kanaele; ++c)
        spitze = std::max (spitze, puffer.getMagnitude (c, 0, n));
    int beginn = 0;
    if (spitze > 1e-7f)
    {
        const float schwelle = 0.01f * spitze;
        beginn = n;
        for (int c = 0; c < kanaele; ++c)
        {
            const float* x = puffer.getReadPointer (c);
            for (int i = 0; i < beginn; ++i)
                if (std::abs (x[i]) > schwelle)
                {
                    beginn = i;
                    break;
                }
        }
        if (beginn == n)
            beginn = 0;
    }
    const double proSample = 1.0 / rate / static_cast<double> (tauS);
    for (int c = 0; c < kanaele; ++c)
    {
        float* x = puffer.getWritePointer (c);
        for (int k = beginn + 1; k < n; ++k)
            x[k] = static_cast<float> (x[k] * std::exp (-(k - beginn) * proSample));
    }
}
} // namespace kvo::rek::wz

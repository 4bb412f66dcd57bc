// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/FeinStimmen.h"

#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Oktave.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek::wz
{

// Retunes a copy or gives it a bell-like decay, both in place and without shared state.
// feinStimmen reads the buffer at another speed, so pitch and length change together: 1200 cents
// read at speed 2 and turn 48000 samples into 24000. glocke keeps the length; it adds the
// level-matched partial first, then searches for the onset in the mixed result and fades from
// there.
void feinStimmen (juce::AudioBuffer<float>& puffer, double cent)
{
    if (! std::isfinite (cent) || std::abs (cent) < 0.5)
        return;
    const int n = puffer.getNumSamples();
    // Fine tuning: two octaves either way is far beyond any plan and keeps the length bounded.
    const double a = std::exp2 (std::clamp (cent, -2400.0, 2400.0) / 1200.0);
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
        aufLaenge (teilton, n, 64);
        const double teilPegel = mess::effektivwert (teilton);
        // A nearly silent partial is skipped, since its level is the divisor of the gain.
        if (teilPegel > 1e-9)
        {
            // With mix 0.5, a buffer level of 0.2 and a partial level of 0.1 the gain is 1.
            const auto gain = static_cast<float> (mix * mess::effektivwert (puffer) / teilPegel);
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
        // n stands for not found. Each channel searches only up to the earliest hit so far, which
        // leaves the earliest onset of all channels.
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
        // The factor at the onset itself is 1, so the decay starts one sample later.
        for (int k = beginn + 1; k < n; ++k)
            x[k] = static_cast<float> (x[k] * std::exp (-(k - beginn) * proSample));
    }
}
} // namespace kvo::rek::wz

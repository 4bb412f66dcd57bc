// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Chorus.h"

#include <algorithm>
#include <cmath>

namespace
{
// Adds six delayed, slowly modulated copies of the mono input to the dry signal, spread over left
// and right. bereite has to run first, as it sizes the ring and derives filter and voice gains
// from the rate; with an empty ring verarbeite leaves the buffer alone. For each frame verarbeite
// records the input, reads the voices behind the write position, filters both wet sums and adds
// them scaled by the smoothed mix.
constexpr std::array<double, Chorus::anzahlStimmen> basisMs { 4.3, 5.1, 6.2, 7.0, 8.1, 8.9 };
// 0.17 Hz plus 0.46 Hz times (0, 0.37, 0.71, 0.18, 0.92, 0.55): no two voices beat together.
constexpr std::array<double, Chorus::anzahlStimmen> sweepHz { 0.17, 0.3402, 0.4966, 0.2528, 0.5932, 0.423 };
constexpr std::array<float, Chorus::anzahlStimmen> pan { -0.92f, 0.95f, -1.0f, 0.88f, -0.85f, 1.0f };
constexpr std::array<float, Chorus::anzahlStimmen> gewicht { 1.0f, 0.92f, 0.97f, 0.88f, 1.0f, 0.94f };
constexpr std::array<double, Chorus::anzahlStimmen> startPhase { 0.0, 0.17, 0.41, 0.63, 0.79, 0.93 };
constexpr double pi = 3.141592653589793;
} // namespace

void Chorus::setMixZiel (float neu) { mix.setTargetValue (std::clamp (neu, 0.0f, 1.0f)); }

void Chorus::bereite (double neueRate)
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;

    // The longest delay is 8.9 + 4 = 12.9 ms, well inside these 32 ms. The size is a power of two
    // so that maske can wrap indices: 48 kHz asks for about 1539 samples and gets 2048.
    const int mindestens = static_cast<int> (std::ceil (0.032 * rate)) + 3;
    int groesse = 1;
    while (groesse <= mindestens)
        groesse *= 2;
    ring.assign (static_cast<std::size_t> (groesse), 0.0f);
    maske = groesse - 1;

    // Held to 0.45 of the rate so that tan stays finite; this takes over from 11 kHz at rates
    // below about 24.4 kHz.
    const double f = std::min (0.45 * rate, 11000.0);
    const double g = std::tan (pi * f / rate);
    a1 = 1.0 / (1.0 + g * (g + std::sqrt (2.0)));
    a2 = a1 * g;
    a3 = a2 * g;
    hpKoeff = 1.0 - std::exp (-2.0 * pi * 120.0 / rate);

    for (std::size_t k = 0; k < anzahlStimmen; ++k)
    {
        schritt[k] = sweepHz[k] / rate;
        gainL[k] = gewicht[k] * std::sqrt ((1.0f - pan[k]) / 2.0f);
        gainR[k] = gewicht[k] * std::sqrt ((1.0f + pan[k]) / 2.0f);
    }
    // The squared voice gains add up to about 2.89 left and 2.55 right, so dividing by the root of
    // 3 keeps uncorrelated voices near the input level.
    nassNorm = 1.0f / std::sqrt (3.0f);

    const float ziel = mix.getTargetValue();
    mix.reset (static_cast<int> (std::floor (0.02 * rate)));
    leere();
    mix.setTargetValue (ziel);
    leere();
}

void Chorus::leere()
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    schreib = 0;
    phase = startPhase;
    s1L = s1R = s2L = s2R = hpL = hpR = 0.0;
    // Ends a running ramp at its target: the next block starts without a fade.
    mix.setCurrentAndTargetValue (mix.getTargetValue());
}

void Chorus::verarbeite (juce::AudioBuffer<float>& puffer)
{
    const int frames = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (frames <= 0 || kanaele <= 0 || ring.empty())
        return;

    float* links = puffer.getWritePointer (0);
    float* rechts = kanaele > 1 ? puffer.getWritePointer (1) : nullptr;
    auto mono = [&] (int i) { return rechts != nullptr ? (links[i] + rechts[i]) * 0.5f : links[i]; };

    // Off: keep recording so that switching on brings the recent past with it, not a gap.
    if (! mix.isSmoothing() && mix.getTargetValue() <= 0.0f)
    {
        for (int i = 0; i < frames; ++i)
        {
            ring[static_cast<std::size_t> (schreib)] = mono (i);
            schreib = (schreib + 1) & maske;
        }
        for (std::size_t k = 0; k < anzahlStimmen; ++k)
            phase[k] = std::fmod (phase[k] + static_cast<double> (frames) * schritt[k], 1.0);
        return;
    }

    const double msZuSamples = 0.001 * rate;
    for (int i = 0; i < frames; ++i)
    {
        const float p = mix.getNextValue();
        const float nass = 0.85f * p;
        const double tiefe = 1.0 + 3.0 * static_cast<double> (p);
        ring[static_cast<std::size_t> (schreib)] = mono (i);

        float summeL = 0.0f, summeR = 0.0f;
        for (std::size_t k = 0; k < anzahlStimmen; ++k)
        {
            // The swing grows with the mix from 1 to 4 ms. At full mix voice 0 moves between 0.3
            // and 8.3 ms, 14.4 to 398.4 samples at 48 kHz, so it stays behind the sample just
            // written.
            const double verz = msZuSamples * (tiefe * std::sin (2.0 * pi * phase[k]) + basisMs[k]);
            const double pos = static_cast<double> (schreib) - verz;
            const double unten = std::floor (pos);
            const auto bruch = static_cast<float> (pos - unten);
            // The mask also wraps negative positions: -5.25 gives floor -6 and fraction 0.75, and
            // -6 & 2047 is 2042.
            const int i0 = static_cast<int> (unten) & maske;
            const float a = ring[static_cast<std::size_t> (i0)];
            const float b = ring[static_cast<std::size_t> ((i0 + 1) & maske)];
            const float wert = a + (b - a) * bruch;
            phase[k] += schritt[k];
            if (phase[k] >= 1.0)
                phase[k] -= 1.0;
            summeL += wert * gainL[k];
            summeR += wert * gainR[k];
        }

        // Band-limit the wet sum: state-variable low-pass, then a gentle high-pass.
        auto seite = [this] (float summe, double& s1, double& s2, double& h)
        {
            const double x = static_cast<double> (summe * nassNorm);
            const double e = x - s2;
            const double band = a1 * s1 + a2 * e;
            const double tief = s2 + a2 * s1 + a3 * e;
            // Trapezoidal update of the two integrator states; band and tief must come from the
            // old states, so it follows them.
            s1 = 2.0 * band - s1;
            s2 = 2.0 * tief - s2;
            h += (tief - h) * hpKoeff;
            return tief - h;
        };
        const double nassL = seite (summeL, s1L, s2L, hpL);
        const double nassR = seite (summeR, s1R, s2R, hpR);
        links[i] += static_cast<float> (static_cast<double> (nass) * nassL);
        if (rechts != nullptr)
            rechts[i] += static_cast<float> (static_cast<double> (nass) * nassR);

        schreib = (schreib + 1) & maske;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Chorus.h"

#include "Kern/Stimmen/Klemme.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::array<double, Chorus::anzahlStimmen> basisMs { 4.3, 5.1, 6.2, 7.0, 8.1, 8.9 };
// 0.17 Hz plus 0.46 Hz times (0, 0.37, 0.71, 0.18, 0.92, 0.55): no two voices beat together.
constexpr std::array<double, Chorus::anzahlStimmen> sweepHz { 0.17, 0.3402, 0.4966, 0.2528, 0.5932, 0.423 };
constexpr std::array<float, Chorus::anzahlStimmen> pan { -0.92f, 0.95f, -1.0f, 0.88f, -0.85f, 1.0f };
constexpr std::array<float, Chorus::anzahlStimmen> gewicht { 1.0f, 0.92f, 0.97f, 0.88f, 1.0f, 0.94f };
constexpr std::array<double, Chorus::anzahlStimmen> startPhase { 0.0, 0.17, 0.41, 0.63, 0.79, 0.93 };
constexpr double pi = 3.141592653589793;

// floor() without the library call (the build has no SSE4.1 rounding); the same value.
double abrunden (double x)
{
    const auto t = static_cast<double> (static_cast<long long> (x));
    return t > x ? t - 1.0 : t;
}

// sin(2π·phase) for a phase in cycles: folded to a quarter wave, then a Taylor series to the
// 15th power (error below 1e-11). Cheaper than the library sine, and the same on every platform.
double sinusZyklen (double phase)
{
    double q = phase - abrunden (phase + 0.5); // -0.5 .. 0.5
    if (q > 0.25)
        q = 0.5 - q;
    else if (q < -0.25)
        q = -0.5 - q;
    const double x = 2.0 * pi * q;
    const double x2 = x * x;
    double r = 1.0 / 1307674368000.0;
    r = 1.0 / 6227020800.0 - x2 * r;
    r = 1.0 / 39916800.0 - x2 * r;
    r = 1.0 / 362880.0 - x2 * r;
    r = 1.0 / 5040.0 - x2 * r;
    r = 1.0 / 120.0 - x2 * r;
    r = 1.0 / 6.0 - x2 * r;
    r = 1.0 - x2 * r;
    return x * r;
}
} // namespace

// NaN keeps the previous target: a glide that met NaN would stay NaN.
void Chorus::setMixZiel (float neu) { mix.setTargetValue (kvo::klemmeOder (neu, 0.0f, 1.0f, mix.getTargetValue())); }

void Chorus::bereite (double neueRate)
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;

    const int mindestens = static_cast<int> (std::ceil (0.032 * rate)) + 3;
    int groesse = 1;
    while (groesse <= mindestens)
        groesse *= 2;
    ring.assign (static_cast<std::size_t> (groesse), 0.0f);
    maske = groesse - 1;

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
    // Frames go in chunks so that each voice runs through a chunk on its own, which lets the
    // processor overlap the frames. Every voice reads at least 0.3 ms back and at most 13 ms, well
    // inside the ring, so writing a chunk's input first changes no value that is read.
    const int stueck = rate >= 8000.0 ? std::min (stueckLaenge, (maske + 1) / 4) : 1;
    std::array<float, stueckLaenge> nass {}, summeL {}, summeR {};
    std::array<double, stueckLaenge> tiefe {};
    std::array<int, stueckLaenge> stelle {};

    for (int start = 0; start < frames; start += stueck)
    {
        const int n = std::min (stueck, frames - start);
        for (int j = 0; j < n; ++j)
        {
            const auto u = static_cast<std::size_t> (j);
            const float p = mix.getNextValue();
            nass[u] = 0.85f * p;
            tiefe[u] = 1.0 + 3.0 * static_cast<double> (p);
            stelle[u] = (schreib + j) & maske;
            ring[static_cast<std::size_t> (stelle[u])] = mono (start + j);
            summeL[u] = 0.0f;
            summeR[u] = 0.0f;
        }

        for (std::size_t k = 0; k < anzahlStimmen; ++k)
        {
            double ph = phase[k];
            const double inc = schritt[k], basis = basisMs[k];
            const float gl = gainL[k], gr = gainR[k];
            for (int j = 0; j < n; ++j)
            {
                const auto u = static_cast<std::size_t> (j);
                const double verz = msZuSamples * (tiefe[u] * sinusZyklen (ph) + basis);
                const double pos = static_cast<double> (stelle[u]) - verz;
                const double unten = abrunden (pos);
                const auto bruch = static_cast<float> (pos - unten);
                const int i0 = static_cast<int> (unten) & maske;
                const float a = ring[static_cast<std::size_t> (i0)];
                const float b = ring[static_cast<std::size_t> ((i0 + 1) & maske)];
                const float wert = a + (b - a) * bruch;
                ph += inc;
                if (ph >= 1.0)
                    ph -= 1.0;
                summeL[u] += wert * gl;
                summeR[u] += wert * gr;
            }
            phase[k] = ph;
        }

        // Band-limit the wet sum: state-variable low-pass, then a gentle high-pass.
        auto seite = [this] (float summe, double& s1, double& s2, double& h)
        {
            const double x = static_cast<double> (summe * nassNorm);
            const double e = x - s2;
            const double band = a1 * s1 + a2 * e;
            const double tief = s2 + a2 * s1 + a3 * e;
            s1 = 2.0 * band - s1;
            s2 = 2.0 * tief - s2;
            h += (tief - h) * hpKoeff;
            return tief - h;
        };
        for (int j = 0; j < n; ++j)
        {
            const auto u = static_cast<std::size_t> (j);
            const double nassL = seite (summeL[u], s1L, s2L, hpL);
            const double nassR = seite (summeR[u], s1R, s2R, hpR);
            links[start + j] += static_cast<float> (static_cast<double> (nass[u]) * nassL);
            if (rechts != nullptr)
                rechts[start + j] += static_cast<float> (static_cast<double> (nass[u]) * nassR);
        }
        schreib = (schreib + n) & maske;
    }
}

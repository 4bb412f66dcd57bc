// A synthetic one-shot for the benchmarks that need plausible material.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

namespace benchsignale
{
constexpr double rate = 48000.0;

/** A decaying two-partial stereo strike with a little noise. */
inline juce::AudioBuffer<float> einschlag (double hz, std::int64_t saat, double sekunden = 2.0)
{
    const int n = static_cast<int> (sekunden * rate);
    juce::AudioBuffer<float> b (2, n);
    juce::Random zufall (saat);
    for (int i = 0; i < n; ++i)
    {
        const double p = 2.0 * juce::MathConstants<double>::pi * hz * i / rate;
        const double huelle = std::exp (-static_cast<double> (i) / rate / 0.6);
        const auto x = static_cast<float> (huelle * (0.3 * std::sin (p) + 0.1 * std::sin (2 * p + 0.3)))
                       + 0.01f * (2.0f * zufall.nextFloat() - 1.0f);
        b.setSample (0, i, x);
        b.setSample (1, i, 0.9f * x);
    }
    return b;
}
} // namespace benchsignale

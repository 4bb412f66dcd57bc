// A busy stereo sound for the output chain and voice comparisons, header only so the benchmarks
// use it without the test support library.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

namespace testhilfe
{
// A tone at 0.5 plus one noise (+-0.05, an LCG from `saat`) added to the left channel and taken
// from the right.
inline juce::AudioBuffer<float> tonMitGegenRauschen (double hz, int frames, std::uint32_t saat, double rate = 48000.0)
{
    juce::AudioBuffer<float> b (2, frames);
    std::uint32_t z = saat;
    for (int i = 0; i < frames; ++i)
    {
        z = z * 1664525u + 1013904223u;
        const float rauschen = (static_cast<float> (z >> 8) / 16777216.0f - 0.5f) * 0.1f;
        const float ton = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
        b.setSample (0, i, ton + rauschen);
        b.setSample (1, i, ton - rauschen);
    }
    return b;
}
} // namespace testhilfe

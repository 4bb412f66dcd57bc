// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Testsignale.h"

#include <cmath>
#include <limits>

namespace testhilfe
{
namespace
{
// Builds test signals sample by sample from arguments alone, so equal arguments describe the same
// signal. The noise makers carry an integer state from sample to sample, seeded by the caller,
// which makes the order of the loops part of the result. The impulse starts from the silence
// helper, and the non-finite variant works on a copy of its input.
std::uint64_t splitmix (std::uint64_t& zustand)
{
    std::uint64_t z = (zustand += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

juce::AudioBuffer<float> sinus (double frequenz, double rate, int frames, float pegel, int kanaele)
{
    juce::AudioBuffer<float> b (kanaele, frames);
    const double schritt = 2.0 * juce::MathConstants<double>::pi * frequenz / rate;
    for (int i = 0; i < frames; ++i)
    {
        // The phase comes from i each time, so no rounding error builds up over long buffers.
        const auto wert = static_cast<float> (pegel * std::sin (schritt * i));
        for (int k = 0; k < kanaele; ++k)
            b.setSample (k, i, wert);
    }
    return b;
}

juce::AudioBuffer<float> rauschen (std::uint64_t seed, int frames, float pegel, int kanaele)
{
    juce::AudioBuffer<float> b (kanaele, frames);
    std::uint64_t zustand = seed;
    // One state runs through channel 0 and then channel 1, so the channels differ, and changing
    // frames changes channel 1 from its first sample.
    for (int k = 0; k < kanaele; ++k)
        for (int i = 0; i < frames; ++i)
        {
            // 24 random bits mapped to [-1, 1): exact in float, identical on every machine.
            const auto bits = static_cast<float> (splitmix (zustand) >> 40);
            // Bits of 0 give -pegel, 8388608 gives 0, and the largest value, 16777215, stays just
            // below pegel.
            b.setSample (k, i, pegel * (bits / 8388608.0f - 1.0f));
        }
    return b;
}

juce::AudioBuffer<float> tonMitRauschen (double hz, int frames, std::uint32_t saat, double rate, double verstimmungHz)
{
    juce::AudioBuffer<float> b (2, frames);
    std::uint32_t z = saat;
    for (int i = 0; i < frames; ++i)
        for (int k = 0; k < 2; ++k)
        {
            // Advances once per channel within a frame, so swapping the loops would change the
            // noise.
            z = z * 1664525u + 1013904223u;
            const float r = (static_cast<float> (z >> 8) / 16777216.0f - 0.5f) * 0.3f;
            b.setSample (k, i, 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * (hz + verstimmungHz * k) * i / rate)) + r);
        }
    return b;
}

juce::AudioBuffer<float> impuls (int frames, int position, float pegel, int kanaele)
{
    auto b = stille (frames, kanaele);
    // A position outside the buffer yields plain silence.
    if (position >= 0 && position < frames)
        for (int k = 0; k < kanaele; ++k)
            b.setSample (k, position, pegel);
    return b;
}

juce::AudioBuffer<float> gleichspannung (int frames, float wert, int kanaele)
{
    juce::AudioBuffer<float> b (kanaele, frames);
    for (int k = 0; k < kanaele; ++k)
        juce::FloatVectorOperations::fill (b.getWritePointer (k), wert, frames);
    return b;
}

juce::AudioBuffer<float> stille (int frames, int kanaele)
{
    juce::AudioBuffer<float> b (kanaele, frames);
    // A newly sized AudioBuffer does not have zeroed samples.
    b.clear();
    return b;
}

juce::AudioBuffer<float> mitNichtEndlichen (const juce::AudioBuffer<float>& quelle)
{
    juce::AudioBuffer<float> b (quelle);
    const int n = b.getNumSamples();
    const float werte[] = { std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };
    for (int k = 0; k < b.getNumChannels(); ++k)
        for (int j = 0; j < 3 && n > 0; ++j)
            b.setSample (k, (n * (j + 1)) / 4, werte[j]);
    return b;
}
} // namespace testhilfe

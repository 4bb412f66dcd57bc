// Synthetic audio made in code, so tests need no sample files.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace testhilfe
{
juce::AudioBuffer<float> sinus (double frequenz, double rate, int frames, float pegel = 0.5f, int kanaele = 2);
// Deterministic white noise in [-pegel, pegel]: the same seed gives the same bits everywhere.
juce::AudioBuffer<float> rauschen (std::uint64_t seed, int frames, float pegel = 0.5f, int kanaele = 2);
// Stereo tone at 0.4 plus independent noise per channel (+-0.15, an LCG from `saat`), the second
// channel's tone `verstimmungHz` higher: busy material whose loop finds weak correlation.
juce::AudioBuffer<float> tonMitRauschen (double hz, int frames, std::uint32_t saat, double rate = 48000.0,
                                         double verstimmungHz = 0.0);
juce::AudioBuffer<float> impuls (int frames, int position = 0, float pegel = 1.0f, int kanaele = 2);
juce::AudioBuffer<float> gleichspannung (int frames, float wert, int kanaele = 2);
juce::AudioBuffer<float> stille (int frames, int kanaele = 2);

// Puts NaN, +Inf and -Inf at a few fixed places (every channel) of a copy of the buffer.
juce::AudioBuffer<float> mitNichtEndlichen (const juce::AudioBuffer<float>& quelle);
} // namespace testhilfe

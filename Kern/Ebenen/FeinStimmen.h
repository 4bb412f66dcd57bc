// Fine tuning and the bell partial of the copy chain.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvo::rek::wz
{
// Retunes by resampling: positive cents raise the pitch and shorten the buffer. Below half a
// cent nothing happens. Replaces the buffer.
void feinStimmen (juce::AudioBuffer<float>& puffer, double cent);

// Mixes in a partial transposed by `halbtoene` at `mix` times the buffer's level, then lets the
// whole buffer decay exponentially from its onset with time constant `tauS`.
void glocke (juce::AudioBuffer<float>& puffer, float mix, float tauS, int halbtoene, double rate);
} // namespace kvo::rek::wz

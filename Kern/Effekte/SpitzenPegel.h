// Peak meter shared by the output units.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvo
{
// Largest |x| over all channels and samples. A NaN or infinity anywhere reports full scale (1.0),
// so a damaged block never passes for a quiet one. Empty buffers report 0.
float spitzenPegel (const juce::AudioBuffer<float>& puffer) noexcept;
} // namespace kvo

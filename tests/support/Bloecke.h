// Runs audio through a unit the way a host does: in consecutive blocks of a buffer, in place.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace testhilfe
{
// Calls f(teil) for every block of at most `block` frames; `teil` aliases the buffer's memory.
template <typename F>
void inBloecken (juce::AudioBuffer<float>& puffer, int block, F&& f)
{
    for (int start = 0; start < puffer.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> teil (puffer.getArrayOfWritePointers(), puffer.getNumChannels(), start,
                                       std::min (block, puffer.getNumSamples() - start));
        f (teil);
    }
}

// A processed copy of `ein`, with any unit that has verarbeite(AudioBuffer&).
template <typename Einheit>
juce::AudioBuffer<float> durchEinheit (Einheit& einheit, const juce::AudioBuffer<float>& ein, int block)
{
    auto aus = ein;
    inBloecken (aus, block, [&] (juce::AudioBuffer<float>& teil) { einheit.verarbeite (teil); });
    return aus;
}
} // namespace testhilfe

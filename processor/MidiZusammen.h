// Walks the host's MIDI and the processor's injected events as one stream in time order; at one
// sample the host's events come first, as if the injected ones had been added to the host buffer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace midizusammen
{
template <typename Funktion>
void fuerJedes (const juce::MidiBuffer& host, const juce::MidiBuffer& eigen, Funktion&& f)
{
    auto i = host.cbegin();
    auto j = eigen.cbegin();
    const auto hostEnde = host.cend();
    const auto eigenEnde = eigen.cend();
    while (i != hostEnde || j != eigenEnde)
    {
        if (j == eigenEnde || (i != hostEnde && (*i).samplePosition <= (*j).samplePosition))
        {
            f (*i);
            ++i;
        }
        else
        {
            f (*j);
            ++j;
        }
    }
}
} // namespace midizusammen

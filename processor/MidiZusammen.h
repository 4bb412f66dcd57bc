// Walks the host's MIDI and the processor's injected events as one stream in time order; at one
// sample the host's events come first, as if the injected ones had been added to the host buffer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace midizusammen
{
// The part of the host's block being rendered: host events from `von` (all earlier ones too when
// it is the first part) to before `bis` (all later ones too when it is the last), moved so that
// `von` becomes 0. The injected events already belong to the part.
struct Fenster
{
    int von = 0;
    int bis = std::numeric_limits<int>::max();
    bool erstes = true, letztes = true;

    bool enthaelt (int position) const noexcept
    {
        return (erstes || position >= von) && (letztes || position < bis);
    }
};

template <typename Funktion>
void fuerJedes (const juce::MidiBuffer& host, const juce::MidiBuffer& eigen, const Fenster& fenster, Funktion&& f)
{
    auto i = fenster.erstes ? host.cbegin() : host.findNextSamplePosition (fenster.von);
    auto j = eigen.cbegin();
    const auto hostEnde = host.cend();
    const auto eigenEnde = eigen.cend();
    if (i != hostEnde && ! fenster.enthaelt ((*i).samplePosition))
        i = hostEnde;
    while (i != hostEnde || j != eigenEnde)
    {
        auto h = i != hostEnde ? *i : juce::MidiMessageMetadata {};
        h.samplePosition -= fenster.von;
        if (j == eigenEnde || (i != hostEnde && h.samplePosition <= (*j).samplePosition))
        {
            f (h);
            ++i;
            if (i != hostEnde && ! fenster.enthaelt ((*i).samplePosition))
                i = hostEnde;
        }
        else
        {
            f (*j);
            ++j;
        }
    }
}

template <typename Funktion>
void fuerJedes (const juce::MidiBuffer& host, const juce::MidiBuffer& eigen, Funktion&& f)
{
    fuerJedes (host, eigen, Fenster {}, std::forward<Funktion> (f));
}
} // namespace midizusammen

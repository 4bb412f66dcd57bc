// Round-robin numbering of a block's note-ons: by sample position, then note number.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/MidiZusammen.h"

#include <array>

namespace rundlauf
{
constexpr int plaetze = 64;

inline bool istNoteAn (const juce::MidiMessageMetadata& m) noexcept
{
    return m.numBytes >= 3 && (m.data[0] & 0xF0) == 0x90 && m.data[2] > 0;
}

// index[k] becomes the round-robin index of the k-th note-on of the merged stream, counting on
// from `zaehler`; note-ons beyond the 64th keep -1. Returns the new counter.
inline int nummeriere (const juce::MidiBuffer& host, const juce::MidiBuffer& eigen, const midizusammen::Fenster& fenster,
                       int zaehler, std::array<int, plaetze>& index) noexcept
{
    struct Anschlag
    {
        int nummer, position, note;
    };
    std::array<Anschlag, plaetze> liste;
    int zahl = 0;
    index.fill (-1);
    midizusammen::fuerJedes (host, eigen, fenster, [&] (const juce::MidiMessageMetadata& m) {
        if (istNoteAn (m) && zahl < plaetze)
        {
            liste[(size_t) zahl] = { zahl, m.samplePosition, m.data[1] & 0x7F };
            ++zahl;
        }
    });
    // Stable insertion sort.
    for (int i = 1; i < zahl; ++i)
    {
        const auto x = liste[(size_t) i];
        int j = i - 1;
        for (; j >= 0; --j)
        {
            const auto& y = liste[(size_t) j];
            if (y.position < x.position || (y.position == x.position && y.note <= x.note))
                break;
            liste[(size_t) j + 1] = y;
        }
        liste[(size_t) j + 1] = x;
    }
    for (int i = 0; i < zahl; ++i)
        index[(size_t) liste[(size_t) i].nummer] = zaehler++;
    return zaehler;
}
} // namespace rundlauf

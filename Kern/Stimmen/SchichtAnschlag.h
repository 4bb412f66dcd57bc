// One note-on, layered across the occupied slots when the settings ask for it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

namespace kvo
{
// The marked note nearest to `note` at a distance of at least `abAbstand`, ties to the lower;
// -1 when none is marked.
inline int naechsteNote (const std::array<bool, 128>& markiert, int note, int abAbstand) noexcept
{
    for (int abstand = abAbstand; abstand < 128; ++abstand)
    {
        if (note - abstand >= 0 && note - abstand < 128 && markiert[(std::size_t) (note - abstand)])
            return note - abstand;
        if (note + abstand >= 0 && note + abstand < 128 && markiert[(std::size_t) (note + abstand)])
            return note + abstand;
    }
    return -1;
}

class SampleStimmen;

// With layering and multi-slot play on and at least two occupied, unmuted slots, starts one voice
// per slot at 1/sqrt(count) gain, each from the same per-note bookkeeping, so every layer makes
// the same choices and the note counts once; otherwise starts one voice. Audio thread.
void schichtNoteAn (SampleStimmen& s, int note, float anschlag, int gleitQuelle, double gleitZeit);
} // namespace kvo

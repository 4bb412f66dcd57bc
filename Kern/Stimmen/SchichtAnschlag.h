// One note-on, layered across the occupied slots when the settings ask for it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kvo
{
class SampleStimmen;

// With layering and multi-slot play on and at least two occupied, unmuted slots, starts one voice
// per slot at 1/sqrt(count) gain, each from the same per-note bookkeeping, so every layer makes
// the same choices and the note counts once; otherwise starts one voice. Audio thread.
void schichtNoteAn (SampleStimmen& s, int note, float anschlag, int gleitQuelle, double gleitZeit);
} // namespace kvo

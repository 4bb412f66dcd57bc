// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/SchichtAnschlag.h"
#include "Kern/Stimmen/SampleStimmen.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
// Turns one note-on into several noteAn calls on the same object by saving its note bookkeeping
// first and rewinding it before each further call.
void schichtNoteAn (SampleStimmen& s, int note, float anschlag, int gleitQuelle, double gleitZeit)
{
    std::array<int, SampleStimmen::slotZahl> liste {};
    // Stays 0 without querying the slots when layering is off, which leads to the single call
    // below.
    const int belegt = s.schichten && s.mehrfach && s.slotAnzahl >= 1 ? s.belegteSlots (liste) : 0;
    if (belegt < 2)
    {
        s.noteAn (note, anschlag, gleitQuelle, gleitZeit);
        return;
    }

    // Only the table index is clamped: note 130 uses entry 127, yet noteAn still receives 130.
    const auto c = static_cast<size_t> (std::clamp (note, 0, 127));
    const int zaehler = s.notenZaehler, runde = s.notenRunde[c], vorige = s.vorigeNote, letzte = s.letzteNote;
    const bool gehalten = s.gehalten[c];
    const auto zeitpunkt = s.letzteNoteZeit;
    const auto nummer = s.notenNummer;
    // Two layers give about 0.707 each, four give 0.5.
    s.schichtPegel = 1.0f / std::sqrt (static_cast<float> (belegt));
    for (int i = 0; i < belegt; ++i)
    {
        // No rewind follows the last pass, so that call's bookkeeping remains for the next note.
        if (i > 0)
        {
            s.notenZaehler = zaehler;
            s.notenRunde[c] = runde;
            s.vorigeNote = vorige;
            s.letzteNote = letzte;
            s.gehalten[c] = gehalten;
            s.letzteNoteZeit = zeitpunkt;
            s.notenNummer = nummer;
        }
        s.festerSlot = liste[(size_t) i];
        s.noteAn (note, anschlag, gleitQuelle, gleitZeit);
    }
    // The single-voice path sets neither field, so a later plain note would otherwise find the
    // last layer's slot and gain.
    s.festerSlot = -1;
    s.schichtPegel = 1.0f;
}
} // namespace kvo

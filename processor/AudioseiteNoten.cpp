// Notes inside the audio callback: note queue, audition chord, round robin, the event loop with
// sample-accurate voice rendering, glide sources, controllers and the held-note list.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Audioseite.h"

#include "Kern/Stimmen/SchichtAnschlag.h"
#include "processor/Rundlauf.h"

#include <algorithm>
#include <cmath>

namespace
{
// Queue entries carry no velocity, only a note and an on flag, so their note-ons share this one.
constexpr int seitenAnschlag = 102;
// The framework's byte for a float velocity of 0.8.
constexpr int anspielAnschlag = 102;
// The row is the number of the audition request; -1 marks an unused place, so the first three rows
// are single notes and the last two are chords.
constexpr std::array<std::array<int, 3>, 5> anspielStile { { { 36, -1, -1 },
                                                              { 60, -1, -1 },
                                                              { 84, -1, -1 },
                                                              { 60, 64, 67 },
                                                              { 48, 52, 55 } } };

void noteNachricht (juce::MidiBuffer& midi, int note, bool an, int anschlag, int position) noexcept
{
    const juce::uint8 daten[3] { static_cast<juce::uint8> (an ? 0x90 : 0x80), static_cast<juce::uint8> (note),
                                 static_cast<juce::uint8> (an ? anschlag : 0) };
    midi.addEvent (daten, 3, position);
}

// Converts one contiguous run of the note queue's ring into messages at sample 0.
struct NotenWandler
{
    juce::MidiBuffer& midi;
    const std::array<int, Audioseite::notenSchlangeGroesse>& eintraege;

    void schreibe (int start, int anzahl) noexcept
    {
        for (int i = start; i < start + anzahl; ++i)
        {
            // An entry keeps the note in bits 0 to 6 and the on flag in bit 8. Note 60 pressed is
            // 60 + 256 = 316; here 316 & 0x7F gives 60 again and 316 & 0x100 is not zero.
            const int e = eintraege[(size_t) i];
            const bool an = (e & 0x100) != 0;
            noteNachricht (midi, e & 0x7F, an, seitenAnschlag, 0);
        }
    }
};
} // namespace

// Writing end of the note queue; notenEreignisseAbholen is the reading end. The clamp keeps the
// note inside its seven bits, so it can't touch the on flag.
void Audioseite::notenEreignisEinreihen (int note, bool an)
{
    const int n = std::clamp (note, 0, 127);
    int s1 = 0, g1 = 0, s2 = 0, g2 = 0;
    notenSchlange.prepareToWrite (1, s1, g1, s2, g2);
    if (g1 < 1)
        return; // full: dropped
    // The entry has to be in place before finishedWrite makes it visible to the reader.
    notenEintraege[(size_t) s1] = n | (an ? 0x100 : 0);
    notenSchlange.finishedWrite (1);
}

void Audioseite::notenEreignisseAbholen (juce::MidiBuffer& midi) noexcept
{
    int s1 = 0, g1 = 0, s2 = 0, g2 = 0;
    // Ready entries may wrap round the end of the ring, hence two runs; without a wrap the second
    // has length 0 and writes nothing.
    notenSchlange.prepareToRead (notenSchlange.getNumReady(), s1, g1, s2, g2);
    NotenWandler wandler { midi, notenEintraege };
    wandler.schreibe (s1, g1);
    wandler.schreibe (s2, g2);
    notenSchlange.finishedRead (g1 + g2);
}

// Runs the audition chord: takes over a waiting request, or counts the sounding chord down and
// releases it. The exchange with -1 consumes the request, and if several arrive between two blocks
// just the last one is played.
void Audioseite::anspielAkkord (int anzahl) noexcept
{
    const int art = anspielWunsch.exchange (-1, std::memory_order_acq_rel);
    if (art >= 0)
    {
        // A new request cuts the sounding chord off before the new one starts.
        for (int i = 0; i < anspielZahl; ++i)
            noteNachricht (eingespeist, anspielNoten[(size_t) i], false, 0, 0);
        // Request numbers above 4 fall back to the last row.
        const auto& stil = anspielStile[(size_t) std::min (art, 4)];
        anspielZahl = 0;
        for (int note : stil)
            if (note >= 0)
            {
                anspielNoten[(size_t) anspielZahl++] = note;
                noteNachricht (eingespeist, note, true, anspielAnschlag, 0);
            }
        // Two seconds, 96000 samples at 48 kHz. Counting starts with the next block, as this
        // branch skips the countdown.
        anspielRest = static_cast<int> (bereitRate * 2.0);
    }
    else if (anspielRest >= 1)
    {
        anspielRest -= anzahl;
        if (anspielRest < 1)
        {
            anspielRest = 0;
            // The release goes on the last sample of the block in which the countdown ends, not on
            // the exact sample. With 96000 samples and blocks of 512, 256 are left after 187
            // blocks, so the 188th ends the chord at its sample 511.
            const int ende = anzahl > 1 ? anzahl - 1 : 0;
            for (int i = 0; i < anspielZahl; ++i)
                noteNachricht (eingespeist, anspielNoten[(size_t) i], false, 0, ende);
            anspielZahl = 0;
        }
    }
}

// Walks through the host's and the injected events together and renders the voices in pieces
// between them. With events at 100 and 300 in a block of 512, the pieces are 0-100, 100-300 and
// 300-512, so an event changes the sound from its own sample on.
void Audioseite::midiSchleife (const juce::MidiBuffer& midi, const midizusammen::Fenster& fenster, int anzahl) noexcept
{
    // Round robin: the block's note-ons numbered by time, then pitch.
    constexpr int rrPlaetze = rundlauf::plaetze;
    std::array<int, rrPlaetze> rrIndex;
    // -1 means no number; it stays so for the whole block while round robin is off.
    rrIndex.fill (-1);
    if (rrAn)
    {
        // A position below the last one means the transport jumped back or looped; the small
        // margin absorbs rounding.
        const bool zurueck = rrLetztePosition >= 0.0 && rrLetztePosition > transportPosition + 1e-9;
        const bool neuGestartet = transportSpielt && (! rrSpielte || zurueck);
        // Counting also begins anew when no note has been played yet or the last one lies more
        // than two seconds back.
        const bool lange = stimmen.letzteNoteZeit < 0
                           || static_cast<double> (stimmen.uhr - stimmen.letzteNoteZeit) > 2.0 * bereitRate;
        if (neuGestartet || lange)
            rrZaehler = 0;
        rrSpielte = transportSpielt;
        rrLetztePosition = transportSpielt ? transportPosition : -1.0;

        rrZaehler = rundlauf::nummeriere (midi, eingespeist, fenster, rrZaehler, rrIndex);
    }

    // A working copy: each note-on may use up a source, while the memory itself is left as it was
    // for later blocks.
    auto gleitQuellen = glideGedaechtnis;
    int gerendert = 0;
    int notenNummer = 0;
    midizusammen::fuerJedes (midi, eingespeist, fenster, [&] (const juce::MidiMessageMetadata& m) {
        // The end of the block is allowed as a position: such an event takes effect after the
        // whole block is rendered.
        const int position = std::clamp (m.samplePosition, 0, anzahl);
        if (position > gerendert)
        {
            stimmen.rendere (stimmenBus, gerendert, position - gerendert);
            gerendert = position;
        }
        if (m.numBytes < 1)
            return;
        const int status = m.data[0] & 0xF0;
        const int d1 = m.numBytes > 1 ? m.data[1] & 0x7F : 0;
        const int d2 = m.numBytes > 2 ? m.data[2] & 0x7F : 0;
        if (rundlauf::istNoteAn (m))
        {
            const int rr = notenNummer < rrPlaetze ? rrIndex[(size_t) notenNummer] : -1;
            // Counted even when notes are blocked, because rrIndex is read by the place of the
            // note-on within the block.
            ++notenNummer;
            if (! sperreNoten.load (std::memory_order_relaxed))
                noteAnStarten (d1, d2, rr, gleitQuellen);
        }
        else if (m.numBytes >= 3 && (status == 0x80 || status == 0x90))
        {
            stimmen.noteAus (d1);
            gehalten[(size_t) d1] = false;
        }
        else if (m.numBytes >= 3 && status == 0xB0)
        {
            if (d1 == 120 || d1 == 123)
            {
                stimmen.alleAbblenden();
                gehalten.fill (false);
            }
            else if (d1 == 1)
            {
                modulation = static_cast<float> (d2) / 127.0f;
                stimmen.modRad = modulation;
                // Wheel and parameter add up but stop at 1, so the target is at most 50: a wheel
                // at 127 reaches it whatever a non-negative parameter adds.
                stimmen.vibratoZiel = std::min (1.0f, modulation + stimmen.vibratoParameter) * 50.0;
            }
        }
        else if (m.numBytes >= 3 && status == 0xE0)
        {
            // Joins the two seven-bit halves; the centre is 64 * 128 = 8192. The lower side has
            // 8192 steps and the upper one 8191, so separate divisors make 0 give exactly -1 and
            // 16383 exactly 1.
            const int roh = d2 * 128 + d1;
            const float b = roh < 8192 ? static_cast<float> (roh - 8192) / 8192.0f : static_cast<float> (roh - 8192) / 8191.0f;
            biegung = std::clamp (b, -1.0f, 1.0f);
            stimmen.biegung = biegung;
            stimmen.tonZiel = static_cast<double> (biegung) * stimmen.biegeBereich;
        }
    });

    // Taken over only while a note is held. After the last release the memory keeps the earlier
    // set, so the next note can still glide from it.
    if (std::any_of (gehalten.begin(), gehalten.end(), [] (bool b) { return b; }))
        glideGedaechtnis = gehalten;
    if (gerendert < anzahl)
        stimmen.rendere (stimmenBus, gerendert, anzahl - gerendert);
    gehalteneNotenMelden();
}

void Audioseite::noteAnStarten (int note, int velocity, int rrIndex, std::array<bool, 128>& gleitQuellen) noexcept
{
    // Starts one note for midiSchleife. rrIndex is handed to the voices through akkordPlatz, which
    // is set just for the schichtNoteAn call and put back to -1 after it.
    noteGespielt = true;
    kette.vorhoerAusblenden();
    stimmen.akkordPlatz = rrIndex;

    // The nearest remembered note, ties to the lower; taken out so a chord glides from several.
    const int quelle = gleitWert > 0.0f ? kvo::naechsteNote (gleitQuellen, note, 0) : -1;
    if (quelle >= 0)
        gleitQuellen[(size_t) quelle] = false;

    // The square gives finer control over short glides: a setting of 0.5 yields 0.25.
    const double gleitZeit = static_cast<double> (gleitWert) * gleitWert;
    kvo::schichtNoteAn (stimmen, note, static_cast<float> (velocity) / 127.0f, quelle, gleitZeit);

    stimmen.akkordPlatz = -1;
    // The time is stored before the wake-up, so whoever is woken finds the new value.
    noteZeitAudio.store (juce::Time::getMillisecondCounterHiRes(), std::memory_order_release);
    zeitWecker.wecken();
    gehalten[(size_t) note] = true;
}

// Reports the eight lowest held notes at most, in rising order. It reads the voices' own list, not
// the gehalten array that midiSchleife keeps for glides.
void Audioseite::gehalteneNotenMelden() noexcept
{
    std::int32_t noten[8] {};
    int zahl = 0;
    for (int n = 0; n < 128 && zahl < 8; ++n)
        if (stimmen.gehalten[(size_t) n])
            noten[zahl++] = n;
    gehalteneZahl.store (zahl, std::memory_order_relaxed);
    anschlaege.store (stimmen.notenZaehler, std::memory_order_relaxed);
    granular.setNoten (noten, zahl, stimmen.letzteNote, stimmen.notenZaehler);
}

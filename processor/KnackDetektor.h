// Developer diagnostic for clicks in the final output: watches every sample for a kink in the
// waveform or a sudden drop in level and keeps the last seconds in a ring, which the message
// thread writes out around each detection. Off after construction and every preparation.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

class KnackDetektor
{
public:
    // Off, ring emptied (length 0), the rate stored. Allocates nothing.
    void bereite (double rate) noexcept;
    // Switches the detector on with a ring of `sekunden` (at least 3) of stereo: a test's or a
    // developer's call, never the audio thread's.
    void einschalten (double sekunden = 3.0);
    void ausschalten() noexcept { an = false; }
    bool istAn() const noexcept { return an; }

    // ---- audio thread --------------------------------------------------------------------
    // One block of the final output (the first two channels; mono counts twice). The flags tell
    // whether the block's MIDI held a note-on, resp. a note-off or an all-notes/sound-off.
    void pruefe (const juce::AudioBuffer<float>& puffer, bool noteAnGesehen, bool noteAusGesehen) noexcept;
    // Raised when a capture is complete (the processor's knacksWecker).
    std::function<void()> wecker;

    // ---- message thread ------------------------------------------------------------------
    // Writes the capture of the newest detection as a 24-bit WAV and appends its line to
    // "knacks-liste.txt" in "VORNA-KNACKS" below the system's temporary folder.
    void knacksProtokollieren();
    // The same into `ordner` (created when missing). Returns whether the WAV was written.
    bool protokolliereIn (const juce::File& ordner);

    int knacksZahlJetzt() const noexcept { return knacksZahl.load (std::memory_order_acquire); }
    int geschriebenBis() const noexcept { return geschrieben; }
    int ringLaengeJetzt() const noexcept { return ringLaenge; }
    static constexpr const char* ordnerName = "VORNA-KNACKS";
    static constexpr const char* listenName = "knacks-liste.txt";

private:
    bool an = false;
    double rate = 48000.0;

    juce::AudioBuffer<float> ring;
    int ringLaenge = 0;
    int ringIndex = 0;
    bool ringLeer = true;
    std::int64_t zaehler = 0;

    std::int64_t letzterAnschlag = -1, letztesLoslassen = -1;
    float l1 = 0.0f, l2 = 0.0f, r1 = 0.0f, r2 = 0.0f;
    float pegel50 = 0.0f, pegel3 = 0.0f, pegel10 = 0.0f;
    float knickMax = 1.0e-7f;
    int anlauf = 0, pause = 0, nachlauf = 0;

    std::atomic<int> knacksZahl { 0 };
    int geschrieben = 0;

    // The last detection; written before the capture completes, read after the wake-up.
    float befundKnick = 0.0f, befundUmfeld = 1.0e-7f, befundPegel = 0.0f;
    int befundArt = 0;
    std::int64_t befundSeitAnschlag = -1;
    std::atomic<int> fangEnde { 0 };
};

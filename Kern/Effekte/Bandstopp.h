// Tape stop of the output chain: records every output sample into a ring and, when asked, plays
// the recent past back slowing to a halt, then fades the live signal in again.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class Bandstopp
{
public:
    Bandstopp();

    // Ring of max(4096, round(2 x rate)) samples, re-allocated only when its size changes; ends
    // with leere.
    void bereite (double rate, int kanaele);
    // Empty ring, nothing running, no fade.
    void leere() noexcept;
    // Starts a stop of `sekunden` (at least 64 samples) unless one runs or the time is not above
    // 0. Returns whether it started.
    bool ausloesen (double sekunden) noexcept;
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;

    bool laeuft() const noexcept { return aktiv; }
    bool blendetEin() const noexcept { return einblendRest > 0; }
    int ringLaenge() const noexcept { return laenge; }
    int einblendLaenge() const noexcept { return einblendGesamt; }
    double getRate() const noexcept { return rate; }

private:
    juce::AudioBuffer<float> ring;
    double rate = 48000.0;
    int kanaele = 2;
    int laenge = 0;
    int schreib = 0;
    double lese = 0.0;
    double tempo = 1.0;
    float gain = 1.0f;
    std::int64_t rest = 0, gesamt = 0;
    bool aktiv = false;
    int einblendRest = 0;
    int einblendGesamt = 16;
};

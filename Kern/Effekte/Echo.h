// Tempo-synchronised stereo delay with DC-blocked, saturated feedback and optional ping-pong.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class Echo
{
public:
    // Allocates the delay memory (4 s); the only place where this unit allocates.
    void bereite (double rate, int kanaele);
    void leere();
    // Delay time in milliseconds; it glides there with a 50 ms time constant.
    void verarbeite (juce::AudioBuffer<float>& puffer, double ms);

    // Targets the owner writes before each block; both glide over 30 ms. NaN keeps the previous
    // target.
    void setRueckkopplungZiel (float anteil); // clamped to 0..0.98
    void setMixZiel (float mix);              // clamped to 0..1
    void setPingPong (bool an) { pingPong = an; }

    // Delay time for a note value (0 = 1/16, 1 = 1/8, 2 = 1/4, 3 = 1/2, 4 = 1/1) at a tempo in BPM.
    static double zeitMs (int notenwert, double bpm);

    double verzoegerungAktuell() const { return aktuell; }
    int linienLaenge() const noexcept { return laenge; }

private:
    juce::AudioBuffer<float> speicher;
    double rate = 44100.0;
    int laenge = 0;
    int schreib = 0;

    double ziel = 22050.0, aktuell = 22050.0;
    double glaettung = 0.0004;

    float letzterEinL = 0.0f, letzterAusL = 0.0f, letzterEinR = 0.0f, letzterAusR = 0.0f;

    juce::SmoothedValue<float> rueck, mix;

    bool pingPong = false;

    // Samples written since the memory last held anything but +0 (capped at its length).
    int nullen = 0;
};

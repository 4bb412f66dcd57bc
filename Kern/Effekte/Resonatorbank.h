// The resonator on the granular bus. It has no sound of its own yet: it stays at rest and passes
// the bus through, so the callback's resonator decision never switches it in.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class Resonatorbank
{
public:
    void bereite (double rate, int kanaele) noexcept;
    void leere() noexcept;
    // Leaves the bus as it is.
    void verarbeite (juce::AudioBuffer<float>& bus) noexcept;

    // At rest while this is set, the countdown is below 1 and the level below 1e-4.
    bool ruhend() const noexcept { return ruht && countdown < 1 && pegel < 1.0e-4f; }

    // The fields the callback reads and writes.
    bool ruht = true;
    int countdown = 0;
    float pegel = 0.0f;
    float zielHz = 700.0f;
    float aktuellHz = 700.0f;
    float gleiten = 0.0f;
    float notenHz = 0.0f;

    double getRate() const noexcept { return rate; }
    int getKanaele() const noexcept { return kanaele; }

private:
    double rate = 48000.0;
    int kanaele = 2;
};

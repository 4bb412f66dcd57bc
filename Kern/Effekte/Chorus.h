// Six-voice stereo chorus on the mono sum, first of the output units.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

class Chorus
{
public:
    static constexpr int anzahlStimmen = 6;
    static constexpr int stueckLaenge = 64;

    // Allocates the ring; the only place where this unit allocates.
    void bereite (double rate);
    void leere();
    void verarbeite (juce::AudioBuffer<float>& puffer);

    // Mix target the owner writes before each block (clamped to 0..1, NaN keeps the previous
    // target); glides over 20 ms.
    void setMixZiel (float mix);

    int ringLaenge() const noexcept { return static_cast<int> (ring.size()); }
    // Cutoff of the wet low-pass, from its coefficients.
    double tiefpassHz() const noexcept
    {
        return a1 > 0.0 ? std::atan (a2 / a1) * rate / juce::MathConstants<double>::pi : 0.0;
    }

private:
    double rate = 48000.0;

    std::vector<float> ring;
    int maske = 0;
    int schreib = 0;

    std::array<double, anzahlStimmen> phase {}, schritt {};
    std::array<float, anzahlStimmen> gainL {}, gainR {};

    double a1 = 0.0, a2 = 0.0, a3 = 0.0; // wet low-pass (trapezoidal state-variable filter)
    double hpKoeff = 0.0;

    double s1L = 0.0, s1R = 0.0, s2L = 0.0, s2R = 0.0, hpL = 0.0, hpR = 0.0;

    float nassNorm = 1.0f;
    juce::SmoothedValue<float> mix;
};

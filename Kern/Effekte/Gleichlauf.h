// Tape wow and flutter: a short delay modulated by three slow and three fast sines.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

namespace kvo
{
class Gleichlauf
{
public:
    // Allocates the delay line; everything else is allocation-free.
    void bereite (double rate, int maximalerBlock, int kanaele);
    // Flushes the delay line (and repairs a phase that is not finite).
    void leere() noexcept;
    // Derives the ramp targets from the owner's settings: a is the tape amount (0 when the owner
    // is off), wow and flutter the depths 0..1, tempo the modulation rate factor.
    void setWerte (float a, float wow, float flutter, float tempo) noexcept;
    // Processes min(buffer channels, prepared channels) in place.
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;

    bool hatArbeit() const noexcept { return an || anAus.getCurrentValue() > 1.0e-6f; }

    double getRate() const noexcept { return rate; }
    float getWowTiefe() const noexcept { return wowTiefe; }
    float getFlatterTiefe() const noexcept { return flatterTiefe; }
    float getMitte() const noexcept { return mitte; }
    float getMaximum() const noexcept { return maximum; }

private:
    double rate = 44100.0;
    std::int32_t kanaele = 2;
    float wowTiefe = 0.005f * 44100.0f;
    float flatterTiefe = 0.0002f * 44100.0f;
    float mitte = wowTiefe + flatterTiefe + 4.0f;
    float maximum = 2.0f * (wowTiefe + flatterTiefe) + 4.0f;
    float tempo = 1.0f;
    bool an = false;
    bool vorbereitet = false;   // delay line flushed since the unit last fell silent
    bool bereitet = false;      // bereite has sized the delay line
    std::array<double, 6> phasen {};
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> linie;
    juce::SmoothedValue<float> anAus, wow, flatter;
};
} // namespace kvo

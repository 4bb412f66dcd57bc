// Tape hiss and crackle, gated by the signal and passed through a 5 Hz DC blocker.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace kvo
{
class Bandrauschen
{
public:
    void bereite (double rate, int kanaele) noexcept;
    // Clears envelope, filter, click and DC states; the noise sequence stays tied to the frame
    // counter, so a freshly prepared unit repeats the same noise.
    void leere() noexcept;
    // an: the owner is on; hiss and crackle 0..1.
    void setWerte (bool an, float hiss, float crackle) noexcept;
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;
    // Keeps the noise sequence in step while the owner skips processing.
    void ueberspringe (int frames) noexcept { zaehler += static_cast<std::uint64_t> (juce::jmax (0, frames)); }

    bool hatArbeit() const noexcept
    {
        return an || hiss.getCurrentValue() > 1.0e-6f || crackle.getCurrentValue() > 1.0e-6f;
    }
    float getHuellkurve() const noexcept { return huelle; }

private:
    struct Kanal
    {
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        float knack = 0, dcEin = 0, dcAus = 0;
    };

    double rate = 44100.0;
    std::int32_t kanaele = 2;
    float anstieg = 0.0f, abfall = 0.0f;
    float knackAbfall = 0.999f;
    float dcPol = 0.0f;
    float huelle = 0.0f;
    bool an = false;
    std::uint64_t seed = 1;
    std::uint64_t zaehler = 0;
    std::array<Kanal, 2> kanal {};
    juce::SmoothedValue<float> hiss, crackle;
};
} // namespace kvo

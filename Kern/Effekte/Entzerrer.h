// Output equaliser: 4th-order Butterworth high-pass, low shelf at 120 Hz, high shelf at 6 kHz.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/Butterworth4.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace kvo
{
class Entzerrer
{
public:
    struct Regal
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        // Transposed direct form II in double precision.
        double schritt (double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    void bereite (double rate, int kanaele) noexcept;
    // Cheap when nothing changed: shelf coefficients are recomputed only when a gain moves.
    void setWerte (float hochpassHz, float tiefDb, float hochDb) noexcept;
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;
    // Clears the filter states only.
    void leere() noexcept;

    bool tiefAktiv() const noexcept { return tiefAn; }
    bool hochAktiv() const noexcept { return hochAn; }
    const Butterworth4& hochpass (int kanal) const noexcept { return hp[(size_t) juce::jlimit (0, 1, kanal)]; }

private:
    static void regalRechnen (Regal& r, bool tief, double rate, double frequenz, float db) noexcept;

    std::array<Butterworth4, 2> hp {};
    std::array<Regal, 2> tief {};
    std::array<Regal, 2> hoch {};
    double rate = 48000.0;
    std::int32_t kanaele = 2;
    float grenzfrequenz = 0.0f;
    float letzteTiefDb = 1.0e9f;
    float letzteHochDb = 1.0e9f;
    bool tiefAn = false;
    bool hochAn = false;
};
} // namespace kvo

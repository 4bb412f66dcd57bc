// Output gain, feed-forward compressor and look-ahead peak limiter with a soft clipper behind it.
// Free of any processor state: the layer renderer runs its own instance off the audio thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kvo
{
class Begrenzer
{
public:
    // Output ceiling and the knee of the soft clipper (0.85 of the ceiling).
    static constexpr float decke = 0.891f;
    static constexpr float knie = 0.75735f;

    Begrenzer();
    ~Begrenzer();

    // Allocates the delay lines and the window; ends cleared.
    void bereite (double rate, int kanaele);
    void leere() noexcept;
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;

    // Output gain target; a value equal to the current target within float tolerance is ignored,
    // otherwise the 20 ms ramp restarts from where it stands.
    // Clamped to 0..16; NaN keeps the previous target.
    void setAusgangsPegel (float ziel) noexcept;

    int getVorschau() const noexcept { return vorschau; }
    // The block comes out delayed by this many frames.
    int getVerzoegerung() const noexcept { return linienLaenge; }
    float getKleinsteVerstaerkung() const noexcept { return kleinsteVerstaerkung; }
    // Non-finite output samples written as 0 since preparation; wraps, so compare for change.
    std::uint32_t getErsetzteNichtEndliche() const noexcept { return ersetzteNichtEndliche; }

    // Written by the owner before a call.
    float schwelle = 0.7f;   // compressor threshold, linear; read as 1e-6..1e6, NaN as 1
    float verhaeltnis = 1.0f;

private:
    struct Eintrag
    {
        std::int64_t nummer = 0;
        float wert = 0.0f;
    };

    juce::SmoothedValue<float> ausgangsPegel;
    double rate = 48000.0;
    std::int32_t kanaele = 2;
    std::int32_t vorschau = 0;
    std::int32_t linienLaenge = 0;
    std::int32_t schreibPos = 0;
    std::vector<float> linie[2];
    std::vector<Eintrag> fenster;
    std::int32_t kopf = 0, ende = 0;
    std::int64_t zaehler = 0;
    float verstaerkung = 1.0f;
    float angriff = 0.0f, freigabe = 0.0f;
    float kleinsteVerstaerkung = 1.0f;
    float huelle = 0.0f;   // compressor envelope
    std::int64_t nullen = 0; // samples since a delay line was last given anything but +0
    std::uint32_t ersetzteNichtEndliche = 0;
};
} // namespace kvo

// One slot's one-shot, the combined sound of the slots and the display snapshot.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kvo
{
struct OneShot
{
    juce::AudioBuffer<float> roh;      // decoded: 1 or 2 channels, at most 30 s, the file's rate
    double rate = 48000.0;
    juce::String name;                 // file name with extension
    juce::String pfad;                 // full path
    juce::AudioBuffer<float> bereit;   // prepared: 2 channels at the slot set's rate
    double bereitRate = -1.0;
    bool bereitMitRauschMinderung = false;
    std::vector<float> minima;         // 64-column overview of bereit, each <= 0
    std::vector<float> maxima;         // ... each >= 0
    juce::AudioBuffer<float> entrauscht; // hiss-reduced bereit, kept for reuse
    double entrauschtRate = -1.0;
};

// The prepared slots one after another: the source of level 0.
struct OneShotKlang
{
    juce::AudioBuffer<float> audio; // 2 channels, at most 60 s
    std::int32_t ebene = 0;
    std::int32_t saat = 1234;
    std::uint32_t pruefwert = 0;
};

// Immutable once published; any thread may read it.
struct Anzeige
{
    struct Platz
    {
        bool geladen = false;
        juce::String name;
        juce::String pfad;
        std::int32_t laenge = 0;
        std::vector<float> minima;
        std::vector<float> maxima;
    };

    std::array<Platz, 5> plaetze;
    std::int32_t anzahl = 0;
    std::int32_t gesamtLaenge = 0;
    std::uint32_t pruefwert = 0;
};
} // namespace kvo

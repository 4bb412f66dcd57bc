// The immutable sample records that the message thread prepares and the voices play.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace kvo
{
// One sound prepared for the sampler voices. Built only by `baueSampleDaten`; never changed after
// it is published.
struct SampleDaten
{
    juce::AudioBuffer<float> puffer; // 1 or 2 channels, DC-free, peak at most 1
    double rate = 48000.0;
    int grundton = 60;
    juce::String name;
    juce::String pfad;
    int tiefsteNote = 0;
    int hoechsteNote = 127;
    int anfang = 0;              // first sample of the active region
    int ende = 1;                // last loud sample, at least anfang + 1
    std::vector<int> einsaetze;  // onsets, ascending, first is anfang, at most 8
    std::vector<float> minima;   // 512-point overview of channel 0, each <= 0
    std::vector<float> maxima;   // ... each >= 0
    float pegel = 0.0f;          // active loudness of puffer
    float spitze = 0.0f;         // largest |sample| of puffer, kept so note-on needs no scan
    std::vector<float> paare;    // puffer's two channels side by side (mono twice), for the mix
                                 // pass; empty when built elsewhere, then the voices read puffer
};

// Blend tracks made from the five one-shot slots. Built only by `baueBlendSpuren`.
struct BlendSpuren
{
    static constexpr int anzahl = 5;
    std::array<juce::AudioBuffer<float>, anzahl> spuren; // two channels each
    std::array<bool, anzahl> vorhanden {};
    std::array<std::vector<float>, anzahl> paare; // each track's channels side by side, as SampleDaten::paare
    double rate = 48000.0;
};

// Slice start points of the level sound.
struct SliceSatz
{
    std::vector<int> anfaenge; // strictly ascending, first 0
    int laenge = 0;            // length of the sliced sound
};
} // namespace kvo

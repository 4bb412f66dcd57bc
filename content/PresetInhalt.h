// What a preset file carries and the reports of saving and loading one.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kvo::preset
{
// Audio shared by everyone who holds it; never changed once made.
using Ton = std::shared_ptr<const juce::AudioBuffer<float>>;

// Frames in a shared buffer, 0 without one.
inline int frames (const Ton& t) { return t != nullptr ? t->getNumSamples() : 0; }

// The descriptive part of a preset.
struct Meta
{
    juce::String name, author, category, description, created, uuid;
    int kobbelArt = -1; // -1: no creature recorded
    int kobbelVariante = 0;
    int kobbelStufe = 0;
    bool kobbelSelten = false;
    juce::String motor; // engine tag of the saving version
    juce::String typ = "RANDOM";
};

// One one-shot of a preset: its portable reference, the absolute path at save time and the name.
struct SampleVerweis
{
    int slot = 1; // 1..5
    juce::String ref, abs, name;
};

// One layer with its audio.
struct EbeneAudio
{
    juce::String role = "gewaehlt"; // also "favorit", "spur", "chaos" (voice slot 6 or 7 by track 0..1)
    int level = 0;
    std::uint32_t seed = 0;
    int proposal = 0;
    double rate = 48000.0;
    int track = -1; // 0..4, -1 = none
    Ton audio;      // one decoded copy for every layer that names the same file
    juce::String file;
    std::uint32_t checksum = 0;
};

struct PresetInhalt
{
    Meta meta;
    std::vector<SampleVerweis> samples;
    std::vector<EbeneAudio> ebenen;
    juce::ValueTree motor; // the engine tree "Rekursion"; invalid when none
};

struct SpeicherBericht
{
    bool ok = false;
    juce::String fehler;
    int verweise = 0;   // Sample elements written
    int ausserhalb = 0; // references of the "user:" kind
    juce::StringArray ausserhalbNamen;
    int ebenen = 0; // layer files written
    juce::int64 bytes = 0;
    int fehlend = 0; // missing one-shots kept as references (the processor's save fills these)
    juce::StringArray fehlendNamen;

    // "Saved: 3 one-shots, 2 level(s) as audio (1.5 KB)" with the missing and outside references,
    // or "Not saved: " and the error.
    juce::String text() const;
};

struct FehlenderOneShot
{
    int slot = 0;
    juce::String name, erwartet;
};

struct LadeBericht
{
    bool ok = false;
    juce::String fehler, warnung;
    int fileFormat = 0, schemaVersion = 0;
    juce::String pluginVersion;
    int parameterGesetzt = 0;
    juce::StringArray unbekannteParameter, standardParameter;
    int ebenenGeladen = 0;
    juce::StringArray ebenenProbleme;

    // Filled by the processor's load.
    int oneShotsGeladen = 0;
    juce::StringArray perAbsolutemPfad, perDateiname;
    std::vector<FehlenderOneShot> fehlendeOneShots;
    bool nachPresetGeladen = false;
    double zeiten[11] {}; // milliseconds per load stage

    // "4 one-shots, 81 parameters" with whatever else happened, or "Not loaded: " and the error.
    juce::String text() const;
    // One line per missing one-shot, then one per unusable layer file; no line feed at the end.
    juce::String fehlendeZeilen() const;
};
} // namespace kvo::preset

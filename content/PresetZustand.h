// The preset node "VORNA_PRESET" of the host state: what a host project keeps of the sound beyond
// the parameters (current preset, chosen level, favourites, track levels, the earlier levels of
// voice slots 6 and 7, missing one-shots, locks, window width, master volume, engine tree),
// written from a snapshot and read back.
// Level audio travels by reference to files; the reader opens only absolute audio paths.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetInhalt.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kvo::preset
{
// A favourite, track or chaos level of a snapshot.
struct SchnappschussEbene
{
    Ton audio;
    double rate = 48000.0;
    int spur = -1; // track 0..4 for a track level, 0..1 for voice slot 6..7's chaos level
    int nummer = 0;
    std::uint32_t saat = 0;
    int vorschlag = 0;
};

// What a save would store at one moment. Immutable once published; read from the saving thread.
struct PresetSchnappschuss
{
    juce::String preset;     // current preset file, full path; empty when none
    juce::String ebeneDatei; // the chosen level's file in the preset's audio folder, or empty
    std::uint32_t pruefwert = 0;
    int nummer = 0;
    std::uint32_t saat = 0;
    int vorschlag = 0;
    std::vector<SampleVerweis> fehlend;
    Ton audio; // the chosen level's sound when no file is named
    double rate = 48000.0;
    std::vector<SchnappschussEbene> favoriten, spuren, chaos;
    juce::ValueTree motor; // "Rekursion"; invalid when none
    int schloss = 0;       // bits 0..4: level, mode, fx, mix, shots

    // What the host-state writer needs of the live state, as the message thread last saw it.
    std::vector<juce::ValueTree> nebenBaeume; // copies of the parameter state's other children ("Spuren")
    bool keinPreset = true;
    bool veraendertOhneParameter = false;     // flag, slot signature or level differ from the baseline
    std::shared_ptr<const std::vector<float>> basisWerte; // normalised parameter values of the baseline
};

// Stores a level's audio somewhere lasting; the full path, or empty when it could not.
// `pruefwert` receives the audio's checksum either way.
using EbenenAblage = std::function<juce::String (const juce::AudioBuffer<float>& audio, double rate,
                                                 std::uint32_t& pruefwert)>;

// The node for a snapshot (empty without one). Levels without a file go through `ablage`; a
// chosen level it cannot store becomes "ebeneFehlt", a favourite or track level is left out.
juce::ValueTree zustandsKnotenBauen (const PresetSchnappschuss* bild, int fensterBreite, double gesamtLautDb,
                                     const EbenenAblage& ablage);

// Replaces the state tree's "VORNA_PRESET" child by `knoten`, appended last.
void zustandsKnotenSetzen (juce::ValueTree& zustand, const juce::ValueTree& knoten);

// What a restore takes from the node.
struct ZustandsLesung
{
    juce::String preset; // an existing preset file, full path; else empty
    std::shared_ptr<const EbeneAudio> gewaehlt;
    bool imPresetOrdner = false; // the chosen level lies in the preset's own audio folder
    std::vector<EbeneAudio> favoriten, spuren;
    std::vector<EbeneAudio> chaos; // track 0..1: the earlier level of voice slot 6..7
    std::vector<SampleVerweis> fehlend;
    juce::StringArray meldungen; // for the state-restore message, in order
    int fensterBreite = 0;
    float gesamtLautDb = 0.0f;          // -60..0
    std::array<bool, 5> schloss {};     // level, mode, fx, mix (always off), shots
    juce::ValueTree motor;              // the node's "Rekursion", invalid when none
};

// Reads the first "VORNA_PRESET" child of `zustand`; without one everything stays empty.
// `platzBelegt(i)` tells whether one-shot slot i (0..4) holds audio: a missing one-shot of a
// filled slot is dropped. Level files are read only from absolute ".flac"/".wav" paths and kept
// only when their checksum matches and they sound.
ZustandsLesung zustandsKnotenLesen (const juce::ValueTree& zustand, const std::function<bool (int)>& platzBelegt);

// A path from stored state, as a file only when it is absolute here (never "~" or relative).
juce::File absoluterPfad (const juce::String& text);
} // namespace kvo::preset

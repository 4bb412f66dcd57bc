// The ".vorna" preset file: its XML, the writer that swaps the layer audio in safely, the reader
// that checks the file and applies parameters and tracks to the parameter state, and the lists
// and free names of preset files in the preset folders.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/DatenOrdner.h"
#include "content/PresetInhalt.h"

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
class AudioProcessorValueTreeState;
}

namespace kvo::preset
{
inline constexpr int dateiFormat = 2;
inline constexpr int schemaVersionNummer = 1;
// A preset file larger than this is not read.
inline constexpr juce::int64 hoechstePresetGroesse = 64 * 1024 * 1024;
// Deepest element nesting read; the engine tree stays far below.
inline constexpr int hoechstePresetTiefe = 64;

// Called by the writer before each of its file steps (2, 6, 8, 9, 10, 11); true makes that step
// fail as if the file system had refused it. For tests only.
using SchreibStoerung = std::function<bool (int schritt)>;

// One ranged parameter as the file holds it: its ID and its value in its own range.
struct ParameterWert
{
    juce::String id;
    float wert = 0.0f;
};

// The file without a processor: the parameters and the tracks tree come as data. The writer's
// steps 1-11 with their texts.
void schreibeDatei (SpeicherBericht& bericht, const juce::File& ziel, const PresetInhalt& inhalt,
                    const std::vector<ParameterWert>& parameter, const juce::ValueTree& spuren,
                    const juce::String& pluginVersion, bool ueberschreiben, const SchreibStoerung& stoerung = {});
// The reader's steps 1-7: the root for the parameters and tracks when the file passed, else null
// with `bericht.fehler` set.
std::unique_ptr<juce::XmlElement> leseDatei (LadeBericht& bericht, const juce::File& datei, PresetInhalt& inhalt);

void schreiben (SpeicherBericht& bericht, const juce::File& ziel, juce::AudioProcessorValueTreeState& zustand,
                const PresetInhalt& inhalt, const juce::String& pluginVersion, bool ueberschreiben,
                const SchreibStoerung& stoerung = {});

void lesen (LadeBericht& bericht, const juce::File& datei, juce::AudioProcessorValueTreeState& zustand,
            PresetInhalt& inhalt);

// The first "Meta" child; missing attributes keep their defaults.
void leseMeta (const juce::XmlElement& wurzel, Meta& meta);
// The first "Samples" child's references with slot 1..5 and a "ref" or "abs".
std::vector<SampleVerweis> leseSamples (const juce::XmlElement& wurzel);

// A save that died between moving the old audio aside and the final replace leaves the audio
// only under an ".alt-" name: with the audio folder missing, the newest such folder is moved
// back. True when the folder is in place afterwards.
bool audioOrdnerRetten (const juce::File& presetDatei);

// The preset's XML when the file is safe to parse; null otherwise.
std::unique_ptr<juce::XmlElement> presetXmlLesen (const juce::File& datei);

// Longest preset name the editors give a new file.
inline constexpr int presetNamenLaenge = 16;

// One listed preset file.
struct PresetDatei
{
    juce::String pfad;   // full path
    juce::String name;   // file name without extension
    juce::String ordner; // folder below the searched preset folder with "/", empty directly in it
    bool werk = false;   // from the factory or the expansion folder
    bool expansion = false;
};

// Appends every ".vorna" below the folder, in the walk's order; a missing folder adds nothing.
void presetDateienSuchen (const juce::File& ordner, bool werk, std::vector<PresetDatei>& liste);

// The user's presets, then factory and expansion, each by folder and then by name in natural
// order ignoring case (Pad 2 before Pad 10).
std::vector<PresetDatei> presetDateienListen (const PresetOrdner& ordner);

// The wished name upper case, without illegal and control characters, at most 16 characters;
// empty when nothing is left.
juce::String legalerPresetStamm (const juce::String& wunsch);

// A free ".vorna" file in the folder for a name the user wished: upper case, legal, at most 16
// characters, "KOBBEL" when nothing is left, "(2)", "(3)" ... when taken. `ignorieren` counts as
// free (a preset renamed to its own name). Creates nothing.
juce::File neuerPresetName (const juce::File& ordner, const juce::String& wunsch, const juce::File& ignorieren);
} // namespace kvo::preset

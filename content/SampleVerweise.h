// Portable references of a preset's one-shots: "factory:", "lib:" and "user:", made on save and
// found again on another computer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kvo::preset
{
struct Fundstelle
{
    juce::File datei; // empty when nothing was found
    bool gefunden = false;
    bool perAbsolutemPfad = false; // found only through the stored absolute path
    bool perDateiname = false;     // found by its name elsewhere
    juce::String erwartet;         // where it was expected, for the user
    juce::String name;             // display name
};

// The path of the file relative to the folder with "/"; empty when it is not inside it.
juce::String relativUnter (const juce::File& datei, const juce::File& ordner);

// "factory:" below the factory folder, else "lib:" + the innermost library folder's name + path,
// else "user:" + the full path with "/".
juce::String sampleVerweisFuer (const juce::File& datei, const juce::File& werkOrdner, const juce::StringArray& bibOrdner);

// Finds a reference again. Relative parts holding ".." or an absolute part are refused, paths read
// from the file are used only when absolute here, and only audio files are taken.
Fundstelle sampleVerweisAufloesen (const juce::String& ref, const juce::String& absPfad, const juce::File& werkOrdner,
                                   const juce::StringArray& bibOrdner, const juce::StringArray& namensKandidaten);

// The first audio file named exactly so in the folder or below (a folder's own files before its
// subfolders, each in name order; linked folders are searched once); empty when none.
juce::File dateiSuchen (const juce::File& ordner, const juce::String& dateiName);
} // namespace kvo::preset

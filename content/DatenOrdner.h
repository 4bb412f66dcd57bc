// Where the instrument keeps its files: data root, presets, settings and factory content.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kvo::preset
{
// The four data folders, built anew from the system's folders on every construction.
struct DatenOrdner
{
    DatenOrdner();

    juce::File wurzel;        // documents folder / "VORNA"
    juce::File presets;       // wurzel / "Presets"
    juce::File einstellungen; // user settings folder / "Plover Audio" / "VORNA"
    juce::File werk;          // factory content (see werkOrdnerAusRegistry)
};

// Called by a rename before its two moves (6: the audio folder, 7: the preset file); true makes
// that move fail as if the file system had refused it. For tests only.
using UmbenennStoerung = std::function<bool (int schritt)>;

// The user, factory and expansion preset folders; factory and expansion presets are read-only.
struct PresetOrdner
{
    juce::File nutzer;
    juce::File werk;
    juce::File expansion;

    bool istExpansion (const juce::File& datei) const;
    bool istWerk (const juce::File& datei) const;

    // Renames or moves a preset together with its layer audio folder. Factory presets move only
    // with `werkErlaubt` and within their own pack; nothing moves into the factory folders. False
    // with the user's text in `fehler` when refused or when a move failed; the preset and its
    // audio folder are never left apart.
    bool umbenennen (const juce::File& alt, const juce::File& neu, juce::String& fehler, bool werkErlaubt,
                     const UmbenennStoerung& stoerung = {}) const;

    // The preset's folder below the factory folder (factory and expansion presets) or the user
    // folder, with "/"; empty directly in it, for expansion presets and outside both.
    juce::String relativerPfad (const juce::File& datei) const;
};

// The folder holding `datei`, relative to `basis` with "/" between its names; empty when the
// file lies directly in `basis` or not below it.
juce::String relativerOrdner (const juce::File& basis, const juce::File& datei);

// Moves the file or folder to the user's recycle bin; true when it is gone from its place. On
// Linux the bin's folder in the home folder is created first: JUCE refuses when it is missing.
bool inPapierkorb (const juce::File& datei);

// Environment variable of the override root for tests; empty (unset) in the product.
inline constexpr const char* ersatzWurzelVariable = "VORNA_ERSATZWURZEL";
// Environment variable naming the file that stands in for the machine-wide registry key.
inline constexpr const char* registryDateiVariable = "VORNA_REGISTRY_DATEI";

// The override root: the absolute path in VORNA_ERSATZWURZEL, else an empty file. With it, wurzel
// is the root and einstellungen its child "Einstellungen", so tests never touch the real home.
juce::File ersatzWurzel();

// The name of a machine-wide lock: as given in the product; under an override root the root's
// hash is added, so tests in parallel processes (each with its own root) never meet in one lock.
juce::String sperrName (const char* name);

DatenOrdner datenOrdner();
juce::File wurzelOrdner();
juce::File ebenenFavoritenDatei();
juce::File bibliothekDatei();   // einstellungen / "Bibliothek.xml"
juce::File werkOneShotOrdner(); // werk / "One-Shots"
juce::File werkPresetOrdner();
juce::File expansionPresetOrdner();
juce::File hoerSessionOrdner();
PresetOrdner presetOrdner();

// Creates the folder with its parents when it is not a directory yet; returns it either way.
// A failure shows when the caller writes.
juce::File ordnerAnlegen (const juce::File& ordner);

// Factory content: the text trimmed and stripped of one pair of quotes; when that is an absolute
// path whose child "Werk" is a directory, that child, else fallback / "Werk".
juce::File werkOrdnerAusRegistry (const juce::String& text, const juce::File& fallback);

// The common folder "Plover Audio" / "VORNA" below the fixed system folder.
juce::File gemeinsamerOrdner();

// Value "Inhalt" out of a registry export text ("Inhalt"="text" or "Inhalt"=dword:0000000a):
// a string gives its text, a number its decimal text, any other type or no value the empty text.
juce::String registryWertAusText (const juce::String& regText, const juce::String& wertName);

// The value "Inhalt", read once per process from the registry stand-in file
// (VORNA_REGISTRY_DATEI, else gemeinsamerOrdner() / "VORNA.reg").
const juce::String& registryInhalt();
} // namespace kvo::preset

// The web view's data folder: settings folder / "WebView2".
juce::File webView2DatenOrdner();

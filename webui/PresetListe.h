// The page's preset list: the few numbers each preset file shows (read once per file change and
// kept for the process), the category a preset lands in, and the preset favourites kept in the
// interface settings file.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetDatei.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kvo::web
{
/** One preset as the page sees it. */
struct PresetEintrag
{
    juce::String pfad;
    juce::String name; // upper case
    int modus = 1;
    int level = 0;
    std::int64_t saat = 0;
    bool multi = false;
    int kobbelSaat = 0; // 0..99999
};

/** "pluckskeys" 0, "pads" 1, "texture" 2 and the older keys; -1 for anything else (exact text). */
int presetKategorieNormalisieren (const juce::String& text);

/** The numbers of one preset file; the defaults (under its file name) when it does not parse. */
PresetEintrag presetMetaLesen (const kvo::preset::PresetDatei& datei);

/** presetMetaLesen through the process's cache, keyed by path and modification time (ms);
    message thread. */
PresetEintrag presetMetaGemerkt (const kvo::preset::PresetDatei& datei, std::int64_t geaendertMs);

/** The category 0..2 of a preset from its folder text (below its preset folder), else its mode. */
int presetKategorie (const juce::String& ordner, int modus);

/** The favourites in order, unique ignoring case; empty without a readable settings file. */
juce::StringArray presetFavoritenLesen();
/** Replaces the favourites in the settings file, keeping everything else in it; false when the
    file could not be written (the old one then stays). */
bool presetFavoritenSchreiben (const juce::StringArray& liste);
/** Moves a favourite to its new path; writes nothing when the old path is no favourite. */
void presetFavoritUmbenennen (const juce::String& alt, const juce::String& neu);
} // namespace kvo::web

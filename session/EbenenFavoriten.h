// The user's favourite levels of the library, kept by their keys in "Ebenen-Favoriten.xml".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetPool.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace kvo::ebenen
{
inline constexpr const char* favoritenWurzel = "VORNAEBENENFAVORITEN";

/** The key as the file writes it: unsigned 32-bit, lower-case hex without leading zeros. */
juce::String pruefText (int schluessel);
/** The key of a "pruef" text: 1 to 8 hex digits, nothing else; 0 for anything else. */
int pruefWert (const juce::String& text);

/** The keys of the file in file order, each once and never 0; empty when the file is missing,
    a folder, unreadable or not a favourites file. */
std::vector<int> favoritenLesen (const juce::File& datei);

/** Writes the keys in list order, each with the level number and preset of the first level in
    `ebenen` with that key when there is one. Written beside the target first, then moved over
    it; false when that failed, the old file then left as it was. */
bool favoritenSchreiben (const juce::File& datei, const std::vector<int>& schluessel,
                         const std::vector<preset::NutzerEbene>& ebenen);
} // namespace kvo::ebenen

// The recipes tree "Rezepte" of the engine tree: one "R" per level recipe with one "G" per copy.
// Recipes of older levels that came with a preset are kept beside the current ones, up to 24.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Rezept/EbenenPlan.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kvo::preset
{
inline constexpr int hoechsteRezepte = 24;

// An "R" for a plan: "ebene", "spur" (track 1..5, only when above 0), "saat", "modus",
// "bauform", "markiert" (only when set), the head values, then a "G" per copy.
juce::ValueTree rezeptAusPlan (const rek::EbenenPlan& plan, int spur, bool markiert);

// a before b when a's "ebene" is higher (missing counts 0).
bool rezeptVor (const juce::ValueTree& a, const juce::ValueTree& b);
// "ebene" + "/" + "spur" (each 0 when missing).
juce::String rezeptSchluessel (const juce::ValueTree& rezept);
// Has attributes and an "ebene" above 0.
bool rezeptGueltig (const juce::ValueTree& rezept);
// The first "Rezepte" in a depth-first walk of the element and its children; null when none.
const juce::XmlElement* rezepteElementFinden (const juce::XmlElement& element);

// Drops the invalid recipes of `rezepte`, then appends copies of the valid recipes of `gemerkt`
// whose keys it lacks, highest level first, while it holds fewer than 24. Its own are never cut.
void rezepteAuffuellen (juce::ValueTree& rezepte, const juce::ValueTree& gemerkt);

// Appends to `ziel` copies of the valid recipes of `quelle` whose keys it lacks, in order.
void rezepteMerken (juce::ValueTree& ziel, const juce::ValueTree& quelle);
} // namespace kvo::preset

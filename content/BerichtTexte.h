// One-line texts for the user from the reports of the library and the presets; the preset
// reports' own texts are members of their records (content/PresetInhalt.h).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/OneShotBibliothek.h"

namespace kvo::preset
{
// "3 new, 1 re-sorted  |  sorted by folder: 2, by name: 1, in Other: 0": the counts of taking
// folders into the library; re-sorted, gone and by hand only when above 0.
juce::String sortierBerichtText (const bib::ScanBilanz& bilanz);
} // namespace kvo::preset

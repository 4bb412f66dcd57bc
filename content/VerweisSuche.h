// Finding a preset's one-shot reference through the library: the name it is looked up by and the
// library entries of that name as candidates. The preload and the preset load must agree on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetInhalt.h"
#include "content/SampleVerweise.h"

#include <functional>

namespace kvo::bib
{
class OneShotBibliothek;
}

namespace kvo::preset
{
// The reference's name, or the file name of its absolute path when the name is empty (a path
// that is not absolute here gives its last "/" part).
juce::String nachschlageName (const SampleVerweis& verweis);

// Resolves the reference with the library's factory folder, its folders and the paths of every
// entry whose name equals the lookup name exactly.
Fundstelle verweisSuchen (const SampleVerweis& verweis, const bib::OneShotBibliothek& bibliothek);

// For each missing one-shot of `bericht` in order: its file below `ordner` (dateiSuchen), loaded
// into slot (number - 1) by `platzLaden`. Found ones count as loaded and leave the missing list;
// the others stay in it, in order (a number outside the slots names none). How many were loaded.
int fehlendeOneShotsVerknuepfen (LadeBericht& bericht, const juce::File& ordner,
                                 const std::function<bool (int platz, const juce::File& datei)>& platzLaden);
} // namespace kvo::preset

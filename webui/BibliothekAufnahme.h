// Taking a whole folder of one-shots into the library, for the page's folder intake and the
// classic editor's library view.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/OneShotBibliothek.h"

namespace kvo::web
{
// Counts every entry by how it was sorted: by hand first, else by folder, by name or into Other.
void sortierungZaehlen (const bib::OneShotBibliothek& bibliothek, bib::ScanBilanz& bilanz);

// Adds `ordner` to the library's folders (unless it lies in the factory folder or is listed
// already), takes `dateien` (the audio files found in it) in, saves, and returns the counts. Under
// the library's lock when it is had within its wait; a folder that does not exist changes nothing.
bib::ScanBilanz bibliothekOrdnerAufnehmen (bib::OneShotBibliothek& bibliothek, const juce::File& ordner,
                                           const juce::StringArray& dateien);
} // namespace kvo::web

// The processor's way to the process's one-shot library.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"

kvo::bib::OneShotBibliothek& TesselAudioProcessor::bibliothek()
{
    if (bibliothekZeigerTeil == nullptr)
        bibliothekZeigerTeil = kvo::bib::prozessBibliothek (kvo::preset::bibliothekDatei(), kvo::preset::werkOneShotOrdner());
    return *bibliothekZeigerTeil;
}

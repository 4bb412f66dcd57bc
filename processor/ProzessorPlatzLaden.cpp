// Slot loads from the editors: the pending preview buffer dropped, the file added to the library.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "content/OneShotBibliothek.h"

void TesselAudioProcessor::vorhoerPufferVerwerfen()
{
    audioseiteTeil.ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
}

bool TesselAudioProcessor::platzLadenUndMerken (const juce::File& datei, int platz, juce::String& meldung)
{
    vorhoerPufferVerwerfen();
    if (! klangUebergabeTeil.platzLaden (datei, meldung, platz))
        return false;
    bibliothek().hinzufuegen (datei);
    return true;
}

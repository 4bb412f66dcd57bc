// Where exports meet printing: the sound they start from and the print they go through.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

// TODO(print): once the synchronous print is in, exportVorlage is druckVorlage and the fallback
// of exportDrucken is klangDrucken; until then an export carries the dry sound.
void TesselAudioProcessor::exportVorlage (juce::AudioBuffer<float>& klang, double& rate)
{
    klang.setSize (0, 0);
    if (auto s = tauchgang.aktuellerKlang())
    {
        klang.makeCopyOf (*s);
        rate = tauchgang.aktuelleRate();
        return;
    }
    if (presetEbene != nullptr && presetEbene->audio.getNumSamples() > 0)
    {
        klang.makeCopyOf (presetEbene->audio);
        rate = presetEbene->rate;
        return;
    }
    klang.makeCopyOf (oneShots.ersterKlang().audio);
    rate = oneShots.zielRate;
}

juce::AudioBuffer<float> TesselAudioProcessor::exportDrucken (const juce::AudioBuffer<float>& klang, double rate)
{
    if (exportDruck)
        return exportDruck (klang, rate);
    return klang;
}

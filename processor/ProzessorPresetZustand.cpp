// The preset node of the host state on the processor, and the project level files.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "content/ProjektEbenen.h"
#include "content/Rezepte.h"

// Adds the project level folder to the call, which gives the function the form the state writer
// takes as a callback. The check value of the level goes back through pruefwert.
juce::String TesselAudioProcessor::projektEbeneSpeichern (const juce::AudioBuffer<float>& audio, double rate,
                                                          std::uint32_t& pruefwert)
{
    return kvo::preset::projektEbeneSpeichern (kvo::preset::projektEbenenOrdner(), audio, rate, pruefwert);
}

// Writes from the snapshot passed in rather than from the live preset fields. Without a snapshot
// the builder gets a null pointer, and window width and volume are still passed along.
void TesselAudioProcessor::presetZustandSpeichern (juce::ValueTree& zustand, std::shared_ptr<const kvo::preset::PresetSchnappschuss> bild) const
{
    const auto knoten = kvo::preset::zustandsKnotenBauen (bild.get(), fensterBreite.load (std::memory_order_acquire),
                                                          (double) audioseiteTeil.lautstaerkeDb(),
                                                          &TesselAudioProcessor::projektEbeneSpeichern);
    kvo::preset::zustandsKnotenSetzen (zustand, knoten);
}

// Collects messages instead of replacing them: "A" followed by "B" reads "A  |  B".
void TesselAudioProcessor::zustandsMeldungAnhaengen (const juce::String& text)
{
    zustandsMeldung = zustandsMeldung.isEmpty() ? text : zustandsMeldung + "  |  " + text;
}

// Clears the preset fields first and then fills them from the node, so nothing of the project
// before survives where the node is silent.
void TesselAudioProcessor::presetZustandLaden (const juce::ValueTree& zustand)
{
    presetEbene = nullptr;
    presetFavoriten.clear();
    presetSpuren.clear();
    presetChaos.clear();
    fehlendeSamples.clear();
    presetDateiPfad = {};
    presetEbeneGespeichert = false;
    presetEbeneNummer = -1;
    druckVorher.clear();
    wuerfelSchlossEbene = wuerfelSchlossModus = wuerfelSchlossFx = wuerfelSchlossShots = false;

    // The callback reports whether a slot holds audio at this moment, so the answer depends on
    // what the slots contain when the state is read.
    auto lesung = kvo::preset::zustandsKnotenLesen (zustand, [this] (int platz)
                                                    { return oneShots.platz (platz).roh.getNumSamples() > 0; });
    fehlendeSamples = std::move (lesung.fehlend);
    presetDateiPfad = lesung.preset;
    presetEbene = std::move (lesung.gewaehlt);
    // Must follow the line above: the level counts as saved only if there is one and it came from
    // the preset folder.
    presetEbeneGespeichert = presetEbene != nullptr && lesung.imPresetOrdner;
    presetFavoriten = std::move (lesung.favoriten);
    presetSpuren = std::move (lesung.spuren);
    presetChaos = std::move (lesung.chaos);
    for (const auto& m : lesung.meldungen)
        zustandsMeldungAnhaengen (m);

    fensterBreite.exchange (lesung.fensterBreite, std::memory_order_acq_rel);
    audioseiteTeil.lautstaerkeDbSetzen (lesung.gesamtLautDb);
    // Level, mode, fx, mix, shots; the mix lock is never kept.
    wuerfelSchlossEbene = lesung.schloss[0];
    wuerfelSchlossModus = lesung.schloss[1];
    wuerfelSchlossFx = lesung.schloss[2];
    wuerfelSchlossShots = lesung.schloss[4];

    // The project's recipes replace the ones before, as a preset's do.
    rezepteBaum = juce::ValueTree ("Rezepte");
    kvo::preset::rezepteMerken (rezepteBaum, lesung.motor.getChildWithName ("Rezepte"));
    rekursionLaden (lesung.motor);
    // Comes last, so that the snapshot is built after all the fields above have their new values.
    schnappschussBauen();
}

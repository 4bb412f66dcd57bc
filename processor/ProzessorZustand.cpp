// The host state: parameters, one-shot files, the tracks tree and the preset-changed flag in the
// framework's binary XML wrapper. Saving reads only what the message thread published; a restore
// from another thread is applied on the message thread, in order.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "content/HostZustand.h"
#include "content/OneShotBibliothek.h"
#include "content/SpeicherText.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
const juce::Identifier zustandsTyp ("TESSEL");
const juce::Identifier paramTyp ("PARAM");
juce::String platzSchluessel (int n)
{
    return "platz" + juce::String (n);
}

// One parameter as the framework keeps it in the state tree.
juce::ValueTree paramKnoten (const juce::RangedAudioParameter& r)
{
    juce::ValueTree param (paramTyp);
    param.setProperty ("id", r.paramID, nullptr);
    param.setProperty ("value", r.convertFrom0to1 (r.getValue()), nullptr);
    return param;
}

juce::ValueTree zustandsBaumAus (const void* daten, int groesse)
{
    return kvo::preset::hostZustandLesen (daten, groesse, zustandsTyp);
}
} // namespace

void TesselAudioProcessor::getStateInformation (juce::MemoryBlock& ziel)
{
    {
        // A restore still on its way to the message thread is the state.
        const std::lock_guard<std::mutex> wache (zustandsSperre);
        if (! wartendeZustaende.empty())
        {
            ziel = wartendeZustaende.back();
            return;
        }
    }
    if (juce::MessageManager::existsAndIsCurrentThread())
        schnappschussAuffrischen();
    const auto bild = schnappschuss.lade();

    // The parameters from their own atomics; the other children from the snapshot. The live tree
    // belongs to the message thread.
    juce::ValueTree kopie (zustandsTyp);
    for (auto* p : getParameters())
        if (const auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            kopie.appendChild (paramKnoten (*r), nullptr);
    if (bild != nullptr)
        for (const auto& kind : bild->nebenBaeume)
            kopie.appendChild (kind.createCopy(), nullptr);

    const auto anzeige = oneShots.anzeige();
    for (int n = 0; n < kvo::OneShotPlaetze::anzahlPlaetze; ++n)
        kopie.setProperty (platzSchluessel (n), anzeige != nullptr ? anzeige->plaetze[static_cast<std::size_t> (n)].pfad : juce::String(),
                           nullptr);
    presetZustandSpeichern (kopie, bild);
    kopie.setProperty ("presetVeraendert", bild != nullptr && istPresetVeraendert (*bild), nullptr);

    if (const auto xml = kopie.createXml())
    {
        kvo::text::speicherbarMachen (*xml);
        copyXmlToBinary (*xml, ziel);
    }
}

void TesselAudioProcessor::setStateInformation (const void* daten, int groesse)
{
    // Foreign or damaged state is ignored whole; the running state stays.
    const auto baum = zustandsBaumAus (daten, groesse);
    if (! baum.isValid())
        return;
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Slot loads, tracks and the dive belong to the message thread: hand it over. Until it is
        // applied, a save returns this block as it came.
        {
            const std::lock_guard<std::mutex> wache (zustandsSperre);
            wartendeZustaende.emplace_back (daten, static_cast<std::size_t> (groesse));
        }
        amNachrichtenThread ([] (TesselAudioProcessor& p) {
            p.wartendeZustaendeAnwenden();
            // The host read the values back while the state was on its way here and may have
            // kept some from before: once it is applied, tell it every value again.
            p.amNachrichtenThread ([] (TesselAudioProcessor& q) { q.parameterWerteMelden(); });
        });
        return;
    }
    wartendeZustaendeAnwenden();
    zustandAnwenden (baum);
}

void TesselAudioProcessor::wartendeZustaendeAnwenden()
{
    for (;;)
    {
        juce::MemoryBlock block;
        {
            const std::lock_guard<std::mutex> wache (zustandsSperre);
            if (wartendeZustaende.empty())
                return;
            block = wartendeZustaende.front();
        }
        // Taken off the list only once applied, so a save meanwhile still returns it.
        zustandAnwenden (zustandsBaumAus (block.getData(), static_cast<int> (block.getSize())));
        const std::lock_guard<std::mutex> wache (zustandsSperre);
        wartendeZustaende.pop_front();
    }
}

void TesselAudioProcessor::parameterWerteMelden()
{
    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
}

void TesselAudioProcessor::zustandAnwenden (const juce::ValueTree& baum)
{
    if (! baum.isValid())
        return;
    // Before the framework fills in the parameters the tree lacks.
    const bool layerGespeichert = baum.getChildWithProperty ("id", pid::smpLayer).isValid();

    // The framework would set a parameter the tree lacks to its default: it keeps its value.
    auto neu = baum;
    for (auto* p : getParameters())
        if (const auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
            r != nullptr && ! neu.getChildWithProperty ("id", r->paramID).isValid())
            neu.appendChild (paramKnoten (*r), nullptr);
    parameter.replaceState (neu);
    for (auto* p : getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto kind = baum.getChildWithProperty ("id", r->paramID);
            float wert = 0.0f;
            if (! kind.isValid() || ! kvo::preset::zustandsZahl (kind.getProperty ("value"), wert))
                continue;
            const float normiert = r->convertTo0to1 (wert);
            if (std::abs (normiert - r->getValue()) > 1.0e-6f)
                r->setValueNotifyingHost (normiert);
        }
    if (regler.smpLayer != nullptr && ! layerGespeichert && regler.smpLayer->get())
        regler.smpLayer->setValueNotifyingHost (0.0f);
    if (regler.smpMulti != nullptr && ! regler.smpMulti->get())
        regler.smpMulti->setValueNotifyingHost (1.0f);

    spurGainAnwenden();
    stummSoloLaden();
    // A restored EVOLVE "on" is no press.
    evolveStand.exchange (evolveZeiger != nullptr && evolveZeiger->get() ? 1 : 0, std::memory_order_acq_rel);

    zustandsMeldung.clear();
    for (int n = 0; n < kvo::OneShotPlaetze::anzahlPlaetze; ++n)
        oneShots.leeren (n, true);
    for (int n = 0; n < kvo::OneShotPlaetze::anzahlPlaetze; ++n)
    {
        const auto pfad = baum.getProperty (platzSchluessel (n)).toString();
        if (pfad.isEmpty())
            continue;
        juce::String fehler;
        // A path from outside: opened only when it is absolute here and names an audio file.
        if (! kvo::bib::istAbsoluterPfad (pfad) || ! kvo::bib::hatAudioEndung (pfad))
            fehler = "Keine Audiodatei mit vollem Pfad: " + pfad;
        else if (platzLaden (kvo::text::gespeichertenPfadFinden (pfad), fehler, n))
            continue;
        zustandsMeldungAnhaengen (fehler);
    }

    presetZustandLaden (baum);
    ladeEbenenInStimmen();
    parameterMerken();
    presetVeraendert = static_cast<bool> (baum.getProperty ("presetVeraendert", false));
    // No roll made before the restore can be undone.
    wuerfelZustand.leeren();
    zustandsGeneration.fetch_add (1, std::memory_order_acq_rel);
    schnappschussAuffrischen();
}

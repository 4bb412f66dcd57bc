// The host state: parameters, one-shot files, the tracks tree and the preset-changed flag in the
// framework's binary XML wrapper. Saving reads only what the message thread published; a restore
// from another thread is applied on the message thread, in order. Also the preset node of the host
// state and the project level files.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PresetVerwaltung.h"

#include "content/HostZustand.h"
#include "content/OneShotBibliothek.h"
#include "content/ProjektEbenen.h"
#include "content/Rezepte.h"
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

// The tree with the parameters as they stand now, first, in the processor's order.
juce::ValueTree mitAktuellenWerten (const juce::ValueTree& baum, const juce::Array<juce::AudioProcessorParameter*>& liste)
{
    auto neu = baum.createCopy();
    for (int i = neu.getNumChildren(); --i >= 0;)
        if (neu.getChild (i).hasType (paramTyp))
            neu.removeChild (i, nullptr);
    int stelle = 0;
    for (auto* p : liste)
        if (const auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            neu.addChild (paramKnoten (*r), stelle++, nullptr);
    return neu;
}
} // namespace

void PresetVerwaltung::getStateInformation (juce::MemoryBlock& ziel)
{
    {
        // A restore still on its way to the message thread is the state, with the values as they
        // stand (they were set when it came, and the host may have moved some since).
        juce::MemoryBlock wartend;
        {
            const std::lock_guard<std::mutex> wache (zustandsSperre);
            if (! wartendeZustaende.empty())
                wartend = wartendeZustaende.back();
        }
        if (wartend.getSize() > 0)
        {
            const auto baum = mitAktuellenWerten (zustandsBaumAus (wartend.getData(), (int) wartend.getSize()), parameterListe());
            if (const auto xml = baum.createXml())
                juce::AudioProcessor::copyXmlToBinary (*xml, ziel);
            return;
        }
    }
    if (juce::MessageManager::existsAndIsCurrentThread())
        schnappschussAuffrischen();
    const auto bild = schnappschuss.lade();

    // The parameters from their own atomics; the other children from the snapshot. The live tree
    // belongs to the message thread.
    juce::ValueTree kopie (zustandsTyp);
    for (auto* p : parameterListe())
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
        juce::AudioProcessor::copyXmlToBinary (*xml, ziel);
    }
}

void PresetVerwaltung::setStateInformation (const void* daten, int groesse)
{
    // Foreign or damaged state is ignored whole; the running state stays.
    const auto baum = zustandsBaumAus (daten, groesse);
    if (! baum.isValid())
        return;
    // A host reads the values back as soon as this returns, on whatever thread it called.
    parameterAnwenden (baum);
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Slot loads, tracks and the dive belong to the message thread: hand it over. Until it is
        // applied, a save returns this block.
        {
            const std::lock_guard<std::mutex> wache (zustandsSperre);
            wartendeZustaende.emplace_back (daten, static_cast<std::size_t> (groesse));
        }
        an.wartendeAnstossen();
        return;
    }
    wartendeZustaendeAnwenden();
    zustandAnwenden (baum);
}

void PresetVerwaltung::wartendeZustaendeAnwenden()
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

void PresetVerwaltung::parameterAnwenden (const juce::ValueTree& baum)
{
    for (auto* p : parameterListe())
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
    // States from before the layer switch play without it. Every other value, multi too, comes
    // back as it was saved: a host checks them at once.
    if (regler.smpLayer != nullptr && ! baum.getChildWithProperty ("id", pid::smpLayer).isValid() && regler.smpLayer->get())
        regler.smpLayer->setValueNotifyingHost (0.0f);
    // A restored EVOLVE "on" is no press.
    evolveStand.exchange (evolveZeiger != nullptr && evolveZeiger->get() ? 1 : 0, std::memory_order_acq_rel);
}

void PresetVerwaltung::zustandAnwenden (const juce::ValueTree& baum)
{
    if (! baum.isValid())
        return;
    // The framework's tree keeps its parameter entries: the values are in place already, and the
    // host may set others on its thread meanwhile, which writing them back here would undo. Its
    // other children (the tracks tree) come from the state.
    auto& baumJetzt = parameter.state;
    for (int i = baumJetzt.getNumChildren(); --i >= 0;)
        if (! baumJetzt.getChild (i).hasType (paramTyp))
            baumJetzt.removeChild (i, nullptr);
    for (const auto& kind : baum)
        if (! kind.hasType (paramTyp))
            baumJetzt.appendChild (kind.createCopy(), nullptr);

    an.spurenAnwenden();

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
        else if (an.platzLaden (kvo::text::gespeichertenPfadFinden (pfad), fehler, n))
            continue;
        zustandsMeldungAnhaengen (fehler);
    }

    presetZustandLaden (baum);
    an.ladeEbenenInStimmen();
    parameterMerken();
    veraendert = static_cast<bool> (baum.getProperty ("presetVeraendert", false));
    // No roll made before the restore can be undone.
    an.wuerfelVergessen();
    generation.fetch_add (1, std::memory_order_acq_rel);
    schnappschussAuffrischen();
}

juce::String PresetVerwaltung::projektEbeneSpeichern (const juce::AudioBuffer<float>& audio, double rate,
                                                          std::uint32_t& pruefwert)
{
    return kvo::preset::projektEbeneSpeichern (kvo::preset::projektEbenenOrdner(), audio, rate, pruefwert);
}

void PresetVerwaltung::presetZustandSpeichern (juce::ValueTree& zustand, std::shared_ptr<const kvo::preset::PresetSchnappschuss> bild) const
{
    const auto knoten = kvo::preset::zustandsKnotenBauen (bild.get(), breite.load (std::memory_order_acquire),
                                                          (double) an.lautstaerkeDb(),
                                                          &PresetVerwaltung::projektEbeneSpeichern);
    kvo::preset::zustandsKnotenSetzen (zustand, knoten);
}

void PresetVerwaltung::zustandsMeldungAnhaengen (const juce::String& text)
{
    zustandsMeldung = zustandsMeldung.isEmpty() ? text : zustandsMeldung + "  |  " + text;
}

void PresetVerwaltung::presetZustandLaden (const juce::ValueTree& zustand)
{
    an.presetEbeneSetzen (nullptr);
    favoritenWartend.clear();
    spurenWartend.clear();
    chaosWartend.clear();
    fehlendeVerweise.clear();
    presetDateiPfad = {};
    an.presetEbeneGespeichertSetzen (false);
    an.presetEbeneNummerSetzen (-1);
    an.druckVorherLeeren();
    an.wuerfelSchloesserSetzen (0);

    auto lesung = kvo::preset::zustandsKnotenLesen (zustand, [this] (int platz)
                                                    { return oneShots.platz (platz).roh.getNumSamples() > 0; });
    fehlendeVerweise = std::move (lesung.fehlend);
    presetDateiPfad = lesung.preset;
    const bool gewaehlt = lesung.gewaehlt != nullptr;
    an.presetEbeneSetzen (std::move (lesung.gewaehlt));
    an.presetEbeneGespeichertSetzen (gewaehlt && lesung.imPresetOrdner);
    favoritenWartend = std::move (lesung.favoriten);
    spurenWartend = std::move (lesung.spuren);
    chaosWartend = std::move (lesung.chaos);
    for (const auto& m : lesung.meldungen)
        zustandsMeldungAnhaengen (m);

    breite.exchange (lesung.fensterBreite, std::memory_order_acq_rel);
    an.lautstaerkeSetzen (lesung.gesamtLautDb);
    // Level, mode, fx, mix, shots; the mix lock is never kept.
    an.wuerfelSchloesserSetzen ((lesung.schloss[0] ? 1 : 0) | (lesung.schloss[1] ? 2 : 0) | (lesung.schloss[2] ? 4 : 0)
                                | (lesung.schloss[4] ? 16 : 0));

    // The project's recipes replace the ones before, as a preset's do.
    rezepteGemerkt = juce::ValueTree ("Rezepte");
    kvo::preset::rezepteMerken (rezepteGemerkt, lesung.motor.getChildWithName ("Rezepte"));
    rekursionLaden (lesung.motor);
    schnappschussBauen();
}

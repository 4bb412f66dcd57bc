// The audio callback's frame, the bypassed block and the preparation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>

using regler::wert;

void TesselAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals keineDenormalen;
    const int anzahl = buffer.getNumSamples();
    const int ausgaenge = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int c = getTotalNumInputChannels(); c < ausgaenge; ++c)
        buffer.clear (c, 0, anzahl);
    if (anzahl <= 0 || ausgaenge <= 0)
        return;
    if (busLaenge < 1)
    {
        buffer.clear(); // never prepared
        return;
    }

    // A host that passes more than it announced gets the block in parts of the prepared length,
    // so nothing grows and no event is lost.
    if (anzahl <= busLaenge)
    {
        blockTeil (buffer, midi, midizusammen::Fenster {});
        return;
    }
    for (int von = 0; von < anzahl; von += busLaenge)
    {
        const int laenge = std::min (busLaenge, anzahl - von);
        juce::AudioBuffer<float> teil (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), von, laenge);
        blockTeil (teil, midi, { von, von + laenge, von == 0, von + laenge >= anzahl });
    }
}

void TesselAudioProcessor::blockTeil (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                      const midizusammen::Fenster& fenster) noexcept
{
    const int anzahl = buffer.getNumSamples();
    eingespeist.clear();
    knacksMidiPruefen (midi, fenster);
    anspielAkkord (anzahl);
    evolveKante();
    tempoLesen();

    modus = wert (regler.tvnModus, 0);
    if (modus == 1 && modusVorher != 1)
    {
        granularWechsel.store (true, std::memory_order_release);
        updateAnfordern();
    }
    modusVorher = modus;

    parameterUebergeben();

    const int generation = klangGeneration.load (std::memory_order_acquire);
    if (generation != klangGenerationGesehen)
    {
        klangGenerationGesehen = generation;
        stimmen.alleAbblenden();
        ausgabe.stummschalten();
    }

    stimmenBus.setSize (stimmenBus.getNumChannels(), anzahl, false, false, true);
    stimmenBus.clear();
    if (stimmen.aktiveStimmen() > 0)
    {
        stimmenNebenBus.setSize (stimmenNebenBus.getNumChannels(), anzahl, false, false, true);
        stimmenNebenBus.clear();
    }

    notenEreignisseAbholen (eingespeist);
    noteGespielt = false;
    midiSchleife (midi, fenster, anzahl);
    anzeigen.spielPositionenMerken (stimmen);

    granularUndMischen (buffer, anzahl);
    ausgangsKette (buffer, anzahl);
}

void TesselAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    anzeigen.spielPositionenLeeren();
    const int ausgaenge = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int eingaenge = getBus (true, 0) != nullptr ? getBus (true, 0)->getNumberOfChannels() : 0;
    for (int c = eingaenge; c < ausgaenge; ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

void TesselAudioProcessor::evolveKante() noexcept
{
    const int jetzt = wert (evolveZeiger, false) ? 1 : 0;
    if (evolveStand.exchange (jetzt, std::memory_order_acq_rel) != jetzt)
    {
        schrittWort.store (jetzt, std::memory_order_release);
        evolveWecker.wecken();
    }
}

void TesselAudioProcessor::tempoLesen() noexcept
{
    double tempo = wert (regler.tvnTempo, 120.0f);
    bool daVomHost = false;
    transportSpielt = false;
    transportPosition = 0.0;
    if (auto* kopf = getPlayHead())
        if (const auto lage = kopf->getPosition())
        {
            if (const auto bpm = lage->getBpm())
            {
                tempo = *bpm;
                daVomHost = true;
            }
            transportSpielt = lage->getIsPlaying();
            if (transportSpielt)
                transportPosition = lage->getPpqPosition().orFallback (0.0);
        }
    aktuellesTempo.store (tempo, std::memory_order_relaxed);
    hostTempoDa.store (daVomHost, std::memory_order_relaxed);

    const bool sync = wert (regler.tvnSync, true);
    if (std::abs (tempo - syncTempo) >= 0.25 || sync != syncSchalter)
    {
        syncTempo = tempo;
        syncSchalter = sync;
        syncWecker.wecken();
    }
}

void TesselAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const double r = std::max (sampleRate, 1.0);
    abtastRate = r;
    knackDetektor.bereite (r);
    // The tempo stretcher takes the rate here once it is wired.

    stimmen.bereite (r);
    stimmenBlock = std::max (64, samplesPerBlock);

    stimmen.berechneBlendPegel();
    blendWerteSetzen();
    stimmen.berechneBlendPegel();
    blendAnfrage.store (true, std::memory_order_release);
    updateAnfordern();

    granular.bereite (r);
    rateFuerNachricht.store (r > 0.0 ? r : 48000.0, std::memory_order_release);

    // Buses only grow: the framework keeps the allocation when the new size fits.
    const int kanaele = std::max (2, getTotalNumOutputChannels());
    busLaenge = std::max (busLaenge, std::max (32, samplesPerBlock));
    for (auto* bus : { &stimmenBus, &granularBus, &stimmenNebenBus, &granularTrockenBus, &referenzBus })
        bus->setSize (kanaele, busLaenge, false, true, true);
    stimmenBus.clear();
    granularBus.clear();
    resonatorAn = false;
    kreuzSchritt = static_cast<float> (1.0 / std::max (1.0, 0.025 * r));
    kreuzWert.store (0.0f, std::memory_order_relaxed);
    eingespeist.ensureSize (eingespeistBytes);

    // Prepared for the longest part a block is rendered in.
    const int latenz = ausgangsKetteBereiten (r, busLaenge);
    if (latenz != getLatencySamples())
        setLatencySamples (latenz);

    // One-shot analysis and the level reload are message-thread work.
    nachholenRate.store (r, std::memory_order_release);
    if (juce::MessageManager::existsAndIsCurrentThread())
        bereitenNachholen();
    else
    {
        nachholenAnfrage.store (true, std::memory_order_release);
        triggerAsyncUpdate();
    }
}

void TesselAudioProcessor::bereitenNachholen()
{
    nachholenAnfrage.store (false, std::memory_order_release);
    const double r = nachholenRate.load (std::memory_order_acquire);
    const int entrauschen = rezept.entrauschenAn >= 0.5f ? 1 : 0;
    if (klangUebergabe().analyseWechseln (r, entrauschen))
    {
        oneShots.zielRate = r;
        oneShots.rauschMinderung = entrauschen != 0;
        oneShots.allesAnalysieren();
        vorlader().vorhoerAnalysieren (r, entrauschen != 0);
    }
    klangUebergabe().ladeEbenenInStimmen();
}

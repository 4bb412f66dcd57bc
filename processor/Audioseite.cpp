// The audio callback's frame, the bypassed block and the preparation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Audioseite.h"
#include "processor/EvolveWort.h"

#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

using regler::wert;

Audioseite::Audioseite (const Umfeld& u, Anbindung a)
    : wirt (u.wirt),
      regler (u.regler),
      rezept (u.rezept),
      stimmen (u.stimmen),
      granular (u.granular),
      rrAn (u.rrAn),
      aktuellesTempo (u.aktuellesTempo),
      spurWerte (u.spurWerte),
      syncWecker (u.syncWecker),
      zeitWecker (u.zeitWecker),
      evolveWecker (u.evolveWecker),
      evolveZeiger (u.evolveZeiger),
      evolveStand (u.evolveStand),
      schrittWort (u.schrittWort),
      updateAngefordert (u.updateAngefordert),
      anbindung (std::move (a))
{
    kette.resonator = &resonatorBank;
    kette.anzeigen = &anzeigenDaten;
    vorrat->seite = this;
    // The click log, for when a developer or a test switches the detector on.
    detektor.wecker = [&w = u.knacksWecker] { w.wecken(); };
}

void Audioseite::releaseResources() {}

Audioseite::~Audioseite()
{
    const std::lock_guard<std::mutex> wache (vorrat->sperre);
    vorrat->seite = nullptr;
}

void Audioseite::granularTauschBeginnen()
{
    vorrat->sperre.lock();
    tauschLaeuft.store (true, std::memory_order_seq_cst);
    while (imGranularBlock.load (std::memory_order_seq_cst))
        std::this_thread::yield();
    // The chain's emptying that met a copy comes before what the swap writes, as it came first.
    if (leereAusstehend.exchange (false, std::memory_order_acq_rel))
        granular.leere();
}

void Audioseite::granularTauschBeenden() noexcept
{
    tauschLaeuft.store (false, std::memory_order_seq_cst);
    vorrat->sperre.unlock();
}

std::uint32_t Audioseite::granularPyramideKopieren (Granular::Pyramide& p)
{
    // Only the callback's emptying writes the pyramid besides the swap, which the lock keeps out;
    // the renders only read it and go on.
    kopieLaeuft.store (true, std::memory_order_seq_cst);
    while (imGranularBlock.load (std::memory_order_seq_cst))
        std::this_thread::yield();
    const auto stand = granular.pyramidenStandLesen();
    granular.pyramideKopieren (p);
    kopieLaeuft.store (false, std::memory_order_seq_cst);
    return stand;
}

void Audioseite::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals keineDenormalen;
    const int anzahl = buffer.getNumSamples();
    const int ausgaenge = std::min (wirt.getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int c = wirt.getTotalNumInputChannels(); c < ausgaenge; ++c)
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

void Audioseite::blockTeil (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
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
        wechselAnfrage.store (true, std::memory_order_release);
        updateAnfordern();
    }
    modusVorher = modus;

    parameterUebergeben();

    const int generation = klangZaehler.load (std::memory_order_acquire);
    if (generation != klangGenerationGesehen)
    {
        klangGenerationGesehen = generation;
        stimmen.alleAbblenden();
        kette.stummschalten();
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
    anzeigenDaten.spielPositionenMerken (stimmen);

    granularUndMischen (buffer, anzahl);
    ausgangsKette (buffer, anzahl);
}

void Audioseite::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    anzeigenDaten.spielPositionenLeeren();
    const int ausgaenge = std::min (wirt.getTotalNumOutputChannels(), buffer.getNumChannels());
    const int eingaenge = wirt.getBus (true, 0) != nullptr ? wirt.getBus (true, 0)->getNumberOfChannels() : 0;
    for (int c = eingaenge; c < ausgaenge; ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

void Audioseite::evolveKante() noexcept
{
    const int jetzt = wert (evolveZeiger, false) ? 1 : 0;
    if (evolveStand.exchange (jetzt, std::memory_order_acq_rel) != jetzt)
    {
        // The only other writer takes the word whole: a retry is rare and never waits for it.
        int alt = schrittWort.load (std::memory_order_acquire);
        while (! schrittWort.compare_exchange_weak (alt, jetzt == 1 ? evolvewort::nachDruck (alt) : evolvewort::nachLoslassen (alt),
                                                    std::memory_order_acq_rel, std::memory_order_acquire))
        {
        }
        evolveWecker.wecken();
    }
}

void Audioseite::tempoLesen() noexcept
{
    double tempo = wert (regler.tvnTempo, 120.0f);
    bool daVomHost = false;
    transportSpielt = false;
    transportPosition = 0.0;
    if (auto* kopf = wirt.getPlayHead())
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
    tempoVomHost.store (daVomHost, std::memory_order_relaxed);

    const bool sync = wert (regler.tvnSync, true);
    if (std::abs (tempo - syncTempo) >= 0.25 || sync != syncSchalter)
    {
        syncTempo = tempo;
        syncSchalter = sync;
        syncWecker.wecken();
    }
}

void Audioseite::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const double r = std::max (sampleRate, 1.0);
    bereitRate = r;
    detektor.bereite (r);
    // The tempo stretcher takes the rate here once it is wired.

    stimmen.bereite (r);
    stimmenBlock = std::max (64, samplesPerBlock);

    stimmen.berechneBlendPegel();
    blendWerteSetzen();
    stimmen.berechneBlendPegel();
    blendGewuenscht.store (true, std::memory_order_release);
    updateAnfordern();

    {
        // A copy of the pyramid under way reads the rings this sizes.
        const std::lock_guard<std::mutex> wache (vorrat->sperre);
        granular.bereite (r);
        leereAusstehend.store (false, std::memory_order_release);
    }
    nachrichtenRate.store (r > 0.0 ? r : 48000.0, std::memory_order_release);

    // Buses only grow: the framework keeps the allocation when the new size fits.
    const int kanaele = std::max (2, wirt.getTotalNumOutputChannels());
    busLaenge = std::max (busLaenge, std::max (32, samplesPerBlock));
    for (auto* bus : { &stimmenBus, &granularBus, &stimmenNebenBus, &granularTrockenBus, &referenzBus })
        bus->setSize (kanaele, busLaenge, false, true, true);
    stimmenBus.clear();
    granularBus.clear();
    resonatorAn = false;
    kreuzSchritt = static_cast<float> (1.0 / std::max (1.0, 0.025 * r));
    kreuz.store (0.0f, std::memory_order_relaxed);
    eingespeist.ensureSize (eingespeistBytes);

    // Prepared for the longest part a block is rendered in.
    const int latenz = ausgangsKetteBereiten (r, busLaenge);
    if (latenz != wirt.getLatencySamples())
        wirt.setLatencySamples (latenz);

    // One-shot analysis and the level reload are message-thread work.
    anbindung.bereitenNachholen (r);
}

// The five one-shot slots: loading, preparation, decode cache, combined sound and snapshot.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Veroeffentlicht.h"
#include "content/OneShot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace kvo
{
// Changed on one thread (the owner's); only the snapshot is read from others.
class OneShotPlaetze
{
public:
    static constexpr int anzahlPlaetze = 5;
    static constexpr long long cacheGrenze = 20000000; // samples over all buffers of all entries
    static constexpr double hoechsteRate = 768000.0;   // a header above this is not believed
    static constexpr int hoechsteKanaele = 64;

    OneShotPlaetze();
    OneShotPlaetze (const OneShotPlaetze&) = delete;
    OneShotPlaetze& operator= (const OneShotPlaetze&) = delete;

    // Loads a file into slot `index`. On failure the slot keeps what it had, `fehler` says why.
    bool laden (int index, const juce::File& datei, juce::AudioFormatManager& formate, juce::String& fehler,
                bool veroeffentlichen);
    void leeren (int index, bool veroeffentlichen);
    const OneShot& platz (int index) const;
    int ersterFreierPlatz() const;
    const OneShotKlang& ersterKlang() const;
    std::shared_ptr<const Anzeige> anzeige() const { return anzeigeZeiger.lade(); }

    // Prepares every slot not yet prepared for zielRate and rauschMinderung, rebuilds the
    // combined sound and grenzen, publishes a snapshot.
    void allesAnalysieren();

    // Prepares one one-shot for zielRate and rauschMinderung.
    void vorbereiten (OneShot& oneShot) const;

    static juce::String cacheSchluessel (const juce::File& datei, double rate, bool rauschMinderung);
    bool imCache (const juce::String& schluessel) const;
    void cacheAblegen (const juce::String& schluessel, const OneShot& oneShot);
    static long long cacheGroesse (const OneShot& oneShot);

    std::array<OneShot, anzahlPlaetze> plaetze;
    std::vector<OneShotKlang> klaenge;
    std::vector<int> grenzen;
    double zielRate = 48000.0;
    bool rauschMinderung = true;
    std::list<std::pair<juce::String, OneShot>> cache; // most recently used first

private:
    void veroeffentliche();

    Veroeffentlicht<Anzeige> anzeigeZeiger { std::make_shared<const Anzeige>() };
};

// Cuts a buffer to the 1.6 s preview length with a 120 ms falling ramp at its end.
void kuerzeAufOneShotLaenge (juce::AudioBuffer<float>& puffer, double rate);
} // namespace kvo

// VORNA! - one-shot preload before a preset load, and the one-shot preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Kern/Rezept/MotorWerte.h"
#include "content/OneShotPlaetze.h"
#include "processor/Audioseite.h"
#include "processor/Regler.h"

namespace kvo::bib
{
class OneShotBibliothek;
}

/** Prepares a preset's one-shots on the pool "VORNA Vorladen" and plays one-shot previews.
    Message thread; the jobs run on the pool and hand back through the message thread. */
class Vorlader
{
public:
    /** What belongs to other parts of the instrument. The two measures run on the pool thread
        and must not reach an instance. */
    struct Anbindung
    {
        std::function<kvo::bib::OneShotBibliothek&()> bibliothek;
        std::function<double (const juce::AudioBuffer<float>& puffer)> ersterKanalRms;
        std::function<int (const juce::AudioBuffer<float>& puffer, double rate)> klangZustand;
        std::function<float (const juce::AudioBuffer<float>& puffer, double rate)> gemerkteStimmAbweichung;
        /** Preview player A stops; player B fades out what it plays and starts this. */
        std::function<void (juce::AudioBuffer<float>&& klang)> vorhoerSpielen;
    };

    Vorlader (const ReglerSatz& regler, const kvo::rek::MotorWerte& rezept, kvo::OneShotPlaetze& oneShots,
              juce::AudioFormatManager& formate, const Audioseite& audio,
              std::shared_ptr<std::atomic<bool>> lebt, Anbindung anbindung);
    /** Removes the pool's jobs and ends it. */
    ~Vorlader();

    /** What a preload job hands back: per prepared file its cache key and one-shot. */
    using Vorgeladene = std::vector<std::pair<juce::String, kvo::OneShot>>;
    /** Decodes and prepares the preset's one-shots that the slot cache lacks on the preload pool;
        returns at once. Nothing to do leaves the queued generation as it was. */
    void vorladen (const juce::File& presetDatei);
    /** Queues one read of every file in the preset's layer-audio folder; returns at once. */
    void ebenenDateienVorlesen (const juce::File& presetDatei);
    /** A finished job's results into the slot cache; nothing once the processor is going. */
    static void vorgeladeneUebernehmen (Vorlader* vorlader, const std::shared_ptr<std::atomic<bool>>& token,
                                        int generation, Vorgeladene& ergebnisse);
    /** True while a queued preload has not been taken over. */
    bool vorladenLaeuft() const noexcept { return vorladeFertig < vorladeAuftrag; }
    /** True while the preload pool has a job queued or running (one-shots or layer files). */
    bool vorladeArbeitet() const { return vorladePool != nullptr && vorladePool->getNumJobs() > 0; }
    /** Generation of the last preload queued and the highest one taken over; both only grow. */
    int vorladeAuftragNummer() const noexcept { return vorladeAuftrag; }
    int vorladeFertigNummer() const noexcept { return vorladeFertig; }
    /** Plays the file once, cut to 1.6 s, through preview player B; `platz` is the slot it would
        go into (0..4, else the first free one). False with the loader's text in `fehler`. */
    bool oneShotVorhoeren (const juce::File& datei, juce::String& fehler, int platz);
    /** The preview's slot set prepared at the rate and noise setting of the one-shot slots. */
    void vorhoerAnalysieren (double rate, bool entrauschen);
    const kvo::OneShotPlaetze& vorhoerPlaetze() const noexcept { return vorhoerSatz; }
    /** The preload pool, made on first use. */
    juce::ThreadPool& vorladePoolHolen();
    bool vorladePoolDa() const noexcept { return vorladePool != nullptr; }
    /** Removes every job (running ones are told to stop, waited for up to 8000 ms) and ends the
        pool; the destructor's step. */
    void vorladePoolBeenden();

private:
    const ReglerSatz& regler;
    const kvo::rek::MotorWerte& rezept;
    kvo::OneShotPlaetze& oneShots;
    juce::AudioFormatManager& formate;
    /** The rate the slot sets are analysed for. */
    const Audioseite& audio;
    const std::shared_ptr<std::atomic<bool>> lebt;
    const Anbindung an;

    kvo::OneShotPlaetze vorhoerSatz;
    int vorladeAuftrag = 0;
    int vorladeFertig = 0;
    // One thread "VORNA Vorladen", made on first use; its jobs copy the token and the two
    // measures, so they reach nothing here but through a posted, token-guarded callback.
    std::unique_ptr<juce::ThreadPool> vorladePool;
};

// VORNA! - printing the level through a private second instance, and the WAV exports.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "Kern/Stimmen/SampleStimmen.h"
#include "content/OneShotPlaetze.h"
#include "content/PresetInhalt.h"
#include "dive/SyncDehnung.h"
#include "dive/Tauchgang.h"
#include "processor/Regler.h"
#include "processor/SpurEinstellung.h"

/** Printing and exports. The message thread calls it, except druckAuftrag and druckRendern (the
    thread "VORNA Druck", or whoever renders) and druckLaeuft (any thread). */
class Druck
{
public:
    using DruckRueckmeldung = std::function<void (bool ok, const juce::String& text)>;
    /** What one print job carries from the start to its accept. */
    struct DruckAuftrag
    {
        Druck* druck = nullptr;
        std::shared_ptr<std::atomic<bool>> lebt;
        std::shared_ptr<juce::AudioProcessor> instanz;
        std::shared_ptr<juce::AudioPlayHead> kopf;
        int note = 60;
        int laenge = 512; // samples the note is held, at least one block
        double rate = 48000.0;
        int levelId = 0;  // the dive level current at the start
        DruckRueckmeldung rueckmeldung;
        double dehnTempo = 0.0; // 0: the sound was not stretched
        std::shared_ptr<const juce::AudioBuffer<float>> audio; // the result, on its way back
    };

    /** One track's sound and mixer state as the zones hold it. */
    struct SpurStand
    {
        std::shared_ptr<const juce::AudioBuffer<float>> klang;
        double rate = 0.0;
        bool stumm = false;
        bool solo = false;
        float gainDb = 0.0f; // the zones' loudness match
    };

    /** What other parts of the processor do for printing and exports. The "instance" hooks run on
        a print instance's own part, the rest on ours. */
    struct Anbindung
    {
        /** A fresh instrument for one print. */
        std::function<std::shared_ptr<juce::AudioProcessor>()> instanzMachen;
        /** An instance's own print part. */
        std::function<Druck& (juce::AudioProcessor&)> druckVon;
        /** Instance: the layer it plays from now on. */
        std::function<void (std::shared_ptr<const kvo::preset::EbeneAudio>)> ebeneLaden;
        /** Instance: keeps the blend tracks it was given. */
        std::function<void()> festeBlendeSetzen;
        /** Instance: output gain in dB. */
        std::function<void (float)> gainSetzen;
        /** Instance: hands on what the warm-up block asked for, then silences its timers and
            updates so only the renderer touches it. */
        std::function<void()> stilllegen;

        std::function<double()> abtastRate;
        std::function<int()> oktaveWert;
        std::function<float()> ausgabeGainDb;
        /** The preset's chosen layer, or null. */
        std::function<std::shared_ptr<const kvo::preset::EbeneAudio>()> presetEbene;
        /** Track 0..4. */
        std::function<SpurStand (int)> spurStand;
        std::function<spur::Einstellung (int)> spurEinstellungen;
    };

    Druck (juce::AudioProcessorValueTreeState& parameter, const ReglerSatz& regler, tvn::Tauchgang& tauchgang,
           kvo::OneShotPlaetze& oneShots, kvo::SampleStimmen& stimmen, tvn::SyncDehnung& syncDehnung,
           const std::atomic<double>& aktuellesTempo, std::shared_ptr<std::atomic<bool>> lebt, Anbindung anbindung);
    /** Ends the print job (asked between blocks, waited for up to 8 s). */
    ~Druck();

    // ---- Printing ----
    /** Starts a print on "VORNA Druck" or reports at once why not; the accept reports the rest. */
    void druckStarten (DruckRueckmeldung rueckmeldung);
    /** Everything druckStarten hands to the job, with the print instance set up and warmed;
        false with the refusal in fehler. Nothing is queued. */
    bool druckVorbereiten (DruckAuftrag& auftrag, juce::String& fehler);
    /** The job's body on "VORNA Druck"; abbruch is asked between blocks. */
    static void druckAuftrag (DruckAuftrag auftrag, const std::function<bool()>& abbruch);
    /** Plays one note of `laenge` samples through a prepared instance in 512-sample blocks until
        0.3 s of silence or 10 s after the note-off; trims and fades the end. The calling thread
        runs it; an abort gives an empty buffer. */
    static juce::AudioBuffer<float> druckRendern (juce::AudioProcessor& instanz, int note, int laenge, double rate,
                                                  const std::function<bool()>& abbruch = {});
    /** The sound rendered through a fresh instance with the play settings neutral (export). */
    juce::AudioBuffer<float> klangDrucken (const juce::AudioBuffer<float>& puffer, double rate);
    /** Makes the buffer the level this instance plays. */
    void vorlageLaden (const juce::AudioBuffer<float>& puffer, double rate);
    /** fx_ and mix_ parameters and the dice table's rows. */
    static bool istKlangParameter (const juce::String& id);
    /** Takes the last print back, parameters included; false when it does not belong here. */
    bool printZuruecknehmen();
    /** True while a print job is queued or renders (its accept may still be on its way). */
    bool druckJobLaeuft() const;
    /** True from the start of a print until its accept. */
    bool druckLaeuft() const noexcept { return laeuft.load (std::memory_order_acquire); }
    /** Parameter values from before each print ("Vorher" trees, normalised), newest last. */
    const std::vector<juce::ValueTree>& druckVorher() const noexcept { return vorher; }
    void druckVorherMerken (juce::ValueTree werte) { vorher.push_back (std::move (werte)); }
    /** A new preset or state: the prints before it cannot be taken back. */
    void druckVorherLeeren() { vorher.clear(); }

    // ---- Exports ----
    /** Track 0..4 has a sound, is not muted, and no other track is soloed. */
    bool spurHoerbar (int spur) const;
    /** The sound of track 0..4 (any other index: the level) with region, reverse and octave
        applied; `rate` receives its rate. */
    juce::AudioBuffer<float> exportKlang (int index, double& rate);
    /** The level or one track, printed, as a 24-bit WAV file; an empty target writes into
        "Exports" under a free name. Returns the path, or empty with `fehler` set. */
    juce::String ebeneExportieren (const juce::String& ziel, juce::String& fehler, int index);
    /** Every audible track mixed, printed and kept below full scale in one stereo file. */
    juce::String alleSpurenExportieren (const juce::String& ziel, juce::String& fehler);
    /** "VORNA_" + mode name + "_E" + level number with three digits + ".wav". */
    juce::String exportDateiName();
    using ExportDruck = std::function<juce::AudioBuffer<float> (const juce::AudioBuffer<float>&, double)>;
    /** Stands in for the print of exports when set (tests). */
    void exportDruckSetzen (ExportDruck ersatz) { exportDruck = std::move (ersatz); }

private:
    /** The accept step; does nothing but release the instance once the processor is gone. */
    static void druckUebernehmen (DruckAuftrag ergebnis);
    /** The sound printing and export start from, and its rate (rate comes in as the default). */
    void druckVorlage (juce::AudioBuffer<float>& puffer, double& rate);
    /** An export's print through the instrument's effects (klangDrucken unless a stand-in is set). */
    juce::AudioBuffer<float> exportDrucken (const juce::AudioBuffer<float>& klang, double rate);
    /** Shared set-up of a print instance: parameters copied, `einstellen` applied, prepared,
        the sound loaded, a play head at our tempo, one warm-up block. */
    std::shared_ptr<juce::AudioProcessor> druckInstanzBauen (const juce::AudioBuffer<float>& puffer, double rate,
                                                             const std::function<void (Druck&)>& einstellen,
                                                             std::shared_ptr<juce::AudioPlayHead>& kopf);
    void druckPoolBeenden();

    juce::AudioProcessorValueTreeState& parameter;
    const ReglerSatz& regler;
    tvn::Tauchgang& tauchgang;
    kvo::OneShotPlaetze& oneShots;
    kvo::SampleStimmen& stimmen;
    tvn::SyncDehnung& syncDehnung;
    const std::atomic<double>& aktuellesTempo;
    std::shared_ptr<std::atomic<bool>> lebt;
    Anbindung anbindung;

    std::atomic<bool> laeuft { false };
    std::vector<juce::ValueTree> vorher;
    ExportDruck exportDruck;
    // One thread "VORNA Druck", made on the first print; the destructor ends its job.
    std::unique_ptr<juce::ThreadPool> druckPool;
    std::shared_ptr<std::atomic<bool>> druckPoolBenannt = std::make_shared<std::atomic<bool>> (false);

    JUCE_DECLARE_NON_COPYABLE (Druck)
};

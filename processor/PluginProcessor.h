// VORNA! - the instrument's audio processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "Kern/Effekte/Resonatorbank.h"
#include "processor/Audioseite.h"
#include "processor/PresetVerwaltung.h"
#include "processor/Regler.h"
#include "processor/SpurEinstellung.h"
#include "processor/SpurWerte.h"
#include "processor/SyncWecker.h"
#include "content/DatenOrdner.h"
#include "content/OneShotPlaetze.h"
#include "content/PresetInhalt.h"
#include "content/PresetPool.h"
#include "content/PresetZustand.h"
#include "dive/SyncDehnung.h"
#include "dive/Tauchgang.h"
#include "dive/Umgebung.h"
#include "session/HoerEinstellungen.h"
#include "session/HoerProtokoll.h"
#include "session/HoerWiederholung.h"
#include "session/NutzerEbenenIndex.h"

class BeendenBeiSigterm;
namespace kvo::bib
{
class OneShotBibliothek;
}

/** The instrument: owns parameters, recipe, slot sets, the dive and the wake-ups, wires them in its
    constructor and takes them down in a fixed order, so no worker or posted callback reaches a
    half-destroyed processor. Members are declared in construction order; do not reorder them. */
class TesselAudioProcessor : public juce::AudioProcessor,
                             public juce::AsyncUpdater
{
public:
    using SyncWecker = ::SyncWecker;

    using Regler = ReglerSatz;
    using SpurEinstellung = spur::Einstellung;

    TesselAudioProcessor();
    ~TesselAudioProcessor() override;

    /** The 81 parameters in their fixed order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout erstelleParameterLayout();

    const juce::String getName() const override { return "TESSEL"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override { audioseiteTeil.prepareToPlay (sampleRate, samplesPerBlock); }
    void releaseResources() override { audioseiteTeil.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) override { audioseiteTeil.processBlock (b, m); }
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) override { audioseiteTeil.processBlockBypassed (b, m); }
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override { presetVerwaltungTeil.getStateInformation (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { presetVerwaltungTeil.setStateInformation (data, sizeInBytes); }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void handleAsyncUpdate() override;

    /** True when tvn_modus is missing or stands on Sampler. */
    bool istSamplerModus() const;
    /** True when tvn_modus exists and stands on Granular. */
    bool istGranularModus() const { return regler.tvnModus != nullptr && regler.tvnModus->getIndex() == 1; }
    /** smp_oktave rounded; 0 when missing. */
    int oktaveWert() const;

    /** The settings snapshot for the dive's next order; message thread. */
    tvn::Umgebung umgebungBauen() const;
    /** Takes the evolve step word (leaving -1) and presses or releases the EVOLVE key. */
    void evolveSchrittAusfuehren();
    /** A fresh seed into tvn_saat from the processor's generator, when a wrapper runs us. */
    void zufallsSaat();

    /** Audio side of the processor's own updater: flags it for the message-thread timer. */
    void updateAnfordern() noexcept { updateAngefordert.store (true, std::memory_order_release); }

    /** Runs f on the message thread unless this processor has been destroyed by then; any thread. */
    void amNachrichtenThread (std::function<void (TesselAudioProcessor&)> f);

    kvo::preset::PresetOrdner presetOrdner() const { return kvo::preset::presetOrdner(); }

    /** The process's one-shot library, shared with every other instance; made and loaded on first use. */
    kvo::bib::OneShotBibliothek& bibliothek();

    /** Notes, MIDI, the engine drive, the output chain, the displays. */
    Audioseite& audioseite() noexcept { return audioseiteTeil; }
    const Audioseite& audioseite() const noexcept { return audioseiteTeil; }

    /** TESSEL_RR: round robin is off only for the exact text "0". */
    static bool rundumAusUmgebung();

    // ---- Listening session (ProzessorSitzung.cpp), message thread ------------------------------
    /** Switches the session on with a round object (its `danach` waits as the next round): the
        counts resume from the logs, the first run is picked and prepared. The page never calls it. */
    void hoerSessionBeginnen (const juce::var& rundenObjekt);
    /** Switches the session off from any state; the page's switch never turns it on. */
    void hoerSessionBeenden();
    /** Sets the audition style 0..4 (after playing variant `variante`, 1-based, when above 0);
        returns the previous style's word. */
    juce::String hoerAnspielen (int variante, int art);
    /** Plays variant i of the round. */
    bool hoerAnhoeren (int i);
    /** Plays the previous level's sound instead of a variant. */
    bool hoerVorige();
    /** Judges variant i (rating -2..1); decides once no variant is open and at most one liked. */
    bool hoerUrteil (int i, int bewertung);
    /** Reasons for a variant of the current or the previous offer (offer 0 or less: the open one). */
    bool hoerGruende (int angebot, int variante, const juce::StringArray& gruende, const juce::String& notiz);
    /** Chooses a liked variant i; -1 when i is not liked or no round runs. */
    int hoerWaehlen (int i);
    /** Skips the open offer; the dive picks among the liked variants. Returns the chosen one or -1. */
    int angebotAbschliessen();
    /** Closes the offer with variant a (below 0: all rejected) and moves the run on. */
    int entscheiden (int a, const juce::String& wort);
    /** Prepares the picked run: ceiling switch, empty slots, mode and STRANGE, fresh history. */
    void naechsterDurchlauf();
    /** Starts the waiting run with the one-shot just loaded into slot `platz`. */
    void durchlaufBeginnen (int platz);
    /** Moves to the pending round when the current one is complete. */
    void rundeWechseln();
    /** Logs the reasons whose note changed and were held back. */
    void offeneGruendeLoggen();
    /** Plans a judgement repetition for the offer being logged. */
    void wiederholungEinplanen();
    /** Starts the run's ceiling repetition when it is due. */
    void deckeWiederholungPruefen();
    /** The tester's message; any thread. */
    void hoerMeldungSetzen (const juce::String& text);
    juce::String hoerMeldung() const;
    int hoerMeldungStand() const noexcept { return hoerMeldungZaehler.load (std::memory_order_acquire); }
    /** The offer callback's body: logs the offer the dive presents. */
    void angebotLoggen();

    // ---- Presets, snapshot, change tracking, host state (PresetVerwaltung) ----
    using PresetSchnappschuss = kvo::preset::PresetSchnappschuss;
    PresetVerwaltung& presetVerwaltung() noexcept { return presetVerwaltungTeil; }
    const PresetVerwaltung& presetVerwaltung() const noexcept { return presetVerwaltungTeil; }

    // ---- Sound hand-over (ProzessorKlaenge.cpp), message thread -----------------------------
    /** Drops the pending preview buffer, loads the slot and adds the file to the library. */
    bool platzLadenUndMerken (const juce::File& datei, int platz, juce::String& meldung);
    void vorhoerPufferVerwerfen();
    /** Loads the file into one-shot slot 0..4 and has the voices follow; false with the loader's
        text in `fehler`, the slot set and the voices as they were. */
    bool platzLaden (const juce::File& datei, juce::String& fehler, int slot);
    /** Every voice slot again from the one-shot slots, and what hangs on them. */
    void ladeEbenenInStimmen();
    /** Slice starts of voice slot 0's sound, published (none without a sound). */
    void baueSliceSatz();
    /** The granular source from voice slot 0 (at most 7.5 s); its length, 0 when none. With
        sperren the audio callback is held back for the swap. */
    int ladeGranularQuelle (bool sperren);
    /** The blend tracks again when the slots, the rate or an offset changed. */
    void blendSpurenNeuBauen();

    /** What the granular source takes from a voice record: at most 7.5 s at the engine's rate. */
    struct GranularEingang
    {
        std::shared_ptr<const kvo::SampleDaten> daten; // the record it was made from
        juce::AudioBuffer<float> eingang;
        int laenge = 0;
        float pegel = 0.0f;
    };
    static GranularEingang granularEingangBauen (std::shared_ptr<const kvo::SampleDaten> daten, double eigeneRate);
    int ladeGranularQuelle (bool sperren, GranularEingang e);

    /** One decision of blendSpurenNeuBauen: what it reads and whether tracks must be built. */
    struct BlendPlan
    {
        bool stehen = true; // nothing changed: nothing to do
        bool bauen = false;
        std::array<const juce::AudioBuffer<float>*, 5> quellen {};
        std::array<std::uint64_t, 5> inhalte {};
        std::array<float, 5> versatz {};
        std::shared_ptr<const kvo::Anzeige> anzeige;
        double rate = 0.0;
    };
    BlendPlan blendPlanen();
    void blendSetzen (const BlendPlan& plan, std::shared_ptr<const kvo::BlendSpuren> spuren);
    /** Stops the first preview player. */
    void leereAnfrageEinreihen();

    // ---- Level slots, previews and level favourites (session/EbenenPlaetze.cpp, session/EbenenFavoriten.cpp)
    // All on the message thread. Tracks are 0..4 (voice slot = track + 1).
    /** Puts user level `index` of nutzerEbenen into the track; below 0 draws one. */
    bool bibliothekNehmen (int spur, int index);
    /** Gives the track back the level the library level replaced. */
    bool originalNehmen (int spur);
    /** The track holds a library level over an original it can give back. */
    bool hatOriginalZurueck (int spur);
    /** The user level the track holds; -1 when none or when the track has moved on. */
    int bibliothekIndexVonSpur (int spur);
    /** The level number shown as the track's original; 0 when none. */
    int originalNummer (int spur);
    /** Layer `schicht` (from 1) of the track's level alone, soloed; below 1 ends the preview. */
    bool schichtVorhoeren (int spur, int schicht);
    /** User level `index` in the track's voice slot, soloed; below 0 ends the preview. */
    bool bibliothekVorhoeren (int spur, int index);
    /** The track's original in its voice slot, soloed. */
    bool originalVorhoeren (int spur);
    /** Ends any preview: the saved track settings back, the zones rebuilt. */
    void vorhoerAufheben();
    /** Ends the zone solo of a preview only. */
    void vorhoerBeenden();
    /** Forgets the preview state without touching the zones. */
    void vorhoerZuruecksetzen();
    /** Re-applies the saved settings of track sets the dive no longer holds; true when any were. */
    bool spurEinstellungenZurueckrollen();

    struct EbenenBeschreibung
    {
        int modus = -1;           // layer mode 0..4, -1 none
        bool gespeichert = false; // stored with the level, not derived
        juce::String text;
    };
    EbenenBeschreibung nutzerEbeneBeschreibung (const kvo::preset::NutzerEbene& ebene) const;

    /** nutzerEbenen from a fresh index; the favourites file the first time. */
    void ebenenFavoritenLaden();
    void ebenenFavoritenLesen();
    void ebenenFavoritenSchreiben();
    /** Marks (an) or unmarks user level `index`; false for a bad index or a level without key. */
    bool bibliothekFavorit (int index, bool an);
    bool bibliothekIstFavorit (const kvo::preset::NutzerEbene& ebene) const;
    /** The level's audio from the cache of three, else loaded and checked; null when it fails. */
    tvn::Klang ebenenAudio (const kvo::preset::NutzerEbene& ebene, double& rate);
    /** The track's settings before a preview changes them (kept once per preview). */
    void vorhoerSichern (int spur);
    /** Ends a preview: saved settings back, state cleared, masks, zones rebuilt after one. */
    void vorhoerEnden();
    /** Clears the preview state for a swap into `spur`; another track's saved settings go back. */
    void vorhoerAufgeben (int spur);
    /** Pushes onto spurRueckgaengig, dropping the oldest beyond 64. */
    void spurRueckgaengigMerken (int spur, const SpurEinstellung& einstellung);
    /** A preview sound into the track's voice slot at gain 1, tuned, soloed. */
    void vorhoerLaden (int spur, const juce::AudioBuffer<float>& klang, double rate, const juce::String& name,
                       const void* kennung, int schluessel);
    /** A level slot changed the sound: the preset counts as changed (veraendert), the preset
        snapshot is rebuilt (neuBauen). */
    void ebenenPlatzGeaendert (bool veraendert, bool neuBauen);

    // ---- The level in voice slot 0 and the tempo sync ----------------------------------------
    /** The dive's level (or the preset's) into voice slot 0; false when there is none. */
    bool ebenenNamenBauen();
    /** True on the message thread; elsewhere asks for a voice reload and answers false. Any thread. */
    bool namenAktualisierenAnstossen();
    /** Voice slot 0 onto the stretched copy once the stretcher has it. */
    void syncNamenSetzen();

    struct SyncAntwort
    {
        tvn::Klang klang;     // what to play (the sound itself when not stretched)
        double bpm = 0.0;     // its tempo
        bool gedehnt = false; // klang is a stretched copy
    };
    /** The tempo-synced form of a sound with its own tempo (0: unknown, never stretched). */
    SyncAntwort synchronisierterKlang (const tvn::Klang& klang, double rate, double bpm);
    /** What voice slot 0 should play: the level's sound, the preset level, else the slots' sound. */
    tvn::Klang platz0Ziel();
    /** The filled one-shot slots as the dive's source; restarts the dive's tracks when they changed. */
    void quelleBauen();
    /** Per slot its file path or "-", each followed by "|". */
    juce::String slotDateienText() const;

    // ---- One-shot preload and preview (ProzessorVorladen.cpp), message thread -------------------
    /** What a preload job hands back: per prepared file its cache key and one-shot. */
    using Vorgeladene = std::vector<std::pair<juce::String, kvo::OneShot>>;
    /** Decodes and prepares the preset's one-shots that the slot cache lacks on the preload pool;
        returns at once. Nothing to do leaves vorladeAuftrag as it was. */
    void vorladen (const juce::File& presetDatei);
    /** Queues one read of every file in the preset's layer-audio folder; returns at once. */
    void ebenenDateienVorlesen (const juce::File& presetDatei);
    /** A finished job's results into the slot cache; nothing once the processor is going. */
    static void vorgeladeneUebernehmen (TesselAudioProcessor* prozessor, const std::shared_ptr<std::atomic<bool>>& token,
                                        int generation, Vorgeladene& ergebnisse);
    /** True while a queued preload has not been taken over. */
    bool vorladenLaeuft() const noexcept { return vorladeFertig < vorladeAuftrag; }
    /** True while the preload pool has a job queued or running (one-shots or layer files). */
    bool vorladeArbeitet() const { return vorladePool != nullptr && vorladePool->getNumJobs() > 0; }
    /** Plays the file once, cut to 1.6 s, through preview player B; `platz` is the slot it would
        go into (0..4, else the first free one). False with the loader's text in `fehler`. */
    bool oneShotVorhoeren (const juce::File& datei, juce::String& fehler, int platz);
    /** The preload pool, made on first use. */
    juce::ThreadPool& vorladePoolHolen();
    bool vorladePoolDa() const noexcept { return vorladePool != nullptr; }
    /** Removes every job (running ones are told to stop, waited for up to 8000 ms) and ends the
        pool; the destructor's step. */
    void vorladePoolBeenden();

    // ---- New-sound handler and track settings (session/) -----------------------------------
    /** The dive's new-sound callback: voice slot 0, slices, granular source and zones follow
        the sound being heard. */
    void beiNeuemKlang();

    /** Output gain of all tracks, whole dB within -24..24, into the tree and the audio thread. */
    void gainSetzen (float db);
    /** Track 0..4 as stored, clamped on read; defaults for what is missing. */
    SpurEinstellung spurEinstellungen (int spur) const;
    /** Stores track 0..4 (others ignored) and applies all tracks. */
    void spurEinstellen (int spur, const SpurEinstellung& e);
    /** The five tracks and the gain into the engine. */
    void spurGainAnwenden();
    /** Mute and solo from the tree into the zones. */
    void stummSoloLaden();
    /** Zone 0..4's mute and solo flags into the tree. */
    void zoneStummSolo (int zone);
    /** The page reports a track that sounds broken; nothing is kept, the answer is false. */
    bool spurKaputtMerken (int spur, const juce::String& grund);
    /** Remembers the five track settings for the favourite level with that id. */
    void favoritSetzen (int levelId);
    void favoritEntfernen (int levelId);
    /** The remembered settings of that level onto the five tracks; false when there are none. */
    bool favoritSpurenHerstellen (int levelId);

    // ---- Dice, init preset and exports (session/Wuerfel.cpp, content/Export.cpp) ---------------
    /** What one roll changed, so one undo brings it back. */
    struct WuerfelZustand
    {
        bool vorhanden = false;
        bool tauchgangZurueck = false;
        bool plaetzeZurueck = false;
        /** Normalised values by parameter ID. */
        juce::ValueTree werte { "Wuerfel" };
        std::array<juce::String, 5> pfade {};
        std::array<SpurEinstellung, 5> spuren {};
        bool spurenZurueck = false;

        void leeren() { *this = WuerfelZustand {}; }
    };
    /** One roll; with ebeneGesperrt the seed, the dive, mode and strangeness stay. Message thread. */
    void wuerfeln (bool ebeneGesperrt);
    /** Undoes the last roll; false without one, or when a saved one-shot did not load again
        (the loader's text in zustandsMeldung). */
    bool wuerfelZurueck();
    /** Everything back to its defaults but the seed, which is drawn anew. */
    void presetInit();
    /** Sets a plain value (rounded for choice and integer parameters) with host notification;
        unknown IDs are ignored. */
    void setzeParameterWert (const juce::String& id, float wert);
    /** With TESSEL_POOL_DIAG "1": one line on the user-level pool to standard output. */
    void poolDiagnose();
    /** Tracks mode: five random user levels into the tracks, when five load. */
    void wuerfelSpuren (wuerfel::Generator& generator);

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
    /** An export's print through the instrument's effects (klangDrucken unless exportDruck is set). */
    juce::AudioBuffer<float> exportDrucken (const juce::AudioBuffer<float>& klang, double rate);
    /** Stands in for the print of exports when set (tests). */
    std::function<juce::AudioBuffer<float> (const juce::AudioBuffer<float>&, double)> exportDruck;

    // ---- Zones (session/Zonen.cpp) ------------------------------------------------------------
    /** The zones into voice slots 1..7; with nurWennGeaendert only when their buffers changed. */
    void zonenBauen (bool nurWennGeaendert);
    void zonenNeuBauen();
    /** The solo and mute masks into the voices. */
    void zonenMaskeAnwenden();
    /** Tuning correction of voice slot 1..7, measured once per buffer (and per key when not 0). */
    void zoneStimmen (int slot, const juce::AudioBuffer<float>& puffer, double rate, const void* kennung, int schluessel);
    /** Loudness over the 50 ms blocks within 20 dB of the loudest one (rate 1000 or less: ours). */
    float gegateteLautheit (const juce::AudioBuffer<float>& puffer, double rate) const;
    /** RMS of the first channel; 0 without samples or for a buffer marked clear. */
    static double ersterKanalRms (const juce::AudioBuffer<float>& puffer);
    /** Deviation in cents from the nearest note, measured by autocorrelation; 0 when unsure. */
    static float stimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate);

    // ---- Printing (ProzessorDruck.cpp), message thread unless said otherwise ----
    using DruckRueckmeldung = std::function<void (bool ok, const juce::String& text)>;
    /** What one print job carries from the start to its accept. */
    struct DruckAuftrag
    {
        TesselAudioProcessor* prozessor = nullptr;
        std::shared_ptr<std::atomic<bool>> lebt;
        std::shared_ptr<TesselAudioProcessor> instanz;
        std::shared_ptr<juce::AudioPlayHead> kopf;
        int note = 60;
        int laenge = 512; // samples the note is held, at least one block
        double rate = 48000.0;
        int levelId = 0;  // the dive level current at the start
        DruckRueckmeldung rueckmeldung;
        double dehnTempo = 0.0; // 0: the sound was not stretched
        std::shared_ptr<const juce::AudioBuffer<float>> audio; // the result, on its way back
    };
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
    /** The accept step; does nothing but release the instance once the processor is gone. */
    static void druckUebernehmen (DruckAuftrag ergebnis);
    /** The sound rendered through a fresh instance with the play settings neutral (export). */
    juce::AudioBuffer<float> klangDrucken (const juce::AudioBuffer<float>& puffer, double rate);
    /** The sound printing and export start from, and its rate (rate comes in as the default). */
    void druckVorlage (juce::AudioBuffer<float>& puffer, double& rate);
    /** Makes the buffer the level this instance plays. */
    void vorlageLaden (const juce::AudioBuffer<float>& puffer, double rate);
    /** fx_ and mix_ parameters and the dice table's rows. */
    static bool istKlangParameter (const juce::String& id);
    /** Takes the last print back, parameters included; false when it does not belong here. */
    bool printZuruecknehmen();
    /** True while a print job is queued or renders (its accept may still be on its way). */
    bool druckJobLaeuft() const;

    /** The audition style last asked for (0 "tief" .. 4 "akkordTief"); the request itself is
        anspielArt, which the note handling takes. */
    int letzteAnspielArt = 1;

    // Members in construction order (destruction runs bottom to top).
    juce::String zustandsMeldung;
    kvo::rek::MotorWerte rezept;
    juce::AudioProcessorValueTreeState parameter;
    std::array<bool, 5> zonenStumm {};
    bool spurenModus = true;
    const bool rrAn;
    tvn::Tauchgang tauchgang;
    // Drains its queue before the dive controller goes.
    HoerProtokoll hoerProtokoll;
    // The session's state beside its writer (message thread).
    HoerEinstellungen hoerEinstellungen;
    struct VorigesAngebot
    {
        int angebot = 0;
        int varianten = 0;
        int ebene = 0;
        std::vector<int> urteile;
    } vorigesAngebot;
    std::map<juce::String, GrundEintrag> hoerGruendeListe;
    juce::String offenerGrund;
    /** The tester's ratings (-2..1) of the open offer beside the round's votes (-1..1). */
    std::vector<int> hoerBewertungen;
    std::vector<HoerUrteilEintrag> geurteilte;
    std::vector<TiefenSchritt> tiefenSchritte;
    int wiederholungIn = 0;
    juce::var offeneWiederholung;
    juce::String deckeDurchlauf;
    int deckePosition = -1;
    int wiederholtesAngebot = 0;
    int wiederholteEbene = 0;
    kvo::OneShotPlaetze vorhoerPlaetze;
    // ---- preload (ProzessorVorladen.cpp) ----
    /** Generation of the last preload queued and the highest one taken over; both only grow. */
    int vorladeAuftrag = 0;
    int vorladeFertig = 0;
    std::atomic<double> aktuellesTempo { 120.0 };
    juce::Random zufall;
    std::shared_ptr<std::atomic<bool>> lebt = std::make_shared<std::atomic<bool>> (true);
    juce::AudioFormatManager formate;
    kvo::OneShotPlaetze oneShots;
    Regler regler;
    // The tempo stretcher (thread "VORNA Sync-Dehnung", started on first use): after the typed
    // pointers, before the wake-ups, so it goes after them and before the slot sets.
    tvn::SyncDehnung syncDehnung;
    SyncWecker syncWecker;
    SyncWecker zeitWecker;
    juce::AudioParameterBool* evolveZeiger = nullptr;
    std::atomic<int> evolveStand { 0 };
    std::atomic<int> schrittWort { -1 };
    SyncWecker evolveWecker;
    SyncWecker knacksWecker;
    /** Whether the audio side's wake-up flags wait for the dive's tick (the processor's own
        timer rests while there is nothing to pass). */
    bool weckdienstRuht() const { return weckdienst.ruht && ! weckdienst.isTimerRunning(); }

    /** Time (high-resolution ms) of the last note-on: the audio side stores it, zeitWecker
        carries it over here. */
    double letzteNoteMs = 0.0;

    // ---- the engines (both threads use them) and the audio side -----------------------------
    kvo::SampleStimmen stimmen;
    Granular granular;

private:
    // After the engines it drives and the wake-ups it rings; it reads the track values and the
    // update flag declared further down only from the callback, never while being built or torn down.
    Audioseite audioseiteTeil { Audioseite::Umfeld { *this, regler, rezept, stimmen, granular, rrAn, aktuellesTempo,
                                                     spurWerte, syncWecker, zeitWecker, evolveWecker, knacksWecker,
                                                     evolveZeiger, evolveStand, schrittWort, updateAngefordert },
                                Audioseite::Anbindung { [this] (double r) { bereitenAnstossen (r); } } };

public:
    // One-shot analysis state of the slot sets.
    double analyseRate = -1.0;
    int analyseEntrauschen = -1;

    // ---- sound hand-over state (message thread unless said otherwise) ------------------------
    /** The level that came with the preset; plays before the dive has one. */
    std::shared_ptr<const kvo::preset::EbeneAudio> presetEbene;
    /** Sounds last loaded into voice slot 0 and into the granular engine (identity by pointer;
        the slots' combined sound is held without ownership). */
    tvn::Klang platz0Klang, granularKlang;
    std::atomic<int> granularGeneration { 0 };
    /** What voice slot 0 plays: the buffer, whether stretched, its tempo. */
    tvn::Klang syncKlang;
    bool syncGedehnt = false;
    double syncKlangTempo = 0.0;
    /** Set while the dive's new-sound announcements must not reach the voices. */
    bool neuerKlangGesperrt = false;
    /** The dive level's id the preset level belongs to (-1: none); whether it is the current
        preset's saved audio. */
    int presetEbeneNummer = -1;
    bool presetEbeneGespeichert = false;
    /** The randomiser locks (the mix lock is never kept). */
    bool wuerfelSchlossEbene = false, wuerfelSchlossModus = false, wuerfelSchlossFx = false, wuerfelSchlossShots = false;
    // Preset state. Touches none of the processor's members on destruction; the hooks its
    // owner wired capture the processor, which outlives it.
private:
    PresetVerwaltung presetVerwaltungTeil;
    /** The preset state's hooks into the other parts; each captures only this processor. */
    PresetVerwaltung::Anbindung presetAnbindung();

public:
    // Keyed by the level's id: two levels of one number on different branches are two favourites.
    struct FavoritSpuren
    {
        int levelId = 0;
        std::array<SpurEinstellung, 5> spuren {};
    };
    std::vector<FavoritSpuren> favoritenSpuren;
    /** Track settings for voice slots 1..5, written on the message thread, copied into the voice
        engine by the audio callback before each block. */
    using SpurWerte = spur::Werte;
    std::array<SpurWerte, 5> spurWerte;
    /** Only a print instance keeps the blend tracks it was given. */
    bool festeBlende = false;
    // ---- Printing (ProzessorDruck.cpp) ----
    std::atomic<bool> druckLaeuft { false };
    /** Parameter values from before each print ("Vorher" trees, normalised), newest last. */
    std::vector<juce::ValueTree> druckVorher;

    /** 1..7 RMS per slot, 9..15 gated loudness, 17..23 gain (dB), 24 mean RMS, 25 mean gated
        loudness, 26 clamped gains, 27 number of zones. */
    std::array<float, 28> zonenStatistik {};
    bool multiAktiv = false;
    std::vector<const void*> zonenSignatur;
    std::array<bool, 5> zonenSolo {};
    std::array<tvn::Klang, 5> zonenKlaenge {};
    std::array<double, 5> zonenRaten {};
    using PoolZone = ::PoolZone;
    std::array<PoolZone, 2> poolZonen {};
    /** One earlier level for voice slot 6 or 7. */
    struct ChaosKlang
    {
        tvn::Klang klang;
        int nr = 0;
        double rate = 48000.0;
        std::uint32_t saat = 0;
        int vorschlag = 0;
    };
    /** What slots 6 and 7 play where no pool level stands: the lowest and the highest level number
        no active track plays, of the level list, the tracks' history and chaosAusZustand. */
    std::vector<ChaosKlang> chaosKlaenge() const;
    /** Earlier levels a restore brought back for slots 6 and 7: the tracks' history they came
        from is not saved. */
    std::vector<ChaosKlang> chaosAusZustand;

    int vorhoerZone = -1;
    // ---- Level slots, previews and level favourites (session/EbenenPlaetze.cpp) ----
    struct BibliothekSpur
    {
        int index = -1; // into nutzerEbenen
        int levelNr = 0;
        int saat = 0;
        // The sound the track played right after the swap; weak, so a freed buffer never matches
        // a new one at the same address.
        std::weak_ptr<const juce::AudioBuffer<float>> klang;
    };
    std::array<BibliothekSpur, 5> bibliothekSpuren {};
    struct OriginalSpur
    {
        bool vorhanden = false;
        int spur = 0;
        int levelNr = 0;
        int saat = 0;
        int vorschlag = 0;
        double rate = 0.0;
        tvn::Klang klang;
        SpurEinstellung einstellung;
        int bibliothekIndex = -1; // -1: a level of the dive
    };
    std::array<OriginalSpur, 5> originalSpuren {};
    struct SpurRueckSchritt
    {
        int spurSaetze = 0; // earlier track sets the dive held when it was made
        int spur = 0;
        SpurEinstellung einstellung;
    };
    static constexpr std::size_t maxSpurRueckgaengig = 64;
    std::vector<SpurRueckSchritt> spurRueckgaengig;
    int vorhoerSpur = -1;
    SpurEinstellung vorhoerSicherung;
    bool vorhoerGesichert = false;
    struct EbenenAudioEintrag
    {
        juce::String datei;
        int schluessel = 0;
        tvn::Klang audio;
        double rate = 0.0;
    };
    std::array<EbenenAudioEintrag, 3> ebenenAudioCache {};
    int ebenenAudioNaechster = 0;
    /** A library level was the first level of an empty dive; the page is told once. */
    bool schluepfen = false;
    /** Track replacements asked for (slot panel and page alike); each one gets the next number, the seed of the fresh level. */
    int spurErsetzZaehler = 0;
    std::vector<kvo::preset::NutzerEbene> nutzerEbenen;
    std::vector<int> bibliothekFavoriten;
    bool favoritenGeladen = false;
    // ---- end of level slots ----
    struct StimmMerker
    {
        const void* kennung = nullptr;
        float cent = 0.0f;
    };
    std::array<StimmMerker, kvo::SampleStimmen::slotZahl> stimmMerker {};
    std::map<int, float> stimmSchluessel;
    // ---- preset load speed ----
    // Results for a sound remembered by its exact content (session/Zonen.cpp, one memory for all
    // instances): a sound that comes back is neither measured nor prepared twice.
    /** `kvo::baueSampleDaten` with a record built earlier from the same content and settings. */
    void sampleDatenBauen (int slot, const juce::AudioBuffer<float>& quelle, double rate, const juce::String& name,
                           const juce::String& pfad, float verstaerkung);
    /** One voice record to build; `halter` keeps `quelle` alive when nothing else does. */
    struct SampleAuftrag
    {
        int slot = 0;
        const juce::AudioBuffer<float>* quelle = nullptr;
        double rate = 0.0;
        juce::String name, pfad;
        float verstaerkung = 1.0f;
        tvn::Klang halter;
    };
    /** The single form for several slots (each slot once): the records not remembered are built
        side by side on worker threads, then every slot is set in the given order. */
    void sampleDatenBauen (const std::vector<SampleAuftrag>& auftraege);
    /** `kvo::pruefeKlang`'s health state, remembered by content and rate. */
    static int klangZustand (const juce::AudioBuffer<float>& puffer, double rate);
    /** `stimmAbweichung`, remembered by content and rate. */
    static float gemerkteStimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate);
    // Content keys of the five sources the blend tracks were last built from (0: none).
    std::array<std::uint64_t, 5> blendInhalte {};
    // ---- end of preset load speed ----
    // ---- Dice state (session/Wuerfel.cpp; the locks sit with the preset state) ----
    int wuerfelZaehler = 0;
    int wuerfelSaat = 0;
    WuerfelZustand wuerfelZustand;
    /** The slots when the source was last built: their combined sound's check value and count. */
    struct QuellSignatur
    {
        std::uint32_t pruefwert = 0;
        int anzahl = -1;
    } quellSignatur;

private:
    /** The slot part of a slot load: analysed and published, the voices left alone. */
    bool oneShotLaden (const juce::File& datei, juce::String& fehler, int slot);

    void vorigesAngebotMerken();
    void grundLoggen (int angebot, int variante);
    void tiefeNeuPruefen();
    juce::String hoerWort (const tvn::Tauchgang::HoerStand& runde, int i) const;
    /** The round's words, play counts and duration, as both kinds of "weiter" carry them. */
    void rundeEintragen (juce::DynamicObject& eintrag, const tvn::Tauchgang::HoerStand& runde) const;
    void hoerLoggen (juce::var eintrag, HoerProtokoll::Fueller fueller = {});
    std::atomic<std::shared_ptr<const juce::String>> hoerMeldungText { std::make_shared<const juce::String>() };
    std::atomic<int> hoerMeldungZaehler { 0 };

    /** True when it passed a flag on. */
    bool weckerWeiterreichen();

    /** The preparation's message-thread part, now or from the updater. */
    void bereitenAnstossen (double rate);
    /** Message-thread part of the preparation: one-shot analysis and the level reload. */
    void bereitenNachholen();

    /** Voice slot 0 from the slots' combined sound, named "Ebene 0 (k von 5)" (empty without). */
    void platz0AusOneShots();
    /** The "Spuren" child of the parameter state, made when missing. */
    juce::ValueTree spurenBaum();
    /** Voice slots 1..5 from the one-shot slots: seeded order, matched loudness; returns their count. */
    int oneShotsInStimmen();
    void soloMaskeSetzen (int zonenZahl);
    /** Shared copies of the filled slots' buffers for the zones, remade when the slots change. */
    std::shared_ptr<const kvo::Anzeige> zonenSlotAnzeige;
    std::vector<tvn::Klang> zonenSlotKlaenge;
    /** The slot text, exchanged atomically (read from any thread). */
    std::atomic<std::shared_ptr<const juce::String>> slotDateien { std::make_shared<const juce::String>() };
    std::shared_ptr<const kvo::Anzeige> blendAnzeige;
    double blendRate = -1.0;

    std::atomic<bool> nachholenAnfrage { false };
    std::atomic<double> nachholenRate { 48000.0 };

    /** Passes the audio side's wake-up flags on every 10 ms. After a second with nothing to pass
        it rests and the dive's tick, which runs anyway, passes them (each timer tick wakes two
        threads of an idle process); the first flag passed brings the 10 ms back. */
    struct Weckdienst : juce::Timer
    {
        explicit Weckdienst (TesselAudioProcessor& p) : prozessor (p) {}
        void timerCallback() override;
        /** From the dive's tick: passes the flags while resting. */
        void imTakt();
        static constexpr int wachMs = 10, leereBisRuhe = 100;
        TesselAudioProcessor& prozessor;
        int leere = 0;
        bool ruht = false;
    };

    // ---- preload pool (ProzessorVorladen.cpp) ----
    // One thread "VORNA Vorladen", made on first use. Destroyed before the slot sets and the
    // token its jobs touch; the destructor empties it first.
    std::unique_ptr<juce::ThreadPool> vorladePool;
    std::atomic<bool> updateAngefordert { false };
    // ---- Printing pool (ProzessorDruck.cpp) ----
    // One thread "VORNA Druck", made on the first print; the destructor ends its job.
    std::unique_ptr<juce::ThreadPool> druckPool;
    std::shared_ptr<std::atomic<bool>> druckPoolBenannt = std::make_shared<std::atomic<bool>> (false);
    /** Silences an instance's own message-thread side (timers, updates) so only its renderer
        touches it. */
    void druckInstanzStilllegen();
    /** Destructor: ends the print job (asked between blocks, waited for up to 8 s). */
    void druckPoolBeenden();
    /** Shared set-up of a print instance: parameters copied, `einstellen` applied, prepared,
        the sound loaded, a play head at our tempo, one warm-up block. */
    std::shared_ptr<TesselAudioProcessor> druckInstanzBauen (const juce::AudioBuffer<float>& puffer, double rate,
                                                             const std::function<void (TesselAudioProcessor&)>& einstellen,
                                                             std::shared_ptr<juce::AudioPlayHead>& kopf);
    // Only in the stand-alone program: SIGTERM closes it like its close button.
    std::unique_ptr<BeendenBeiSigterm> sigterm;
    std::shared_ptr<kvo::bib::OneShotBibliothek> bibliothekZeiger;
    // Last, so it stops before anything it passes wake-ups to goes.
    Weckdienst weckdienst { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesselAudioProcessor)
};

// VORNA! - the instrument's audio processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "processor/Audioseite.h"
#include "processor/KlangUebergabe.h"
#include "processor/Druck.h"
#include "processor/EbenenPlaetze.h"
#include "processor/Hoersitzung.h"
#include "processor/PresetVerwaltung.h"
#include "processor/Regler.h"
#include "processor/SampleGedaechtnis.h"
#include "processor/Spuren.h"
#include "processor/SyncWecker.h"
#include "processor/Vorlader.h"
#include "processor/Wuerfelbecher.h"
#include "processor/Zonen.h"
#include "content/DatenOrdner.h"
#include "content/OneShotPlaetze.h"
#include "dive/Tauchgang.h"
#include "dive/Umgebung.h"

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
    using SampleAuftrag = ::SampleAuftrag;
    using SpurEinstellung = spur::Einstellung;

    TesselAudioProcessor();
    ~TesselAudioProcessor() override;

    // ---- What the components share, for the editors and the tests ----
    const juce::String& zustandsMeldung() const noexcept { return zustandsMeldungTeil; }
    /** Replaces the status line the editors show; message thread. */
    void zustandsMeldungSetzen (const juce::String& text) { zustandsMeldungTeil = text; }
    kvo::rek::MotorWerte& rezept() noexcept { return rezeptTeil; }
    const kvo::rek::MotorWerte& rezept() const noexcept { return rezeptTeil; }
    juce::AudioProcessorValueTreeState& parameter() noexcept { return parameterTeil; }
    const juce::AudioProcessorValueTreeState& parameter() const noexcept { return parameterTeil; }
    Regler& regler() noexcept { return reglerTeil; }
    const Regler& regler() const noexcept { return reglerTeil; }
    tvn::Tauchgang& tauchgang() noexcept { return tauchgangTeil; }
    const tvn::Tauchgang& tauchgang() const noexcept { return tauchgangTeil; }
    kvo::OneShotPlaetze& oneShots() noexcept { return oneShotsTeil; }
    const kvo::OneShotPlaetze& oneShots() const noexcept { return oneShotsTeil; }
    kvo::SampleStimmen& stimmen() noexcept { return stimmenTeil; }
    const kvo::SampleStimmen& stimmen() const noexcept { return stimmenTeil; }
    Granular& granular() noexcept { return granularTeil; }
    const Granular& granular() const noexcept { return granularTeil; }
    juce::AudioFormatManager& formate() noexcept { return formateTeil; }
    juce::Random& zufall() noexcept { return zufallTeil; }
    /** Cleared when the processor goes; work that may outlive it checks it first. */
    const std::shared_ptr<std::atomic<bool>>& lebt() const noexcept { return lebtTeil; }
    /** The dive plays five tracks at once; message thread. */
    bool spurenModus() const noexcept { return spurenModusTeil; }
    void spurenModusSetzen (bool an) noexcept { spurenModusTeil = an; }
    bool rrAn() const noexcept { return rrAnTeil; }
    /** Only a print instance keeps the blend tracks it was given. */
    bool festeBlende() const noexcept { return festeBlendeTeil; }
    // What the audio side hands over (atomics) and the wake-ups that carry it.
    std::atomic<double>& aktuellesTempo() noexcept { return aktuellesTempoTeil; }
    const std::atomic<double>& aktuellesTempo() const noexcept { return aktuellesTempoTeil; }
    std::atomic<int>& evolveStand() noexcept { return evolveStandTeil; }
    std::atomic<int>& schrittWort() noexcept { return schrittWortTeil; }
    juce::AudioParameterBool* evolveZeiger() const noexcept { return evolveZeigerTeil; }
    /** Time (high-resolution ms) of the last note-on, as zeitWecker carried it over. */
    double letzteNoteMs() const noexcept { return letzteNoteMsTeil; }
    SyncWecker& syncWecker() noexcept { return syncWeckerTeil; }
    SyncWecker& zeitWecker() noexcept { return zeitWeckerTeil; }
    SyncWecker& evolveWecker() noexcept { return evolveWeckerTeil; }
    SyncWecker& knacksWecker() noexcept { return knacksWeckerTeil; }
    /** Whether the audio side's wake-up flags wait for the dive's tick (the processor's own
        timer rests while there is nothing to pass). */
    bool weckdienstRuht() const { return weckdienst.ruht && ! weckdienst.isTimerRunning(); }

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
    bool istGranularModus() const { return reglerTeil.tvnModus != nullptr && reglerTeil.tvnModus->getIndex() == 1; }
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

    /** TESSEL_RR: round robin is off only for the exact text "0". */
    static bool rundumAusUmgebung();
    /** Sets a plain value (rounded for choice and integer parameters) with host notification;
        unknown IDs are ignored. */
    void setzeParameterWert (const juce::String& id, float wert);
    /** Slot loads from the editors: drops the pending preview buffer, loads the slot and adds the
        file to the library. Message thread. */
    bool platzLadenUndMerken (const juce::File& datei, int platz, juce::String& meldung);
    void vorhoerPufferVerwerfen();

    // ---- The components; each one's header says which thread calls it ----
    using PresetSchnappschuss = kvo::preset::PresetSchnappschuss;
    /** Notes, MIDI, the engine drive, the output chain, the displays. */
    Audioseite& audioseite() noexcept { return audioseiteTeil; }
    const Audioseite& audioseite() const noexcept { return audioseiteTeil; }
    /** Presets, snapshot, change tracking, host state. */
    PresetVerwaltung& presetVerwaltung() noexcept { return presetVerwaltungTeil; }
    const PresetVerwaltung& presetVerwaltung() const noexcept { return presetVerwaltungTeil; }
    /** Level slots, previews and level favourites; the tracks' play settings. */
    EbenenPlaetze& ebenenPlaetze() noexcept { return ebenenPlaetzeTeil; }
    const EbenenPlaetze& ebenenPlaetze() const noexcept { return ebenenPlaetzeTeil; }
    Spuren& spuren() noexcept { return spurenTeil; }
    const Spuren& spuren() const noexcept { return spurenTeil; }
    /** Sound hand-over and preload. */
    KlangUebergabe& klangUebergabe() noexcept { return klangUebergabeTeil; }
    const KlangUebergabe& klangUebergabe() const noexcept { return klangUebergabeTeil; }
    Vorlader& vorlader() noexcept { return vorladerTeil; }
    const Vorlader& vorlader() const noexcept { return vorladerTeil; }
    /** Dice and init preset; printing and exports. */
    Wuerfelbecher& wuerfelbecher() noexcept { return wuerfelbecherTeil; }
    const Wuerfelbecher& wuerfelbecher() const noexcept { return wuerfelbecherTeil; }
    Druck& druck() noexcept { return druckTeil; }
    const Druck& druck() const noexcept { return druckTeil; }
    /** Zones and the voice-record memory. */
    Zonen& zonen() noexcept { return zonenTeil; }
    const Zonen& zonen() const noexcept { return zonenTeil; }
    SampleGedaechtnis& sampleGedaechtnis() noexcept { return sampleGedaechtnisTeil; }
    /** The listening session. */
    Hoersitzung& hoersitzung() noexcept { return hoersitzungTeil; }
    const Hoersitzung& hoersitzung() const noexcept { return hoersitzungTeil; }

private:
    // Members in construction order (destruction runs bottom to top).
    juce::String zustandsMeldungTeil;
    kvo::rek::MotorWerte rezeptTeil;
    juce::AudioProcessorValueTreeState parameterTeil;
    bool spurenModusTeil = true;
    const bool rrAnTeil;
    tvn::Tauchgang tauchgangTeil;

    // The session's log drains its queue before the dive controller goes.
    Hoersitzung hoersitzungTeil;

    std::atomic<double> aktuellesTempoTeil { 120.0 };
    juce::Random zufallTeil;
    std::shared_ptr<std::atomic<bool>> lebtTeil = std::make_shared<std::atomic<bool>> (true);
    juce::AudioFormatManager formateTeil;
    kvo::OneShotPlaetze oneShotsTeil;
    Regler reglerTeil;
    // The sound hand-over at the tempo stretcher's place (thread "VORNA Sync-Dehnung", started on
    // first use): after the typed pointers, before the wake-ups, so it goes after them and before
    // the slot sets. Its other state is values and shared sounds that nothing touches on destruction.
    KlangUebergabe klangUebergabeTeil;
    SyncWecker syncWeckerTeil;
    SyncWecker zeitWeckerTeil;
    juce::AudioParameterBool* evolveZeigerTeil = nullptr;
    std::atomic<int> evolveStandTeil { 0 };
    std::atomic<int> schrittWortTeil { -1 };
    SyncWecker evolveWeckerTeil;
    SyncWecker knacksWeckerTeil;

    double letzteNoteMsTeil = 0.0;
    // The engines (both threads use them) and the audio side.
    kvo::SampleStimmen stimmenTeil;
    Granular granularTeil;

    // Refers to the parameter state and the dive above; before the audio side, which reads its
    // track values, so they outlive it. Nothing to do on its way out.
    Spuren spurenTeil;
    Spuren::Anbindung spurenAnbindung();
    // After the engines it drives and the wake-ups it rings; it reads the update flag declared
    // further down only from the callback, never while being built or torn down.
    Audioseite audioseiteTeil { Audioseite::Umfeld { *this, reglerTeil, rezeptTeil, stimmenTeil, granularTeil, rrAnTeil, aktuellesTempoTeil,
                                                     spurenTeil.spurWerte(), syncWeckerTeil, zeitWeckerTeil, evolveWeckerTeil, knacksWeckerTeil,
                                                     evolveZeigerTeil, evolveStandTeil, schrittWortTeil, updateAngefordert },
                                Audioseite::Anbindung { [this] (double r) { bereitenAnstossen (r); } } };

    // Holds hooks that capture this processor, which outlives it.
    PresetVerwaltung presetVerwaltungTeil;
    PresetVerwaltung::Anbindung presetAnbindung();

    bool festeBlendeTeil = false;

    // Keeps nothing of its own (its memory is shared by all instances); before the zones that use it.
    SampleGedaechtnis sampleGedaechtnisTeil;
    // Holds shared sounds only and touches nothing on destruction; after the dive and the voices.
    Zonen zonenTeil;

    // Holds sounds of its own only; goes before the tracks and the dive it refers to.
    EbenenPlaetze ebenenPlaetzeTeil;
    EbenenPlaetze::Anbindung ebenenPlaetzeAnbindung();

    // Plain data and references to members above: nothing of it is touched on destruction.
    Wuerfelbecher wuerfelbecherTeil;
    /** The dice's hooks into the other parts. */
    Wuerfelbecher::Anbindung wuerfelAnbindung();

    /** True when it passed a flag on. */
    bool weckerWeiterreichen();

    /** The preparation's message-thread part, now or from the updater. */
    void bereitenAnstossen (double rate);
    /** Message-thread part of the preparation: one-shot analysis and the level reload. */
    void bereitenNachholen();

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

    // Its pool "VORNA Vorladen" is destroyed before the slot sets and the token its jobs touch;
    // its destructor empties it first.
    Vorlader vorladerTeil;
    std::atomic<bool> updateAngefordert { false };

    // Its print job renders only its own instance and its accept checks `lebt`, so it may end
    // after the dive's hooks and the preload pool; it goes before everything it was given.
    Druck druckTeil;
    Druck::Anbindung druckAnbindung();
    /** Silences a print instance's own message-thread side (timers, updates) so only its
        renderer touches it. */
    void druckInstanzStilllegen();

    // Only in the stand-alone program: SIGTERM closes it like its close button.
    std::unique_ptr<BeendenBeiSigterm> sigtermTeil;
    std::shared_ptr<kvo::bib::OneShotBibliothek> bibliothekZeigerTeil;
    // Last, so it stops before anything it passes wake-ups to goes.
    Weckdienst weckdienst { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesselAudioProcessor)
};

// VORNA! - the audio side of the instrument: notes, MIDI, the engine drive, the output chain,
// the display data and the click diagnostics.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "Kern/Effekte/Resonatorbank.h"
#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "processor/Anzeigen.h"
#include "processor/Ausgabekette.h"
#include "processor/GranularVorrat.h"
#include "processor/KnackDetektor.h"
#include "processor/MidiZusammen.h"
#include "processor/Regler.h"
#include "processor/SpurWerte.h"
#include "processor/SyncWecker.h"

/** The audio callback's frame and the state it writes. The host's four calls and
    notenEreignisseAbholen run on the audio thread, notenEreignisEinreihen and the granular swap on
    the message thread, the other getters and setters on any thread. */
class Audioseite
{
public:
    /** What the component reads and wakes that the processor owns; all outlive it. */
    struct Umfeld
    {
        juce::AudioProcessor& wirt; // channel counts, play head, latency
        const ReglerSatz& regler;
        const kvo::rek::MotorWerte& rezept;
        kvo::SampleStimmen& stimmen;
        Granular& granular;
        bool rrAn;
        std::atomic<double>& aktuellesTempo;
        const std::array<spur::Werte, 5>& spurWerte;
        SyncWecker& syncWecker;
        SyncWecker& zeitWecker;
        SyncWecker& evolveWecker;
        SyncWecker& knacksWecker;
        juce::AudioParameterBool* const& evolveZeiger;
        std::atomic<int>& evolveStand;
        std::atomic<int>& schrittWort;
        std::atomic<bool>& updateAngefordert;
    };
    /** Message-thread work of another section that the preparation asks for. */
    struct Anbindung
    {
        /** One-shot analysis and the level reload for the prepared rate. */
        std::function<void (double rate)> bereitenNachholen;
    };

    Audioseite (const Umfeld& umfeld, Anbindung anbindung);
    /** Copies of the granular pyramid that end later find nothing. */
    ~Audioseite();

    void prepareToPlay (double sampleRate, int samplesPerBlock);
    void releaseResources();
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&);
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&);

    /** Plays a note from the page or the editor; message thread. A full queue drops the event. */
    void notenEreignisEinreihen (int note, bool an);
    /** Audio side of the note queue: every waiting entry as a note message at sample 0. */
    void notenEreignisseAbholen (juce::MidiBuffer& midi) noexcept;

    static constexpr int notenSchlangeGroesse = 64;

    // ---- the units of the output side (their own threads are in their headers) ----
    Anzeigen& anzeigen() noexcept { return anzeigenDaten; }
    Ausgabekette& ausgabe() noexcept { return kette; }
    /** Off after construction and every preparation; only tests and developers switch it on. */
    KnackDetektor& knackDetektor() noexcept { return detektor; }
    Resonatorbank& resonator() noexcept { return resonatorBank; }

    // ---- what the message thread reads and asks ----
    /** The prepared rate (written only by the preparation). */
    double abtastRate() const noexcept { return bereitRate; }
    /** The rate for the message thread's source building. */
    double rateFuerNachricht() const noexcept { return nachrichtenRate.load (std::memory_order_acquire); }
    bool hostTempoDa() const noexcept { return tempoVomHost.load (std::memory_order_relaxed); }
    int gehalteneNotenZahl() const noexcept { return gehalteneZahl.load (std::memory_order_relaxed); }
    int anschlagZahl() const noexcept { return anschlaege.load (std::memory_order_relaxed); }
    /** Time (high-resolution ms) of the last note-on. */
    double noteZeit() const noexcept { return noteZeitAudio.load (std::memory_order_acquire); }
    void noteZeitSetzen (double ms) noexcept { noteZeitAudio.store (ms, std::memory_order_release); }
    /** A new sound: the next block fades every voice and mutes the chain. */
    void klangGenerationErhoehen() noexcept { klangZaehler.fetch_add (1, std::memory_order_acq_rel); }
    int klangGeneration() const noexcept { return klangZaehler.load (std::memory_order_acquire); }
    /** While set, the callback drops note-ons. */
    void notenSperreSetzen (bool an) noexcept { sperreNoten.store (an, std::memory_order_release); }
    bool notenGesperrt() const noexcept { return sperreNoten.load (std::memory_order_acquire); }
    /** The audition chord asked for (0..4, -1 none); returns the previous request. */
    int anspielArtTauschen (int art) noexcept { return anspielWunsch.exchange (art, std::memory_order_acq_rel); }
    int anspielAnfrage() const noexcept { return anspielWunsch.load (std::memory_order_acquire); }
    /** The number of voice slots the callback plays. */
    void slotZahlSetzen (int n) noexcept { slots.store (n, std::memory_order_relaxed); }
    int slotZahl() const noexcept { return slots.load (std::memory_order_relaxed); }
    void slicesBereitSetzen (bool da) noexcept { slicesDa.store (da, std::memory_order_release); }
    bool slicesBereit() const noexcept { return slicesDa.load (std::memory_order_acquire); }
    /** Where the sampler/granular crossfade stands (0: sampler only). */
    float kreuzWert() const noexcept { return kreuz.load (std::memory_order_relaxed); }
    void lautstaerkeDbSetzen (float db) noexcept { lautstaerke.exchange (db, std::memory_order_acq_rel); }
    float lautstaerkeDb() const noexcept { return lautstaerke.load (std::memory_order_relaxed); }
    void ausgabeGainDbSetzen (float db) noexcept { gainDb.exchange (db, std::memory_order_acq_rel); }
    float ausgabeGainDb() const noexcept { return gainDb.load (std::memory_order_relaxed); }

    // Requests between the callback and the message thread; Tauschen returns the previous value.
    bool granularWechselTauschen (bool an) noexcept { return wechselAnfrage.exchange (an, std::memory_order_acq_rel); }
    bool granularWechsel() const noexcept { return wechselAnfrage.load (std::memory_order_acquire); }
    bool blendAnfrageTauschen (bool an) noexcept { return blendGewuenscht.exchange (an, std::memory_order_acq_rel); }
    bool blendAnfrage() const noexcept { return blendGewuenscht.load (std::memory_order_acquire); }
    bool stimmenNeuLadenTauschen (bool an) noexcept { return neuLadenAnfrage.exchange (an, std::memory_order_acq_rel); }
    bool stimmenNeuLaden() const noexcept { return neuLadenAnfrage.load (std::memory_order_acquire); }
    /** The offset of slot k (0..4) the blend tracks were last built with. */
    float offsetGesehen (std::size_t k) const noexcept { return offsetsGesehen[k].load (std::memory_order_relaxed); }
    void offsetGesehenSetzen (std::size_t k, float v) noexcept { offsetsGesehen[k].exchange (v, std::memory_order_acq_rel); }
    /** The granular source no longer matches the sound (the crossfade stays on the sampler). */
    void granularVeraltetSetzen (bool an) noexcept { quelleVeraltet.store (an, std::memory_order_release); }
    bool granularVeraltet() const noexcept { return quelleVeraltet.load (std::memory_order_acquire); }
    void granularLaedtSetzen (bool an) noexcept { quelleLaedt.store (an, std::memory_order_release); }
    bool granularLaedt() const noexcept { return quelleLaedt.load (std::memory_order_acquire); }
    /** The callback leaves the granular engine alone from here; waits until a render under way
        has left it and for a copy of the pyramid under way, and empties the engine first when the
        callback left that to it meanwhile. Message thread, until granularTauschBeenden. */
    void granularTauschBeginnen();
    void granularTauschBeenden() noexcept;
    /** Where the calculator's thread copies the granular pyramid from. */
    const std::shared_ptr<GranularVorrat>& granularVorrat() const noexcept { return vorrat; }

    // ---- what the callback last left, for checks between blocks ----
    int notenWartend() const noexcept { return notenSchlange.getNumReady(); }
    bool noteGehalten (std::size_t note) const noexcept { return gehalten[note]; }
    int rundlaufStand() const noexcept { return rrZaehler; }
    /** Samples until the audition chord is released (0: none sounds). */
    int anspielVerbleibend() const noexcept { return anspielRest; }
    const juce::AudioBuffer<float>& stimmenPuffer() const noexcept { return stimmenBus; }
    const juce::AudioBuffer<float>& granularPuffer() const noexcept { return granularBus; }
    const juce::AudioBuffer<float>& referenzPuffer() const noexcept { return referenzBus; }
    /** Non-finite samples the output chain has replaced so far. */
    int nichtEndlichZahl() const noexcept { return nichtEndlichZaehler.load (std::memory_order_relaxed); }
    int stimmenBlockGroesse() const noexcept { return stimmenBlock; }
    float kreuzSchrittWeite() const noexcept { return kreuzSchritt; }

private:
    /** Blend weights, dice mask and dice chances from the parameters and the recipe into the voices. */
    void blendWerteSetzen() noexcept;
    // Steps of the audio callback.
    void anspielAkkord (int anzahl) noexcept;
    void evolveKante() noexcept;
    void tempoLesen() noexcept;
    void parameterUebergeben() noexcept;
    void midiSchleife (const juce::MidiBuffer& midi, const midizusammen::Fenster& fenster, int anzahl) noexcept;
    /** One part of the host's block, at most the prepared length. */
    void blockTeil (juce::AudioBuffer<float>& teil, const juce::MidiBuffer& midi, const midizusammen::Fenster& fenster) noexcept;
    void noteAnStarten (int note, int velocity, int rrIndex, std::array<bool, 128>& gleitQuellen) noexcept;
    void gehalteneNotenMelden() noexcept;
    void granularUndMischen (juce::AudioBuffer<float>& buffer, int anzahl) noexcept;
    /** The output chain, meters, scope and click detector run here on the mixed block. */
    void ausgangsKette (juce::AudioBuffer<float>& buffer, int anzahl) noexcept;
    /** Prepares the output chain's units; returns their latency in samples. */
    int ausgangsKetteBereiten (double rate, int blockGroesse);
    /** The chain's settings from the parameters and the volumes, once per block. */
    void ausgabeWerteLesen() noexcept;
    /** The click detector's note scan of the block's MIDI (only while it is on). */
    void knacksMidiPruefen (const juce::MidiBuffer& midi, const midizusammen::Fenster& fenster) noexcept;
    /** Flags the processor's own updater for the message-thread timer. */
    void updateAnfordern() noexcept { updateAngefordert.store (true, std::memory_order_release); }

    juce::AudioProcessor& wirt;
    const ReglerSatz& regler;
    const kvo::rek::MotorWerte& rezept;
    kvo::SampleStimmen& stimmen;
    Granular& granular;
    const bool rrAn;
    std::atomic<double>& aktuellesTempo;
    const std::array<spur::Werte, 5>& spurWerte;
    SyncWecker& syncWecker;
    SyncWecker& zeitWecker;
    SyncWecker& evolveWecker;
    juce::AudioParameterBool* const& evolveZeiger;
    std::atomic<int>& evolveStand;
    std::atomic<int>& schrittWort;
    std::atomic<bool>& updateAngefordert;
    const Anbindung anbindung;

    double bereitRate = 48000.0;
    std::atomic<double> nachrichtenRate { 48000.0 };
    /** Block size the voice engine was prepared for (at least 64); 0 before the first preparation. */
    int stimmenBlock = 0;

    std::atomic<bool> tempoVomHost { false };
    double syncTempo = 120.0;
    bool syncSchalter = true;
    std::atomic<int> klangZaehler { 0 };
    int klangGenerationGesehen = 0;
    std::atomic<int> nichtEndlichZaehler { 0 };
    /** Set when a note started in the block; the preview player fades on it. */
    bool noteGespielt = false;

    // Note queue from the message thread: bits 0..7 the note, bit 8 on.
    juce::AbstractFifo notenSchlange { notenSchlangeGroesse };
    std::array<int, notenSchlangeGroesse> notenEintraege {};

    // Audition chord of the listening session.
    std::atomic<int> anspielWunsch { -1 };
    int anspielRest = 0;
    std::array<int, 3> anspielNoten {};
    int anspielZahl = 0;

    std::array<bool, 128> gehalten {};
    std::array<bool, 128> glideGedaechtnis {};
    int rrZaehler = 0;
    bool rrSpielte = false;
    double rrLetztePosition = -1.0;
    bool transportSpielt = false;
    double transportPosition = 0.0;
    std::atomic<bool> sperreNoten { false };
    std::atomic<int> gehalteneZahl { 0 };
    std::atomic<int> anschlaege { 0 };
    float modulation = 0.0f;
    float biegung = 0.0f;
    float gleitWert = 0.0f;
    std::atomic<double> noteZeitAudio { 0.0 };

    // Requests to the message thread, taken there by exchange.
    std::atomic<bool> wechselAnfrage { false };
    std::atomic<bool> blendGewuenscht { false };
    std::atomic<bool> neuLadenAnfrage { false };
    std::array<std::atomic<float>, 5> offsetsGesehen {};
    int saatGesehen = -1;
    int multiGesehen = -1;
    std::atomic<bool> quelleVeraltet { false };
    std::atomic<bool> quelleLaedt { false };
    /** The granular source is being swapped (the callback leaves the engine alone) and the
        callback is inside the engine's render. */
    std::atomic<bool> tauschLaeuft { false };
    std::atomic<bool> imGranularBlock { false };
    /** A copy of the pyramid is being read: the callback does not empty the engine meanwhile and
        leaves that to the next block or to the swap (leereAusstehend). */
    std::atomic<bool> kopieLaeuft { false };
    std::atomic<bool> leereAusstehend { false };
    std::shared_ptr<GranularVorrat> vorrat = std::make_shared<GranularVorrat>();
    friend class GranularVorrat;
    /** The engine's pyramid into p, with the vorrat's lock held; the pyramid's count it had. */
    std::uint32_t granularPyramideKopieren (Granular::Pyramide& p);
    /** The output chain's emptying of the granular engine, now or when nothing reads or swaps it. */
    void granularLeeren() noexcept;
    std::atomic<int> slots { 0 };
    std::atomic<bool> slicesDa { false };
    int modusVorher = 0;
    int modus = 0;

    /** Samples the buses hold since the last preparation (0 before it). */
    int busLaenge = 0;
    juce::AudioBuffer<float> stimmenBus, granularBus, stimmenNebenBus, granularTrockenBus, referenzBus;
    /** Whether referenzBus holds this block's reference; otherwise the output is its own reference. */
    bool referenzGefuellt = false;
    std::atomic<float> kreuz { 0.0f };
    float kreuzSchritt = 1.0f / 1200.0f;
    bool resonatorAn = false;

    // After the buses: the chain's resets reach the resonator and the granular engine, and it
    // writes the display rings.
    /** The sound's output gain and the page's master volume (dB), read once per block. */
    std::atomic<float> gainDb { 0.0f };
    std::atomic<float> lautstaerke { 0.0f };
    Resonatorbank resonatorBank;
    Anzeigen anzeigenDaten;
    Ausgabekette kette;
    KnackDetektor detektor;
    bool knacksNoteAn = false, knacksNoteAus = false;

    /** Injected notes (audition chord, page notes), merged with the host's events; reserved when
        preparing, so the audio thread never grows it. */
    juce::MidiBuffer eingespeist;
    static constexpr int eingespeistBytes = 4096;

    JUCE_DECLARE_NON_COPYABLE (Audioseite)
};

// VORNA! - the sound hand-over: one-shot slots and the dive's level into the voices.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "content/OneShotPlaetze.h"
#include "content/PresetInhalt.h"
#include "dive/SyncDehnung.h"
#include "dive/Tauchgang.h"
#include "processor/KlangSperre.h"
#include "processor/Audioseite.h"
#include "processor/GranularVorrat.h"
#include "processor/Regler.h"
#include "processor/SampleAuftrag.h"

/** Loads one-shot slots and the dive's (or the preset's) level into the voices, with slices,
    granular source, blend tracks, tempo sync and the dive's source. Message thread, except
    namenAktualisierenAnstossen, which any thread may call. */
class KlangUebergabe
{
public:
    /** What belongs to other parts of the instrument. */
    struct Anbindung
    {
        std::function<void (int platz)> durchlaufBeginnen;
        std::function<void (int platz)> fehlendesSampleVergessen;
        std::function<void (int slot, const juce::AudioBuffer<float>& quelle, double rate, const juce::String& name,
                            const juce::String& pfad, float verstaerkung)>
            sampleDatenBauen;
        std::function<void (const std::vector<SampleAuftrag>& auftraege)> sampleDatenListeBauen;
        /** A record made off this thread (content key, rate, name; no path, gain 1) into a slot. */
        std::function<std::shared_ptr<const kvo::SampleDaten> (int slot, std::uint64_t inhalt, double rate,
                                                               const juce::String& name,
                                                               std::shared_ptr<const kvo::SampleDaten> daten)>
            vorbereitetSetzen;
        std::function<double (const juce::AudioBuffer<float>& puffer)> ersterKanalRms;
        std::function<void (bool nurWennGeaendert)> zonenBauen;
        /** How many one-shots the voices got, for the zone statistics. */
        std::function<void (int anzahl)> oneShotZahlMelden;
        std::function<void (bool anhalten)> verarbeitungAnhalten;
        std::function<bool()> festeBlende;
        std::function<void()> vorhoerStoppen;
        std::function<void()> updateAnfordern;
        std::function<void()> asyncUpdateAnstossen;
        std::function<bool()> istGranularModus;
        std::function<void()> schnappschussBauen;
    };

    KlangUebergabe (const ReglerSatz& regler, const kvo::rek::MotorWerte& rezept, kvo::OneShotPlaetze& oneShots,
                    juce::AudioFormatManager& formate, tvn::Tauchgang& tauchgang, kvo::SampleStimmen& stimmen,
                    Granular& granular, Audioseite& audio, const std::atomic<double>& aktuellesTempo,
                    Anbindung anbindung);
    /** Takes its preparation back from the dive. */
    ~KlangUebergabe();

    /** The slot part of a slot load: analysed and published, the voices left alone. */
    bool oneShotLaden (const juce::File& datei, juce::String& fehler, int slot);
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
    /** The granular source again from voice slot 0 when the granular engine plays an older sound. */
    void granularNachziehen (bool sperren);
    /** The blend tracks again when the slots, the rate or an offset changed. */
    void blendSpurenNeuBauen();

    /** Stops the first preview player. */
    void leereAnfrageEinreihen();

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
    /** True when the slots' combined sound or their count `belegt` differs from the last quelleBauen. */
    bool quelleVeraltet (int belegt) const;

    /** What the calculator's thread makes for an order of level nr from its winner: the voice
        record and, in granular mode, the granular source, so that the hand-over only checks and
        swaps. The result reaches nothing of this instance. */
    kvo::rek::Vorausrechner::Nachbereiter nachbereiterFuer (std::int32_t nr);

    /** How often voice slot 0's level record and the granular source were taken prepared or
        built on this thread. */
    struct Zaehlung
    {
        int klangVorbereitet = 0, klangGebaut = 0;
        int granularVorbereitet = 0, granularGebaut = 0;
        /** Sources written into the engine's pyramid on the calculator's thread and swapped in. */
        int pyramideVorbereitet = 0;
    };
    const Zaehlung& zaehlung() const noexcept { return zaehlerStand; }

    /** The dive's new-sound callback: voice slot 0, slices, granular source and zones follow
        the sound being heard. */
    void beiNeuemKlang();

    /** Holds the new-sound callback back while it lives. */
    struct Sperre : KlangSperre
    {
        explicit Sperre (KlangUebergabe& k) : KlangSperre ([&k] (bool ja) { return k.neuerKlangSperren (ja); }) {}
    };
    bool neuerKlangGesperrt() const noexcept { return stand.neuerKlangGesperrt; }
    /** Sets whether the new-sound callback is held back; the value it had. */
    bool neuerKlangSperren (bool ja) noexcept { return std::exchange (stand.neuerKlangGesperrt, ja); }

    // The level that came with the preset (plays before the dive has one); the preset side sets it.
    const std::shared_ptr<const kvo::preset::EbeneAudio>& presetEbene() const noexcept { return stand.presetEbene; }
    void presetEbeneSetzen (std::shared_ptr<const kvo::preset::EbeneAudio> e) noexcept { stand.presetEbene = std::move (e); }
    /** The dive level's id the preset level belongs to (-1: none). */
    int presetEbeneNummer() const noexcept { return stand.presetEbeneNummer; }
    void presetEbeneNummerSetzen (int nummer) noexcept { stand.presetEbeneNummer = nummer; }
    /** Whether the preset level is the current preset's saved audio. */
    bool presetEbeneGespeichert() const noexcept { return stand.presetEbeneGespeichert; }
    void presetEbeneGespeichertSetzen (bool ja) noexcept { stand.presetEbeneGespeichert = ja; }

    /** Sounds last loaded into voice slot 0 and into the granular engine (identity by pointer). */
    const tvn::Klang& platz0Klang() const noexcept { return stand.platz0Klang; }
    const tvn::Klang& granularKlang() const noexcept { return stand.granularKlang; }
    /** Forgets what the voices and the granular engine were loaded from, so the next hand-over loads again. */
    void platz0Vergessen() noexcept { stand.platz0Klang = nullptr; }
    void granularVergessen() noexcept { stand.granularKlang = nullptr; }
    /** What voice slot 0 plays: the buffer, whether stretched, its tempo. */
    const tvn::Klang& syncKlang() const noexcept { return stand.syncKlang; }
    bool syncGedehnt() const noexcept { return stand.syncGedehnt; }
    double syncKlangTempo() const noexcept { return stand.syncKlangTempo; }

    /** The tempo stretcher (thread "VORNA Sync-Dehnung", started on first use). */
    tvn::SyncDehnung& syncDehnung() noexcept { return dehnung; }
    const tvn::SyncDehnung& syncDehnung() const noexcept { return dehnung; }

    /** Remembers the rate and noise setting of the slots' analysis; true when either changed. */
    bool analyseWechseln (double rate, int entrauschen);

private:    /** What the granular source takes from a voice record: at most 7.5 s at the engine's rate. */
    struct GranularEingang
    {
        std::shared_ptr<const kvo::SampleDaten> daten; // the record it was made from
        juce::AudioBuffer<float> eingang;
        int laenge = 0;
        float pegel = 0.0f;
    };
    static GranularEingang granularEingangBauen (std::shared_ptr<const kvo::SampleDaten> daten, double eigeneRate);
    int ladeGranularQuelle (bool sperren, const GranularEingang& e, const GranularVorrat::Kopie& pyramide = {});

    /** Made on the calculator's thread from one level's sound; immutable once handed over. */
    struct KlangVorbereitung : kvo::rek::Vorausrechner::Nachbereitung
    {
        tvn::Klang klang;
        double rate = 0.0;
        juce::String name;
        std::uint64_t inhalt = 0;
        std::shared_ptr<const kvo::SampleDaten> daten;
        GranularEingang granular;
        double granularRate = 0.0; // 0: not made
        // The engine's pyramid with that source written in, when the engine could be copied;
        // the hand-over swaps it in while the engine has not changed since.
        GranularVorrat::Kopie pyramide;
    };
    /** Voice slot 0 from the dive's prepared record when it was made from exactly this sound,
        rate and name; false when there is none that fits. */
    bool vorbereitetNehmen (const tvn::Klang& klang, double rate, const juce::String& name);
    /** Voice slot 0 from the slots' combined sound, named "Ebene 0 (k von 5)" (empty without). */
    void platz0AusOneShots();
    /** Voice slots 1..5 from the one-shot slots: seeded order, matched loudness; returns their count. */
    int oneShotsInStimmen();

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

    const ReglerSatz& regler;
    const kvo::rek::MotorWerte& rezept;
    kvo::OneShotPlaetze& oneShots;
    juce::AudioFormatManager& formate;
    tvn::Tauchgang& tauchgang;
    kvo::SampleStimmen& stimmen;
    Granular& granular;
    /** The audio side's request flags and values this part reads or raises. */
    Audioseite& audio;
    const std::atomic<double>& aktuellesTempo;
    Anbindung an;

    /** The hand-over's own state; the accessors above read it. */
    struct Stand
    {
        std::shared_ptr<const kvo::preset::EbeneAudio> presetEbene;
        int presetEbeneNummer = -1;
        bool presetEbeneGespeichert = false;
        tvn::Klang platz0Klang, granularKlang;
        tvn::Klang syncKlang;
        bool syncGedehnt = false;
        double syncKlangTempo = 0.0;
        /** Set while the dive's new-sound announcements must not reach the voices. */
        bool neuerKlangGesperrt = false;
    } stand;
    std::atomic<int> granularGeneration { 0 };
    /** The preparation voice slot 0 last took, until the granular source has used it, and the
        record the slot got for it (a remembered one of the same content stands in for its own). */
    std::shared_ptr<const KlangVorbereitung> vorbereitung;
    std::shared_ptr<const kvo::SampleDaten> vorbereitungImPlatz;
    Zaehlung zaehlerStand;
    /** The slot text, exchanged atomically (read from any thread). */
    std::atomic<std::shared_ptr<const juce::String>> slotDateien { std::make_shared<const juce::String>() };
    std::shared_ptr<const kvo::Anzeige> blendAnzeige;
    double blendRate = -1.0;
    // Content keys of the five sources the blend tracks were last built from (0: none).
    std::array<std::uint64_t, 5> blendInhalte {};
    /** The slots when the source was last built: their combined sound's check value and count. */
    struct QuellSignatur
    {
        std::uint32_t pruefwert = 0;
        int anzahl = -1;
    } quellSignatur;
    // One-shot analysis state of the slot sets.
    double analyseRate = -1.0;
    int analyseEntrauschen = -1;
    // Last, so it stops (its callback runs syncNamenSetzen) before the state above goes.
    tvn::SyncDehnung dehnung;
};

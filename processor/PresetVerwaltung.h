// VORNA! - presets: load and save, the snapshot a save would store, change tracking, the host
// state, the engine tree and the pool levels it brings back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/Veroeffentlicht.h"
#include "content/OneShotPlaetze.h"
#include "content/PresetInhalt.h"
#include "content/PresetPool.h"
#include "content/PresetZustand.h"
#include "dive/Tauchgang.h"
#include "processor/PoolZone.h"
#include "processor/Regler.h"
#include "processor/SpurEinstellung.h"
#include "session/NutzerEbenenIndex.h"

namespace kvo::bib
{
class OneShotBibliothek;
}

/** Presets, snapshot and host state. Message thread, except where a function says otherwise:
    the snapshot is read and the host state written on any thread, parameter values of a
    restore are applied on the host's thread. */
class PresetVerwaltung
{
public:
    using PresetSchnappschuss = kvo::preset::PresetSchnappschuss;

    /** What belongs to other parts of the instrument, wired by the processor. */
    struct Anbindung
    {
        // Sound hand-over and the preset level.
        std::function<bool (const juce::File&, juce::String&, int)> platzLaden, oneShotLaden;
        std::function<void()> ladeEbenenInStimmen, quelleBauen;
        std::function<bool()> ebenenNamenBauen;
        std::function<std::shared_ptr<const kvo::preset::EbeneAudio>()> presetEbene;
        std::function<void (std::shared_ptr<const kvo::preset::EbeneAudio>)> presetEbeneSetzen;
        std::function<bool()> presetEbeneGespeichert;
        std::function<void (bool)> presetEbeneGespeichertSetzen;
        std::function<int()> presetEbeneNummer;
        std::function<void (int)> presetEbeneNummerSetzen;
        /** Sets whether the dive's new-sound announcements are held back; the previous value. */
        std::function<bool (bool)> neuerKlangSperren;
        /** Both preview players stop and a level preview ends. */
        std::function<void()> stillLegen;
        std::function<void()> vorhoerAufheben;
        // Audio side.
        std::function<void (bool)> notenSperren;
        std::function<void()> klangGenerationErhoehen;
        std::function<double()> rateFuerNachricht;
        std::function<float()> lautstaerkeDb;
        std::function<void (float)> lautstaerkeSetzen;
        // Tracks and zones.
        std::function<spur::Einstellung (int)> spurEinstellungen;
        /** Gain, mute and solo from the tracks tree into the engine. */
        std::function<void()> spurenAnwenden;
        std::function<bool (int)> zoneStumm, zoneSolo;
        /** Earlier levels for slots 6 and 7 (audio, rate, level, seed, proposal). */
        std::function<std::vector<kvo::preset::EbeneAudio>()> chaosKlaenge;
        std::function<void (std::vector<kvo::preset::EbeneAudio>&)> chaosAusZustandSetzen;
        /** The pool zones, then the zones rebuilt. */
        std::function<void (std::array<PoolZone, 2>&)> poolZonenSetzen;
        /** The pool zones emptied, the zones left as they are. */
        std::function<void()> poolZonenLeeren;
        std::function<int (const juce::AudioBuffer<float>&, double)> klangZustand;
        // Dice and print.
        /** Randomiser locks as bits: level 1, mode 2, fx 4, shots 16. */
        std::function<int()> wuerfelSchloesser;
        std::function<void (int)> wuerfelSchloesserSetzen;
        std::function<void()> wuerfelVergessen, druckVorherLeeren;
        // The processor's own.
        std::function<kvo::bib::OneShotBibliothek&()> bibliothek;
        /** Runs wartendeZustaendeAnwenden on the message thread while the processor lives. */
        std::function<void()> wartendeAnstossen;
        std::function<void()> updateAnstossen;
    };

    PresetVerwaltung (juce::AudioProcessorValueTreeState& parameter, const ReglerSatz& regler, tvn::Tauchgang& tauchgang,
                      kvo::OneShotPlaetze& oneShots, juce::AudioFormatManager& formate, const kvo::rek::MotorWerte& rezept,
                      juce::String& zustandsMeldung, bool& spurenModus, std::atomic<int>& evolveStand,
                      juce::AudioParameterBool* const& evolveZeiger, Anbindung anbindung);

    // ---- Host state (any thread) ----
    void getStateInformation (juce::MemoryBlock& destData);
    void setStateInformation (const void* data, int sizeInBytes);
    /** Applies restores that other threads handed over, in order; message thread. */
    void wartendeZustaendeAnwenden();

    // ---- Preset node, project level files and engine tree ----
    /** Puts a fresh "VORNA_PRESET" node from `bild` (none: an empty node) into the state tree,
        replacing an older one. Reads only its arguments, the window width and the master volume
        (atomics) and writes project level files: safe on the thread the host saves on. */
    void presetZustandSpeichern (juce::ValueTree& zustand, std::shared_ptr<const kvo::preset::PresetSchnappschuss> bild) const;
    /** Resets the preset side and restores it from the tree's "VORNA_PRESET" node, then applies
        its engine tree; problems are appended to zustandsMeldung. */
    void presetZustandLaden (const juce::ValueTree& zustand);
    /** Stores the audio as a project level file below the data root; its full path, or empty
        when nothing was stored. `pruefwert` always receives the audio's checksum. Any thread. */
    static juce::String projektEbeneSpeichern (const juce::AudioBuffer<float>& audio, double rate, std::uint32_t& pruefwert);
    /** Appends a line to zustandsMeldung, after "  |  " when it holds one already. */
    void zustandsMeldungAnhaengen (const juce::String& text);
    /** The engine tree "Rekursion": where the dive stands, creature seed, pool references, the
        dive's history and the recipes. */
    juce::ValueTree rekursionBauen() const;
    /** Applies an engine tree (may be invalid); after the preset layers are set. */
    void rekursionLaden (const juce::ValueTree& rekursion);
    /** The recipes of the current levels (tracks, the dive's archive), topped up to 24 from the
        loaded preset's recipes, highest level first. */
    juce::ValueTree rezepteBauen() const;
    /** Merges the recipes stored in an XML file (a preset) into the kept recipes, keys not yet held. */
    void rezepteAusDateiMerken (const juce::File& datei);
    /** The recipes that came with the loaded preset file (a handle onto the kept tree). */
    juce::ValueTree rezepteBaum() const { return rezepteGemerkt; }
    /** Forgets the recipes that came with a preset. */
    void rezepteVergessen() { rezepteGemerkt = juce::ValueTree ("Rezepte"); }
    /** Fills the two pool zones from the user-level index: saved references first, then levels of
        other presets drawn at random. */
    void poolEbenenLaden();
    /** True once after an engine tree asked for the pool levels again. */
    bool poolNeuLadenNehmen() noexcept { return poolNeuLaden.exchange (false, std::memory_order_acq_rel); }
    /** One draw of the pool's 48-bit generator: an index below anzahl (at least 1). */
    static int poolZiehen (std::uint64_t& zustand, int anzahl) noexcept;
    void poolZufallSetzen (std::uint64_t zustand) noexcept { poolZufall = zustand; }
    struct PoolVerweis
    {
        juce::String text; // the preset the level comes from
        int ebene = 0;
        std::uint32_t schluessel = 0;
    };
    const PoolVerweis& poolVerweis (int n) const { return poolVerweise[(std::size_t) n]; }
    void poolVerweisSetzen (int n, const PoolVerweis& v) { poolVerweise[(std::size_t) n] = v; }
    /** The user-level index, built first when it is not. */
    const std::vector<kvo::preset::NutzerEbene>& nutzerEbenenIndex();
    NutzerEbenenIndex& nutzerIndex() noexcept { return ebenenIndex; }
    /** The creature's seed, 0..99999 (0: none); any thread. */
    int kobbelSaat() const noexcept { return kobbel.load (std::memory_order_acquire); }
    void kobbelSaatSetzen (int saat) noexcept { kobbel.store (saat, std::memory_order_release); }

    // ---- Snapshot and change tracking ----
    // The snapshot is what a save would store at this moment: built on the message thread,
    // never changed once published, read by the host-state writer on any thread.
    /** Rebuilds and publishes the snapshot. */
    void schnappschussBauen();
    /** Republishes the current snapshot with fresh tracks tree and change state (cheap). */
    void schnappschussAuffrischen();
    /** The published snapshot (null before the first build); any thread. */
    std::shared_ptr<const PresetSchnappschuss> schnappschussLesen() const { return schnappschuss.lade(); }
    void presetDateiSetzen (const juce::String& pfad);
    juce::String presetDatei() const { return presetDateiPfad; }
    /** The current preset file's name without extension; empty without one. */
    juce::String presetName() const;
    void presetEbeneVergessen();
    /** Takes the layers of a loaded preset (the vector is emptied). */
    void presetEbenenVerteilen (std::vector<kvo::preset::EbeneAudio>& ebenen);
    /** The layers a preset save stores: the chosen one, the tracks, the favourites. */
    std::vector<kvo::preset::EbeneAudio> zustandsEbenen();
    /** Favourite and track levels of the preset or host state, waiting for the dive. */
    const std::vector<kvo::preset::EbeneAudio>& presetFavoriten() const noexcept { return favoritenWartend; }
    const std::vector<kvo::preset::EbeneAudio>& presetSpuren() const noexcept { return spurenWartend; }
    void presetFavoritenSetzen (std::vector<kvo::preset::EbeneAudio> e) { favoritenWartend = std::move (e); }
    void presetSpurenSetzen (std::vector<kvo::preset::EbeneAudio> e) { spurenWartend = std::move (e); }
    /** One-shots of the preset that are not loaded; slots count from 1. */
    const std::vector<kvo::preset::SampleVerweis>& fehlendeSamples() const noexcept { return fehlendeVerweise; }
    void fehlendeSamplesSetzen (std::vector<kvo::preset::SampleVerweis> v) { fehlendeVerweise = std::move (v); }
    const kvo::preset::LadeBericht& letzterLadeBericht() const noexcept { return ladeBericht; }
    void letzterLadeBerichtSetzen (const kvo::preset::LadeBericht& b) { ladeBericht = b; }
    /** Loads the missing one-shots of the last load report found below `ordner`; how many loaded. */
    int fehlendeOneShotsSuchen (const juce::File& ordner);
    /** Forgets that slot 0..4 is missing (it got new content or was emptied). */
    void fehlendesSampleVergessen (int platz);
    /** Stores the change baseline. */
    void parameterMerken();
    /** The baseline's parameter values (normalised). */
    std::shared_ptr<const std::vector<float>> basisWerte() const { return parameterBasis.werte; }
    void basisWerteSetzen (std::shared_ptr<const std::vector<float>> werte) { parameterBasis.werte = std::move (werte); }
    /** The change test: live on the message thread, from the published snapshot elsewhere. */
    bool istPresetVeraendert();
    /** The change test against a published snapshot; any thread. */
    bool istPresetVeraendert (const PresetSchnappschuss& bild) const;
    /** Sets the preset-changed flag when a preset file is current. */
    void markierePresetVeraendert();
    /** The preset-changed flag itself (forced "changed"). */
    bool presetVeraendert() const noexcept { return veraendert; }
    void presetVeraendertSetzen (bool wert) noexcept { veraendert = wert; }
    /** The slot and track-settings part of the baseline. */
    juce::String slotSignatur() const;
    /** Window width for the editor, 0 = unknown; any thread. */
    int fensterBreite() const noexcept { return breite.load (std::memory_order_acquire); }
    void fensterBreiteSetzen (int b) noexcept { breite.exchange (b, std::memory_order_acq_rel); }
    /** Rises after every restore; the editor republishes everything when it changes. Any thread. */
    int zustandsGeneration() const noexcept { return generation.load (std::memory_order_acquire); }
    void zustandsGenerationErhoehen() noexcept { generation.fetch_add (1, std::memory_order_acq_rel); }

    // ---- Preset load and save ----
    /** A ".vorna" file into the running instrument. A file that fails in the reader changes
        nothing but the last load report. */
    kvo::preset::LadeBericht presetLaden (const juce::File& datei);
    /** The running instrument into a ".vorna" file; factory and expansion folders are refused. */
    kvo::preset::SpeicherBericht presetSpeichern (const juce::File& ziel, const kvo::preset::Meta& meta, bool ueberschreiben);

private:
    /** Adds the live tracks tree and change state, then publishes. */
    void schnappschussVeroeffentlichen (std::shared_ptr<PresetSchnappschuss> s);
    /** The current level and the print backups are as at the baseline. */
    bool ebeneWieBasis() const;
    /** Any parameter moved more than 1e-6 (normalised) from `basis`; any thread. */
    bool parameterVeraendert (const std::vector<float>& basis) const;
    /** The parameter values of a checked state tree, on the caller's thread (they are atomics),
        each change told to the host. */
    void parameterAnwenden (const juce::ValueTree& baum);
    /** The rest of the restore, on the message thread, from a checked tree whose parameters are
        already in place. */
    void zustandAnwenden (const juce::ValueTree& baum);
    const juce::Array<juce::AudioProcessorParameter*>& parameterListe() const { return parameter.processor.getParameters(); }

    juce::AudioProcessorValueTreeState& parameter;
    const ReglerSatz& regler;
    tvn::Tauchgang& tauchgang;
    kvo::OneShotPlaetze& oneShots;
    juce::AudioFormatManager& formate;
    const kvo::rek::MotorWerte& rezept;
    juce::String& zustandsMeldung;
    bool& spurenModus;
    std::atomic<int>& evolveStand;
    juce::AudioParameterBool* const& evolveZeiger;
    Anbindung an;

    juce::String presetDateiPfad;
    std::vector<kvo::preset::SampleVerweis> fehlendeVerweise;
    std::vector<kvo::preset::EbeneAudio> favoritenWartend, spurenWartend, chaosWartend;
    kvo::preset::LadeBericht ladeBericht;
    bool veraendert = false;
    std::atomic<int> breite { 0 };
    std::atomic<int> generation { 0 };
    /** The change baseline. */
    struct ParameterBasis
    {
        std::shared_ptr<const std::vector<float>> werte = std::make_shared<const std::vector<float>>();
        int nummer = -1;
        std::uint32_t saat = 0;
        int vorschlag = 0;
        int drucke = 0;
        juce::String signatur;
    } parameterBasis;
    kvo::Veroeffentlicht<PresetSchnappschuss> schnappschuss;
    /** Restores handed over by other threads, oldest first; the newest is what a save returns meanwhile. */
    std::mutex zustandsSperre;
    std::deque<juce::MemoryBlock> wartendeZustaende;
    /** The chosen layer's checksum, kept while that layer stays. */
    std::weak_ptr<const kvo::preset::EbeneAudio> pruefwertVon;
    std::uint32_t pruefwertWert = 0;

    std::atomic<int> kobbel { 0 };
    juce::ValueTree rezepteGemerkt { "Rezepte" };
    std::array<PoolVerweis, 2> poolVerweise {};
    std::atomic<bool> poolNeuLaden { false };
    /** The pool levels are the saved ones and no others (a tree that says so): none are drawn. */
    bool poolFest = false;
    /** State of the 48-bit generator that draws pool levels. */
    std::uint64_t poolZufall = static_cast<std::uint64_t> (juce::Time::getHighResolutionTicks());
    NutzerEbenenIndex ebenenIndex;
};

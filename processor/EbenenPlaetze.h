// VORNA! - library levels in the tracks, the originals they replaced, previews and level favourites.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Kern/Stimmen/SampleStimmen.h"
#include "content/PresetPool.h"
#include "dive/Tauchgang.h"
#include "processor/SpurEinstellung.h"

class Spuren;
struct EbenenPlaetzeEinblick;

/** Swaps user levels of the library into the dive's tracks and back, previews them, and keeps
    the favourite marks of the library. Message thread only. Tracks are 0..4 (voice slot = track + 1). */
class EbenenPlaetze
{
public:
    /** What the level slots reach of the zones, the sound hand-over and the preset side. */
    struct Anbindung
    {
        /** The user-level index scanned afresh. */
        std::function<std::vector<kvo::preset::NutzerEbene>()> nutzerIndexFrisch;
        /** Holds the new-sound handler back (true) or lets it go; returns the previous state. */
        std::function<bool (bool gesperrt)> klangSperren;
        std::function<void()> zonenNeuBauen;
        std::function<void()> zonenMaskeAnwenden;
        std::function<void (int slot, const juce::AudioBuffer<float>& puffer, double rate, const void* kennung, int schluessel)>
            zoneStimmen;
        /** The rate the zone of track 0..4 was built at (0: none). */
        std::function<double (int spur)> zonenRate;
        /** The zone soloed for a preview (-1: none). */
        std::function<int()> vorhoerZone;
        std::function<void (int zone)> vorhoerZoneSetzen;
        /** The engine's rate as the message thread sees it. */
        std::function<double()> nachrichtenRate;
        std::function<void()> markierePresetVeraendert;
        std::function<void()> schnappschussBauen;
    };

    struct BibliothekSpur
    {
        int index = -1; // into the user levels
        int levelNr = 0;
        int saat = 0;
        // The sound the track played right after the swap; weak, so a freed buffer never matches
        // a new one at the same address.
        std::weak_ptr<const juce::AudioBuffer<float>> klang;
    };
    struct OriginalSpur
    {
        bool vorhanden = false;
        int spur = 0;
        int levelNr = 0;
        int saat = 0;
        int vorschlag = 0;
        double rate = 0.0;
        tvn::Klang klang;
        spur::Einstellung einstellung;
        int bibliothekIndex = -1; // -1: a level of the dive
    };
    struct SpurRueckSchritt
    {
        int spurSaetze = 0; // earlier track sets the dive held when it was made
        int spur = 0;
        spur::Einstellung einstellung;
    };
    static constexpr std::size_t maxSpurRueckgaengig = 64;

    struct EbenenBeschreibung
    {
        int modus = -1;           // layer mode 0..4, -1 none
        bool gespeichert = false; // stored with the level, not derived
        juce::String text;
    };

    EbenenPlaetze (tvn::Tauchgang& tauchgang, kvo::SampleStimmen& stimmen, Spuren& spuren, juce::Random& zufall,
                   Anbindung anbindung);

    /** Puts user level `index` of the user levels into the track; below 0 draws one. */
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
    /** Pushes onto the settings undo, dropping the oldest beyond 64. */
    void spurRueckgaengigMerken (int spur, const spur::Einstellung& einstellung);

    EbenenBeschreibung nutzerEbeneBeschreibung (const kvo::preset::NutzerEbene& ebene) const;

    /** The user levels from a fresh index; the favourites file the first time. */
    void ebenenFavoritenLaden();
    void ebenenFavoritenLesen();
    /** Marks (an) or unmarks user level `index`; false for a bad index or a level without key. */
    bool bibliothekFavorit (int index, bool an);
    bool bibliothekIstFavorit (const kvo::preset::NutzerEbene& ebene) const;
    /** The level's audio from the cache of three, else loaded and checked; null when it fails. */
    tvn::Klang ebenenAudio (const kvo::preset::NutzerEbene& ebene, double& rate);

    /** The user levels as last loaded. */
    const std::vector<kvo::preset::NutzerEbene>& nutzerEbenen() const noexcept { return ebenen; }
    /** Whether a library level was the first level of an empty dive since the last call. */
    bool schluepfenAbholen() noexcept { return std::exchange (schluepfen, false); }
    /** The number of the next track replacement (the seed of the fresh level). */
    int naechsteSpurErsetzung() noexcept { return ++spurErsetzZaehler; }

private:
    friend struct EbenenPlaetzeEinblick; // tests

    void ebenenFavoritenSchreiben();
    /** The track's settings before a preview changes them (kept once per preview). */
    void vorhoerSichern (int spur);
    /** Ends a preview: saved settings back, state cleared, masks, zones rebuilt after one. */
    void vorhoerEnden();
    /** Clears the preview state for a swap into `spur`; another track's saved settings go back. */
    void vorhoerAufgeben (int spur);
    /** A preview sound into the track's voice slot at gain 1, tuned, soloed. */
    void vorhoerLaden (int spur, const juce::AudioBuffer<float>& klang, double rate, const juce::String& name,
                       const void* kennung, int schluessel);
    /** A level slot changed the sound: the preset counts as changed (veraendert), the preset
        snapshot is rebuilt (neuBauen). */
    void ebenenPlatzGeaendert (bool veraendert, bool neuBauen);

    tvn::Tauchgang& tauchgang;
    kvo::SampleStimmen& stimmen;
    Spuren& spuren;
    juce::Random& zufall;
    const Anbindung anbindung;

    std::array<BibliothekSpur, 5> bibliothekSpuren {};
    std::array<OriginalSpur, 5> originalSpuren {};
    std::vector<SpurRueckSchritt> spurRueckgaengig;
    int vorhoerSpur = -1;
    spur::Einstellung vorhoerSicherung;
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
    std::vector<kvo::preset::NutzerEbene> ebenen;
    std::vector<int> bibliothekFavoriten;
    bool favoritenGeladen = false;

    JUCE_DECLARE_NON_COPYABLE (EbenenPlaetze)
};

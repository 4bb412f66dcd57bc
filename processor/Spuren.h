// VORNA! - the tracks' play settings, their mute and solo, and the settings kept per favourite level.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "processor/SpurEinstellung.h"
#include "processor/SpurWerte.h"

namespace tvn
{
class Tauchgang;
}

/** The "Spuren" tree of the parameter state and the values the voices read from it. Message
    thread, except `spurWerte`, which the audio callback reads before each block. */
class Spuren
{
public:
    /** What the tracks reach of other parts of the instrument. */
    struct Anbindung
    {
        /** The tracks' output gain (dB) for the audio side. */
        std::function<void (float db)> ausgabeGainSetzen;
        std::function<void()> schnappschussAuffrischen;
        /** Zone 0..4's mute and solo flags: read, and set from the tree. */
        std::function<std::pair<bool, bool> (int zone)> stummSoloLesen;
        std::function<void (int zone, bool stumm, bool solo)> stummSoloSetzen;
        std::function<void (bool nurWennGeaendert)> zonenBauen;
    };

    // Keyed by the level's id: two levels of one number on different branches are two favourites.
    struct FavoritSpuren
    {
        int levelId = 0;
        std::array<spur::Einstellung, 5> spuren {};
    };

    using SpurWerte = spur::Werte;

    Spuren (juce::AudioProcessorValueTreeState& parameter, const tvn::Tauchgang& tauchgang, Anbindung anbindung);

    /** Output gain of all tracks, whole dB within -24..24, into the tree and the audio thread. */
    void gainSetzen (float db);
    /** Track 0..4 as stored, clamped on read; defaults for what is missing. */
    spur::Einstellung spurEinstellungen (int spur) const;
    /** Stores track 0..4 (others ignored) and applies all tracks. */
    void spurEinstellen (int spur, const spur::Einstellung& e);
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
    const std::vector<FavoritSpuren>& favoritenSpuren() const noexcept { return favoriten; }
    /** Forgets every favourite's remembered settings. */
    void favoritenSpurenLeeren() { favoriten.clear(); }
    /** Any thread, lock-free: the values the audio callback copies into the voices. */
    const std::array<SpurWerte, 5>& spurWerte() const noexcept { return werte; }
    /** The "Spuren" child of the parameter state, made when missing. */
    juce::ValueTree spurenBaum();

private:
    juce::AudioProcessorValueTreeState& parameter;
    const tvn::Tauchgang& tauchgang;
    const Anbindung anbindung;
    std::vector<FavoritSpuren> favoriten;
    std::array<SpurWerte, 5> werte;

    JUCE_DECLARE_NON_COPYABLE (Spuren)
};

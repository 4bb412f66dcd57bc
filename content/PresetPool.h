// The user's saved presets as a pool of finished levels: an index of their stored layers built
// from the XML alone, and the audio of one entry loaded and checked when it is needed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kvo::preset
{
// A scan ends once the index holds this many entries.
inline constexpr size_t hoechstePoolEintraege = 5000;

// One indexed layer.
struct NutzerEbene
{
    juce::File datei; // the layer's file in the preset's audio folder
    int level = 0;
    std::uint32_t saat = 0;
    int vorschlag = 0;
    std::uint32_t checksum = 0; // when not 0 the level's key
    double rate = 48000.0;
    juce::String preset; // file name without extension

    bool markiert = false; // no scan sets it
    bool hatSpur = false;  // track settings were found for the layer's track
    int track = -1;
    int loop = -1, okt = 0;
    float von = -1.0f, bis = -1.0f;
    int rueck = -1, multi = -1;

    float mhell = -1.0f, mcrest = -1.0f, mwechsel = -1.0f;
    int modus = -1; // the preset's "tvn_vornaModus", truncated

    // The recipe of the layer's track.
    int rezeptModus = -1; // index into MOVEMENT, AMBIENT, GLITCH, BODY, WEIRD
    juce::String bauform;
    int bfArt0 = -1, bfArt1 = -1;

    // The key of the level: the checksum as an int, 0 without one.
    int schluessel() const noexcept { return (int) checksum; }

    // Reads the file, compares the checksum (when not 0) and checks the sound; `audio` keeps the
    // whole layer record alive.
    bool audioLaden (std::shared_ptr<const juce::AudioBuffer<float>>& audio, double& rate, juce::String& meldung) const;
};

// Appends the layers of every ".vorna" below the folder created on or after `stichtag`
// ("%Y-%m-%d"): one entry per audio, level 1 and up, without muted tracks.
void poolScannen (std::vector<NutzerEbene>& index, const juce::File& ordner, const juce::String& stichtag);
} // namespace kvo::preset

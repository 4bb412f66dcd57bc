// The audio files of a preset's layers: folder and names, the FLAC/WAV choice, writers, the
// reader and the three sound measures stored with each layer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetInhalt.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvo::preset
{
// The reader's limits: 600 s at the file's rate, at most 768 kHz and at most this many values
// (samples times the channels read), so a crafted header never makes it allocate much.
inline constexpr double hoechsteLeseRate = 768000.0;
inline constexpr double hoechsteLeseSekunden = 600.0;
inline constexpr juce::int64 hoechsteLeseWerte = (juce::int64) 600 * 96000 * 2;

// Beside the preset: its file name without extension + ".vorna-audio".
juce::File vornaAudioOrdner (const juce::File& presetDatei);

// "gewaehlt", "spur" + track + 1 or "favorit" + number, "_E" + level (at least three digits,
// negative as 0), ".flac" when exact in 24 bits, else ".wav".
juce::String ebenenDateiName (const EbeneAudio& ebene, int favoritNummer);

// A layer's file name as a file may give it: not empty, no "/", "\" or ":", no leading ".".
bool ebenenDateiNameGueltig (const juce::String& name);

// 1 to 8 channels, at least one sample, a whole rate in 1..655359 (a multiple of 10 from 65536),
// every sample a 24-bit step that is not a negative zero.
bool istExakt24Bit (const juce::AudioBuffer<float>& audio, double rate);

// 24-bit FLAC at compression 5, written from integers (the float path loses a bit above 0.5).
bool schreibeFlac (const juce::File& ziel, const juce::AudioBuffer<float>& audio, double rate, juce::String& meldung);
// 32-bit float WAV.
bool schreibeWav (const juce::File& ziel, const juce::AudioBuffer<float>& audio, double rate, juce::String& meldung);
// 24-bit integer WAV at that rate (at least one channel), every sample rounded to the 24-bit grid
// and limited to it; the errors as schreibeWav's.
bool schreibeWav24 (const juce::File& ziel, const juce::AudioBuffer<float>& audio, double rate, juce::String& meldung);

// A ".flac" file must be 24-bit integer; any other name is read as WAV. At most two channels.
bool flacLesen24 (const juce::File& datei, juce::AudioBuffer<float>& audio, double& rate, juce::String& meldung);

// Decodes a layer file ahead of a load (any thread but the audio thread) and keeps the result
// for one later ebeneLesen of the same unchanged file; `audio` and `rate` receive it too.
bool ebeneVorlesen (const juce::File& datei, Ton& audio, double& rate);
// flacLesen24 into one shared, immutable buffer: served from what ebeneVorlesen kept when the
// file has not changed since (same path, size and modification time) and the kept audio has the
// check value the caller expects (0: never served; what was kept is used once), else the buffer
// any other reader of the same unchanged file still holds, else decoded anew. Callers compare
// the check value themselves.
bool ebeneLesen (const juce::File& datei, std::uint32_t pruefwert, Ton& audio, double& rate, juce::String& meldung);

struct EbenenMasse
{
    float mhell = -1.0f, mcrest = -1.0f, mwechsel = -1.0f;
};

// Brightness, crest and change of loudness over the first channel; -1 each when not measurable.
EbenenMasse ebenenMasse (const juce::AudioBuffer<float>& audio, double rate);
} // namespace kvo::preset

// Builders of the sample records (message thread, never the audio thread).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/SampleDaten.h"

#include <memory>

namespace kvo
{
class SampleStimmen;

// Prepares one sound for the voices: copy (at most two channels) times the gain, non-finite
// samples to 0, DC removed, peak limited to 1, active region, onsets, overview and loudness.
// Returns an empty pointer for a source without samples or channels.
std::shared_ptr<const SampleDaten> macheSampleDaten (const juce::AudioBuffer<float>& quelle, double rate,
                                                     const juce::String& name, const juce::String& pfad,
                                                     float verstaerkung);

// Overview of channel 0 in `spalten` columns: per column the smallest sample and 0, and the
// largest sample and 0; a column that covers no sample holds 0.
void wellenUebersicht (const juce::AudioBuffer<float>& puffer, int spalten, std::vector<float>& minima,
                       std::vector<float>& maxima);

// Builds the record and publishes it into voice slot `slot` (clamped to 0..7); an empty source
// empties the slot.
void baueSampleDaten (SampleStimmen& stimmen, int slot, const juce::AudioBuffer<float>& quelle, double rate,
                      const juce::String& name, const juce::String& pfad, float verstaerkung);

// Blend tracks from up to five sources (null leaves a track out), each delayed by its offset in
// ms (0..500) and scaled to an active loudness of 1.
std::shared_ptr<const BlendSpuren> baueBlendSpuren (const std::array<const juce::AudioBuffer<float>*, 5>& quellen,
                                                    double rate, const std::array<float, 5>& versatzMs);

// Eight slice starts at multiples of an eighth of the length, without repeats; empty for a
// length below 1.
std::shared_ptr<const SliceSatz> baueSliceSatz (int laenge);
} // namespace kvo

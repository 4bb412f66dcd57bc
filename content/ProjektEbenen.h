// Levels of a host project that no preset file holds: one audio file per distinct sound in the
// data root's "Projekt-Ebenen", named after its content so a second save finds the first file.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kvo::preset
{
// wurzelOrdner() / "Projekt-Ebenen" (not created here).
juce::File projektEbenenOrdner();

// "Ebene_" + checksum in lower-case hex + "_" + samples per channel + "_" + the rate rounded +
// ".flac" when the audio is exact in 24 bits at that rate, else ".wav".
juce::String projektEbenenName (const juce::AudioBuffer<float>& audio, double rate, std::uint32_t pruefwert);

// Stores the audio in `ordner` (created when missing) and returns the file's full path, or an
// empty text when nothing could be stored. `pruefwert` always receives audioPruefwert of the
// audio. A file of that name is reused only when its audio has the same checksum; otherwise it
// is written again, through a temporary file beside it. All writes of the process take turns.
juce::String projektEbeneSpeichern (const juce::File& ordner, const juce::AudioBuffer<float>& audio, double rate,
                                    std::uint32_t& pruefwert);
} // namespace kvo::preset

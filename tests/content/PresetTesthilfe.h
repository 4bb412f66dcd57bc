// A bare processor with the instrument's 81 parameters, and small layers for preset files.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetInhalt.h"
#include "processor/PluginProcessor.h"
#include "support/LeererProzessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace testhilfe
{
class ParameterProzessor : public LeererProzessor
{
public:
    juce::AudioProcessorValueTreeState zustand { *this, nullptr, "TESSEL", TesselAudioProcessor::erstelleParameterLayout() };
};

// A buffer as layers share it.
inline kvo::preset::Ton ton (juce::AudioBuffer<float> b) { return std::make_shared<const juce::AudioBuffer<float>> (std::move (b)); }

// Audio on the 24-bit grid (FLAC) from a seed; with `krumm` one sample off the grid (WAV).
inline juce::AudioBuffer<float> ebenenTon (std::uint32_t saat, int kanaele = 2, int laenge = 9600, bool krumm = false)
{
    juce::AudioBuffer<float> b (kanaele, laenge);
    juce::Random zufall ((juce::int64) saat);
    for (int k = 0; k < kanaele; ++k)
        for (int i = 0; i < laenge; ++i)
            b.setSample (k, i, (float) (zufall.nextInt (2000001) - 1000000) / 8388608.0f);
    if (krumm)
        b.setSample (0, 0, 0.1f);
    return b;
}

inline kvo::preset::EbeneAudio ebene (const char* role, int level, std::uint32_t saat, int track = -1, bool krumm = false)
{
    kvo::preset::EbeneAudio e;
    e.role = role;
    e.level = level;
    e.seed = saat;
    e.proposal = level % 4;
    e.track = track;
    e.audio = ton (ebenenTon (saat, 2, 9600, krumm));
    return e;
}
} // namespace testhilfe

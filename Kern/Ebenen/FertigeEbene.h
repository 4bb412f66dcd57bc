// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

#include "Kern/Ebenen/EbenenErgebnis.h"
#include "Kern/Ebenen/KopieUrteil.h"
#include "Kern/Rezept/EbenenPlan.h"

namespace kvo::rek
{
/** One finished layer variant: its plan, the mixed layer, the audio of every copy, the copies
    chosen as parents, the per-copy verdicts and the quality result. Copies are deep; a move
    takes over buffers and lists and leaves the source with empty ones. Once finished, a layer
    is shared as std::shared_ptr<const FertigeEbene> and never changed in place. */
struct FertigeEbene
{
    EbenenPlan plan;
    juce::AudioBuffer<float> klang;                 // stereo, one layer length
    std::vector<juce::AudioBuffer<float>> teile;    // index = copy index; empty where a copy gave nothing
    std::vector<std::int32_t> eltern;               // copies that become parents of the next level
    std::vector<KopieUrteil> urteile;               // index = copy index
    EbenenErgebnis ergebnis;
    bool gerettet = false;                          // the rescued version replaced the first computation
    juce::var messbericht;                          // report against the mode targets; void until measured.
                                                    // Copies share it: never change it once published.
};
} // namespace kvo::rek

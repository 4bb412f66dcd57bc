// The analysed source of a calculation.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace tvn
{
/** The one-shots and the sound a calculation starts from. Shared as std::shared_ptr<const Quelle>
    and never changed once built, so every thread may read it. */
struct Quelle
{
    std::vector<juce::AudioBuffer<float>> oneShots;
    juce::AudioBuffer<float> klang;             // the source sound, at rate
    int id = 0;                                 // from the dive's source counter
    double rate = 48000.0;
    bool ausKlang = false;                      // built from a level's sound, not from the one-shot slots
    std::vector<std::uint32_t> kennungListe;    // one file identity per one-shot, normally

    /** The identity list when it holds exactly one entry per one-shot (and there is at least one
        one-shot); otherwise null, and the planner gets none. */
    const std::vector<std::uint32_t>* kennungen() const noexcept
    {
        return ! oneShots.empty() && kennungListe.size() == oneShots.size() ? &kennungListe : nullptr;
    }
};
} // namespace tvn

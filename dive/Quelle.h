// The analysed source of a calculation.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Kern/Ebenen/QuellenSicht.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tvn
{
/** A sound shared by the records that hold it; never changed once made. */
using Klang = kvo::rek::GeteilterPuffer;

/** A shared sound made from a buffer: the buffer is copied only when it comes as an lvalue. */
inline Klang alsKlang (juce::AudioBuffer<float> puffer)
{
    return std::make_shared<const juce::AudioBuffer<float>> (std::move (puffer));
}

/** One empty sound for every record that has none yet. */
inline const Klang& leererKlang()
{
    static const Klang leer = std::make_shared<const juce::AudioBuffer<float>>();
    return leer;
}

/** The one-shots and the sound a calculation starts from. Shared as std::shared_ptr<const Quelle>
    and never changed once built, so every thread may read it. Its audio is shared too: copying a
    source, or a job taking its one-shots, copies no samples. */
struct Quelle
{
    std::vector<Klang> oneShots;                // never null once built
    Klang klang = leererKlang();               // the source sound, at rate; empty: none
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

    /** The source sound; an empty buffer when there is none. */
    const juce::AudioBuffer<float>& klangPuffer() const noexcept
    {
        return klang != nullptr ? *klang : kvo::rek::leererPuffer();
    }
};
} // namespace tvn

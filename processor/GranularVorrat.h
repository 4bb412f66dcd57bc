// VORNA! - a new granular source written off the message thread: a copy of the engine's pyramid,
// written where the level is made and swapped in at the hand-over.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Granular.h"

#include <cstdint>
#include <memory>
#include <mutex>

class Audioseite;

/** Shared by the audio side and the jobs that copy its granular pyramid, so that a job ending
    after the audio side has gone finds nothing to copy. Its lock also keeps the message thread's
    writes of the engine's pyramid and a copy apart; the audio thread never takes it. */
class GranularVorrat
{
public:
    /** A copy of the engine's pyramid with a source written into it, and the pyramid's count when
        it was copied: current while the engine's count is still that. */
    struct Kopie
    {
        std::shared_ptr<Granular::Pyramide> pyramide;
        std::uint32_t stand = 0;
    };

    /** The engine's pyramid with `eingang` written into it; empty once the audio side is gone.
        Any thread but the audio thread; the writing happens outside the lock. */
    Kopie beschreiben (const juce::AudioBuffer<float>& eingang);
    /** A swapped-out pyramid for the next copy, so its memory is reused instead of freed. */
    void zurueckgeben (std::shared_ptr<Granular::Pyramide> p);

private:
    friend class Audioseite;
    std::mutex sperre;
    Audioseite* seite = nullptr;
    std::shared_ptr<Granular::Pyramide> frei;
};

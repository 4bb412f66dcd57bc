// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Rezept/KopieRezept.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <span>

// Amplitude and filter modulations of one copy: step gate, pump and movement. All work in place.
namespace kvo::rek
{
/** Moving average of w values (w > 1) over the curve, in place; the window of value k starts at
    k - w/2, and indices outside the curve read as its first or last value. */
void glaetteHuelle (std::span<float> kurve, int w);

namespace wz
{
    /** Step gate: step k of schrittS seconds (at least 2 samples) has gain stufen[k mod zahl]
        (zahl held to the gains given; a gain that is not finite counts as 0); the edges are
        ramps of rampeMs centred on the boundaries. Nothing below 8 samples, without steps or
        at steps of at most 1e-4 s. Draws nothing. */
    void gate (juce::AudioBuffer<float>& puffer, double schrittS, std::span<const float> stufen, int zahl,
               double rampeMs, double rate);

    /** Ducking: every cycle of zyklusS starts with a linear fall to 1 - tiefe over abfallMs and
        recovers with the time constant erholAnteil * zyklusS; 4 ms smoothing. tiefe is held to
        at most 1; nothing below 64 samples, below depth 0.001 or at cycles of at most 1e-4 s.
        Draws nothing. */
    void pumpen (juce::AudioBuffer<float>& puffer, double zyklusS, double tiefe, double erholAnteil,
                 double abfallMs, double rate);

    /** Sweeping low-pass (lfoAn), wandering pan (panAn) and tremolo (tremAn) on the first two
        channels; a mono buffer never pans. Depths that are not finite count as 0.

        Draws: the float ziehe, 3 whenever any of the three is on (the phases of sweep, pan and
        tremolo in this order, also for the parts that are off), none when all are off. */
    void bewegung (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, std::uint32_t& zustand,
                   double rate);
} // namespace wz
} // namespace kvo::rek

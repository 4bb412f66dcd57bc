// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <span>

// Glitch events of one copy. Every event works in place and keeps the buffer's length.
//
// Draws: the float ziehe of the planner's generator (not the chop's double form: a truncated
// index trunc(k * u) can differ between the two). The counts are stated per event below; a
// rejected event keeps its draws.
namespace kvo::rek::wz
{
/** Up to two events (glitchZahl held to 0..2) of the kinds in glitchArt, starting at the share
    glitchStart of the sounding end; an event that leaves less than glitchMindestRest of the
    RMS is taken back. Draws nothing for a buffer shorter than 0.2 s, otherwise the sum of its
    events. */
void glitch (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
             std::uint32_t& zustand, double rate);

/** A fragment from start repeated 2..24 times at a rising pitch and a growing or shrinking
    length; the rest of the copy moves back. Draws 4. */
void wirbel (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
             double rate);

/** The tape slows to a halt from start (moved late enough to leave at most glitchStoppRest
    silent), then silence. Draws 1. */
void bandstopp (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
                double rate);

/** The tape runs up from standstill at start. Draws 1. */
void bandstart (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
                double rate);

/** 1..8 short snippets before the sounding end play backwards in place. Draws 1 + 2 per
    snippet, skipped snippets included. */
void rueckschnipsel (juce::AudioBuffer<float>& puffer, int ende, const MotorWerte& werte, std::uint32_t& zustand,
                     double rate);

/** A range from start cut into up to 64 pieces, each at a random transposition. Draws 1 + 2 per
    piece. */
void tonsprung (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
                double rate);

/** Joins the parts in order (channel c of the result from the part's channel c or its last),
    fits the result to laenge with a 64-sample fade at a cut, and makes ziel that result with its
    own channel count. */
void verketten (juce::AudioBuffer<float>& ziel, int laenge, std::span<const juce::AudioBuffer<float>> teile);
} // namespace kvo::rek::wz

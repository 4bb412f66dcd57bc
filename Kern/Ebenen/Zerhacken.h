// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <span>

// The chop stage of the copy chain and the variable-speed reader it shares with the glitch events.
namespace kvo::rek
{
/** Cuts the buffer into slices of scheibeMs on the grid and rebuilds it slice by slice: slice 0
    stays first; later slices may be dropped (wegChance), stuttered (stotterChance, wdhMin..wdhMax
    repeats held to 1..8, each repeat shortened by rolle down to rolleMinMs), reversed, jumped an
    octave up or down, and shuffled (the last three only with an ordnungsSaat other than 0); then
    luecken counts extra gaps. Same length and channels; nothing below two slices.

    Draws: the double form of the copy's mulberry32 step (not the float ziehe: the chop compares
    and truncates the unrounded value). From zustand, for every slice after the first that is
    reached while the output still has room: 1 when dropped, 2 when kept, 3 when stuttered; then
    1 per extra-gap attempt, the attempt that finds no room included. Nothing when the buffer is
    shorter than two slices. The rearrangement decisions draw from a local generator started at
    ordnungsSaat and leave zustand alone. */
void zerhacke (juce::AudioBuffer<float>& puffer, float scheibeMs, float wegChance, float stotterChance, int wdhMin,
               int wdhMax, int luecken, float schnittBlendeMs, float stotterBlendeMs, double rate,
               std::uint32_t& zustand, std::uint32_t ordnungsSaat, float umstellChance, float rueckChance,
               float sprungChance, float rolle, float rolleMinMs);

/** Reads quelle from sample start, advancing the read position by tempi[j] after output sample j,
    with linear interpolation; positions outside the source (or not finite) read as silence.
    ziel (not quelle itself) becomes max(tempi.size(), 1) samples long and keeps its channel
    count (at least 1); its channel c reads source channel min(c, last). Draws nothing. */
void leseMitTempo (const juce::AudioBuffer<float>& quelle, int start, std::span<const float> tempi,
                   juce::AudioBuffer<float>& ziel);

/** The same at one constant speed for anzahl output samples. */
void leseMitTempo (const juce::AudioBuffer<float>& quelle, int start, float tempo, int anzahl,
                   juce::AudioBuffer<float>& ziel);
} // namespace kvo::rek

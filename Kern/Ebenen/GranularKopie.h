// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** The granular copy of the wolke, gran_delay and knackig tasks: the source (at most 7.5 s,
    trimmed to its audible part when the recipe's granAktivAn is on) becomes the grain history of
    a private Granular engine set from the copy's grain fields, which renders all of aus (sized by
    the caller; its channels take the engine's left and right, further ones the right). The grain
    seeds are ebenenSaat and granularSaat, so a copy renders the same on every run. aus stays
    silent for a history under 64 samples or a rate outside 1 Hz..1 MHz. Without werte neither
    the audible trim nor the window form and unison settings apply. Draws nothing from the copy
    generator. Allocates the engine (about 6 MB at 48 kHz) and frees it before returning. */
void granularKopie (const Rechenkontext& kontext, const juce::AudioBuffer<float>& quelle, const KopieRezept& rezept,
                    std::uint32_t ebenenSaat, std::uint32_t granularSaat, int note, juce::AudioBuffer<float>& aus,
                    const MotorWerte* werte);

namespace wz
{
    /** Samples of the source that become the grain history: its length less 8, at most 7.5 s,
        with the audible trim when werte asks for it; below 64 the copy is silent. */
    int granularVerlauf (const juce::AudioBuffer<float>& quelle, const MotorWerte* werte, double rate);
} // namespace wz
} // namespace kvo::rek

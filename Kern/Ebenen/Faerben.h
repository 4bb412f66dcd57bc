// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

#include "Kern/Effekte/SaettigerStufe.h"
#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

// The colouring blocks of a copy, above all of the anchor that carries a layer's fundamental.
namespace kvo::rek::wz
{
/** Entries of KopieRezept::faerbung. */
namespace faerbBlock
{
    inline constexpr int filter = 0, wow = 1, saettigung = 2, oktave = 3, huelle = 4, delay = 5;
}

/** Runs the copy's colouring blocks in the order filter, octave, envelope, delay, saturation
    and wow, all scaled by faerbStaerke (held to at most 1000). Draws (float ziehe) from the
    copy generator, per block that faerbung switches on:
        filter 2, octave 2, envelope 2, delay 3,
        saturation or wow: 1 for the saturation type (0 when no type weight is above 0),
        then saturation 1 and wow 2;
    the draws happen also when saettStummAn or wowSaettTrennenAn silence what they chose.
    faerbStaerke 0 or less (or NaN) changes nothing and draws nothing. The delay block lengthens
    the buffer by its echo tail. Allocates (octave layer, echo, one saturation stage). */
void faerben (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
              std::uint32_t& zustand, double rate);

/** Low-pass corner of the filter block from its two draws: (900 + 1300 u1) / 2^((u2 + 1.2) *
    staerke / 2), at least 120 Hz. Draws nothing. */
float faerbTiefpassHz (float u1, float u2, float staerke) noexcept;

/** Settings of the saturation stage for a copy with the saturation or the wow block. Draws 1
    for the type (0 when no type weight is above 0), 1 when faerbung has saturation, 2 when it
    has wow. */
SaettigerStufe::Einstellungen faerbSaettigung (const KopieRezept& rezept, const MotorWerte& werte, float staerke,
                                              std::uint32_t& zustand) noexcept;
} // namespace kvo::rek::wz

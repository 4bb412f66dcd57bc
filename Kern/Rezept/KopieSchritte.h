// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

// Small steps that set one group of a copy's fields. Every helper draws from the planner's
// shared generator; the draw counts stated below are part of the planner's behaviour.
namespace kvo::rek
{
/** Colouring of a copy: its strength and one to three distinct colouring blocks, more likely
    with a larger spread (the layer's spielraum). Draws 2 for the block count, then 1 per block
    set while some block still has weight. */
void waehleFaerbung (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, float spielraum) noexcept;

/** Makes a copy short: cut point and fade-out. Draws 2. */
void setzeKurzSchnitt (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept;

/** Switches a copy's delay on with feedback and mix from the given ranges; with echoFilter also
    a low-pass in the echoes. Draws 2, or 3 with the echo filter. */
void setzeDelay (std::uint32_t& zustand, KopieRezept& kopie, float fbMin, float fbMax, float mixMin,
                 float mixMax, bool pingPong, bool echoFilter) noexcept;

/** Filter sweep, pan wander and tremolo, each on with its chance. Draws 3. */
void wuerfleSchalter (std::uint32_t& zustand, KopieRezept& kopie, float lfoChance, float panChance,
                      float tremChance) noexcept;

/** The 16-step gate pattern of a rhythmic copy, its step on the tempo's grid. Step 0 is always
    open and at least four steps are. Draws 18, plus 1 per open step among 1..15 (accent chance)
    and 1 more for each accent that hits, plus 14 when fewer than four steps came up open. */
void baueGateMuster (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, double bpm) noexcept;
} // namespace kvo::rek

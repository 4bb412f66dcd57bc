// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// Copy roles: which copy of a layer carries the attack, the body and the tail in time, and which
// carries the low body, the middle, the height or the air in frequency, with the band each
// frequency role gives its copy. Every helper draws from the planner's shared generator; the
// draw counts stated below are part of the planner's behaviour.
namespace kvo::rek
{
/** Role kinds of setzeFrequenzRolle; kinds outside 1..6 act as koerper. */
struct RollenArt
{
    static constexpr int koerper = 0;          // body, frequency role Koerper
    static constexpr int bass = 1;             // bass copy, frequency role Koerper
    static constexpr int mitte = 2;            // frequency role Mitte
    static constexpr int hoehe = 3;            // frequency role Hoehe
    static constexpr int luft = 4;             // frequency role Luft
    static constexpr int hoeheZumGrundton = 5; // Hoehe, placed from the root and the copy's octave
    static constexpr int voll = 6;             // nearly full range, frequency role voll
};

/** Time roles of all copies: anchors are the body, one copy the attack (1 draw to pick it and 2
    for its lengths, none without a candidate), one the tail (the same), and the first normal
    copy left the body. */
void verteileZeitRollen (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan) noexcept;

/** Makes a copy a long tail with a feedback delay. Draws 4. */
void machFahne (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept;

/** Frequency roles of all copies, then every copy's band (setzeFrequenzRolle) and the role
    summary in the plan head. Draws: 1 per anchor, attack copy and tail copy; 1 or 2 for the body
    when no anchor took it and a candidate exists; 1 per copy still without a role; then the
    band draws of each copy. */
void verteileFrequenzRollen (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, float grundHz);

/** Sets the frequency role of one copy for a role kind and its band from the plan's split
    frequencies (trennTief, trennHoch) and the root; keeps the filter sweep above the band when it
    is on. Draws 3 for koerper and bass, 1 for luft, 2 for the others. */
void setzeFrequenzRolle (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan,
                         KopieRezept& kopie, int art, float grundHz) noexcept;
} // namespace kvo::rek

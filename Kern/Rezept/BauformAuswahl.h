// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// Which build form or forms a layer uses, how many copies each contributes and how many granular
// layers it gets. Everything draws from the generator handed in; the draw counts stated below are
// part of the planner's behaviour.
namespace kvo::rek
{
/** Family of a build form (index clamped to 0..7): forms of one family sound alike, a jump
    leaves the family. */
int bauformFamilie (int form) noexcept;

/** Weight of build form 0..7 for a layer of the given mode (0..5; anything else applies no mode
    factor). Never negative; NaN counts as 0. Draws nothing. */
float bauformGewicht (const MotorWerte& werte, int form, int modus) noexcept;

/** Weighted pick among the allowed forms. Returns -1 without drawing when no allowed form has
    weight; otherwise draws 1 and returns the form, or -1 when rounding lets none be taken. */
int waehleBauformAus (const MotorWerte& werte, std::uint32_t& zustand,
                      const std::array<bool, anzahlBauformen>& erlaubt, int modus) noexcept;

/** Fills bfKopien and kopienZahl for the forms in bfArt/bfTeile. Draws one per form in use. */
void verteileSchichten (const MotorWerte& werte, std::uint32_t& zustand, BauformWahl& wahl) noexcept;

/** Fills granularZahl (0..2) and granularP. Draws nothing when no form of the layer has a
    granular factor above 0; otherwise 1, and one more when the first hits and FLAECHE or
    KLASSISCH is among the forms. */
void waehleGranularAnteil (const MotorWerte& werte, std::uint32_t& zustand, BauformWahl& wahl,
                           int ebene, int modus) noexcept;

/** The build-form choice of a layer. eltern is the parent layer's plan or nullptr; bit i of
    ausschluss asks to avoid form i (ignored when it would leave no weighted form). Draws: 1 for
    the parent decision when there is a parent; the picks (see waehleBauformAus, a fallback pick
    only with an active exclusion); 1 to keep a parent's mix when it has two forms; 1 for the
    mixing chance unless a kept mix skips it; then verteileSchichten and waehleGranularAnteil. */
BauformWahl waehleBauformen (const MotorWerte& werte, std::uint32_t& zustand, int ebene,
                             const EbenenPlan* eltern, int modus, std::uint32_t ausschluss) noexcept;
} // namespace kvo::rek

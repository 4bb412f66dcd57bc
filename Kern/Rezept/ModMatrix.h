// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// The modulation matrix: a few connections of the recipe's matrix table let one parameter of a
// copy drive a parameter of the layer's copies, and eight accumulators that a layer inherits from
// its parent let that pull build up over the dive. Also the automation lanes of a copy.
namespace kvo::rek
{
inline constexpr int anzahlMatrixQuellen = 15; // source kinds 0..14 of zielWert
inline constexpr int anzahlMatrixZiele = 18;   // target kinds 0..17 of kornWert

/** One parameter of kopie as a number 0..1 (source kind 1..14; any other kind reads the level's
    depth). Draws nothing. */
float zielWert (const MotorWerte& werte, const KopieRezept& kopie, int art, int ebene) noexcept;

/** Moves parameter art (0..17; others change nothing) of kopie toward position x (held within
    0..1) of its range by gewicht (at most 1; at or below 0 nothing changes). The slice grid
    (kind 10) is set outright, and only with a weight of at least 0.5. Draws nothing. */
void kornWert (const MotorWerte& werte, KopieRezept& kopie, int art, float x, float gewicht) noexcept;

/** Plugs in the connections of the plan's level block (one matrix stream per connection, never
    the main generator), moves the accumulators and writes the targets of every copy. Nothing
    when the matrix is off, its strength is not above 0 or the plan has no copies. */
void planeMatrix (const MotorWerte& werte, std::uint32_t saat, EbenenPlan& plan) noexcept;

/** Rolls one automation lane: target among the first zielZahl targets, form, depth, waves and
    steps from the recipe's lane ranges. Draws 5. */
void waehleAutomation (int zielZahl, std::uint32_t& zustand, const MotorWerte& werte, int& ziel, int& form,
                       float& tiefe, float& wellen, int& stufen) noexcept;
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// The planner entry: rolls one layer variant from the recipe, the order's seed, the level and
// the proposal number. A pure function of its inputs: it keeps no state, takes no lock and draws
// every decision from generators seeded by hashing seed, level and (for the main stream only)
// the proposal, so the same inputs give the same plan on every thread and machine.
namespace kvo::rek
{
/** One layer variant.

    ebene below 1 counts as 1; eltern is the parent layer's plan (nullptr: none); platzZahl the
    one-shot slots the copies may read; tempo in beats per minute; elternIds the parts of the
    parent layer (copied into the plan); grundHz the root; frischZahl and zwangsPlatz (-1 none)
    go to the source choice; platzKennungen holds the identity of the one-shot in each slot
    (empty: none, then quelleKennung keeps its default; a copy whose slot lies beyond the list
    keeps it too); ausschluss bit i asks to avoid build form i.

    The plan always holds one to six copies, each with the plan's tempo. */
EbenenPlan planeEbene (const MotorWerte& werte, std::uint32_t saat, int ebene, const EbenenPlan* eltern,
                       int vorschlag, int platzZahl, double tempo, std::span<const int> elternIds, float grundHz,
                       int frischZahl, std::span<const std::uint32_t> platzKennungen, std::uint32_t ausschluss,
                       int zwangsPlatz);

/** Octave guard: while the loudest copy (the first of equals) sits more than tonlageMaxHalbton
    semitones above the root, the whole layer drops an octave, at most tonlageMaxSchritte times.
    Nothing when tonlageWacheAn is not above 0.5. Draws nothing. */
void tonlageBewachen (const MotorWerte& werte, EbenenPlan& plan) noexcept;

/** When the loudest copy sits above the root, it trades its level with the lowest copy. Nothing
    when tonlageFundamentAn is not above 0.5 or with fewer than two copies. Draws nothing. */
void tiefsteTraegt (const MotorWerte& werte, EbenenPlan& plan) noexcept;
} // namespace kvo::rek

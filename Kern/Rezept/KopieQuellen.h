// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// Copy sources: which copies of a layer read a fresh one-shot slot and which read a copy of the
// parent layer, and which slots each copy descends from. Both helpers draw from the planner's
// shared generator; the draw counts stated below are part of the planner's behaviour.
namespace kvo::rek
{
/** The origin bit of a slot: bit i for slot i, slots above 31 share bit 31, a negative slot
    counts as slot 0. */
std::uint32_t herkunftsBit (int platz) noexcept;

/** Points a copy at a one-shot slot (quelle 0, no parent copy, origin = the slot's bit). The slot
    is drawn among platzZahl when that is 2 or more (1 draw, also when a slot is forced), else 0.
    zwangsPlatz >= 0 with platzZahl above 1 replaces the drawn slot (held below platzZahl). */
void nimmOriginal (KopieRezept& kopie, int platzZahl, std::uint32_t& zustand, int zwangsPlatz) noexcept;

/** Decides for every copy of the plan whether it reads a slot or a parent copy, which one, and
    its origin bits (quelle, quellePlatz, elternteil, herkunft; nothing else changes).
    elternIds are the parent copies that may be read (empty, like level 1, means none);
    frischZahl asks for at least that many slot copies; eltern (may be null) only lends the
    origin bits of the parent copies; zwangsPlatz is -1 for none.
    Draws (n copies, s = 1 when platzZahl >= 2, else 0):
    - without a parent to read: s per copy;
    - one copy: 1, then s when it reads a slot, else 1 for the parent copy;
    - several copies: 1 for the count; with k >= 1 fresh copies wanted 1 or 2 for the first
      (2 when an anchor exists and the anchor chance misses), then 1 per further pick until k
      are chosen or a pick repeats; s per fresh copy; m - 1 for the shuffle of the m parent
      readers (none for m <= 1). The missing-one-shot pass draws nothing. */
void verteileQuellen (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, int ebene,
                      int platzZahl, std::span<const int> elternIds, int frischZahl, const EbenenPlan* eltern,
                      int zwangsPlatz);
} // namespace kvo::rek

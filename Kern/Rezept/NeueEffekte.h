// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// The five new effects (EAR CANDY, ENSEMBLE, FILTER, PUMPEN, KREUZEN) that a layer may put on
// some of its copies: which copies get which effect, and the settings of each. Draws come from the
// planner's shared generator; the draw counts stated below are part of the planner's behaviour.
namespace kvo::rek
{
/** Working state of one distribution: the plan, the generator and the values that every effect
    setting reads. zaehler holds one count per copy of the effects placed in this distribution. */
struct EffektVerteilung
{
    const MotorWerte& werte;
    std::uint32_t& zustand;
    EbenenPlan& plan;
    std::vector<int>& zaehler;
    int& ebenenZahl;        // effects placed in the layer so far
    float schlagMs;         // beat length
    float extrem;
    float grundHz;          // root, held within 20..2000 Hz
    int platzZahl;          // one-shot slots the copies may read
};

/** Indexes (in list order, below kopienZahl and the plan's copy count) of the copies that may
    still take an effect: not in time role 1 (attack) and with fewer than grenze effects placed.
    Draws nothing. */
std::vector<int> effektKandidaten (int kopienZahl, const EbenenPlan& plan, const std::vector<int>& zaehler,
                                   int grenze);

/** Switches effect 0..4 on for copy kopie, counts it in the layer and the copy, and rolls its
    settings. Draws: EAR CANDY 4, ENSEMBLE 4, FILTER 7, PUMPEN 2, KREUZEN 1 with at most one slot,
    else 2. */
void setzeNeuenEffekt (EffektVerteilung& lauf, int effekt, int kopie) noexcept;

/** Puts new effects on the plan's copies by level, mode, STRANGE and genes, within the layer and
    per-copy limits of the level. tempo in beats per minute (below 20 counts as 20), grundHz the
    root. Draws, per effect and pass whose chance is above 0: 1 for the chance and, when it hits
    and a candidate is left, 1 for the copy and the draws of setzeNeuenEffekt. The second pass at
    half chance runs from fxZweiterWurfAbX on; everything stops once the layer limit is reached. */
void verteileNeueEffekte (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, double tempo,
                          float grundHz, int platzZahl);
} // namespace kvo::rek

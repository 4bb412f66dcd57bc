// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// The general rolls that give the copies of a layer their character beyond their task: octave
// and delay ingredients, movement, shapes, lengths, delay timing on the beat, onset offsets and
// the register carried over from the parent. Every step but registerNachfuehren draws from the
// planner's shared generator; the draw counts stated below are part of the planner's behaviour.
// The steps on a plan work on its copy list and never add or remove copies.
namespace kvo::rek
{
/** Octave and delay ingredients of one copy, for a layer of the given spread and mode (modusNr).
    Draws 1 for the octave chance (+1 when it hits), 1 for the delay chance, and 5 more when the
    delay is on: 2 to 8 in all. */
void zutatenWuerfeln (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, float spielraum,
                      int modus) noexcept;

/** Filter sweep, pan wander, tremolo and (not for the anchor) octave jump of one copy. Draws 1
    per switch, then 3 for a sweep, 2 for a pan wander, 2 for a tremolo, 1 for an octave jump:
    an anchor 3 to 10, any other copy 4 to 12. */
void bewegungWuerfeln (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept;

/** Reverse, stretch and chop of the layer's copies (not the anchors nor the attack copy): a
    shuffle of the e eligible copies (e - 1 draws), up to three guaranteed shapes (2 per stretch,
    1 per chop), then per eligible copy 1 draw for each shape it lacks, plus the roll of a shape
    that hits (2 for a stretch, 1 for a chop). No eligible copy: no draw. */
void formenWuerfeln (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, int modus) noexcept;

/** Makes sure some copy has length kind art (0 kurz, 1 normal, 2 lang), changing at most one copy
    and never the copy gemerkt (index, -1 none), which then becomes the copy changed. Draws
    nothing. */
void sichereLaengenArt (EbenenPlan& plan, int art, int& gemerkt) noexcept;

/** Length kinds of the copies: 1 draw per copy, the time roles' lengths, at least one short and
    one long copy, then 2 draws per short copy for its cut. */
void laengenWuerfeln (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan) noexcept;

/** Delay timing on the beat: tails get a delay, attack copies lose theirs, each delayed copy a
    note value no other copy of the layer has (delayMs from the tempo, below 20 bpm as 20), and
    perhaps one a heavy delay. Draws 1 for the heavy-delay chance (+1 for its copy when it hits
    and a copy has its delay on), 2 per tail, 1 to 10 per delayed copy for its note value (10
    when all seven values are taken; it then loses its delay), 2 for the heavy delay. */
void delaysVerteilen (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, double bpm) noexcept;

/** Onset offsets of the copies: 1 draw for a far copy (+1 to pick it when it hits), then per roll
    1 draw for the anchor and the far copy, 2 for every other copy. Evenly spread onsets of three
    or more copies (they would sound like an arpeggio) are rolled again, at most 10 rolls in all. */
void versatzWuerfeln (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, float spielraum) noexcept;

/** Register, tuning and gene stand of every copy, carried over from the parent copy it reads
    (eltern may be null). Keeps the register within registerSpanne by flipping or dropping the
    octave ingredient. Draws nothing. */
void registerNachfuehren (const MotorWerte& werte, EbenenPlan& plan, const EbenenPlan* eltern) noexcept;
} // namespace kvo::rek

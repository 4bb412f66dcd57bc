// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// Copy tasks: which task each copy of a layer gets, how a copy is dressed for its task, and the
// glitch building blocks of glitch copies. Every helper draws from the planner's shared
// generator; the draw counts stated below are part of the planner's behaviour.
namespace kvo::rek
{
/** True for the granular tasks wolke, gran_delay and knackig. */
constexpr bool istGranularAufgabe (int aufgabe) noexcept { return aufgabe == 3 || aufgabe == 5 || aufgabe == 6; }

/** Granular task of a chorus voice: wolke (3), gran_delay (5) or knackig (6). Draws nothing when
    granVielfaltAn is off (always wolke), else 1. */
int waehleKornAufgabe (const MotorWerte& werte, std::uint32_t& zustand) noexcept;

/** Gives every copy of the plan its task: inherited from the parent (nullptr: none) where
    allowed, drawn by the task weights otherwise, granular copies held to kappe (above 4 counts
    as 4; only the last-resort draw, when nothing else is left, may pass it, and never a kappe of
    0), doubles re-drawn, one granular copy forced when granularErzwingen is set and none came up,
    and glitch blocks for glitch copies without any. Draws: 2 per copy that draws its task; 1 per
    double that finds another task; 1 or 2 for a forced granular copy; waehleGlitch per glitch
    copy without blocks. */
void verteileAufgaben (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan,
                       const EbenenPlan* eltern, int kappe, bool granularErzwingen) noexcept;

/** Dresses a copy for its task (set the task first): level, high-pass, low-pass and attack from
    the task row (4 draws); for granular tasks also the grain character (wunsch 0..4, above 4 as
    4, or -1 to derive it from the task: 1 draw for wolke and gran_delay) and all grain values
    (6 draws, 1 for the window form when it is drawn and some form is allowed, 1 for the note,
    1 or 2 for the reverse share, 1 for the level compensation). */
void kleideKopie (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, int charakterWunsch) noexcept;

/** The glitch blocks of a glitch copy: the first kind (1 draw, none when no kind has weight),
    the start share (1 draw), the second-block chance (1 draw) and, when it hits,
    waehleZweitenGlitch. */
void waehleGlitch (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept;

/** A second glitch kind that differs from the first (Bandstopp and Bandstart exclude each
    other): 1 draw, none when no candidate has weight (then Wirbel). */
int waehleZweitenGlitch (const MotorWerte& werte, std::uint32_t& zustand, int ersteArt) noexcept;
} // namespace kvo::rek

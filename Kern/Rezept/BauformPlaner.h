// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// The build-form planners: one per build form, each turning a requested copy count n (1..6) and
// granular count g (0..2) into part recipes appended to liste. The layer plan is read only (its
// mode, split frequencies and head values); the root is used as given. All of them draw from the
// planner's main generator in a fixed order, so the draws below are part of the behaviour.
//
// Every new copy costs: kleideKopie (4 draws for a task without grains, more for a granular one),
// then bewegungWuerfeln (3..12 draws). A role costs setzeFrequenzRolle's draws (3 for the body
// and bass kinds, 1 for air, 2 for the others), a colouring waehleFaerbung's, a switch triple 3.
// The draws each planner adds of its own are listed at it.
namespace kvo::rek
{
/** SOLO: an anchor (3 draws, 2 more for a short cut, 1 + 2 for a delay, 1 + colouring) and, when
    n >= 2 or g > 0, one second layer: granular knackig (1 draw) or a weighted attack, octave or
    stutter layer (1 for the pick, 3, 3 or 3 of its own), then 2 for onset and pan. */
void planeSolo (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                float grundHz, float spielraum, std::vector<KopieRezept>& liste);

/** CHOR: n detuned anchor voices (2 for the detunes; per voice 5, +1 for a stretch, 3 switch
    draws, 1 for the wow colouring); with n >= 2 three extras on single voices (1 each, +1 or +1+1
    and the delay when they hit) and, with g > 0, one granular voice in place of another (3 or 4
    draws and the granular task pick). One voice makes no extra draws. */
void planeChor (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                float grundHz, float spielraum, std::vector<KopieRezept>& liste);

/** RHYTHMUS: up to four layers around a gated, long anchor (1 delay draw, +2 when on, always
    coloured); a stutter layer (3 draws, +2 for a delay, the gate pattern when drawn); then a
    granular, rueck_delay or gated octave layer (1); then a chopped anchor or octave layer (2);
    finally 1 onset draw per layer on a fixed grid, the anchor set back to 0 ms. */
void planeRhythmus (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                    float grundHz, float spielraum, double bpm, std::vector<KopieRezept>& liste);

/** BASS+GLOCKE: a bass anchor (2 draws, colouring when drawn), a bell (granular, or an anchor
    with a bell partial: 4 draws, +2 for a delay; then 3 for level, onset and pan) and, for n >= 3,
    a tail (machFahne, 1 draw). */
void planeBassGlocke (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                      float grundHz, float spielraum, std::vector<KopieRezept>& liste);

/** FLAECHE: a stretched slow anchor (3 draws, colouring when drawn) and n - 1 layers, the first
    min(n - 1, g) granular; each layer 1 for its kind, the granular task pick or a stretch, 2 for
    attack and length (+4 as a tail), 1 for a delay (+3 when on), 2 for onset and role, 3 switch
    draws; then 1 or 2 for a pure tail. */
void planeFlaeche (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                   float grundHz, float spielraum, std::vector<KopieRezept>& liste);

/** GLITCH: an anchor (coloured, 1 delay draw, +2), a glitch copy (2 draws, GLITCH chop in GLITCH
    mode), for n >= 3 a granular, second glitch or stutter copy (1 or 2 draws, 1 for its role),
    for n >= 4 (always in GLITCH mode) a chopped anchor or octave copy (3 draws), then 1 onset
    draw per copy after the first. The GLITCH chop draws 1 for its raster. */
void planeGlitch (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                  float grundHz, float spielraum, std::vector<KopieRezept>& liste);

/** OHNE GRANULAR (ohneGranular set) and KLASSISCH: max(n, 1) copies rolled through the general
    steps on a scratch plan: tasks (parent plan eltern, may be null; no granular task without
    granular), dress, ingredients, movement, time roles, 1 draw for the pan rotation, shapes,
    lengths, onsets, frequency roles, and a colouring per anchor. */
void planeKlassisch (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan, int n, int g,
                     float grundHz, float spielraum, const EbenenPlan* eltern, bool ohneGranular,
                     std::vector<KopieRezept>& liste);
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

// The genome of a dive and the whole-layer characters. The genes follow from the seed alone (a
// level may swap one), grow with depth and pull the copies their way; VINTAGE, PEDAL and the
// body-to-centre swap reshape a whole layer. Draw counts stated below are part of the planner's
// behaviour.
namespace kvo::rek
{
/** Genes in use, in gene order: 0 HELL .. 7 VINTAGE. */
struct Gen
{
    static constexpr int hell = 0, dunkel = 1, tief = 2, metall = 3, rhythmus = 4, swell = 5, breit = 6, vintage = 7;
};

/** True when the two genes exclude each other (HELL with DUNKEL, TIEF or VINTAGE; VINTAGE with
    METALL or BREIT; RHYTHMUS with SWELL). */
bool geneSchliessenSichAus (int a, int b) noexcept;

/** True when gen is among the first geneZahl genes of wahl. */
bool hatGen (const GenWahl& wahl, int gen) noexcept;

/** The two or three genes of a dive from the gene stream of saat, then perhaps one swapped by
    the mutation stream of the level (from level 2 on). Exclusive genes never meet; with too
    little weight a dive ends with fewer genes. Advances no generator of the caller. */
GenWahl waehleGene (const MotorWerte& werte, std::uint32_t saat, int ebene) noexcept;

/** The pull of the plan's genes on its copies (TIEF octaves, SWELL, RHYTHMUS gate, octave
    direction, bass guard, stretch and two-octave jump with depth, colour strength). Draws: 1 per
    copy without octave when TIEF is there; 1 for SWELL; 1 for RHYTHMUS, then 1 for the copy and
    baueGateMuster when it hits and a copy is free; 1 per copy whose octave points against the
    genes; 1 for the two-octave jump, then 1 for the copy and 1 for the direction when the genes
    give none, when it hits and a copy qualifies. */
void wendeGeneAn (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan) noexcept;

/** VINTAGE of strength 0..1: one dominant, stretched, warm anchor, quieter companions. Nothing
    (and no draw) at 0.0001 or below or without copies; otherwise draws 1. */
void machVintage (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, float staerke) noexcept;

/** PEDAL: a dominant dark anchor with ensemble, pumping and cross-envelope, the others quieter.
    Draws nothing. */
void machPedal (const MotorWerte& werte, EbenenPlan& plan) noexcept;

/** Swaps the pan positions of the body copy and the narrowest copy when that one is narrower.
    Draws nothing. */
void koerperInDieMitte (const MotorWerte& werte, EbenenPlan& plan) noexcept;
} // namespace kvo::rek

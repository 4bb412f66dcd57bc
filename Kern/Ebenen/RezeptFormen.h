// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "Kern/Rezept/ModusChance.h"
#include "Kern/Rezept/MotorWerte.h"

// The recipe a variant is planned with may be a reshaped copy: weights learned from all presets,
// zeroed ingredients brought half back, and weights per mode with optional group mixing. The
// copy only feeds the planner; everything after planning reads the recipe itself.
namespace kvo::rek
{
/** True when any of modiNeuAn, rezeptAlleAn, zutatenHalbAn is 0.5 or more: then the planner
    gets formeRezept's copy instead of the recipe. */
bool rezeptFormen (const MotorWerte& werte) noexcept;

/** First state of the group mixing draws for seed and max(level, 1). */
std::uint32_t gruppenStrom (std::uint32_t saat, int ebene) noexcept;

/** The modes of the six item groups when the layer mixes them: only with mischRezeptAn on,
    mischRezeptZahl (clamped to 0..6, truncated) at least 1 and modus 0, 1, 3 or 4. Each group
    keeps modus unless its draw falls under mischRezeptZahl / 6; then a second draw picks one of
    the other three carrying modes. None when nothing mixes or every group kept modus. Draws
    one or two per group from gruppenStrom. */
std::optional<GruppenModi> mischeGruppen (const MotorWerte& werte, std::uint32_t saat, int ebene, int modus);

/** The shaped copy for planning seed and level. Without any of the three switches on, a plain
    copy. Pure; any thread. */
MotorWerte formeRezept (const MotorWerte& werte, std::uint32_t saat, int ebene);
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** The mode of a layer: -1 (no mode) or 0..4 (MOVEMENT .. WEIRD), never RANDOM.

    A fixed wish (recipe modus 0..4, or -1 for none) is returned as it is unless nurRandomAn is
    on; a wish of 5 or more, or nurRandomAn, draws once from the mode stream of seed and level
    (uniformly, or by the five mode weights when modusGewichteAn is on). A pure function: stored
    levels without a mode number get theirs back from it, so it must never change. The draw
    advances no generator of the caller. */
int waehleModus (const MotorWerte& werte, std::uint32_t saat, int ebene) noexcept;
} // namespace kvo::rek

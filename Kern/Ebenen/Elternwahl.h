// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "Kern/Ebenen/KopieUrteil.h"
#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** First state of the parent choice's generator for a seed and a level. */
std::uint32_t elternStrom (std::uint32_t saat, int ebene) noexcept;

/** The copies of a freshly judged layer that become parents of the next level: up to three
    indices below kopienZahl, none twice, in the order chosen. Clean copies (judged, empty
    verdict) are drawn with weights that spread the parents over tasks, frequency roles and
    registers; too few of them are topped up to two with the least penalised judged copies.
    The same seed, level, recipes and verdicts give the same list. Pure; any thread. */
std::vector<std::int32_t> waehleEltern (int kopienZahl, int ebene, std::uint32_t saat,
                                        const std::vector<KopieRezept>& rezepte,
                                        const std::vector<KopieUrteil>& urteile, const MotorWerte& werte);
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** Groups of the mode recipe items: build forms, colourings, pumpen, original, oktave, delay. */
inline constexpr int anzahlModusGruppen = 6;
using GruppenModi = std::array<int, anzahlModusGruppen>;

/** The factor of one mode recipe item, taken from the mode its group uses, spread by
    modusGewicht and raised to an exponent.

    Holds references, fixed at construction: the group mode list (present only when the layer
    mixes modes), the layer's own mode as fallback, the recipe, and the exponent, which the
    caller may change between calls. All four must outlive the object; temporaries are refused.
*/
class ModusChance
{
public:
    ModusChance (std::reference_wrapper<const std::optional<GruppenModi>> liste,
                 std::reference_wrapper<const int> rueckfall, std::reference_wrapper<const MotorWerte> rezept,
                 std::reference_wrapper<const float> hoch) noexcept
        : gruppenModi (liste), rueckfallModus (rueckfall), werte (rezept), exponent (hoch)
    {
    }

    /** Group 0..5, item 0..25. A listed mode outside 0..5 and a group outside 0..5 use the
        fallback mode; an item outside 0..25 gives 1. */
    float operator() (int gruppe, int item) const noexcept;

private:
    const std::optional<GruppenModi>& gruppenModi;
    const int& rueckfallModus;
    const MotorWerte& werte;
    const float& exponent;
};
} // namespace kvo::rek

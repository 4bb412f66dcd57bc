// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/ModusChance.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek
{
float ModusChance::operator() (int gruppe, int item) const noexcept
{
    // The fallback is the layer's mode and always valid; clamp it anyway, it indexes a table.
    const int rueckfall = std::clamp (rueckfallModus, 0, anzahlRezeptModi - 1);
    int modus = rueckfall;
    if (gruppenModi.has_value() && gruppe >= 0 && gruppe < anzahlModusGruppen)
        modus = (*gruppenModi)[static_cast<std::size_t> (gruppe)];
    if (modus < 0 || modus >= anzahlRezeptModi)
        modus = rueckfall;
    const float basis = modusGewicht (werte, werte.mr[modus].wert (item), item);
    if (basis <= 0.0f)
        return 0.0f;
    return std::pow (basis, exponent);
}
} // namespace kvo::rek

// What the listening session asks of the dive: how many variants to order and diving ahead
// (the empty history for a new run is the history's own reset).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

namespace tvn
{
void Tauchgang::bestelleVarianten (int n) { bestelleBisTiefe (n); }

int Tauchgang::gewuenschteVarianten() const noexcept
{
    if (! hoerModus || tiefenLauf)
        return 0;
    return deckeSchalter ? 2 : 3;
}
} // namespace tvn

// What the listening session asks of the dive: how many variants to order, diving ahead and
// an empty history for a new run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

namespace tvn
{
void Tauchgang::bestelleVarianten (int n) { bestelleBisTiefe (n); }

void Tauchgang::setzeVerlaufZurueck()
{
    levelListe.resize (1);
    aktuellerIndex = 0;
    hoer = HoerStand {};
    hoerVorher = HoerStand {};
    tiefe = 0;
    beste = 0;
    verwirfLaufende();
    bestellung = {};
}
} // namespace tvn

// What the listening session asks of the dive: how many variants to order, diving ahead and
// starting anew.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

namespace tvn
{
int Tauchgang::gewuenschteVarianten() const noexcept
{
    if (! hoerModus || tiefenLauf)
        return 0;
    return deckeSchalter ? 2 : 3;
}

void Tauchgang::bestelleVarianten (int n)
{
    if (! bereit() || aktuell().nr >= n)
        return;
    tiefenLauf = true;
    tiefenZiel = n;
    verwirfLaufende();
    bestelleNochmal();
}

void Tauchgang::beginneNeu (int n)
{
    levelListe.resize (1);
    aktuellerIndex = 0;
    tasteGedrueckt = false;
    haltenAktiv = false;
    sofortGetippt = false;
    offeneDruecke = 0;
    nachlauf = false;
    tiefenLauf = false;
    verwirfLaufende();
    bestellung = {};
    if (meldeKlang)
        meldeKlang();
    if (n < 1)
        bestelle();
    else
        bestelleVarianten (n);
}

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

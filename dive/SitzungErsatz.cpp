// Stand-ins for the dive's restart and chain query until the reset and favourites work lands
// beside the listening session; same signatures and effect.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

namespace tvn
{
void Tauchgang::beginneNeu (int bisNr)
{
    levelListe.resize (1);
    aktuellerIndex = 0;
    offeneDruecke = 0;
    haltenAktiv = false;
    nachlauf = false;
    tasteGedrueckt = false;
    tiefenLauf = false;

    verwirfLaufende();
    bestellung = {};
    if (meldeKlang)
        meldeKlang();
    if (bisNr < 1)
        bestelle();
    else
        bestelleBisTiefe (bisNr);
}

void Tauchgang::bestelleBisTiefe (int zielNr)
{
    if (! bereit() || aktuell().nr >= zielNr)
        return;
    tiefenZiel = zielNr;
    offeneDruecke = 0;
    tiefenLauf = true;
    verwirfLaufende();
    bestellung = {};
    bestelle();
}

std::vector<PfadSchritt> Tauchgang::entwurfListe()
{
    Level entwurf;
    bauePfad (entwurf);
    return entwurf.pfad;
}
} // namespace tvn

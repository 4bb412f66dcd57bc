// Resets of the dive: the random reset with its run-out and its undo, a new dive, the depth run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>
#include <cmath>

namespace tvn
{
void Tauchgang::stoppeNachrechnung()
{
    nachrechner->stoppe();
    nachrechenIds.clear();
    nachrechenLevelId = -1;
    vergissSpurArbeit();
}

void Tauchgang::sichereLevel()
{
    sicherung = levelListe;
    sicherungIndex = aktuellerIndex;
}

void Tauchgang::kuerzeAufNull()
{
    levelListe.resize (1);
    aktuellerIndex = 0;
}

void Tauchgang::zuruecksetzen (float weite)
{
    if (! sicherungGemacht)
        sichereLevel();
    sicherungGemacht = false;
    stoppeNachrechnung();
    kuerzeAufNull();

    fehlschlagGemeldet = false;
    quelleGeaendert = false;
    fehlschlaege = 0;
    offeneDruecke = 0;
    tasteGedrueckt = false;
    haltenAktiv = false;
    // A depth run of the old list has no goal in the new one.
    tiefenLauf = false;

    verwirfLaufende();
    bestellung = {};

    // A non-finite width from the host counts as the narrowest reset.
    const double w = std::isfinite (weite) ? std::clamp (static_cast<double> (weite) * 21.0, 0.0, 20.0) : 0.0;
    nachlaufZiel = static_cast<std::int32_t> (w) + 5;
    nachlaufStart = jetzt();
    ++ruecksetzZaehler;
    nachlauf = bereit();

    bestelle();
    if (meldeKlang)
        meldeKlang();
}

bool Tauchgang::stelleSicherungHer()
{
    if (sicherung.empty())
        return false;
    stoppeNachrechnung();

    levelListe = std::move (sicherung);
    sicherung.clear();
    aktuellerIndex = std::clamp (sicherungIndex, 0, static_cast<std::int32_t> (levelListe.size()) - 1);
    nachlauf = false;
    tiefenLauf = false;
    offeneDruecke = 0;
    sicherungGemacht = false;
    quelleGeaendert = false;

    // The source level always shows the current source.
    if (standardQuelle != nullptr)
    {
        auto& null = levelListe.front();
        null.quelle = standardQuelle;
        null.klang = standardQuelle->klang;
        null.rate = standardQuelle->rate;
    }
    if (spurSicherungDa)
    {
        setzeSpurStand (spurSicherung);
        spurSicherung = {};
        spurSicherungDa = false;
        tiefe = spurSicherungTiefe;
    }

    verwirfLaufende();
    bestellung = {};
    bestelle();
    if (meldeKlang)
        meldeKlang();
    return true;
}

void Tauchgang::beginneNeu (int bisNr)
{
    stoppeNachrechnung();
    kuerzeAufNull();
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
} // namespace tvn

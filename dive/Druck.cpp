// Print undo, the track depth and the recipe memory the recipes export reads.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>

namespace tvn
{
// Lays a printed sound over the current level and can take it back. merkeGedruckt stacks the
// level's old print fields and cuts off the levels below, druckZuruecknehmen pops them again, and
// both then order fresh work. holeEi and merkeRezept keep the track depth and the plan per level
// number.
bool Tauchgang::merkeGedruckt (Klang klang, int levelId, double klangRate, double neuerKlangBpm)
{
    // A print that arrives after the user moved on must not land on another level.
    if (klang == nullptr || klang->getNumSamples() == 0 || aktuell().id != levelId)
        return false;
    auto& l = aktuell();
    // Has to come before setzeKlang, which overwrites these fields.
    druckSicherungen.push_back ({ l.id, l.gedruckt, l.gedrucktRate, l.gedrucktEbene, l.gedrucktQuelle, l.klangBpm });
    setzeKlang (l, std::move (klang), klangRate);
    l.klangBpm = neuerKlangBpm;
    levelListe.resize (static_cast<std::size_t> (aktuellerIndex) + 1);

    bestelleFrisch();
    return true;
}

bool Tauchgang::kannDruckZuruecknehmen() const
{
    // The print must belong to the current level, and that level must still be the last: a level
    // computed from the print blocks the undo.
    return ! druckSicherungen.empty() && druckSicherungen.back().id == aktuell().id
           && aktuellerIndex == static_cast<std::int32_t> (levelListe.size()) - 1;
}

int Tauchgang::druckZuruecknehmen()
{
    if (! kannDruckZuruecknehmen())
        return 0;
    auto d = std::move (druckSicherungen.back());
    druckSicherungen.pop_back();
    auto& l = aktuell();
    l.gedruckt = std::move (d.gedruckt);
    l.gedrucktRate = d.gedrucktRate;
    l.klangBpm = d.klangBpm;
    l.gedrucktEbene = std::move (d.gedrucktEbene);
    l.gedrucktQuelle = std::move (d.gedrucktQuelle);

    bestelleFrisch();
    return 1;
}

void Tauchgang::holeEi()
{
    eiGeholt = true;
    for (const auto& s : spuren)
        if (s.aktiv)
            tiefe = std::max (tiefe, s.level.nr);
}

void Tauchgang::merkeRezept (const Level& l, int spur)
{
    if (l.ebene == nullptr || l.nr <= 0)
        return;
    // Keyed by number, so a later level with the same number replaces the entry.
    auto& e = rezeptSpeicher[l.nr];
    e.plan = l.ebene->plan;
    e.spur = spur;
}
} // namespace tvn

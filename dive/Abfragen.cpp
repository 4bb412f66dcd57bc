// What the rest of the instrument asks the dive: the sound to play, its rate, tempo and seed; the
// takeover of a level's sound as source; small services of the tracks mode.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>

namespace tvn
{
Klang Tauchgang::aktuellerKlang()
{
    auto& l = aktuell();
    if (! l.klangGesund())
        return nullptr;
    return aktuellerKlangUngeprueft();
}

Klang Tauchgang::aktuellerKlangUngeprueft() const
{
    const auto& l = aktuell();
    if (l.gedruckt != nullptr)
        return l.gedruckt;
    return l.nr > 0 ? l.klang : nullptr;
}

double Tauchgang::aktuelleRate() const
{
    return aktuell().aktuelleRate();
}

double Tauchgang::aktuellesBpm() const
{
    return aktuell().aktuellesBpm();
}

int Tauchgang::saat() const
{
    if (levelListe.size() <= 1)
        return umgebung ? umgebung().saat : 0;
    return static_cast<int> (levelListe[1].saat);
}

int Tauchgang::neuesteSpur() const
{
    int neueste = -1;
    for (int s = 0; s < static_cast<int> (spuren.size()); ++s)
    {
        const auto& spur = spuren[static_cast<std::size_t> (s)];
        if (spur.aktiv && (neueste < 0 || spur.level.nr > spuren[static_cast<std::size_t> (neueste)].level.nr))
            neueste = s;
    }
    return neueste;
}

Tauchgang::SpurStand Tauchgang::spurStand() const
{
    SpurStand st;
    for (std::size_t s = 0; s < spuren.size(); ++s)
    {
        st.level[s] = spuren[s].level;
        st.aktiv[s] = spuren[s].aktiv;
        st.gesperrt[s] = spuren[s].gesperrt;
        st.schritte[s] = spuren[s].schritte;
    }
    return st;
}

Tauchgang::Level& Tauchgang::gehoerterLevel()
{
    const int s = spurenModus ? neuesteSpur() : -1;
    return s >= 0 ? spuren[static_cast<std::size_t> (s)].level : aktuell();
}

Klang Tauchgang::gehoerterKlang() const
{
    const int s = spurenModus ? neuesteSpur() : -1;
    if (s < 0)
        return aktuellerKlangUngeprueft();
    const auto& l = spuren[static_cast<std::size_t> (s)].level;
    return l.gedruckt != nullptr ? l.gedruckt : l.klang;
}

void Tauchgang::setzeQuelleAus (Level& l)
{
    const auto k = l.aktuellerKlang();
    if (k == nullptr)
        return;
    const auto p = aufRate (k, l.aktuelleRate());
    l.quelle = klangQuelle (p, true);
    l.ebene = klangEbene (nullptr, *p);
    l.hauptHerkunft = -1;
}

void Tauchgang::merkeSpurAenderung()
{
    spurAenderungMs = jetzt();
}

void Tauchgang::verwirfFremdeSpurArbeit (const std::array<bool, 5>& flags)
{
    // Awaited work the dive itself needs, or any id that is not a stock entry's, stays.
    if (nachrechenIds.empty() || nachrechenLevelId >= 0 || vorrat.empty())
        return;
    auto offen = [this] (std::int32_t id) {
        return std::find_if (vorrat.begin(), vorrat.end(),
                             [id] (const VorratEintrag& e) { return ! e.fertig && e.id == id; });
    };
    for (const auto id : nachrechenIds)
        if (offen (id) == vorrat.end())
            return;
    // Unfinished work of a track this step evolves or replaces is still needed: all of it stays.
    for (const auto& e : vorrat)
        if (! e.fertig && e.spur >= 0 && e.spur < 5 && flags[static_cast<std::size_t> (e.spur)])
        {
            ++spurArbeitBehalten;
            return;
        }
    stoppeNachrechnung();
    vorrat.erase (std::remove_if (vorrat.begin(), vorrat.end(), [] (const VorratEintrag& e) { return ! e.fertig; }),
                  vorrat.end());
    ++spurArbeitVerworfen;
}
} // namespace tvn

// Favourites: marking and unmarking levels with their chains, and releasing old layers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>

namespace tvn
{
namespace
{
// Keeps favourites as copies of levels, each with the chain from which it can be rebuilt. A
// request picks either the current level or the newest track, and markiere adds or removes the
// matching entry. After an addition the finished layers of older unpinned entries are released, so
// that at most this many unpinned favourites hold one.
constexpr int behalteneUngepinnte = 5;
} // namespace

int Tauchgang::favoritIndex (Level& level)
{
    return findeGleichen (favoriten, level);
}

bool Tauchgang::favorit (bool an)
{
    if (spurenModus)
        return favoritSpur (an);
    return markiere (aktuell(), an, false);
}

bool Tauchgang::favoritSpur (bool an)
{
    const int s = neuesteSpur();
    if (s < 0)
        return false;
    // The checks in markiere cache their findings in the level they are given, so they work on a
    // copy and leave the track entry alone.
    Level kopie = spuren[static_cast<std::size_t> (s)].level;
    return markiere (kopie, an, true);
}

bool Tauchgang::markiere (Level& l, bool an, bool spur)
{
    const int i = favoritIndex (l);
    // A level already in the wanted state counts as success and raises no notification. Past this
    // point, unmarking implies a valid index i.
    if ((i < 0 && ! an) || (i >= 0 && an))
        return true;

    if (an)
    {
        if (l.nr == 0 || l.aktuellerKlang() == nullptr || ! l.klangGesund()
            || static_cast<int> (favoriten.size()) >= maxFavoriten)
            return false;
        Level kopie = l;
        // The favourite keeps the chosen sound without the other variants, and starts unpinned
        // even if the source was pinned.
        kopie.varianten.clear();
        kopie.pin = false;
        if (spur)
        {
            // The track's level is not the current one: its chain is that of the list level with
            // its id, when there is one; otherwise the favourite cannot be rebuilt.
            kopie.pfad.clear();
            const auto it = std::find_if (levelListe.begin(), levelListe.end(),
                                          [&] (const Level& k) { return k.id == kopie.id; });
            if (it != levelListe.end())
                bauePfad (kopie, static_cast<int> (it - levelListe.begin()));
            favoritSpurStaende.push_back ({ kopie.id, std::make_shared<const SpurStand> (spurStand()) });
        }
        else
        {
            bauePfad (kopie);
        }
        favoriten.push_back (std::move (kopie));
        gibAlteKlaengeFrei();
    }
    else
    {
        // Read before the erase, which destroys the entry; the id is still needed to find the
        // matching track state.
        const auto id = favoriten[static_cast<std::size_t> (i)].id;
        favoriten.erase (favoriten.begin() + i);
        if (spur)
            favoritSpurStaende.erase (std::remove_if (favoritSpurStaende.begin(), favoritSpurStaende.end(),
                                                      [id] (const FavoritSpurStand& e) { return e.id == id; }),
                                      favoritSpurStaende.end());
    }
    if (meldeKlang)
        meldeKlang();
    return true;
}

void Tauchgang::gibAlteKlaengeFrei()
{
    // New entries are appended, so walking backwards meets the newest first. With seven unpinned
    // favourites the two oldest lose their layer; pinned ones are skipped and do not use up the
    // count.
    int ungepinnt = 0;
    for (auto it = favoriten.rbegin(); it != favoriten.rend(); ++it)
        if (! it->pin && ++ungepinnt > behalteneUngepinnte)
            it->ebene = nullptr;
}

int Tauchgang::gepinnteFavoriten() const
{
    return static_cast<int> (std::count_if (favoriten.begin(), favoriten.end(), [] (const Level& f) { return f.pin; }));
}

std::vector<PfadSchritt> Tauchgang::entwurfListe()
{
    Level entwurf;
    bauePfad (entwurf);
    return entwurf.pfad;
}
} // namespace tvn

// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/NutzerEbenenIndex.h"

#include <unordered_set>

// Serves the level list from its cache and scans the preset folders again only after ungueltig.
// The returned reference is to the member itself, so the next bauen changes what it shows.
const std::vector<kvo::preset::NutzerEbene>& NutzerEbenenIndex::holen (const kvo::preset::PresetOrdner& ordner)
{
    if (! indexGebaut)
        bauen (ordner);
    return eintraege;
}

void NutzerEbenenIndex::bauen (const kvo::preset::PresetOrdner& ordner)
{
    eintraege.clear();
    kvo::preset::poolScannen (eintraege, ordner.nutzer, motorStand);
    std::unordered_set<int> schluessel;
    for (const auto& e : eintraege)
        if (e.schluessel() != 0)
            schluessel.insert (e.schluessel());
    for (const auto& weitere : { ordner.werk, ordner.expansion })
    {
        // Each folder has its own 5000 entries.
        std::vector<kvo::preset::NutzerEbene> gefunden;
        kvo::preset::poolScannen (gefunden, weitere, motorStand);
        // Key 0 marks an entry that cannot be compared, so it is listed regardless; otherwise the
        // first folder holding a key wins.
        for (auto& e : gefunden)
            if (e.schluessel() == 0 || schluessel.insert (e.schluessel()).second)
                eintraege.push_back (std::move (e));
    }
    indexGebaut = true;
    // Rises with each rebuild, not with ungueltig, so a changed number means a new list.
    ++indexStand;
}

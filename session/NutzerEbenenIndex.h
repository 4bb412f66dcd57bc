// The user levels: the layers of the user's, the factory's and the expansion's presets in one
// index, each level once, cached until something changes the pool.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/DatenOrdner.h"
#include "content/PresetPool.h"
#include "session/Wuerfel.h"

#include <vector>

// Built and read on the message thread only.
class NutzerEbenenIndex
{
public:
    // Presets saved before this engine build are not offered.
    static constexpr const char* motorStand = "2026-11-10";

    // The index, built first when it is not.
    const std::vector<kvo::preset::NutzerEbene>& holen (const kvo::preset::PresetOrdner& ordner);
    // User folder first, then factory, then expansion; a key already listed is passed over.
    void bauen (const kvo::preset::PresetOrdner& ordner);
    // After a save, a favourites load or a change of the pool from the page.
    void ungueltig() noexcept { indexGebaut = false; }
    // Up to n different entries in random order (one generator step each) into `aus`; the count.
    int zufallsAuswahl (int n, wuerfel::Generator& generator, std::vector<kvo::preset::NutzerEbene>& aus) const;

    std::vector<kvo::preset::NutzerEbene> eintraege;
    bool indexGebaut = false;
    int indexStand = 0;
};

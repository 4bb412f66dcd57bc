// A listening round laid out by hand: variants that show by their length which one plays, and the
// round's state on a level with variant base 10, position 1 ranked best and the order reversed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dive/Tauchgang.h"
#include "support/Testsignale.h"

#include <cstddef>
#include <memory>

namespace hoerrunde
{
/** A variant whose sound is n samples long, so a played sound shows which one it was. */
inline tvn::Ebene variante (int n)
{
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    e->klang = testhilfe::sinus (330.0, 48000.0, n);
    e->plan.vorschlag = n;
    return e;
}

/** Opens a round of `positionen` positions on the level `levelId` in `h`. */
inline void oeffnen (tvn::Tauchgang::HoerStand& h, int levelId, int positionen)
{
    h.levelId = levelId;
    h.vorschlagBasis = 10;
    h.standard = 1;
    h.urteile.assign (static_cast<std::size_t> (positionen), 0);
    h.spielZaehler.assign (static_cast<std::size_t> (positionen), 0);
    for (int i = 0; i < positionen; ++i)
        h.reihenfolge.push_back (positionen - 1 - i);
}
} // namespace hoerrunde

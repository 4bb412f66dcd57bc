// The dive benchmarks' source: three synthetic one-shots and a 6 s sound.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Einschlag.h"
#include "dive/Tauchgang.h"

#include <memory>

namespace benchsignale
{
/** Makes the source level 0's and the dive's standard source; returns it. */
inline std::shared_ptr<tvn::Quelle> setzeEinschlagQuelle (tvn::Tauchgang& t)
{
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots = { tvn::alsKlang (einschlag (220.0, 1)), tvn::alsKlang (einschlag (330.0, 2)),
                    tvn::alsKlang (einschlag (165.0, 3)) };
    q->klang = tvn::alsKlang (einschlag (220.0, 4, 6.0));
    q->id = 1;
    t.standardQuelle = q;
    t.levelListe.front().quelle = q;
    return q;
}
} // namespace benchsignale

// SPDX-License-Identifier: GPL-3.0-or-later
// The generated bundles, behind the plain lookup that resource serving reads.
#include "webui/RessourceLiefern.h"

#include "SeitenDaten.h"
#include "SkriptDaten.h"

namespace kvo::web
{
const Buendel& seitenBuendel()
{
    static const Buendel buendel { SeitenDaten::namedResourceListSize, SeitenDaten::namedResourceList,
                                   &SeitenDaten::getNamedResourceOriginalFilename,
                                   &SeitenDaten::getNamedResource };
    return buendel;
}

std::string backendSkript()
{
    int groesse = 0;
    const char* daten = SkriptDaten::getNamedResource (SkriptDaten::namedResourceList[0], groesse);
    return daten == nullptr ? std::string() : std::string (daten, (std::size_t) groesse);
}
} // namespace kvo::web

// SPDX-License-Identifier: GPL-3.0-or-later
// The generated bundles, behind the plain lookup that resource serving reads.
#include "webui/RessourceLiefern.h"

#include "SeitenDaten.h"
#include "SkriptDaten.h"

namespace kvo::web
{
// The table is built on the first call and then shared, so the returned reference stays valid
// until the program exits.
const Buendel& seitenBuendel()
{
    static const Buendel buendel { SeitenDaten::namedResourceListSize, SeitenDaten::namedResourceList,
                                   &SeitenDaten::getNamedResourceOriginalFilename,
                                   &SeitenDaten::getNamedResource };
    return buendel;
}

namespace
{
// Copies by the reported length, so a zero byte would not cut the text; an unknown name gives an
// empty string.
std::string skript (const char* name)
{
    int groesse = 0;
    const char* daten = SkriptDaten::getNamedResource (name, groesse);
    return daten == nullptr ? std::string() : std::string (daten, (std::size_t) groesse);
}
} // namespace

// Takes the generated identifier, not a file name; a misspelt one still compiles.
std::string backendSkript() { return skript ("jucebackend_js"); }

// Each VornaWebEditor copies this into its channel's settings on construction.
std::string ablageSkript() { return skript ("dateiablage_js"); }
} // namespace kvo::web

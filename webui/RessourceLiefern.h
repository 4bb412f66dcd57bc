// Maps a request path of the page to one file of the resource bundle.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvo::web
{
// One answer: a copy of the entry's bytes and its MIME type.
struct Ressource
{
    std::vector<std::uint8_t> daten;
    std::string mimeTyp;
};

// The two lookups of a generated resource bundle and its list of resource names, in bundle order.
struct Buendel
{
    int anzahl = 0;
    const char* const* namen = nullptr;
    const char* (*dateiname) (const char* resourceName) = nullptr;
    const char* (*hole) (const char* resourceName, int& groesse) = nullptr;
};

// The page's bundle (twelve entries) and the scripts the editor puts into the page.
const Buendel& seitenBuendel();
// The shim that stands in for the framework's page bridge; empty when the build lacks it.
std::string backendSkript();
/** The drop script: files dropped anywhere on the page go to the editor as "vornaDatei". */
std::string ablageSkript();

// MIME type by the text after the last "." (lower-cased; the whole name when there is none).
std::string mimeTypFuer (std::string_view name);

// Query and fragment cut, last segment kept, "+" and %XX decoded; the empty result is "index.html".
std::string dateinameAusPfad (std::string_view pfad);

// The entry whose file name equals the decoded name exactly, or nothing. Pure: reads only the bundle.
std::optional<Ressource> ressourceLiefern (std::string_view pfad, const Buendel& buendel = seitenBuendel());

// The page with the scripts right after its first "<head>" (at the start when it has none); the
// rest of the bytes unchanged.
void skripteEinfuegen (Ressource& seite, const std::vector<std::string>& skripte);
} // namespace kvo::web

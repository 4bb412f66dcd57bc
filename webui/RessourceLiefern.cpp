// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/RessourceLiefern.h"

#include <algorithm>
#include <cstring>

namespace kvo::web
{
namespace
{
// Value 0..15 of a hex digit, or -1, which tells dateinameAusPfad to leave the percent sign as
// plain text.
int hexWert (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string mimeTypFuer (std::string_view name)
{
    const auto punkt = name.rfind ('.');
    // Without a dot the whole name is taken as the extension, so a file named just "html" is
    // text/html while "README" falls through to the binary default.
    std::string endung (punkt == std::string_view::npos ? name : name.substr (punkt + 1));
    // Only ASCII letters are lowered, independent of the locale: "Logo.SVG" gives image/svg+xml.
    std::transform (endung.begin(), endung.end(), endung.begin(), [] (unsigned char c) {
        return (char) (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    struct Zeile
    {
        const char* endung;
        const char* typ;
    };
    static constexpr Zeile tabelle[] = {
        { "html", "text/html" },      { "css", "text/css" },       { "js", "text/javascript" },
        { "woff2", "font/woff2" },    { "webp", "image/webp" },    { "png", "image/png" },
        { "svg", "image/svg+xml" },   { "json", "application/json" }, { "txt", "text/plain" },
        { "md", "text/plain" },
    };
    for (const auto& z : tabelle)
        if (endung == z.endung)
            return z.typ;
    return "application/octet-stream";
}

std::string dateinameAusPfad (std::string_view pfad)
{
    // Cutting happens before decoding, so an encoded "%3F" or "%2F" stays part of the name instead
    // of ending or splitting it.
    pfad = pfad.substr (0, pfad.find ('?'));
    pfad = pfad.substr (0, pfad.find ('#'));
    if (const auto strich = pfad.rfind ('/'); strich != std::string_view::npos)
        pfad = pfad.substr (strich + 1);

    std::string mitLeer (pfad);
    // Must run before the percent decoding, otherwise a plus sign from "%2B" would turn into a
    // space: "a+b%2Bc" becomes "a b+c".
    std::replace (mitLeer.begin(), mitLeer.end(), '+', ' ');

    std::string name;
    name.reserve (mitLeer.size());
    for (std::size_t i = 0; i < mitLeer.size(); ++i)
    {
        // Both digits must lie inside the text. "%41" gives 4 * 16 + 1 = 65, the letter A; "%4G"
        // or a "%4" at the end is copied unchanged.
        if (mitLeer[i] == '%' && i + 2 < mitLeer.size())
        {
            const int hoch = hexWert (mitLeer[i + 1]), tief = hexWert (mitLeer[i + 2]);
            if (hoch >= 0 && tief >= 0)
            {
                name.push_back ((char) (hoch * 16 + tief));
                i += 2;
                continue;
            }
        }
        name.push_back (mitLeer[i]);
    }
    return name.empty() ? std::string ("index.html") : name;
}

std::optional<Ressource> ressourceLiefern (std::string_view pfad, const Buendel& buendel)
{
    const auto name = dateinameAusPfad (pfad);
    // A bundle lacking its name list or one of its lookups answers nothing instead of calling a
    // null pointer.
    if (buendel.namen == nullptr || buendel.dateiname == nullptr || buendel.hole == nullptr)
        return std::nullopt;
    for (int i = 0; i < buendel.anzahl; ++i)
    {
        const char* datei = buendel.dateiname (buendel.namen[i]);
        // The decoded name may hold a zero byte: compare lengths too.
        if (datei == nullptr || std::string_view (datei) != name)
            continue;
        int groesse = 0;
        const char* daten = buendel.hole (buendel.namen[i], groesse);
        // An entry without data is passed over and the search goes on; a size of 0 is valid and
        // gives an empty resource.
        if (daten == nullptr || groesse < 0)
            continue;
        Ressource r;
        r.daten.assign (reinterpret_cast<const std::uint8_t*> (daten),
                        reinterpret_cast<const std::uint8_t*> (daten) + groesse);
        r.mimeTyp = mimeTypFuer (name);
        return r;
    }
    return std::nullopt;
}

void skripteEinfuegen (Ressource& seite, const std::vector<std::string>& skripte)
{
    // The scripts are joined first and inserted in one go, so they run in the order of the list.
    std::string einschub;
    for (const auto& s : skripte)
        einschub += "<script>" + s + "</script>";
    static constexpr std::string_view kopf = "<head>";
    const auto anfang = seite.daten.begin();
    // The match is exact: a head tag with attributes or capitals is not found, and the scripts
    // then go to the very start.
    const auto treffer = std::search (anfang, seite.daten.end(), kopf.begin(), kopf.end());
    const auto stelle = treffer == seite.daten.end() ? anfang : treffer + (std::ptrdiff_t) kopf.size();
    seite.daten.insert (stelle, einschub.begin(), einschub.end());
}
} // namespace kvo::web

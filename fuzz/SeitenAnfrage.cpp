// The loopback server's reader and judge on any bytes: one request head (and what follows) goes
// through the same limits as the server, then through the token, Host and Origin checks and the
// resource lookup. Every outcome must be a well-formed answer with the safety headers, a page only
// for the token path, and never a path outside the bundle.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/HttpAnfrage.h"

#include <cstdlib>
#include <cstring>

namespace
{
// A small bundle in the shape of the generated one.
const char* const namen[] = { "index_html", "fonts_css" };
const char* dateiname (const char* n)
{
    for (int i = 0; i < 2; ++i)
        if (n != nullptr && std::strcmp (n, namen[i]) == 0)
            return i == 0 ? "index.html" : "fonts.css";
    return nullptr;
}
const char* hole (const char* n, int& groesse)
{
    static const char seite[] = "<!doctype html><head></head>";
    static const char stil[] = "@font-face{}";
    groesse = 0;
    if (n == nullptr)
        return nullptr;
    if (std::strcmp (n, "index_html") == 0)
        return groesse = (int) sizeof (seite) - 1, seite;
    if (std::strcmp (n, "fonts_css") == 0)
        return groesse = (int) sizeof (stil) - 1, stil;
    return nullptr;
}
const kvo::web::Buendel buendel { 2, namen, &dateiname, &hole };

void pruefe (bool b)
{
    if (! b)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t groesse)
{
    using namespace kvo::web;
    const std::string_view roh (reinterpret_cast<const char*> (daten), groesse);
    const Kennung kennung { "0123456789abcdef0123456789abcdef", 8080 };
    std::string letzterRest;
    const Quelle quelle = [&] (std::string_view rest) {
        letzterRest = std::string (rest);
        auto r = ressourceLiefern (rest, buendel);
        if (r)
            skripteEinfuegen (*r, { "1" });
        return r;
    };
    const auto urteil = beurteileRoh (roh, kennung, quelle);
    if (! urteil || urteil->kanal)
        return 0;
    const auto& a = urteil->antwort;
    pruefe (a[kvo::web::http::field::cache_control] == "no-store");
    pruefe (a["X-Content-Type-Options"] == "nosniff");
    pruefe (a[kvo::web::http::field::content_length] == std::to_string (a.body().size()));
    if (a.result() == kvo::web::http::status::ok)
        pruefe (roh.find ("/" + kennung.token + "/") != std::string_view::npos
                && (dateinameAusPfad (letzterRest) == "index.html" || dateinameAusPfad (letzterRest) == "fonts.css"));
    // The path decoder on the raw bytes as well.
    pruefe (! dateinameAusPfad (roh).empty());
    return 0;
}

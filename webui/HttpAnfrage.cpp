// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/HttpAnfrage.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace kvo::web
{
namespace
{
// Same time whatever the first differing byte: the token is the only secret.
bool gleichOhneZeitverrat (std::string_view a, std::string_view b)
{
    // The caller passes slices of equal length, so this early return tells nothing about the
    // content.
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all bytes and stays 0 only when every pair matches; there is
    // no early exit.
    unsigned char unterschied = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        unterschied |= (unsigned char) (a[i] ^ b[i]);
    return unterschied == 0;
}

void kopfzeilenSetzen (Antwort& a, std::string_view mime)
{
    a.set (http::field::content_type, mime);
    a.set (http::field::cache_control, "no-store");
    a.set ("X-Content-Type-Options", "nosniff");
    a.set ("Referrer-Policy", "no-referrer");
}
} // namespace

// beurteile compares Host with this exact text, so "localhost" with the right port is refused too.
std::string Kennung::host() const { return "127.0.0.1:" + std::to_string (port); }
std::string Kennung::herkunft() const { return "http://" + host(); }

void begrenze (AnfrageLeser& leser)
{
    // Both limits must be set before the first byte is parsed. A body limit of 0 turns any
    // announced body into a reader error, answered with 413.
    leser.header_limit (kopfGrenze);
    leser.body_limit (0);
}

http::status statusFuerLesefehler (const boost::system::error_code& fehler)
{
    if (fehler == http::error::header_limit)
        return http::status::request_header_fields_too_large;
    if (fehler == http::error::body_limit || fehler == http::error::unexpected_body)
        return http::status::payload_too_large;
    return http::status::bad_request;
}

Antwort fehlerAntwort (http::status status, unsigned version, bool verbindungHalten)
{
    Antwort a { status, version };
    kopfzeilenSetzen (a, "text/plain; charset=utf-8");
    const auto text = std::to_string ((int) status) + " " + std::string (http::obsolete_reason (status)) + "\n";
    a.body().assign (text.begin(), text.end());
    if (status == http::status::method_not_allowed)
        a.set (http::field::allow, "GET");
    a.keep_alive (verbindungHalten);
    // Derives Content-Length from the body, so it has to come after the body is filled.
    a.prepare_payload();
    return a;
}

// Checks run from the outside in: Host, token, channel upgrade, method, then the file. Each
// refusal keeps or closes the connection as the request asked.
Urteil beurteile (const Anfrage& anfrage, const Kennung& kennung, const Quelle& quelle)
{
    const bool halten = anfrage.keep_alive();
    const auto ablehnen = [&] (http::status s) { return Urteil { false, fehlerAntwort (s, anfrage.version(), halten) }; };

    // Only our own address in Host: a page under another name (DNS rebinding) gets nothing.
    if (anfrage.count (http::field::host) != 1 || anfrage[http::field::host] != kennung.host())
        return ablehnen (http::status::forbidden);

    const std::string_view ziel (anfrage.target().data(), anfrage.target().size());
    // Both slashes belong to the prefix: with token "ab", "/ab/x.js" leaves "x.js", while "/ab"
    // alone gets 404.
    const std::string praefix = "/" + kennung.token + "/";
    const bool tokenPasst = ziel.size() >= praefix.size()
                            && gleichOhneZeitverrat (ziel.substr (0, praefix.size()), praefix);
    if (! tokenPasst)
        return ablehnen (http::status::not_found);
    const auto rest = ziel.substr (praefix.size());
    // Marks every judgement from here on, refusals included, as coming from someone who knew the
    // token.
    const auto mitToken = [] (Urteil u) {
        u.mitToken = true;
        return u;
    };

    // Without an upgrade the channel's path falls through and is looked up like any file name.
    if (rest == kanalPfad && boost::beast::websocket::is_upgrade (anfrage))
    {
        // A browser always sends Origin with a WebSocket: only our own page may open the channel.
        if (anfrage.count (http::field::origin) != 1 || anfrage[http::field::origin] != kennung.herkunft())
            return mitToken (ablehnen (http::status::forbidden));
        return Urteil { true, {}, true };
    }

    if (anfrage.method() != http::verb::get)
        return mitToken (ablehnen (http::status::method_not_allowed));

    // The rest is a view into the request and still carries a query string if there was one. An
    // unset source answers like a missing file.
    auto ressource = quelle ? quelle (rest) : std::nullopt;
    if (! ressource)
        return mitToken (ablehnen (http::status::not_found));

    Antwort a { http::status::ok, anfrage.version() };
    kopfzeilenSetzen (a, ressource->mimeTyp);
    a.body() = std::move (ressource->daten);
    a.keep_alive (halten);
    a.prepare_payload();
    return Urteil { false, std::move (a), true };
}

std::optional<Urteil> beurteileRoh (std::string_view roh, const Kennung& kennung, const Quelle& quelle)
{
    AnfrageLeser leser;
    begrenze (leser);
    // Lets one put go on past the head; otherwise the parser would stop there and wait for another
    // call.
    leser.eager (true);
    boost::system::error_code fehler;
    std::size_t gelesen = 0;
    while (! fehler && ! leser.is_done() && gelesen < roh.size())
    {
        const auto n = leser.put (boost::asio::buffer (roh.data() + gelesen, roh.size() - gelesen), fehler);
        // No progress and no error would repeat forever on the same bytes.
        if (n == 0 && ! fehler)
            break;
        gelesen += n;
    }
    // An unfinished head is not a malformed one: clearing this error leads to the empty result
    // below.
    if (fehler == http::error::need_more)
        fehler = {};
    // No parsed version can be relied on after an error, so the refusal uses 1.1 and closes the
    // connection.
    if (fehler)
        return Urteil { false, fehlerAntwort (statusFuerLesefehler (fehler), 11, false) };
    if (! leser.is_done())
        return std::nullopt;
    return beurteile (leser.get(), kennung, quelle);
}
} // namespace kvo::web

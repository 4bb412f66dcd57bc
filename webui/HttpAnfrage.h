// Judges one HTTP request of the loopback server: the page's files under the token path, the
// page channel's upgrade, a clear refusal for everything else. No sockets, no framework.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "webui/RessourceLiefern.h"

#include <boost/beast/http.hpp>

#include <functional>

namespace kvo::web
{
namespace http = boost::beast::http;

using Anfrage = http::request<http::empty_body>;
using Antwort = http::response<http::vector_body<std::uint8_t>>;
using AnfrageLeser = http::request_parser<http::empty_body>;

// Longest request head we read; a request with a body is refused (nothing here takes one).
inline constexpr std::uint32_t kopfGrenze = 16 * 1024;
// The channel's path below the token.
inline constexpr std::string_view kanalPfad = "__kanal";

// What the server answers to: its token (hex) and port on 127.0.0.1.
struct Kennung
{
    std::string token;
    unsigned short port = 0;

    std::string host() const;     // "127.0.0.1:PORT"
    std::string herkunft() const; // "http://127.0.0.1:PORT"
};

// The page's file for the rest of the path after "/<token>/".
using Quelle = std::function<std::optional<Ressource> (std::string_view rest)>;

struct Urteil
{
    bool kanal = false;     // the request is the channel's upgrade: accept it as a WebSocket
    Antwort antwort;        // else: send this
    bool mitToken = false;  // our Host and the token's path: the asker knows the token
};

// Sets the limits every reader of the server uses.
void begrenze (AnfrageLeser& leser);

// Status for a request the reader refused.
http::status statusFuerLesefehler (const boost::system::error_code& fehler);

// A short plain-text refusal with the headers every answer carries.
Antwort fehlerAntwort (http::status status, unsigned version, bool verbindungHalten);

Urteil beurteile (const Anfrage& anfrage, const Kennung& kennung, const Quelle& quelle);

// Reads raw bytes as one request (for the tests and the fuzz driver): the judgement of a complete
// request, the refusal of the reader's error, or nothing while the head is incomplete.
std::optional<Urteil> beurteileRoh (std::string_view roh, const Kennung& kennung, const Quelle& quelle);
} // namespace kvo::web

// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/HttpAnfrage.h"

#include <gtest/gtest.h>

using namespace kvo::web;

namespace
{
// Hands raw request text to beurteileRoh and checks its verdict, without opening a socket. The
// verdict is empty while the head is incomplete; otherwise it marks the channel's upgrade or holds
// a finished response. This token and port are what the path, Host and Origin of a request are
// measured against, and nurSeite plays the file store with a single page in it.
const Kennung kennung { "0123456789abcdef0123456789abcdef", 40123 };

// An empty result makes the request a 404. The table expects 200 for the bare folder and for
// "index.html?x=1", so the name taken from the path has to be "index.html" in both cases.
std::optional<Ressource> nurSeite (std::string_view rest)
{
    if (dateinameAusPfad (rest) != "index.html")
        return std::nullopt;
    return Ressource { { '<', 'p', '>' }, "text/html" };
}

// Each line in extra must bring its own line end, because the last line break added here forms the
// empty line that closes the head.
std::string anfrage (std::string_view methode, std::string_view ziel, std::string_view extra = "",
                     std::string_view host = "127.0.0.1:40123")
{
    return std::string (methode) + " " + std::string (ziel) + " HTTP/1.1\r\nHost: " + std::string (host) + "\r\n"
           + std::string (extra) + "\r\n";
}

// A complete WebSocket handshake except for the Origin, which each row adds itself or leaves out.
const std::string upgrade = "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
} // namespace

TEST (HttpAnfrage, UrteilTabelle)
{
    const std::string t = "/" + kennung.token + "/";
    struct Fall
    {
        std::string roh;
        int status; // 0: the channel's upgrade
    };
    // A repeated Host line is refused even when both values are right. An announced body of 5
    // bytes gives 413, while a length of 0 passes that check and the POST fails on its method. For
    // the channel, a right Origin does not make up for a wrong token: that row stays a 404.
    const Fall faelle[] = {
        { anfrage ("GET", t), 200 },
        { anfrage ("GET", t + "index.html?x=1"), 200 },
        { anfrage ("GET", t + "nix.css"), 404 },
        { anfrage ("GET", "/ffffffffffffffffffffffffffffffff/"), 404 },           // another token
        { anfrage ("GET", "/" + kennung.token + "0/"), 404 },                      // token plus characters
        { anfrage ("GET", "/" + kennung.token), 404 },                             // no slash after it
        { anfrage ("GET", "/"), 404 },                                             // no prefix
        { anfrage ("GET", "http://127.0.0.1:40123" + t), 404 },                    // absolute form
        { anfrage ("POST", t, "Content-Length: 0\r\n"), 405 },
        { anfrage ("HEAD", t), 405 },
        { anfrage ("GET", t, "", "localhost:40123"), 403 },
        { anfrage ("GET", t, "", "127.0.0.1:40124"), 403 },
        { anfrage ("GET", t, "", "127.0.0.1"), 403 },
        { anfrage ("GET", t, "Host: 127.0.0.1:40123\r\n"), 403 },                 // two Host lines
        { "GET " + t + " HTTP/1.1\r\n\r\n", 403 },                                 // none
        { anfrage ("GET", t, "Content-Length: 5\r\n") + "abcde", 413 },
        { anfrage ("GET", t, "X-Lang: " + std::string (kopfGrenze, 'a') + "\r\n"), 431 },
        { "GET\x01 / HTTP/1.1\r\n\r\n", 400 },
        { "\r\n\r\n\r\n", 400 },
        { anfrage ("GET", t + "__kanal", upgrade + "Origin: http://127.0.0.1:40123\r\n"), 0 },
        { anfrage ("GET", t + "__kanal", upgrade + "Origin: http://localhost:40123\r\n"), 403 },
        { anfrage ("GET", t + "__kanal", upgrade + "Origin: null\r\n"), 403 },
        { anfrage ("GET", t + "__kanal", upgrade), 403 },
        { anfrage ("GET", "/abc/__kanal", upgrade + "Origin: http://127.0.0.1:40123\r\n"), 404 },
        { anfrage ("GET", t + "__kanal"), 404 }, // not an upgrade: no such file
    };
    for (const auto& f : faelle)
    {
        // Shortened because the row for 431 contains a header longer than the whole limit.
        SCOPED_TRACE (f.roh.substr (0, 120));
        const auto urteil = beurteileRoh (f.roh, kennung, nurSeite);
        ASSERT_TRUE (urteil.has_value());
        if (f.status == 0)
        {
            // An upgrade carries no finished response to check, so the row ends here.
            EXPECT_TRUE (urteil->kanal);
            continue;
        }
        EXPECT_FALSE (urteil->kanal);
        EXPECT_EQ ((int) urteil->antwort.result_int(), f.status);
        // These headers are demanded of refusals as well as of the page, so every path that builds
        // a response has to set them.
        const auto& a = urteil->antwort;
        EXPECT_EQ (a[http::field::cache_control], "no-store");
        EXPECT_EQ (a["X-Content-Type-Options"], "nosniff");
        EXPECT_EQ (a["Referrer-Policy"], "no-referrer");
        // Without this header a browser does not let pages of other origins read the response.
        EXPECT_EQ (a.count (http::field::access_control_allow_origin), 0u);
        EXPECT_EQ (a[http::field::content_length], std::to_string (a.body().size()));
        if (f.status == 200)
        {
            EXPECT_EQ (a[http::field::content_type], "text/html");
            EXPECT_EQ (std::string (a.body().begin(), a.body().end()), "<p>");
        }
    }
}

TEST (HttpAnfrage, UnvollstaendigerKopfWartet)
{
    // Without the closing empty line the answer is "no verdict yet", not an error; the rows with
    // status 400 do have that line.
    EXPECT_FALSE (beurteileRoh ("GET / HTTP/1.1\r\nHost: 1", kennung, nurSeite).has_value());
    EXPECT_FALSE (beurteileRoh ("", kennung, nurSeite).has_value());
}

// Test helpers for the page channel: waiting on the message thread and a WebSocket client.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "webui/LoopbackKanal.h"
#include "support/Zeitgrenze.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <juce_events/juce_events.h>

#include <sys/socket.h>

#include <functional>
#include <optional>
#include <string>

namespace kanaltest
{
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace ws = boost::beast::websocket;
using tcp = asio::ip::tcp;
using kvo::web::LoopbackKanal;

// Runs the message loop until the condition holds; false after ten times ruhigMs.
inline bool warteBis (const std::function<bool()>& bedingung, int ruhigMs = 5000)
{
    const testhilfe::Frist frist (testhilfe::warteGrenzeMs (ruhigMs));
    // The condition is tested before the time limit, so one that already holds succeeds without
    // running the loop.
    while (! bedingung())
    {
        if (! frist.laeuft())
            return false;
        // Short slices of 5 ms let the condition be tested often. JUCE allows this call only on
        // the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// The token out of the channel's address.
inline std::string tokenAus (const LoopbackKanal& k)
{
    const auto url = k.url().toStdString(); // http://127.0.0.1:PORT/TOKEN/
    const auto vorne = url.find ('/', 7);
    // Taking off 2 more drops that slash and the one at the end: with 22 characters and the slash
    // at 18, two characters of token remain.
    return url.substr (vorne + 1, url.size() - vorne - 2);
}

inline void lesezeitSetzen (tcp::socket& s, int ms)
{
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval tv { ms / 1000, (ms % 1000) * 1000 };
    ::setsockopt (s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof (tv));
}

// A page's end of the channel.
struct Klient
{
    // Must stay in front of the stream, which is built from it and destroyed before it.
    asio::io_context io;
    ws::stream<tcp::socket> strom { io };

    // Returns the first error instead of throwing, so tests can examine refusals. Without herkunft
    // no Origin header is sent at all.
    beast::error_code verbinde (const LoopbackKanal& k, const std::string& ziel, std::optional<std::string> herkunft)
    {
        beast::error_code f;
        strom.next_layer().connect ({ asio::ip::make_address_v4 ("127.0.0.1"), (unsigned short) k.port() }, f);
        if (f)
            return f;
        lesezeitSetzen (strom.next_layer(), 3000);
        // Has to be set before the handshake, whose request it changes.
        strom.set_option (ws::stream_base::decorator ([herkunft] (ws::request_type& a) {
            if (herkunft)
                a.set (bhttp::field::origin, *herkunft);
        }));
        strom.handshake ("127.0.0.1:" + std::to_string (k.port()), ziel, f);
        return f;
    }

    // Connects as the real page would, with the channel's own token and matching origin.
    beast::error_code verbinde (const LoopbackKanal& k)
    {
        return verbinde (k, "/" + tokenAus (k) + "/__kanal", "http://127.0.0.1:" + std::to_string (k.port()));
    }

    // Uses the throwing form of write, so a broken connection ends in an exception.
    void sendeText (const std::string& t)
    {
        strom.text (true);
        strom.write (asio::buffer (t));
    }

    // Reads one whole message, however many frames it came in. After an error the text may be
    // empty or partial, so look at f first.
    std::string lies (beast::error_code& f)
    {
        beast::flat_buffer b;
        strom.read (b, f);
        return beast::buffers_to_string (b.data());
    }
};
} // namespace kanaltest

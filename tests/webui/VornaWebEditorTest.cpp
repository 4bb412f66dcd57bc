// SPDX-License-Identifier: GPL-3.0-or-later
// The editor without a web view (none can run here): sizes, its channel and the page's events.
#include "webui/VornaWebEditor.h"
#include "webui/WebView2Verfuegbar.h"

#include "processor/PluginProcessor.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

namespace
{
namespace asio = boost::asio;
namespace ws = boost::beast::websocket;

bool warteBis (const std::function<bool()>& bedingung, int ms = 5000)
{
    const auto ende = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! bedingung())
    {
        if (juce::Time::getMillisecondCounter() > ende)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace

TEST (WebEditor, VerfuegbarkeitNurEigenstaendigMitAnzeigeUndWebView)
{
    for (int i = 0; i < 8; ++i)
    {
        const bool a = i & 1, b = i & 2, c = i & 4;
        EXPECT_EQ (webViewMoeglich (a, b, c), a && b && c) << a << b << c;
    }
}

TEST (WebEditor, GroesseKanalUndBereit)
{
    TesselAudioProcessor p;
    VornaWebEditor editor (p, nullptr);
    // No display here: the opening size has no cap.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (647, 879));
    }

    editor.breiteSetzen (1200);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (1200, 1631));
    EXPECT_EQ (editor.gewuenschteBreiteJetzt(), 1200);
    editor.breiteSetzen (0);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (478, 650));
    editor.breiteSetzen (-5);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (478, 650));

    int gesetzt = 0;
    const auto& r = editor.rueckrufe();
    for (bool da : { (bool) r.entwicklerAnsicht, (bool) r.dateiHinausZiehen, (bool) r.dateienHinausZiehen,
                     (bool) r.exportOrdnerWaehlen, (bool) r.speicherOrtWaehlen, (bool) r.oneShotsWaehlen,
                     (bool) r.breiteSetzen, (bool) r.fokusZurueck, (bool) r.fokusHolen, (bool) r.fensterZiehen })
        gesetzt += da;
    EXPECT_EQ (gesetzt, 10);
    r.fensterZiehen(); // no window: nothing happens
    r.breiteSetzen (900);
    EXPECT_EQ (editor.getWidth(), 900);

    // The page says "bereit" over the channel.
    const auto url = editor.seitenKanal().url().toStdString();
    ASSERT_FALSE (url.empty());
    const auto port = (unsigned short) std::stoi (url.substr (17, url.find ('/', 17) - 17));
    const auto ziel = url.substr (url.find ('/', 17)) + "__kanal";
    asio::io_context io;
    ws::stream<asio::ip::tcp::socket> klient (io);
    klient.next_layer().connect ({ asio::ip::make_address_v4 ("127.0.0.1"), port });
    klient.set_option (ws::stream_base::decorator ([port] (ws::request_type& a) {
        a.set (boost::beast::http::field::origin, "http://127.0.0.1:" + std::to_string (port));
    }));
    klient.handshake ("127.0.0.1:" + std::to_string (port), ziel);
    EXPECT_FALSE (editor.istSeiteBereit());
    klient.text (true);
    klient.write (asio::buffer (std::string (R"({"e":"vorna","p":{"typ":"bereit"}})")));
    EXPECT_TRUE (warteBis ([&] { return editor.istSeiteBereit(); }));

    // Without a view the editor always sends.
    ASSERT_TRUE (warteBis ([&] { return editor.seitenKanal().connected(); }));
    editor.sendeAnSeite ("vornaSichtbar", true);
    boost::beast::flat_buffer b;
    klient.read (b);
    const auto rahmen = juce::JSON::parse (juce::String (boost::beast::buffers_to_string (b.data())));
    EXPECT_EQ (rahmen["e"].toString(), "vornaSichtbar");
    EXPECT_TRUE ((bool) rahmen["p"]);
}

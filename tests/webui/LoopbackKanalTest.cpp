// SPDX-License-Identifier: GPL-3.0-or-later
// The loopback channel over real sockets on 127.0.0.1.
#include "KanalKlient.h"
#include "webui/RessourceLiefern.h"
#include "support/Zeitgrenze.h"

#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kvo::web;

namespace
{
using namespace kanaltest;

// One complete HTTP exchange on a connection of its own. The request goes out as raw text, so a
// test can send half-right or forbidden requests that a client library would refuse to build.
// Connecting and writing throw on failure; only the read reports through fehler, so the returned
// response means something only when fehler is clear.
bhttp::response<bhttp::string_body> roh (int port, const std::string& anfrage, beast::error_code& fehler)
{
    asio::io_context io;
    tcp::socket s (io);
    s.connect ({ asio::ip::make_address_v4 ("127.0.0.1"), (unsigned short) port });
    // Without a bound on the read, a channel that never answers would hang the whole run instead
    // of failing one test.
    lesezeitSetzen (s, 3000);
    asio::write (s, asio::buffer (anfrage));
    beast::flat_buffer puffer;
    bhttp::response<bhttp::string_body> antwort;
    bhttp::read (s, puffer, antwort, fehler);
    return antwort;
}

// Collects events in the order of their arrival. The handler keeps a pointer to this object, so it
// must not be moved or copied after an(). The vector has no lock: the tests read it on their own
// thread and rely on the handler running there too.
struct Empfangen
{
    std::vector<std::pair<juce::String, juce::var>> rahmen;
    void an (LoopbackKanal& k)
    {
        k.onEvent ([this] (const juce::String& id, const juce::var& p) { rahmen.emplace_back (id, p); });
    }
};
} // namespace

TEST (LoopbackKanal, AdresseTokenUndNurLoopback)
{
    LoopbackKanal a, b;
    // There is no address before starte(), as port and token are not settled yet.
    EXPECT_EQ (a.url(), juce::String());
    ASSERT_TRUE (a.starte());
    ASSERT_TRUE (b.starte());
    const auto token = tokenAus (a);
    // 32 hex digits make 32 * 4 = 128 bits of token.
    EXPECT_EQ (token.size(), 32u);
    EXPECT_EQ (token.find_first_not_of ("0123456789abcdef"), std::string::npos);
    EXPECT_NE (token, tokenAus (b));
    EXPECT_TRUE (a.url().startsWith ("http://127.0.0.1:" + juce::String (a.port()) + "/"));

    // The listening socket holds 127.0.0.1 only (the kernel's table, in hex, little-endian address).
    const auto tabelle = juce::StringArray::fromLines (juce::File ("/proc/net/tcp").loadFileAsString());
    // The kernel prints the port as four upper-case hex digits, so the search text needs the same
    // form: port 8080 gives "1f90" and then "1F90".
    const auto portHex = juce::String::toHexString (a.port()).paddedLeft ('0', 4).toUpperCase();
    int lauschend = 0;
    for (const auto& zeile : tabelle)
    {
        // The rows start with blanks, which would shift the fields without trim(). After it, field
        // 0 is the row number, 1 the local address with port, 2 the remote one and 3 the state.
        // The heading row drops out by itself, as its field 1 holds no port.
        const auto teile = juce::StringArray::fromTokens (zeile.trim(), " ", "");
        // State 0A is a listening socket; established or closing connections on the same port
        // carry other states and must not count.
        if (teile.size() > 3 && teile[1].endsWith (":" + portHex) && teile[3] == "0A")
        {
            ++lauschend;
            // A socket open to all interfaces would show 00000000 here.
            EXPECT_EQ (teile[1], "0100007F:" + portHex);
        }
    }
    // Zero would mean the row was not found, and the address check above would never have run.
    EXPECT_EQ (lauschend, 1);
}

TEST (LoopbackKanal, SeiteMitShimNachDemKopfRestByteGleich)
{
    // The script handed in here must come back in a script element of its own, behind the
    // channel's own script.
    LoopbackKanal k (LoopbackKanal::Einstellungen { { "window.nutzer=1;" } });
    ASSERT_TRUE (k.starte());
    const auto t = tokenAus (k);
    const auto host = "Host: 127.0.0.1:" + std::to_string (k.port()) + "\r\n";
    beast::error_code f;
    const auto seite = roh (k.port(), "GET /" + t + "/ HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", f);
    ASSERT_FALSE (f) << f.message();
    ASSERT_EQ (seite.result_int(), 200u);

    const auto original = ressourceLiefern ("/");
    ASSERT_TRUE (original.has_value());
    const std::string alt (original->daten.begin(), original->daten.end());
    // Six is the length of "<head>", so the insertion point lies directly behind the tag.
    const auto nachKopf = alt.find ("<head>") + 6;
    const auto einschub = "<script>" + backendSkript() + "</script><script>window.nutzer=1;</script>";
    // The whole body is compared at once, so a second insertion, a swapped script order or any
    // other changed byte fails too.
    EXPECT_EQ (seite.body(), alt.substr (0, nachKopf) + einschub + alt.substr (nachKopf));

    // The query part must disturb neither the lookup nor the content type.
    const auto bild = roh (k.port(), "GET /" + t + "/img/geraet.webp?v=4 HTTP/1.1\r\n" + host + "\r\n", f);
    EXPECT_EQ (bild.result_int(), 200u);
    EXPECT_EQ (bild[bhttp::field::content_type], "image/webp");

    // Each request departs from the good one in one respect: a wrong token of the right length, no
    // token at all, another method, and a host name instead of the numeric address.
    for (const auto& falsch : { "GET /" + std::string (32, 'f') + "/ HTTP/1.1\r\n" + host + "\r\n",
                                "GET /index.html HTTP/1.1\r\n" + host + "\r\n",
                                "POST /" + t + "/ HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n",
                                "GET /" + t + "/ HTTP/1.1\r\nHost: localhost:" + std::to_string (k.port()) + "\r\n\r\n" })
    {
        const auto a = roh (k.port(), falsch, f);
        EXPECT_NE (a.result_int(), 200u) << falsch;
        // An error status alone is not enough; the page must not travel along as the body of the
        // refusal.
        EXPECT_EQ (a.body().find ("<head>"), std::string::npos) << falsch;
    }
}

TEST (LoopbackKanal, LeerlaufendeVerbindungWirdGeschlossen)
{
    LoopbackKanal::Einstellungen e;
    // The client below connects and sends nothing, so the short limit keeps the wait brief.
    e.leerlauf = std::chrono::milliseconds (200);
    LoopbackKanal k (e);
    ASSERT_TRUE (k.starte());
    asio::io_context io;
    tcp::socket s (io);
    s.connect ({ asio::ip::make_address_v4 ("127.0.0.1"), (unsigned short) k.port() });
    // The read's own timeout lies far beyond the bound, so only the channel can end it in time.
    lesezeitSetzen (s, 100000);
    char c;
    beast::error_code f;
    // The counter is an unsigned 32-bit value, so the difference taken below stays right even if
    // it wraps in between.
    const auto start = juce::Time::getMillisecondCounter();
    s.read_some (asio::buffer (&c, 1), f);
    // End of file means that the other side closed in an orderly way; a reset or an expired read
    // would give another code.
    EXPECT_EQ (f, asio::error::eof);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, testhilfe::warteGrenzeMs (3000.0)) << "the idle connection's close";
}

TEST (LoopbackKanal, VerbindungenOhneTokenHaltenDieSeiteNichtAuf)
{
    LoopbackKanal k;
    ASSERT_TRUE (k.starte());
    const auto t = tokenAus (k);
    const auto host = "Host: 127.0.0.1:" + std::to_string (k.port()) + "\r\n";
    const tcp::endpoint ort { asio::ip::make_address_v4 ("127.0.0.1"), (unsigned short) k.port() };

    // 40 strangers: half trickle a request line, half asked without the token and stay.
    asio::io_context io;
    // Destroying a socket closes it, so the list keeps all 40 open through the page requests. The
    // sockets depend on io, which is declared first and therefore goes last.
    std::vector<std::unique_ptr<tcp::socket>> fremde;
    for (int i = 0; i < 40; ++i)
    {
        auto s = std::make_unique<tcp::socket> (io);
        s->connect (ort);
        // Even numbers stop after five bytes, so their request never becomes complete. Odd ones
        // are complete, but ask for no close and never read their answer.
        const auto anfang = i % 2 == 0 ? std::string ("GET /") : "GET /" + std::string (32, 'f') + "/ HTTP/1.1\r\n" + host + "\r\n";
        asio::write (*s, asio::buffer (anfang));
        fremde.push_back (std::move (s));
    }
    // Several rounds, because a single page could still slip through on a last free place. The
    // read timeout in roh() turns a blocked page into a failure.
    for (int runde = 0; runde < 3; ++runde)
    {
        beast::error_code f;
        const auto seite = roh (k.port(), "GET /" + t + "/ HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", f);
        ASSERT_FALSE (f) << "round " << runde << ": " << f.message();
        EXPECT_EQ (seite.result_int(), 200u);
        EXPECT_NE (seite.body().find ("<head>"), std::string::npos);
    }
}

TEST (LoopbackKanal, OhneTokenZaehltDieFristMitTokenDerLeerlauf)
{
    LoopbackKanal::Einstellungen e;
    // The two limits lie far apart, 300 ms against 60 s, so each result below can be traced to one
    // of them.
    e.tokenFrist = std::chrono::milliseconds (300);
    e.leerlauf = std::chrono::milliseconds (60000);
    LoopbackKanal k (e);
    ASSERT_TRUE (k.starte());
    const auto t = tokenAus (k);
    const auto host = "Host: 127.0.0.1:" + std::to_string (k.port()) + "\r\n";
    const tcp::endpoint ort { asio::ip::make_address_v4 ("127.0.0.1"), (unsigned short) k.port() };
    asio::io_context io;

    // A half request line is closed at its deadline, long before the idle time.
    tcp::socket langsam (io);
    langsam.connect (ort);
    // The read gives up after 20 s, between the two limits: a close that came only with the idle
    // time would be too late to pass.
    lesezeitSetzen (langsam, 20000);
    // The token is already in the text, but without the end of the request line it must not count
    // as shown.
    asio::write (langsam, asio::buffer (std::string ("GET /") + t));
    char c;
    beast::error_code f;
    langsam.read_some (asio::buffer (&c, 1), f);
    EXPECT_EQ (f, asio::error::eof) << "closed at the token deadline";

    // One that asked with the token keeps its connection past that deadline.
    tcp::socket gut (io);
    gut.connect (ort);
    lesezeitSetzen (gut, 20000);
    // The second request leaves about 1000 ms after the first, well past the 300 ms. It can only
    // succeed if the first one lifted the deadline for this connection.
    for (int runde = 0; runde < 2; ++runde)
    {
        asio::write (gut, asio::buffer ("GET /" + t + "/img/geraet.webp HTTP/1.1\r\n" + host + "\r\n"));
        // A new buffer for each round is fine here because the next request is sent only after the
        // previous answer was read in full, so no bytes of a later answer can be lost.
        beast::flat_buffer puffer;
        bhttp::response<bhttp::string_body> antwort;
        bhttp::read (gut, puffer, antwort, f);
        ASSERT_FALSE (f) << "request " << runde << ": " << f.message();
        EXPECT_EQ (antwort.result_int(), 200u);
        std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    }
}

TEST (LoopbackKanal, KanalNurMitTokenUndEigenerHerkunft)
{
    LoopbackKanal k;
    ASSERT_TRUE (k.starte());
    const auto t = tokenAus (k);
    const auto eigen = "http://127.0.0.1:" + std::to_string (k.port());
    struct Fall
    {
        std::string ziel;
        // Optional, because a missing origin is a case of its own.
        std::optional<std::string> herkunft;
    };
    // The first two cases have the right origin and a wrong path, the others the right path and a
    // wrong or missing origin. In the second, the real token is followed by one more letter, so
    // comparing only its 32 characters would let it in.
    const Fall faelle[] = {
        { "/" + std::string (32, '0') + "/__kanal", eigen },
        { "/" + t + "x/__kanal", eigen },
        { "/" + t + "/__kanal", "http://localhost:" + std::to_string (k.port()) },
        { "/" + t + "/__kanal", "http://evil.example" },
        { "/" + t + "/__kanal", std::nullopt },
    };
    for (const auto& f : faelle)
    {
        Klient c;
        // The result of verbinde() reads like an error: true means refused, false means connected.
        EXPECT_TRUE (c.verbinde (k, f.ziel, f.herkunft)) << f.ziel << " " << f.herkunft.value_or ("(none)");
    }
    EXPECT_FALSE (k.connected());
    Klient gut;
    ASSERT_FALSE (gut.verbinde (k));
    // The client may see the handshake finished before the channel reports it, hence the wait.
    EXPECT_TRUE (warteBis ([&] { return k.connected(); }));
}

TEST (LoopbackKanal, RahmenKommenDerReiheNachAufDemNachrichtenfadenAn)
{
    LoopbackKanal k;
    Empfangen e;
    e.an (k);
    ASSERT_TRUE (k.starte());
    Klient c;
    ASSERT_FALSE (c.verbinde (k));
    // The rounds 0, 100 up to 900 mix in five messages each, so 50 in all must vanish without
    // disturbing the numbering.
    for (int i = 0; i < 1000; ++i)
    {
        c.sendeText (R"({"e":"vorna","p":{"n":)" + std::to_string (i) + "}}");
        if (i % 100 == 0)
        {
            // None of these may change anything.
            c.strom.binary (true);
            c.strom.write (asio::buffer (std::string (R"({"e":"vorna","p":{"n":-1}})")));
            c.sendeText ("kein json");
            // Valid JSON that is no event: the name is missing, the name is not text, and the top
            // level is not an object.
            c.sendeText (R"({"p":1})");
            c.sendeText (R"({"e":5,"p":1})");
            c.sendeText ("[1,2]");
        }
    }
    // Without "p" the payload must arrive as void. As order is kept, this event also marks the
    // end: once it is there, all earlier messages have been dealt with.
    c.sendeText (R"({"e":"vornaDatei"})");
    ASSERT_TRUE (warteBis ([&] { return e.rahmen.size() >= 1001; }));
    ASSERT_EQ (e.rahmen.size(), 1001u);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (e.rahmen[(size_t) i].first, "vorna");
        // Position equals number, so a lost, doubled or swapped frame shows up at once.
        EXPECT_EQ ((int) e.rahmen[(size_t) i].second["n"], i);
    }
    EXPECT_EQ (e.rahmen.back().first, "vornaDatei");
    EXPECT_TRUE (e.rahmen.back().second.isVoid());
}

TEST (LoopbackKanal, SendenErreichtDieSeiteOhneSitzungWirdVerworfen)
{
    LoopbackKanal k;
    ASSERT_TRUE (k.starte());
    k.send ("vornaZustand", juce::var (1)); // nobody there: dropped
    Klient c;
    ASSERT_FALSE (c.verbinde (k));
    // Sending before the session stands would drop these events just like the one above.
    ASSERT_TRUE (warteBis ([&] { return k.connected(); }));
    // juce::var takes shared ownership of the object by reference count, so nothing deletes it
    // here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("voll", true);
    // A two-byte UTF-8 letter, a quote and a line break: each breaks if the text is not encoded
    // and escaped properly.
    o->setProperty ("text", juce::String::fromUTF8 ("\xc3\xa4\"\n"));
    k.send ("vornaZustand", juce::var (o));
    k.send ("vornaWelle", juce::var());
    beast::error_code f;
    // If the early event had been kept, it would come first with 1 as its payload, and the checks
    // on "p" would fail.
    const auto erster = juce::JSON::parse (juce::String (c.lies (f)));
    ASSERT_FALSE (f) << f.message();
    EXPECT_EQ (erster["e"].toString(), "vornaZustand");
    EXPECT_TRUE ((bool) erster["p"]["voll"]);
    EXPECT_EQ (erster["p"]["text"].toString(), juce::String::fromUTF8 ("\xc3\xa4\"\n"));
    const auto zweiter = juce::JSON::parse (juce::String (c.lies (f)));
    EXPECT_EQ (zweiter["e"].toString(), "vornaWelle");
}

TEST (LoopbackKanal, NeueSitzungSchliesstDieAlte)
{
    LoopbackKanal k;
    Empfangen e;
    e.an (k);
    ASSERT_TRUE (k.starte());
    Klient alt, neu;
    ASSERT_FALSE (alt.verbinde (k));
    ASSERT_TRUE (warteBis ([&] { return k.connected(); }));
    ASSERT_FALSE (neu.verbinde (k));
    beast::error_code f;
    // The read blocks until the close arrives, so no separate wait is needed.
    alt.lies (f);
    EXPECT_EQ (f, ws::error::closed);
    // The close code lets the replaced page tell a takeover from a broken connection.
    EXPECT_EQ (alt.strom.reason().code, ws::close_code::going_away);
    neu.sendeText (R"({"e":"vorna","p":2})");
    ASSERT_TRUE (warteBis ([&] { return ! e.rahmen.empty(); }));
    EXPECT_EQ ((int) e.rahmen[0].second, 2);
    // The end of the old session must not wipe out the state of the new one.
    EXPECT_TRUE (k.connected());
}

TEST (LoopbackKanal, ZuGrosserRahmenBeendetDieSitzung)
{
    LoopbackKanal::Einstellungen einst;
    einst.rahmenGrenze = 4096;
    LoopbackKanal k (einst);
    Empfangen e;
    e.an (k);
    ASSERT_TRUE (k.starte());
    Klient c;
    ASSERT_FALSE (c.verbinde (k));
    ASSERT_TRUE (warteBis ([&] { return k.connected(); }));
    // 18 characters in front, 5000 in the text and 2 behind make 5020 bytes, above the limit of
    // 4096.
    c.sendeText (R"({"e":"vorna","p":")" + std::string (5000, 'x') + "\"}");
    beast::error_code f;
    c.lies (f);
    // Which error it is does not matter, only that the session ends.
    EXPECT_TRUE (f);
    EXPECT_TRUE (warteBis ([&] { return ! k.connected(); }));
    // Events travel through the message queue, so an empty list proves something only after the
    // queue has run dry.
    ASSERT_TRUE (testhilfe::nachrichtenDurch()) << "what the channel posted before it dropped the client";
    EXPECT_TRUE (e.rahmen.empty());
}

TEST (LoopbackKanal, AbbauMittenImVerkehrEndetSauber)
{
    // The rounds let the traffic run for 30, 50 and 70 ms, so the end strikes at different
    // moments.
    for (int runde = 0; runde < 3; ++runde)
    {
        auto k = std::make_unique<LoopbackKanal>();
        Empfangen e;
        e.an (*k);
        ASSERT_TRUE (k->starte());
        Klient c;
        ASSERT_FALSE (c.verbinde (*k));
        ASSERT_TRUE (warteBis ([&] { return k->connected(); }));
        std::atomic<bool> fertig { false };
        // Sends messages of over 1 MiB until a write fails. Only the end of the connection stops
        // this loop, so a channel that left the socket open would block the join below. Until then
        // the stream belongs to this thread alone.
        std::thread flut ([&] {
            const std::string gross = R"({"e":"vorna","p":")" + std::string (1 << 20, 'x') + "\"}";
            beast::error_code f;
            while (! f)
            {
                c.strom.text (true);
                c.strom.write (asio::buffer (gross), f);
            }
            fertig = true;
        });
        // The client never reads, so the outgoing side is loaded as well when the end comes.
        for (int i = 0; i < 50; ++i)
            k->send ("vornaWelle", juce::var (juce::String::repeatedString ("y", 10000)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30 + 20 * runde);
        const auto start = juce::Time::getMillisecondCounter();
        k.reset();
        // Only the destructor is timed, not the join of the sending thread.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, testhilfe::warteGrenzeMs (2500.0)) << "the end under a flood";
        flut.join();
        EXPECT_TRUE (fertig);
    }
}

TEST (LoopbackKanal, NavigationNurInnerhalbDerWurzel)
{
    const juce::String w = "http://127.0.0.1:4000/0123456789abcdef0123456789abcdef/";
    // Most refusals are near misses: the closing slash missing, one letter behind the token,
    // another token, another port. The slash is part of the root, which is what rejects the longer
    // token. about:blank counts only in exactly this form, so a fragment behind it is refused.
    const std::pair<const char*, bool> faelle[] = {
        { "http://127.0.0.1:4000/0123456789abcdef0123456789abcdef/", true },
        { "http://127.0.0.1:4000/0123456789abcdef0123456789abcdef/fonts/fonts.css", true },
        { "about:blank", true },
        { "http://127.0.0.1:4000/0123456789abcdef0123456789abcdef", false },
        { "http://127.0.0.1:4000/0123456789abcdef0123456789abcdefx/", false },
        { "http://127.0.0.1:4000/ffffffffffffffffffffffffffffffff/", false },
        { "http://127.0.0.1:4001/0123456789abcdef0123456789abcdef/", false },
        { "file:///etc/passwd", false },
        { "https://example.com/", false },
        { "about:blank#x", false },
    };
    for (const auto& [url, erlaubt] : faelle)
        EXPECT_EQ (navigationErlaubt (url, w), erlaubt) << url;
    // Any address begins with the empty text, so a plain prefix comparison would allow everything
    // here.
    EXPECT_FALSE (navigationErlaubt ("http://x/", "")); // a channel without address allows nothing
}

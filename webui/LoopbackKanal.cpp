// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/LoopbackKanal.h"

#include "webui/HttpAnfrage.h"
#include "webui/Navigation.h"

// Beast's async_write has a "= 0" default for an enable_if pointer that the warning flags in our
// instantiation.
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <thread>

namespace kvo::web
{
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;

// Serves the page over a loopback TCP port: one io_context on one thread accepts connections,
// HttpSitzung answers their requests, and a request judged to be the channel passes its socket on
// to a KanalSitzung. Text frames from the page go through rahmen to the zusteller; send posts
// outgoing frames to the server thread, which gives them to the session held in sitzung. Sessions
// and their lists are touched on that thread alone, so they need no lock; other threads look at
// the atomics laeuft and verbunden. starte sets up token, port and first accept before the thread
// exists, and beende closes, joins and then discards.
std::string neuesToken()
{
    unsigned char roh[16];
    std::size_t da = 0;
    while (da < sizeof (roh))
    {
        // getrandom may deliver fewer bytes than asked for, so the loop asks for the rest until
        // all 16 are there.
        const auto n = getrandom (roh + da, sizeof (roh) - da, 0);
        if (n < 0)
        {
            // A signal interrupted the call before it gave anything: ask again. Any other error
            // ends with an empty token, on which starte refuses to run.
            if (errno == EINTR)
                continue;
            return {};
        }
        da += (std::size_t) n;
    }
    static constexpr char ziffern[] = "0123456789abcdef";
    std::string text;
    for (const auto b : roh)
    {
        // High half first, so the byte 0xa3 becomes "a3" and 16 bytes always give 32 digits,
        // leading zeros included.
        text.push_back (ziffern[b >> 4]);
        text.push_back (ziffern[b & 15]);
    }
    return text;
}

bool navigationErlaubt (const juce::String& url, const juce::String& wurzel)
{
    // The rule compares prefixes and wants wurzel to end in a slash, as url() does; with an empty
    // root only about:blank passes.
    return navigationErlaubtRoh (url.toStdString(), wurzel.toStdString());
}

namespace
{
// Impl names both sessions in its members, while their bodies need the finished Impl; hence
// declared here and defined below it.
class KanalSitzung;
class HttpSitzung;
} // namespace

struct LoopbackKanal::Impl
{
    explicit Impl (Einstellungen e, Zusteller& z) : einstellungen (std::move (e)), zusteller (z) {}

    // Server thread only.
    void annehmen();
    void kanalOeffnen (tcp::socket socket, Anfrage anfrage);
    void sitzungAktiv (const std::shared_ptr<KanalSitzung>& s);
    void sitzungZu (const KanalSitzung* s);
    void rahmen (const std::string& text);
    void allesSchliessen();

    Einstellungen einstellungen;
    Zusteller& zusteller;
    // Written by starte before the thread is created and only read after that, so it needs no
    // lock.
    Kennung kennung;
    Quelle quelle;

    // Destroyed in reverse: sessions and acceptor before the context that owns their handlers.
    asio::io_context kontext { 1 };
    // Keeps run() from returning while no handler is pending; beende resets it so that the loop
    // can run out.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> arbeit;
    tcp::acceptor annehmer { kontext };
    // The one session whose handshake is done and that send reaches; null while no page is
    // connected.
    std::shared_ptr<KanalSitzung> sitzung;
    // Weak on purpose: a session is kept alive by its own pending handlers and dies with the last
    // of them, so entries here can expire.
    std::vector<std::weak_ptr<HttpSitzung>> httpSitzungen;
    std::vector<std::weak_ptr<KanalSitzung>> kanalSitzungen; // also those still in their handshake

    std::thread faden;
    // Becomes ready when the loop has ended. std::thread has no join with a time limit, so beende
    // waits on this first.
    std::future<void> fadenEnde;
    // Mirrors "sitzung is set" for the other threads, which must not look at the pointer itself.
    std::atomic<bool> verbunden { false };
    std::atomic<bool> laeuft { false };
};

namespace
{
// One HTTP connection, going round lies, gelesen, schreibe and back to lies with one operation
// pending at a time. Each handler captures shared_from_this(), so the object lives until no
// operation is left.
class HttpSitzung : public std::enable_shared_from_this<HttpSitzung>
{
public:
    HttpSitzung (tcp::socket s, LoopbackKanal::Impl& i)
        : strom (std::move (s)), impl (i), tokenFrist (std::chrono::steady_clock::now() + i.einstellungen.tokenFrist)
    {
    }

    /** Has asked with the token; until then the connection lives on its deadline. */
    bool mitToken() const { return tokenGesehen; }
    bool offen() const { return ! zu; }

    void lies()
    {
        // A parser takes one message, so each request gets a new one. The buffer stays, as it may
        // already hold the start of the next request.
        leser.emplace();
        begrenze (*leser);
        fristSetzen();
        http::async_read (strom, puffer, *leser,
                          [self = shared_from_this()] (beast::error_code f, std::size_t) { self->gelesen (f); });
    }

    void schliesse()
    {
        // Marks the entry for annehmen to drop. Closing cancels the pending operation, whose
        // handler then comes here again; the second close merely fills the ignored error code.
        zu = true;
        beast::error_code f;
        strom.socket().shutdown (tcp::socket::shutdown_both, f);
        strom.socket().close (f);
    }

private:
    void fristSetzen()
    {
        const auto leerlauf = std::chrono::steady_clock::now() + impl.einstellungen.leerlauf;
        // tokenFrist is a fixed time from construction, so requests without the token cannot
        // prolong it. With the defaults, a connection 1.5 s old gets min(31.5, 2.0) = 2 s after
        // its start; once the token was seen, each operation gets the full 30 s.
        strom.expires_at (tokenGesehen ? leerlauf : std::min (leerlauf, tokenFrist));
    }

    void gelesen (beast::error_code fehler)
    {
        // The other side is gone, the deadline has passed or we closed the socket ourselves:
        // nobody is left to answer.
        if (fehler == http::error::end_of_stream || fehler == beast::error::timeout || fehler == asio::error::operation_aborted
            || fehler == asio::error::eof || fehler == asio::error::connection_reset || ! strom.socket().is_open())
            return schliesse();
        if (fehler)
        {
            // A reader error leaves the stream at an unknown place: answer once, then close.
            antwort = fehlerAntwort (statusFuerLesefehler (fehler), 11, false);
            return schreibe();
        }
        auto urteil = beurteile (leser->get(), impl.kennung, impl.quelle);
        // Sticky for the connection: a later request without the token does not take away the
        // longer deadline or the protection from being pushed out.
        tokenGesehen = tokenGesehen || urteil.mitToken;
        if (urteil.kanal)
        {
            // The HTTP deadline must not follow the socket into the channel. No new read is
            // started here, so this session ends with the handler; the parsed request goes along
            // because the WebSocket handshake answers it.
            strom.expires_never();
            impl.kanalOeffnen (strom.release_socket(), leser->release());
            return;
        }
        // Kept in a member, since async_write reads from it until its handler runs.
        antwort = std::move (urteil.antwort);
        schreibe();
    }

    void schreibe()
    {
        // The write has a deadline too, so a client that does not take its answer cannot hold the
        // connection.
        fristSetzen();
        http::async_write (strom, antwort, [self = shared_from_this()] (beast::error_code f, std::size_t) {
            if (f || ! self->antwort.keep_alive())
                return self->schliesse();
            self->lies();
        });
    }

    beast::tcp_stream strom;
    LoopbackKanal::Impl& impl;
    beast::flat_buffer puffer;
    std::optional<AnfrageLeser> leser;
    Antwort antwort;
    const std::chrono::steady_clock::time_point tokenFrist;
    bool tokenGesehen = false;
    bool zu = false;
};

// One WebSocket connection. A read is pending throughout, while writes go out singly from the
// queue ausgang; the stream allows one of each at the same time. The handlers' self keeps the
// object alive.
class KanalSitzung : public std::enable_shared_from_this<KanalSitzung>
{
public:
    KanalSitzung (tcp::socket s, LoopbackKanal::Impl& i) : strom (std::move (s)), impl (i) {}

    void starte (Anfrage anfrage)
    {
        // Gives the handshake and an idle connection their time limits, taking the place of the
        // HTTP deadline lifted before.
        strom.set_option (ws::stream_base::timeout::suggested (beast::role_type::server));
        strom.read_message_max (impl.einstellungen.rahmenGrenze);
        strom.async_accept (anfrage, [self = shared_from_this()] (beast::error_code f) {
            if (f)
                return self->schliesse();
            // Only a finished handshake makes this the active session, so a failed upgrade does
            // not displace the page already connected.
            self->impl.sitzungAktiv (self);
            self->lies();
        });
    }

    void sende (std::shared_ptr<const std::string> text)
    {
        if (zu)
            return;
        // A page that stops reading cannot make us hold its backlog for ever.
        ausstehend += text->size();
        // ausstehend counts this frame, the queued ones and the one being written. With the
        // default limit of 100 MiB the session ends once they pass 200 MiB together.
        if (ausstehend > impl.einstellungen.rahmenGrenze * 2)
            return beenden (ws::close_code::policy_error);
        ausgang.push_back (std::move (text));
        // Size 1 means the queue was empty and no write is running. Otherwise the running write's
        // handler goes on with the next frame, as two writes at once are not allowed.
        if (ausgang.size() == 1)
            schreibeNaechste();
    }

    /** Closing handshake; the read then ends with "closed". */
    void beenden (ws::close_code grund)
    {
        if (zu)
            return;
        zu = true;
        // Done before the handshake, so that send and connected() see the session as gone at once.
        // This may drop the reference in impl; the pending read still holds the object.
        impl.sitzungZu (this);
        strom.async_close (grund, [self = shared_from_this()] (beast::error_code) { self->schliesse(); });
    }

    // Closes at once without a handshake. The read, the write and the close handler can each end
    // here, so it must bear repetition: sitzungZu compares pointers and a second close only sets
    // f.
    void schliesse()
    {
        zu = true;
        impl.sitzungZu (this);
        beast::error_code f;
        beast::get_lowest_layer (strom).socket().close (f);
    }

private:
    void lies()
    {
        strom.async_read (puffer, [self = shared_from_this()] (beast::error_code f, std::size_t) {
            if (f)
                return self->schliesse(); // also a frame above the limit: beast has sent 1009
            // Binary frames are read and dropped, as are text frames that arrive after closing has
            // begun.
            if (self->strom.got_text() && ! self->zu)
                self->impl.rahmen (beast::buffers_to_string (self->puffer.data()));
            // async_read appends to the buffer; without this the next frame would arrive glued to
            // the last one.
            self->puffer.consume (self->puffer.size());
            self->lies();
        });
    }

    void schreibeNaechste()
    {
        strom.text (true);
        // The buffer only points into the string, so the queue's front must stay until the handler
        // has run; it is popped there, after its size has been taken off ausstehend.
        strom.async_write (asio::buffer (*ausgang.front()), [self = shared_from_this()] (beast::error_code f, std::size_t) {
            if (f)
                return self->schliesse();
            self->ausstehend -= self->ausgang.front()->size();
            self->ausgang.pop_front();
            if (! self->ausgang.empty() && ! self->zu)
                self->schreibeNaechste();
        });
    }

    ws::stream<beast::tcp_stream> strom;
    LoopbackKanal::Impl& impl;
    beast::flat_buffer puffer;
    std::deque<std::shared_ptr<const std::string>> ausgang;
    std::size_t ausstehend = 0;
    bool zu = false;
};
} // namespace

void LoopbackKanal::Impl::annehmen()
{
    annehmer.async_accept ([this] (beast::error_code fehler, tcp::socket socket) {
        // The chain must end here once the acceptor is closed, or the loop would always have a
        // handler waiting. After any other error the next accept is still started below.
        if (fehler == asio::error::operation_aborted || ! annehmer.is_open())
            return;
        if (! fehler)
        {
            // Must come before the two lambdas below: they use w.lock() unchecked, which holds
            // because sessions end only on this thread.
            std::erase_if (httpSitzungen, [] (const auto& w) {
                const auto s = w.lock();
                return s == nullptr || ! s->offen();
            });
            // Room is made by closing the oldest connection that has not shown the token; those
            // that have are never pushed out by strangers.
            const auto ohneToken = [this] {
                return std::count_if (httpSitzungen.begin(), httpSitzungen.end(),
                                      [] (const auto& w) { return ! w.lock()->mitToken(); });
            };
            const auto aeltesteOhneTokenSchliessen = [this] {
                // New sessions are appended, so the first match is the oldest.
                const auto it = std::find_if (httpSitzungen.begin(), httpSitzungen.end(),
                                              [] (const auto& w) { return ! w.lock()->mitToken(); });
                if (it == httpSitzungen.end())
                    return false;
                it->lock()->schliesse();
                httpSitzungen.erase (it);
                return true;
            };
            // With the default of 16: when 16 are waiting without the token the oldest goes, and
            // the new one makes it 16 again.
            if (ohneToken() >= einstellungen.hoechstOhneToken)
                aeltesteOhneTokenSchliessen();
            if ((int) httpSitzungen.size() >= einstellungen.hoechstVerbindungen)
                aeltesteOhneTokenSchliessen();
            // When all places belong to connections with the token nothing was freed, and the new
            // socket closes as it goes out of scope.
            if ((int) httpSitzungen.size() < einstellungen.hoechstVerbindungen)
            {
                auto s = std::make_shared<HttpSitzung> (std::move (socket), *this);
                httpSitzungen.push_back (s);
                // Starts the first read, whose handler takes over ownership; the list alone would
                // not keep the session.
                s->lies();
            }
        }
        annehmen();
    });
}

void LoopbackKanal::Impl::kanalOeffnen (tcp::socket socket, Anfrage anfrage)
{
    std::erase_if (kanalSitzungen, [] (const auto& w) { return w.expired(); });
    auto s = std::make_shared<KanalSitzung> (std::move (socket), *this);
    // Listed before the handshake, so that allesSchliessen also reaches sessions that are not yet
    // in sitzung.
    kanalSitzungen.push_back (s);
    s->starte (std::move (anfrage));
}

void LoopbackKanal::Impl::sitzungAktiv (const std::shared_ptr<KanalSitzung>& s)
{
    // A new page (a reload) takes over; the old one is told to go.
    if (sitzung && sitzung != s)
    {
        // Moved out first: beenden calls sitzungZu, which then finds no match and leaves sitzung
        // and verbunden alone, while alt keeps the old session alive during the call.
        auto alt = std::move (sitzung);
        alt->beenden (ws::close_code::going_away);
    }
    sitzung = s;
    verbunden.store (true);
}

void LoopbackKanal::Impl::sitzungZu (const KanalSitzung* s)
{
    // An old session often finishes closing after a new page has taken over; the comparison keeps
    // it from clearing its successor.
    if (sitzung.get() == s)
    {
        sitzung.reset();
        verbunden.store (false);
    }
}

void LoopbackKanal::Impl::rahmen (const std::string& text)
{
    juce::String id;
    juce::var nutzlast;
    // A frame that rahmenLesen does not accept is dropped without an answer, and the session goes
    // on.
    if (rahmenLesen (juce::String::fromUTF8 (text.data(), (int) text.size()), id, nutzlast))
        zusteller.zustellen (std::move (id), std::move (nutzlast));
}

void LoopbackKanal::Impl::allesSchliessen()
{
    beast::error_code f;
    // Closing the acceptor and the sockets cancels what is pending; the handlers then run once
    // more and release the sessions, which lets run() return.
    annehmer.close (f);
    for (auto& w : kanalSitzungen)
        if (auto s = w.lock())
            s->schliesse();
    kanalSitzungen.clear();
    for (auto& w : httpSitzungen)
        if (auto s = w.lock())
            s->schliesse();
    httpSitzungen.clear();
}

LoopbackKanal::LoopbackKanal() : LoopbackKanal (Einstellungen {}) {}

LoopbackKanal::LoopbackKanal (Einstellungen einstellungen)
    : impl (std::make_unique<Impl> (std::move (einstellungen), zusteller))
{
    std::vector<std::string> skripte { backendSkript() };
    for (const auto& s : impl->einstellungen.nutzerSkripte)
        skripte.push_back (s);
    // Keeps its own copy of the scripts, the shim first. Only HTML gets them inserted; other types
    // and an empty result pass through unchanged.
    impl->quelle = [skripte = std::move (skripte)] (std::string_view rest) {
        auto r = ressourceLiefern (rest);
        if (r && r->mimeTyp == "text/html")
            skripteEinfuegen (*r, skripte);
        return r;
    };
}

LoopbackKanal::~LoopbackKanal() { beende(); }

bool LoopbackKanal::starte()
{
    if (impl->laeuft.load())
        return true;
    const auto token = neuesToken();
    if (token.empty())
        return false;
    beast::error_code f;
    // Port 0 lets the system choose a free one, which is why the real number is read back after
    // binding.
    const tcp::endpoint ort { asio::ip::make_address_v4 ("127.0.0.1"), 0 };
    impl->annehmer.open (ort.protocol(), f);
    if (! f)
        impl->annehmer.bind (ort, f);
    if (! f)
        impl->annehmer.listen (asio::socket_base::max_listen_connections, f);
    if (f)
    {
        impl->annehmer.close (f);
        return false;
    }
    impl->kennung = Kennung { token, impl->annehmer.local_endpoint().port() };
    // Guard and first accept are in place before the thread starts, so run() finds work and does
    // not return at once.
    impl->arbeit.emplace (impl->kontext.get_executor());
    impl->annehmen();

    std::promise<void> ende;
    impl->fadenEnde = ende.get_future();
    impl->faden = std::thread ([k = impl.get(), ende = std::move (ende)]() mutable {
        juce::Thread::setCurrentThreadName ("VORNA Seitenkanal");
        // A failing handler ends the loop, never the program.
        for (;;)
        {
            try
            {
                // After an exception run() may simply be called again; a normal return means that
                // no work is left or stop() was called.
                k->kontext.run();
                break;
            }
            catch (...)
            {
            }
        }
        ende.set_value();
    });
    impl->laeuft.store (true);
    return true;
}

void LoopbackKanal::beende()
{
    // The exchange lets one caller through; later calls, such as the destructor's after an
    // explicit beende, return here.
    if (! impl->laeuft.exchange (false))
        return;
    // Posted because the sessions belong to the server thread. Then the guard goes, and the loop
    // ends when the last cancelled handler has run.
    asio::post (impl->kontext, [k = impl.get()] { k->allesSchliessen(); });
    impl->arbeit.reset();
    if (impl->fadenEnde.wait_for (std::chrono::seconds (2)) != std::future_status::ready)
        impl->kontext.stop();
    impl->faden.join();
    impl->verbunden.store (false);
    // Only after the join, when the server thread can hand over no more events.
    zusteller.verwerfen();
}

void LoopbackKanal::send (const juce::String& id, const juce::var& nutzlast)
{
    // A quick look that spares building the text; the session may still go before the post runs,
    // so sitzung is checked again there.
    if (! impl->laeuft.load() || ! impl->verbunden.load())
        return;
    // The var is turned into text on the caller's thread, so the server thread never touches it.
    auto text = std::make_shared<const std::string> (rahmenText (id, nutzlast).toStdString());
    asio::post (impl->kontext, [k = impl.get(), text = std::move (text)]() mutable {
        if (k->sitzung)
            k->sitzung->sende (std::move (text));
    });
}

void LoopbackKanal::onEvent (Hoerer hoerer) { zusteller.setHoerer (std::move (hoerer)); }

bool LoopbackKanal::connected() const { return impl->verbunden.load(); }

juce::String LoopbackKanal::url() const
{
    if (! impl->laeuft.load())
        return {};
    return juce::String (impl->kennung.herkunft()) + "/" + juce::String (impl->kennung.token) + "/";
}

int LoopbackKanal::port() const { return impl->kennung.port; }
} // namespace kvo::web

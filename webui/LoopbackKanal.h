// The page channel over loopback: HTTP for the page's files and a WebSocket for its events, on
// 127.0.0.1 behind a random token, served by one thread that the owner starts and joins.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "webui/SeitenKanal.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kvo::web
{
class LoopbackKanal final : public SeitenKanal
{
public:
    struct Einstellungen
    {
        std::vector<std::string> nutzerSkripte;            // after the shim, in every page
        std::size_t rahmenGrenze = 100u * 1024u * 1024u;   // a larger frame ends the session
        std::chrono::milliseconds leerlauf { 30000 };      // an idle HTTP connection closes
        int hoechstVerbindungen = 32;                      // further HTTP connections are closed at once
        // A connection that has not asked with the token by then is closed; of those there are at
        // most hoechstOhneToken, the oldest going first, so the page always finds room.
        std::chrono::milliseconds tokenFrist { 2000 };
        int hoechstOhneToken = 16;
    };

    LoopbackKanal();
    explicit LoopbackKanal (Einstellungen einstellungen);
    ~LoopbackKanal() override;

    /** Binds 127.0.0.1:0 and starts the server thread. False (and no thread) when the port or the
        token cannot be had; url() stays empty then. */
    bool starte();
    /** Closes the sockets, lets the thread run out and joins it (bounded: after 2 s the loop is
        told to stop at once). Also done by the destructor. */
    void beende();

    void send (const juce::String& id, const juce::var& nutzlast) override;
    void onEvent (Hoerer hoerer) override;
    bool connected() const override;
    juce::String url() const override;

    int port() const;

    struct Impl;

private:
    Zusteller zusteller; // before impl: the server thread hands events to it until it is joined
    std::unique_ptr<Impl> impl;
};

/** 128 bits from getrandom as 32 lower-case hex digits; empty when the system gives none. */
std::string neuesToken();

/** True for the channel's own root (with its slash) and below, and for about:blank. */
bool navigationErlaubt (const juce::String& url, const juce::String& wurzel);
} // namespace kvo::web

// The page channel: named events both ways between the editor and its page.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace kvo::web
{
class SeitenKanal
{
public:
    using Hoerer = std::function<void (const juce::String& id, const juce::var& nutzlast)>;

    virtual ~SeitenKanal() = default;

    /** Message thread. Dropped when no page is connected. */
    virtual void send (const juce::String& id, const juce::var& nutzlast) = 0;
    /** The page's events reach this on the message thread, in the order they arrived. */
    virtual void onEvent (Hoerer hoerer) = 0;
    virtual bool connected() const = 0;
    /** Where the page loads from ("" when the channel cannot serve). */
    virtual juce::String url() const = 0;
};

/** In memory, for tests of what sits on the channel: records what is sent, delivers what a test
    hands it as the page's event at once. */
class SpeicherKanal final : public SeitenKanal
{
public:
    struct Rahmen
    {
        juce::String id;
        juce::var nutzlast;
    };

    void send (const juce::String& id, const juce::var& nutzlast) override;
    void onEvent (Hoerer h) override { hoerer = std::move (h); }
    bool connected() const override { return verbunden; }
    juce::String url() const override { return "speicher:/"; }

    /** As if the page had sent this event; message thread. */
    void vonSeite (const juce::String& id, const juce::var& nutzlast);

    bool verbunden = true;
    std::vector<Rahmen> gesendet;

private:
    Hoerer hoerer;
};

/** Carries events from any thread to the message thread, in order, through one async update. */
class Zusteller final : private juce::AsyncUpdater
{
public:
    ~Zusteller() override { cancelPendingUpdate(); }

    void setHoerer (SeitenKanal::Hoerer h) { hoerer = std::move (h); } // message thread
    void zustellen (juce::String id, juce::var nutzlast);            // any thread
    void verwerfen();                                                 // message thread

private:
    void handleAsyncUpdate() override;

    std::mutex sperre;
    std::vector<SpeicherKanal::Rahmen> wartend;
    SeitenKanal::Hoerer hoerer;
};

/** The frame text {"e": id, "p": nutzlast} on one line, in ASCII: every text through jsonText,
    numbers as the framework writes them, void, undefined and what JSON cannot hold as null. */
juce::String rahmenText (const juce::String& id, const juce::var& nutzlast);

/** The text as a quoted JSON string in ASCII, whatever the framework's writer would make of it:
    U+0000..U+001F, U+007F, U+2028 and U+2029 and everything beyond ASCII as \uXXXX (UTF-16
    pairs above U+FFFF); surrogates and values beyond U+10FFFF, which no JSON reader can take
    back, as U+FFFD. */
juce::String jsonText (const juce::String& text);

/** A frame from the page: a JSON object with a string "e"; "p" may be missing (void). False for
    anything else. */
bool rahmenLesen (const juce::String& text, juce::String& id, juce::var& nutzlast);
} // namespace kvo::web

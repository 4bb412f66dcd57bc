// The listening session's log: one JSON object per line, appended by one background thread so
// that the message thread never waits for the disk.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class HoerProtokoll
{
public:
    /** Adds the parts of a record that are costly to build; runs on the writer's thread. */
    using Fueller = std::function<void (juce::DynamicObject&)>;

    /** What tests replace: the drain limit of beenden, its millisecond clock and the wall clock
        that names the file and stamps `zeit`. */
    struct Vorgaben
    {
        double beendenGrenzeMs = 20000.0;
        std::function<double()> uhrMs;         // empty: Time::getMillisecondCounterHiRes
        std::function<juce::Time()> jetzt;     // empty: Time::getCurrentTime
    };

    HoerProtokoll();
    explicit HoerProtokoll (Vorgaben vorgaben);
    ~HoerProtokoll();

    /** Message thread. Stamps the record (an object; anything else is ignored), adds the
        standing fields it lacks and queues its line. Never touches the file except to create
        the folder and reserve the file's name with the first record. */
    void schreiben (juce::var eintrag, Fueller fueller = {});

    /** One pool job: fill, splice the raw JSON under "__roh", append the line and flush it to
        the disk. A line that cannot be written is dropped. */
    static void zeileAnhaengen (const juce::var& eintrag, const Fueller& fueller, const juce::File& datei);

    /** Waits for queued lines at most the drain limit, then ends the pool. A line still stuck on
        the disk after that keeps its thread, which ends on its own once the write returns; it
        is never killed. Called by the destructor; later calls do nothing. */
    void beenden();

    /** Fields added to every record that lacks them (`runde`, `kriterium`). Message thread. */
    juce::NamedValueSet stehendeFelder;
    /** The session's offer number, raised with each offer. Message thread. */
    int angebotNr = 0;

    const juce::File& datei() const noexcept { return protokollDatei; }
    int eintraege() const noexcept { return anzahl; }

    /** Pools handed over because a line was still being written when beenden gave up; each
        ends by itself once its job returns. For tests. */
    static int offeneNachlaeufer() noexcept;

    static constexpr const char* threadName = "VORNA Hoer-Session";

private:
    class Zeilenauftrag;

    Vorgaben vorgaben;
    juce::File protokollDatei;
    int anzahl = 0;
    std::shared_ptr<std::atomic<bool>> benannt = std::make_shared<std::atomic<bool>> (false);
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (HoerProtokoll)
};

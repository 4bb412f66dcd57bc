// The tempo-sync stretcher: stretched copies of finished sounds, cached, computed on a thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Kern/Ebenen/Dehner.h"

namespace tvn
{
/** Answers every request at once from its cache of twelve stretches (an exact hit, else the
    nearest ratio of the same source, else nothing) and computes the missing one on its thread
    "VORNA Sync-Dehnung"; only the latest request waits there. After each stretch beiFertig runs
    on the message thread, never once the stretcher is gone. hole, beiFertig and the destructor
    belong to the message thread. */
class SyncDehnung : private juce::Thread
{
public:
    using Puffer = std::shared_ptr<const juce::AudioBuffer<float>>;
    using Abbruch = std::function<bool()>;

    /** The cache is empty and the thread not started. */
    SyncDehnung();

    // The owner may start the thread early; hole starts it when it finds it stopped. Stopping
    // is the destructor's alone (juce's stopThread would kill it on a time-out).
    using juce::Thread::startThread;
    using juce::Thread::isThreadRunning;
    using juce::Thread::getThreadName;
    /** Asks the thread to exit (a stretch stops between blocks) and waits for its end before
        anything it uses goes; nothing is killed. */
    ~SyncDehnung() override;

    /** Ratio for the target tempo a against the sound's own tempo b (above 1 is shorter):
        a / b held to 0.25..4 when both are positive and at least 0.5 apart, else 1. */
    static double verhaeltnis (double a, double b) noexcept;

    /** The best stretch of quelle at verhaeltnis there is now; never waits. gelieferterFaktor
        (may be null) gets the ratio the answer really has. Ratio 1 (or one that is not a
        positive number) and an empty source give the source itself. A miss leaves the request
        for the thread and returns the nearest ratio of the same source, or nothing. */
    Puffer hole (Puffer quelle, double rate, double verhaeltnis, double* gelieferterFaktor);

    /** The stretch itself: two channels at most, the length of quelle over the ratio plus the
        sound that rings on (up to half a second), ending in a 5 ms fade. abbruch is asked
        between blocks; when it answers true an empty buffer comes back. */
    static juce::AudioBuffer<float> dehne (const juce::AudioBuffer<float>& quelle, double rate, double verhaeltnis,
                                           const Abbruch& abbruch = {});
    /** The same on a chosen engine of the stretch adapter (the benchmark compares them). */
    static juce::AudioBuffer<float> dehne (const juce::AudioBuffer<float>& quelle, double rate, double verhaeltnis,
                                           const Abbruch& abbruch, kvo::rek::Dehner::Motor motor);

    /** The engine dehne uses: R3 with its short window keeps a 440 Hz sine within a thousandth
        of a cent and is the fastest of the three (R2 misses by 10 to 18 cents; SyncDehnungBench). */
    static constexpr kvo::rek::Dehner::Motor motor = kvo::rek::Dehner::Motor::feinKurz;

    /** Runs on the message thread after each finished stretch; set by the owner. */
    std::function<void()> beiFertig;

    // What tests and the page may ask without touching the cache's order.
    int vorratGroesse() const;
    bool vorraetig (const Puffer& quelle, double verhaeltnis) const;
    /** A request waits that the thread has not taken yet. */
    bool auftragWartet() const;
    /** Stretches the thread finished (each one went into the cache). */
    int fertigeDehnungen() const noexcept { return fertige.load(); }

    static constexpr int vorratGrenze = 12;

private:
    struct DehnSchluessel
    {
        const void* quelle = nullptr;
        std::int32_t schluessel = 0;
        bool operator< (const DehnSchluessel& o) const noexcept;
    };

    struct DehnEintrag
    {
        Puffer quelle;
        Puffer gedehnt;
        std::uint64_t stempel = 0;
    };

    struct DehnAuftrag
    {
        Puffer quelle;
        double rate = 48000.0;
        double verhaeltnis = 1.0;
        DehnSchluessel schluessel;
    };

    void run() override;
    static DehnSchluessel schluesselVon (const Puffer& quelle, double verhaeltnis) noexcept;

    juce::CriticalSection sperre;
    std::map<DehnSchluessel, DehnEintrag> vorrat;
    DehnAuftrag offen;
    bool auftragDa = false;
    std::uint64_t zaehler = 0;
    std::atomic<int> fertige { 0 };

    // Built on the message thread; the thread only copies it.
    JUCE_DECLARE_WEAK_REFERENCEABLE (SyncDehnung)
    juce::WeakReference<SyncDehnung> selbst;

    JUCE_DECLARE_NON_COPYABLE (SyncDehnung)
};
} // namespace tvn

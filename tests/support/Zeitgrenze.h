// Wall-clock bounds for tests that wait for an event: a stop, a hand-over, a result.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace testhilfe
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool unterSanitizer = true;
#else
constexpr bool unterSanitizer = false;
#endif

// The sanitizers slow our code (and its first touch of large buffers) by up to ten times, and
// their passes share a loaded machine: a bound meant for the product widens by that factor there.
constexpr double zeitGrenzeMs (double ms) noexcept
{
    return unterSanitizer ? 10.0 * ms : ms;
}

// A wait's bound: ten times what the wait was given on a quiet machine (a sanitizer build beside
// other work needs that much), kept below the test runner's own time-out (900 s, under a
// sanitizer 1800 s) so that the wait, not the runner, says what did not come.
constexpr double warteGrenzeMs (double ruhigMs) noexcept
{
    return std::min (10.0 * ruhigMs, unterSanitizer ? 1500000.0 : 750000.0);
}

// A wait loop's deadline: `laeuft` until `grenzeMs` of wall-clock time have passed. The loop's
// condition is the event; the assertion after the loop names it.
class Frist
{
public:
    explicit Frist (double grenzeMs) : ende (juce::Time::getMillisecondCounterHiRes() + grenzeMs) {}
    bool laeuft() const { return juce::Time::getMillisecondCounterHiRes() < ende; }

private:
    double ende;
};

// Runs `schritt` until `erreicht` holds or `grenzeMs` of wall-clock time have passed. The event
// is awaited, never a speed: on expiry the result names `was` and how long it waited.
inline testing::AssertionResult warteAuf (const char* was, const std::function<bool()>& erreicht,
                                          const std::function<void()>& schritt, double grenzeMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! erreicht())
    {
        const auto vergangen = juce::Time::getMillisecondCounterHiRes() - start;
        if (vergangen > grenzeMs)
            return testing::AssertionFailure() << was << " did not come within " << juce::roundToInt (vergangen / 1000.0) << " s";
        schritt();
    }
    return testing::AssertionSuccess();
}

// Message thread: runs the message loop until a message posted now has run, so everything posted
// before it has run too (the queue keeps its order). The event a test awaits before it checks
// that something did not happen, or that work already handed over has been done.
inline testing::AssertionResult nachrichtenDurch (double grenzeMs = warteGrenzeMs (5000.0))
{
    auto gelaufen = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([gelaufen] { gelaufen->store (true); });
    return warteAuf ("the messages posted before", [&] { return gelaufen->load(); },
                     [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }, grenzeMs);
}

// Message thread: runs the message loop until `erreicht` holds, in steps of a few milliseconds.
inline testing::AssertionResult warteMitNachrichten (const char* was, const std::function<bool()>& erreicht,
                                                     double grenzeMs)
{
    return warteAuf (was, erreicht, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }, grenzeMs);
}
} // namespace testhilfe

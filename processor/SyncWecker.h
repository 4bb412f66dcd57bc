// VORNA! - a wake-up the audio side raises and the message thread passes on.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Carries one function to the message thread. The audio side only raises a flag
    (`wecken`); the processor's message-thread timer passes flagged ones on, because
    triggerAsyncUpdate takes the message queue's lock and may grow it. */
class SyncWecker : public juce::AsyncUpdater
{
public:
    SyncWecker() = default;
    ~SyncWecker() override { cancelPendingUpdate(); }

    /** Any thread, lock- and allocation-free. */
    void wecken() noexcept { angestossen.store (true, std::memory_order_release); }
    /** Message thread: triggers the update when a wake-up is pending; true when it did. */
    bool weiterreichen()
    {
        if (! angestossen.exchange (false, std::memory_order_acq_rel))
            return false;
        triggerAsyncUpdate();
        return true;
    }
    void handleAsyncUpdate() override
    {
        if (aufgabe)
            aufgabe();
    }

    std::function<void()> aufgabe;

private:
    std::atomic<bool> angestossen { false };
    JUCE_DECLARE_NON_COPYABLE (SyncWecker)
};

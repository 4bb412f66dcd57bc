// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/BeendenBeiSigterm.h"

#include <atomic>

namespace
{
std::atomic<int> angefordert { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void beiSignal (int) { angefordert.store (1, std::memory_order_relaxed); }
} // namespace

BeendenBeiSigterm::BeendenBeiSigterm()
{
    angefordert.store (0);
    struct sigaction aktion {};
    aktion.sa_handler = beiSignal;
    sigemptyset (&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        installiert[i] = sigaction (signale[i], &aktion, &vorher[i]) == 0;
    startTimer (50);
}

BeendenBeiSigterm::~BeendenBeiSigterm()
{
    stopTimer();
    for (int i = 0; i < 2; ++i)
        if (installiert[i])
            sigaction (signale[i], &vorher[i], nullptr);
}

void BeendenBeiSigterm::timerCallback()
{
    if (angefordert.exchange (0) == 0)
        return;
    // The stand-alone application saves the plug-in state here, then quits with exit code 0.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/BeendenBeiSigterm.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
std::atomic<int> angefordert { 0 };
std::atomic<int> schreibEnde { -1 };
static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free words");

extern "C" void beiSignal (int)
{
    const int fehlerVorher = errno;
    angefordert.store (1, std::memory_order_relaxed);
    if (const int fd = schreibEnde.load (std::memory_order_relaxed); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write (fd, &byte, 1);
    }
    errno = fehlerVorher;
}
} // namespace

BeendenBeiSigterm::BeendenBeiSigterm()
{
    angefordert.store (0);
    // The message loop watches the pipe's read end, so nothing wakes while no signal comes; only
    // without a pipe a timer looks at the flag.
    if (::pipe2 (rohr, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        schreibEnde.store (rohr[1]);
        juce::LinuxEventLoop::registerFdCallback (rohr[0], [this] (int fd)
        {
            char puffer[64];
            while (::read (fd, puffer, sizeof puffer) > 0) {}
            pruefe();
        });
    }
    else
    {
        rohr[0] = rohr[1] = -1;
        startTimer (50);
    }

    struct sigaction aktion {};
    aktion.sa_handler = beiSignal;
    sigemptyset (&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        installiert[i] = sigaction (signale[i], &aktion, &vorher[i]) == 0;
}

BeendenBeiSigterm::~BeendenBeiSigterm()
{
    stopTimer();
    for (int i = 0; i < 2; ++i)
        if (installiert[i])
            sigaction (signale[i], &vorher[i], nullptr);
    if (rohr[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (rohr[0]);
        schreibEnde.store (-1);
        ::close (rohr[0]);
        ::close (rohr[1]);
    }
}

void BeendenBeiSigterm::timerCallback()
{
    pruefe();
}

void BeendenBeiSigterm::pruefe()
{
    if (angefordert.exchange (0) == 0)
        return;
    // The stand-alone application saves the plug-in state here, then quits with exit code 0.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// The stand-alone program ends on SIGTERM (and SIGINT, Ctrl+C) as on its close button.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <signal.h>

// Lives on the message thread. The signal handler only sets an atomic flag and writes a byte to a
// pipe (both async-signal-safe); the message loop, woken by the pipe, reads the flag and asks the
// application to quit the way its close button does: the plug-in state and the settings are
// saved, the exit code is 0. (JUCE's own SIGINT handler quits without saving the plug-in state.)
// The previous signal actions come back when the object goes.
class BeendenBeiSigterm : private juce::Timer
{
public:
    BeendenBeiSigterm();
    ~BeendenBeiSigterm() override;
    BeendenBeiSigterm (const BeendenBeiSigterm&) = delete;
    BeendenBeiSigterm& operator= (const BeendenBeiSigterm&) = delete;

private:
    void timerCallback() override;
    void pruefe();

    static constexpr int signale[2] { SIGTERM, SIGINT };
    struct sigaction vorher[2] {};
    bool installiert[2] {};
    int rohr[2] { -1, -1 };
};

// A processor instance as a host runs it, for the benchmarks that watch it over seconds: a
// prepared instance, the message loop run for a while, one-shots loaded from files.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Einschlag.h"
#include "content/OneShotTesthilfe.h"
#include "processor/PluginProcessor.h"

#include <chrono>
#include <functional>
#include <memory>

namespace juce
{
// The framework's blocking dispatch step (juce_events), not in its headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace instanzlauf
{
constexpr double rate = 48000.0;
constexpr int block = 512;

inline double wandSekunden()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** Runs the message loop for a while; jeSchritt after every message. The framework's own timed
    loop polls every millisecond; a host's loop sleeps until the next message, as this one does. */
inline void laufe (double sekunden, const std::function<void()>& jeSchritt = {})
{
    const double ende = wandSekunden() + sekunden;
    while (wandSekunden() < ende)
    {
        juce::dispatchNextMessageOnSystemQueue (false);
        if (jeSchritt)
            jeSchritt();
    }
}

/** Runs the message loop until bedingung holds or grenzeSekunden have passed; whether it holds. */
inline bool laufeBis (const std::function<bool()>& bedingung, double grenzeSekunden, const std::function<void()>& jeSchritt = {})
{
    const double ende = wandSekunden() + grenzeSekunden;
    while (! bedingung() && wandSekunden() < ende)
        laufe (0.02, jeSchritt);
    return bedingung();
}

struct Instanz
{
    std::unique_ptr<TesselAudioProcessor> p = std::make_unique<TesselAudioProcessor>();

    Instanz()
    {
        p->setPlayConfigDetails (0, 2, rate, block);
        p->prepareToPlay (rate, block);
    }

    ~Instanz() { p->releaseResources(); }
};

/** Strikes of their own pitch into slots 0..anzahl-1, as files; false when one did not load. */
inline bool oneShotsLaden (TesselAudioProcessor& p, const testhilfe::TempOrdner& ordner, int anzahl)
{
    for (int i = 0; i < anzahl; ++i)
    {
        const auto f = ordner.datei ("einschlag" + juce::String (i) + ".wav");
        juce::String fehler;
        if (! testhilfe::schreibeAudio (f, benchsignale::einschlag (220.0 * (1.0 + 0.37 * i), 7 + i), rate)
            || ! p.klangUebergabe().platzLaden (f, fehler, i))
            return false;
    }
    return true;
}

/** The number of the current level. */
inline int levelNr (TesselAudioProcessor& p)
{
    const auto& t = p.tauchgang();
    return t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)].nr;
}
} // namespace instanzlauf

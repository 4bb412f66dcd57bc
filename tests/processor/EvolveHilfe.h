// Blocks, waits and EVOLVE presses for tests that dive a processor a few levels deep.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KlangAufbau.h"

#include <functional>

namespace evolvehilfe
{
using testhilfe::KlangAufbau;
using testhilfe::laufeNachrichten;

inline void block (TesselAudioProcessor& p)
{
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (puffer, midi);
}

inline bool warteBis (TesselAudioProcessor& p, const std::function<bool()>& bedingung, double ms)
{
    const auto ende = juce::Time::getMillisecondCounterHiRes() + ms;
    while (! bedingung() && juce::Time::getMillisecondCounterHiRes() < ende)
    {
        block (p);
        laufeNachrichten (10);
    }
    return bedingung();
}

// The level the user sees: in tracks mode the deepest track's.
inline int tiefe (TesselAudioProcessor& p)
{
    auto& t = p.tauchgang();
    int nr = t.levelListe[(std::size_t) t.aktuellerIndex].nr;
    if (t.spurenModus)
        if (const int s = t.neuesteSpur(); s >= 0)
            nr = std::max (nr, (int) t.spuren[(std::size_t) s].level.nr);
    return nr;
}

// No press, pass or level computation under way.
inline bool ruhig (TesselAudioProcessor& p)
{
    const auto& t = p.tauchgang();
    return ! t.beschaeftigt() && ! t.tasteGedrueckt && ! t.durchgangLaeuft && t.spurBefehle.empty()
           && p.schrittWort().load() == -1;
}

inline void evolveDruecken (KlangAufbau& a)
{
    for (const float wert : { 1.0f, 0.0f })
    {
        a.setze (pid::tvnEvolve, wert);
        // The audio side sees the edge in its next block; the message thread takes it.
        block (*a.p);
        warteBis (*a.p, [&] { return a.p->schrittWort().load() == -1; }, 1000.0);
    }
}
} // namespace evolvehilfe

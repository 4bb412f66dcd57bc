// Runs a scene once with silent-block skipping off and once on, and compares the output bits.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Pufferpruefung.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <functional>

namespace testhilfe
{
struct StilleVergleich
{
    juce::AudioBuffer<float> voll;          // the output with skipping off
    int kanal = -1, stelle = -1;            // the first sample whose bits differ, or -1
    float ohne = 0.0f, mit = 0.0f;          // its values without and with skipping
};

// Skipping is on again afterwards.
inline StilleVergleich vergleicheStilleAuslassen (const std::function<juce::AudioBuffer<float>()>& spiele)
{
    StilleVergleich v;
    kvo::stilleAuslassen.store (false);
    v.voll = spiele();
    kvo::stilleAuslassen.store (true);
    const auto gespart = spiele();
    for (int c = 0; c < v.voll.getNumChannels() && v.stelle < 0; ++c)
        for (int i = 0; i < v.voll.getNumSamples() && v.stelle < 0; ++i)
            if (std::memcmp (v.voll.getReadPointer (c) + i, gespart.getReadPointer (c) + i, sizeof (float)) != 0)
            {
                v.kanal = c;
                v.stelle = i;
                v.ohne = v.voll.getSample (c, i);
                v.mit = gespart.getSample (c, i);
            }
    return v;
}
} // namespace testhilfe

// VORNA! - one voice record to build.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "dive/Quelle.h"

/** One voice record to build; `halter` keeps `quelle` alive when nothing else does. */
struct SampleAuftrag
{
    int slot = 0;
    const juce::AudioBuffer<float>* quelle = nullptr;
    double rate = 0.0;
    juce::String name, pfad;
    float verstaerkung = 1.0f;
    tvn::Klang halter;
};

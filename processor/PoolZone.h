// VORNA! - one pool level as the zones play it (slots 6 and 7), shared by the zones and the
// engine tree that brings the pool back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include "dive/Quelle.h"

struct PoolZone
{
    tvn::Klang klang;
    double rate = 48000.0;
    int ebene = 0;
    juce::String text;
    int schluessel = 0;
};

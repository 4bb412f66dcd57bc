// The published form of one measurement: the features rounded to four decimals and, for a mode
// with hard targets, how many of them the sound met. A juce::var over a DynamicObject whose keys
// keep their insertion order, so its JSON reads in a fixed order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Merkmale.h"

#include <juce_core/juce_core.h>

namespace kvo::rek::mk
{
// round(x * 10000) / 10000, halves away from zero; NaN and infinities become 0.
double runde4 (double x) noexcept;

// `modus` is the engine's mode number (0..5, 101); a negative one means the sound has no mode.
// Pure: any thread; the report belongs to the caller.
juce::var baueMessbericht (const Merkmale& merkmale, int modus);
} // namespace kvo::rek::mk

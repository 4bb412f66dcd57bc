// The checked reader of the host's state block (the framework's binary XML wrapper).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kvo::preset
{
// The tree of a state block with root `typ`; invalid for foreign or damaged data. PARAM entries
// without a usable value (a finite number as text) are dropped, so their parameters keep theirs.
juce::ValueTree hostZustandLesen (const void* daten, int groesse, const juce::Identifier& typ);

// A finite number written as the framework writes one; anything else is no value.
bool zustandsZahl (const juce::var& v, float& wert);
} // namespace kvo::preset

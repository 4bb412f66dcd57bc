// A layer plan as JSON for the session log: every key, always, in a fixed order, so a judged
// sound can be traced back to its recipe. Only reads the plan; any thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include "Kern/Rezept/EbenenPlan.h"

/** The part object: 57 keys, numbers as doubles, switches as booleans. */
juce::var kopieAlsVar (const kvo::rek::KopieRezept& kopie);

/** The plan object with its head values, genes and one part object per part recipe. */
juce::var planAlsVar (const kvo::rek::EbenenPlan& plan);

/** planAlsVar on one line with at most 4 decimals. */
juce::String planAlsJson (const kvo::rek::EbenenPlan& plan);

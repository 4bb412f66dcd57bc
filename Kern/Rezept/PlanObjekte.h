// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/KopieRezept.h"

// A planned layer as data that leaves the planner: value-tree properties for the recipe export
// and a one-line text per copy for people. All three only read the plan. The property writers
// are sparse, so a stored recipe shows what the planner changed; they set properties without an
// undo manager and never remove or reorder properties already on the tree. The target tree must
// not be used by another thread during a call.
namespace kvo::rek
{
/** Sets on baum one property per keyed field of kopie that differs from a default
    KopieRezept (float fields also when either value is not a number), in the fixed key order.
    Ints become integers, bools booleans, floats doubles holding the float's exact value (the
    texts "nan", "inf", "-inf" for values that are not finite, so the tree serialises safely and
    reads back the same), the unsigned fields 64-bit integers. Does nothing when baum is invalid. */
void kopieAlsObjekt (const KopieRezept& kopie, juce::ValueTree& baum);

/** Sets the head values of plan that differ from a default EbenenPlan, always "bfTeile" and one
    "bfArtN" per part below both bfTeile and 2, and "eltern" (ids joined by ",") when the parent
    list is not empty. Does nothing when baum is invalid. */
void kopfAlsObjekt (const EbenenPlan& plan, juce::ValueTree& baum);

/** One fixed-width line describing kopie: task, source, pan, length, level, then only the
    features the copy has. Values that are cut to whole numbers print as 0 when they are not a
    number or out of the integer range. */
juce::String kopieText (const KopieRezept& kopie);
} // namespace kvo::rek

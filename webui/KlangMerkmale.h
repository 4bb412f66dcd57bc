// The short sound-character words of a level from three of its measures (brightness, crest,
// change), for the layer library's list.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kvo::web
{
/** Up to two words ("dark moving"), "even" when every measure lies in its band, "" when one is
    not measured (negative). */
juce::String klangMerkmale (double hell, double zupf, double bewegung);
/** The one group word of the largest departure from its band ("DARK" .. "STEADY"), "EVEN" when
    none departs or one is not measured; ties go to brightness, then crest. */
juce::String klangGruppe (double hell, double zupf, double bewegung);
} // namespace kvo::web

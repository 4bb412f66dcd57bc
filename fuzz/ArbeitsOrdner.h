// A temporary folder of the driver's own for the files it writes, made once per run.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace fuzz
{
inline const juce::File& arbeitsOrdner (const char* art)
{
    static const juce::File ordner = [art] {
        auto o = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vorna-fuzz-" + juce::String (art) + "-" + juce::String (juce::Time::currentTimeMillis())
                                    + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
        o.createDirectory();
        return o;
    }();
    return ordner;
}
} // namespace fuzz

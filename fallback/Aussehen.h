// The light look of the classic editor's popups and strip.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvo::thema
{
// Warm off-white surfaces, dark grey text, a blue accent; every drawing is JUCE's own. The owner
// keeps one as a member, sets it on its component and clears it again in its destructor.
class Aussehen : public juce::LookAndFeel_V4
{
public:
    Aussehen();
};
} // namespace kvo::thema

// The texts hosts and editors show for parameter values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ptext
{
juce::String prozent (float wert);        // "5 %"
juce::String millisekunden (float wert);  // "5.0 ms" below 10, else "150 ms", "1234.5 ms"
juce::String notenName (int note);        // 60 "C3", 0 "C-2"; empty above 127
juce::String faktor (float wert);         // "0.50 x"
juce::String dezibel (float wert);        // "-18.0 dB"
juce::String kornTiefpass (float wert);   // "aus" below 1, else "1 Hz"
juce::String hochpass (float wert);       // "aus" below 0.5
juce::String tiefpass (float wert);       // "aus" from 19999 on
juce::String verhaeltnis (float wert);    // "aus" below 1.01, else "4.0:1"
juce::String tempo (float wert);          // "120.0 BPM"
juce::String bandFrequenz (float wert);   // "250 Hz", "3.00 kHz"
} // namespace ptext

// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/ParameterTexte.h"

namespace ptext
{
namespace
{
// Formats single numbers as short display texts with a unit, and keeps no state between calls. The
// frequency texts share one helper that cuts the fraction off, so 250.9 reads "250 Hz". Filters
// and the ratio show "aus" at the end of their range instead of a number.
juce::String hertz (float wert) { return juce::String (static_cast<int> (wert)) + " Hz"; }
} // namespace

// Rounds instead of cutting, so a product that lands just under a whole number still shows that
// number.
juce::String prozent (float wert) { return juce::String (juce::roundToInt (wert * 100.0f)) + " %"; }

juce::String millisekunden (float wert)
{
    // No fixed decimals from 10 on: whole values stay whole.
    return (wert < 10.0f ? juce::String (wert, 1) : juce::String (wert, 0)) + " ms";
}

juce::String notenName (int note)
{
    static const char* const namen[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0 || note > 127)
        return {};
    // Note 127 gives 127 % 12 = 7 and 127 / 12 - 2 = 8, so "G8".
    return juce::String (namen[note % 12]) + juce::String (note / 12 - 2);
}

juce::String faktor (float wert) { return juce::String (wert, 2) + " x"; }
juce::String dezibel (float wert) { return juce::String (wert, 1) + " dB"; }
juce::String kornTiefpass (float wert) { return wert < 1.0f ? juce::String ("aus") : hertz (wert); }
juce::String hochpass (float wert) { return wert < 0.5f ? juce::String ("aus") : hertz (wert); }
juce::String tiefpass (float wert) { return wert >= 19999.0f ? juce::String ("aus") : hertz (wert); }
juce::String verhaeltnis (float wert) { return wert < 1.01f ? juce::String ("aus") : juce::String (wert, 1) + ":1"; }
juce::String tempo (float wert) { return juce::String (wert, 1) + " BPM"; }

juce::String bandFrequenz (float wert)
{
    return wert >= 1000.0f ? juce::String (wert / 1000.0f, 2) + " kHz" : hertz (wert);
}
} // namespace ptext

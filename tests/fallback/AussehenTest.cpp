// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/Aussehen.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Compares the three colour channels one by one, and a difference equal to the tolerance still
// passes. Alpha is ignored. With tolerance 12, a red of 0x4f (79) matches anything from 67 to 91.
bool nahe (juce::Colour a, juce::Colour b, int toleranz)
{
    return std::abs (a.getRed() - b.getRed()) <= toleranz && std::abs (a.getGreen() - b.getGreen()) <= toleranz
           && std::abs (a.getBlue() - b.getBlue()) <= toleranz;
}

struct Gemalt
{
    juce::Colour flaeche; // the most frequent colour inside the button
    juce::Colour hellste, dunkelste;
};

Gemalt maleKnopf (bool an)
{
    kvo::thema::Aussehen aussehen;
    juce::TextButton knopf ("PRESETS");
    knopf.setLookAndFeel (&aussehen);
    knopf.setSize (120, 30);
    knopf.setToggleState (an, juce::dontSendNotification);
    juce::Image bild (juce::Image::ARGB, 120, 30, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the pixels are read back below.
        juce::Graphics g (bild);
        knopf.paintEntireComponent (g, false);
    }
    knopf.setLookAndFeel (nullptr);

    std::map<juce::uint32, int> haeufigkeit;
    // The extremes start at the opposite ends, black for the brightest and white for the darkest,
    // so that the first differing pixel replaces them.
    Gemalt m { {}, juce::Colours::black, juce::Colours::white };
    // Leaves out a border of four pixels, so outline and corners do not count: 112 by 22 pixels
    // remain.
    for (int y = 4; y < 26; ++y)
        for (int x = 4; x < 116; ++x)
        {
            const auto c = bild.getPixelAt (x, y);
            ++haeufigkeit[c.getARGB()];
            if (c.getBrightness() > m.hellste.getBrightness())
                m.hellste = c;
            if (c.getBrightness() < m.dunkelste.getBrightness())
                m.dunkelste = c;
        }
    // The loop above has filled the map, so the result can be dereferenced. On a tie the lowest
    // ARGB value wins, because the map is sorted by it.
    m.flaeche = juce::Colour (std::max_element (haeufigkeit.begin(), haeufigkeit.end(),
                                                [] (auto& a, auto& b) { return a.second < b.second; })->first);
    return m;
}
} // namespace

// Toggled on: white text on the blue; off: dark grey text on the warm grey.
TEST (Aussehen, TextKnopfAnUndAus)
{
    const auto an = maleKnopf (true);
    EXPECT_TRUE (nahe (an.flaeche, juce::Colour (0xff4f8fb8), 12)) << an.flaeche.toDisplayString (true);
    EXPECT_EQ (an.hellste.getARGB(), 0xffffffffu) << an.hellste.toDisplayString (true);

    const auto aus = maleKnopf (false);
    EXPECT_TRUE (nahe (aus.flaeche, juce::Colour (0xffe2ded5), 12)) << aus.flaeche.toDisplayString (true);
    EXPECT_TRUE (nahe (aus.dunkelste, juce::Colour (0xff3b3b3d), 16)) << aus.dunkelste.toDisplayString (true);
    // No pixel may come near white here, which rules out the white text of the toggled state.
    EXPECT_LT (aus.hellste.getBrightness(), juce::Colour (0xfff0f0f0).getBrightness());
}

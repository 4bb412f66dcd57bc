// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/Aussehen.h"

namespace kvo::thema
{
// Fills the colour table of the look-and-feel once, at construction. JUCE components ask it for a
// colour when they have none of their own for that id, so a colour set directly on a component
// still wins. Ids that are not listed keep the defaults of LookAndFeel_V4.
Aussehen::Aussehen()
{
    // Values are ARGB: 0xffcfcac0 is opaque with red 207, green 202 and blue 192. Several ids
    // share one constant, so a new value for rand moves the outlines and the scroll bar thumb
    // together.
    const juce::Colour flaeche (0xffefece5), knopf (0xffe2ded5), blau (0xff4f8fb8), text (0xff3b3b3d),
        feld (0xfff6f4ef), rand (0xffcfcac0), pfeil (0xff86837d), markiert (0xffd9e6ef);

    setColour (juce::ResizableWindow::backgroundColourId, flaeche);
    setColour (juce::TextButton::buttonColourId, knopf);
    setColour (juce::TextButton::buttonOnColourId, blau);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::ComboBox::backgroundColourId, feld);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, rand);
    setColour (juce::ComboBox::arrowColourId, pfeil);
    setColour (juce::PopupMenu::backgroundColourId, feld);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, markiert);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::TextEditor::backgroundColourId, feld);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, rand);
    setColour (juce::TextEditor::focusedOutlineColourId, blau);
    setColour (juce::TextEditor::highlightColourId, markiert);
    setColour (juce::CaretComponent::caretColourId, text);
    setColour (juce::ListBox::backgroundColourId, feld);
    setColour (juce::ListBox::outlineColourId, rand);
    setColour (juce::Label::textColourId, text);
    setColour (juce::ScrollBar::thumbColourId, rand);
    setColour (juce::AlertWindow::backgroundColourId, flaeche);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, rand);
}
} // namespace kvo::thema

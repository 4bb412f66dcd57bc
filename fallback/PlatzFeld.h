// One of the classic editor's five one-shot slot fields.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TesselAudioProcessor;

// Shows what one slot holds, plays it when clicked, empties it through its "x" and takes dropped
// files into itself and the following slots. Keeps no copy of the slot: every paint and click
// reads the slot set's published snapshot. Message thread only.
class PlatzFeld : public juce::Component,
                  public juce::FileDragAndDropTarget
{
public:
    PlatzFeld (TesselAudioProcessor& prozessor, int platz);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool isInterestedInFileDrag (const juce::StringArray& dateien) override;
    void fileDragEnter (const juce::StringArray& dateien, int x, int y) override;
    void fileDragExit (const juce::StringArray& dateien) override;
    void filesDropped (const juce::StringArray& dateien, int x, int y) override;

    // The remove box, and the area a click on it may hit (the box grown by 3 on every side).
    static juce::Rectangle<int> entfernenKasten (int breite) { return { breite - 16, 2, 14, 14 }; }
    static bool aufEntfernen (juce::Point<int> stelle, int breite) { return entfernenKasten (breite).expanded (3).contains (stelle); }

    // Told the outcome of a drop or a removal; an empty text clears the editor's status line.
    std::function<void (const juce::String&)> statusMeldung;

    TesselAudioProcessor& prozessor;
    const int platz;
    bool dateiSchwebt = false;

private:
    void entfernen();
    void vorhoeren();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlatzFeld)
};

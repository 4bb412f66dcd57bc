// The classic editor: what the instrument shows when the web page cannot run.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fallback/BibliothekPresetsLeiste.h"
#include "fallback/PlatzFeld.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class TesselAudioProcessor;

// A load button, the five slot fields, three tabs of parameter controls, the waveform of the sound
// that plays, an information and status line, file drops, and EVOLVE with the level it stands on.
// Follows the processor by a 62 ms timer, without notifications. Message thread only.
class TesselAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::FileDragAndDropTarget,
                                   public juce::Timer
{
public:
    // One parameter control: exactly one of knob, combo box and toggle exists.
    struct Regler
    {
        juce::String kennung;
        int modus = -1;  // -1 every mode, 0 Sampler only, 1 Granular only
        int reiter = 0;  // 0 "TAUCHEN", 1 "FX", 2 "MIX"
        juce::String ausblendenWenn; // a switch whose being on hides the control
        std::unique_ptr<juce::Slider> drehregler;
        std::unique_ptr<juce::ComboBox> auswahl;
        std::unique_ptr<juce::ToggleButton> schalter;
        juce::Label beschriftung;
        // Last, so they let go of the parameter before the controls go.
        std::unique_ptr<juce::SliderParameterAttachment> drehreglerBindung;
        std::unique_ptr<juce::ComboBoxParameterAttachment> auswahlBindung;
        std::unique_ptr<juce::ButtonParameterAttachment> schalterBindung;

        juce::Component* steuerung() const;
    };

    // A text button that also reports the press and the release themselves.
    struct DruckKnopf : juce::TextButton
    {
        using juce::TextButton::TextButton;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        std::function<void()> gedrueckt, losgelassen;
    };

    explicit TesselAudioProcessorEditor (TesselAudioProcessor& prozessor);
    ~TesselAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& dateien) override;
    void fileDragEnter (const juce::StringArray& dateien, int x, int y) override;
    void fileDragExit (const juce::StringArray& dateien) override;
    void filesDropped (const juce::StringArray& dateien, int x, int y) override;

    // Creates one control bound to the parameter `kennung` (unbound knob when there is none).
    Regler& reglerAnlegen (const juce::String& kennung, const juce::String& beschriftungsText, int modus, int reiter,
                           const juce::String& ausblendenWenn);
    // Shows the controls of the active tab and the current mode, colours the tabs, lays out.
    void sichtbarkeitAbgleichen (bool erzwingen);

    // The load button's dialog, and what it does with the file chosen there.
    void ladenDialogOeffnen();
    void ladenGewaehlt (const juce::File& datei);

    // EVOLVE as the page sends it: the press, held until the release.
    void evolveDruecken();
    void evolveLoslassen();

    // Every 62 ms: visibility when the mode or the multi switch changed, then a repaint.
    void timerCallback() override;

    static constexpr int taktMs = 62;

    TesselAudioProcessor& prozessor;
    juce::TextButton ladenKnopf;
    DruckKnopf evolveKnopf;
    juce::Label levelAnzeige;
    std::vector<std::unique_ptr<Regler>> regler;
    std::unique_ptr<juce::FileChooser> waehler;
    std::vector<std::unique_ptr<PlatzFeld>> plaetze;
    std::array<std::unique_ptr<juce::TextButton>, 3> reiter;
    // Library and preset strip; above every other child.
    std::unique_ptr<BibliothekPresetsLeiste> leiste;
    int aktiverReiter = 0;
    int letzterModus = -1;
    bool letztesMulti = false;
    bool dateiSchwebt = false;
    juce::String statusText;

    // Computed by the layout: the painted wave area, and the strip's button row and popup area.
    juce::Rectangle<int> wellenBereich, knopfZeile, ansichtBereich;

private:
    void levelAnzeigen();
    void evolveFreigeben();

    bool evolveGehalten = false;
    // Ticks a release has waited for the audio callback to see the press (0: none waits).
    int loslassenWartet = 0;
    static constexpr int loslassenHoechstens = 8;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesselAudioProcessorEditor)
};

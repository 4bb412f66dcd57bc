// The classic editor's strip: LIBRARY and PRESETS with their popups, preset steps, the current
// preset's name, SAVE, and DRAG WAV.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fallback/Aussehen.h"
#include "fallback/BibliothekAnsicht.h"
#include "fallback/PresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TesselAudioProcessor;

namespace kvo::fallback
{
// Starts a program with its arguments (no shell); true when it ran and ended with exit code 0.
using ProgrammStarter = std::function<bool (const juce::StringArray& argumente)>;

// Starts the program, waits at most 3000 ms for it and ends it when it takes longer.
bool programmAusfuehren (const juce::StringArray& argumente);

// Shows the file selected in the file manager (its D-Bus call ShowItems); when that fails, opens
// the folder holding it with `ordnerOeffnen`. True when either worked.
bool dateiMarkiertZeigen (const juce::File& datei, const ProgrammStarter& starten,
                          const std::function<bool (const juce::File&)>& ordnerOeffnen);
} // namespace kvo::fallback

// Laid over the whole editor, it takes no clicks itself: the buttons sit in `knopfZeile`, the
// library view and the preset browser open in `ansichtBereich`. Reaches the processor only
// through its `Anschluesse`; one that is not set reports that it is not connected. Message
// thread only.
class BibliothekPresetsLeiste : public juce::Component,
                                public juce::Timer
{
public:
    struct Anschluesse
    {
        kvo::PresetBrowser::Anschluesse presets;
        kvo::BibliothekAnsicht::Anbindung bibliothek;
        // The message of the last state restore, shown after a preset load.
        std::function<juce::String()> zustandsMeldung;
        // Renders the level of track `zone` (-1: the chosen level) into `ziel` (empty: the export
        // folder); an empty file with the user's text in `meldung` on failure.
        std::function<juce::File (const juce::File& ziel, juce::String& meldung, int zone)> ebeneExportieren;
        // Shows a file selected in the system's file browser.
        std::function<bool (const juce::File&)> dateiZeigen;
        // Drags one file out of the window (copy only); false when no drag could start.
        std::function<bool (const juce::File&)> hinausZiehen;
    };

    // Exports on a click; a press moved by more than 6 px drags the exported file out instead.
    struct ZiehKnopf : juce::TextButton
    {
        using juce::TextButton::TextButton;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        std::function<juce::File()> exportDatei;
        std::function<void (const juce::File&)> ziehen;
        bool ziehtGerade = false;
    };

    static constexpr int taktMs = 250;
    static constexpr int tippVerzoegerungMs = 600;
    static constexpr int ziehSchwellePx = 6;

    // What the processor offers today; the rest stays unset.
    static Anschluesse anschluesseFuer (TesselAudioProcessor& prozessor);

    explicit BibliothekPresetsLeiste (TesselAudioProcessor& prozessor);
    explicit BibliothekPresetsLeiste (Anschluesse anschluesse);
    ~BibliothekPresetsLeiste() override;

    void resized() override;
    void timerCallback() override { presetNameAuffrischen(); }

    // 0 none, 1 the library view, 2 the preset browser.
    void bibliothekOeffnen (int ansicht);
    // Made on first use, hidden; later calls return the same one.
    kvo::PresetBrowser& presetBrowserOeffnen();
    void presetNameAuffrischen();
    void speichernKlick();
    void wavKlick();
    juce::File wavFuerZiehen();

    std::function<void (const juce::String&)> meldung;
    // Set by the owner before it lays the strip out.
    juce::Rectangle<int> knopfZeile, ansichtBereich;
    int ansicht = 0;

    Anschluesse anschluesse;
    kvo::thema::Aussehen aussehen;
    juce::TextButton bibliothekKnopf, presetsKnopf, zurueckKnopf, weiterKnopf, speichernKnopf;
    ZiehKnopf wavKnopf;
    juce::Label presetName;
    std::unique_ptr<kvo::BibliothekAnsicht> bibliothekAnsicht;
    std::unique_ptr<kvo::PresetBrowser> presetBrowser;
    std::unique_ptr<juce::TooltipWindow> tipps;

private:
    void melden (const juce::String& text);
    juce::File exportieren (juce::String& fehlerText);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BibliothekPresetsLeiste)
};

// The classic editor in windows: the load dialog, JUCE's VST3 host, opening and closing. These
// need a display; the test program runs them under Xvfb (see tests/CMakeLists.txt).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/Aussehen.h"
#include "fallback/TesselAudioProcessorEditor.h"

#include "FallbackTesthilfe.h"
#include "FensterTesthilfe.h"
#include "processor/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef VORNA_VST3_BUNDLE
#error "VORNA_VST3_BUNDLE must name the built bundle"
#endif

using namespace fallbacktest;
using namespace fenstertest;

TEST (FallbackFenster, LadenKnopfOeffnetDenDialogUndLaedtPlatzEins)
{
    NUR_MIT_ANZEIGE();
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog program would open; JUCE's own dialog is what this test drives";
    Aufbau a;
    a.fuellen (0, "alt.wav");
    const auto neu = a.datei ("neu.wav");
    std::unique_ptr<juce::AudioProcessorEditor> editor (a.p.createEditor());
    auto* e = dynamic_cast<TesselAudioProcessorEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    e->addToDesktop (fensterArt);
    e->setVisible (true);
    laufe (100);

    e->ladenKnopf.triggerClick();
    laufe (200);
    ASSERT_NE (e->waehler, nullptr);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Ein Sample laden");
    auto* browser = suche<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isFileSuitable (neu));
    EXPECT_FALSE (browser->isFileSuitable (a.datei ("nein.ogg")));

    // The user picks the file: the dialog's result reaches the completion.
    browser->setRoot (neu.getParentDirectory());
    browser->setFileName (neu.getFileName());
    dialog->exitModalState (1);
    laufe (200);
    EXPECT_EQ (a.nameIn (0), "neu.wav");
    EXPECT_TRUE (e->statusText.isEmpty());

    // A dialog still open when the editor closes goes with it, and its completion does nothing.
    e->ladenKnopf.triggerClick();
    laufe (200);
    EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
    editor.reset();
    laufe (200);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (a.nameIn (0), "neu.wav");
}

// Editors opened and closed again leave nothing behind that a later parameter change or timer
// could reach (the sanitizer build sees any).
TEST (FallbackFenster, OeffnenUndSchliessenLaesstNichtsZurueck)
{
    NUR_MIT_ANZEIGE();
    Aufbau a;
    for (int runde = 0; runde < 4; ++runde)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (a.p.createEditor());
        ASSERT_NE (dynamic_cast<TesselAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (editor->getWidth(), 980);
        EXPECT_EQ (editor->getHeight(), 652);
        EXPECT_NE (kindNamens (*editor, "ladenKnopf"), nullptr);
        editor->addToDesktop (fensterArt);
        editor->setVisible (true);
        laufe (150);
        editor.reset();
        EXPECT_EQ (a.p.getActiveEditor(), nullptr);
        for (auto* par : a.p.getParameters())
            par->setValueNotifyingHost (runde % 2 == 0 ? 0.9f : 0.1f);
        laufe (150);
    }
}

TEST (FallbackFenster, Vst3HostOeffnetDenKlassischenEditor)
{
    NUR_MIT_ANZEIGE();
    // The bundle brings its web view; the switch that compares the editors keeps the classic one.
    struct OhneNetz
    {
        OhneNetz() { ::setenv ("VORNA_NETZ", "keins", 1); }
        ~OhneNetz() { ::unsetenv ("VORNA_NETZ"); }
    } ohneNetz;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> gefunden;
    format.findAllTypesForFile (gefunden, VORNA_VST3_BUNDLE);
    ASSERT_EQ (gefunden.size(), 1);
    juce::String fehler;
    auto instanz = format.createInstanceFromDescription (*gefunden[0], 48000.0, 512, fehler);
    ASSERT_NE (instanz, nullptr) << fehler;
    for (int runde = 0; runde < 3; ++runde)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instanz->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // JUCE's host takes the size the plug-in's view reports: the classic editor's, not the
        // generic editor's.
        EXPECT_EQ (editor->getWidth(), 980);
        EXPECT_EQ (editor->getHeight(), 652);
        editor->addToDesktop (fensterArt);
        editor->setVisible (true);
        laufe (300);
        EXPECT_EQ (editor->getWidth(), 980);
        editor.reset();
        laufe (100);
    }
    instanz.reset();
}

TEST (FallbackFenster, TextfeldMitFokusBekommtDenBlauenRand)
{
    NUR_MIT_ANZEIGE();
    kvo::thema::Aussehen aussehen;
    juce::Component fenster;
    juce::TextEditor feld;
    fenster.setLookAndFeel (&aussehen);
    fenster.setSize (200, 60);
    feld.setBounds (10, 10, 180, 30);
    fenster.addAndMakeVisible (feld);
    fenster.addToDesktop (fensterArt);
    fenster.setVisible (true);
    laufe (100);
    const auto rand = [&] {
        juce::Image bild (juce::Image::ARGB, 180, 30, true, juce::SoftwareImageType());
        juce::Graphics g (bild);
        feld.paintEntireComponent (g, false);
        return bild.getPixelAt (90, 29);
    };
    EXPECT_EQ (rand().getARGB(), 0xffcfcac0u);
    fenster.toFront (true);
    feld.grabKeyboardFocus();
    laufe (200);
    if (! feld.hasKeyboardFocus (true))
        GTEST_SKIP() << "the display gave the window no keyboard focus";
    EXPECT_EQ (rand().getARGB(), 0xff4f8fb8u);
    fenster.removeFromDesktop();
    fenster.setLookAndFeel (nullptr);
}

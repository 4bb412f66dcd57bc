// The preset browser's dialogs and folder chooser on a display, answered by the tests, and what
// happens when the browser goes while one is open. Runs under Xvfb.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/BibliothekPresetsLeiste.h"
#include "fallback/TesselAudioProcessorEditor.h"

#include "FallbackTesthilfe.h"
#include "FensterTesthilfe.h"
#include "PresetBrowserTesthilfe.h"
#include "support/ErsatzWurzel.h"
#include "support/Umgebungsvariable.h"

using namespace presettest;
using namespace fenstertest;

namespace
{
// isShowing() needs a real window, so the tests call this before they click anything. The wait
// lets the window system's messages arrive.
void zeigen (juce::Component& k)
{
    k.addToDesktop (fensterArt);
    k.setVisible (true);
    laufe (100);
}

// Runs the message loop first, because a click or an answer is delivered as a posted message and
// the dialog opens a little later. Null means that nothing is modal or that the modal component is
// no AlertWindow, such as a file chooser.
juce::AlertWindow* offenerDialog()
{
    laufe (100);
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// triggerClick posts the click instead of running it, so the loop must run before the answer takes
// effect. The dialog may be gone by then: don't use d after this call. A failed ASSERT leaves this
// helper, not the calling test.
void antworten (juce::AlertWindow& d, const juce::String& knopf)
{
    auto* k = knopfMitText (d, knopf);
    ASSERT_NE (k, nullptr) << knopf.toStdString();
    k->triggerClick();
    laufe (200);
}
} // namespace

TEST (PresetBrowserFenster, SpeichernFragtNachNamenUndVorDemUeberschreiben)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    // The path that the untidy folder text typed below resolves to, so that saving as "Alt" meets
    // an existing file.
    const auto vorhanden = s.nutzer ("A/B/C/Alt.vorna");
    // A factory preset current: Save asks for a name, starting from its name and category.
    s.aktuell = s.werk ("Pads/Warm.vorna");
    auto& br = s.bauen();
    zeigen (br);

    br.speichernKlick();
    auto* d = offenerDialog();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getName(), "Save preset as");
    EXPECT_EQ (d->getTextEditorContents ("name"), "Warm");
    EXPECT_EQ (d->getTextEditorContents ("ordner"), "Pads");
    EXPECT_TRUE (s.gespeichert.empty());
    d->getTextEditor ("name")->setText ("Alt");
    // A backslash separates folders too, spaces are trimmed and ".." is dropped, so this becomes
    // A/B/C and the target is the file made above.
    d->getTextEditor ("ordner")->setText (" A \\ B / ../ C ");
    antworten (*d, "OK");

    // The name is taken: "Cancel" leaves the file as it was.
    d = offenerDialog();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getName(), "Overwrite?");
    antworten (*d, "Cancel");
    EXPECT_EQ (offenerDialog(), nullptr);
    EXPECT_TRUE (s.gespeichert.empty());
    EXPECT_EQ (vorhanden.loadFileAsString(), "preset");

    // With false the name dialog leads to a save under the new name; with true it would rename the
    // selected preset.
    br.umbenennen (false);
    d = offenerDialog();
    ASSERT_NE (d, nullptr);
    d->getTextEditor ("name")->setText ("Alt");
    d->getTextEditor ("ordner")->setText ("A/B/C");
    antworten (*d, "OK");
    d = offenerDialog();
    ASSERT_NE (d, nullptr);
    antworten (*d, "Overwrite");
    ASSERT_EQ (s.gespeichert.size(), 1u);
    EXPECT_EQ (s.gespeichert[0].ziel, vorhanden);
    // The flag is set because the question was answered with "Overwrite"; a save to a free name
    // passes false.
    EXPECT_TRUE (s.gespeichert[0].ueberschreiben);
}

TEST (PresetBrowserFenster, LoeschenNachDerFrage)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    const auto heim = s.temp.datei ("heim");
    ASSERT_TRUE (heim.createDirectory());
    // The recycle bin is found through HOME, so pointing it into the temp folder keeps the deleted
    // preset out of the real user's bin.
    const Umgebungsvariable home ("HOME", heim.getFullPathName().toRawUTF8());
    const auto datei = s.nutzer ("Weg.vorna");
    auto& br = s.bauen();
    zeigen (br);
    // loeschen asks about the selected row, so a row must be selected first.
    br.liste.selectRow (0);

    br.loeschen();
    auto* d = offenerDialog();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getName(), "Delete preset");
    antworten (*d, "Cancel");
    EXPECT_TRUE (datei.existsAsFile());

    br.loeschen();
    d = offenerDialog();
    ASSERT_NE (d, nullptr);
    antworten (*d, "Move to recycle bin");
    EXPECT_FALSE (datei.exists());
    EXPECT_EQ (br.statusText, "\"Weg\" moved to the recycle bin.");
}

TEST (PresetBrowserFenster, SpaeteAntwortenFindenKeinenBrowser)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    // Each of the three questions concerns this file: an answer that still got through would
    // rename, delete or overwrite it.
    const auto datei = s.nutzer ("Bleibt.vorna");
    for (int art = 0; art < 3; ++art)
    {
        auto& br = s.bauen();
        zeigen (br);
        br.liste.selectRow (0);
        if (art == 0)
            br.umbenennen (true);
        else if (art == 1)
            br.loeschen();
        else
            br.nameGewaehlt (1, "Bleibt", "", false, {}); // the overwrite question
        auto* d = offenerDialog();
        ASSERT_NE (d, nullptr) << art;
        // A SafePointer turns null when its component is deleted; the raw pointer d would dangle
        // after the reset below.
        juce::Component::SafePointer<juce::AlertWindow> dialog (d);
        s.browser.reset();
        laufe (200);
        // The dialog went with the browser, its answer with nobody to hear it.
        EXPECT_EQ (dialog, nullptr) << art;
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << art;
        EXPECT_TRUE (datei.existsAsFile());
        EXPECT_TRUE (s.gespeichert.empty());
    }
}

TEST (PresetBrowserFenster, SamplesSuchenImGewaehltenOrdner)
{
    NUR_MIT_ANZEIGE();
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog program would open; JUCE's own dialog is what this test drives";
    Stand s;
    // Kick has an expected path whose folder Drums does not exist, Snare has no path at all. Snare
    // is never found, which keeps the search button enabled for the second search below.
    s.ladeAntwort.fehlendeOneShots = { fehlt (1, "Kick.wav", s.temp.datei ("Alt/Drums/Kick.wav").getFullPathName()),
                                       fehlt (2, "Snare.wav") };
    s.temp.datei ("Alt").createDirectory();
    // The file lies one level below the folder that gets chosen, so the search has to descend into
    // subfolders.
    s.preset (s.temp.datei ("Neu"), "x/Kick.wav", "k");
    s.nutzer ("Pad.vorna");
    auto& br = s.bauen();
    zeigen (br);
    ASSERT_TRUE (br.laden (0));
    ASSERT_TRUE (br.samplesSuchenKnopf.isEnabled());

    br.samplesSuchenKnopf.triggerClick();
    laufe (300);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Folder to search for the missing one-shots");
    auto* browser = suche<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    // The nearest folder that still exists above the expected file.
    EXPECT_EQ (browser->getRoot(), s.temp.datei ("Alt"));
    // Root plus file name make up the chosen folder Neu, and leaving the modal state with 1 stands
    // for the OK button.
    browser->setRoot (s.temp.ordner);
    browser->setFileName ("Neu");
    dialog->exitModalState (1);
    laufe (300);
    // The number is the position in the list of missing one-shots, counted from 0, not the first
    // argument of fehlt: Kick was made with 1 and is linked as 0.
    EXPECT_EQ (s.verknuepft, (std::vector<std::pair<int, juce::String>> { { 0, "Kick.wav" } }));
    EXPECT_TRUE (br.statusText.startsWith ("1 one-shot(s) relinked - save the preset to keep it.  |  "));

    // The browser goes with the chooser open: the chooser goes too, its answer finds nobody.
    br.samplesSuchenKnopf.triggerClick();
    laufe (300);
    ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
    s.browser.reset();
    laufe (300);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (s.verknuepft.size(), 1u);
}

TEST (PresetBrowserFenster, SaveDerLeisteMitWerkPresetOeffnetDenBrowser)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    s.aktuell = s.werk ("Warm.vorna");
    BibliothekPresetsLeiste::Anschluesse a;
    a.presets = s.anschluesse();
    BibliothekPresetsLeiste leiste (std::move (a));
    juce::StringArray meldungen;
    leiste.meldung = [&] (const juce::String& t) { meldungen.add (t); };
    leiste.setSize (980, 652);
    // knopfZeile and ansichtBereich are plain fields that resized() reads. setSize has already
    // laid the strip out without them, so resized() must run again once they are set.
    leiste.knopfZeile = { 218, 16, 616, 32 };
    leiste.ansichtBereich = { 16, 114, 948, 498 };
    leiste.resized();
    zeigen (leiste);

    leiste.speichernKnopf.triggerClick();
    auto* d = offenerDialog();
    ASSERT_NE (leiste.presetBrowser, nullptr);
    EXPECT_EQ (leiste.ansicht, 2);
    EXPECT_TRUE (leiste.presetBrowser->isShowing());
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getName(), "Save preset as");
    EXPECT_TRUE (s.gespeichert.empty());
    // Just the name is changed. The factory preset lies at the top of its folder, so the category
    // stays empty and the new file goes to the top of the user folder.
    d->getTextEditor ("name")->setText ("Mein Warm");
    antworten (*d, "OK");
    ASSERT_EQ (s.gespeichert.size(), 1u);
    EXPECT_EQ (s.gespeichert[0].ziel, s.ordner.nutzer.getChildFile ("Mein Warm.vorna"));
    EXPECT_FALSE (s.gespeichert[0].ueberschreiben);
    // Showing, the browser itself shows the report; the editor hears only what is missing.
    EXPECT_EQ (meldungen.strings.getLast(), "");
}

TEST (PresetBrowserFenster, EditorGehtMitOffenemDialog)
{
    NUR_MIT_ANZEIGE();
    const ErsatzWurzel wurzel ("_editordialog");
    fallbacktest::Aufbau a;
    // Held by pointer so that the editor can be destroyed while its dialog is open and the
    // processor lives on.
    auto editor = std::make_unique<TesselAudioProcessorEditor> (a.p);
    zeigen (*editor);
    auto& leiste = *editor->leiste;
    // SAVE without a current preset: the browser opens and asks for a name.
    leiste.speichernKnopf.triggerClick();
    auto* d = offenerDialog();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getName(), "Save preset as");
    juce::Component::SafePointer<juce::AlertWindow> dialog (d);
    d->getTextEditor ("name")->setText ("Spaet");
    editor.reset();
    laufe (200);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

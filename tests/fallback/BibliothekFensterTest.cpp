// The library view on a display: its menus, the question before removing everything, the folder
// chooser and the timer that follows changes made elsewhere. Runs under Xvfb.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BibliothekTesthilfe.h"
#include "FensterTesthilfe.h"

using namespace bibliothektest;
using namespace fenstertest;

namespace
{
void zeigen (BibliothekAnsicht& a)
{
    a.addToDesktop (fensterArt);
    a.setVisible (true);
    laufe (100);
}

// Clicks "Add folder..." and returns JUCE's own dialog with its browser, or nulls.
std::pair<juce::FileChooserDialogBox*, juce::FileBrowserComponent*> waehlerOeffnen (BibliothekAnsicht& a)
{
    a.ordnerKnopf.triggerClick();
    laufe (200);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    return { dialog, dialog != nullptr ? suche<juce::FileBrowserComponent> (*dialog) : nullptr };
}

juce::AlertWindow* offeneFrage() { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); }
} // namespace

TEST (BibliothekFenster, KategorieMenueOeffnetUndVerschwindetMitDerAnsicht)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    s.eintrag ("a/Kick.wav", 11);
    auto& a = s.bauen();
    zeigen (a);
    // Without a window manager the program is never in front, and JUCE closes an open menu at
    // its first tick: it is looked at before.
    a.kategorieMenueOeffnen (0);
    // Dismissed: answers 0 and changes nothing.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    laufe (100);
    EXPECT_EQ (s.bibliothek->eintraege[0].kat, 11);
    EXPECT_TRUE (a.meldungText.isEmpty());

    // Still open when the view goes: its answer finds nobody.
    a.kategorieMenueOeffnen (0);
    a.entfernenMenue();
    laufe (100);
    s.ansicht.reset();
    laufe (200);
    juce::PopupMenu::dismissAllActiveMenus();
    laufe (100);
    EXPECT_EQ (s.bibliothek->eintraege.size(), 1u);
}

TEST (BibliothekFenster, AllesEntfernenFragtErstUndBehaeltDieWerkKlaenge)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    s.eintrag ("a/Kick.wav", 11);
    s.eintrag ("Werk/One-Shots/Glocke.wav", 1, false, true);
    s.bibliothek->ordner.add (s.temp.datei ("a").getFullPathName());
    auto& a = s.bauen();
    zeigen (a);

    a.entfernenGewaehlt (2, {}, {});
    laufe (200);
    auto* frage = offeneFrage();
    ASSERT_NE (frage, nullptr);
    EXPECT_EQ (frage->getName(), "Remove all my sounds");
    ASSERT_NE (knopfMitText (*frage, "Cancel"), nullptr);
    knopfMitText (*frage, "Cancel")->triggerClick();
    laufe (200);
    EXPECT_EQ (offeneFrage(), nullptr);
    EXPECT_EQ (s.bibliothek->eintraege.size(), 2u);

    a.entfernenGewaehlt (2, {}, {});
    laufe (200);
    frage = offeneFrage();
    ASSERT_NE (frage, nullptr);
    ASSERT_NE (knopfMitText (*frage, "Remove"), nullptr);
    knopfMitText (*frage, "Remove")->triggerClick();
    laufe (200);
    ASSERT_EQ (s.bibliothek->eintraege.size(), 1u);
    EXPECT_TRUE (s.bibliothek->eintraege[0].werk);
    EXPECT_TRUE (s.bibliothek->ordner.isEmpty());
    EXPECT_EQ (a.meldungText, "Removed all your own sounds. The files stay on disk.");
    EXPECT_TRUE (s.temp.datei ("a/Kick.wav").existsAsFile());

    // Answered after the view went: nothing happens.
    s.eintrag ("a/Neu.wav", 11);
    a.entfernenGewaehlt (2, {}, {});
    laufe (200);
    frage = offeneFrage();
    ASSERT_NE (frage, nullptr);
    s.ansicht.reset();
    laufe (100);
    if ((frage = offeneFrage()) != nullptr)
        knopfMitText (*frage, "Remove")->triggerClick();
    laufe (200);
    EXPECT_EQ (s.bibliothek->eintraege.size(), 2u);
}

TEST (BibliothekFenster, OrdnerWaehlerReihtDenGewaehltenOrdnerEin)
{
    NUR_MIT_ANZEIGE();
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog program would open; JUCE's own dialog is what this test drives";
    Stand s;
    s.audio ("Quelle/Pads/Warm.wav");
    auto& a = s.bauen();
    zeigen (a);

    auto [dialog, browser] = waehlerOeffnen (a);
    EXPECT_TRUE (a.waehlerOffen);
    EXPECT_FALSE (a.ordnerKnopf.isEnabled());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Choose a folder with one-shots");
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    // Cancelled: only the button comes back.
    dialog->exitModalState (0);
    laufe (200);
    EXPECT_FALSE (a.waehlerOffen);
    EXPECT_TRUE (a.ordnerKnopf.isEnabled());
    EXPECT_FALSE (a.scanLaeuft);

    std::tie (dialog, browser) = waehlerOeffnen (a);
    ASSERT_NE (browser, nullptr);
    browser->setRoot (s.temp.ordner);
    browser->setFileName ("Quelle");
    dialog->exitModalState (1);
    ASSERT_TRUE (laufeBis ([&] { return ! a.waehlerOffen && ! a.scanLaeuft && ! s.bibliothek->eintraege.empty(); }));
    EXPECT_EQ (s.bibliothek->ordner, juce::StringArray (s.temp.datei ("Quelle").getFullPathName()));
    EXPECT_EQ (a.letzterOrdner, s.temp.datei ("Quelle").getFullPathName());
    EXPECT_EQ (a.meldungText, "Quelle: 1 new  |  sorted by folder: 1, by name: 0, in Other: 0");

    // The next chooser starts in the last folder.
    std::tie (dialog, browser) = waehlerOeffnen (a);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), s.temp.datei ("Quelle"));
    // Closing the view with the chooser open takes the chooser with it.
    s.ansicht.reset();
    laufe (200);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (BibliothekFenster, TaktFolgtAenderungenAnderer)
{
    NUR_MIT_ANZEIGE();
    Stand s;
    s.eintrag ("a/Kick.wav", 11);
    s.bibliothek->speichern();
    auto& a = s.bauen();
    zeigen (a);
    ASSERT_TRUE (a.isTimerRunning());
    EXPECT_EQ (a.getNumRows(), 1);

    // Another instance on the same file adds a sound and saves.
    kvo::bib::OneShotBibliothek andere (s.bibliothek->datei, s.bibliothek->werkOrdner);
    andere.laden();
    juce::Thread::sleep (20); // a file time of its own
    ASSERT_TRUE (andere.hinzufuegen (s.audio ("b/Glocke.wav")));
    s.belegung[2] = "Kick.wav";
    ASSERT_TRUE (laufeBis ([&] { return a.getNumRows() == 2; }, 3000));
    EXPECT_EQ (a.plaetze[2]->getTitle(), "Slot 3: Kick.wav");
}

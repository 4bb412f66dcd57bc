// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/BibliothekAufnahme.h"

#include "content/OneShotTesthilfe.h"

#include <gtest/gtest.h>

namespace
{
using namespace kvo::bib;

// A library on files of its own in a temporary folder, so each test starts empty and leaves
// nothing in the user's settings.
struct Umgebung
{
    // An audio file for the library: nothing here opens it.
    juce::File audio (const juce::String& relativ) const
    {
        const auto f = temp.ordner.getChildFile (relativ);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    }

    juce::StringArray pfade (std::initializer_list<juce::File> dateien)
    {
        juce::StringArray p;
        for (const auto& d : dateien)
            p.add (d.getFullPathName());
        return p;
    }

    // Must stay the first member: the paths and the library below are built from it in this order,
    // and it is destroyed after them.
    testhilfe::TempOrdner temp;
    juce::File datei = temp.datei ("Einstellungen/Bibliothek.xml");
    juce::File werk = temp.datei ("Werk/One-Shots");
    OneShotBibliothek bibliothek { datei, werk };
};

TEST (BibliothekAufnahme, OrdnerKommtHinzuZaehltUndWirdGespeichert)
{
    Umgebung u;
    const auto ordner = u.temp.datei ("Samples");
    // One file for each way of sorting: the first is recognised by its folder Pads, the second by
    // its name, and the third by neither, which makes it the one under `sonstige`.
    const auto dateien = u.pfade ({ u.audio ("Samples/Pads/Warm.wav"), u.audio ("Samples/Kick 1.wav"),
                                    u.audio ("Samples/Tonleiter.wav") });
    // Set by hand before: counted as such, whatever its folder says.
    u.bibliothek.eintraege.push_back ({ u.temp.datei ("Einzeln/Mein.wav").getFullPathName(), "Mein.wav", 3, true, false,
                                        herkunftHand, {} });

    const auto b = kvo::web::bibliothekOrdnerAufnehmen (u.bibliothek, ordner, dateien);
    EXPECT_EQ (b.neu, 3);
    EXPECT_EQ (b.umsortiert, 0);
    EXPECT_EQ (b.entfernt, 0);
    EXPECT_EQ (b.nachOrdner, 1);
    EXPECT_EQ (b.nachName, 1);
    EXPECT_EQ (b.sonstige, 1);
    // The entry set by hand lies outside the folder taken in and is counted all the same, so the
    // tally covers the whole library.
    EXPECT_EQ (b.vonHand, 1);
    EXPECT_EQ (u.bibliothek.ordner, juce::StringArray (ordner.getFullPathName()));

    // Taken in again: the folder is listed once, nothing is new.
    const auto wieder = kvo::web::bibliothekOrdnerAufnehmen (u.bibliothek, ordner, dateien);
    EXPECT_EQ (wieder.neu, 0);
    EXPECT_EQ (u.bibliothek.ordner.size(), 1);

    // A second library on the same file sees only what was stored. Three new entries and the one
    // set by hand make four; the test itself never saves, so the intake must have done it.
    OneShotBibliothek gelesen (u.datei, u.werk);
    gelesen.laden();
    EXPECT_EQ (gelesen.ordner, u.bibliothek.ordner);
    EXPECT_EQ (gelesen.eintraege.size(), 4u);
}

TEST (BibliothekAufnahme, WerkOrdnerBleibtWerkUndFehlenderOrdnerAendertNichts)
{
    Umgebung u;
    // A folder below the factory folder: its entry is marked `werk`, and the folder does not join
    // the user's list.
    const auto unter = u.werk.getChildFile ("Bells");
    const auto b = kvo::web::bibliothekOrdnerAufnehmen (u.bibliothek, unter, u.pfade ({ u.audio ("Werk/One-Shots/Bells/A.wav") }));
    EXPECT_EQ (b.neu, 1);
    EXPECT_TRUE (u.bibliothek.ordner.isEmpty());
    ASSERT_EQ (u.bibliothek.eintraege.size(), 1u);
    EXPECT_TRUE (u.bibliothek.eintraege[0].werk);

    // The file passed along does exist, but the folder does not, and the folder decides: no entry
    // is added and the folder is not listed.
    const auto nichts = kvo::web::bibliothekOrdnerAufnehmen (u.bibliothek, u.temp.datei ("gibtEsNicht"),
                                                             u.pfade ({ u.audio ("Anderswo/B.wav") }));
    EXPECT_EQ (nichts.neu + nichts.nachOrdner + nichts.nachName + nichts.sonstige, 0);
    EXPECT_EQ (u.bibliothek.eintraege.size(), 1u);
    EXPECT_TRUE (u.bibliothek.ordner.isEmpty());
}
} // namespace

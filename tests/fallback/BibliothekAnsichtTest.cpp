// The library view without a window: list, filter, search, selection, previews, slots, drags,
// drops, scans and the library's upkeep, driven through the view's own entry points.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BibliothekTesthilfe.h"
#include "FallbackTesthilfe.h"
#include "support/Zeitgrenze.h"

#include <climits>

using namespace bibliothektest;

namespace
{
// Category numbers as the library stores them. They run from 0 to sonstige, which is the last one,
// so the tests can loop over the whole table up to it.
constexpr int bell = 1, pad = 8, perc = 11, sonstige = 15;

// Searches by item id, because ids and positions differ in the category box. The fallback text
// makes a missing id readable in a failed comparison.
juce::String kombiText (juce::ComboBox& k, int id)
{
    for (int i = 0; i < k.getNumItems(); ++i)
        if (k.getItemId (i) == id)
            return k.getItemText (i);
    return "<none>";
}

// Builds a click at the component's origin, with press and release at the same place and time and
// no drag, so that handlers can be called directly without a real mouse.
juce::MouseEvent klickMit (juce::Component& k, juce::ModifierKeys tasten, int klicks = 1)
{
    const auto jetzt = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, tasten,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &k, &k, jetzt, {}, jetzt, klicks, false);
}

const juce::ModifierKeys links (juce::ModifierKeys::leftButtonModifier), rechts (juce::ModifierKeys::rightButtonModifier);

// Item id 1 is "All" and category k has id k + 2, because a ComboBox reserves id 0 for "nothing
// selected". Bell (1) is therefore id 3. The selection sends no notification, so the list has to
// be rebuilt by hand.
void filterWaehlen (BibliothekAnsicht& a, int kategorie)
{
    a.kategorie.setSelectedId (kategorie < 0 ? 1 : kategorie + 2, juce::dontSendNotification);
    a.listeAufbauen();
}

// The text is set without a change message, so the rebuild is called directly and the result can
// be checked at once, without running the message loop.
void suchen (BibliothekAnsicht& a, const juce::String& text)
{
    a.suche.setText (text, false);
    a.listeAufbauen();
}
} // namespace

TEST (BibliothekAnsicht, FilterZeigtAlleSechzehnKategorienMitIhrenZahlen)
{
    Stand s;
    s.eintrag ("a/Glocke A.wav", bell);
    s.eintrag ("a/Glocke B.wav", bell);
    s.eintrag ("a/Kick.wav", perc);
    s.eintrag ("a/Was.wav", sonstige);
    s.eintrag ("a/Unbekannt.wav", 42); // outside the table: "Other"
    auto& a = s.bauen();
    // Sixteen categories, 0 to 15, plus the "All" item.
    ASSERT_EQ (a.kategorie.getNumItems(), 17);
    EXPECT_EQ (kombiText (a.kategorie, 1), "All (5)");
    for (int i = 0; i <= sonstige; ++i)
    {
        // "Other" expects 2: Was.wav and the entry with category 42. Together with two bells and
        // one percussion sound this gives the 5 shown at "All". Empty categories stay in the box
        // with a zero.
        const int erwartet = i == bell ? 2 : i == perc ? 1 : i == sonstige ? 2 : 0;
        EXPECT_EQ (kombiText (a.kategorie, i + 2), kvo::bib::kategorieName (i) + " (" + juce::String (erwartet) + ")");
    }
    EXPECT_EQ (a.kategorie.getSelectedId(), 1);

    filterWaehlen (a, bell);
    EXPECT_EQ (s.zeilenNamen(), (std::vector<juce::String> { "Glocke A.wav", "Glocke B.wav" }));
    EXPECT_EQ (a.kategorie.getSelectedId(), bell + 2); // kept through the refill
    EXPECT_FALSE (a.leer.isVisible());
}

TEST (BibliothekAnsicht, LeereListeSagtWarumInDerRichtigenReihenfolge)
{
    // Quotes, angle brackets and an entity must come out exactly as typed. The case below also
    // puts blanks around the text, which the message drops.
    const juce::String heikel = "say \"hi\" <b>&amp;";
    const struct
    {
        bool mitEintraegen;
        bool scan;
        int filter;
        const char* suche;
        juce::String text;
    } faelle[] {
        { false, false, -1, "", "The library is empty. Click \"Add folder...\" or drop a folder here." },
        { false, true, -1, "", "Scanning Tiefer Ordner ...\n\nThe sounds appear here when it is done." },
        // An empty category wins over the search.
        { true, false, pad, "zzz", "The category \"Pad\" is empty.\n\nThe other categories are not - the library is fine." },
        { true, false, -1, "  say \"hi\" <b>&amp;  ",
          "No sound matches \"" + heikel + "\".\n\nClear the search field to see all sounds again." },
        { true, false, bell, "zzz",
          "No sound in \"Bell\" matches \"zzz\".\n\nClear the search field or choose \"All\" to see more." },
    };
    for (const auto& f : faelle)
    {
        Stand s;
        if (f.mitEintraegen)
            s.eintrag ("a/Glocke.wav", bell);
        auto& a = s.bauen();
        // The scan state is set by hand, so no search thread runs. The folder is a full path,
        // while the expected message names its last part only.
        a.scanLaeuft = f.scan;
        a.scanOrdner = s.temp.datei ("Tiefer Ordner").getFullPathName();
        a.suche.setText (f.suche, false);
        // This comes last because it rebuilds the list, and the rebuild chooses the message from
        // the fields set above.
        filterWaehlen (a, f.filter);
        EXPECT_EQ (a.getNumRows(), 0);
        EXPECT_TRUE (a.leer.isVisible());
        EXPECT_EQ (a.leer.getText(), f.text) << f.suche;
    }
}

TEST (BibliothekAnsicht, SucheVerlangtJedesWortInNameOderKategorie)
{
    Stand s;
    s.eintrag ("a/Soft Bell.wav", bell);
    s.eintrag ("a/Chime.wav", bell);
    s.eintrag ("a/hard soft kick.wav", perc);
    s.eintrag ("a/Kick Hard.wav", perc);
    s.eintrag ("a/say \"hi\".wav", sonstige);
    s.eintrag ("a/hi hat.wav", perc);
    auto& a = s.bauen();
    // Each word of the search has to occur somewhere in the file name or the category name,
    // whatever its case. Parts of words count: "hi" also finds "Chime". "soft perc" takes one word
    // from the name and the other from the category, while "bell perc" finds nothing because no
    // entry has both.
    const struct
    {
        const char* suche;
        std::vector<juce::String> zeilen;
    } faelle[] {
        { "bell", { "Chime.wav", "Soft Bell.wav" } },           // the category name counts
        { "HARD kick", { "hard soft kick.wav", "Kick Hard.wav" } },
        { "kick hard", { "hard soft kick.wav", "Kick Hard.wav" } }, // any order
        { "soft perc", { "hard soft kick.wav" } },
        { "\"hi\"", { "say \"hi\".wav" } },                      // the quotes stay part of the word
        { "hi", { "Chime.wav", "hi hat.wav", "say \"hi\".wav" } },
        { "\"hard soft\"", {} },                                // one word, quotes and all
        { "soft   bell  ", { "Soft Bell.wav" } },
        { "bell perc", {} },
    };
    for (const auto& f : faelle)
    {
        // The same view serves all the cases, so each search also proves that the one before it
        // leaves nothing behind.
        suchen (a, f.suche);
        EXPECT_EQ (s.zeilenNamen(), f.zeilen) << f.suche;
    }
}

TEST (BibliothekAnsicht, ZeilenNachKategorieUndInNatuerlicherOrdnung)
{
    Stand s;
    s.eintrag ("a/Was.wav", sonstige);
    s.eintrag ("a/Pad 10.wav", pad);
    s.eintrag ("a/pad 2.wav", pad);
    s.eintrag ("a/PAD 1.wav", pad);
    s.eintrag ("a/Glocke.wav", bell);
    auto& a = s.bauen();
    // The category number decides first (Bell 1, Pad 8, Other 15). Within Pad, case is ignored and
    // digits compare as numbers, so 2 comes before 10.
    EXPECT_EQ (s.zeilenNamen(), (std::vector<juce::String> { "Glocke.wav", "PAD 1.wav", "pad 2.wav", "Pad 10.wav", "Was.wav" }));
    // Rows carry the entry's index, not the row number.
    EXPECT_EQ (a.getDragSourceDescription (juce::SparseSet<int>()), juce::var());
    a.liste.selectRow (0);
    juce::SparseSet<int> erste;
    erste.addRange ({ 0, 1 });
    // Glocke.wav was added fifth and has index 4, although it is shown in row 0. A drop that took
    // the row number would pick Was.wav.
    EXPECT_EQ (a.getDragSourceDescription (erste).toString(), "bib:4");
    EXPECT_EQ (a.getTooltipForRow (0), s.bibliothek->eintraege[4].pfad);
    // The list can ask for a row past the end; the answer is an empty name.
    EXPECT_EQ (a.getNameForRow (99), "");
}

TEST (BibliothekAnsicht, NeuaufbauWaehltNachPfadOhneVorhoerenUndGefiltertBleibtNichtsGewaehlt)
{
    Stand s;
    s.eintrag ("a/Kick.wav", perc);
    s.eintrag ("a/Glocke.wav", bell);
    auto& a = s.bauen();
    // Selecting a row goes through the same path as the arrow keys and starts a preview, which the
    // test state records.
    a.liste.selectRow (s.zeileVon ("Kick.wav"));
    ASSERT_EQ (s.vorhoerungen.size(), 1u);
    EXPECT_EQ (s.vorhoerungen[0].datei, "Kick.wav");
    EXPECT_EQ (s.vorhoerungen[0].platz, 0); // the first free slot

    // A new entry sorts in before it: the same entry is selected on its new row.
    s.eintrag ("a/Bell A.wav", bell);
    a.listeAufbauen();
    // The order is now Bell A, Glocke, Kick, so Kick.wav has moved from row 1 to row 2. The view
    // finds it again by its path, since the old row number would point at Glocke.wav.
    EXPECT_EQ (a.liste.getSelectedRow(), 2);
    EXPECT_EQ (a.gewaehlterPfad, s.bibliothek->eintraege[0].pfad);
    // Restoring the selection must stay silent, otherwise every rebuild would play the sound
    // again.
    EXPECT_EQ (s.vorhoerungen.size(), 1u);

    // The filter hides the selected entry, and the view forgets its path too. That is why clearing
    // the search afterwards brings the row back but not the selection.
    suchen (a, "glocke");
    EXPECT_EQ (a.liste.getSelectedRow(), -1);
    EXPECT_TRUE (a.gewaehlterPfad.isEmpty());
    suchen (a, "");
    EXPECT_EQ (a.liste.getSelectedRow(), -1);
    EXPECT_EQ (s.vorhoerungen.size(), 1u);
}

TEST (BibliothekAnsicht, KlickHoertErstNachZweihundertMillisekundenWiederVor)
{
    Stand s;
    s.eintrag ("a/Kick.wav", perc);
    auto& a = s.bauen();
    a.liste.selectRow (0); // the press that selects starts the preview
    ASSERT_EQ (s.vorhoerungen.size(), 1u);
    const struct
    {
        juce::uint32 nachMs;
        juce::ModifierKeys tasten;
        int klicks;
        bool hoertVor;
    } faelle[] {
        { 150, links, 1, false }, { 200, links, 1, false }, { 201, links, 1, true }, { 900, links, 2, false },
    };
    for (const auto& f : faelle)
    {
        const auto vorher = s.vorhoerungen.size();
        // The time is set relative to the last preview, not to the start, because the case that
        // does play moves that point on. The limit is exclusive: 200 ms is still silent, 201 ms
        // plays. The second click of a double click does not play even after 900 ms.
        s.jetzt = a.zuletztVorgehoert + f.nachMs;
        a.listBoxItemClicked (0, klickMit (a, f.tasten, f.klicks));
        EXPECT_EQ (s.vorhoerungen.size() - vorher, f.hoertVor ? 1u : 0u) << f.nachMs;
    }
}

TEST (BibliothekAnsicht, FehlgeschlagenesVorhoerenMeldetSichBisZumNaechstenGuten)
{
    Stand s;
    s.eintrag ("a/Kick.wav", perc);
    s.eintrag ("a/Snare.wav", perc);
    // Slots 0 and 2 are taken, so the preview has to use index 1, the first free one.
    s.belegung = { "x.wav", "", "y.wav", "", "" };
    auto& a = s.bauen();
    s.vorhoerenGelingt = false;
    s.vorhoerFehler = "kaputt";
    a.liste.selectRow (0);
    EXPECT_EQ (s.vorhoerungen.back().platz, 1);
    EXPECT_EQ (a.meldungText, "Cannot play Kick.wav: kaputt");
    EXPECT_EQ (a.statusFarbe(), juce::Colour (0xffb4532a));
    EXPECT_TRUE (a.statusText().endsWith ("  |  Cannot play Kick.wav: kaputt"));
    // Without a reason from the player the message ends after the file name, with no colon left
    // over.
    s.vorhoerFehler.clear();
    a.liste.selectRow (1);
    EXPECT_EQ (a.meldungText, "Cannot play Snare.wav");

    // A preview that works clears the message of the failed one, and the status line returns to
    // its neutral colour.
    s.vorhoerenGelingt = true;
    a.liste.selectRow (0);
    EXPECT_TRUE (a.meldungText.isEmpty());
    EXPECT_EQ (a.statusFarbe(), juce::Colour (0xff86837d));

    // Another message stays through a good preview.
    a.setzeMeldung ("anders", 1);
    a.liste.selectRow (1);
    EXPECT_EQ (a.meldungText, "anders");
    EXPECT_EQ (a.statusFarbe(), juce::Colour (0xff3f7d4e));
}

TEST (BibliothekAnsicht, EnterUndDoppelklickLegenAufDenErstenFreienPlatz)
{
    // Slot indexes count from 0, the messages from 1: index 2 is reported as "slot 3". Kind 1
    // stands with the successful puts here, kind 2 with the refusals.
    const struct
    {
        std::array<const char*, 5> belegt;
        bool auswahl;
        int platz; // -1: nothing put
        const char* meldung;
        int art;
    } faelle[] {
        { { "a.wav", "b.wav", "", "", "" }, true, 2, "Kick.wav is on slot 3 now.", 1 },
        { { "", "b.wav", "", "", "" }, true, 0, "Kick.wav is on slot 1 now.", 1 },
        { { "a", "b", "c", "d", "e" }, true, -1, "All 5 slots are full - click a slot below to replace one.", 2 },
        { { "", "", "", "", "" }, false, -1, "Select a sound in the list first.", 2 },
    };
    for (const bool doppelklick : { false, true })
        for (const auto& f : faelle)
        {
            // A fresh state for each case keeps the recorded puts and slot changes from adding up.
            Stand s;
            s.eintrag ("a/Kick.wav", perc);
            for (size_t i = 0; i < 5; ++i)
                s.belegung[i] = f.belegt[i];
            auto& a = s.bauen();
            // A double click passes its row to the handler, so nothing is selected beforehand;
            // Enter depends on the selection.
            if (f.auswahl && ! doppelklick)
                a.liste.selectRow (0);
            // The case without a selection has no row to double-click, so it goes through Enter in
            // both rounds.
            if (doppelklick && f.auswahl)
                a.listBoxItemDoubleClicked (0, klickMit (a, links, 2));
            else
                a.returnKeyPressed (0);
            EXPECT_EQ (s.gelegt.size(), f.platz >= 0 ? 1u : 0u);
            if (f.platz >= 0)
            {
                EXPECT_EQ (s.gelegt[0].platz, f.platz);
                EXPECT_EQ (s.platzWechsel, 1);
                EXPECT_EQ (a.plaetze[(size_t) f.platz]->klangName, "Kick.wav");
                EXPECT_EQ (a.plaetze[(size_t) f.platz]->getTitle(), "Slot " + juce::String (f.platz + 1) + ": Kick.wav");
            }
            EXPECT_EQ (a.meldungText, f.meldung);
            EXPECT_EQ (a.meldungArt, f.art);
        }
}

TEST (BibliothekAnsicht, PlatzZielNimmtKlickDrueckenUndGezogeneZeile)
{
    Stand s;
    s.eintrag ("a/Kick.wav", perc);
    s.eintrag ("a/Glocke.wav", bell);
    auto& a = s.bauen();
    // Index 3 is shown to the user as slot 4.
    auto& ziel = *a.plaetze[3];
    EXPECT_EQ (ziel.getName(), "bibPlatz3");
    EXPECT_EQ (ziel.getTitle(), "Slot 4: empty");

    // Without a selection: the message, nothing put.
    ziel.mouseUp (fallbacktest::mausBei (ziel, { 5, 5 }));
    EXPECT_EQ (a.meldungText, "Select a sound in the list first.");

    a.liste.selectRow (s.zeileVon ("Glocke.wav"));
    // A press from assistive technology has to do the same as a mouse click: put the selected
    // sound on this slot.
    const auto zugang = ziel.createAccessibilityHandler();
    ASSERT_NE (zugang, nullptr);
    EXPECT_EQ (zugang->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (zugang->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_EQ (s.gelegt.size(), 1u);
    EXPECT_EQ (s.gelegt[0].datei, "Glocke.wav");
    EXPECT_EQ (s.gelegt[0].platz, 3);

    // A right click does nothing.
    ziel.mouseUp (klickMit (ziel, rechts));
    EXPECT_EQ (s.gelegt.size(), 1u);

    // A dragged row goes on the slot whatever is selected.
    const juce::DragAndDropTarget::SourceDetails kick ("bib:0", &a.liste, {});
    // Glocke.wav is still selected, but the description names index 0, which is Kick.wav. The
    // entry in the description decides.
    EXPECT_TRUE (ziel.isInterestedInDragSource (kick));
    ziel.itemDragEnter (kick);
    EXPECT_TRUE (ziel.ablageMarkiert);
    ziel.itemDropped (kick);
    // The drop itself has to take the mark away, because no separate exit call follows it here.
    EXPECT_FALSE (ziel.ablageMarkiert);
    ASSERT_EQ (s.gelegt.size(), 2u);
    EXPECT_EQ (s.gelegt[1].datei, "Kick.wav");
    EXPECT_EQ (s.gelegt[1].platz, 3);
    EXPECT_EQ (a.meldungText, "Kick.wav is on slot 4 now.");

    // An index past the library is refused.
    EXPECT_FALSE (ziel.isInterestedInDragSource ({ "bib:2", &a.liste, {} }));
    ziel.itemDropped ({ "bib:2", &a.liste, {} });
    EXPECT_EQ (s.gelegt.size(), 2u);

    // A failed put says why.
    s.legenGelingt = false;
    s.legenFehler = "zu lang";
    // The slot reports a failure with its reason, and the message names the slot as the user
    // counts it.
    ziel.itemDropped (kick);
    EXPECT_EQ (a.meldungText, "Could not put Kick.wav on slot 4: zu lang");
    EXPECT_EQ (a.meldungArt, 2);
}

TEST (BibliothekAnsicht, ZugBeschreibungNurBibUndZiffern)
{
    // Accepted is the exact lower-case prefix followed by at least one ASCII digit and nothing
    // else; leading zeros are fine, so "bib:007" gives 7. The largest int still passes, and one
    // more gives -1 instead of wrapping to a negative number. Signs, blanks, non-ASCII characters
    // and values that are not strings give -1 as well.
    const struct
    {
        juce::var beschreibung;
        int index;
    } faelle[] {
        { "bib:12", 12 }, { "bib:0", 0 }, { "bib:007", 7 }, { "bib:2147483647", INT_MAX },
        { "bib:2147483648", -1 }, { "bib:99999999999", -1 }, { "bib:1x", -1 }, { "bib:", -1 }, { "bib:-1", -1 },
        { "bib: 1", -1 }, { "bib:+1", -1 }, { "BIB:1", -1 }, { "xbib:1", -1 }, { juce::String::fromUTF8 ("bib:\xd9\xa3"), -1 },
        { 5, -1 }, { juce::var(), -1 },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (BibliothekAnsicht::beschreibungIndex (f.beschreibung), f.index) << f.beschreibung.toString();
}

TEST (BibliothekAnsicht, DateienAbgelegtAufZielOderAnsicht)
{
    Stand s;
    auto& a = s.bauen();
    // The slots need their bounds before the centres below can be taken from them.
    a.resized();
    const auto eins = s.audio ("neu/Eins.wav"), zwei = s.audio ("neu/Zwei.flac");
    // Reads the bounds at each call, in the view's coordinates, which are also the ones the file
    // drag calls expect.
    const auto mitte = [&a] (int p) { return a.plaetze[(size_t) p]->getBounds().getCentre(); };
    const juce::StringArray einzeln (eins.getFullPathName());

    // Hovering one audio file marks the target under it only.
    EXPECT_TRUE (a.isInterestedInFileDrag (einzeln));
    EXPECT_FALSE (a.isInterestedInFileDrag (juce::StringArray (s.audio ("neu/text.txt").getFullPathName())));
    a.fileDragEnter (einzeln, mitte (1).x, mitte (1).y);
    EXPECT_TRUE (a.dateiUeberAnsicht);
    EXPECT_TRUE (a.plaetze[1]->ablageMarkiert);
    // Moving on has to clear the old target as well as mark the new one, so that two slots never
    // look like the destination at once.
    a.fileDragMove (einzeln, mitte (2).x, mitte (2).y);
    EXPECT_FALSE (a.plaetze[1]->ablageMarkiert);
    EXPECT_TRUE (a.plaetze[2]->ablageMarkiert);

    // One audio file over a slot is put on that slot, and the hover marks go with the drop.
    a.filesDropped (einzeln, mitte (2).x, mitte (2).y);
    EXPECT_FALSE (a.dateiUeberAnsicht);
    EXPECT_FALSE (a.plaetze[2]->ablageMarkiert);
    ASSERT_EQ (s.gelegt.size(), 1u);
    EXPECT_EQ (s.gelegt[0].platz, 2);

    // Two files on a target: both into the library, no slot.
    juce::StringArray beide (eins.getFullPathName(), zwei.getFullPathName());
    // A slot holds one sound, so two files do not mark it even when the pointer is right above it.
    a.fileDragEnter (beide, mitte (0).x, mitte (0).y);
    EXPECT_FALSE (a.plaetze[0]->ablageMarkiert);
    a.filesDropped (beide, mitte (0).x, mitte (0).y);
    EXPECT_EQ (s.gelegt.size(), 1u);
    EXPECT_EQ (a.meldungText, "Added 1 sound, 1 already in the library"); // Eins came in with its slot
    EXPECT_EQ (a.meldungArt, 1);
    // Eins and Zwei. The second arrival of Eins is counted in the message but makes no second
    // entry.
    EXPECT_EQ (s.bibliothek->eintraege.size(), 2u);

    // One file elsewhere on the view: added.
    const auto drei = s.audio ("neu/Drei.ogg");
    a.filesDropped (juce::StringArray (drei.getFullPathName()), 3, 3);
    EXPECT_EQ (a.meldungText, "Added 1 sound");
    EXPECT_EQ (s.zeilenNamen().size(), 3u);
}

TEST (BibliothekAnsicht, OrdnerWerdenEingereihtDerRestGezaehlt)
{
    Stand s;
    s.audio ("Ordner/Pads/Warm.wav");
    s.audio ("Ordner/Kick.wav");
    s.audio ("Zweiter/Bells/Hell.aif");
    const auto schonDa = s.audio ("lose/Da.wav");
    // Puts the file into the library before the view exists. It is the duplicate for the drop and
    // for the scan of its folder further down.
    s.bibliothek->hinzufuegen (schonDa);
    auto& a = s.bauen();

    // Folders only: the scan reports itself.
    a.filesDropped (juce::StringArray (s.temp.datei ("Ordner").getFullPathName(), s.temp.datei ("Zweiter").getFullPathName()), 3, 3);
    EXPECT_TRUE (a.scanLaeuft);
    EXPECT_TRUE (a.meldungText.isEmpty());
    EXPECT_EQ (a.wartendeOrdner.size(), 1u);
    EXPECT_TRUE (a.statusText().contains ("  |  Scanning " + s.temp.datei ("Ordner").getFullPathName() + " ... (1 more waiting)"))
        << a.statusText();

    // Dropped while scanning: queued, with the files counted.
    a.filesDropped (juce::StringArray (s.temp.datei ("lose").getFullPathName(), schonDa.getFullPathName(),
                                       s.audio ("lose/liesmich.txt").getFullPathName()),
                    3, 3);
    EXPECT_EQ (a.meldungText, "Added 0 sounds, 1 already in the library, 1 skipped (not audio)");
    // Nothing was added, so the message has the neutral kind 0; drops that do add a sound use kind
    // 1.
    EXPECT_EQ (a.meldungArt, 0);
    EXPECT_TRUE (a.statusText().contains ("(2 more waiting)"));

    // Both buttons stay off until the last folder is in.
    ASSERT_TRUE (laufeBis ([&] {
        if (! a.scanLaeuft)
            return true;
        EXPECT_FALSE (a.ordnerKnopf.isEnabled());
        EXPECT_FALSE (a.neuScannenKnopf.isEnabled());
        return false;
    }));
    EXPECT_TRUE (a.ordnerKnopf.isEnabled());
    EXPECT_TRUE (a.neuScannenKnopf.isEnabled());
    EXPECT_EQ (s.bibliothek->ordner.size(), 3);
    // Warm, Kick, Hell and Da. The file in "lose" was known already, so its scan adds nothing.
    EXPECT_EQ (s.zeilenNamen().size(), 4u);
    EXPECT_EQ (a.letzterOrdner, s.temp.datei ("lose").getFullPathName());
    // "0 new" belongs to the last folder alone, while the sums cover the whole library: Warm and
    // Hell by their folders, Kick by its name, and Da in Other.
    EXPECT_EQ (a.meldungText, "lose: 0 new  |  sorted by folder: 2, by name: 1, in Other: 1");
    EXPECT_EQ (a.meldungArt, 1);
}

TEST (BibliothekAnsicht, OrdnerMitKategorieNamenBekommtDenHinweis)
{
    Stand s;
    s.audio ("Bells/Hell.wav");
    s.audio ("Bells/Tief.wav");
    auto& a = s.bauen();
    // Only folders below the added one count as categories. Both files lie directly in "Bells",
    // and their names give no hint either, so they end up in Other and the note is shown.
    a.ordnerEinreihen (s.temp.datei ("Bells"));
    // A folder that does not exist is dropped without entering the queue, even while another scan
    // is running.
    a.ordnerEinreihen (s.temp.datei ("gibtEsNicht"));
    EXPECT_TRUE (a.wartendeOrdner.empty());
    ASSERT_TRUE (laufeBis ([&] { return ! a.scanLaeuft; }));
    EXPECT_EQ (a.meldungText, "Bells: 2 new  |  sorted by folder: 0, by name: 0, in Other: 2  |  Note: the folder "
                              "\"Bells\" itself does not count as a category - add its parent folder for that.");
}

TEST (BibliothekAnsicht, SchleifeAusVerknuepfungenEndet)
{
    Stand s;
    s.audio ("Ring/a/Kick.wav");
    const auto ring = s.temp.datei ("Ring");
    // One link leads back to the top folder and the other to the folder it lies in. A search that
    // followed them blindly would go round without end or list Kick.wav several times.
    ASSERT_TRUE (ring.createSymbolicLink (ring.getChildFile ("a/zurueck"), true));
    ASSERT_TRUE (ring.getChildFile ("a").createSymbolicLink (ring.getChildFile ("a/wieder"), true));
    auto& a = s.bauen();
    a.ordnerEinreihen (ring);
    ASSERT_TRUE (laufeBis ([&] { return ! a.scanLaeuft; }));
    EXPECT_EQ (s.bibliothek->eintraege.size(), 1u);
    EXPECT_TRUE (a.meldungText.startsWith ("Ring: 1 new"));
}

// The view goes while its search still runs: the destructor returns in time and the result that
// may still arrive finds nobody (the sanitizer build sees any access).
TEST (BibliothekAnsicht, ZerstoertWaehrendDesScansKommtNichtsMehrAn)
{
    Stand s;
    // 1600 files make it likely that the search is still busy when the view is destroyed.
    for (int o = 0; o < 40; ++o)
        for (int d = 0; d < 40; ++d)
            s.audio ("Gross/" + juce::String (o) + "/" + juce::String (d) + ".wav");
    for (int runde = 0; runde < 3; ++runde)
    {
        auto& a = s.bauen();
        a.ordnerEinreihen (s.temp.datei ("Gross"));
        // Waits 0, 1 and 2 ms in turn, so that the view ends at different stages of the scan.
        juce::Thread::sleep (runde);
        const auto start = juce::Time::getMillisecondCounter();
        // Destroys the view, and the reference from the start of the round must not be used after
        // this. The time taken covers the whole destructor, including any waiting for the search.
        s.ansicht.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, testhilfe::warteGrenzeMs (10000.0)) << "the view's end during a scan";
        // Runs the messages that are already queued, so a late result would have had its chance to
        // arrive before the library is checked.
        ASSERT_TRUE (testhilfe::nachrichtenDurch()) << "what the scan posted before the view's end";
        EXPECT_TRUE (s.bibliothek->eintraege.empty());
        EXPECT_TRUE (s.bibliothek->ordner.isEmpty());
    }
}

TEST (BibliothekAnsicht, NeuScannenEntferntVerschwundeneUndBehaeltHandKategorien)
{
    Stand s;
    const auto ordner = s.temp.datei ("Samples");
    s.audio ("Samples/Pads/Warm.wav");
    const auto weg = s.audio ("Samples/Kick.wav");
    const auto auchWeg = s.audio ("Samples/Snare.wav");
    auto& a = s.bauen();
    a.ordnerEinreihen (ordner);
    ASSERT_TRUE (laufeBis ([&] { return ! a.scanLaeuft; }));
    // Menu ids from 100 on stand for a category: 100 + 1 is Bell. The entry is then marked as set
    // by hand, although its folder says Pad.
    a.kategorieGewaehlt (s.bibliothek->eintraege[(size_t) s.bibliothek->eintragIndex (s.temp.datei ("Samples/Pads/Warm.wav").getFullPathName())].pfad,
                         100 + bell);
    EXPECT_EQ (a.meldungText, "Warm.wav is in Bell now (set by hand - a rescan keeps it).");

    ASSERT_TRUE (weg.deleteFile());
    ASSERT_TRUE (auchWeg.deleteFile());
    s.audio ("Samples/Strings/Geige.wav");
    // This rescan finishes within the call, so the message can be checked without running the
    // message loop.
    a.alleNeuScannen();
    // Geige is the new sound and counts by its folder. Kick and Snare are gone. Warm counts under
    // "by hand" only, not under its folder a second time.
    EXPECT_EQ (a.meldungText,
               "Rescanned: 1 new, 2 gone (removed)  |  sorted by folder: 1, by name: 0, in Other: 0, by hand: 1");
    EXPECT_EQ (a.meldungArt, 0);
    // Warm.wav comes first because its kept category, Bell, sorts before the strings.
    EXPECT_EQ (s.zeilenNamen(), (std::vector<juce::String> { "Warm.wav", "Geige.wav" }));
    const auto& warm = s.bibliothek->eintraege[(size_t) s.bibliothek->eintragIndex (s.temp.datei ("Samples/Pads/Warm.wav").getFullPathName())];
    EXPECT_EQ (warm.kat, bell);
    EXPECT_TRUE (warm.hand);

    // Saved: another reader sees the same.
    kvo::bib::OneShotBibliothek gelesen (s.bibliothek->datei, s.bibliothek->werkOrdner);
    gelesen.laden();
    EXPECT_EQ (gelesen.eintraege.size(), 2u);
}

TEST (BibliothekAnsicht, AutomatischWiederStelltDieGefundeneKategorieHer)
{
    Stand s;
    s.audio ("Samples/Pads/Warm.wav");
    s.audio ("Samples/Kick Eins.wav");
    auto& a = s.bauen();
    a.ordnerEinreihen (s.temp.datei ("Samples"));
    ASSERT_TRUE (laufeBis ([&] { return ! a.scanLaeuft; }));
    const struct
    {
        const char* datei;
        const char* meldung;
    } faelle[] {
        { "Samples/Pads/Warm.wav", "Warm.wav: automatic again -> Pad (folder \"Pads\")" },
        { "Samples/Kick Eins.wav", "Kick Eins.wav: automatic again -> Perc (name \"kick\")" },
    };
    for (const auto& f : faelle)
    {
        const auto pfad = s.temp.datei (f.datei).getFullPathName();
        a.kategorieGewaehlt (pfad, 100 + 99); // clamped to "Other"
        // This reference is taken for the checks before the next change; afterwards the entry is
        // looked up by its path again.
        const auto& e = s.bibliothek->eintraege[(size_t) s.bibliothek->eintragIndex (pfad)];
        EXPECT_EQ (e.kat, sonstige);
        EXPECT_EQ (e.src, kvo::bib::herkunftHand);
        EXPECT_EQ (BibliothekAnsicht::herkunftText (e), "by hand");
        const auto menue = a.kategorieMenue (s.bibliothek->eintragIndex (pfad));
        bool automatisch = false, haken = false;
        // The iterator also goes into submenus, so the check does not depend on where the
        // categories are placed.
        for (juce::PopupMenu::MenuItemIterator it (menue, true); it.next();)
        {
            automatisch |= it.getItem().itemID == 1;
            haken |= it.getItem().itemID == 100 + sonstige && it.getItem().isTicked;
        }
        EXPECT_TRUE (automatisch);
        EXPECT_TRUE (haken);

        // Id 1 gives the entry back to automatic sorting. The category is worked out anew, and the
        // message names the evidence: the folder for Warm, a word in the name for Kick.
        a.kategorieGewaehlt (pfad, 1);
        EXPECT_EQ (a.meldungText, f.meldung);
        EXPECT_FALSE (s.bibliothek->eintraege[(size_t) s.bibliothek->eintragIndex (pfad)].hand);
    }
    // Gone meanwhile, or the menu dismissed: nothing.
    a.setzeMeldung ({}, 0);
    a.kategorieGewaehlt (s.temp.datei ("weg.wav").getFullPathName(), 100);
    // A popup menu returns 0 when it is dismissed, so this id must change nothing even for a path
    // that exists.
    a.kategorieGewaehlt (s.temp.datei (faelle[0].datei).getFullPathName(), 0);
    EXPECT_TRUE (a.meldungText.isEmpty());
}

TEST (BibliothekAnsicht, EntfernenNimmtNieEinenWerkKlang)
{
    Stand s;
    const auto ordner = s.temp.datei ("Meins");
    s.audio ("Meins/a/Kick.wav");
    s.audio ("Meins/Snare.wav");
    const int werk = s.eintrag ("Werk/One-Shots/Glocke.wav", bell, false, true);
    const int los = s.eintrag ("lose/Einzeln.wav", sonstige);
    auto& a = s.bauen();
    a.ordnerEinreihen (ordner);
    ASSERT_TRUE (laufeBis ([&] { return ! a.scanLaeuft; }));
    const auto werkPfad = s.bibliothek->eintraege[(size_t) werk].pfad;
    const auto losPfad = s.bibliothek->eintraege[(size_t) los].pfad;

    // Builds the menu anew at each call, because its first item depends on the current selection.
    // If the item is missing, an empty one is returned and the text comparison fails.
    const auto eintrag1 = [&a] {
        const auto menue = a.entfernenMenueBauen();
        for (juce::PopupMenu::MenuItemIterator it (menue); it.next();)
            if (it.getItem().itemID == 1)
                return it.getItem();
        return juce::PopupMenu::Item();
    };
    // The factory sound is in Bell and sorts before the others, so it is in row 0.
    a.liste.selectRow (0);
    ASSERT_EQ (a.gewaehlterPfad, werkPfad);
    EXPECT_EQ (eintrag1().text, "Remove selected sound (factory sounds stay)");
    EXPECT_FALSE (eintrag1().isEnabled);
    // Calls the action although its menu item is disabled: the entry has to be protected in the
    // action as well, not just in the menu.
    a.entfernenGewaehlt (1, werkPfad, {});
    EXPECT_EQ (s.bibliothek->eintragIndex (werkPfad), werk);

    a.liste.selectRow (s.zeileVon ("Einzeln.wav"));
    EXPECT_EQ (eintrag1().text, "Remove selected sound from the list");
    EXPECT_TRUE (eintrag1().isEnabled);
    // The path is handed over with the menu result, so the sound that was selected when the menu
    // opened is removed, whatever is selected by then.
    a.entfernenGewaehlt (1, losPfad, {});
    EXPECT_EQ (a.meldungText, "Removed Einzeln.wav from the list. The file stays on disk.");
    EXPECT_LT (s.bibliothek->eintragIndex (losPfad), 0);
    EXPECT_TRUE (juce::File (losPfad).existsAsFile());

    // By folder: its own sounds go, a factory sound inside it stays.
    const int werkImOrdner = s.eintrag ("Meins/Werkstueck.wav", bell, false, true);
    const auto werkImOrdnerPfad = s.bibliothek->eintraege[(size_t) werkImOrdner].pfad;
    // Ids from 100 on index the folder list that is handed over, so 100 is its first folder. The
    // path of the selected sound plays no part then. The message counts Kick and Snare but not the
    // factory sound that stays.
    a.entfernenGewaehlt (100, werkPfad, juce::StringArray (ordner.getFullPathName()));
    EXPECT_EQ (a.meldungText, "Removed folder " + ordner.getFullPathName() + " (2 sounds) from the list. The files stay on disk.");
    EXPECT_TRUE (s.bibliothek->ordner.isEmpty());
    EXPECT_GE (s.bibliothek->eintragIndex (werkImOrdnerPfad), 0);
    EXPECT_GE (s.bibliothek->eintragIndex (werkPfad), 0);
    EXPECT_TRUE (ordner.getChildFile ("Snare.wav").existsAsFile());

    // Everything of the user's: the factory sounds stay.
    a.ordnerEinreihen (ordner);
    ASSERT_TRUE (laufeBis ([&] { return ! a.scanLaeuft; }));
    s.eintrag ("lose/Noch.wav", sonstige);
    a.allesEntfernenBestaetigt();
    EXPECT_EQ (a.meldungText, "Removed all your own sounds. The files stay on disk.");
    // Glocke.wav and Werkstueck.wav are left. The second one lies in the user's folder and stays
    // all the same, because the factory flag decides and not the place.
    ASSERT_EQ (s.bibliothek->eintraege.size(), 2u);
    for (const auto& e : s.bibliothek->eintraege)
        EXPECT_TRUE (e.werk) << e.name;
    EXPECT_TRUE (s.bibliothek->ordner.isEmpty());
}

TEST (BibliothekAnsicht, BeschaedigteBibliothekFuehrtDieStatuszeileAn)
{
    Stand s;
    s.bibliothek->datei.getParentDirectory().createDirectory();
    // XML that breaks off in the middle, so loading fails and leaves its message in the library.
    ASSERT_TRUE (s.bibliothek->datei.replaceWithText ("<VORNABIBLIOTHEK><EINTRAEGE"));
    s.bibliothek->laden();
    ASSERT_TRUE (s.bibliothek->meldung.isNotEmpty());
    auto& a = s.bauen();
    a.setzeMeldung ("Kick.wav is on slot 1 now.", 1);
    // A later success message must not push the damage off the start of the line, and the colour
    // stays the one for failures too.
    EXPECT_TRUE (a.status.getText().startsWith (s.bibliothek->meldung + "  |  0 sounds in 0 folders  -  0 shown"))
        << a.status.getText();
    EXPECT_EQ (a.status.findColour (juce::Label::textColourId), juce::Colour (0xffb4532a));
}

TEST (BibliothekAnsicht, StatuszeileZaehltUndNenntWerk)
{
    Stand s;
    s.eintrag ("a/Kick.wav", perc);
    s.eintrag ("Werk/One-Shots/Glocke.wav", bell, false, true);
    s.bibliothek->ordner.add (s.temp.datei ("a").getFullPathName());
    auto& a = s.bauen();
    filterWaehlen (a, bell);
    // The total includes the factory sound and ignores the filter, while "shown" counts the rows
    // left by it. Factory sounds belong to no counted folder and are named separately.
    EXPECT_EQ (a.status.getText(), "2 sounds in 1 folders + factory  -  1 shown");
    EXPECT_EQ (a.hilfe.getText(), "Arrow keys: listen   -   Enter: put on the first free slot   -   or click / drag onto a "
                                  "slot   -   Esc: close");
}

TEST (BibliothekAnsicht, AufteilenNachGewichten)
{
    // Parts are 6 pixels apart, and the rest is shared by weight. In the first case 736 - 6 = 730
    // splits 4 to 1 into 584 and 146, and the second part starts at 12 + 584 + 6 = 602. In the
    // second case 94 pixels for three parts give 31, 32 and 31, so rounding loses no pixel.
    // Weights that add up to zero give empty parts instead of a division by zero.
    const struct
    {
        juce::Rectangle<int> zeile;
        std::vector<float> gewichte;
        std::vector<juce::Rectangle<int>> teile;
    } faelle[] {
        { { 12, 12, 736, 26 }, { 4.0f, 1.0f }, { { 12, 12, 584, 26 }, { 602, 12, 146, 26 } } },
        { { 0, 5, 106, 10 }, { 1.0f, 1.0f, 1.0f }, { { 0, 5, 31, 10 }, { 37, 5, 32, 10 }, { 75, 5, 31, 10 } } },
        { { 0, 0, 8, 4 }, { 1.0f, 1.0f }, { { 0, 0, 1, 4 }, { 7, 0, 1, 4 } } },
        { { 0, 0, 4, 4 }, { 1.0f, 1.0f }, { { 0, 0, 0, 4 }, { 6, 0, 0, 4 } } }, // narrower than its gaps
        { { 0, 0, 30, 4 }, { 0.0f, 0.0f }, { { 0, 0, 0, 4 }, { 6, 0, 0, 4 } } },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (BibliothekAnsicht::aufteilen (f.zeile, f.gewichte), f.teile);
}

TEST (BibliothekAnsicht, LayoutVonObenUndUnten)
{
    Stand s;
    auto& a = s.bauen (760, 520);
    a.resized();
    // The margin is 12 and rows are 6 apart. From the top: 12 + 26 + 6 = 44 for the buttons, then
    // 44 + 26 + 6 = 76 for the list.
    EXPECT_EQ (a.titel.getBounds(), juce::Rectangle<int> (12, 12, 584, 26));
    EXPECT_EQ (a.schliessenKnopf.getBounds(), juce::Rectangle<int> (602, 12, 146, 26));
    EXPECT_EQ (a.ordnerKnopf.getY(), 44);
    EXPECT_EQ (a.kategorie.getRight(), 748);
    // From the bottom: the status line ends at 520 - 12 = 508, the slots end 6 above it at 480,
    // and the key help 6 above those at 448. The list takes what is left between 76 and 420.
    EXPECT_EQ (a.status.getBounds(), juce::Rectangle<int> (12, 486, 736, 22));
    EXPECT_EQ (a.plaetze[0]->getBounds(), juce::Rectangle<int> (12, 454, 142, 26));
    EXPECT_EQ (a.plaetze[4]->getRight(), 748);
    EXPECT_EQ (a.hilfe.getBounds(), juce::Rectangle<int> (12, 426, 736, 22));
    EXPECT_EQ (a.liste.getBounds(), juce::Rectangle<int> (12, 76, 736, 344));
    EXPECT_EQ (a.leer.getBounds(), a.liste.getBounds().reduced (12));

    // Too small for everything: nothing gets a negative size.
    a.setSize (60, 90);
    for (auto* k : a.getChildren())
    {
        EXPECT_GE (k->getWidth(), 0) << k->getName();
        EXPECT_GE (k->getHeight(), 0) << k->getName();
    }
}

TEST (BibliothekAnsicht, ZeileZeigtHerkunftUndWerkNurWennPlatzIst)
{
    Stand s;
    const int i = s.eintrag ("Werk/One-Shots/Glocke.wav", bell, false, true);
    // Origin and evidence are set by hand, as a scan would have found them, so that the row has a
    // text to draw.
    s.bibliothek->eintraege[(size_t) i].src = kvo::bib::herkunftOrdner;
    s.bibliothek->eintraege[(size_t) i].beleg = "Bells";
    s.eintrag ("a/Hand.wav", perc, true);
    auto& a = s.bauen();
    // Paints a single row into an empty, transparent image, so any visible pixel comes from the
    // row itself.
    const auto malen = [&a] (int zeile, int breite, bool gewaehlt) {
        juce::Image bild (juce::Image::ARGB, breite, 22, true, juce::SoftwareImageType());
        juce::Graphics g (bild);
        a.paintListBoxItem (zeile, g, breite, 22, gewaehlt);
        return bild;
    };
    // Drawn lines are smoothed: the badge's violet and the mark's ochre are told by their hue.
    const auto zaehle = [] (const juce::Image& bild, auto passt) {
        int n = 0;
        for (int y = 0; y < bild.getHeight(); ++y)
            for (int x = 0; x < bild.getWidth(); ++x)
                n += passt (bild.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    // The alpha test leaves out untouched pixels. The selection colour 0xffd9e6ef does not count
    // as violet, since its blue is just 9 above its green, nor as ochre, since its red is below
    // its blue.
    const auto violett = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getBlue() - c.getGreen() > 25; };
    const auto ocker = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() - c.getBlue() > 60; };
    const auto weit = malen (0, 600, true), eng = malen (0, 160, false);
    const juce::Rectangle<int> alles (0, 0, 600, 22);
    EXPECT_GT (fallbacktest::zaehleFarbe (weit, alles, juce::Colour (0xffd9e6ef)), 0);
    EXPECT_GT (zaehle (weit, violett), 10); // the factory badge
    // At 160 pixels the badge is left out and the space goes to the rest of the row.
    EXPECT_EQ (zaehle (eng, violett), 0);
    EXPECT_EQ (fallbacktest::zaehleFarbe (eng, alles, juce::Colour (0xffd9e6ef)), 0);
    EXPECT_GT (zaehle (malen (1, 600, false), ocker), 5); // the by-hand mark
    EXPECT_EQ (zaehle (weit, ocker), 0);
    // A row without an entry paints nothing.
    EXPECT_EQ (fallbacktest::zaehleFarbe (malen (5, 600, true), alles, juce::Colour (0xffd9e6ef)), 0);
}

TEST (BibliothekAnsicht, RandZeigtDieSchwebendeDateiUndDasMarkierteZiel)
{
    Stand s;
    auto& a = s.bauen (300, 200);
    // A strip along the left edge, away from the corners. It has 2 by 150 = 300 pixels, and more
    // than 100 of them must take the highlight colour.
    const juce::Rectangle<int> linkerRand (0, 20, 2, 150);
    auto bild = fallbacktest::eigenesBild (a);
    EXPECT_EQ (fallbacktest::zaehleFarbe (bild, linkerRand, juce::Colour (0xff7fe0c2)), 0);
    // The point (1, 1) lies on the view but on no slot, so the border of the view itself is what
    // lights up.
    a.fileDragEnter (juce::StringArray (s.audio ("x.wav").getFullPathName()), 1, 1);
    bild = fallbacktest::eigenesBild (a);
    EXPECT_GT (fallbacktest::zaehleFarbe (bild, linkerRand, juce::Colour (0xff7fe0c2)), 100);

    auto& ziel = *a.plaetze[0];
    ziel.setSize (120, 26);
    const juce::Rectangle<int> zielRand (1, 8, 2, 10);
    EXPECT_EQ (fallbacktest::zaehleFarbe (fallbacktest::eigenesBild (ziel), zielRand, juce::Colour (0xff7fe0c2)), 0);
    // Sets the mark directly, without a drag, so this checks the painting alone.
    ziel.markieren (true);
    EXPECT_GT (fallbacktest::zaehleFarbe (fallbacktest::eigenesBild (ziel), zielRand, juce::Colour (0xff7fe0c2)), 5);
}

TEST (BibliothekAnsicht, EscapeSchliesstAusListeUndSuchfeld)
{
    Stand s;
    s.eintrag ("a/Kick.wav", perc);
    auto& a = s.bauen();
    // Escape counts only without modifiers. Returning false hands the key on to others, and
    // nothing is closed.
    EXPECT_FALSE (a.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (a.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (s.geschlossen, 0);
    EXPECT_TRUE (a.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (s.geschlossen, 1);
    // Closing also stops the preview, so no sound goes on after the view is gone.
    EXPECT_EQ (s.stopps, 1);

    // The search field's own Escape arrives as a message.
    a.suche.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The text editor reports the key asynchronously, so the message loop has to run before the
    // second close can be seen.
    ASSERT_TRUE (laufeBis ([&] { return s.geschlossen == 2; }, 2000));
    EXPECT_EQ (s.stopps, 2);

    // Return in the search field selects the first row.
    a.suche.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (laufeBis ([&] { return a.liste.getSelectedRow() == 0; }, 2000));
}

TEST (BibliothekAnsicht, VerbergenStopptVorhoerenUndLoeschtMarken)
{
    Stand s;
    auto& a = s.bauen();
    a.setVisible (true);
    a.fileDragEnter (juce::StringArray (s.audio ("x.wav").getFullPathName()), a.plaetze[1]->getX() + 2, a.plaetze[1]->getY() + 2);
    // Changes the slot behind the view's back. Nothing announces it and no messages run before the
    // title is checked, so hiding the view has to read the slots again.
    s.belegung[0] = "neu.wav";
    a.setVisible (false);
    EXPECT_EQ (s.stopps, 1);
    // The timer runs only while the view is visible; showing the view again below restarts it.
    EXPECT_FALSE (a.isTimerRunning());
    EXPECT_FALSE (a.dateiUeberAnsicht);
    for (auto& p : a.plaetze)
        EXPECT_FALSE (p->ablageMarkiert);
    EXPECT_EQ (a.plaetze[0]->getTitle(), "Slot 1: neu.wav");
    a.setVisible (true);
    EXPECT_TRUE (a.isTimerRunning());
}

TEST (BibliothekAnsicht, KinderTragenIhreNamenUndTitel)
{
    Stand s;
    auto& a = s.bauen();
    // Tests and screen readers find the children by these strings: the name is the fixed
    // identifier, the title is what is read out.
    const struct
    {
        const char* name;
        const char* titel;
    } faelle[] {
        { "bibTitel", "One-shot library" }, { "bibSchliessen", "Close the library" },
        { "bibOrdner", "Add a folder of one-shots" }, { "bibNeuScannen", "Rescan all folders" },
        { "bibEntfernen", "Remove sounds or folders from the library" }, { "bibSuche", "Search the library" },
        { "bibKategorie", "Category filter" }, { "bibListe", "One-shots" }, { "bibLeer", "Why the list is empty" },
        { "bibHilfe", "Keys and slots" }, { "bibPlatz0", "Slot 1: empty" }, { "bibStatus", "Library status" },
    };
    EXPECT_EQ (a.getName(), "bibAnsicht");
    EXPECT_EQ (a.getTitle(), "One-shot library");
    for (const auto& f : faelle)
    {
        auto* k = fallbacktest::kindNamens (a, f.name);
        // Stops the test here, because the next line uses the pointer.
        ASSERT_NE (k, nullptr) << f.name;
        EXPECT_EQ (k->getTitle(), f.titel) << f.name;
    }
    EXPECT_EQ (a.liste.getExplicitFocusOrder(), 1);
    // A click on these controls leaves the keyboard focus where it was, so the arrow keys and
    // Enter go on working in the list.
    EXPECT_FALSE (a.ordnerKnopf.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (a.kategorie.getMouseClickGrabsKeyboardFocus());
    // The view has to use its own look-and-feel object, not the application's default one.
    EXPECT_EQ (&a.getLookAndFeel(), &a.aussehen);
}

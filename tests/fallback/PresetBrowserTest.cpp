// The preset browser without a window: list, filter, steps, saving, renaming and deleting through
// the dialogs' answers, the missing box, the folder search, painting and layout.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetBrowserTesthilfe.h"

#include "FallbackTesthilfe.h"
#include "support/Umgebungsvariable.h"


using namespace presettest;

namespace
{
// Taken from the browser's own constants, so a changed palette does not break the tests that
// compare status colours.
const juce::Colour gedaempft (PresetBrowser::gedaempft), fehlerFarbe (PresetBrowser::fehler),
    erfolgFarbe (PresetBrowser::erfolg);

// Picks a folder by its visible text, since the item ids depend on which folders exist. The
// synchronous notification runs the filter before this returns, so the rows can be checked at
// once. A missing item is reported as a failure, but the test goes on with the old filter.
void ordnerWaehlen (PresetBrowser& b, const juce::String& text)
{
    for (int i = 0; i < b.ordnerFilter.getNumItems(); ++i)
        if (b.ordnerFilter.getItemText (i) == text)
        {
            b.ordnerFilter.setSelectedId (b.ordnerFilter.getItemId (i), juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "no folder item " << text;
}
} // namespace

// A step goes from the anchor of a failed load if there is one, else from the current preset, and
// wraps at both ends. Without a usable starting point it takes the first row going forward and the
// last row going back.
TEST (PresetBrowser, SchritteLaufenUmUndFolgenEinemGescheitertenLaden)
{
    Stand s;
    const auto a = s.nutzer ("A.vorna"), b = s.nutzer ("B.vorna"), c = s.nutzer ("C.vorna");
    const struct
    {
        juce::File aktuell;
        int richtung;
        const char* erwartet;
    } faelle[] {
        { c, 1, "A" },        // the end wraps to the start
        { a, -1, "C" },       // the start wraps to the end
        { {}, 1, "A" },       // no current preset: first row
        { {}, -1, "C" },      // ... or last row
        { b, 1, "C" },
        { s.temp.datei ("Anderswo.vorna"), -1, "C" }, // a current preset the list lacks
    };
    for (const auto& f : faelle)
    {
        // A new browser for each case, so no selection or anchor is carried over. The current
        // preset is set after building, which means that the step has to look it up when it runs.
        auto& br = s.bauen();
        s.aktuell = f.aktuell;
        s.geladen.clear();
        br.schritt (f.richtung);
        ASSERT_EQ (s.geladen.size(), 1u) << f.aktuell.getFileName();
        EXPECT_EQ (s.geladen[0], f.erwartet) << f.aktuell.getFileName() << " " << f.richtung;
    }

    // After a failed load the next step goes on from the failed preset, not the current one.
    auto& br = s.bauen();
    s.aktuell = a;
    // Counted from zero here: the failed load and the successful one after it both notify, which
    // makes 2 at the end.
    s.nachLaden = 0;
    s.scheitern.add ("B");
    EXPECT_FALSE (br.laden (s.zeileNamens ("B")));
    EXPECT_EQ (br.schrittAnker, b.getFullPathName());
    EXPECT_EQ (br.statusFarbe, fehlerFarbe);
    EXPECT_EQ (s.meldungen.strings.getLast(), "kaputt");
    // From the anchor B the next row is C. Starting from the current preset A would load B again,
    // and the user could never step past a broken preset.
    br.schritt (1);
    EXPECT_EQ (s.geladen.back(), "C");
    // A successful load drops the anchor, so later steps follow the current preset again.
    EXPECT_TRUE (br.schrittAnker.isEmpty());
    EXPECT_EQ (s.aktuell, c);
    EXPECT_EQ (s.nachLaden, 2);
}

TEST (PresetBrowser, OhneZeilenSindDieSchritteAusUndMeldenEsUeberall)
{
    Stand s;
    auto& br = s.bauen();
    EXPECT_EQ (br.getNumRows(), 0);
    EXPECT_FALSE (br.zurueckKnopf.isEnabled());
    EXPECT_FALSE (br.weiterKnopf.isEnabled());
    br.schritt (1);
    EXPECT_TRUE (s.geladen.empty());
    EXPECT_EQ (br.status.getText(), "No presets in the list.");
    EXPECT_EQ (br.status.findColour (juce::Label::textColourId), fehlerFarbe);
    // Exactly one message: since the browser is not showing, the text goes to the owner as well as
    // to its own status label.
    EXPECT_EQ (s.meldungen, juce::StringArray ("No presets in the list."));
}

TEST (PresetBrowser, OrdnerFilterUndSuche)
{
    Stand s;
    s.nutzer ("Bass/Low.vorna");
    s.nutzer ("Bass/Deep/SUBWOOF.vorna");
    s.nutzer ("Bassline/Other.vorna");
    s.nutzer ("Keys/EP.vorna");
    s.nutzer ("Top.vorna");
    s.werk ("Bass/Werkbass.vorna");
    auto& br = s.bauen();

    // Names of user folders, with nested ones given as paths. "Top" lies in no folder and adds
    // nothing, and the factory folder "Bass" is not listed separately, as all factory presets
    // share the "Factory" item.
    EXPECT_EQ (br.ordnerNamen, juce::StringArray ({ "Bass", "Bass/Deep", "Bassline", "Keys" }));
    EXPECT_EQ (br.getNumRows(), 6);

    // A user folder shows its subfolders too, never a factory preset nor a folder that only
    // begins with the same letters.
    ordnerWaehlen (br, "Bass");
    // "Bass/Deep" matches because it begins with "Bass/"; comparing without the slash would let
    // "Bassline" in too.
    EXPECT_EQ (s.namenDerZeilen(), juce::StringArray ({ "Low", "SUBWOOF" }));
    ordnerWaehlen (br, "Factory");
    EXPECT_EQ (s.namenDerZeilen(), juce::StringArray ("Werkbass"));
    ordnerWaehlen (br, "All");

    // Case is ignored.
    br.suche.setText ("  subw ", false);
    br.suche.onTextChange();
    EXPECT_EQ (s.namenDerZeilen(), juce::StringArray ("SUBWOOF"));
    // The first number counts the whole list and the second the rows left by the filter: 6
    // presets, of which SUBWOOF alone matches.
    EXPECT_TRUE (br.status.getText().startsWith ("6 presets  -  1 shown  -  "));

    // Return loads the first row when none is selected, else the selected one.
    br.suche.setText ("", false);
    br.suche.onTextChange();
    br.suche.onReturnKey();
    ASSERT_EQ (s.geladen.size(), 1u);
    EXPECT_EQ (s.geladen.back(), br.getNameForRow (0));
    br.liste.selectRow (s.zeileNamens ("EP"));
    br.suche.onReturnKey();
    EXPECT_EQ (s.geladen.back(), "EP");

    // The chosen folder survives a rebuild; one that went away falls back to "All".
    ordnerWaehlen (br, "Keys");
    br.listeAufbauen();
    EXPECT_EQ (br.gewaehlterNutzerOrdner(), "Keys");
    // The folder is removed on disk behind the browser's back, so the rebuild finds the remembered
    // choice gone. The list must not stay filtered by a folder that no item offers.
    s.ordner.nutzer.getChildFile ("Keys").deleteRecursively();
    br.listeAufbauen();
    EXPECT_EQ (br.ordnerFilter.getSelectedId(), 1);
}

TEST (PresetBrowser, ZielAusDenEingabenDesNamensDialogs)
{
    const juce::File nutzer ("/tmp/vorna-nutzer");
    const struct
    {
        const char *name, *ordner, *erwartet;
    } faelle[] {
        { "Pad", " A \\ B / ../ C ", "A/B/C/Pad.vorna" },
        { "???", "", "Untitled.vorna" },
        { "Pad", "./../..", "Pad.vorna" },
        { "~root", "~", "~/~root.vorna" },   // never the home folder
        { "a/b", "x//y", "x/y/ab.vorna" },
    };
    // The "./" in front keeps getChildFile from taking an expected path that starts with "~" as an
    // absolute one.
    for (const auto& f : faelle)
        EXPECT_EQ (PresetBrowser::zielAusEingabe (nutzer, f.name, f.ordner), nutzer.getChildFile ("./" + juce::String (f.erwartet)))
            << f.name << " | " << f.ordner;
    // Without a user folder the result is an empty File, which nameGewaehlt turns into "No preset
    // folder connected."
    EXPECT_EQ (PresetBrowser::zielAusEingabe ({}, "Pad", ""), juce::File());
}

// nameGewaehlt is the answer of the name dialog: result (1 for OK, 0 for Cancel), name, folder,
// whether this is a rename, and the path of the preset to be renamed. Calling it directly tests
// the answer without a window.
TEST (PresetBrowser, SpeichernUnterNamenLegtImNutzerOrdnerAn)
{
    Stand s;
    s.werk ("Werkbass.vorna");
    auto& br = s.bauen();
    br.nameGewaehlt (1, " Neu ", " A \\ B / ../ C ", false, {});
    ASSERT_EQ (s.gespeichert.size(), 1u);
    EXPECT_EQ (s.gespeichert[0].ziel, s.ordner.nutzer.getChildFile ("A/B/C/Neu.vorna"));
    EXPECT_FALSE (s.gespeichert[0].ueberschreiben);
    EXPECT_EQ (s.gespeichert[0].meta.name, "Neu");
    // The category is the cleaned folder path, so the metadata agree with the place where the file
    // is stored.
    EXPECT_EQ (s.gespeichert[0].meta.category, "A/B/C");
    EXPECT_EQ (s.gespeichert[0].meta.typ, "RANDOM");
    EXPECT_EQ (br.statusFarbe, erfolgFarbe);
    // The saved preset is listed and selected.
    ASSERT_NE (br.gewaehlterEintrag(), nullptr);
    EXPECT_EQ (br.gewaehlterEintrag()->name, "Neu");

    // Cancel and an empty name change nothing.
    br.nameGewaehlt (0, "Noch", "", false, {});
    br.nameGewaehlt (1, "   ", "A", false, {});
    // Still the one save from above. The status text that follows belongs to the empty name, which
    // was tried last.
    EXPECT_EQ (s.gespeichert.size(), 1u);
    EXPECT_EQ (br.statusText, "No name given - nothing changed.");

    // A factory preset is never the target of a save.
    EXPECT_FALSE (br.speichern (s.ordner.werk.getChildFile ("Werkbass.vorna"), true));
    EXPECT_EQ (br.statusText, "Factory presets are never overwritten - use \"Save as...\".");
    EXPECT_EQ (s.gespeichert.size(), 1u);
}

TEST (PresetBrowser, SpeichernUeberschreibtNurEinEigenesAktuellesPreset)
{
    Stand s;
    const auto eigen = s.nutzer ("Keys/EP.vorna");
    s.aktuell = eigen;
    auto& br = s.bauen();
    br.speichernKlick();
    ASSERT_EQ (s.gespeichert.size(), 1u);
    EXPECT_EQ (s.gespeichert[0].ziel, eigen);
    EXPECT_TRUE (s.gespeichert[0].ueberschreiben);
    // The category comes from where the file lies below the user folder, here "Keys" for
    // "Keys/EP.vorna".
    EXPECT_EQ (s.gespeichert[0].meta.category, "Keys");
    // Not showing: the editor hears the save report itself.
    EXPECT_EQ (s.meldungen.strings.getLast(), s.speicherAntwort.text());
}

// These one-shots exist but lie outside the library, so the save succeeds and the box gives a
// warning. The search button appears with the box but stays disabled, because no one-shot is
// missing that could be searched for.
TEST (PresetBrowser, EinsShotsAusserhalbDerBibliothekFuellenDenFehlKasten)
{
    Stand s;
    s.speicherAntwort.ausserhalb = 2;
    s.speicherAntwort.ausserhalbNamen = { "Kick.wav", "Snare.wav" };
    auto& br = s.bauen();
    ASSERT_TRUE (br.speichern (s.ordner.nutzer.getChildFile ("X.vorna"), false));
    EXPECT_EQ (br.fehlText, "2 one-shot(s) outside the library (Kick.wav, Snare.wav) are stored with an absolute "
                            "path.\nThis preset will not find them on another computer. Add their folder to the "
                            "library, then save again.");
    EXPECT_TRUE (br.fehlKasten.isVisible());
    EXPECT_TRUE (br.samplesSuchenKnopf.isVisible());
    EXPECT_FALSE (br.samplesSuchenKnopf.isEnabled());

    // A plain save clears it again.
    s.speicherAntwort.ausserhalb = 0;
    ASSERT_TRUE (br.speichern (s.ordner.nutzer.getChildFile ("X.vorna"), true));
    EXPECT_TRUE (br.fehlText.isEmpty());
    EXPECT_FALSE (br.fehlKasten.isVisible());
    // The box gives its space back: an empty area leaves the list its full height again.
    EXPECT_TRUE (br.fehlBereich.isEmpty());
}

TEST (PresetBrowser, UmbenennenUndWerkPresets)
{
    Stand s;
    const auto alt = s.nutzer ("Bass/Low.vorna");
    // The audio folder carries the preset's full file name plus "-audio" and lies beside it, so a
    // rename has to move both under matching names.
    s.preset (s.ordner.nutzer, "Bass/Low.vorna-audio/gewaehlt_E001.flac", "ton");
    s.werk ("Werkbass.vorna");
    s.aktuell = alt;
    auto& br = s.bauen();

    // Same name and same folder: nothing is moved, and the muted colour marks this as a notice,
    // not an error.
    br.nameGewaehlt (1, "Low", "Bass", true, alt.getFullPathName());
    EXPECT_EQ (br.statusText, "Name unchanged.");
    EXPECT_EQ (br.statusFarbe, gedaempft);

    // Name and folder change together. The folder "Sub" does not exist yet, so the rename has to
    // create it.
    br.nameGewaehlt (1, "Tief", "Sub", true, alt.getFullPathName());
    const auto neu = s.ordner.nutzer.getChildFile ("Sub/Tief.vorna");
    EXPECT_EQ (br.statusText, "Renamed to \"Tief\".");
    EXPECT_TRUE (neu.existsAsFile());
    EXPECT_TRUE (neu.getSiblingFile ("Tief.vorna-audio/gewaehlt_E001.flac").existsAsFile());
    EXPECT_FALSE (alt.exists());
    // The current preset follows the move; otherwise the next save would write to the old path.
    EXPECT_EQ (s.aktuell, neu);
    ASSERT_NE (br.gewaehlterEintrag(), nullptr);
    EXPECT_EQ (br.gewaehlterEintrag()->pfad, neu.getFullPathName());

    // Factory presets are refused before any dialog opens.
    br.liste.selectRow (s.zeileNamens ("Werkbass"));
    EXPECT_FALSE (br.umbenennenKnopf.isEnabled());
    EXPECT_FALSE (br.loeschenKnopf.isEnabled());
    // Called directly, past the disabled buttons, so the methods must refuse by themselves.
    br.umbenennen (true);
    EXPECT_EQ (br.statusText, "Factory presets cannot be renamed - \"Save as...\" makes your own copy.");
    br.loeschen();
    EXPECT_EQ (br.statusText, "Factory presets cannot be deleted.");
    // The answer to the delete question checks once more, since it is given a path and not the
    // selected row.
    br.loeschenBestaetigt (s.ordner.werk.getChildFile ("Werkbass.vorna").getFullPathName());
    EXPECT_EQ (br.statusText, "Not deleted: Factory presets cannot be deleted.");
    EXPECT_TRUE (s.ordner.werk.getChildFile ("Werkbass.vorna").existsAsFile());
}

TEST (PresetBrowser, LoeschenLegtPresetUndAudioInDenPapierkorb)
{
    Stand s;
    // A home without a recycle bin yet.
    const auto heim = s.temp.datei ("heim");
    ASSERT_TRUE (heim.createDirectory());
    // Set before the deletion, so that the bin is created inside the temp folder, where the checks
    // below can look into it.
    const Umgebungsvariable home ("HOME", heim.getFullPathName().toRawUTF8());

    const auto datei = s.nutzer ("Pad.vorna");
    // The path of the audio file is made first and its parent taken, which gives the folder
    // "Pad.vorna-audio" as a whole.
    const auto audio = s.preset (s.ordner.nutzer, "Pad.vorna-audio/gewaehlt_E001.flac", "ton").getParentDirectory();
    s.nutzer ("Bleibt.vorna");
    s.aktuell = datei;
    auto& br = s.bauen();

    br.loeschenBestaetigt (datei.getFullPathName());
    EXPECT_EQ (br.statusText, "\"Pad\" moved to the recycle bin.");
    EXPECT_EQ (br.statusFarbe, erfolgFarbe);
    EXPECT_FALSE (datei.exists());
    EXPECT_FALSE (audio.exists());
    const auto korb = heim.getChildFile (".local/share/Trash/files");
    EXPECT_EQ (korb.getChildFile ("Pad.vorna").loadFileAsString(), "preset");
    EXPECT_TRUE (korb.getChildFile ("Pad.vorna-audio/gewaehlt_E001.flac").existsAsFile());
    // The deleted preset was the current one, so the current preset is cleared and no later save
    // can aim at the lost file.
    EXPECT_EQ (s.aktuell, juce::File());
    EXPECT_EQ (s.namenDerZeilen(), juce::StringArray ("Bleibt"));

    // The same answer a second time finds no file. This must end in a message, as a preset can
    // vanish while the question is open.
    br.loeschenBestaetigt (datei.getFullPathName());
    EXPECT_EQ (br.statusText, "Not deleted: Preset not found.");
}

// A load with missing one-shots still returns true, as the preset itself was loaded; just the
// colour and the report show the problem. The box takes its height from the number of lines and
// the list gives up the space.
TEST (PresetBrowser, FehlendeOneShotsImKastenUndSeineHoehe)
{
    Stand s;
    for (int i = 1; i <= 5; ++i)
        s.ladeAntwort.fehlendeOneShots.push_back (fehlt (i, "S" + juce::String (i) + ".wav", "/weg/S.wav"));
    s.nutzer ("Pad.vorna");
    auto& br = s.bauen (760, 600);
    ASSERT_TRUE (br.laden (0));
    EXPECT_EQ (br.statusFarbe, fehlerFarbe);
    EXPECT_EQ (s.meldungen.strings.getLast(), "5 one-shot(s) MISSING");
    // One line for each missing one-shot. The text keeps all five, although the height of the box
    // is limited to four.
    EXPECT_EQ (juce::StringArray::fromLines (br.fehlText).size(), 5);
    // Four lines at most: 4 x 22 + 22.
    EXPECT_EQ (br.fehlBereich.getHeight(), 110);
    // Counted from the bottom: margin 12, status 22, gap 6, buttons 26, gap 6. That puts the lower
    // edge at 528, the upper edge at 418 and the end of the list at 412.
    EXPECT_EQ (br.fehlBereich.getBottom(), br.getHeight() - 12 - 22 - 6 - 26 - 6);
    EXPECT_EQ (br.liste.getBottom(), br.fehlBereich.getY() - 6);
    EXPECT_TRUE (br.samplesSuchenKnopf.isVisible());
    EXPECT_TRUE (br.samplesSuchenKnopf.isEnabled());
    EXPECT_EQ (br.samplesSuchenKnopf.getHeight(), 26);

    // Short of room it takes at most half of what is left.
    br.setSize (760, 220);
    // 72 px remain between the tools and the buttons, so the box gets 36 instead of 110 and the
    // list keeps the rest.
    EXPECT_EQ (br.fehlBereich.getHeight(), (220 - 76 - 12 - 22 - 6 - 26 - 6) / 2);

    // A clean load hides it.
    s.ladeAntwort.fehlendeOneShots.clear();
    ASSERT_TRUE (br.laden (0));
    EXPECT_TRUE (br.fehlBereich.isEmpty());
    EXPECT_FALSE (br.samplesSuchenKnopf.isVisible());
    EXPECT_EQ (br.statusFarbe, erfolgFarbe);
    EXPECT_EQ (s.meldungen.strings.getLast(), "");
}

// The files are matched by name anywhere below the chosen folder: S2.wav lies at its top and
// S5.wav in a subfolder, while the other three stay missing.
TEST (PresetBrowser, GefundeneOrdnerVerknuepfenUndZeigenDenNeuenBericht)
{
    Stand s;
    for (int i = 1; i <= 5; ++i)
        s.ladeAntwort.fehlendeOneShots.push_back (fehlt (i, "S" + juce::String (i) + ".wav"));
    s.nutzer ("Pad.vorna");
    s.preset (s.temp.datei ("Gefunden"), "S2.wav", "x");
    s.preset (s.temp.datei ("Gefunden"), "tief/S5.wav", "x");
    auto& br = s.bauen();
    ASSERT_TRUE (br.laden (0));
    // Loading has already notified, so the checks below compare with this count.
    const int vorher = s.nachLaden;

    br.ordnerGewaehlt (s.temp.datei ("Gefunden"));
    // Positions counted from 0 in the list of missing ones: S2 is at 1 and S5 at 4.
    EXPECT_EQ (s.verknuepft, (std::vector<std::pair<int, juce::String>> { { 1, "S2.wav" }, { 4, "S5.wav" } }));
    EXPECT_EQ (br.statusText, "2 one-shot(s) relinked - save the preset to keep it.  |  " + s.letzter.text());
    EXPECT_EQ (br.statusFarbe, fehlerFarbe); // three still missing
    EXPECT_EQ (juce::StringArray::fromLines (br.fehlText).size(), 3);
    // One notification for the whole search, not one for each linked file.
    EXPECT_EQ (s.nachLaden, vorher + 1);

    // A chooser that returns nothing does nothing.
    br.ordnerGewaehlt (juce::File());
    EXPECT_EQ (s.nachLaden, vorher + 1);
}

// An unconnected function must lead to a text in the error colour, never to a call of the empty
// function, which would throw.
TEST (PresetBrowser, OhneAnschluesseKlareTexte)
{
    Stand s;
    auto& br = s.bauen (PresetBrowser::Anschluesse {});
    EXPECT_EQ (br.getNumRows(), 0);
    EXPECT_FALSE (br.speichernKnopf.isEnabled());
    EXPECT_TRUE (br.status.getText().startsWith ("0 presets  -  0 shown  -  "));

    const struct
    {
        std::function<void()> tun;
        const char* erwartet;
    } faelle[] {
        { [&] { br.speichern (s.temp.datei ("X.vorna"), false); }, "Saving is not connected." },
        { [&] { br.nameGewaehlt (1, "X", "", false, {}); }, "No preset folder connected." },
        { [&] { br.ordnerZeigen(); }, "No preset folder connected." },
        { [&] { br.schritt (1); }, "No presets in the list." },
    };
    for (const auto& f : faelle)
    {
        // Cleared before each case, so a text left by the case before can't pass for a new one.
        br.statusText.clear();
        f.tun();
        EXPECT_EQ (br.statusText, f.erwartet);
        EXPECT_EQ (br.statusFarbe, fehlerFarbe);
    }

    // Only the load connection missing.
    auto a = s.anschluesse();
    a.laden = nullptr;
    s.nutzer ("Pad.vorna");
    auto& mitListe = s.bauen (std::move (a));
    mitListe.liste.selectRow (0);
    // A row is selected, so the missing connection alone keeps the button disabled.
    EXPECT_FALSE (mitListe.ladenKnopf.isEnabled());
    EXPECT_FALSE (mitListe.laden (0));
    EXPECT_EQ (mitListe.statusText, "Loading is not connected.");
    // The row is beyond the end of the list, and the load is refused as well.
    EXPECT_FALSE (mitListe.laden (5));
    // Without the relink connection the search is offered but not allowed.
    EXPECT_TRUE (mitListe.samplesSuchenKnopf.getName() == "presetSamplesSuchen");
}

TEST (PresetBrowser, OrdnerZeigenLegtAnUndMeldetEinScheitern)
{
    Stand s;
    // Neither "Neu" nor "Presets" exists, so the whole path has to be created before it can be
    // opened.
    s.ordner.nutzer = s.temp.datei ("Neu/Presets");
    auto& br = s.bauen();
    br.ordnerZeigen();
    EXPECT_TRUE (s.ordner.nutzer.isDirectory());
    EXPECT_EQ (s.geoeffnet, juce::StringArray (s.ordner.nutzer.getFullPathName()));
    EXPECT_TRUE (br.statusText.isEmpty());

    s.oeffnenGelingt = false;
    br.ordnerZeigen();
    EXPECT_EQ (br.statusText, "Cannot open " + s.ordner.nutzer.getFullPathName());

    // A file where the folder should be.
    s.ordner.nutzer = s.nutzer ("Datei");
    br.ordnerZeigen();
    EXPECT_EQ (br.statusText, "Cannot create " + s.ordner.nutzer.getFullPathName());
}

TEST (PresetBrowser, ZeilenZeigenAktuellesPresetUndWerkAbzeichen)
{
    Stand s;
    s.nutzer ("Eigen.vorna");
    s.aktuell = s.nutzer ("Aktuell.vorna");
    s.werk ("Pads/Werk.vorna");
    auto& br = s.bauen();
    const int breite = 500, hoehe = 22;
    // Paints a single row into a transparent image kept in memory, so its pixels can be counted
    // without a window.
    const auto zeileMalen = [&] (int zeile, bool gewaehlt) {
        juce::Image bild (juce::Image::ARGB, breite, hoehe, true, juce::SoftwareImageType());
        juce::Graphics g (bild);
        br.paintListBoxItem (zeile, g, breite, hoehe, gewaehlt);
        return bild;
    };
    const juce::Colour akzent (PresetBrowser::akzent), abzeichen (PresetBrowser::werkAbzeichen),
        auswahl (PresetBrowser::auswahl);
    const auto balken = juce::Rectangle<int> (0, 0, 3, hoehe);

    const auto aktuell = zeileMalen (s.zeileNamens ("Aktuell"), false);
    // The accent bar fills the 3 px at the left edge over the full height: 3 x 22 = 66 pixels.
    EXPECT_EQ (fallbacktest::zaehleFarbe (aktuell, balken, akzent), 3 * hoehe);
    const auto eigen = zeileMalen (s.zeileNamens ("Eigen"), true);
    // Selected but not current: the selection colour must not bring the accent bar with it.
    EXPECT_EQ (fallbacktest::zaehleFarbe (eigen, balken, akzent), 0);
    // More than half of the row is enough, as the text covers part of the background.
    EXPECT_GT (fallbacktest::zaehleFarbe (eigen, { 0, 0, breite, hoehe }, auswahl), breite * hoehe / 2);
    EXPECT_EQ (fallbacktest::zaehleFarbe (eigen, { 0, 0, breite, hoehe }, abzeichen), 0);

    // The badge at the right end of the folder column; the folder text left of it.
    const auto werk = zeileMalen (s.zeileNamens ("Werk"), false);
    // The column ends 6 px before the edge, at 494, so the badge is looked for between 434 and
    // 494. A low minimum count allows for its thin, smoothed shapes.
    const int spalteRechts = breite - 6;
    EXPECT_GT (fallbacktest::zaehleFarbe (werk, { spalteRechts - 60, 0, 60, hoehe }, abzeichen), 20);
    EXPECT_EQ (fallbacktest::zaehleFarbe (werk, { 0, 0, breite / 2, hoehe }, abzeichen), 0);
    EXPECT_EQ (br.getTooltipForRow (s.zeileNamens ("Werk")), s.ordner.werk.getChildFile ("Pads/Werk.vorna").getFullPathName());

    // Rows outside the list paint nothing and have no name.
    const auto leer = zeileMalen (99, true);
    EXPECT_EQ (fallbacktest::zaehleFarbe (leer, { 0, 0, breite, hoehe }, auswahl), 0);
    EXPECT_EQ (br.getNameForRow (-1), "");
}

// Margins are 12 px, gaps 6 px and the header and tool rows 26 px high, so the tools start at 12 +
// 26 + 6 = 44 and the list at 44 + 26 + 6 = 76.
TEST (PresetBrowser, LayoutDerZeilen)
{
    Stand s;
    auto& br = s.bauen (760, 500);
    // a = 736: the close button a / 6 at the right of the header.
    EXPECT_EQ (br.schliessenKnopf.getBounds(), juce::Rectangle<int> (12 + 736 - 122, 12, 122, 26));
    // Tools: 736 - 36 = 700 shared by 10 weights: 42, 42, 84, 210, 140, 84, and the rest 98.
    const int breiten[] { 42, 42, 84, 210, 140, 84, 98 };
    juce::Component* teile[] { &br.zurueckKnopf, &br.weiterKnopf, &br.ladenKnopf, &br.suche,
                               &br.ordnerFilter, &br.neuEinlesenKnopf, &br.ordnerZeigenKnopf };
    int x = 12;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (teile[i]->getBounds(), juce::Rectangle<int> (x, 44, breiten[i], 26)) << i;
        x += breiten[i] + 6;
    }
    EXPECT_EQ (br.liste.getY(), 76);
    EXPECT_EQ (br.status.getBounds(), juce::Rectangle<int> (12, 500 - 12 - 22, 736, 22));
    EXPECT_EQ (br.loeschenKnopf.getRight(), 748);
    // With no missing box the list reaches down to the gap above the buttons, at 428.
    EXPECT_EQ (br.liste.getBottom(), 500 - 12 - 22 - 6 - 26 - 6);

    // Escape closes; other keys pass on.
    EXPECT_TRUE (br.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Returning false leaves the key to others, so typing is not swallowed by the browser.
    EXPECT_FALSE (br.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (s.geschlossen, 1);
}

TEST (PresetBrowser, GrundUndFehlKastenGemalt)
{
    Stand s;
    s.ladeAntwort.fehlendeOneShots.push_back (fehlt (1, "Kick.wav"));
    s.nutzer ("Pad.vorna");
    auto& br = s.bauen (600, 500);
    const juce::Colour grund (PresetBrowser::grund);
    auto bild = fallbacktest::eigenesBild (br);
    EXPECT_EQ (bild.getPixelAt (300, 250).getARGB(), grund.getARGB());

    ASSERT_TRUE (br.laden (0));
    bild = fallbacktest::eigenesBild (br);
    // The box has an area once something is missing, so its centre is taken after the load, along
    // with a new image.
    const auto mitte = br.fehlBereich.getCentre();
    // The error colour at alpha 0x1a over the ground (the renderer rounds its own way).
    const auto ist = bild.getPixelAt (mitte.x, mitte.y);
    const auto soll = grund.overlaidWith (fehlerFarbe.withAlpha ((juce::uint8) 0x1a));
    // The tint is weak, about a tenth of the error colour. This check makes sure that the
    // tolerance of 2 below can't accept an unpainted box.
    EXPECT_NE (ist.getARGB(), grund.getARGB());
    EXPECT_NEAR (ist.getRed(), soll.getRed(), 2);
    EXPECT_NEAR (ist.getGreen(), soll.getGreen(), 2);
    EXPECT_NEAR (ist.getBlue(), soll.getBlue(), 2);
    // 3 px above the box lies in the 6 px gap below the list, where the plain ground must show:
    // the tint ends at the edge of the box.
    EXPECT_EQ (bild.getPixelAt (mitte.x, br.fehlBereich.getY() - 3).getARGB(), grund.getARGB());
}

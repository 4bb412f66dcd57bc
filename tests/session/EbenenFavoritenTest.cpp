// The level favourites file: keys as text, what a reader keeps, the written form, and the marks
// the processor keeps with its copy of the user-level index.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"
#include "processor/EbenenPlaetzeEinblick.h"

#include "content/PoolTesthilfe.h"
#include "session/EbenenFavoriten.h"
#include "support/ErsatzWurzel.h"

namespace
{
using namespace kvo::ebenen;
using testhilfe::ebene;
using testhilfe::legePoolPreset;

// Checks how favourite levels, each known by a 32-bit key, get from memory to an XML file and
// back. The first three tests call the free functions on temporary files; the later ones go
// through a processor. There the presets are laid down first, ebenenFavoritenLaden then fills the
// index and the marks, and bibliothekFavorit changes a mark and rewrites the file, which is parsed
// again for comparison. Marks hang on keys, while the calls take positions in the index, and a
// position holds only until the folder is scanned again.
TEST (EbenenFavoritenDatei, SchluesselAlsText)
{
    const struct
    {
        // Unsigned in the table, int in the functions: 0x80000001 turns into -2147483647 on the
        // cast, and its text must still be the eight hex digits without a sign.
        std::uint32_t schluessel;
        const char* text;
    } faelle[] {
        { 0x0000abcdu, "abcd" },
        { 0x80000001u, "80000001" },
        { 0xffffffffu, "ffffffff" },
        { 0x1u, "1" },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.text);
        EXPECT_EQ (pruefText ((int) f.schluessel), f.text);
        EXPECT_EQ ((std::uint32_t) pruefWert (f.text), f.schluessel);
        // Writing gives lower case, reading takes both: "ABCD" must lead to the same 0xabcd as
        // "abcd".
        EXPECT_EQ ((std::uint32_t) pruefWert (juce::String (f.text).toUpperCase()), f.schluessel);
    }
    // Zero doubles as the answer for unreadable text, so it can never be a key itself and "0"
    // belongs in this list. "123456789" has nine digits where 32 bits hold eight, and "12zz" must
    // not pass as 0x12.
    for (const char* schlecht : { "", "0", "00000000", "123456789", "12zz", "0x12", "-1", "1 2" })
        EXPECT_EQ (pruefWert (schlecht), 0) << schlecht;
}

TEST (EbenenFavoritenDatei, WasDerLeserBehaelt)
{
    // Apart from the last case the outcome is an empty list, not a partial one: the cut-off file
    // has a complete F element with a good key before it ends, and the one with a DTD spells a
    // good key through an entity.
    const struct
    {
        const char* was;
        const char* inhalt; // nullptr: no file; "/": a folder in its place
        // Keys in file order. In the last case "ABCD" and the closing "abcd" fold into the first
        // 0xabcd, the zero, the missing and the "zz" key drop out, and X is no F element, so eight
        // elements leave two keys.
        std::vector<std::uint32_t> erwartet;
    } faelle[] {
        { "keine Datei", nullptr, {} },
        { "ein Ordner", "/", {} },
        { "fremde Wurzel", "<VORNABIBLIOTHEK version=\"1\"><F pruef=\"abcd\"/></VORNABIBLIOTHEK>", {} },
        { "kein XML", "F pruef=abcd", {} },
        { "abgeschnitten", "<VORNAEBENENFAVORITEN version=\"1\"><F pruef=\"abcd\"/>", {} },
        { "mit DTD",
          "<!DOCTYPE x [<!ENTITY a \"abcd\">]><VORNAEBENENFAVORITEN><F pruef=\"&a;\"/></VORNAEBENENFAVORITEN>", {} },
        { "doppelt, null, fehlend, kaputt",
          "<VORNAEBENENFAVORITEN version=\"1\"><F pruef=\"abcd\"/><F pruef=\"0\"/><F/><F pruef=\"ABCD\"/>"
          "<F pruef=\"zz\"/><X pruef=\"12\"/><F pruef=\"ffffffff\" ebene=\"3\"/><F pruef=\"abcd\"/></VORNAEBENENFAVORITEN>",
          { 0xabcdu, 0xffffffffu } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        testhilfe::TempOrdner temp;
        const auto datei = temp.datei ("Ebenen-Favoriten.xml");
        if (f.inhalt != nullptr && juce::String (f.inhalt) == "/")
        {
            ASSERT_TRUE (datei.createDirectory());
        }
        else if (f.inhalt != nullptr)
        {
            ASSERT_TRUE (datei.replaceWithText (f.inhalt));
        }
        // The reader gives int, so ffffffff arrives as -1; the cast back makes it comparable with
        // the table.
        std::vector<std::uint32_t> gelesen;
        for (const int k : favoritenLesen (datei))
            gelesen.push_back ((std::uint32_t) k);
        EXPECT_EQ (gelesen, f.erwartet);
    }
}

// The key list and the level list are in different orders and the first key has no level at all,
// so level and preset can only be right when they are looked up by key and not by position.
TEST (EbenenFavoritenDatei, GeschriebeneForm)
{
    testhilfe::TempOrdner temp;
    const auto datei = temp.datei ("Einstellungen").getChildFile ("Ebenen-Favoriten.xml");
    std::vector<kvo::preset::NutzerEbene> ebenen (3);
    ebenen[0].checksum = 0x1234;
    ebenen[0].level = 7;
    ebenen[0].preset = "Meins";
    ebenen[1].checksum = 0x1234; // the first entry with the key names it
    ebenen[1].level = 9;
    ebenen[1].preset = "Anderes";
    ebenen[2].checksum = 0x80000001u;
    ebenen[2].level = 4;
    const std::vector<int> schluessel { 0xabcd, (int) 0x80000001u, 0x1234 };

    ASSERT_TRUE (favoritenSchreiben (datei, schluessel, ebenen)) << "the missing folder is made";
    const auto text = datei.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    // Once each CRLF pair is taken out, a line feed that is left had no carriage return. A text
    // without any line break would pass this too, hence the next check.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "CRLF only";
    EXPECT_TRUE (text.contains ("\r\n"));
    juce::StringArray zeilen;
    zeilen.addLines (text);
    for (const auto& z : zeilen)
        EXPECT_LE (z.length(), 60) << z;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VORNAEBENENFAVORITEN"));
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    ASSERT_EQ (xml->getNumChildElements(), 3);
    const auto* f0 = xml->getChildElement (0);
    EXPECT_EQ (f0->getStringAttribute ("pruef"), "abcd");
    EXPECT_FALSE (f0->hasAttribute ("ebene")) << "no level with that key";
    EXPECT_FALSE (f0->hasAttribute ("preset"));
    const auto* f1 = xml->getChildElement (1);
    EXPECT_EQ (f1->getStringAttribute ("pruef"), "80000001");
    EXPECT_EQ (f1->getStringAttribute ("ebene"), "4");
    EXPECT_FALSE (f1->hasAttribute ("preset")) << "no preset text";
    const auto* f2 = xml->getChildElement (2);
    EXPECT_EQ (f2->getStringAttribute ("ebene"), "7");
    EXPECT_EQ (f2->getStringAttribute ("preset"), "Meins");

    // The reader takes the keys alone, so the added level and preset attributes do not disturb the
    // round trip; order and the negative int for 80000001 come back unchanged.
    EXPECT_EQ (favoritenLesen (datei), schluessel);
    EXPECT_TRUE (temp.datei ("Einstellungen").findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty())
        << "no temporary file left";
}

// Two user presets of two levels each, under a root of the test's own.
struct Bibliothek
{
    // The presets must be on disk before ebenenFavoritenLaden, which builds the index from the
    // folder. The index then has three levels: Alpha 2, Alpha 3 and Beta 5.
    Bibliothek()
    {
        const auto ordner = kvo::preset::presetOrdner().nutzer;
        a = legePoolPreset (ordner, { "Alpha", "2026-12-01", { ebene ("gewaehlt", 2, 11), ebene ("favorit", 3, 12) } });
        b = legePoolPreset (ordner, { "Beta", "2026-12-01", { ebene ("gewaehlt", 5, 21) } });
        p.ebenenPlaetze().ebenenFavoritenLaden();
    }

    // The "F" elements of the file as "pruef:ebene:preset"; "-" without a file.
    juce::String datei() const
    {
        const auto f = kvo::preset::ebenenFavoritenDatei();
        if (! f.existsAsFile())
            return "-";
        const auto xml = juce::parseXML (f);
        juce::StringArray teile;
        // A missing attribute reads as an empty string, so an element with the key alone still
        // gives both colons.
        for (const auto* e : xml->getChildWithTagNameIterator ("F"))
            teile.add (e->getStringAttribute ("pruef") + ":" + e->getStringAttribute ("ebene") + ":"
                       + e->getStringAttribute ("preset"));
        return teile.joinIntoString (" ");
    }

    // Looks the level up by name and number, so no test depends on the scan order. An unknown pair
    // is recorded as a failure but does not stop the test, which gets -1. Ask again after each new
    // scan.
    int index (const juce::String& preset, int level) const
    {
        for (size_t i = 0; i < EbenenPlaetzeEinblick::nutzerEbenen (p).size(); ++i)
            if (EbenenPlaetzeEinblick::nutzerEbenen (p)[i].preset == preset && EbenenPlaetzeEinblick::nutzerEbenen (p)[i].level == level)
                return (int) i;
        ADD_FAILURE() << preset << " " << level;
        return -1;
    }

    juce::String pruef (int i) const { return pruefText (EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i].schluessel()); }

    // Declared ahead of the processor, so it is constructed before p and destroyed after it.
    ErsatzWurzel wurzel;
    juce::File a, b;
    TesselAudioProcessor p;
};

TEST (BibliothekFavoriten, MarkierenSchreibtNurAenderungen)
{
    Bibliothek bib;
    auto& p = bib.p;
    ASSERT_EQ (EbenenPlaetzeEinblick::nutzerEbenen (p).size(), 3u);
    EXPECT_TRUE (EbenenPlaetzeEinblick::favoritenGeladen (p));
    const int a3 = bib.index ("Alpha", 3), b5 = bib.index ("Beta", 5);

    ASSERT_TRUE (p.ebenenPlaetze().bibliothekFavorit (a3, true));
    EXPECT_EQ (bib.datei(), bib.pruef (a3) + ":3:Alpha");
    EXPECT_TRUE (p.ebenenPlaetze().bibliothekIstFavorit (EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) a3]));
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekIstFavorit (EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) b5]));

    // Nothing to change writes nothing: the file, once gone, stays gone.
    ASSERT_TRUE (kvo::preset::ebenenFavoritenDatei().deleteFile());
    // The return value tells that the mark is as asked, not that something was written.
    EXPECT_TRUE (p.ebenenPlaetze().bibliothekFavorit (a3, true));
    EXPECT_TRUE (p.ebenenPlaetze().bibliothekFavorit (b5, false));
    EXPECT_EQ (bib.datei(), "-");

    ASSERT_TRUE (p.ebenenPlaetze().bibliothekFavorit (b5, true));
    // The element for a3 is back although its file was deleted: the whole list in memory is
    // written each time, with the new mark at the end.
    EXPECT_EQ (bib.datei(), bib.pruef (a3) + ":3:Alpha " + bib.pruef (b5) + ":5:Beta");
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekFavorit (a3, false));
    EXPECT_EQ (bib.datei(), bib.pruef (b5) + ":5:Beta");

    // Three levels allow positions 0 to 2, so 3 is the first one past the end.
    for (const int falsch : { -1, 3, 99 })
        EXPECT_FALSE (p.ebenenPlaetze().bibliothekFavorit (falsch, true)) << falsch;
    // Checksum 0 gives the level a key that cannot be told from unreadable text, so it must be
    // refused as a favourite.
    EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) a3].checksum = 0;
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekFavorit (a3, true)) << "a level without key";
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekIstFavorit (EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) a3]));
    EXPECT_EQ (bib.datei(), bib.pruef (b5) + ":5:Beta");
}

// A favourite whose preset is gone keeps its element, without level and preset.
TEST (BibliothekFavoriten, GeloeschtesPresetBleibtOhneAngaben)
{
    Bibliothek bib;
    auto& p = bib.p;
    // The key text is taken now, because after the deletion and the new scan Beta has no position
    // left to ask for.
    const auto b5 = bib.pruef (bib.index ("Beta", 5));
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekFavorit (bib.index ("Beta", 5), true));
    ASSERT_TRUE (bib.b.deleteFile());
    p.ebenenPlaetze().ebenenFavoritenLaden();
    ASSERT_EQ (EbenenPlaetzeEinblick::nutzerEbenen (p).size(), 2u) << "the index was scanned again";
    // Marking another level writes the file against the new index, in which the key of Beta finds
    // no entry.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekFavorit (bib.index ("Alpha", 2), true));
    EXPECT_EQ (bib.datei(), b5 + ":: " + bib.pruef (bib.index ("Alpha", 2)) + ":2:Alpha");
    EXPECT_EQ (EbenenPlaetzeEinblick::bibliothekFavoriten (p).size(), 2u);
}

// The file is read on the first library request only; a foreign file gives an empty list.
TEST (BibliothekFavoriten, DateiNurBeimErstenMalGelesen)
{
    // Not built on Bibliothek, whose constructor already loads: here the file has to be in place
    // before the first load.
    ErsatzWurzel wurzel;
    const auto datei = kvo::preset::ebenenFavoritenDatei();
    kvo::preset::ordnerAnlegen (datei.getParentDirectory());
    ASSERT_TRUE (datei.replaceWithText ("<VORNAEBENENFAVORITEN version=\"1\"><F pruef=\"beef\"/></VORNAEBENENFAVORITEN>"));
    TesselAudioProcessor p;
    EXPECT_FALSE (EbenenPlaetzeEinblick::favoritenGeladen (p));
    p.ebenenPlaetze().ebenenFavoritenLaden();
    EXPECT_EQ (EbenenPlaetzeEinblick::bibliothekFavoriten (p), std::vector<int> { 0xbeef });
    // The file changes behind the processor's back. The second load must still show 0xbeef, since
    // the list in memory counts from then on.
    ASSERT_TRUE (datei.replaceWithText ("<VORNAEBENENFAVORITEN version=\"1\"><F pruef=\"cafe\"/></VORNAEBENENFAVORITEN>"));
    p.ebenenPlaetze().ebenenFavoritenLaden();
    EXPECT_EQ (EbenenPlaetzeEinblick::bibliothekFavoriten (p), std::vector<int> { 0xbeef });

    ASSERT_TRUE (datei.replaceWithText ("<ANDERS><F pruef=\"cafe\"/></ANDERS>"));
    // Reads the file regardless of the earlier load and replaces the list, so 0xbeef must go even
    // though the new content gives no key.
    p.ebenenPlaetze().ebenenFavoritenLesen();
    EXPECT_TRUE (EbenenPlaetzeEinblick::bibliothekFavoriten (p).empty());
}
} // namespace

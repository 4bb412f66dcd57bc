// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "processor/PluginProcessor.h"
#include "support/Zeitgrenze.h"

#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace
{
using namespace kvo::bib;

// Every test works in its own temporary folder; nothing touches the home.
class OneShotBibliothekTest : public testing::Test
{
protected:
    // Only the root folder is made. datei and werk are just paths, so a test starts without a
    // library file and without factory sounds until it creates them.
    void SetUp() override
    {
        wurzel = juce::File::createTempFile ("_bibliothek");
        ASSERT_TRUE (wurzel.createDirectory());
        datei = wurzel.getChildFile ("Einstellungen/Bibliothek.xml");
        werk = wurzel.getChildFile ("Werk/One-Shots");
    }

    void TearDown() override { wurzel.deleteRecursively(); }

    // An audio file for the library: nothing here opens it, so any bytes will do.
    juce::File audio (const juce::String& relativ) const
    {
        const auto f = wurzel.getChildFile (relativ);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    }

    std::vector<juce::File> kaputte() const
    {
        std::vector<juce::File> k;
        // Looks beside the library file and not in subfolders. The order is whatever the file
        // system gives, so callers either expect a single file or sort the contents.
        for (const auto& e : juce::RangedDirectoryIterator (datei.getParentDirectory(), false, "Bibliothek.kaputt-*"))
            k.push_back (e.getFile());
        return k;
    }

    juce::File wurzel, datei, werk;
};

// Folders are tried first, from the nearest one upwards, at most four and not the stop folder
// itself. The file name is used when none of them matches. src records which one decided: 2 for a
// folder, 1 for the name, 0 for neither.
TEST (OneShotBibliothekKlassen, NamenUndOrdnerEntscheiden)
{
    // This folder need not exist, since the sorting works on the path text alone.
    const juce::File l ("/daten/Samples");
    const struct
    {
        const char* relativ; // below l, which is the stop folder
        // An index into kategorien(), such as 8 for Pad and 11 for Perc; 15 means nothing matched.
        int kat;
        int src;
        // What matched. For a name it is the word as the table spells it, so BigKick.wav gives
        // "kick"; for a folder it is the folder's own name, "Pads".
        const char* beleg;
    } faelle[] {
        { "Kick_01.wav", 11, 1, "kick" },
        { "BigKick.wav", 11, 1, "kick" },     // an upper-case K after a lower-case letter starts a word
        { "kicks.wav", 11, 1, "kick" },       // plural
        { "Bells.wav", 1, 1, "Bell" },        // plural of the row's name
        { "kickstart.wav", 15, 0, "" },
        { "Kit808.wav", 9, 1, "808" },        // letters before digits do not glue
        { "TR808.wav", 9, 1, "808" },
        { "808s.wav", 9, 1, "808" },
        { "1808.wav", 15, 0, "" },            // a digit before 808 glues
        { "glockenspiel.wav", 2, 1, "glockenspiel" },
        { "keyboard.wav", 4, 1, "keyboard" },
        { "bigkick.wav", 15, 0, "" },
        { "SNAREes.wav", 11, 1, "snare" },    // "es" after the word, compared without case
        { "Pads/Warm.wav", 8, 2, "Pads" },
        { "Pads/a/b/c/Warm.wav", 8, 2, "Pads" },       // the fourth folder up is still tested
        { "Pads/a/b/c/d/Warm.wav", 15, 0, "" },        // the fifth is not
        { "Pads/a/b/c/d/Kick.wav", 11, 1, "kick" },
        { "Bass/Pads/Warm.wav", 8, 2, "Pads" },        // the nearest folder first
    };
    for (const auto& f : faelle)
    {
        const auto b = eintragBestimmen (l.getChildFile (f.relativ), l);
        EXPECT_EQ (f.kat, b.kat) << f.relativ;
        EXPECT_EQ (f.src, b.src) << f.relativ;
        EXPECT_EQ (juce::String (f.beleg), b.beleg) << f.relativ;
    }

    // With the Pads folder as the stop folder the file name decides.
    const auto b = eintragBestimmen (l.getChildFile ("Pads/Warm Kick.wav"), l.getChildFile ("Pads"));
    EXPECT_EQ (11, b.kat);
    EXPECT_EQ (1, b.src);
    // The library folder's own name and those above it are never tested.
    EXPECT_EQ (15, eintragBestimmen (juce::File ("/Pads/Samples/Warm.wav"), juce::File ("/Pads/Samples")).kat);
}

TEST (OneShotBibliothekKlassen, TabelleUndWortGrenzen)
{
    // Rows 0 to 14 are real categories. 15 lies one past the end and stands for Other, so adding a
    // row would shift that value.
    ASSERT_EQ (15u, kategorien().size());
    // The same address twice: the table is returned by reference and not built again for each
    // call.
    EXPECT_EQ (&kategorien(), &kategorien());
    EXPECT_EQ (juce::String ("Vocal"), kategorieName (0));
    EXPECT_EQ (juce::String ("Synth"), kategorieName (14));
    for (const int aussen : { -1, 15, 16, 1000 })
        EXPECT_EQ (juce::String ("Other"), kategorieName (aussen));

    // A hit counts when a word starts before it and ends after it, with "s" or "es" allowed as a
    // plural. "kicksy" fails because a lower-case letter runs on after the s, while "kickesY"
    // passes because the capital Y starts a new word. In "OHNE" the N follows another capital, so
    // there is no boundary after "OH".
    const struct
    {
        const char* text;
        const char* wort;
        bool passt;
    } faelle[] {
        { "", "kick", false },   { "kick", "", false },      { "KICK", "kick", true },
        { "x-kick-y", "kick", true }, { "kickS", "kick", true }, { "kicksy", "kick", false },
        { "kickesY", "kick", true }, { "kickKick", "kick", true }, { "ah808", "808", true },
        { "8080", "808", false }, { "x8080 808", "808", true }, // the second find passes
        { "OHNE", "oh", false },  { "OhNe", "oh", true },        // N after h starts a word
    };
    for (const auto& f : faelle)
        EXPECT_EQ (f.passt, wortPasst (f.text, f.wort)) << f.text << " / " << f.wort;

    juce::String beleg;
    // -1 is the answer for no match; turning it into 15 is left to the callers.
    EXPECT_EQ (-1, klassifiziereName ("zzz", beleg));
}

TEST (OneShotBibliothekKlassen, SperrNameAusPfadHash)
{
    // 47 * 101 + 97 = 4844 = 0x12ec; the path counts in lower case.
    EXPECT_EQ (juce::String ("VORNA-Bibliothek-12ec"), OneShotBibliothek::sperrName (juce::File ("/a")));
    // Two spellings that differ only in case share one name. Entry paths behave otherwise, as they
    // are compared with case.
    EXPECT_EQ (juce::String ("VORNA-Bibliothek-12ec"), OneShotBibliothek::sperrName (juce::File ("/A")));
}

TEST_F (OneShotBibliothekTest, DateiRundreiseInReihenfolge)
{
    OneShotBibliothek a (datei, werk);
    // B goes in before A on purpose, so a save or load that sorts the folders would be noticed.
    a.ordner.add ("/daten/B");
    a.ordner.add ("/daten/A");
    // The fields in order are path, name, category, hand, factory, source and matched word.
    a.eintraege.push_back ({ "/daten/B/Kick.wav", "Kick.wav", 11, false, false, 1, "kick" });
    // The ampersand, quotes and angle brackets have to be escaped in the attribute and come back
    // unchanged.
    a.eintraege.push_back ({ "/daten/A/x & \"y\" <z>.aif", "x & \"y\" <z>.aif", 15, false, true, 0, "" });
    a.eintraege.push_back ({ "/daten/A/Mein.flac", "Mein.flac", 8, true, false, 3, "" });
    a.speichern();
    ASSERT_TRUE (datei.existsAsFile());
    // Saving also records the file's time. 0 is the value held when there is no usable file.
    EXPECT_NE (0, a.dateiZeit);

    const auto text = datei.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n  <ORDNER>\r\n    <O pfad=\"/daten/B\"/>\r\n")) << text;
    // Once the CRLF pairs are taken out, a newline that remains would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Attributes in their order, the optional ones only when set.
    const auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (nullptr, xml);
    EXPECT_EQ (1, xml->getIntAttribute ("version"));
    const auto* e = xml->getChildByName ("EINTRAEGE");
    ASSERT_NE (nullptr, e);
    // Names before the bar, values without the path after it. The category is stored as its name
    // and not as its index, while hand, werk and beleg appear only when set.
    const char* const erwartet[] { "pfad kat src beleg|Perc 1 kick", "pfad kat src werk|Other 0 1",
                                   "pfad kat src hand|Pad 3 1" };
    for (int i = 0; i < 3; ++i)
    {
        const auto* kind = e->getChildElement (i);
        ASSERT_NE (nullptr, kind);
        juce::StringArray namen, werte;
        for (int a_ = 0; a_ < kind->getNumAttributes(); ++a_)
        {
            namen.add (kind->getAttributeName (a_));
            // Attribute 0 is the path, which the reload below compares in full.
            if (a_ > 0)
                werte.add (kind->getAttributeValue (a_));
        }
        EXPECT_EQ (juce::String (erwartet[i]), namen.joinIntoString (" ") + "|" + werte.joinIntoString (" "));
    }

    OneShotBibliothek b (datei, werk);
    b.laden();
    EXPECT_EQ (a.ordner, b.ordner);
    ASSERT_EQ (a.eintraege.size(), b.eintraege.size());
    for (size_t i = 0; i < a.eintraege.size(); ++i)
    {
        const auto &x = a.eintraege[i], &y = b.eintraege[i];
        EXPECT_EQ (x.pfad, y.pfad);
        // The name is not an attribute in the file, so it has to be rebuilt from the path on
        // loading.
        EXPECT_EQ (x.name, y.name);
        EXPECT_EQ (x.kat, y.kat);
        EXPECT_EQ (x.hand, y.hand);
        EXPECT_EQ (x.werk, y.werk);
        EXPECT_EQ (x.src, y.src);
        EXPECT_EQ (x.beleg, y.beleg);
    }
    // Equal times mean that the next check for outside changes finds nothing to reload.
    EXPECT_EQ (a.dateiZeit, b.dateiZeit);
    EXPECT_TRUE (b.meldung.isEmpty());
}

TEST_F (OneShotBibliothekTest, LesenKlemmtUndVerwirftUnsicherePfade)
{
    datei.getParentDirectory().createDirectory();
    ASSERT_TRUE (datei.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VORNABIBLIOTHEK version=\"1\">\n"
        "<ORDNER><O pfad=\"/daten/A\"/><Irgendwas pfad=\"/daten/B\"/><O pfad=\"relativ/C\"/>"
        "<O pfad=\"C:\\Samples\"/><O pfad=\"~/Samples\"/><O pfad=\"/daten/A\"/><O/></ORDNER>\n"
        "<EINTRAEGE>"
        "<E pfad=\"/daten/A/eins.wav\" kat=\"Other\" src=\"7\"/>"
        "<E pfad=\"/daten/A/zwei.WAV\" kat=\"Pad\" src=\"-2\" hand=\"5\" werk=\"0\"/>"
        "<E pfad=\"/daten/A/Snare drei.mp3\" kat=\"Banjo\" src=\"3\" hand=\"1\" beleg=\"alt\"/>"
        "<E pfad=\"/daten/A/other.ogg\" kat=\"other\"/>"
        "<E pfad=\"relativ/x.wav\" kat=\"Perc\"/>"
        "<E pfad=\"C:\\Samples\\x.wav\" kat=\"Perc\"/>"
        "<E pfad=\"/daten/A/text.txt\" kat=\"Perc\"/>"
        "<E pfad=\"/daten/A/ohne\" kat=\"Perc\"/>"
        "<E pfad=\"/daten/A/eins.wav\" kat=\"Perc\"/>"
        "<E kat=\"Perc\"/>"
        "</EINTRAEGE></VORNABIBLIOTHEK>\n"));

    OneShotBibliothek b (datei, werk);
    b.laden();
    EXPECT_TRUE (b.meldung.isEmpty());
    // Any child element with an absolute path counts, whatever its tag, so Irgendwas is kept. The
    // relative path, the Windows path, the one with a tilde, the repeated one and the empty one
    // are dropped.
    EXPECT_EQ (juce::StringArray ({ "/daten/A", "/daten/B" }), b.ordner);
    // Four of ten remain. Paths that are not absolute, files without an audio extension, the entry
    // without a path and the second eins.wav fall out.
    ASSERT_EQ (4u, b.eintraege.size());
    const auto& e = b.eintraege;
    // The first of two entries with the same path wins: Other stays although the later one says
    // Perc.
    EXPECT_EQ (15, e[0].kat);
    // src is clamped to 0 to 3, so the 7 becomes 3 here and the -2 of the next entry becomes 0.
    EXPECT_EQ (3, e[0].src);
    EXPECT_EQ (juce::String ("eins.wav"), e[0].name);
    EXPECT_EQ (8, e[1].kat);
    EXPECT_EQ (0, e[1].src);
    // Any number other than 0 sets the mark, so hand="5" is true. The upper-case extension of this
    // file is accepted as well.
    EXPECT_TRUE (e[1].hand);
    EXPECT_FALSE (e[1].werk);
    // An unknown category is worked out again and loses its hand mark.
    EXPECT_EQ (11, e[2].kat);
    EXPECT_EQ (1, e[2].src);
    EXPECT_EQ (juce::String ("snare"), e[2].beleg);
    EXPECT_FALSE (e[2].hand);
    // Names compare with case: "other" is no category.
    EXPECT_EQ (15, e[3].kat);
    EXPECT_EQ (0, e[3].src);
}

TEST_F (OneShotBibliothekTest, KaputteDateiWirdBeiseiteGelegt)
{
    // Deep enough to exhaust the stack of a parser that recurses once per element, so it has to be
    // refused before such a parser sees it.
    const auto tief = juce::String::repeatedString ("<a>", 100000);
    // Nested entities grow when expanded: here b stands for eight times a, which is 80 characters.
    // A document type is reason enough to set the file aside.
    const char* const bomben = "<?xml version=\"1.0\"?>\n<!DOCTYPE VORNABIBLIOTHEK [<!ENTITY a \"aaaaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<VORNABIBLIOTHEK>&b;</VORNABIBLIOTHEK>";
    const juce::String inhalte[] {
        "<?xml version=\"1.0\"?>\n<ANDERS version=\"1\"><EINTRAEGE/></ANDERS>",
        "kein XML",
        "",
        "<VORNABIBLIOTHEK><EINTRAEGE><E pfad=\"/a.wav\"",
        bomben,
        "<VORNABIBLIOTHEK>" + tief,
        "<VORNABIBLIOTHEK><E pfad='&x;'/></VORNABIBLIOTHEK>",
        "<VORNABIBLIOTHEK>&#x;</VORNABIBLIOTHEK>",
        "<VORNABIBLIOTHEK><!-- offen </VORNABIBLIOTHEK>",
        // Well-formed, but JUCE's parser never ends on an instruction followed by text.
        "<VORNABIBLIOTHEK><?x?>Text</VORNABIBLIOTHEK>",
    };
    for (const auto& inhalt : inhalte)
    {
        // Clears the files set aside in the round before, so the count of one below belongs to
        // this content.
        datei.getParentDirectory().deleteRecursively();
        datei.getParentDirectory().createDirectory();
        // The null line ending keeps the text as it is. The default would convert line ends, and
        // the comparison with the file set aside could then fail.
        ASSERT_TRUE (datei.replaceWithText (inhalt, false, false, nullptr));

        OneShotBibliothek b (datei, werk);
        b.laden();
        EXPECT_TRUE (b.eintraege.empty());
        EXPECT_EQ (0, b.dateiZeit);
        // The file is moved and not copied, so a later load does not stumble over it again.
        EXPECT_FALSE (datei.exists());
        const auto k = kaputte();
        ASSERT_EQ (1u, k.size()) << inhalt.substring (0, 60);
        // Nothing is lost: the file lies beside, as it was.
        EXPECT_EQ (inhalt, k[0].loadFileAsString());
        const auto name = k[0].getFileName();
        EXPECT_TRUE (name.matchesWildcard ("Bibliothek.kaputt-" "????????" "-" "??????" ".xml", false)) << name;
        EXPECT_EQ ("The library file could not be read and was set aside as " + name + " - the library starts empty.",
                   b.meldung);

        // The next save writes a fresh file; the next load empties the message.
        b.speichern();
        EXPECT_TRUE (datei.existsAsFile());
        b.laden();
        EXPECT_TRUE (b.meldung.isEmpty());
    }

    // Two damaged files in one second both stay.
    ASSERT_TRUE (datei.replaceWithText ("eins"));
    OneShotBibliothek b (datei, werk);
    b.laden();
    ASSERT_TRUE (datei.replaceWithText ("zwei"));
    b.laden();
    juce::StringArray texte;
    for (const auto& k : kaputte())
        texte.add (k.loadFileAsString());
    texte.sort (false);
    // The last round of the loop left a file here too, so the texts are searched for and not
    // counted.
    EXPECT_TRUE (texte.contains ("eins") && texte.contains ("zwei")) << texte.joinIntoString (",");
}

TEST_F (OneShotBibliothekTest, KaputteDateiBeimErzeugenWirdFrischGeschrieben)
{
    // A factory sound must be present before creation, since it is what gives the new library
    // something to write.
    audio ("Werk/One-Shots/Kick.wav");
    datei.getParentDirectory().createDirectory();
    ASSERT_TRUE (datei.replaceWithText ("<ANDERS/>"));

    // Creation loads, sets the damaged file aside, adds the factory sounds and saves. The message
    // has to outlive that save, or nobody would learn of the loss.
    auto b = prozessBibliothek (datei, werk);
    EXPECT_TRUE (b->meldung.startsWith ("The library file could not be read and was set aside as Bibliothek.kaputt-"));
    ASSERT_EQ (1u, b->eintraege.size());
    EXPECT_TRUE (b->eintraege[0].werk);
    EXPECT_TRUE (datei.loadFileAsString().contains ("Kick.wav"));
    EXPECT_EQ (1u, kaputte().size());
}

TEST_F (OneShotBibliothekTest, WerkEintraegeBeimNaechstenErzeugen)
{
    const auto kick = audio ("Werk/One-Shots/Perc/Kick.wav");
    const auto pad = audio ("Werk/One-Shots/Warm Pad.flac");
    // Hidden files and files without an audio extension are passed over, which is why two entries
    // are expected below.
    audio ("Werk/One-Shots/.versteckt.wav");
    audio ("Werk/One-Shots/liesmich.txt");
    const auto eigen = audio ("Meine/Lead.wav");
    {
        // The inner scope matters: when b goes, the last owner goes with it, and the next call
        // builds a new library from the file.
        auto b = prozessBibliothek (datei, werk);
        // While one is alive the arguments are ignored, so even empty files return the same
        // library.
        EXPECT_EQ (b, prozessBibliothek (juce::File(), juce::File())); // one per process while it lives
        ASSERT_EQ (2u, b->eintraege.size());
        EXPECT_TRUE (datei.existsAsFile());
        EXPECT_TRUE (b->hinzufuegen (eigen));
        for (const auto& e : b->eintraege)
            EXPECT_EQ (e.pfad != eigen.getFullPathName(), e.werk) << e.pfad;
        const auto& k = b->eintraege[(size_t) b->eintragIndex (kick.getFullPathName())];
        // The name Kick would lead to the same category, but src shows that the folder was asked
        // first.
        EXPECT_EQ (11, k.kat);
        EXPECT_EQ (2, k.src); // the folder Perc below the factory folder
    }
    // Both files vanish, but only the factory entry may go with its file: factory entries mirror
    // the folder, while the others belong to the user.
    ASSERT_TRUE (kick.deleteFile());
    ASSERT_TRUE (eigen.deleteFile());

    auto b = prozessBibliothek (datei, werk);
    EXPECT_EQ (-1, b->eintragIndex (kick.getFullPathName()));
    EXPECT_GE (b->eintragIndex (pad.getFullPathName()), 0);
    EXPECT_GE (b->eintragIndex (eigen.getFullPathName()), 0); // a user entry stays when its file is gone
    EXPECT_EQ (2u, b->eintraege.size());
    // The removal was written at once.
    EXPECT_FALSE (datei.loadFileAsString().contains ("Kick.wav"));
}

TEST_F (OneShotBibliothekTest, HinzufuegenNurNeueAudioDateien)
{
    const auto neu = audio ("Meine/Pads/Weich.wav");
    const auto text = audio ("Meine/notiz.txt");
    // A folder that looks like an audio file by name, so the extension alone must not be enough.
    const auto ordnerMitEndung = wurzel.getChildFile ("Meine/Ordner.wav");
    ASSERT_TRUE (ordnerMitEndung.createDirectory());

    OneShotBibliothek b (datei, werk);
    b.laden();
    // Added in memory only and not saved, so the check further down that no file exists holds
    // until the first accepted entry.
    b.ordner.add (wurzel.getChildFile ("Meine").getFullPathName());
    for (const auto& f : { juce::File(), ordnerMitEndung, text, wurzel.getChildFile ("fehlt.wav") })
        EXPECT_FALSE (b.hinzufuegen (f)) << f.getFullPathName();
    // A refused file must not cause a save.
    EXPECT_FALSE (datei.exists());

    EXPECT_TRUE (b.hinzufuegen (neu));
    // The same path a second time is turned down and leaves the list as it is.
    EXPECT_FALSE (b.hinzufuegen (neu));
    ASSERT_EQ (1u, b.eintraege.size());
    const auto& e = b.eintraege[0];
    EXPECT_EQ (juce::String ("Weich.wav"), e.name);
    EXPECT_EQ (8, e.kat); // the Pads folder below the library folder
    EXPECT_EQ (2, e.src);
    EXPECT_FALSE (e.werk);

    OneShotBibliothek gelesen (datei, werk);
    gelesen.laden();
    EXPECT_EQ (0, gelesen.eintragIndex (neu.getFullPathName()));
    // Paths are looked up with case, since two such files can exist side by side.
    EXPECT_EQ (-1, gelesen.eintragIndex (neu.getFullPathName().toUpperCase()));
}

TEST_F (OneShotBibliothekTest, OrdnerFuerDateiUndWerkOrdner)
{
    OneShotBibliothek b (datei, werk);
    const auto a = wurzel.getChildFile ("A").getFullPathName();
    const auto aUnten = wurzel.getChildFile ("A/Unten").getFullPathName();
    // The outer folder goes in first, so picking the first match instead of the deepest would fail
    // the next check. None of these folders exists on disk; only paths are compared.
    for (const auto& o : { a, aUnten, werk.getChildFile ("Drums").getFullPathName() })
        b.ordner.add (o);

    EXPECT_EQ (aUnten, b.ordnerFuerDatei (wurzel.getChildFile ("A/Unten/x.wav")));
    EXPECT_EQ (a, b.ordnerFuerDatei (wurzel.getChildFile ("A/x.wav")));
    // "AB" starts with the text of "A" but does not lie inside it, so a plain prefix comparison is
    // not enough.
    EXPECT_EQ (juce::String(), b.ordnerFuerDatei (wurzel.getChildFile ("AB/x.wav")));
    // The factory folder is found although it is not in the list, and a listed folder below it
    // still wins, as the next line shows.
    EXPECT_EQ (werk.getFullPathName(), b.ordnerFuerDatei (werk.getChildFile ("x.wav")));
    EXPECT_EQ (werk.getChildFile ("Drums").getFullPathName(), b.ordnerFuerDatei (werk.getChildFile ("Drums/x.wav")));

    // Only the factory folder counts here, itself included.
    EXPECT_TRUE (b.liegtImOrdner (werk));
    EXPECT_TRUE (b.liegtImOrdner (werk.getChildFile ("a/b.wav")));
    EXPECT_FALSE (b.liegtImOrdner (wurzel.getChildFile ("A/x.wav")));
    // Without a factory folder nothing lies in it.
    EXPECT_FALSE (OneShotBibliothek (datei, {}).liegtImOrdner (werk));

    // Re-working an entry uses the folder that holds it as the stop folder.
    Eintrag e;
    e.pfad = wurzel.getChildFile ("A/Pads/x.wav").getFullPathName();
    // The result says whether anything changed: true for the move to Pad, false when the same work
    // is repeated.
    EXPECT_TRUE (b.eintragAktualisieren (e));
    EXPECT_EQ (8, e.kat);
    EXPECT_FALSE (b.eintragAktualisieren (e));
    // Pads is now a library folder itself and so becomes the stop folder. It is no longer tested,
    // "x" matches nothing, and the entry falls back to 15.
    b.ordner.add (wurzel.getChildFile ("A/Pads").getFullPathName());
    EXPECT_TRUE (b.eintragAktualisieren (e));
    EXPECT_EQ (15, e.kat);
}

TEST_F (OneShotBibliothekTest, OrdnerScannenZaehltNeueUndUmsortierte)
{
    const auto l = wurzel.getChildFile ("L");
    const auto kick = audio ("L/Kick.wav");
    const auto pad = audio ("L/Pads/Weich.wav");
    OneShotBibliothek b (datei, werk);
    b.ordner.add (l.getFullPathName());
    // Sorted wrongly on purpose and not by hand, so the scan may move it from 2 to 11.
    b.eintraege.push_back ({ kick.getFullPathName(), "Kick.wav", 2, false, false, 1, "alt" });
    b.eintraege.push_back ({ pad.getFullPathName(), "Weich.wav", 3, true, false, 3, "" });

    ScanBilanz bilanz;
    // Neu Snare.aiff is listed twice and was never created. The scan takes the list as given, adds
    // the file once and skips the text file.
    const auto dateien = juce::StringArray { kick.getFullPathName(), pad.getFullPathName(),
                                             l.getChildFile ("Neu Snare.aiff").getFullPathName(),
                                             l.getChildFile ("Neu Snare.aiff").getFullPathName(),
                                             l.getChildFile ("text.txt").getFullPathName() };
    // With true the factory mark is set on each listed entry, even on the one sorted by hand,
    // whose category stays.
    b.ordnerScannen (l, dateien, true, bilanz);
    EXPECT_EQ (1, bilanz.neu);
    // Only the kick counts as moved. The pad would now fit category 8 but keeps the user's 3.
    EXPECT_EQ (1, bilanz.umsortiert);
    ASSERT_EQ (3u, b.eintraege.size());
    EXPECT_EQ (11, b.eintraege[0].kat);
    EXPECT_EQ (3, b.eintraege[1].kat); // set by hand: left alone
    EXPECT_TRUE (b.eintraege[0].werk && b.eintraege[1].werk && b.eintraege[2].werk);
    EXPECT_EQ (11, b.eintraege[2].kat);

    ScanBilanz wieder;
    // The same list again changes nothing, so both counts stay at 0.
    b.ordnerScannen (l, dateien, false, wieder);
    EXPECT_EQ (0, wieder.neu);
    EXPECT_EQ (0, wieder.umsortiert);
    EXPECT_TRUE (b.eintraege[0].werk); // never cleared here
}

TEST_F (OneShotBibliothekTest, NeuLadenNurNachFremderAenderung)
{
    // Two libraries over one file behave like two running programs: each knows the other's changes
    // only through the file.
    OneShotBibliothek a (datei, werk), b (datei, werk);
    a.laden();
    b.laden();
    EXPECT_FALSE (b.neuLadenWennGeaendert()); // no file yet
    ASSERT_TRUE (a.hinzufuegen (audio ("x/Kick.wav")));
    EXPECT_TRUE (b.neuLadenWennGeaendert());
    EXPECT_EQ (1u, b.eintraege.size());
    // Reloading took over the new file time, so a second check without a change in between does
    // nothing.
    EXPECT_FALSE (b.neuLadenWennGeaendert());
    ASSERT_TRUE (b.hinzufuegen (audio ("x/Snare.wav")));
    // a has not seen the snare that b saved. Adding has to read the changed file first; saving its
    // own list straight away would drop the snare, and the count below would be 2.
    EXPECT_TRUE (a.hinzufuegen (audio ("x/Hat.wav")));
    EXPECT_EQ (3u, a.eintraege.size());
}

TEST_F (OneShotBibliothekTest, SucheFolgtKeinerSchleife)
{
    audio ("S/a.wav");
    audio ("S/Unten/b.FLAC");
    audio ("S/Unten/.c.wav");
    audio ("S/Unten/d.doc");
    audio ("S/Unten/Tiefer/e.mp3");
    const auto s = wurzel.getChildFile ("S");
    const auto link = [] (const char* ziel, const juce::File& f) {
        // Yields true when the link was made, so the test stops early if the file system refuses
        // links.
        return ::symlink (ziel, f.getFullPathName().toRawUTF8()) == 0;
    };
    // Leads back to the start by an absolute path; the next two do so by relative ones, which have
    // to be resolved from the folder that holds the link.
    ASSERT_TRUE (link (s.getFullPathName().toRawUTF8(), s.getChildFile ("Unten/Tiefer/zurueck")));
    ASSERT_TRUE (link ("..", s.getChildFile ("Unten/nachOben")));
    ASSERT_TRUE (link ("../..", s.getChildFile ("Unten/Tiefer/relativ")));
    // Two links that lead into each other.
    ASSERT_TRUE (wurzel.getChildFile ("T").createDirectory());
    ASSERT_TRUE (link ("../T", s.getChildFile ("zuT")));
    ASSERT_TRUE (link ("../S", wurzel.getChildFile ("T/zuS")));

    // Shared with the search thread, hence atomic. gefunden is a plain list and may be read only
    // after the join.
    std::atomic<bool> fertig { false }, abbrechen { false };
    juce::StringArray gefunden;
    std::thread suche ([&] {
        gefunden = audioDateienSuchen (s, &abbrechen);
        fertig = true;
    });
    // Waits with a limit, because a walk that follows a loop might not return by itself.
    const bool endete = testhilfe::warteAuf ("the walk's end", [&] { return fertig.load(); },
                                             [] { std::this_thread::sleep_for (std::chrono::milliseconds (10)); },
                                             testhilfe::warteGrenzeMs (5000.0));
    // A walk that loops is stopped through its flag, so the thread ends either way.
    abbrechen = true;
    suche.join();
    // Checked only after the join. A failed ASSERT leaves the function, and destroying a thread
    // that is still joinable ends the whole process.
    ASSERT_TRUE (endete);

    juce::StringArray namen;
    for (const auto& g : gefunden)
        namen.add (juce::File (g).getFileName());
    namen.sort (false);
    // Each file appears once although several links lead to it; the hidden file and the .doc are
    // missing.
    EXPECT_EQ (juce::StringArray ({ "a.wav", "b.FLAC", "e.mp3" }), namen) << namen.joinIntoString (",");

    // A flag that is already set yields an empty list.
    std::atomic<bool> abbruch { true };
    EXPECT_TRUE (audioDateienSuchen (s, &abbruch).isEmpty());
    // A start that is a file and not a folder finds nothing, not even itself.
    EXPECT_TRUE (audioDateienSuchen (s.getChildFile ("a.wav")).isEmpty());
}

// Run only as the child of the test below, which names the library file and the audio file.
TEST (OneShotBibliothekKind, FuegtEintragHinzu)
{
    const auto pfad = juce::SystemStats::getEnvironmentVariable ("VORNA_BIB_KIND_DATEI", {});
    const auto neu = juce::SystemStats::getEnvironmentVariable ("VORNA_BIB_KIND_AUDIO", {});
    // In a normal run neither variable is set, so the test skips itself.
    if (pfad.isEmpty() || neu.isEmpty())
        GTEST_SKIP() << "only as a child process";
    OneShotBibliothek b (juce::File (pfad), {});
    b.laden();
    // Proves that the child reads what the parent saved before it adds its own entry.
    EXPECT_EQ (1u, b.eintraege.size());
    EXPECT_TRUE (b.hinzufuegen (juce::File (neu)));
}

TEST_F (OneShotBibliothekTest, ZweiProzesseVerlierenNichts)
{
    const auto eins = audio ("x/Kick.wav"), zwei = audio ("x/Snare.wav"), drei = audio ("x/Hat.wav");
    OneShotBibliothek b (datei, {});
    b.laden();
    ASSERT_TRUE (b.hinzufuegen (eins));

    ::setenv ("VORNA_BIB_KIND_DATEI", datei.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VORNA_BIB_KIND_AUDIO", zwei.getFullPathName().toRawUTF8(), 1);
    // The variables have to be set before the start, as the child inherits the environment at that
    // moment. They are removed right after, so later tests in this process do not see them.
    juce::ChildProcess kind;
    const bool gestartet =
        kind.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                        "--gtest_filter=OneShotBibliothekKind.FuegtEintragHinzu" });
    ::unsetenv ("VORNA_BIB_KIND_DATEI");
    ::unsetenv ("VORNA_BIB_KIND_AUDIO");
    ASSERT_TRUE (gestartet);
    // Read before waiting: a child that fills the output pipe would otherwise block and never
    // finish.
    const auto ausgabe = kind.readAllProcessOutput();
    ASSERT_TRUE (kind.waitForProcessToFinish (30000));
    ASSERT_EQ (0u, kind.getExitCode()) << ausgabe;
    // The exit code is also 0 when the test was skipped or the filter matched nothing, so the text
    // has to confirm that one test really passed.
    ASSERT_TRUE (ausgabe.contains ("[  PASSED  ] 1 test")) << ausgabe;

    // The child's entry shows at the next change here, and both additions are in the file.
    EXPECT_EQ (1u, b.eintraege.size());
    // The parent still holds one entry here. Adding reads the changed file first, so the child's
    // entry comes in ahead of the new one.
    ASSERT_TRUE (b.hinzufuegen (drei));
    ASSERT_EQ (3u, b.eintraege.size());
    EXPECT_EQ (zwei.getFullPathName(), b.eintraege[1].pfad);
    const auto text = datei.loadFileAsString();
    for (const auto& f : { eins, zwei, drei })
        EXPECT_TRUE (text.contains (f.getFileName())) << f.getFileName();
}

TEST_F (OneShotBibliothekTest, ProzessorInstanzenTeilenEineBibliothek)
{
    ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
    const auto fremd = audio ("x/Fremd.wav");
    {
        // Created only after the variable is set, since the library's location is taken from it.
        TesselAudioProcessor p1, p2;
        auto& b = p1.bibliothek();
        EXPECT_EQ (&b, &p2.bibliothek());
        EXPECT_EQ (kvo::preset::bibliothekDatei(), b.datei);
        // The path the processor works out under the replaced root is the same one that SetUp
        // builds by hand.
        EXPECT_EQ (datei, b.datei);
        EXPECT_TRUE (b.hinzufuegen (audio ("x/Kick.wav")));
        EXPECT_TRUE (datei.existsAsFile());
    }
    // Written by someone else while no instance lived: a new library reads it at creation.
    OneShotBibliothek anders (datei, {});
    // Saving writes the whole list, so without this load the Kick entry would be lost.
    anders.laden();
    Eintrag e;
    e.pfad = fremd.getFullPathName();
    e.name = "Fremd.wav";
    // Goes straight into the list and is saved by hand, without the shared library noticing.
    anders.eintraege.push_back (e);
    anders.speichern();
    {
        // The first two processors are gone and their library with them, so this one reads the
        // file anew and finds both Kick and Fremd.
        TesselAudioProcessor p3;
        EXPECT_EQ (2u, p3.bibliothek().eintraege.size());
        EXPECT_GE (p3.bibliothek().eintragIndex (fremd.getFullPathName()), 0);
    }
    ::unsetenv (kvo::preset::ersatzWurzelVariable);
}
} // namespace

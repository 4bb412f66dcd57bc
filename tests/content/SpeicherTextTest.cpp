// Names from disk through every file that keeps names: what a file cannot hold is replaced the
// same way by its writer and its reader, a name that is on disk is found again, and a file the
// earlier writer left with such a name still reads.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/OneShotBibliothek.h"
#include "content/PresetDatei.h"
#include "content/SampleVerweise.h"
#include "content/SpeicherText.h"
#include "processor/KlangAufbau.h"
#include "session/EbenenFavoriten.h"
#include "support/ErsatzWurzel.h"
#include "webui/Oberflaeche.h"
#include "webui/PresetListe.h"
#include "webui/Sammlung.h"

namespace
{
using kvo::text::speicherbar;

// A string holding these bytes as they are, the way JUCE keeps a file name it lists.
juce::String roh (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); }

// Comparing UTF-8 bytes keeps the checks on what a string really holds, and gtest can print a
// std::string when one fails.
std::string bytes (const juce::String& s) { return s.toStdString(); }

// What our tests name things: each is a legal file name on Linux, and each but the last is one
// a strict XML file cannot hold as it stands.
const juce::StringArray& feindlicheNamen()
{
    // Tests pick entries by index, so the order is fixed: 0 is the control character, 1 the code
    // point past the range, 2 the surrogate, 3 the stray byte, and the preset test takes 0 to 4 as
    // the names that need replacing. Some literals are split because a hex escape swallows every
    // hex digit after it: "\xbc" joined to "b" would be read as one escape, 0xbcb.
    static const juce::StringArray namen {
        roh ("glocke\x07"),                      // a control character
        roh ("a\xf4\x9a\x8d\xbc" "b"),           // a code point beyond U+10FFFF
        roh ("s\xed\xa0\x80" "t"),               // a lone surrogate
        roh ("x\xff" "y"),                       // a byte no UTF-8 has
        roh ("\x1b[31mrot"),                     // an escape sequence
        roh ("Gl\xc3\xb6" "ckchen \xf0\x9f\x94\x94"), // stored as it is
    };
    return namen;
}

// Our writers go through JUCE's, which writes everything past ASCII as a character reference:
// the file is plain ASCII and every reference names a character XML allows.
::testing::AssertionResult streng (const juce::File& datei)
{
    // The raw bytes are loaded and not a juce::String, so no decoding step can hide a byte that
    // does not belong in the file.
    juce::MemoryBlock inhalt;
    if (! datei.loadFileAsData (inhalt))
        return ::testing::AssertionFailure() << "unreadable " << datei.getFullPathName();
    // Passing the size keeps a zero byte inside the text; without it the string would end there
    // and the rest would go unchecked.
    const std::string text (static_cast<const char*> (inhalt.getData()), inhalt.getSize());
    // The casts matter where char is signed: there a byte such as 0xc3 is negative and would pass
    // the test against 0x80.
    for (const auto c : text)
        if ((unsigned char) c >= 0x80 || ((unsigned char) c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            return ::testing::AssertionFailure() << "raw byte " << (int) (unsigned char) c << " in " << text;
    // Each search resumes two characters after the last "&#", so every numeric reference is looked
    // at once. Named ones such as "&amp;" do not match.
    for (auto stelle = text.find ("&#"); stelle != std::string::npos; stelle = text.find ("&#", stelle + 2))
    {
        const bool hex = text[stelle + 2] == 'x';
        // std::stoul stops at the first character that is no digit, here the semicolon, so the
        // rest of the text can be handed over uncut. "&#1155964;" gives 1155964, which is 0x11a37c
        // and above 0x10ffff, so it is refused below.
        const auto wert = std::stoul (text.substr (stelle + (hex ? 3 : 2)), nullptr, hex ? 16 : 10);
        // These are the characters XML 1.0 allows. The gaps are the other control characters, the
        // surrogates 0xd800 to 0xdfff, and 0xfffe and 0xffff.
        const bool erlaubt = wert == 0x9 || wert == 0xa || wert == 0xd || (wert >= 0x20 && wert <= 0xd7ff)
                             || (wert >= 0xe000 && wert <= 0xfffd) || (wert >= 0x10000 && wert <= 0x10ffff);
        if (! erlaubt)
            return ::testing::AssertionFailure() << "reference to " << wert << " in " << text;
    }
    return ::testing::AssertionSuccess();
}

// Gives the expected reading of a list: each name replaced on its own, in the same order.
juce::StringArray ersetzt (const juce::StringArray& namen)
{
    juce::StringArray aus;
    for (const auto& n : namen)
        aus.add (speicherbar (n));
    return aus;
}

// Each test gets a root of its own and a folder in it. SetUp uses a fatal assertion, and gtest
// skips the test body after one, so no test runs without the folder.
class SpeicherText : public ::testing::Test
{
protected:
    // Declared before ordner, whose initialiser reads it: members are built in the order of their
    // declaration.
    ErsatzWurzel wurzel;
    // One file per hostile name, so readers that look on disk have something to find.
    juce::File ordner = wurzel.wurzel.getChildFile ("namen");

    void SetUp() override { ASSERT_TRUE (ordner.createDirectory()); }

    // Creates the file under its raw name and returns it. A function with a return value cannot
    // use ASSERT, so a failed write is reported and the test goes on. The content is four
    // characters of text, enough for a test that asks whether the file exists but not for one that
    // decodes audio.
    juce::File datei (const juce::String& name, const char* endung = ".wav")
    {
        const auto f = ordner.getChildFile (name + endung);
        EXPECT_TRUE (f.replaceWithText ("RIFF")) << bytes (name);
        return f;
    }
};
} // namespace

TEST (SpeicherbarerText, ErsetztWasEineDateiNichtHaelt)
{
    // U+FFFD, the replacement character, as its three UTF-8 bytes.
    const auto fffd = std::string ("\xef\xbf\xbd");
    // The first five inputs stay as they are, among them tab, line feed, carriage return, DEL and
    // the control U+0085, all of which XML 1.0 allows. In the later rows the number of
    // replacements is part of the expectation. After f4 only 80 to 8f may follow, so 9a breaks the
    // sequence and f4, 9a, 8d and bc count four times. After e2, 82 is a valid continuation, so
    // the cut e2 82 counts once.
    const struct
    {
        const char* ein;
        std::string aus;
    } faelle[] {
        { "Glocke 01", "Glocke 01" },
        { "Gl\xc3\xb6" "cke \xe2\x82\xac \xf0\x9f\x94\x94", "Gl\xc3\xb6" "cke \xe2\x82\xac \xf0\x9f\x94\x94" },
        { "tab\tlf\ncr\r", "tab\tlf\ncr\r" },
        { "del\x7f c1\xc2\x85", "del\x7f c1\xc2\x85" },
        { "schon \xef\xbf\xbd", "schon " + fffd },
        { "bel\x07", "bel" + fffd },
        { "\x01\x0b\x1f", fffd + fffd + fffd },
        { "kein \xef\xbf\xbe \xef\xbf\xbf", "kein " + fffd + " " + fffd },
        // Each byte that cannot start or continue the sequence counts once, as standard
        // decoders count.
        { "a\xf4\x9a\x8d\xbc" "b", "a" + fffd + fffd + fffd + fffd + "b" },
        { "s\xed\xa0\x80" "t", "s" + fffd + fffd + fffd + "t" },
        { "x\xff" "y", "x" + fffd + "y" },
        // A sequence cut short is one.
        { "ende\xe2\x82", "ende" + fffd },
    };
    for (const auto& f : faelle)
    {
        const auto ein = roh (f.ein);
        const auto aus = speicherbar (ein);
        EXPECT_EQ (bytes (aus), f.aus) << f.ein;
        // istSpeicherbar has to agree with speicherbar: it says yes exactly when replacing would
        // change nothing.
        EXPECT_EQ (kvo::text::istSpeicherbar (ein), f.aus == f.ein) << f.ein;
        EXPECT_TRUE (kvo::text::istSpeicherbar (aus)) << f.ein;
        // Replacing a second time changes nothing. Reader and writer can therefore both apply it
        // to the same name without drifting apart.
        EXPECT_EQ (bytes (speicherbar (aus)), f.aus) << f.ein;
    }
}

TEST_F (SpeicherText, JucesSchreiberUndUnserLeserSindSichEinig)
{
    // Old: JUCE's writer alone, as every file before this one. New: through speicherbarMachen.
    for (const bool neu : { false, true })
    {
        juce::XmlElement xml ("NAMEN");
        // Names go in both as attributes and, further down, as element text, since a file can
        // carry them in either place.
        for (int i = 0; i < feindlicheNamen().size(); ++i)
            xml.createNewChildElement ("N")->setAttribute ("name", feindlicheNamen()[i]);
        xml.createNewChildElement ("T")->addTextElement (feindlicheNamen().joinIntoString ("|"));
        if (neu)
            kvo::text::speicherbarMachen (xml);
        const auto datei = ordner.getChildFile (neu ? "neu.xml" : "alt.xml");
        ASSERT_TRUE (xml.writeTo (datei));
        if (neu)
            EXPECT_TRUE (streng (datei));

        // Both files are held to the same expectation. In the earlier one the name with f4 9a 8d
        // bc is a single character reference, yet the reader has to return four replacement
        // characters for it, as speicherbar does for the four bytes.
        const auto gelesen = kvo::bib::xmlSicherLesen (datei, 1 << 20, 8);
        ASSERT_NE (gelesen, nullptr) << (neu ? "new" : "earlier") << " file refused";
        int i = 0;
        for (const auto* n : gelesen->getChildWithTagNameIterator ("N"))
            EXPECT_EQ (bytes (n->getStringAttribute ("name")), bytes (speicherbar (feindlicheNamen()[i++]))) << neu;
        // Without this count a reader that dropped every element would pass, because the loop
        // above would compare nothing.
        EXPECT_EQ (i, feindlicheNamen().size());
        // Replacing each name and then joining equals replacing the joined text: the separator is
        // ASCII and can neither continue nor complete a broken sequence.
        EXPECT_EQ (bytes (gelesen->getChildByName ("T")->getAllSubText()),
                   bytes (ersetzt (feindlicheNamen()).joinIntoString ("|")));
    }
}

TEST_F (SpeicherText, GespeicherterPfadFindetDieDateiWieder)
{
    // Folder and file both carry a name that gets replaced, so the search has to match more than
    // the last part of the path.
    const auto unter = ordner.getChildFile (roh ("ordner\x07"));
    ASSERT_TRUE (unter.createDirectory());
    const auto f = unter.getChildFile (feindlicheNamen()[1] + ".wav");
    ASSERT_TRUE (f.replaceWithText ("x"));
    const auto gespeichert = speicherbar (f.getFullPathName());
    // Makes sure the stored path really differs from the one on disk; otherwise finding it again
    // would prove nothing.
    ASSERT_NE (gespeichert, f.getFullPathName());
    EXPECT_EQ (kvo::text::gespeichertenPfadFinden (gespeichert), f);
    // A path that is already right must come back unchanged.
    EXPECT_EQ (kvo::text::gespeichertenPfadFinden (f.getFullPathName()), f);

    // Two names that read the same: neither is taken.
    ASSERT_TRUE (unter.getChildFile (roh ("a\x01" "b.wav")).replaceWithText ("1"));
    // 01 and 02 both turn into U+FFFD, so the two files share one stored path. The result must not
    // exist, because picking either could load the wrong sound.
    ASSERT_TRUE (unter.getChildFile (roh ("a\x02" "b.wav")).replaceWithText ("2"));
    const auto zweideutig = speicherbar (unter.getChildFile (roh ("a\x01" "b.wav")).getFullPathName());
    EXPECT_FALSE (kvo::text::gespeichertenPfadFinden (zweideutig).exists());
    // A relative path gives an empty juce::File and is not resolved against some working
    // directory.
    EXPECT_EQ (kvo::text::gespeichertenPfadFinden ("relativ/x.wav"), juce::File());
}

TEST_F (SpeicherText, JedeDateiArtLiestZurueckWasSieSchrieb)
{
    const auto& namen = feindlicheNamen();
    // pfade are files that exist, so their raw names can be found again. fehlende lie in "weg", a
    // folder this test never creates, so those can come back only in their replaced form.
    juce::StringArray pfade, fehlende;
    for (const auto& n : namen)
    {
        pfade.add (datei (n).getFullPathName());
        fehlende.add (ordner.getChildFile ("weg").getChildFile (n + ".wav").getFullPathName());
    }

    {
        SCOPED_TRACE ("level favourites");
        const auto f = wurzel.wurzel.getChildFile ("Ebenen-Favoriten.xml");
        std::vector<int> schluessel;
        std::vector<kvo::preset::NutzerEbene> ebenen;
        for (int i = 0; i < namen.size(); ++i)
        {
            // Key and checksum are both i + 1. favoritenLesen returns the keys alone, so the names
            // are covered by the strict check and by the file still being readable.
            schluessel.push_back (i + 1);
            kvo::preset::NutzerEbene e;
            e.checksum = (std::uint32_t) i + 1;
            e.preset = namen[i];
            ebenen.push_back (e);
        }
        ASSERT_TRUE (kvo::ebenen::favoritenSchreiben (f, schluessel, ebenen));
        EXPECT_TRUE (streng (f));
        EXPECT_EQ (kvo::ebenen::favoritenLesen (f), schluessel);
    }
    {
        SCOPED_TRACE ("one-shot library");
        const auto f = wurzel.wurzel.getChildFile ("Bibliothek.xml");
        kvo::bib::OneShotBibliothek a (f, {});
        // This path is compared raw at the end of the block, so the folder has to exist before the
        // library is read back. It is created further down, ahead of speichern.
        a.ordner.add (ordner.getChildFile (namen[0]).getFullPathName());
        for (const auto& pfad : pfade)
            a.eintraege.push_back ({ pfad, juce::File (pfad).getFileName(), 3, true, false, kvo::bib::herkunftHand, namen[2] });
        for (const auto& pfad : fehlende)
            a.eintraege.push_back ({ pfad, juce::File (pfad).getFileName(), 3, true, false, kvo::bib::herkunftHand, {} });
        ASSERT_TRUE (ordner.getChildFile (namen[0]).createDirectory());
        a.speichern();
        EXPECT_TRUE (streng (f));

        kvo::bib::OneShotBibliothek b (f, {});
        b.laden();
        EXPECT_TRUE (b.meldung.isEmpty()) << b.meldung;
        // Six files on disk and six that are gone: an entry whose file is missing must be kept,
        // not dropped.
        ASSERT_EQ (b.eintraege.size(), (size_t) (pfade.size() + fehlende.size()));
        // On disk: found again as it is named; gone: as the file holds it.
        for (int i = 0; i < pfade.size(); ++i)
        {
            EXPECT_EQ (bytes (b.eintraege[(size_t) i].pfad), bytes (pfade[i])) << i;
            EXPECT_EQ (bytes (b.eintraege[(size_t) i].beleg), bytes (speicherbar (namen[2])));
        }
        // Entries keep the order they were added in, so those without a file start at index
        // pfade.size(), which is 6.
        for (int i = 0; i < fehlende.size(); ++i)
            EXPECT_EQ (bytes (b.eintraege[(size_t) (pfade.size() + i)].pfad), bytes (speicherbar (fehlende[i]))) << i;
        EXPECT_EQ (b.ordner, a.ordner);
    }
    {
        SCOPED_TRACE ("preset");
        const auto f = wurzel.wurzel.getChildFile ("Presets").getChildFile ("NAMEN.vorna");
        kvo::preset::PresetInhalt inhalt;
        inhalt.meta.name = namen[0];
        inhalt.meta.author = namen[1];
        // Joined by spaces, which are ASCII, so the expected text can again be built by replacing
        // each name first.
        inhalt.meta.description = namen.joinIntoString (" ");
        // The five names that need replacing take slots 1 to 5.
        for (int i = 0; i < 5; ++i)
            inhalt.samples.push_back ({ i + 1, "user:" + pfade[i], pfade[i], namen[i] });
        kvo::preset::SpeicherBericht gespeichert;
        kvo::preset::schreibeDatei (gespeichert, f, inhalt, {}, {}, "1.0.1", true);
        ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;
        EXPECT_TRUE (streng (f));

        kvo::preset::LadeBericht bericht;
        kvo::preset::PresetInhalt gelesen;
        ASSERT_NE (kvo::preset::leseDatei (bericht, f, gelesen), nullptr) << bericht.fehler;
        EXPECT_EQ (bytes (gelesen.meta.name), bytes (speicherbar (namen[0])));
        EXPECT_EQ (bytes (gelesen.meta.author), bytes (speicherbar (namen[1])));
        EXPECT_EQ (bytes (gelesen.meta.description), bytes (ersetzt (namen).joinIntoString (" ")));
        ASSERT_EQ (gelesen.samples.size(), (size_t) 5);
        for (int i = 0; i < 5; ++i)
        {
            // The file holds the name and both forms of the path with replacements. The name is
            // expected that way, while resolving ref and abs has to lead to the file under its raw
            // name.
            const auto& s = gelesen.samples[(size_t) i];
            EXPECT_EQ (bytes (s.name), bytes (speicherbar (namen[i]))) << i;
            const auto fund = kvo::preset::sampleVerweisAufloesen (s.ref, s.abs, {}, {}, {});
            EXPECT_TRUE (fund.gefunden) << i;
            EXPECT_EQ (bytes (fund.datei.getFullPathName()), bytes (pfade[i])) << i;
        }
    }
    {
        SCOPED_TRACE ("interface settings");
        // The folder is created, so the raw path can be expected back; the favourites are paths
        // that do not exist and return replaced.
        const auto exportOrdner = ordner.getChildFile (namen[3]);
        ASSERT_TRUE (exportOrdner.createDirectory());
        kvo::web::exportOrdnerSchreiben (exportOrdner);
        ASSERT_TRUE (kvo::web::presetFavoritenSchreiben (fehlende));
        EXPECT_TRUE (streng (kvo::web::oberflaechenDatei()));
        // Read only after the favourites were written: the second write must not lose the setting
        // stored by the first.
        EXPECT_EQ (bytes (kvo::web::exportOrdnerLesen().getFullPathName()), bytes (exportOrdner.getFullPathName()));
        EXPECT_EQ (kvo::web::presetFavoritenLesen(), ersetzt (fehlende));
    }
    {
        SCOPED_TRACE ("creature collection");
        kvo::web::Sammlung sammlung;
        // The name serves as key and as a value, so both places are covered. The six names stay
        // distinct after replacing, and no two entries fall together.
        for (const auto& n : namen)
            sammlung[n] = { "2026-11-10", n };
        ASSERT_TRUE (kvo::web::sammlungSchreiben (sammlung));
        EXPECT_TRUE (streng (kvo::web::sammlungsPfad()));
        // Starts at 0, so the expected 1 has to come from sammlungLesen.
        int zustand = 0;
        const auto gelesen = kvo::web::sammlungLesen (&zustand);
        EXPECT_EQ (zustand, 1);
        juce::StringArray schluessel, gefangen;
        for (const auto& [k, d] : gelesen)
        {
            schluessel.add (k);
            gefangen.add (d.gefangen);
        }
        // Replacing changes how keys sort, so all three lists are sorted the same way, with case
        // respected, before they are compared.
        auto erwartet = ersetzt (namen);
        erwartet.sort (false);
        schluessel.sort (false);
        gefangen.sort (false);
        EXPECT_EQ (schluessel, erwartet);
        EXPECT_EQ (gefangen, erwartet);
    }
}

TEST_F (SpeicherText, FruehererPresetMitSolchemVerweisLaedtUndFindetDenOneShot)
{
    // What the writer stored before: JUCE's references as they come, past U+10FFFF included.
    const auto oneShot = datei (feindlicheNamen()[1]);
    // Built by hand and written by JUCE alone, without speicherbarMachen, so the references stay
    // in the file as JUCE makes them.
    juce::XmlElement xml ("VornaPreset");
    xml.setAttribute ("fileFormat", 2);
    xml.setAttribute ("schemaVersion", 1);
    xml.createNewChildElement ("Meta")->setAttribute ("name", feindlicheNamen()[1]);
    // The elements belong to xml; sample only points into its tree.
    auto* sample = xml.createNewChildElement ("Samples")->createNewChildElement ("Sample");
    sample->setAttribute ("slot", 1);
    sample->setAttribute ("ref", "user:" + oneShot.getFullPathName());
    sample->setAttribute ("abs", oneShot.getFullPathName());
    sample->setAttribute ("name", oneShot.getFileName());
    const auto f = ordner.getChildFile ("FRUEHER.vorna");
    ASSERT_TRUE (xml.writeTo (f));
    // f4 9a 8d bc decodes to 0x11a37c, which is 1155964. If the writer ever stopped producing this
    // reference, the test would fail here and not pass without trying the case.
    ASSERT_TRUE (f.loadFileAsString().contains ("&#1155964;"));

    kvo::preset::LadeBericht bericht;
    kvo::preset::PresetInhalt inhalt;
    ASSERT_NE (kvo::preset::leseDatei (bericht, f, inhalt), nullptr) << bericht.fehler;
    ASSERT_EQ (inhalt.samples.size(), (size_t) 1);
    const auto& s = inhalt.samples[0];
    const auto fund = kvo::preset::sampleVerweisAufloesen (s.ref, s.abs, {}, {}, {});
    EXPECT_TRUE (fund.gefunden);
    // The stored path has one reference where the disk has four bytes, so this holds only if
    // reading and searching replace them alike.
    EXPECT_EQ (fund.datei, oneShot);
}

// Takes the name through the state a host saves: one processor writes the block, a second one
// reads it. The slot must show the path as it is on disk, and no message may be left for the user.
TEST (SpeicherTextHost, PlatzMitSolchemNamenKommtZurueck)
{
    ErsatzWurzel wurzel;
    testhilfe::KlangAufbau a;
    const auto f = a.datei (feindlicheNamen()[2] + ".wav");
    a.laden (0, f);
    juce::MemoryBlock block;
    a.p->getStateInformation (block);

    testhilfe::KlangAufbau b;
    b.p->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (bytes (b.p->oneShots().anzeige()->plaetze[0].pfad), bytes (f.getFullPathName()));
    EXPECT_TRUE (b.p->zustandsMeldung().isEmpty()) << b.p->zustandsMeldung();
}

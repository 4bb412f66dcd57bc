// SPDX-License-Identifier: GPL-3.0-or-later
// The interface settings file and the introduction marker in a temporary settings folder.
#include "webui/Oberflaeche.h"

#include "content/DatenOrdner.h"
#include "support/ErsatzWurzel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <regex>

#include <csignal>

#include <sys/resource.h>

using namespace kvo::web;

namespace
{
// GoogleTest builds a new fixture for each test, so each one starts with its own ErsatzWurzel and
// not with the settings of the test before.
class OberflaecheTest : public testing::Test
{
protected:

    // Writes the text as it stands, past the functions under test, so that broken XML can be laid
    // down too. A failed ASSERT leaves only this helper; the calling test goes on.
    static void schreibe (const char* text)
    {
        ASSERT_TRUE (kvo::preset::ordnerAnlegen (oberflaechenDatei().getParentDirectory()).isDirectory());
        ASSERT_TRUE (oberflaechenDatei().replaceWithText (text));
    }

    const ErsatzWurzel ersatz { "_oberflaeche" };
    // Refers into ersatz and must stay declared after it, because members are initialised in order
    // of declaration.
    const juce::File& wurzel = ersatz.wurzel;
};

TEST_F (OberflaecheTest, OhneDateiDieVorgaben)
{
    EXPECT_EQ (oberflaechenDatei(), kvo::preset::datenOrdner().einstellungen.getChildFile ("VornaOberflaeche.xml"));
    // Zero stands for "no width stored" and an empty File for "no export folder", while the import
    // dialog falls back to the music folder.
    EXPECT_EQ (fensterBreiteLesen(), 0);
    EXPECT_EQ (exportOrdnerLesen(), juce::File());
    EXPECT_EQ (importDialogOrdnerLesen(), juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

TEST_F (OberflaecheTest, BreiteVomAnfangGelesen)
{
    struct Fall
    {
        const char* wert;
        int breite;
    };
    // Leading blanks and a sign are accepted, then digits count up to the first other character:
    // "700px" gives 700, "px700" gives 0. Numbers beyond the range of int stop at its limits
    // instead of wrapping.
    const Fall faelle[] {
        { "700px", 700 }, { "px700", 0 }, { "  812", 812 }, { "+9", 9 }, { "-40", -40 }, { "", 0 },
        { "99999999999999999999", std::numeric_limits<int>::max() }, { "-99999999999", std::numeric_limits<int>::min() },
    };
    for (const auto& f : faelle)
    {
        // The root element has a foreign name on purpose: reading must not depend on it.
        const auto text = juce::String ("<Anders fensterBreite=\"") + f.wert + "\"/>";
        schreibe (text.toRawUTF8());
        EXPECT_EQ (fensterBreiteLesen(), f.breite) << f.wert;
    }
    // The 7 would be readable, but a file that is cut off counts as having no value.
    schreibe ("<VornaOberflaeche fensterBreite=\"7");
    EXPECT_EQ (fensterBreiteLesen(), 0);
}

TEST_F (OberflaecheTest, SchreibenBehaeltDenRestDerDatei)
{
    const auto ziel = wurzel.getChildFile ("Exporte");
    ASSERT_TRUE (ziel.createDirectory());
    // Root name, attribute and child element are all foreign to the writer, and each must survive
    // the change of one attribute.
    schreibe ("<?xml version=\"1.0\"?><Fremd fensterBreite=\"900\" eigenes=\"x\">"
              "<PresetFavoriten><Preset pfad=\"a.vorna\"/></PresetFavoriten></Fremd>");
    exportOrdnerSchreiben (ziel);

    const auto text = oberflaechenDatei().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // With the pairs removed, a line feed that is left over would be a line end without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << text;
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Fremd");
    // Two old attributes plus the new one: the old keep their places and the new one goes to the
    // end.
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "fensterBreite");
    EXPECT_EQ (xml->getAttributeName (1), "eigenes");
    EXPECT_EQ (xml->getAttributeName (2), "exportOrdner");
    ASSERT_NE (xml->getChildByName ("PresetFavoriten"), nullptr);
    EXPECT_EQ (xml->getChildByName ("PresetFavoriten")->getChildElement (0)->getStringAttribute ("pfad"), "a.vorna");
    EXPECT_EQ (fensterBreiteLesen(), 900);
    EXPECT_EQ (exportOrdnerLesen(), ziel);

    // Three writers share one file, so each must leave the values of the others alone.
    importDialogOrdnerSchreiben (ziel);
    fensterBreiteSchreiben (640);
    EXPECT_EQ (importDialogOrdnerLesen(), ziel);
    EXPECT_EQ (fensterBreiteLesen(), 640);
    EXPECT_EQ (exportOrdnerLesen(), ziel);

    // A folder that went away, and a relative path, count as missing.
    ASSERT_TRUE (ziel.deleteRecursively());
    EXPECT_EQ (exportOrdnerLesen(), juce::File());
    // The folder really exists below the working directory, so it can only be rejected because its
    // path is relative.
    const auto relativ = juce::File::getCurrentWorkingDirectory().getChildFile ("_oberflaeche_relativ");
    ASSERT_TRUE (relativ.createDirectory());
    // The attribute is set directly because a juce::File always holds an absolute path and could
    // not carry this text.
    oberflaechenAttributSetzen ("exportOrdner", "_oberflaeche_relativ");
    oberflaechenAttributSetzen ("importDialogOrdner", "_oberflaeche_relativ");
    EXPECT_EQ (exportOrdnerLesen(), juce::File());
    EXPECT_EQ (importDialogOrdnerLesen(), juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    // Lies outside the temporary root, so it has to be removed by hand.
    relativ.deleteRecursively();
}

TEST_F (OberflaecheTest, KaputteDateiWirdErsetztMissglueckteBleibtGanz)
{
    schreibe ("<VornaOberflaeche fensterBreite=\"900\" <<< kaputt");
    fensterBreiteSchreiben (700);
    const auto xml = juce::parseXML (oberflaechenDatei());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VornaOberflaeche");
    // Only the new width is there; nothing is rescued from the broken text.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (fensterBreiteLesen(), 700);

    // A write that fails half-way (the file size limit stands in for a full disk, and binds root
    // too): the old file stays as it was, and no temporary file is left.
    const auto vorher = oberflaechenDatei().loadFileAsString();
    rlimit alt {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &alt), 0);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the code under test can handle.
    auto* const altesSignal = std::signal (SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // special rights.
    rlimit klein = alt;
    // 16 bytes are not even enough for the XML declaration, so the write breaks off in its first
    // line.
    klein.rlim_cur = 16;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &klein), 0);
    // The result is only stored here. The limit applies to every file of the process, and an
    // assertion that left the test now would keep it in force.
    const bool geschrieben = oberflaechenAttributSetzen ("exportOrdner", wurzel.getFullPathName());
    ::setrlimit (RLIMIT_FSIZE, &alt);
    std::signal (SIGXFSZ, altesSignal);
    EXPECT_FALSE (geschrieben);
    EXPECT_EQ (oberflaechenDatei().loadFileAsString(), vorher);
    // The one entry is the settings file itself.
    EXPECT_EQ (oberflaechenDatei().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (OberflaecheTest, MarkeGenauEinmalBisSieFehlt)
{
    EXPECT_TRUE (einfuehrungErstmals());
    const auto text = einfuehrungsMarke().loadFileAsString();
    // regex_match demands the whole text, so nothing may stand before or after this one line. The
    // zone is either Z or an offset such as +02:00.
    const std::regex form (R"(VORNA! - Einfuehrung gezeigt \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)\r\n)");
    EXPECT_TRUE (std::regex_match (text.toStdString(), form)) << text;
    EXPECT_FALSE (einfuehrungErstmals());
    EXPECT_FALSE (einfuehrungErstmals());
    // A later call that wrote the marker again would have put in a new time.
    EXPECT_EQ (einfuehrungsMarke().loadFileAsString(), text);
    // No temporary file stays behind.
    EXPECT_EQ (einfuehrungsMarke().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    // The marker file is the only memory: once it is gone, the introduction counts as new.
    ASSERT_TRUE (einfuehrungsMarke().deleteFile());
    EXPECT_TRUE (einfuehrungErstmals());
}

TEST (Oberflaeche, EinfuehrungsTextMitZeitzone)
{
    const auto t = juce::Time::getCurrentTime();
    const auto text = einfuehrungsText (t);
    EXPECT_TRUE (text.startsWith ("VORNA! - Einfuehrung gezeigt "));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    // Cuts out the time between the fixed words and the line end, which the parser should not see.
    const auto zeit = text.fromFirstOccurrenceOf ("gezeigt ", false, false).trimEnd();
    // The written time names the same instant, to the millisecond.
    EXPECT_EQ (juce::Time::fromISO8601 (zeit).toMilliseconds(), t.toMilliseconds()) << zeit;
}

// Run only as the children of the test below: each reports whether it was the one.
TEST (OberflaecheKind, Einfuehrung)
{
    // This test has no fixture and so no temporary root of its own. In a normal run it would set
    // the marker in whatever settings folder is current.
    if (juce::SystemStats::getEnvironmentVariable ("VORNA_EINFUEHRUNG_KIND", {}) != "1")
        GTEST_SKIP() << "only as a child process";
    // The answer goes back through standard output, where the parent looks for it.
    std::printf ("ERSTMALS=%d\n", einfuehrungErstmals() ? 1 : 0);
}

TEST_F (OberflaecheTest, ZweiProzesseZeigenSieEinmal)
{
    ::setenv ("VORNA_EINFUEHRUNG_KIND", "1", 1);
    // Children take over the environment when they start, so the variable is set before the loop
    // and removed right after it.
    std::vector<std::unique_ptr<juce::ChildProcess>> kinder;
    // Both are started before either is waited for, so that they can run at the same time and
    // compete for the marker.
    for (int i = 0; i < 2; ++i)
    {
        kinder.push_back (std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE (kinder.back()->start (juce::StringArray {
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
            "--gtest_filter=OberflaecheKind.Einfuehrung" }));
    }
    ::unsetenv ("VORNA_EINFUEHRUNG_KIND");
    int erste = 0;
    for (auto& k : kinder)
    {
        // Reading comes before waiting: a child facing a full pipe could not finish.
        const auto ausgabe = k->readAllProcessOutput();
        ASSERT_TRUE (k->waitForProcessToFinish (30000));
        // Tells a child that answered from one that crashed or skipped its test, which would
        // otherwise pass as a zero.
        ASSERT_TRUE (ausgabe.contains ("ERSTMALS=")) << ausgabe;
        erste += ausgabe.contains ("ERSTMALS=1");
    }
    // Zero would mean that neither showed the introduction, two that both did.
    EXPECT_EQ (erste, 1);
    EXPECT_TRUE (einfuehrungsMarke().existsAsFile());
    EXPECT_FALSE (einfuehrungErstmals());
}
} // namespace

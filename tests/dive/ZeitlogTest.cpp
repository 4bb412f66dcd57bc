// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "dive/Zeitlog.h"
#include "support/Allokationswaechter.h"

namespace
{
// A scripted clock and a fresh folder per test; the log is written there and read back.
class ZeitlogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own: the tests run in parallel processes, and two picking the same free
        // name race on creating it.
        ordner = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vorna-zeitlog-test-" + juce::Uuid().toString());
        ASSERT_TRUE (ordner.createDirectory().wasOk());
        datei = ordner.getChildFile ("zeit.csv");
    }

    void TearDown() override { ordner.deleteRecursively(); }

    Zeitlog::Uhr uhr()
    {
        return [this] {
            ++uhrGelesen;
            return jetzt;
        };
    }

    // One scope from `von` to `bis` on the scripted clock.
    void messe (Zeitlog& log, const char* label, double von, double bis)
    {
        jetzt = von;
        Zeitlog::Messung m (log, label);
        jetzt = bis;
    }

    juce::String inhalt() const { return datei.loadFileAsString(); }

    juce::File ordner, datei;
    double jetzt = 0.0;
    int uhrGelesen = 0;
};

TEST_F (ZeitlogTest, ZeilenJederArt)
{
    jetzt = 1000.0;
    {
        Zeitlog log (datei.getFullPathName(), uhr());
        ASSERT_TRUE (log.istAn());
        jetzt = 1002.5;
        log.vermerk ("tap 1");
        messe (log, "bestelle.quelle", 1010.0, 1013.9); // below 4 ms: statistics only
        messe (log, "Tauchgang.tick", 1020.0, 1024.0);
        messe (log, "Tauchgang.tick", 1030.0, 1037.5);
        jetzt = 1060.0; // well under 5 s: the final summary comes from the end of the log
    }
    EXPECT_EQ (juce::String ("ms;was;dauer_ms\n"
                             "2.5;tap 1;\n"
                             "24.0;Tauchgang.tick;4.00\n"
                             "37.5;Tauchgang.tick;7.50\n"
                             "60.0;SUMME Tauchgang.tick;11.5 ms in 0.1 s (19.2 %), 2x, max 7.5 ms\n"
                             "60.0;SUMME bestelle.quelle;3.9 ms in 0.1 s (6.5 %), 1x, max 3.9 ms\n"),
               inhalt());
}

TEST_F (ZeitlogTest, SummeAlleFuenfSekundenBeginntVonNull)
{
    {
        Zeitlog log (datei.getFullPathName(), uhr());
        messe (log, "a", 100.0, 101.0);
        messe (log, "b", 4990.0, 4999.9); // 4999.9 ms after the start: no summary yet
        messe (log, "b", 4995.0, 5000.0); // exactly 5 s: summary
        {
            jetzt = 5100.0;
            Zeitlog::Messung m (log, "b");
            jetzt = 5106.0;
            m.ende(); // ended early; the destructor adds nothing
            jetzt = 5900.0;
        }
        jetzt = 6000.0;
    }
    EXPECT_EQ (juce::String ("ms;was;dauer_ms\n"
                             "4999.9;b;9.90\n"
                             "5000.0;b;5.00\n"
                             "5000.0;SUMME a;1.0 ms in 5.0 s (0.0 %), 1x, max 1.0 ms\n"
                             "5000.0;SUMME b;14.9 ms in 5.0 s (0.3 %), 2x, max 9.9 ms\n"
                             "5106.0;b;6.00\n"
                             "6000.0;SUMME b;6.0 ms in 1.0 s (0.6 %), 1x, max 6.0 ms\n"),
               inhalt());
}

TEST_F (ZeitlogTest, SummenspanneNieUnterEinerMillisekunde)
{
    {
        Zeitlog log (datei.getFullPathName(), uhr());
        jetzt = 4.0;
        Zeitlog::Messung m (log, "x");
        jetzt = 5.0;
        log.summe (false); // nothing finished yet: no lines, period restarts at 5 ms
        m.ende();
        log.summe (true); // a period of 0 ms counts as 1 ms
    }
    EXPECT_EQ (juce::String ("ms;was;dauer_ms\n"
                             "5.0;SUMME x;1.0 ms in 0.0 s (100.0 %), 1x, max 1.0 ms\n"),
               inhalt());
}

TEST_F (ZeitlogTest, AlteDateiWirdGeleertKopfSechzehnBytes)
{
    juce::String alt;
    for (int i = 0; i < 200; ++i)
        alt << "0.0;alter Eintrag;99.00\n";
    ASSERT_TRUE (datei.replaceWithText (alt));
    {
        Zeitlog log (datei.getFullPathName(), uhr());
        EXPECT_TRUE (log.istAn());
    }
    EXPECT_EQ (16, datei.getSize());
    EXPECT_EQ (juce::String ("ms;was;dauer_ms\n"), inhalt());
}

TEST_F (ZeitlogTest, OhneBrauchbarenPfadAusUndOhneDatei)
{
    const auto relativ = juce::String ("vorna-zeitlog-") + juce::String::toHexString (juce::Random().nextInt64())
                         + ".csv";
    const struct
    {
        const char* fall;
        juce::String pfad;
    } faelle[] {
        { "leer", {} },
        { "relativ", relativ },
        { "Laufwerk (kein POSIX-Pfad)", "C:\\vorna\\zeit.csv" },
        { "Ordner fehlt", ordner.getChildFile ("fehlt/zeit.csv").getFullPathName() },
        { "ist ein Ordner", ordner.getFullPathName() },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        {
            Zeitlog log (f.pfad, uhr());
            EXPECT_FALSE (log.istAn());
            messe (log, "Tauchgang.tick", 0.0, 50.0);
            log.vermerk ("tap");
            log.summe (true);
        }
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (relativ).exists());
        EXPECT_FALSE (ordner.getChildFile ("fehlt").exists());
        EXPECT_TRUE (ordner.isDirectory());
        EXPECT_EQ (0, ordner.getNumberOfChildFiles (juce::File::findFilesAndDirectories));
    }
}

TEST_F (ZeitlogTest, AusLiestKeineUhrUndAllokiertNicht)
{
    Zeitlog log ({}, uhr());
    uhrGelesen = 0;
    VORNA_ERWARTE_ECHTZEITSICHER ({
        Zeitlog::Messung m (log, "Tauchgang.tick");
        m.ende();
    });
    EXPECT_EQ (0, uhrGelesen);

    if (juce::SystemStats::getEnvironmentVariable ("VORNA_ZEITLOG", {}).isNotEmpty())
        GTEST_SKIP() << "VORNA_ZEITLOG is set: the process-wide log is on";
    { Zeitlog::Messung erste ("Tauchgang.tick"); } // the process-wide log decides on first use
    VORNA_ERWARTE_ECHTZEITSICHER ({ Zeitlog::Messung m ("Tauchgang.tick"); });
}

// The process-wide log takes its file from VORNA_ZEITLOG and writes its last summary when the
// program exits. The exit runs in a fresh process, which re-runs this test and inherits the path.
TEST (ZeitlogProzess, SchreibtSummeBeimBeenden)
{
    auto pfad = juce::SystemStats::getEnvironmentVariable ("VORNA_ZEITLOG_ENDETEST", {});
    std::optional<juce::TemporaryFile> temp;
    if (pfad.isEmpty())
    {
        temp.emplace (".csv");
        pfad = temp->getFile().getFullPathName();
        ::setenv ("VORNA_ZEITLOG_ENDETEST", pfad.toRawUTF8(), 1);
    }
    ::setenv ("VORNA_ZEITLOG", pfad.toRawUTF8(), 1);

    const std::string stil = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            {
                Zeitlog::Messung m ("Test.ende");
            }
            Zeitlog::instanz().vermerk ("fertig");
            std::exit (0);
        },
        testing::ExitedWithCode (0), "");
    GTEST_FLAG_SET (death_test_style, stil);
    ::unsetenv ("VORNA_ZEITLOG");
    ::unsetenv ("VORNA_ZEITLOG_ENDETEST");

    juce::StringArray zeilen;
    zeilen.addLines (juce::File (pfad).loadFileAsString());
    zeilen.removeEmptyStrings();
    ASSERT_EQ (3, zeilen.size()) << juce::File (pfad).loadFileAsString();
    EXPECT_EQ ("ms;was;dauer_ms", zeilen[0]);
    EXPECT_TRUE (zeilen[1].endsWith (";fertig;")) << zeilen[1];
    EXPECT_TRUE (zeilen[2].contains (";SUMME Test.ende;")) << zeilen[2];
    EXPECT_TRUE (zeilen[2].contains (" %), 1x, max ")) << zeilen[2];
}
} // namespace

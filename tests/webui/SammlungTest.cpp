// SPDX-License-Identifier: GPL-3.0-or-later
// The creature collection file: recording once per creature, merging, a damaged file set aside,
// what the page receives, and several instances writing at once.
#include "webui/Sammlung.h"

#include "support/ErsatzWurzel.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <limits>

#include <sys/wait.h>
#include <unistd.h>

using namespace kvo::web;

namespace
{
// GoogleTest builds a new fixture for each test, so wurzel is set up before the body runs and is
// gone after it. Tests such as NichtSammelbaresBeruehrtNichts count on finding no collection file
// at the start. The helpers hold no state and reach the file through sammlungsPfad().
class SammlungTest : public testing::Test
{
protected:
    ErsatzWurzel wurzel { "_sammlung" };

    // Fills the five fields that make up the key, in key order: kobbel (3, 1, 1, 2) has the key
    // "3|1|1|2|0", where the last part is selten. The seed keeps its default.
    static KobbelEintrag kobbel (int modus, int art, int variante, int stufe, bool selten = false)
    {
        KobbelEintrag e;
        e.modus = modus;
        e.art = art;
        e.variante = variante;
        e.stufe = stufe;
        e.selten = selten;
        return e;
    }

    // The local date in the form the file stores, year first. The page gets another form, so this
    // value is only compared with what sammlungLesen or the raw text gives.
    static juce::String heute() { return juce::Time::getCurrentTime().formatted ("%Y-%m-%d"); }

    // Puts arbitrary text in place of the collection, bypassing the code under test. The folder is
    // created first because writing into a missing one fails. A failing ASSERT_TRUE leaves only
    // this helper; the calling test runs on, marked as failed.
    static void dateiSchreiben (const juce::String& text)
    {
        const auto d = sammlungsPfad();
        d.getParentDirectory().createDirectory();
        ASSERT_TRUE (d.replaceWithText (text));
    }

    // Looks only in the collection's own folder, not below it, and returns an empty array when
    // nothing was set aside.
    static juce::Array<juce::File> kaputte()
    {
        return sammlungsPfad().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Collection.kaputt-*");
    }
};

TEST_F (SammlungTest, DasselbeKobbelAmSelbenTagSchreibtEinmal)
{
    const auto e = kobbel (3, 1, 1, 2);
    EXPECT_EQ (e.schluessel(), "3|1|1|2|0");
    EXPECT_TRUE (sammlungVermerken (e, false));
    // Taken after the first write, so that an unchanged time shows the second call left the file
    // alone, and did not merely return false after writing the same content again.
    const auto zeit = sammlungsPfad().getLastModificationTime();
    EXPECT_FALSE (sammlungVermerken (e, false));
    EXPECT_EQ (sammlungsPfad().getLastModificationTime(), zeit);
    int zustand = -1;
    const auto s = sammlungLesen (&zustand);
    EXPECT_EQ (zustand, sammlungGelesen);
    ASSERT_EQ (s.size(), 1u);
    EXPECT_EQ (s.at ("3|1|1|2|0").gesehen, heute());
    EXPECT_TRUE (s.at ("3|1|1|2|0").gefangen.isEmpty());
    // A catch of a creature already seen still writes.
    EXPECT_TRUE (sammlungVermerken (e, true));
    EXPECT_EQ (sammlungLesen().at ("3|1|1|2|0").gefangen, heute());
}

TEST_F (SammlungTest, EinNeuesGefangenesAufFrischerDatei)
{
    EXPECT_TRUE (sammlungVermerken (kobbel (5, 5, 8, 6, true), true));
    // Checks the raw text before parsing it, which pins down what a parser would hide: the
    // declaration, the CRLF line ends and the attribute order. A first catch fills in both dates,
    // because a caught creature has also been seen.
    const auto text = sammlungsPfad().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<VornaCollection version=\"1\">\r\n"));
    EXPECT_TRUE (text.contains ("<Kobbel k=\"5|5|8|6|1\" gesehen=\"" + heute() + "\" gefangen=\"" + heute() + "\"/>"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

TEST_F (SammlungTest, NichtSammelbaresBeruehrtNichts)
{
    struct Fall
    {
        int modus, art, variante, stufe;
    };
    // Each row steps over one limit and keeps the other values valid. Together with the accepted
    // 5|5|8|6 and 0|0|1|1 elsewhere, they mark the upper ends 5, 5, 8 and 6 and the lower end 1
    // for variante and stufe. Passing true shows that even a catch creates no file.
    for (const auto f : { Fall { 0, 0, 1, 0 }, Fall { 0, 0, 0, 1 }, Fall { 0, 0, 9, 1 }, Fall { -1, 0, 1, 1 },
                          Fall { 6, 0, 1, 1 }, Fall { 0, 6, 1, 1 }, Fall { 0, 0, 1, 7 } })
    {
        EXPECT_FALSE (sammlungVermerken (kobbel (f.modus, f.art, f.variante, f.stufe), true));
        EXPECT_FALSE (sammlungsPfad().exists()) << f.modus << " " << f.art << " " << f.variante << " " << f.stufe;
    }
}

TEST_F (SammlungTest, DoppelteSchluesselNehmenDasFruehesteDatum)
{
    // Three elements share one key and are merged field by field. For gesehen the empty date must
    // not win although it sorts before any other, which leaves 2026-11-10; for gefangen 2026-11-30
    // beats 2026-12-01. Root and element names are accepted in any case, and the foreign element
    // is ignored.
    dateiSchreiben ("<vornacollection version=\"1\"><Kobbel k=\"1|2|3|4|0\" gesehen=\"2026-11-12\"/>"
                    "<KOBBEL k=\"1|2|3|4|0\" gesehen=\"2026-11-10\" gefangen=\"2026-12-01\"/>"
                    "<Kobbel k=\"1|2|3|4|0\" gesehen=\"\" gefangen=\"2026-11-30\"/><Anders k=\"x\"/></vornacollection>");
    int zustand = -1;
    const auto s = sammlungLesen (&zustand);
    EXPECT_EQ (zustand, sammlungGelesen);
    ASSERT_EQ (s.size(), 1u);
    EXPECT_EQ (s.at ("1|2|3|4|0").gesehen, "2026-11-10");
    EXPECT_EQ (s.at ("1|2|3|4|0").gefangen, "2026-11-30");
}

TEST_F (SammlungTest, DieSeiteBekommtNurVollstaendigeEintraege)
{
    // Two of the four elements reach the page. The first key has only four parts and the second
    // element has no sighting date, so both are held back. The third is complete, and the fourth
    // has five parts, even if not all of them are clean numbers.
    dateiSchreiben ("<VornaCollection version=\"1\"><Kobbel k=\"1|2|3|4\" gesehen=\"2026-11-10\"/>"
                    "<Kobbel k=\"0|0|1|1|0\" gesehen=\"\" gefangen=\"2026-11-10\"/>"
                    "<Kobbel k=\"2|4|7|3|1\" gesehen=\"2026-11-10\" gefangen=\"10.11.2026\"/>"
                    "<Kobbel k=\"x|4y|7|3|0\" gesehen=\"2026-01-02\"/></VornaCollection>");
    const auto seite = sammlungFuerSeite();
    ASSERT_TRUE (seite.isArray());
    ASSERT_EQ (seite.size(), 2);
    const auto& a = seite[0];
    EXPECT_EQ ((int) a["modus"], 2);
    EXPECT_EQ ((int) a["art"], 4);
    EXPECT_EQ ((int) a["variante"], 7);
    EXPECT_EQ ((int) a["stufe"], 3);
    EXPECT_TRUE ((bool) a["selten"]);
    // The sighting date is turned round for the page, while the catch date is already in page form
    // and passes unchanged.
    EXPECT_EQ (a["gesehen"].toString(), "10.11.2026");
    EXPECT_EQ (a["gefangen"].toString(), "10.11.2026");
    // Parts without leading digits read as 0; no catch, no member.
    const auto& b = seite[1];
    EXPECT_EQ ((int) b["modus"], 0);
    EXPECT_EQ ((int) b["art"], 4);
    EXPECT_FALSE ((bool) b["selten"]);
    EXPECT_FALSE (b.hasProperty ("gefangen"));

    // What the page is not sent stays in the file when something else is recorded.
    ASSERT_TRUE (sammlungVermerken (kobbel (0, 0, 1, 1), false));
    const auto s = sammlungLesen();
    EXPECT_EQ (s.count ("1|2|3|4"), 1u);
    // The stored sighting date was empty, so recording the creature fills it in. The catch date
    // already there has to survive that.
    EXPECT_EQ (s.at ("0|0|1|1|0").gesehen, heute());
    EXPECT_EQ (s.at ("0|0|1|1|0").gefangen, "2026-11-10");
}

TEST_F (SammlungTest, EineKaputteDateiGehtBeiseite)
{
    // The last one made the framework's parser loop for ever.
    for (const char* kaputt : { "kein XML", "<Fremd version=\"1\"/>", "",
                                "<VornaCollection version=\"1\">\r\n <o Kbbel k=\"3|1|<?xml a=\"1\" b=\"2\"?>\r\n-\r\n<11-" })
    {
        SCOPED_TRACE (kaputt);
        // Clears what the previous round set aside, so that the single file expected below belongs
        // to this round.
        for (auto& f : kaputte())
            f.deleteFile();
        dateiSchreiben (kaputt);
        int zustand = -1;
        EXPECT_TRUE (sammlungLesen (&zustand).empty());
        EXPECT_EQ (zustand, sammlungKaputt);
        // For a damaged file the page gets void, not an empty array, which would look like a
        // collection without creatures.
        EXPECT_TRUE (sammlungFuerSeite().isVoid());

        // Recording works despite the damage: the old file is moved away and a new one starts with
        // just this creature. An empty file takes the same path as broken XML or a foreign root.
        ASSERT_TRUE (sammlungVermerken (kobbel (1, 1, 1, 1), false));
        const auto beiseite = kaputte();
        ASSERT_EQ (beiseite.size(), 1);
        // The time in the name cannot be predicted, so only its length and ending are compared
        // with a sample name.
        const auto name = beiseite[0].getFileName();
        // Collection.kaputt-YYYYMMDD-HHMMSS.xml
        EXPECT_EQ (name.length(), juce::String ("Collection.kaputt-20261110-140307.xml").length()) << name;
        EXPECT_TRUE (name.endsWith (".xml"));
        // The text set aside must be the damaged one, unaltered, since it is the only copy left of
        // what the user had.
        EXPECT_EQ (beiseite[0].loadFileAsString(), kaputt);
        const auto s = sammlungLesen (&zustand);
        EXPECT_EQ (zustand, sammlungGelesen);
        ASSERT_EQ (s.size(), 1u);
        EXPECT_EQ (s.count ("1|1|1|1|0"), 1u);
        sammlungsPfad().deleteFile();
    }
}

TEST (SammlungDatum, FuerDieSeite)
{
    // Only a text of exactly three parts joined by hyphens is turned round. Two parts, four parts,
    // an empty text or a date already in page form come back unchanged.
    const std::pair<const char*, const char*> faelle[] { { "2026-11-10", "10.11.2026" }, { "10.11.2026", "10.11.2026" },
                                                         { "", "" }, { "2026-11", "2026-11" }, { "1-2-3-4", "1-2-3-4" } };
    for (const auto& [ein, aus] : faelle)
        EXPECT_EQ (datumFuerSeite (ein), aus) << ein;
}

TEST (SammlungEintrag, AusDerNachricht)
{
    struct Fall
    {
        const char* json;
        int modus, art, variante, stufe;
        bool selten;
        std::int64_t seed;
    };
    // Missing fields take values that sammlungVermerken refuses, such as modus -1 and stufe 0, so
    // an empty message cannot be recorded. Numbers may arrive as text, and 1 counts as true. A
    // seed of 1e300 is limited to a value just below the 64-bit maximum, because converting a
    // double that does not fit is undefined in C++.
    const Fall faelle[] {
        { "{}", -1, -1, 0, 0, false, -1 },
        { "{\"seed\": null, \"modus\": 2, \"art\": 3, \"variante\": 4, \"stufe\": 5, \"selten\": true}", 2, 3, 4, 5, true, -1 },
        { "{\"seed\": 1099511627776}", -1, -1, 0, 0, false, 1099511627776 },
        { "{\"seed\": \"4711\", \"stufe\": \"2\", \"selten\": 1}", -1, -1, 0, 2, true, 4711 },
        { "{\"seed\": 1e300}", -1, -1, 0, 0, false, 9200000000000000000 },
        // A digit run beyond 64 bits saturates instead of overflowing.
        { "{\"seed\": \"99999999999999999999999\"}", -1, -1, 0, 0, false, std::numeric_limits<std::int64_t>::max() },
        { "[1, 2]", -1, -1, 0, 0, false, -1 },
    };
    for (const auto& f : faelle)
    {
        const auto e = kobbelEintragBilden (juce::JSON::parse (f.json));
        EXPECT_EQ (e.modus, f.modus) << f.json;
        EXPECT_EQ (e.art, f.art) << f.json;
        EXPECT_EQ (e.variante, f.variante) << f.json;
        EXPECT_EQ (e.stufe, f.stufe) << f.json;
        EXPECT_EQ (e.selten, f.selten) << f.json;
        EXPECT_EQ (e.seed, f.seed) << f.json;
    }
}

// Child processes record at once; every sighting must be in the file afterwards.
TEST_F (SammlungTest, ZweiProzesseVerlierenNichts)
{
    // Twelve rounds give twelve different keys: i % 6 runs through art 0 to 5 and 1 + i / 6
    // through variante 1 and 2, so i = 7 gives art 1, variante 2. The child number is the modus,
    // which keeps the two sets apart and makes 24 entries in all.
    constexpr int proProzess = 12;
    std::vector<pid_t> kinder;
    for (int k = 0; k < 2; ++k)
    {
        const pid_t pid = ::fork();
        ASSERT_GE (pid, 0);
        if (pid == 0)
        {
            // A failed check in the child would not reach the parent's test result, so the outcome
            // travels as the exit status. Leaving by _exit also keeps the child from running the
            // fixture's destructors and the remaining tests.
            bool gut = true;
            // The call stands before && gut, so that a failed write does not skip the later ones.
            for (int i = 0; i < proProzess; ++i)
                gut = sammlungVermerken (kobbel (k, i % 6, 1 + i / 6, 1), k == 1) && gut;
            ::_exit (gut ? 0 : 1);
        }
        kinder.push_back (pid);
    }
    // Both children must have ended before the file is read. WIFEXITED comes first because the
    // exit status only has a meaning after a normal exit.
    for (const auto pid : kinder)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }
    const auto s = sammlungLesen();
    EXPECT_EQ (s.size(), (std::size_t) (2 * proProzess));
    // Only child 1 recorded catches, so a catch date must go together with a key that begins with
    // "1|".
    for (const auto& [k, d] : s)
        EXPECT_EQ (d.gefangen.isNotEmpty(), k.startsWith ("1|")) << k;
}

// Another instance holding the file longer than 3000 ms: the sighting waits for the next write.
TEST_F (SammlungTest, EinBlockierterVermerkKommtMitDemNaechsten)
{
    // The pipe tells the parent when the child really holds the lock; without it the parent might
    // record before the lock is taken.
    int rohr[2];
    ASSERT_EQ (::pipe (rohr), 0);
    const pid_t pid = ::fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // This has to be the very name the collection locks under, or the parent would not be held
        // up at all.
        juce::InterProcessLock sperre (kvo::preset::sperrName ("PloverAudio_VornaCollection"));
        const bool da = sperre.enter (5000);
        char c = da ? 'j' : 'n';
        [[maybe_unused]] const auto n = ::write (rohr[1], &c, 1);
        // Longer than the 3000 ms wait, so the lock cannot come free before the parent gives up.
        // It ends with the process.
        juce::Thread::sleep (3600);
        ::_exit (0);
    }
    char c = 0;
    ASSERT_EQ (::read (rohr[0], &c, 1), 1);
    ASSERT_EQ (c, 'j');
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (sammlungVermerken (kobbel (4, 4, 4, 4), false));
    const auto gewartet = juce::Time::getMillisecondCounterHiRes() - start;
    // The lower bound shows that the call really waited; it leaves 100 ms below the limit for
    // timer differences.
    EXPECT_GE (gewartet, 2900.0);
    // It gave up (false above); the bound only catches a wait without end.
    EXPECT_LT (gewartet, testhilfe::warteGrenzeMs (3500.0)) << "the give-up on the held lock";
    int status = 0;
    // Waiting for the child's end makes sure that the lock is free for the next recording.
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ::close (rohr[0]);
    ::close (rohr[1]);

    EXPECT_TRUE (sammlungVermerken (kobbel (1, 1, 1, 1), false));
    const auto s = sammlungLesen();
    EXPECT_EQ (s.size(), 2u);
    EXPECT_EQ (s.count ("4|4|4|4|0"), 1u);
}
} // namespace

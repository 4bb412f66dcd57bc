// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HoerEinstellungen.h"
#include "session/HoerProtokoll.h"
#include "session/HoerWoerter.h"
#include "session/SitzungsLeser.h"
#include "SitzungsWurzel.h"
#include "JsonHilfe.h"

namespace
{
// Exercises the settings of a listening round and the counts that steer it. Round objects go
// through rundeAnwenden(), which replaces the previous round's values. Counts are kept under keys
// such as BODY|PAD and decide both when a round is complete and which run durchlaufWaehlen()
// picks. fortsetzen() rebuilds them from the logs on disk for the current runde, so that must be
// set first; naechsteRunde() applies the pending object and then counts again.
TEST (HoerRunden, RundenObjektMitStandardwertenUndGrenzen)
{
    // Values out of range are pulled to its edge: jeDurchlauf (read into ziel) 1 to 100, strange 0
    // to 100, oneShots 1 to 4, and a runde of 1e300 becomes the largest int. Text that is no
    // number acts as 0, so "viele" ends at 1, while "7" is read as 7. Without its own value
    // wiederholenAlle is 0 in round 1 and 15 in the later ones.
    const struct
    {
        const char* json;
        int runde, ziel, strange, oneShots, startEbene, wiederholenAlle;
        const char* kriterium;
    } faelle[] {
        { "{}", 1, 12, 50, 1, 0, 0, "klang" },
        { "{\"runde\": 2}", 2, 12, 50, 1, 0, 15, "klang" },
        { "{\"runde\": 3, \"wiederholenAlle\": 4}", 3, 12, 50, 1, 0, 4, "klang" },
        { "{\"runde\": 0, \"jeDurchlauf\": 0, \"strange\": -5, \"oneShots\": 0, \"startEbene\": -3}", 1, 1, 0, 1, 0, 0, "klang" },
        { "{\"jeDurchlauf\": 500, \"strange\": 500, \"oneShots\": 9, \"wiederholenAlle\": 200}", 1, 100, 100, 4, 0, 100, "klang" },
        { "{\"jeDurchlauf\": \"viele\", \"kriterium\": \" Vielfalt \"}", 1, 1, 50, 1, 0, 0, "vielfalt" },
        { "{\"runde\": 1e300, \"jeDurchlauf\": -1e300, \"startEbene\": \"7\"}", 2147483647, 1, 50, 1, 7, 15, "klang" },
    };
    for (const auto& f : faelle)
    {
        // Starts from leftovers of another round, so that a field missing from the object must
        // return to its default: with {} ziel goes from 3 to 12.
        HoerEinstellungen e;
        e.decke = true;
        e.durchlaeufe.push_back ({ 1, 1 });
        e.kriterium = "alt";
        e.ziel = 3;
        e.rundeAnwenden (gelesen (f.json));
        EXPECT_EQ (f.runde, e.runde) << f.json;
        EXPECT_EQ (f.ziel, e.ziel) << f.json;
        EXPECT_EQ (f.strange, e.strange) << f.json;
        EXPECT_EQ (f.oneShots, e.oneShots) << f.json;
        EXPECT_EQ (f.startEbene, e.startEbene) << f.json;
        EXPECT_EQ (f.wiederholenAlle, e.wiederholenAlle) << f.json;
        EXPECT_EQ (juce::String (f.kriterium), e.kriterium) << f.json;
        EXPECT_FALSE (e.decke) << f.json;
        EXPECT_TRUE (e.durchlaeufe.empty()) << f.json;
    }
}

TEST (HoerRunden, DurchlaufListeAusTexten)
{
    HoerEinstellungen e;
    // Case and outer blanks do not matter, and texture is another word for mode 0, whose key says
    // MOVEMENT. NIX is no known mode and 7 is no text, so three of the five entries remain.
    e.rundeAnwenden (gelesen (R"({"durchlaeufe": ["texture|pad", " BODY|KEYS ", "NIX|PAD", 7, "random|synth/lead"]})"));
    const std::vector<HoerDurchlauf> erwartet { { 0, 2 }, { 3, 0 }, { 5, 3 } };
    EXPECT_EQ (erwartet, e.durchlaeufe);
}

TEST (HoerRunden, RundeFertig)
{
    HoerEinstellungen e;
    e.zaehler["MOVEMENT|KEYS"] = 999;
    EXPECT_FALSE (e.rundeFertig()); // no run list: never complete

    // Run { 0, 0 } is MOVEMENT|KEYS, already at 999, so only BODY|PAD holds the round back. One
    // run's surplus does not make up for another's 11 of 12.
    e.durchlaeufe = { { 0, 0 }, { 3, 2 } };
    e.ziel = 12;
    e.zaehler["BODY|PAD"] = 11;
    EXPECT_FALSE (e.rundeFertig());
    e.zaehler["BODY|PAD"] = 12;
    EXPECT_TRUE (e.rundeFertig());
}

TEST (HoerRunden, DurchlaufWaehlen)
{
    HoerEinstellungen e;
    e.durchlaeufe = { { 1, 0 }, { 2, 3 } };
    e.modus = 1;
    e.kategorie = 0;
    e.durchlaufGesetzt = true;
    e.nr = 5;
    // Both runs stand at 0, so the counts alone cannot decide. Picking a run also sets nr back to
    // 0.
    e.durchlaufWaehlen();
    EXPECT_EQ (2, e.modus); // the current run is left out while another is there
    EXPECT_EQ (3, e.kategorie);
    EXPECT_EQ (0, e.nr);
    EXPECT_TRUE (e.durchlaufGesetzt);

    e.durchlaeufe = { { 4, 1 } };
    e.modus = 4;
    e.kategorie = 1;
    e.durchlaufWaehlen();
    EXPECT_EQ (4, e.modus); // a single run is picked again
    EXPECT_EQ (1, e.kategorie);

    // All 24 runs: the fewest counts win, ties keep the earlier one.
    HoerEinstellungen alle;
    for (int m = 0; m < 6; ++m)
        for (int k = 0; k < 4; ++k)
            alle.zaehler[durchlaufSchluessel (m, k)] = 3;
    // Two runs tie at 1 while the others stand at 3. An empty run list opens the choice to the
    // full grid, where AMBIENT|KEYS is { 1, 0 } and comes before WEIRD|PAD.
    alle.zaehler["WEIRD|PAD"] = 1;
    alle.zaehler["AMBIENT|KEYS"] = 1;
    alle.durchlaufWaehlen();
    EXPECT_EQ (1, alle.modus);
    EXPECT_EQ (0, alle.kategorie);
}

TEST (HoerRunden, Woerter)
{
    EXPECT_EQ (juce::String ("BODY|SYNTH/LEAD"), durchlaufSchluessel (3, 3));
    EXPECT_EQ (juce::String ("MOVEMENT|PLUCK/BELL"), durchlaufSchluessel (0, 1));
    // Indexes outside 0 to 3 go to the nearest end: -1 gives KEYS, 4 gives SYNTH/LEAD.
    EXPECT_EQ (juce::String ("KEYS"), hoerKategorieName (-1));
    EXPECT_EQ (juce::String ("PAD"), hoerKategorieName (2));
    EXPECT_EQ (juce::String ("SYNTH/LEAD"), hoerKategorieName (4));

    // The criterion chooses the column. Votes beyond the scale act like its end, so -7 equals -2;
    // outside vielfalt, -1 and -2 both give nein.
    const struct
    {
        int stimme;
        const char* vielfalt;
        const char* sonst;
    } stimmen[] { { 2, "gut_anders", "ja" }, { 1, "gut_anders", "ja" }, { 0, "offen", "offen" },
                  { -1, "zu_aehnlich", "nein" }, { -2, "zu_weit", "nein" }, { -7, "zu_weit", "nein" } };
    for (const auto& s : stimmen)
    {
        EXPECT_EQ (juce::String (s.vielfalt), vielfaltName (s.stimme, "vielfalt")) << s.stimme;
        EXPECT_EQ (juce::String (s.sonst), vielfaltName (s.stimme, "laut")) << s.stimme;
    }

    const auto& g = gruendeText();
    ASSERT_EQ (12u, g.size());
    EXPECT_EQ (juce::String ("uebersteuert"), g.front().first);
    EXPECT_EQ (juce::String ("really good - I'd work with this"), g[10].second);
    EXPECT_EQ (juce::String ("knackt"), g.back().first);
}

using HoerFortsetzen = SitzungsWurzel;

TEST_F (HoerFortsetzen, ZaehltNurZaehlendeWeiterZeilenDerRunde)
{
    const auto log = kvo::preset::ordnerAnlegen (ordner()).getChildFile ("sitzung-2026-01-01_10-00-00.jsonl");
    // Round 1 takes four of the eight lines: the first and the MOVEMENT one under their runs,
    // ERFUNDEN and the last only in the total. A line without runde belongs to round 1. Left out
    // are the one lacking zaehlt, the one of round 2, the torn one and the angebot.
    const juce::String inhalt =
        R"({"typ": "weiter", "angebot": 1, "zaehlt": true, "durchlauf": "BODY|KEYS"})" "\n"
        R"({"typ": "weiter", "entscheidung": "uebersprungen", "durchlauf": "BODY|KEYS"})" "\n"
        R"({"typ": "weiter", "zaehlt": true, "durchlauf": "BODY|KEYS", "runde": 2})" "\n"
        R"({"typ": "weiter", "zaehlt": true, "durchlauf": "BODY|KE)" "\n"
        R"({"typ": "angebot", "zaehlt": false})" "\n"
        R"({"typ": "weiter", "zaehlt": true, "durchlauf": "MOVEMENT|PAD", "runde": 1})" "\r\n"
        R"({"typ": "weiter", "zaehlt": true, "durchlauf": "ERFUNDEN|PAD"})" "\n"
        R"({"typ": "weiter", "zaehlt": true})";
    ASSERT_TRUE (log.replaceWithData (inhalt.toRawUTF8(), inhalt.getNumBytesAsUTF8()));
    // Not a log by its name: never read.
    ASSERT_TRUE (ordner().getChildFile ("notiz.jsonl").replaceWithText (R"({"typ": "weiter", "zaehlt": true, "durchlauf": "BODY|KEYS"})"));

    HoerEinstellungen e;
    // A stale count: fortsetzen() must clear what was there and not add to it.
    e.zaehler["GLITCH|PAD"] = 4;
    e.fortsetzen();
    EXPECT_EQ (1, e.zaehler["BODY|KEYS"]);
    EXPECT_EQ (1, e.zaehler["MOVEMENT|PAD"]);
    EXPECT_EQ (0, e.zaehler["GLITCH|PAD"]);
    // count() is used because operator[] would create the key it is asked about.
    EXPECT_EQ (0, e.zaehler.count ("ERFUNDEN|PAD"));
    EXPECT_EQ (4, e.gesamt); // a counted decision of an unknown run or of none still counts in total
    ASSERT_EQ (1, e.fortsetzFehler.size());
    EXPECT_EQ (juce::String ("sitzung-2026-01-01_10-00-00.jsonl: 1 Zeile beschaedigt - uebersprungen"), e.fortsetzFehler[0]);

    e.runde = 2;
    e.fortsetzen();
    EXPECT_EQ (1, e.zaehler["BODY|KEYS"]);
    EXPECT_EQ (0, e.zaehler["MOVEMENT|PAD"]);
    EXPECT_EQ (1, e.gesamt);

    EXPECT_EQ (inhalt, log.loadFileAsString()); // reading loses nothing
}

TEST_F (HoerFortsetzen, NaechsteRundeNimmtDasAusstehendeObjektUndZaehltNeu)
{
    HoerEinstellungen e;
    EXPECT_FALSE (e.naechsteRunde());
    EXPECT_EQ (1, e.runde);

    {
        HoerProtokoll p;
        auto* w = new juce::DynamicObject();
        w->setProperty ("typ", "weiter");
        w->setProperty ("zaehlt", true);
        w->setProperty ("durchlauf", "GLITCH|PAD");
        // Puts the line into round 2, although the entry itself names no round. The end of the
        // block finishes the writer, so the line is on disk before naechsteRunde() reads it.
        p.stehendeFelder.set ("runde", 2);
        p.schreiben (juce::var (w));
    }

    // danach nests the following round. Applying the object leaves the inner one pending, so the
    // calls lead to round 2, then 3, and the third finds nothing and returns false.
    e.ausstehendeRunde = gelesen (R"({"runde": 2, "durchlaeufe": ["GLITCH|PAD"], "jeDurchlauf": 1,
                                     "danach": {"runde": 3, "kriterium": "vielfalt"}})");
    e.durchlaufGesetzt = true;
    ASSERT_TRUE (e.naechsteRunde());
    EXPECT_EQ (2, e.runde);
    EXPECT_FALSE (e.durchlaufGesetzt);
    EXPECT_EQ (1, e.zaehler["GLITCH|PAD"]); // the writer's own line, read back
    EXPECT_TRUE (e.rundeFertig());
    EXPECT_TRUE (e.fortsetzFehler.isEmpty());

    ASSERT_TRUE (e.naechsteRunde());
    EXPECT_EQ (3, e.runde);
    EXPECT_EQ (juce::String ("vielfalt"), e.kriterium);
    EXPECT_EQ (15, e.wiederholenAlle);
    EXPECT_EQ (0, e.gesamt);
    EXPECT_FALSE (e.naechsteRunde());
}

TEST_F (HoerFortsetzen, FeindlicheZeilenWerdenUebersprungenOhneGuteZuVerlieren)
{
    const auto gut = juce::String (R"({"typ": "weiter", "zaehlt": true, "durchlauf": "WEIRD|PAD"})");
    juce::MemoryOutputStream boese;
    // Nine damaged lines are mixed with three good ones. This first has 100001 open brackets,
    // enough to exhaust the stack of a parser that recurses without a depth limit.
    boese << "[" << juce::String::repeatedString ("[", 100000) << R"("weiter", "zaehlt": true)" << "\n" << gut << "\n";
    boese << R"({"typ": "weiter", "zaehlt": true, "runde": "2"})" << "\n";                       // round as text
    boese << R"({"typ": "weiter", "zaehlt": true, "durchlauf": {"a": 1}})" << "\n";              // run as object
    boese << R"({"typ": "weiter", "zaehlt": true, "dauerMs": -22222222222222222222})" << "\n";  // beyond 64 bits
    boese << R"({"typ": "weiter", "zaehlt": true, "dauerMs": 1.5e66666666666})" << "\n";       // exponent beyond int
    boese << R"({"typ": "weiter", "zaehlt": true, "dauerMs": -.0000000000000000000000})" << "\n"; // no digit after the minus
    // Its tail takes this line past the length limit. The reader still has to find the line break,
    // or the good line behind it would be lost.
    boese << juce::String::repeatedString ("x", hoechsteSitzungsZeile) << R"("weiter" "zaehlt": true)" << "\n" << gut << "\n";
    const char kaputtesUtf8[] = "{\"typ\": \"weiter\", \"zaehlt\": true, \"durchlauf\": \"\xff\xfe\"}\n";
    boese.write (kaputtesUtf8, sizeof (kaputtesUtf8) - 1);
    // The part before the zero byte is complete JSON on its own, so the damage shows only when the
    // full length is looked at. sizeof - 1 drops just the literal's own terminator.
    const char mitNull[] = "{\"typ\": \"weiter\", \"zaehlt\": true}\0xx\n";
    boese.write (mitNull, sizeof (mitNull) - 1);
    boese << gut; // last line without a line end

    const auto log = kvo::preset::ordnerAnlegen (ordner()).getChildFile ("sitzung-boese.jsonl");
    ASSERT_TRUE (log.replaceWithData (boese.getData(), boese.getDataSize()));
    // A folder with a log's name adds neither counts nor an error.
    ASSERT_TRUE (ordner().getChildFile ("sitzung-ordner.jsonl").createDirectory());

    HoerEinstellungen e;
    e.fortsetzen();
    EXPECT_EQ (3, e.zaehler["WEIRD|PAD"]);
    // A damaged line does not reach the total either, unlike a readable one with an unknown run.
    EXPECT_EQ (3, e.gesamt);
    ASSERT_EQ (1, e.fortsetzFehler.size());
    EXPECT_EQ (juce::String ("sitzung-boese.jsonl: 9 Zeilen beschaedigt - uebersprungen"), e.fortsetzFehler[0]);
    EXPECT_EQ ((juce::int64) boese.getDataSize(), log.getSize());
}
} // namespace

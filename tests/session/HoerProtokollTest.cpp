// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DateiKennung.h"
#include "session/HoerProtokoll.h"
#include "session/JsonZeile.h"
#include "JsonHilfe.h"
#include "SitzungsWurzel.h"
#include "support/Zeitgrenze.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
// Exercises the session log writer, the file identifier and the one-line JSON output. The log
// tests queue entries on the test thread, let a callback fill some of them on the writer's thread,
// then end the writer and parse the finished file. Lines are written in the background, so a file
// read before that end may still lack some. A clock fixed to one moment makes file names and time
// stamps predictable; its month counts from zero, so 0 is January.
const juce::Time festeZeit (2026, 0, 2, 3, 4, 5, 678, true);

HoerProtokoll::Vorgaben mitFesterZeit()
{
    HoerProtokoll::Vorgaben v;
    v.jetzt = [] { return festeZeit; };
    return v;
}

juce::var eintrag (const char* typ)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("typ", typ);
    return juce::var (o);
}

// addLines yields an empty last string after the closing line break; dropping it makes the size
// equal the number of records.
juce::StringArray zeilen (const juce::File& datei)
{
    juce::StringArray z;
    z.addLines (datei.loadFileAsString());
    z.removeEmptyStrings (false);
    return z;
}

using HoerProtokollTest = SitzungsWurzel;

TEST_F (HoerProtokollTest, VorhandenerNameGibtGeschwisterUndLaesstAlteDateiInRuhe)
{
    // Gives sitzung-2026-01-02_03-04-05. The milliseconds are left out, so writers started within
    // one second want the same name.
    const auto name = "sitzung-" + festeZeit.formatted ("%Y-%m-%d_%H-%M-%S");
    const auto alt = kvo::preset::ordnerAnlegen (ordner()).getChildFile (name + ".jsonl");
    const juce::String altText ("{\"typ\": \"alt\"}\n");
    // Raw bytes keep the single line feed; replaceWithText would turn it into CR LF by default and
    // the later comparison with altText would fail.
    ASSERT_TRUE (alt.replaceWithData (altText.toRawUTF8(), altText.getNumBytesAsUTF8()));

    juce::File datei;
    {
        HoerProtokoll p (mitFesterZeit());
        p.schreiben (eintrag ("start"));
        p.schreiben (eintrag ("weiter"));
        // The path has to be taken while the writer lives; its destructor then writes out the
        // queue before the file is read.
        datei = p.datei();
        EXPECT_EQ (2, p.eintraege());
    }
    EXPECT_EQ (altText, alt.loadFileAsString());
    EXPECT_NE (alt, datei);
    EXPECT_EQ (ordner(), datei.getParentDirectory());
    EXPECT_EQ (name + "_2.jsonl", datei.getFileName());

    const auto z = zeilen (datei);
    ASSERT_EQ (2, z.size());
    const auto v = gelesen (z[0]);
    // The writer appends its own fields behind those of the entry. sitzung is the file name
    // without its extension, so it carries the _2 as well.
    EXPECT_EQ (juce::StringArray ({ "typ", "zeit", "sitzung" }), schluessel (v));
    EXPECT_EQ (juce::String (name + "_2"), v["sitzung"].toString());
    EXPECT_EQ (festeZeit.toISO8601 (true), v["zeit"].toString());
    // Only the beginning is compared, because the offset from UTC that follows depends on the
    // machine's time zone.
    EXPECT_TRUE (v["zeit"].toString().startsWith ("2026-01-02T03:04:05.678")) << v["zeit"].toString();
    EXPECT_EQ (juce::String ("weiter"), gelesen (z[1])["typ"].toString());
}

TEST_F (HoerProtokollTest, ZweiSchreiberInDerselbenSekundeTeilenKeineDatei)
{
    HoerProtokoll a (mitFesterZeit());
    HoerProtokoll b (mitFesterZeit());
    a.schreiben (eintrag ("a"));
    b.schreiben (eintrag ("b"));
    EXPECT_NE (a.datei(), b.datei());
    a.beenden();
    b.beenden();
    EXPECT_EQ (1, zeilen (a.datei()).size());
    EXPECT_EQ (1, zeilen (b.datei()).size());
}

TEST_F (HoerProtokollTest, StehendeFelderNurWoDerEintragSieNichtHat)
{
    juce::File datei;
    {
        HoerProtokoll p (mitFesterZeit());
        // Standing fields fill gaps only: the first entry keeps its own runde 5, the second has
        // none and gets 2. An added field goes to the end, so kriterium comes after zeit and
        // sitzung.
        p.stehendeFelder.set ("runde", 2);
        p.stehendeFelder.set ("kriterium", "vielfalt");
        auto e = eintrag ("rundeGewechselt");
        e.getDynamicObject()->setProperty ("runde", 5);
        p.schreiben (e);
        p.schreiben (eintrag ("weiter"));
        datei = p.datei();
    }
    const auto z = zeilen (datei);
    ASSERT_EQ (2, z.size());
    const auto eigen = gelesen (z[0]);
    EXPECT_EQ (5, (int) eigen["runde"]);
    EXPECT_EQ (juce::String ("vielfalt"), eigen["kriterium"].toString());
    EXPECT_EQ (juce::StringArray ({ "typ", "runde", "zeit", "sitzung", "kriterium" }), schluessel (eigen));
    EXPECT_EQ (2, (int) gelesen (z[1])["runde"]);
}

TEST_F (HoerProtokollTest, RohesJsonStehtAnStelleDesPlatzhalters)
{
    juce::File datei;
    juce::String threadName;
    {
        HoerProtokoll p (mitFesterZeit());
        // The callback runs on the writer's thread. It sets threadName by reference, so the string
        // must outlive the block and be read only after the destructor has waited.
        p.schreiben (eintrag ("angebot"), [&threadName] (juce::DynamicObject& o) {
            char name[32] {};
            pthread_getname_np (pthread_self(), name, sizeof (name));
            threadName = name;
            auto* roh = new juce::DynamicObject();
            roh->setProperty ("v1", "{\"a\": 1.5, \"b\": [true, null]}");
            juce::Array<juce::var> varianten;
            auto* v = new juce::DynamicObject();
            v->setProperty ("variante", 1);
            // The marker names a key of __roh. In the written line the marker and its quotes give
            // way to the text stored there, so rezept becomes an object and not a string.
            v->setProperty ("rezept", "@@roh:v1@@");
            varianten.add (juce::var (v));
            o.setProperty ("varianten", varianten);
            o.setProperty ("__roh", juce::var (roh));
        });
        datei = p.datei();
    }
    // Linux keeps the first 15 bytes of the pool thread's name.
    EXPECT_EQ (juce::String ("VORNA Hoer-Sess"), threadName);

    const auto z = zeilen (datei);
    ASSERT_EQ (1, z.size());
    EXPECT_FALSE (z[0].contains ("__roh"));
    EXPECT_FALSE (z[0].contains ("@@roh"));
    const auto v = gelesen (z[0]);
    const auto rezept = v["varianten"][0]["rezept"];
    ASSERT_TRUE (rezept.isObject()) << z[0];
    EXPECT_EQ (1.5, (double) rezept["a"]);
    EXPECT_TRUE ((bool) rezept["b"][0]);
}

TEST_F (HoerProtokollTest, TausendEintraegeBehaltenIhreReihenfolge)
{
    juce::File datei;
    {
        HoerProtokoll p;
        for (int i = 0; i < 1000; ++i)
        {
            auto e = eintrag ("nr");
            e.getDynamicObject()->setProperty ("nr", i);
            // nr is set before queueing, gefuellt later on the writer's thread. Both must equal
            // the line's index, so a callback run against the wrong entry shows up too.
            p.schreiben (e, [i] (juce::DynamicObject& o) { o.setProperty ("gefuellt", i); });
        }
        datei = p.datei();
    }
    const auto z = zeilen (datei);
    ASSERT_EQ (1000, z.size());
    for (int i = 0; i < 1000; ++i)
    {
        const auto v = gelesen (z[i]);
        ASSERT_EQ (i, (int) v["nr"]) << z[i];
        ASSERT_EQ (i, (int) v["gefuellt"]);
    }
}

TEST_F (HoerProtokollTest, BeendenGibtAnDerGrenzeAufOhneDenSchreiberZuToeten)
{
    std::promise<void> freigabe;
    // The callback captures a copy, which needs a shared future; a plain std::future can only be
    // moved.
    auto frei = freigabe.get_future().share();
    std::atomic<bool> weiterGelaufen { false };
    juce::File datei;

    HoerProtokoll::Vorgaben v;
    v.beendenGrenzeMs = 150.0;
    auto p = std::make_unique<HoerProtokoll> (v);
    p->schreiben (eintrag ("haengt"), [frei, &weiterGelaufen] (juce::DynamicObject&) {
        frei.wait(); // the disk does not answer
        weiterGelaufen = true;
    });
    for (int i = 0; i < 100; ++i)
        p->schreiben (eintrag ("wartet"));
    datei = p->datei();

    const auto start = std::chrono::steady_clock::now();
    // The destructor waits for the limit of 150 ms, then returns with the writer still blocked.
    // The lower bound of 145 leaves 5 ms for timer tolerance.
    p.reset();
    const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    EXPECT_GE (ms, 145.0);
    // A hang, not a speed: the stuck writer is left behind.
    EXPECT_LT (ms, testhilfe::warteGrenzeMs (1500.0)) << "the end while the writer was stuck";

    // The stuck line finishes on its own thread once the disk answers; the queued ones are gone.
    freigabe.set_value();
    // Has to come before the file is read and before this function returns: the abandoned thread
    // still uses weiterGelaufen by reference.
    EXPECT_TRUE (testhilfe::warteAuf ("the stuck line's end", [] { return HoerProtokoll::offeneNachlaeufer() == 0; },
                                      [] { std::this_thread::sleep_for (std::chrono::milliseconds (5)); },
                                      testhilfe::warteGrenzeMs (10000.0)));
    EXPECT_TRUE (weiterGelaufen.load());
    const auto z = zeilen (datei);
    // Of 101 entries only the one already in progress reaches the file; giving up discards the
    // queue.
    ASSERT_EQ (1, z.size());
    EXPECT_EQ (juce::String ("haengt"), gelesen (z[0])["typ"].toString());
}

TEST_F (HoerProtokollTest, UnbeschreibbarerOrdnerVerliertZeilenStill)
{
    // The data root is a file: neither folder nor log can be made.
    wurzel.deleteRecursively();
    ASSERT_TRUE (wurzel.replaceWithText ("kein Ordner"));
    {
        HoerProtokoll p;
        p.schreiben (eintrag ("verloren"));
        // Counts accepted entries, not written ones, so it says 1 although nothing reaches the
        // disk.
        EXPECT_EQ (1, p.eintraege());
    }
    EXPECT_EQ (juce::String ("kein Ordner"), wurzel.loadFileAsString());
    wurzel.deleteFile();
}

TEST_F (HoerProtokollTest, DateiKennung)
{
    const auto leer = wurzel.getChildFile ("leer.bin");
    ASSERT_TRUE (leer.create());
    // The FNV-1a 64 start value, folded: 0xcbf29ce4 ^ 0x84222325. An empty file thus differs from
    // 0, the result for one that is missing or unreadable.
    EXPECT_EQ (0x4fd0bfc1u, dateiKennung (leer));
    EXPECT_EQ (0u, dateiKennung (wurzel.getChildFile ("fehlt.bin")));
    EXPECT_EQ (0u, dateiKennung (wurzel)); // a folder cannot be read as a file

    // FNV-1a 64 of "a" is 0xaf63dc4c8601ec8c; folded 0xaf63dc4c ^ 0x8601ec8c.
    const auto a = wurzel.getChildFile ("a.bin");
    ASSERT_TRUE (a.replaceWithText ("a"));
    EXPECT_EQ (0xaf63dc4cu ^ 0x8601ec8cu, dateiKennung (a));
    ASSERT_TRUE (a.replaceWithText ("ab"));
    EXPECT_NE (0xaf63dc4cu ^ 0x8601ec8cu, dateiKennung (a)); // new size: read again
}

TEST (JsonZeile, ZahlenMitHoechstensSovielenStellen)
{
    // stellen is an upper limit: trailing zeros go, but one decimal stays, so 16 gives 16.0 and
    // 2.5 with 0 places rounds to 3.0. Negative zero loses its sign, -1e20 switches to an
    // exponent, and NaN and infinity become null because JSON has no notation for them.
    const struct
    {
        double wert;
        int stellen;
        const char* text;
    } faelle[] {
        { (double) 0.3f, 4, "0.3" },
        { (double) 0.3f, 15, "0.300000011920929" },
        { 16.0, 4, "16.0" },
        { -1.23456, 4, "-1.2346" },
        { 0.00005, 4, "0.0001" },     // half away from zero
        { -0.00005, 4, "-0.0001" },
        { 1.0e-7, 4, "0.0" },
        { -0.0, 4, "0.0" },
        { 123.456, 15, "123.456" },
        { 2.5, 0, "3.0" },
        { 1.0e14, 4, "100000000000000.0" },
        { -1.0e20, 4, "-1e+20" },
        { 1.5e-7, 15, "0.00000015" },
        { std::numeric_limits<double>::quiet_NaN(), 4, "null" },
        { std::numeric_limits<double>::infinity(), 15, "null" },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (juce::String (f.text), jsonZahl (f.wert, f.stellen)) << f.wert << " / " << f.stellen;
}

TEST (JsonZeile, AufbauWieDerSchreiberDesFrameworks)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("text", "a\"b\nc");
    o->setProperty ("ganz", 3);
    o->setProperty ("zahl", 0.125);
    o->setProperty ("an", true);
    o->setProperty ("nichts", juce::var());
    o->setProperty ("liste", juce::Array<juce::var> { 1, "x" });
    const juce::var v (o);
    EXPECT_EQ (juce::String ("{\"text\": \"a\\\"b\\nc\", \"ganz\": 3, \"zahl\": 0.125, \"an\": true, \"nichts\": null, "
                             "\"liste\": [1, \"x\"]}"),
               jsonZeile (v, 15));
    // JUCE's own one-line writer is the reference: spacing, escapes and number style must agree
    // exactly.
    EXPECT_EQ (juce::JSON::toString (v, true), jsonZeile (v, 15));
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The page bridge over an in-memory channel with a real processor: the handshake, the dispatcher's
// refusals and conversions, and what the publisher sends.
#include "webui/Bruecke.h"

#include "content/DatenOrdner.h"
#include "support/ErsatzWurzel.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Oberflaeche.h"
#include "webui/SeitenKanal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <set>

using kvo::web::Bruecke;
using kvo::web::SpeicherKanal;

namespace
{
juce::var json (const char* text) { return juce::JSON::parse (juce::String::fromUTF8 (text)); }

class BrueckeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wurzel = std::make_unique<ErsatzWurzel> ("_bruecke");
        prozessor = std::make_unique<TesselAudioProcessor>();
        bruecke = std::make_unique<Bruecke> (
            *prozessor, [this] (const juce::String& e, const juce::var& p) { kanal.send (e, p); }, [this] { return uhr; });
        kanal.onEvent ([this] (const juce::String& id, const juce::var& p) {
            if (id == "vorna")
                bruecke->ereignis (p);
        });
    }

    void TearDown() override
    {
        bruecke.reset();
        prozessor.reset();
        wurzel.reset();
    }

    void seite (const char* text) { kanal.vonSeite ("vorna", json (text)); }

    /** The vornaZustand frames sent since the last call. */
    std::vector<juce::var> zustaende()
    {
        std::vector<juce::var> z;
        for (const auto& r : kanal.gesendet)
            if (r.id == "vornaZustand")
                z.push_back (r.nutzlast);
        kanal.gesendet.clear();
        return z;
    }

    int anzahl (const char* event) const
    {
        int n = 0;
        for (const auto& r : kanal.gesendet)
            n += r.id == event;
        return n;
    }

    std::unique_ptr<ErsatzWurzel> wurzel;
    double uhr = 1000.0;
    SpeicherKanal kanal;
    std::unique_ptr<TesselAudioProcessor> prozessor;
    std::unique_ptr<Bruecke> bruecke;
};

// Every key the publisher builds today.
const char* const alleSchluessel[] {
    "voll", "level", "bestLevel", "kannVor", "kannEvolve", "kannZurueck", "modus", "seed", "kobbelSaat", "preset",
    "veraendert", "blend", "offset", "slotWuerfel", "variante", "favoritenMax", "pinMax", "hoer", "favoriten",
    "schichten", "zonen", "herkunftAnteil", "halten", "kannUndo", "kannWuerfelZurueck", "kannRedo", "lautstaerke",
    "gain", "schloesser", "rechnet", "arbeit", "klangBereit", "kannUpdate", "kannUndoPrint", "prints", "tasten",
    "hinweis", "reverse", "loop", "multiPoint", "multilevel", "sync", "layer", "tempoJetzt", "tempoVomWirt",
    "tempoEbene", "syncGedehnt", "welleStart", "welleEnde", "fx", "mix", "slots", "presets", "bibliothek",
};

TEST_F (BrueckeTest, BereitGibtJedesMalDenVollenStandUndEinmalDieEinfuehrung)
{
    for (int runde = 0; runde < 2; ++runde)
    {
        seite (R"({"typ":"bereit"})");
        EXPECT_EQ (anzahl ("vornaEinfuehrung"), runde == 0 ? 1 : 0) << runde;
        const auto z = zustaende();
        ASSERT_EQ (z.size(), 1u) << runde;
        const auto& voll = z[0];
        for (const char* k : alleSchluessel)
            EXPECT_TRUE (voll.hasProperty (k)) << k << " in round " << runde;
        EXPECT_TRUE ((bool) voll["voll"]);
        EXPECT_TRUE (voll["kobbelSaat"].isVoid()) << "no creature seed is null";
        EXPECT_EQ ((int) voll["favoritenMax"], 50);
        EXPECT_EQ ((int) voll["pinMax"], 5);
        EXPECT_EQ ((double) voll["halten"]["taktMs"], 700.0);
        EXPECT_TRUE (voll["halten"]["wartet"].isBool());
        EXPECT_EQ ((int) voll["level"], 0);
        EXPECT_EQ ((int) voll["modus"], (int) prozessor->regler.tvnVornaModus->getIndex());
        EXPECT_TRUE (bruecke->bereitErhalten);
    }

    // Nothing changed: two publications send nothing.
    bruecke->sendeZustand (false);
    bruecke->sendeZustand (false);
    EXPECT_TRUE (zustaende().empty());

    // A restored creature seed reaches the page.
    juce::ValueTree rekursion ("Rekursion");
    rekursion.setProperty ("kobbelSaat", 4321, nullptr);
    prozessor->rekursionLaden (rekursion);
    bruecke->sendeZustand (false);
    const auto nachher = zustaende();
    ASSERT_EQ (nachher.size(), 1u);
    EXPECT_EQ ((int) nachher[0]["kobbelSaat"], 4321);

    // The marker gone, the introduction is offered again.
    ASSERT_TRUE (kvo::web::einfuehrungsMarke().deleteFile());
    seite (R"({"typ":"bereit"})");
    EXPECT_EQ (anzahl ("vornaEinfuehrung"), 1);
}

TEST_F (BrueckeTest, BeimDruckenVerweigertGenauDieNavigation)
{
    const std::set<juce::String> gesperrt { "evolveDruck", "levelZurueck", "levelVor", "variante", "levelSpringen",
                                            "wuerfel", "wuerfelZurueck", "presetLaden", "zurueck", "print", "schluepfen" };
    const char* const vergessen[] { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange", "prints" };
    bool druck = true;
    bruecke->druckLaeuftAbfrage = [&druck] { return druck; };

    std::set<juce::String> verweigert;
    for (const auto& zeile : Bruecke::tabelle())
    {
        bruecke->sendeZustand (true);
        bruecke->merke ("strange", 50);
        bruecke->hinweisText = {};
        const auto vorher = bruecke->gesendet.size();
        const int index = prozessor->tauchgang.aktuellerIndex;
        auto* o = new juce::DynamicObject();
        o->setProperty ("typ", zeile.typ);
        o->setProperty ("name", "mix");
        bruecke->ereignis (juce::var (o));
        if (bruecke->hinweisText == Bruecke::druckHinweis)
        {
            verweigert.insert (zeile.typ);
            for (const char* k : vergessen)
                EXPECT_EQ (bruecke->gesendet.count (k), 0u) << zeile.typ << " " << k;
            EXPECT_EQ (bruecke->gesendet.size(), vorher - std::size (vergessen)) << zeile.typ;
            EXPECT_EQ (prozessor->tauchgang.aktuellerIndex, index);
        }
    }
    EXPECT_EQ (verweigert, gesperrt);
    // Other types pass while printing.
    EXPECT_TRUE (bruecke->mixAnsicht);

    // After the print the same types go through.
    druck = false;
    bruecke->hinweisText = {};
    seite (R"({"typ":"presetLaden"})");
    EXPECT_TRUE (bruecke->hinweisText.isEmpty());
}

TEST_F (BrueckeTest, FelderMitVorgabenUndBegrenzung)
{
    constexpr int groesste = std::numeric_limits<int>::max(), kleinste = std::numeric_limits<int>::min();
    struct Fall
    {
        const char* ereignis;
        int breite;
    };
    const Fall faelle[] {
        { R"({"typ":"fenster","breite":"700"})", 700 },
        { R"({"typ":"fenster","breite":712.9})", 712 },
        { R"({"typ":"fenster","breite":1e300})", groesste },
        { R"({"typ":"fenster","breite":-1e300})", kleinste },
        { R"({"typ":"fenster","breite":99999999999})", groesste },
        { R"({"typ":"fenster","breite":true})", 1 },
        { R"({"typ":"fenster","breite":[3]})", 0 },
        { R"({"typ":"fenster"})", 0 },
    };
    std::vector<int> breiten;
    bruecke->rueckrufe.breiteSetzen = [&] (int b) { breiten.push_back (b); };
    for (const auto& f : faelle)
    {
        breiten.clear();
        seite (f.ereignis);
        ASSERT_EQ (breiten.size(), 1u) << f.ereignis;
        EXPECT_EQ (breiten[0], f.breite) << f.ereignis;
    }

    const auto ohneObjekt = json ("[1,2]");
    EXPECT_EQ (kvo::web::feldInt (ohneObjekt, "nr", 7), 7);
    EXPECT_TRUE (kvo::web::feldBool (ohneObjekt, "an", true));
    EXPECT_TRUE (kvo::web::feldBool (json (R"({"an":2})"), "an", false));
    EXPECT_FALSE (kvo::web::feldBool (json (R"({"an":0})"), "an", true));
    EXPECT_EQ (kvo::web::feldZahl (json (R"({"db":"-3.5"})"), "db", 0.0), -3.5);
    EXPECT_EQ (kvo::web::feldText (json (R"({"name":12})"), "name"), "12");

    seite (R"({"typ":"ansicht","name":"mix"})");
    EXPECT_TRUE (bruecke->mixAnsicht);
    seite (R"({"typ":"ansicht","name":"fx"})");
    EXPECT_FALSE (bruecke->mixAnsicht);
    seite (R"({"typ":"ansicht","name":"mix"})");
    seite (R"({"typ":"ansicht"})");
    EXPECT_FALSE (bruecke->mixAnsicht);
}

TEST_F (BrueckeTest, RueckrufeNurWennGesetztUndUnbekanntesOhneWirkung)
{
    juce::StringArray gerufen;
    // Unset slots are skipped.
    for (const char* t : { "fokusZurueck", "fokusHolen", "entwicklerAnsicht", "fenster", "fensterZiehen", "einfuehrungVideo" })
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("typ", t);
        bruecke->ereignis (juce::var (o));
    }
    auto& r = bruecke->rueckrufe;
    r.fokusZurueck = [&] { gerufen.add ("fokusZurueck"); };
    r.fokusHolen = [&] { gerufen.add ("fokusHolen"); };
    r.entwicklerAnsicht = [&] { gerufen.add ("entwicklerAnsicht"); };
    r.fensterZiehen = [&] { gerufen.add ("fensterZiehen"); };
    r.breiteSetzen = [&] (int) { gerufen.add ("fenster"); };
    juce::StringArray adressen;
    Bruecke::linkHaken() = [&] (const juce::String& a) { adressen.add (a); };
    for (const char* t : { "fokusZurueck", "fokusHolen", "entwicklerAnsicht", "fenster", "fensterZiehen",
                           "einfuehrungVideo", "einfuehrungHilfe", "rezeptHolen", "aufgedeckt", "" })
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("typ", t);
        o->setProperty ("url", "https://anders.example/"); // never taken from the page
        bruecke->ereignis (juce::var (o));
    }
    Bruecke::linkHaken() = nullptr;
    EXPECT_EQ (gerufen, (juce::StringArray { "fokusZurueck", "fokusHolen", "entwicklerAnsicht", "fenster",
                                                      "fensterZiehen" }));
    EXPECT_EQ (adressen, juce::StringArray (Bruecke::produktAdresse));
    EXPECT_TRUE (kanal.gesendet.empty());
}

TEST_F (BrueckeTest, HinweisEinmalDannDieTexteDesTauchgangs)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    auto hinweise = [this] {
        bruecke->sendeZustand (false);
        std::vector<juce::var> h;
        for (const auto& z : zustaende())
            if (z.hasProperty ("hinweis"))
                h.push_back (z["hinweis"]);
        return h;
    };

    bruecke->hinweis ("Saved");
    auto h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].toString(), "Saved");
    uhr += 3499.0;
    EXPECT_TRUE (hinweise().empty());
    uhr += 1.0;
    h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_TRUE (h[0].isVoid());

    // While the dive reports changed settings, that text takes the hint's place once it expires.
    prozessor->tauchgang.umgebungAnders = true;
    h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].toString(), "! Changes apply from the next level.");
    bruecke->hinweis ("Kurz");
    EXPECT_EQ (hinweise().at (0).toString(), "Kurz");
    uhr += 3500.0;
    EXPECT_EQ (hinweise().at (0).toString(), "! Changes apply from the next level.");
    prozessor->tauchgang.umgebungAnders = false;

    // A new message of the processor becomes the hint, once.
    prozessor->hoerMeldungSetzen ("Runde 2 von 5");
    h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].toString(), "Runde 2 von 5");
    EXPECT_TRUE (hinweise().empty());
}

TEST_F (BrueckeTest, SofortGesendeterSchluesselWirdNichtWiederholt)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    auto* modus = prozessor->regler.tvnVornaModus;
    modus->setValueNotifyingHost (modus->convertTo0to1 (3.0f));
    bruecke->sendeSchluessel ("modus", 3);
    auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (z[0], true), R"({"modus": 3})");
    bruecke->sendeZustand (false);
    for (const auto& f : zustaende())
        EXPECT_FALSE (f.hasProperty ("modus")) << juce::JSON::toString (f, true);

    // A forgotten key is sent again though it did not change.
    bruecke->vergiss ("seed");
    bruecke->sendeZustand (false);
    z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (z[0], true), "{\"seed\": " + juce::String ((int) bruecke->aktuelleSaat()) + "}");
}

TEST_F (BrueckeTest, TexteReisenUnveraendertDurchDenRahmen)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    const auto text = juce::String::fromUTF8 ("Kick \"A\" <b> & c:\\Samples\\x.wav\nzweite\r\nZeile \t \xf0\x9f\x90\xa3 \xc3\xbc");
    bruecke->hinweis (text);
    bruecke->sendeZustand (false);
    const auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    // The page's parser reads the escaped UTF-16 pair as the one character; the framework's parser
    // (of page frames, which carry raw UTF-8) does not, so the pair is checked as it stands.
    auto wire = kvo::web::rahmenText ("vornaZustand", z[0]);
    ASSERT_TRUE (wire.containsIgnoreCase ("\\ud83d\\udc23")) << wire;
    wire = wire.replace ("\\ud83d\\udc23", juce::String::fromUTF8 ("\xf0\x9f\x90\xa3"), true);
    juce::String id;
    juce::var nutzlast;
    ASSERT_TRUE (kvo::web::rahmenLesen (wire, id, nutzlast));
    EXPECT_EQ (nutzlast["hinweis"].toString(), text);
}

TEST (BrueckeJson, GleichNachEinzeiligemTextMitFuenfzehnStellen)
{
    struct Fall
    {
        juce::var a, b;
        bool gleich;
    };
    const Fall faelle[] {
        { json (R"({"a":[1,2.5],"b":null})"), json (R"({"a":[1,2.5],"b":null})"), true },
        { json (R"({"a":1,"b":2})"), json (R"({"b":2,"a":1})"), false },
        { 0.1, 0.1000000000000001, true },
        { 0.1, 0.100000000000001, false },
        { json ("[0.30000000000000004]"), json ("[0.3]"), true },
        { 2, 2.0, true },
        { 1e300, 1e300, true },
        { 1e300, 2e300, false },
        { 0.0, -0.0, true },
        { juce::var(), juce::var (juce::Array<juce::var>()), false },
        { "1", 1, false },
        { true, 1, false },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::web::jsonGleich (f.a, f.b), f.gleich)
            << kvo::web::jsonEinzeilig (f.a) << " / " << kvo::web::jsonEinzeilig (f.b);
    EXPECT_EQ (kvo::web::jsonEinzeilig (json (R"({"t":"a\"b","n":[1.25,-3,null,true]})")),
               R"({"t": "a\"b", "n": [1.25, -3, null, true]})");
}

// Run only as the child of the test below: the timing log is opened once per process.
TEST (BrueckeKind, ZeitlogOhneTyp)
{
    if (juce::SystemStats::getEnvironmentVariable ("VORNA_ZEITLOG", {}).isEmpty()
        || juce::SystemStats::getEnvironmentVariable ("VORNA_BRUECKE_KIND", {}) != "1")
        GTEST_SKIP() << "only as a child process";
    TesselAudioProcessor p;
    int gesendet = 0;
    Bruecke b (p, [&] (const juce::String&, const juce::var&) { ++gesendet; });
    b.ereignis (json (R"({"breite":3})"));
    b.ereignis (json (R"({"typ":7})"));
    b.ereignis (json ("\"bereit\""));
    EXPECT_EQ (gesendet, 0);
}

TEST (BrueckeZeitlog, JedesEreignisSchliesstSeinenBereich)
{
    const ErsatzWurzel ordner ("_zeitlog");
    const auto log = ordner.wurzel.getChildFile ("zeit.csv");
    ::setenv ("VORNA_ZEITLOG", log.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VORNA_BRUECKE_KIND", "1", 1);
    juce::ChildProcess kind;
    const bool gestartet =
        kind.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                        "--gtest_filter=BrueckeKind.ZeitlogOhneTyp" });
    ::unsetenv ("VORNA_ZEITLOG");
    ::unsetenv ("VORNA_BRUECKE_KIND");
    ASSERT_TRUE (gestartet);
    const auto ausgabe = kind.readAllProcessOutput();
    ASSERT_TRUE (kind.waitForProcessToFinish (30000));
    ASSERT_TRUE (ausgabe.contains ("[  PASSED  ] 1 test")) << ausgabe;
    juce::StringArray zeilen;
    zeilen.addLines (log.loadFileAsString());
    juce::StringArray summen;
    for (const auto& z : zeilen)
        if (z.contains ("SUMME Bruecke.ereignis;"))
            summen.add (z);
    ASSERT_EQ (summen.size(), 1) << log.loadFileAsString();
    EXPECT_TRUE (summen[0].contains (", 3x,")) << summen[0];
}
} // namespace

// ---- the tick, the parameter commands and the waiting preset ---------------------------------

TEST_F (BrueckeTest, SchalterMitIhrenVorgaben)
{
    auto echt = [this] (const char* id) { return prozessor->parameter.getRawParameterValue (id)->load(); };
    seite (R"({"typ":"sync","an":false})");
    EXPECT_EQ (echt (pid::tvnSync), 0.0f);
    seite (R"({"typ":"sync"})");
    EXPECT_EQ (echt (pid::tvnSync), 1.0f);
    seite (R"({"typ":"reverse","an":true})");
    EXPECT_EQ (echt (pid::smpReverse), 1.0f);
    seite (R"({"typ":"reverse"})");
    EXPECT_EQ (echt (pid::smpReverse), 0.0f);
    seite (R"({"typ":"lautstaerke","db":-80})");
    EXPECT_EQ (prozessor->lautstaerkeDb.load(), -60.0f);
    seite (R"({"typ":"blend","platz":2,"wert":150})");
    EXPECT_EQ (echt (pid::smpBlend[1]), 1.0f);
}

TEST_F (BrueckeTest, TaktSendetErstNachBereitUndNurGeaenderteMitglieder)
{
    bruecke->bereitVerlangt = true;
    bruecke->takt (true);
    EXPECT_TRUE (kanal.gesendet.empty());
    seite (R"({"typ":"bereit"})");
    kanal.gesendet.clear();

    // The page's own change is not echoed; a change from elsewhere sends its one member.
    seite (R"({"typ":"param","id":"mix.a","wert":120})");
    uhr += 33;
    bruecke->takt (true);
    EXPECT_TRUE (zustaende().empty());
    auto* decay = prozessor->parameter.getParameter (pid::mixDecay);
    decay->setValueNotifyingHost (decay->convertTo0to1 (250.0f));
    uhr += 33;
    bruecke->takt (true);
    auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (z[0], true), R"({"mix": {"d": 250.0}})");

    // A choice snaps: the page is told the value it stands on.
    seite (R"({"typ":"param","id":"fx.dlt","wert":60})");
    uhr += 33;
    bruecke->takt (true);
    z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_EQ ((double) z[0]["fx"]["dlt"], 50.0);

    // Hidden: nothing live is sent.
    decay->setValueNotifyingHost (decay->convertTo0to1 (300.0f));
    uhr += 33;
    bruecke->takt (false);
    EXPECT_TRUE (kanal.gesendet.empty());
}

// The layers of the current level come from the dive; its layer text decides when they are sent
// again.
TEST_F (BrueckeTest, SchichtenUndHerkunftAnteilAusDemTauchgang)
{
    auto& t = prozessor->tauchgang;
    auto ebene = std::make_shared<kvo::rek::FertigeEbene>();
    for (std::uint32_t herkunft : { 0b101u, 0u })
    {
        juce::AudioBuffer<float> teil (1, 480);
        for (int i = 0; i < teil.getNumSamples(); ++i)
            teil.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
        ebene->teile.push_back (teil);
        kvo::rek::KopieRezept kopie;
        kopie.herkunft = herkunft;
        ebene->plan.kopien.push_back (kopie);
    }
    t.levelListe[(std::size_t) t.aktuellerIndex].ebene = ebene;
    seite (R"({"typ":"bereit"})");
    auto z = zustaende();
    ASSERT_FALSE (z.empty());
    const auto& schichten = z.back()["schichten"];
    ASSERT_EQ (schichten.size(), 2);
    EXPECT_EQ (juce::JSON::toString (schichten[0]["herkunft"], true), "[1, 3]");
    EXPECT_EQ ((double) schichten[0]["anteil"], 0.5);
    EXPECT_EQ (schichten[0]["welle"].size(), 48);
    EXPECT_EQ (juce::JSON::toString (z.back()["herkunftAnteil"], true), "[0.25, 0.0, 0.25, 0.0, 0.0]");

    uhr += 33;
    bruecke->takt (true);
    for (const auto& f : zustaende())
        EXPECT_FALSE (f.hasProperty ("schichten"));
    t.levelListe[(std::size_t) t.aktuellerIndex].muteMaske = 2;
    uhr += 33;
    bruecke->takt (true);
    z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_TRUE ((bool) z[0]["schichten"][1]["mute"]);
    EXPECT_FALSE (z[0].hasProperty ("herkunftAnteil")) << "the shares did not move";
}

// In tracks mode the level shown is the highest of the current level and the zones' levels.
TEST_F (BrueckeTest, LevelInSpurenAusDenZonen)
{
    auto& t = prozessor->tauchgang;
    t.spurenModus = true;
    t.levelListe[(std::size_t) t.aktuellerIndex].nr = 2;
    tvn::Tauchgang::Zone zone;
    zone.nr = 6;
    t.zonen = { tvn::Tauchgang::Zone {}, zone };
    t.spuren[0].aktiv = true;
    t.spuren[0].level.nr = 9; // a track no zone lists yet does not count
    seite (R"({"typ":"bereit"})");
    auto z = zustaende();
    ASSERT_FALSE (z.empty());
    EXPECT_EQ ((int) z.back()["level"], 6);
}

TEST_F (BrueckeTest, UndoEndetImVollenStand)
{
    seite (R"({"typ":"bereit"})");
    bruecke->takt (true); // the history's starting point
    kanal.gesendet.clear();
    seite (R"({"typ":"param","id":"mix.r","wert":900})");
    for (int i = 0; i < 30; ++i)
    {
        uhr += 33;
        bruecke->takt (true);
    }
    ASSERT_TRUE (bruecke->abbildung.kannUndo());
    zustaende();
    seite (R"({"typ":"einstellungUndo"})");
    EXPECT_EQ (anzahl ("vornaWelle"), 1); // the ready reset's forced waveform
    const auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_TRUE ((bool) z[0]["voll"]);
    EXPECT_FALSE ((bool) z[0]["kannUndo"]);
    EXPECT_TRUE ((bool) z[0]["kannRedo"]);
}

TEST_F (BrueckeTest, NavigationNachSechshundertMillisekundenNichtWaehrendDesTauchens)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    auto& t = prozessor->tauchgang;
    bruecke->beruehrt();
    t.offeneDruecke = 1; // the dive is busy
    for (int i = 0; i < 30; ++i)
    {
        uhr += 33;
        bruecke->takt (true);
    }
    for (const auto& z : zustaende())
        EXPECT_FALSE (z.hasProperty ("level"));
    t.offeneDruecke = 0;
    uhr += 33;
    bruecke->takt (true);
    const auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    for (const char* k : { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange" })
        EXPECT_TRUE (z[0].hasProperty (k)) << k;
    EXPECT_FALSE (bruecke->nachfassen);
}

TEST_F (BrueckeTest, WartendesPresetNachDemVorladenOderVierSekunden)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    int geladen = 0;
    bool laedt = true;
    bruecke->presetLader = [&] (const juce::File&) {
        ++geladen;
        return std::pair { true, 2 };
    };
    bruecke->vorladenLaeuft = [&] { return laedt; };
    bruecke->presetWartet = true;
    bruecke->presetPfad = wurzel->wurzel.getChildFile ("A.vorna");
    bruecke->presetSeit = uhr;
    uhr += 33;
    bruecke->takt (true);
    auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_FALSE ((bool) z[0]["klangBereit"]);
    while (uhr - bruecke->presetSeit <= 4000.0)
    {
        bruecke->takt (true);
        uhr += 33;
    }
    EXPECT_EQ (geladen, 0);
    bruecke->takt (true);
    EXPECT_EQ (geladen, 1);
    z = zustaende();
    ASSERT_FALSE (z.empty());
    EXPECT_TRUE ((bool) z.back()["voll"]);
    EXPECT_EQ (z.back()["hinweis"].toString(), "2 one-shot(s) missing.");
    EXPECT_TRUE ((bool) z.back()["klangBereit"]);

    // Once the preload is done, at once; a failed load says so.
    bruecke->presetLader = [&] (const juce::File&) {
        ++geladen;
        return std::pair { false, 0 };
    };
    laedt = false;
    bruecke->presetWartet = true;
    bruecke->presetSeit = uhr;
    bruecke->takt (true);
    EXPECT_EQ (geladen, 2);
    EXPECT_EQ (bruecke->hinweisText, "Preset could not be loaded.");
}

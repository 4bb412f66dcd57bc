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
#include <optional>
#include <set>
#include <string_view>

using kvo::web::Bruecke;
using kvo::web::SpeicherKanal;

namespace
{
// JUCE's parse gives a void var when the text is no JSON object or array, so a mistyped literal
// reaches the bridge as an event without fields and raises no error here.
juce::var json (const char* text) { return juce::JSON::parse (juce::String::fromUTF8 (text)); }

// Closes the loop between page and bridge without a browser: seite() puts a page event into the
// channel, the channel hands "vorna" events to the bridge, and what the bridge sends piles up in
// kanal.gesendet for the tests to read. Audio is not prepared here, so these tests work on state
// and parameters.
class BrueckeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The data root has to stand before the processor and the bridge are built, and TearDown
        // removes it after both, so the files they look up during a test are the temporary ones.
        wurzel = std::make_unique<ErsatzWurzel> ("_bruecke");
        prozessor = std::make_unique<TesselAudioProcessor>();
        // The clock lambda reads uhr at the moment of the call, so a test moves time by adding
        // milliseconds to the member. Nothing here waits in real time.
        bruecke = std::make_unique<Bruecke> (
            *prozessor, [this] (const juce::String& e, const juce::var& p) { kanal.send (e, p); }, [this] { return uhr; });
        // The handler reads the bruecke pointer when an event comes in. No page event may
        // therefore be sent after TearDown has reset it.
        kanal.onEvent ([this] (const juce::String& id, const juce::var& p) {
            if (id == "vorna")
                bruecke->ereignis (p);
        });
    }

    void TearDown() override
    {
        // The bridge was built on a reference to the processor and has to go first.
        bruecke.reset();
        prozessor.reset();
        wurzel.reset();
    }

    void seite (const char* text) { kanal.vonSeite ("vorna", json (text)); }

    /** The vornaZustand frames sent since the last call. */
    std::vector<juce::var> zustaende()
    {
        // Reading empties the whole channel, frames of other kinds included. A test that also
        // counts another event has to call anzahl() before this.
        std::vector<juce::var> z;
        for (const auto& r : kanal.gesendet)
            if (r.id == "vornaZustand")
                z.push_back (r.nutzlast);
        kanal.gesendet.clear();
        return z;
    }

    // Counts the frames of one kind since the channel was last emptied, and leaves them in place.
    int anzahl (const char* event) const
    {
        int n = 0;
        for (const auto& r : kanal.gesendet)
            n += r.id == event;
        return n;
    }

    std::unique_ptr<ErsatzWurzel> wurzel;
    // Milliseconds, as the bridge's clock counts them.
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
    // Two handshakes in a row tell apart what belongs to each one (the full state) and what comes
    // once (the introduction).
    for (int runde = 0; runde < 2; ++runde)
    {
        seite (R"({"typ":"bereit"})");
        // This count has to come before zustaende(), which empties the channel.
        EXPECT_EQ (anzahl ("vornaEinfuehrung"), runde == 0 ? 1 : 0) << runde;
        const auto z = zustaende();
        ASSERT_EQ (z.size(), 1u) << runde;
        const auto& voll = z[0];
        for (const char* k : alleSchluessel)
            EXPECT_TRUE (voll.hasProperty (k)) << k << " in round " << runde;
        EXPECT_TRUE ((bool) voll["voll"]);
        // Reading a missing key also gives a void var. It takes the hasProperty loop above to show
        // that the key is there with the value null.
        EXPECT_TRUE (voll["kobbelSaat"].isVoid()) << "no creature seed is null";
        EXPECT_EQ ((int) voll["favoritenMax"], 50);
        EXPECT_EQ ((int) voll["pinMax"], 5);
        EXPECT_EQ ((double) voll["halten"]["taktMs"], 700.0);
        EXPECT_TRUE (voll["halten"]["wartet"].isBool());
        EXPECT_EQ ((int) voll["level"], 0);
        EXPECT_EQ ((int) voll["modus"], (int) prozessor->regler().tvnVornaModus->getIndex());
        EXPECT_TRUE (bruecke->bereitErhalten);
    }

    // Nothing changed: two publications send nothing.
    bruecke->sendeZustand (false);
    bruecke->sendeZustand (false);
    EXPECT_TRUE (zustaende().empty());

    // A restored creature seed reaches the page.
    juce::ValueTree rekursion ("Rekursion");
    // The seed is restored behind the bridge's back, through the processor's preset state. The
    // publisher has to notice it by comparing with its cache, since no page command announced it.
    rekursion.setProperty ("kobbelSaat", 4321, nullptr);
    prozessor->presetVerwaltung().rekursionLaden (rekursion);
    bruecke->sendeZustand (false);
    const auto nachher = zustaende();
    ASSERT_EQ (nachher.size(), 1u);
    EXPECT_EQ ((int) nachher[0]["kobbelSaat"], 4321);

    // The marker gone, the introduction is offered again.
    ASSERT_TRUE (kvo::web::einfuehrungsMarke().deleteFile());
    // The bridge is the same one as in the rounds above, so it is the marker file that held the
    // introduction back in round two, not a flag in the bridge.
    seite (R"({"typ":"bereit"})");
    EXPECT_EQ (anzahl ("vornaEinfuehrung"), 1);
}

// Walks the dispatcher's own table, so a type added there is tested without a change here: if it
// is refused while printing it must be listed in gesperrt, and if it is listed it must be refused.
TEST_F (BrueckeTest, BeimDruckenVerweigertGenauDieNavigation)
{
    const std::set<juce::String> gesperrt { "evolveDruck", "levelZurueck", "levelVor", "variante", "levelSpringen",
                                            "wuerfel", "wuerfelZurueck", "presetLaden", "zurueck", "print", "schluepfen" };
    // The keys a refusal drops from the cache. The page may already show the step it asked for,
    // and a forgotten key is sent again though its value did not change, which puts the page back.
    const char* const vergessen[] { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange", "prints" };
    bool druck = true;
    // Captured by reference, so setting druck to false further down ends the print for the bridge
    // without installing a new query.
    bruecke->druckLaeuftAbfrage = [&druck] { return druck; };

    std::set<juce::String> verweigert;
    for (const auto& zeile : Bruecke::tabelle())
    {
        // The forced publication fills the cache. Together with the "strange" entry put in by hand
        // below, all eight keys of vergessen are then present, which the size check further down
        // relies on.
        bruecke->sendeZustand (true);
        bruecke->merke ("strange", 50);
        // Cleared for each type, otherwise the refusal text of an earlier one would count for this
        // one too.
        bruecke->hinweisText = {};
        const auto vorher = bruecke->gesendet.size();
        const int index = prozessor->tauchgang().aktuellerIndex;
        auto* o = new juce::DynamicObject();
        o->setProperty ("typ", zeile.typ);
        // The field matters for "ansicht": the view changing to mix is the proof, after the loop,
        // that a type which is not refused really ran.
        o->setProperty ("name", "mix");
        bruecke->ereignis (juce::var (o));
        if (bruecke->hinweisText == Bruecke::druckHinweis)
        {
            verweigert.insert (zeile.typ);
            for (const char* k : vergessen)
                EXPECT_EQ (bruecke->gesendet.count (k), 0u) << zeile.typ << " " << k;
            // The cache shrinks by exactly the eight listed keys. A refusal that emptied more of
            // it would pass the loop above and fail here.
            EXPECT_EQ (bruecke->gesendet.size(), vorher - std::size (vergessen)) << zeile.typ;
            // The refused step must not have happened behind the message.
            EXPECT_EQ (prozessor->tauchgang().aktuellerIndex, index);
        }
    }
    // Comparing the sets catches both directions: a navigation type that slipped through and a
    // harmless one that was refused.
    EXPECT_EQ (verweigert, gesperrt);
    // Other types pass while printing.
    EXPECT_TRUE (bruecke->mixAnsicht);

    // After the print the same types go through.
    druck = false;
    bruecke->hinweisText = {};
    seite (R"({"typ":"presetLaden"})");
    EXPECT_TRUE (bruecke->hinweisText.isEmpty());
}

// Shows the three ways a number field can go, using "fenster": a number is cut to int and clamped,
// a missing field takes the default, a value of another kind drops the command.
TEST_F (BrueckeTest, FelderMitVorgabenUndBegrenzung)
{
    constexpr int groesste = std::numeric_limits<int>::max(), kleinste = std::numeric_limits<int>::min();
    struct Fall
    {
        const char* ereignis;
        std::optional<int> breite; // none: the command is dropped
    };
    // 712.9 is cut to 712, not rounded to 713. 99999999999 lies above the int maximum of
    // 2147483647 and ends there, as 1e300 does. A missing width still calls the callback, with 0,
    // whereas a null width is present but of the wrong kind, so nothing is called.
    const Fall faelle[] {
        { R"({"typ":"fenster","breite":712.9})", 712 },
        { R"({"typ":"fenster","breite":1e300})", groesste },
        { R"({"typ":"fenster","breite":-1e300})", kleinste },
        { R"({"typ":"fenster","breite":99999999999})", groesste },
        { R"({"typ":"fenster"})", 0 },
        { R"({"typ":"fenster","breite":"700"})", std::nullopt },
        { R"({"typ":"fenster","breite":true})", std::nullopt },
        { R"({"typ":"fenster","breite":[3]})", std::nullopt },
        { R"({"typ":"fenster","breite":null})", std::nullopt },
    };
    std::vector<int> breiten;
    bruecke->rueckrufe.breiteSetzen = [&] (int b) { breiten.push_back (b); };
    for (const auto& f : faelle)
    {
        // Emptied for each case, so the size below counts this event's calls alone.
        breiten.clear();
        seite (f.ereignis);
        // Has to be an ASSERT: the line that reads breiten[0] needs the one entry.
        ASSERT_EQ (breiten.size(), f.breite ? 1u : 0u) << f.ereignis;
        if (f.breite)
        {
            EXPECT_EQ (breiten[0], *f.breite) << f.ereignis;
        }
    }

    // An array has no fields, so the readers fall back to the default they are given. In the bool
    // cases that follow, the default is the opposite of the expected result and cannot produce it
    // by chance.
    const auto ohneObjekt = json ("[1,2]");
    EXPECT_EQ (kvo::web::feldInt (ohneObjekt, "nr", 7), 7);
    EXPECT_TRUE (kvo::web::feldBool (ohneObjekt, "an", true));
    EXPECT_TRUE (kvo::web::feldBool (json (R"({"an":2})"), "an", false));
    EXPECT_FALSE (kvo::web::feldBool (json (R"({"an":0})"), "an", true));
    // Called directly, the readers convert: the string "-3.5" becomes a number and the number 12 a
    // text. The strict check on kinds seen in the table above belongs to the way through
    // ereignis().
    EXPECT_EQ (kvo::web::feldZahl (json (R"({"db":"-3.5"})"), "db", 0.0), -3.5);
    EXPECT_EQ (kvo::web::feldText (json (R"({"name":12})"), "name"), "12");

    seite (R"({"typ":"ansicht","name":"mix"})");
    EXPECT_TRUE (bruecke->mixAnsicht);
    seite (R"({"typ":"ansicht","name":"fx"})");
    EXPECT_FALSE (bruecke->mixAnsicht);
    seite (R"({"typ":"ansicht","name":"mix"})");
    // Without a name the view leaves mix, just as it does for "fx". The event before it switches
    // mix on so that the change can be seen.
    seite (R"({"typ":"ansicht"})");
    EXPECT_FALSE (bruecke->mixAnsicht);
}

// Everything a page command can change that the host, the page or the disk sees.
juce::String abbild (TesselAudioProcessor& p, Bruecke& b, SpeicherKanal& kanal, const juce::File& wurzel, const juce::StringArray& rufe)
{
    // Builds one long text from everything observable. Two such texts taken around an event are
    // equal when the event changed nothing: parameters, hint, callbacks, waiting preset, creature,
    // frames and files. It works on the bridge's cache and the channel, so both are in the same
    // condition after each call.
    juce::String text;
    for (auto* parameter : p.getParameters())
        text << parameter->getValue() << ",";
    text << "|" + b.hinweisText + "|" + rufe.joinIntoString (",") + "|"
                        + juce::String (b.presetWartet ? 1 : 0) + "|";
    const auto& k = b.gezeigtesKobbel;
    text << k.modus << "," << k.art << "," << k.variante << "," << k.stufe << "," << (juce::int64) k.seed << "|";
    b.gesendet.clear(); // some keys go out only when not cached: every key, every time
    b.sendeZustand (true);
    // The channel holds the full state just published and, ahead of it, any frame the command
    // under test sent by itself. Such a frame therefore shows as a difference too.
    for (const auto& r : kanal.gesendet)
        text << r.id << kvo::web::jsonEinzeilig (r.nutzlast);
    // Emptied for the next picture, which would otherwise repeat this one's frames.
    kanal.gesendet.clear();
    // Files count by relative path and size, which is enough to show one that was created,
    // removed, renamed or changed in length.
    for (const auto& f : wurzel.findChildFiles (juce::File::findFiles, true))
        text << "|" << f.getRelativePathFrom (wurzel) << f.getSize();
    return text;
}

// Spoils one number field at a time and expects the whole picture to stay the same. The valid form
// of the command follows, so that for the cases marked as effective a dropped command cannot pass
// for a correct refusal.
TEST_F (BrueckeTest, ZahlFelderNurAlsEndlicheZahlen)
{
    // The callbacks leave no trace in the processor or on disk. Their calls are logged here and
    // become part of the picture.
    juce::StringArray rufe;
    bruecke->rueckrufe.breiteSetzen = [&] (int b) { rufe.add ("breite " + juce::String (b)); };
    // The completion it is given is not called, so a save dialog stays unanswered and no file is
    // written through it.
    bruecke->rueckrufe.speicherOrtWaehlen = [&] (const juce::File&, std::function<void (juce::File)>) { rufe.add ("speichern"); };
    bruecke->rueckrufe.dateiHinausZiehen = [&] (const juce::File&) { rufe.add ("ziehen"); };
    bruecke->rueckrufe.dateienHinausZiehen = [&] (const juce::StringArray&) { rufe.add ("ziehen"); };
    // The handshake comes first and its frames are thrown away, so the cases start from a bridge
    // that has met its page.
    seite (R"({"typ":"bereit"})");
    kanal.gesendet.clear();

    // Each command with valid numbers; `wirkt`: these values change what the fixture sees, so a
    // dropped command shows. The others are sent all the same: wrong kinds must change nothing.
    struct Fall
    {
        const char* ereignis;
        // The number fields of the event, spoiled in turn while the rest of the event stays valid.
        std::vector<const char*> felder;
        bool wirkt;
    };
    // The cases share one processor and one bridge, and what a valid event changed is still there
    // for the next case. An effective case needs values that differ from the state it meets.
    const Fall faelle[] {
        { R"({"typ":"modus","nr":3})", { "nr" }, true },
        { R"({"typ":"fenster","breite":700})", { "breite" }, true },
        { R"({"typ":"lautstaerke","db":-6})", { "db" }, true },
        { R"({"typ":"gain","db":-6})", { "db" }, true },
        { R"({"typ":"param","id":"fx.rev","wert":40})", { "wert" }, true },
        { R"({"typ":"blend","platz":2,"wert":0.3})", { "platz", "wert" }, false },
        { R"({"typ":"slotWuerfel","platz":2,"an":0})", { "platz", "an" }, false },
        { R"({"typ":"offset","platz":2,"ms":40})", { "platz", "ms" }, true },
        { R"({"typ":"kobbelSaat","saat":4711})", { "saat" }, true },
        { R"({"typ":"kobbel","seed":5,"modus":1,"art":2,"variante":1,"stufe":1,"selten":false})", { "seed", "modus", "art", "variante", "stufe" }, false },
        { R"({"typ":"spurPan","nr":1,"pan":0.5})", { "nr", "pan" }, true },
        { R"({"typ":"spurOktave","nr":1,"okt":2})", { "nr", "okt" }, true },
        { R"({"typ":"spurLaut","nr":1,"db":-3})", { "nr", "db" }, true },
        { R"({"typ":"spurAusschnitt","nr":1,"von":0.2,"bis":0.6})", { "nr", "von", "bis" }, true },
        { R"({"typ":"spurAusschnittLive","nr":1,"von":0.2,"bis":0.6})", { "nr", "von", "bis" }, false },
        { R"({"typ":"spurSchalter","nr":1,"was":"mute","wert":1})", { "nr", "wert" }, false },
        { R"({"typ":"variante","richtung":-1})", { "richtung" }, false },
        { R"({"typ":"favoritPin","seed":5,"an":true,"variante":1,"level":1})", { "seed", "variante", "level" }, false },
        { R"({"typ":"levelSpringen","seed":5,"variante":0,"level":1})", { "seed", "variante", "level" }, false },
        { R"({"typ":"hoerAnhoeren","variante":2})", { "variante" }, false },
        { R"({"typ":"hoerUrteil","variante":2,"urteil":"gut"})", { "variante" }, false },
        { R"({"typ":"hoerAnspielen","variante":2})", { "variante" }, false },
        { R"({"typ":"hoerGruende","variante":2,"angebot":1})", { "variante", "angebot" }, false },
        { R"({"typ":"hoerWeiter","variante":2})", { "variante" }, false },
        { R"({"typ":"schichtMute","spur":1,"nr":1,"an":true})", { "spur", "nr" }, false },
        { R"({"typ":"schichtSolo","spur":1,"nr":1,"an":true})", { "spur", "nr" }, false },
        { R"({"typ":"schichtPin","nr":1,"an":true})", { "nr" }, false },
        { R"({"typ":"schichtVorhoer","nr":1,"spur":1})", { "nr", "spur" }, false },
        { R"({"typ":"schichtExport","nr":1})", { "nr" }, false },
        { R"({"typ":"zoneSchloss","nr":1,"an":true})", { "nr" }, false },
        { R"({"typ":"zoneNochmal","nr":1})", { "nr" }, false },
        { R"({"typ":"zoneMute","nr":1,"an":true})", { "nr" }, false },
        { R"({"typ":"zoneSolo","nr":1,"an":true})", { "nr" }, false },
        { R"({"typ":"spurKaputt","nr":1})", { "nr" }, false },
        { R"({"typ":"spurErsetzen","nr":1})", { "nr" }, false },
        { R"({"typ":"spurEntwickeln","nr":1})", { "nr" }, false },
        { R"({"typ":"bibliothekNehmen","spur":1,"index":0})", { "spur", "index" }, false },
        { R"({"typ":"bibliothekFavorit","index":0,"an":true})", { "index" }, false },
        { R"({"typ":"bibliothekVorhoer","index":0,"spur":1})", { "index", "spur" }, false },
        { R"({"typ":"bibliothekOriginalVorhoer","spur":1})", { "spur" }, false },
        { R"({"typ":"bibliothekOriginalNehmen","spur":1})", { "spur" }, false },
        { R"({"typ":"presetLaden","bank":"user","kategorie":"pads","nr":1})", { "nr" }, false },
        { R"({"typ":"presetFavorit","bank":"user","kategorie":"pads","nr":1,"an":true})", { "nr" }, false },
        { R"({"typ":"presetUmbenennen","bank":"user","kategorie":"pads","nr":1,"name":"X"})", { "nr" }, false },
        { R"({"typ":"presetKategorie","bank":"user","kategorie":"pads","nr":1,"neu":"texture"})", { "nr" }, false },
        { R"({"typ":"presetLoeschen","bank":"user","kategorie":"pads","nr":1})", { "nr" }, false },
        { R"({"typ":"export","zone":1})", { "zone" }, false },
        { R"({"typ":"exportZiehen","zone":1})", { "zone" }, false },
        { R"({"typ":"oneShotLaden","platz":1,"quelle":"factory","name":"X"})", { "platz" }, false },
        { R"({"typ":"oneShotEntfernen","platz":1})", { "platz" }, false },
        { R"({"typ":"platzGewaehlt","platz":1})", { "platz" }, false },
        { R"({"typ":"taste","note":64})", { "note" }, false },
        // last: the save goes on writing beside the preset after it returns
        { R"({"typ":"presetSpeichern","kobbelSaat":77,"seed":5})", { "kobbelSaat", "seed" }, true },
    };
    // A string holding a number, the other JSON kinds, and 1e400, which is valid JSON but beyond
    // the range of a double (about 1.8e308) and so stands for the number that is not finite.
    const char* const falsch[] { R"("3")", "true", "null", "{}", "[3]", "1e400" };
    for (const auto& f : faelle)
    {
        const auto gut = json (f.ereignis);
        for (const char* feld : f.felder)
            for (const char* w : falsch)
            {
                // A seed may be null: it reads as missing.
                if (juce::String (feld) == "seed" && juce::String (w) == "null")
                    continue;
                // Works on a copy, because the untouched event is still sent after the loop and
                // the next spoiling has to start from valid fields.
                const auto o = gut.getDynamicObject()->clone();
                // JUCE's parse accepts an object or an array at the root, not a bare value like
                // true or "3". The value is therefore wrapped as {"w": true} and taken out again.
                o->setProperty (feld, json ((juce::String ("{\"w\":") + w + "}").toRawUTF8())["w"]);
                // Taken anew for each attempt, so a difference is blamed on the one field and
                // value that caused it.
                const auto vorher = abbild (*prozessor, *bruecke, kanal, wurzel->wurzel, rufe);
                bruecke->ereignis (juce::var (o.get()));
                const auto nachher = abbild (*prozessor, *bruecke, kanal, wurzel->wurzel, rufe);
                // Finds the first position where the two texts part. The message then shows ten
                // characters before it and two hundred from it on, since the full pictures are too
                // long to read.
                int d = 0;
                while (d < nachher.length() && nachher[d] == vorher[d])
                    ++d;
                EXPECT_EQ (nachher, vorher) << f.ereignis << " with " << feld << " = " << w << ": " << nachher.substring (d - 10, d + 200) << " / " << vorher.substring (d - 10, d + 200);
            }
        const auto vorher = abbild (*prozessor, *bruecke, kanal, wurzel->wurzel, rufe);
        bruecke->ereignis (gut);
        if (f.wirkt)
        {
            // Compares with the picture taken just before the valid event. Equality would mean the
            // command was dropped, and the refusals above would then have proved nothing for it.
            EXPECT_NE (abbild (*prozessor, *bruecke, kanal, wurzel->wurzel, rufe), vorher) << f.ereignis << " changes what the fixture sees";
        }
    }
}

TEST_F (BrueckeTest, RueckrufeNurWennGesetztUndUnbekanntesOhneWirkung)
{
    juce::StringArray gerufen;
    // Unset slots are skipped.
    for (const char* t : { "fokusZurueck", "fokusHolen", "entwicklerAnsicht", "fenster", "fensterZiehen", "einfuehrungVideo" })
    {
        // No callback is set yet. Calling an empty std::function throws, so getting through this
        // loop shows that the unset ones are passed over.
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
    // Collects what the link hook is asked to open, so no browser is needed.
    juce::StringArray adressen;
    Bruecke::linkHaken() = [&] (const juce::String& a) { adressen.add (a); };
    for (const char* t : { "fokusZurueck", "fokusHolen", "entwicklerAnsicht", "fenster", "fensterZiehen",
                           "einfuehrungVideo", "einfuehrungHilfe", "rezeptHolen", "aufgedeckt", "" })
    {
        auto* o = new juce::DynamicObject();
        // The last two types of the list, one the test expects no effect from and an empty one, go
        // through the same path as the others.
        o->setProperty ("typ", t);
        o->setProperty ("url", "https://anders.example/"); // never taken from the page
        bruecke->ereignis (juce::var (o));
    }
    // The hook belongs to the class and not to this bridge. Left in place, it would hold a
    // reference to the local adressen after the test has ended.
    Bruecke::linkHaken() = nullptr;
    // The log has the order in which the events were sent, one call each. "fenster" is among them
    // though it carries no width, because a missing width takes the default.
    EXPECT_EQ (gerufen, (juce::StringArray { "fokusZurueck", "fokusHolen", "entwicklerAnsicht", "fenster",
                                                      "fensterZiehen" }));
    // One entry for the whole list of types, and it is the bridge's own address although each
    // event carried another one.
    EXPECT_EQ (adressen, juce::StringArray (Bruecke::produktAdresse));
    EXPECT_TRUE (kanal.gesendet.empty());
}

TEST_F (BrueckeTest, HinweisEinmalDannDieTexteDesTauchgangs)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    // Publishes once and keeps just the frames that carry a hint, so an empty result means the
    // hint did not change, whatever else was sent.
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
    // A hint stands for 3500 ms. At 3499 nothing is sent, and with the one millisecond added below
    // it has run out.
    uhr += 3499.0;
    EXPECT_TRUE (hinweise().empty());
    uhr += 1.0;
    h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    // The end of a hint is sent as null. If the key were simply left out, the page would have no
    // sign to take the text down.
    EXPECT_TRUE (h[0].isVoid());

    // While the dive reports changed settings, that text takes the hint's place once it expires.
    prozessor->tauchgang().umgebungAnders = true;
    h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].toString(), "! Changes apply from the next level.");
    // A fresh message goes ahead of the dive's lasting text, which comes back after another 3500
    // ms because its cause still holds.
    bruecke->hinweis ("Kurz");
    EXPECT_EQ (hinweise().at (0).toString(), "Kurz");
    uhr += 3500.0;
    EXPECT_EQ (hinweise().at (0).toString(), "! Changes apply from the next level.");
    // Switched off so that the dive's text cannot take the place of what the last part expects.
    prozessor->tauchgang().umgebungAnders = false;

    // A new message of the processor becomes the hint, once.
    prozessor->hoersitzung().hoerMeldungSetzen ("Runde 2 von 5");
    // The first publication takes the message over as the hint. The second finds the same message
    // and the same hint and sends nothing, so a message is not started afresh at each publication.
    h = hinweise();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].toString(), "Runde 2 von 5");
    EXPECT_TRUE (hinweise().empty());
}

// Sending a key at once has to update the cache as well. Otherwise the next publication would
// compare with the old value and send the same mode a second time.
TEST_F (BrueckeTest, SofortGesendeterSchluesselWirdNichtWiederholt)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    auto* modus = prozessor->regler().tvnVornaModus;
    // The parameter itself is moved first, so the value sent by hand below and the one the
    // publisher reads are the same.
    modus->setValueNotifyingHost (modus->convertTo0to1 (3.0f));
    bruecke->sendeSchluessel ("modus", 3);
    auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (z[0], true), R"({"modus": 3})");
    bruecke->sendeZustand (false);
    // Other keys may follow the change of mode and are allowed here. Only "modus" must be absent.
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
    // One text with what an escaper can get wrong: quotes, markup, backslashes, line ends of both
    // kinds, a tab, a two-byte character and one of four bytes that lies outside the 16-bit range.
    const auto text = juce::String::fromUTF8 ("Kick \"A\" <b> & c:\\Samples\\x.wav\nzweite\r\nZeile \t \xf0\x9f\x90\xa3 \xc3\xbc");
    bruecke->hinweis (text);
    bruecke->sendeZustand (false);
    const auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    // The page's parser reads the escaped UTF-16 pair as the one character; the framework's parser
    // (of page frames, which carry raw UTF-8) does not, so the pair is checked as it stands.
    auto wire = kvo::web::rahmenText ("vornaZustand", z[0]);
    // The four bytes are U+1F423. Less 0x10000 that leaves 0xF423, whose upper ten bits 0x3D give
    // d83d and whose lower ten bits 0x23 give dc23.
    ASSERT_TRUE (wire.containsIgnoreCase ("\\ud83d\\udc23")) << wire;
    // Only the pair is put back as a character, in either case of the hex digits. All the other
    // escapes still go through the real reader below.
    wire = wire.replace ("\\ud83d\\udc23", juce::String::fromUTF8 ("\xf0\x9f\x90\xa3"), true);
    juce::String id;
    juce::var nutzlast;
    ASSERT_TRUE (kvo::web::rahmenLesen (wire, id, nutzlast));
    EXPECT_EQ (nutzlast["hinweis"].toString(), text);
}

TEST (SeitenRahmen, JederTextWirdAlsAsciiJsonGeschrieben)
{
    // Every code point a name from disk can carry, in a value and in a key; what no JSON reader
    // takes back (surrogates, beyond U+10FFFF) becomes U+FFFD.
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> zeichen;
    // Starts at 1 because a NUL would end the string. The first member of a pair is the character
    // written, the second the one expected back.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        zeichen.emplace_back (c, c);
    for (juce::juce_wchar c : { 0x7f, 0x85, 0xa0, 0x2028, 0x2029, 0xfeff, 0x1f5d1 })
        zeichen.emplace_back (c, c);
    zeichen.emplace_back (0xd800, 0xfffd);
    zeichen.emplace_back (0x11a37c, 0xfffd);
    for (const auto& [c, soll] : zeichen)
    {
        // The quote and the backslash follow the character, so a wrong escape for it would also
        // spoil the reading of what comes after.
        const auto name = "a" + juce::String::charToString (c) + "\"\\b";
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", name);
        // The same name serves as key and as value, since both have to be escaped. The two empty
        // kinds, void and undefined, are both expected to come back as null.
        o->setProperty (juce::Identifier (name), juce::var (juce::Array<juce::var> { name, 1.5, juce::var(), juce::var::undefined() }));
        const auto text = kvo::web::rahmenText ("vorna" + juce::String::charToString (c), juce::var (o));
        const auto roh = text.toStdString();
        // Printable ASCII only, so the delete character 0x7f must be escaped too. Where char is
        // signed, a byte from 0x80 up is negative and fails the lower bound.
        for (const auto b : roh)
            ASSERT_TRUE (b >= 0x20 && b < 0x7f) << "code point " << (int) c << ": byte " << (int) (unsigned char) b << " in " << roh;
        juce::String id;
        juce::var nutzlast;
        ASSERT_TRUE (kvo::web::rahmenLesen (text, id, nutzlast)) << roh;
        // The framework's reader joins no UTF-16 pair; the pair is checked as written.
        if (soll > 0xffff)
        {
            // U+1F5D1 less 0x10000 is 0xF5D1, which splits into 0x3D and 0x1D1 and so into d83d
            // and ddd1. The reading back is skipped for this one.
            EXPECT_TRUE (text.contains ("\\ud83d\\uddd1")) << roh;
            continue;
        }
        const auto zurueck = "a" + juce::String::charToString (soll) + "\"\\b";
        EXPECT_EQ (id, "vorna" + juce::String::charToString (soll)) << roh;
        EXPECT_EQ (nutzlast["name"].toString(), zurueck) << roh;
        const auto* liste = nutzlast[juce::Identifier (zurueck)].getArray();
        ASSERT_NE (liste, nullptr) << roh;
        ASSERT_EQ (liste->size(), 4) << roh;
        EXPECT_EQ ((*liste)[0].toString(), zurueck);
        EXPECT_EQ ((double) (*liste)[1], 1.5);
        EXPECT_TRUE ((*liste)[2].isVoid() && (*liste)[3].isVoid()) << roh;
    }
}

TEST (SeitenRahmen, ZahlenJenseitsDesLesersWerdenAbgewiesen)
{
    // The framework's reader would overflow on these; within its range numbers read as ever.
    struct Fall
    {
        // A view with its own length, because one of the texts contains a NUL and a plain C string
        // would end there.
        std::string_view text;
        bool gelesen;
    };
    using namespace std::string_view_literals;
    // Eighteen digits before the point are read and nineteen are refused, with or without a sign.
    // Digits after the point do not count towards that, as the case with twenty-two of them shows.
    // An exponent of 4000 passes and one of 40000 does not, in either direction. Inside a string
    // digits are text, even behind an escaped quote, so the check has to follow escapes to know
    // where a string ends.
    const Fall faelle[] {
        { R"({"e":"vorna","p":{"nr":123456789012345678}})", true },
        { R"({"e":"vorna","p":{"nr":-5}})", true },
        { R"({"e":"vorna","p":{"nr":-}})", false },
        // a minus, a NUL, then bytes the framework decodes as digits
        { "{\"e\":\"vorna\",\"p\":-\0\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2}"sv, false },
        { R"({"e":"vorna","p":{"nr":1234567890123456789}})", false },
        { R"({"e":"vorna","p":{"nr":-1234567890123456789.5}})", false },
        { R"({"e":"vorna","p":{"nr":1.2345678901234567890123}})", true },
        { R"({"e":"vorna","p":{"nr":1e4000}})", true },
        { R"({"e":"vorna","p":{"nr":1e40000}})", false },
        { R"({"e":"vorna","p":{"nr":2E-40000}})", false },
        { R"({"e":"vorna","p":{"name":"1234567890123456789 1e40000"}})", true },
        { R"({"e":"vorna","p":{"name":"a\"1234567890123456789"}})", true },
    };
    for (const auto& f : faelle)
    {
        juce::String id;
        juce::var nutzlast;
        // The length is handed over with the bytes, since a view promises no terminator.
        const auto text = juce::String::fromUTF8 (f.text.data(), (int) f.text.size());
        EXPECT_EQ (kvo::web::rahmenLesen (text, id, nutzlast), f.gelesen) << text;
    }
}

TEST (BrueckeJson, GleichNachEinzeiligemTextMitFuenfzehnStellen)
{
    struct Fall
    {
        juce::var a, b;
        bool gleich;
    };
    // Numbers count as equal when fifteen significant digits agree: 0.1000000000000001 differs in
    // the sixteenth and is equal to 0.1, while 0.100000000000001 differs in the fifteenth and is
    // not. The order of keys matters, 2 and 2.0 are the same, and a number equals neither its text
    // nor a bool. NaN equals itself, unlike in C++, and also null.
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
        { std::nan (""), std::nan (""), true },
        { std::nan (""), juce::var(), true },
        { "x", "x", true },
        { json (R"({"a":{"b":[1,"x"]}})"), json (R"({"a":{"b":[1,"y"]}})"), false },
        { json (R"({"a":{"b":[1,"x"]}})"), json (R"({"a":{"b":[1,"x",2]}})"), false },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::web::jsonGleich (f.a, f.b), f.gleich)
            << kvo::web::jsonEinzeilig (f.a) << " / " << kvo::web::jsonEinzeilig (f.b);
    // Pins the exact layout: one line, a space after each colon and comma, and numbers without
    // padding digits.
    EXPECT_EQ (kvo::web::jsonEinzeilig (json (R"({"t":"a\"b","n":[1.25,-3,null,true]})")),
               R"({"t": "a\"b", "n": [1.25, -3, null, true]})");
}

// Run only as the child of the test below: the timing log is opened once per process.
TEST (BrueckeKind, ZeitlogOhneTyp)
{
    // Both variables are required, so an ordinary run of all tests skips this one even when
    // somebody has the timing log switched on.
    if (juce::SystemStats::getEnvironmentVariable ("VORNA_ZEITLOG", {}).isEmpty()
        || juce::SystemStats::getEnvironmentVariable ("VORNA_BRUECKE_KIND", {}) != "1")
        GTEST_SKIP() << "only as a child process";
    TesselAudioProcessor p;
    int gesendet = 0;
    Bruecke b (p, [&] (const juce::String&, const juce::var&) { ++gesendet; });
    // Three events that name no command: one without a type, one whose type is a number, one that
    // is no object. They are dropped without a frame, yet each still has to be counted in the
    // timing log, which the parent test checks.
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
    // The child inherits this process's environment, which is how the log path and the permission
    // to run reach it.
    juce::ChildProcess kind;
    const bool gestartet =
        kind.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                        "--gtest_filter=BrueckeKind.ZeitlogOhneTyp" });
    ::unsetenv ("VORNA_ZEITLOG");
    ::unsetenv ("VORNA_BRUECKE_KIND");
    // Asserted only after the variables are gone, since a failing ASSERT leaves the test at once
    // and would hand them on to the tests that follow.
    ASSERT_TRUE (gestartet);
    // The output is read before the wait. A child that fills its pipe while nobody reads would
    // otherwise stand still until the time limit.
    const auto ausgabe = kind.readAllProcessOutput();
    ASSERT_TRUE (kind.waitForProcessToFinish (30000));
    // Googletest does not count a skipped test as passed, so a child that skipped fails here and
    // not later at a missing log line.
    ASSERT_TRUE (ausgabe.contains ("[  PASSED  ] 1 test")) << ausgabe;
    juce::StringArray zeilen;
    zeilen.addLines (log.loadFileAsString());
    juce::StringArray summen;
    for (const auto& z : zeilen)
        if (z.contains ("SUMME Bruecke.ereignis;"))
            summen.add (z);
    // One summary line for the whole process, and in it a count of three: leaving early on a
    // malformed event must still close its section.
    ASSERT_EQ (summen.size(), 1) << log.loadFileAsString();
    EXPECT_TRUE (summen[0].contains (", 3x,")) << summen[0];
}
} // namespace

// ---- the tick, the parameter commands and the waiting preset ---------------------------------

TEST_F (BrueckeTest, SchalterMitIhrenVorgaben)
{
    // The raw value is in the parameter's own unit, not the 0 to 1 the host sees.
    auto echt = [this] (const char* id) { return prozessor->parameter().getRawParameterValue (id)->load(); };
    // The first call puts the switch on the side opposite to the default, so the event without
    // "an" has to move it. The default is on for sync and off for reverse.
    seite (R"({"typ":"sync","an":false})");
    EXPECT_EQ (echt (pid::tvnSync), 0.0f);
    seite (R"({"typ":"sync"})");
    EXPECT_EQ (echt (pid::tvnSync), 1.0f);
    seite (R"({"typ":"reverse","an":true})");
    EXPECT_EQ (echt (pid::smpReverse), 1.0f);
    seite (R"({"typ":"reverse"})");
    EXPECT_EQ (echt (pid::smpReverse), 0.0f);
    // -80 dB is clamped to the lower end of the range, -60.
    seite (R"({"typ":"lautstaerke","db":-80})");
    EXPECT_EQ (prozessor->audioseite().lautstaerkeDb(), -60.0f);
    // Places are counted from 1 on the page and from 0 in the parameter list, so place 2 is
    // smpBlend[1]. 150 is beyond the range and ends at 1.0.
    seite (R"({"typ":"blend","platz":2,"wert":150})");
    EXPECT_EQ (echt (pid::smpBlend[1]), 1.0f);
}

TEST_F (BrueckeTest, TaktSendetErstNachBereitUndNurGeaenderteMitglieder)
{
    // Even with the handshake asked for, the tick keeps still until the page has reported itself.
    bruecke->bereitVerlangt = true;
    bruecke->takt (true);
    EXPECT_TRUE (kanal.gesendet.empty());
    seite (R"({"typ":"bereit"})");
    kanal.gesendet.clear();

    // The page's own change is not echoed; a change from elsewhere sends its one member.
    seite (R"({"typ":"param","id":"mix.a","wert":120})");
    // The clock moves on between ticks by 33 ms, about thirty ticks a second.
    uhr += 33;
    bruecke->takt (true);
    EXPECT_TRUE (zustaende().empty());
    auto* decay = prozessor->parameter().getParameter (pid::mixDecay);
    // setValueNotifyingHost expects 0 to 1, so 250 is converted first. This is the path a host's
    // automation takes, past the bridge.
    decay->setValueNotifyingHost (decay->convertTo0to1 (250.0f));
    uhr += 33;
    bruecke->takt (true);
    auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    // The frame holds the one changed member and not the whole "mix" object, so the page has to
    // merge it into what it already has.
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
    auto& t = prozessor->tauchgang();
    auto ebene = std::make_shared<kvo::rek::FertigeEbene>();
    // The origin is a bit mask: 0b101 has bits 0 and 2 set and reaches the page as [1, 3], counted
    // from 1. The second layer has no origin.
    for (std::uint32_t herkunft : { 0b101u, 0u })
    {
        juce::AudioBuffer<float> teil (1, 480);
        // Both layers get the same signal, so each makes up half of the level.
        for (int i = 0; i < teil.getNumSamples(); ++i)
            teil.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
        // Sounds and recipes are two lists that belong together by index, so one of each is added
        // per layer.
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
    // The first layer's 0.5 is divided between its two origins, 0.25 for the first and 0.25 for
    // the third. The second layer names no origin, so its half appears nowhere and the shares add
    // up to 0.5.
    EXPECT_EQ (juce::JSON::toString (z.back()["herkunftAnteil"], true), "[0.25, 0.0, 0.25, 0.0, 0.0]");

    uhr += 33;
    bruecke->takt (true);
    for (const auto& f : zustaende())
        EXPECT_FALSE (f.hasProperty ("schichten"));
    // A mask again: 2 is bit 1, the layer at index 1.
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
    // The current level stands at 2 and the second zone at 6, so 6 is expected. The 9 of the track
    // would win if tracks were counted directly.
    auto& t = prozessor->tauchgang();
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

// An undo can change any setting, so the page gets the full state afterwards and not a list of
// differences.
TEST_F (BrueckeTest, UndoEndetImVollenStand)
{
    seite (R"({"typ":"bereit"})");
    bruecke->takt (true); // the history's starting point
    kanal.gesendet.clear();
    seite (R"({"typ":"param","id":"mix.r","wert":900})");
    // Thirty ticks of 33 ms give the change 990 ms to settle into a step of the history, which the
    // assertion below requires.
    for (int i = 0; i < 30; ++i)
    {
        uhr += 33;
        bruecke->takt (true);
    }
    ASSERT_TRUE (bruecke->abbildung.kannUndo());
    // Empties the channel, so the waveform and the state counted below come from the undo alone.
    zustaende();
    seite (R"({"typ":"einstellungUndo"})");
    EXPECT_EQ (anzahl ("vornaWelle"), 1); // the ready reset's forced waveform
    const auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    EXPECT_TRUE ((bool) z[0]["voll"]);
    // There was one step: once it is taken back nothing is left to undo, and it can be redone.
    EXPECT_FALSE ((bool) z[0]["kannUndo"]);
    EXPECT_TRUE ((bool) z[0]["kannRedo"]);
}

TEST_F (BrueckeTest, NavigationNachSechshundertMillisekundenNichtWaehrendDesTauchens)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    auto& t = prozessor->tauchgang();
    // Marks the navigation as touched, which makes the bridge send its keys again after a delay.
    // The level is held back as long as the dive is busy.
    bruecke->beruehrt();
    t.offeneDruecke = 1; // the dive is busy
    // 30 times 33 ms is 990, well past the six hundred of the test's name, so only the open press
    // can be what delays the keys.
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
    // None of these values changed. They arrive because they were forgotten, which brings a page
    // that ran ahead back in line.
    for (const char* k : { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange" })
        EXPECT_TRUE (z[0].hasProperty (k)) << k;
    // The follow-up is done once it has been sent and does not repeat at the next tick.
    EXPECT_FALSE (bruecke->nachfassen);
}

TEST_F (BrueckeTest, WartendesPresetNachDemVorladenOderVierSekunden)
{
    seite (R"({"typ":"bereit"})");
    zustaende();
    int geladen = 0;
    bool laedt = true;
    // Stands in for the real loading. The pair says whether the preset could be loaded and how
    // many one-shots were missing, and both end up in the hint.
    bruecke->presetLader = [&] (const juce::File&) {
        ++geladen;
        return std::pair { true, 2 };
    };
    bruecke->vorladenLaeuft = [&] { return laedt; };
    // Puts the bridge into the waiting state by hand, with the time the wait began. The tick
    // measures the four seconds from there.
    bruecke->presetWartet = true;
    bruecke->presetPfad = wurzel->wurzel.getChildFile ("A.vorna");
    bruecke->presetSeit = uhr;
    uhr += 33;
    bruecke->takt (true);
    auto z = zustaende();
    ASSERT_EQ (z.size(), 1u);
    // While a preset waits, the page learns that the sound is not ready yet.
    EXPECT_FALSE ((bool) z[0]["klangBereit"]);
    // The ticks run at multiples of 33 ms, the last one in the loop at 3993. The clock then stands
    // at 4026, so the tick after the loop is the first beyond the limit.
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
    // Earlier ticks may have left frames too, so the last one is read: it is the full state that
    // follows the load.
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
    // The wait starts at the present time, so the limit cannot be the reason for the load that
    // follows. It comes from the preload being over.
    bruecke->presetSeit = uhr;
    bruecke->takt (true);
    EXPECT_EQ (geladen, 2);
    EXPECT_EQ (bruecke->hinweisText, "Preset could not be loaded.");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The page's preset commands: catch as new, update, rename, move, delete, favour and load through
// the tick; the creature seed command and the preset keys.
#include "BrueckeStand.h"

#include "content/DatenOrdner.h"
#include "content/EbenenAudio.h"
#include "content/PresetDatei.h"
#include "processor/ParameterIds.h"
#include "webui/PresetListe.h"

#include <cstdlib>

namespace
{
// Creates missing parent folders first, so a test can name a category folder that does not exist
// yet.
juce::File schreibe (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text);
    return f;
}

// parameter and motor are inserted as raw XML and must be well-formed. There are no layers, so
// such a preset reads as level 0 and seed 0.
juce::String presetXml (const juce::String& parameter, const juce::String& motor = {})
{
    return "<?xml version=\"1.0\"?><VornaPreset><Meta name=\"x\"/><Parameters>" + parameter
           + "</Parameters><Ebenen/><Motor>" + motor + "</Motor></VornaPreset>";
}

juce::var objekt (std::initializer_list<std::pair<const char*, juce::var>> felder)
{
    // The plain new needs no delete: DynamicObject is reference-counted and the returned var holds
    // the reference.
    auto* o = new juce::DynamicObject();
    for (const auto& [k, v] : felder)
        o->setProperty (k, v);
    return juce::var (o);
}
} // namespace

// Adds level, mode and preset helpers to the shared bridge fixture. Commands go in through
// befehl(), seite() or fangen(), and results are read from the files, the processor and the
// messages recorded by the channel.
class BrueckePresets : public BrueckeStand
{
protected:
    void SetUp() override
    {
        // The base comes first: it provides wurzel and prozessor, which the lines below need.
        BrueckeStand::SetUp();
        // The recycle bin lives in the home folder: keep it inside the temporary root.
        if (const char* h = std::getenv ("HOME"))
            altesHeim = h;
        ::setenv ("HOME", wurzel->wurzel.getChildFile ("heim").getFullPathName().toRawUTF8(), 1);
        ordner = prozessor->presetOrdner();
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so later tests would otherwise see a home
        // folder inside this test's temporary root.
        if (altesHeim.isNotEmpty())
            ::setenv ("HOME", altesHeim.toRawUTF8(), 1);
        BrueckeStand::TearDown();
    }

    /** The dive shows this level number (with its mode) as current. */
    void aufLevel (int nr, int modus)
    {
        auto& t = prozessor->tauchgang();
        // Copies the last level so that fields not set here keep plausible values. The list must
        // not be empty, since back() needs an element.
        auto l = t.levelListe.back();
        l.nr = nr;
        l.modus = modus;
        l.saat = 4711;
        t.levelListe.push_back (l);
        // The index has to follow the append, because the new level counts as current only once it
        // is pointed at.
        t.aktuellerIndex = (int) t.levelListe.size() - 1;
    }
    void modusSetzen (int modus)
    {
        auto* p = prozessor->parameter().getParameter (pid::tvnVornaModus);
        // modus is the plain mode number; the parameter itself wants it normalised.
        p->setValueNotifyingHost (p->convertTo0to1 ((float) modus));
    }
    void fangen (const juce::String& extra = {})
    {
        // extra is pasted in as JSON text, so it has to start with a comma. The blanks around wisp
        // are deliberate: the saved type must come out trimmed and in upper case.
        seite ("{\"typ\":\"presetSpeichern\",\"bauform\":\" wisp \"" + extra + "}");
    }
    juce::File nutzer (const juce::String& pfad) const { return ordner.nutzer.getChildFile (pfad); }
    /** The payloads the page received under this event id. */
    std::vector<juce::var> gesendet (const juce::String& id) const
    {
        // Keeps the order of sending, so back() is the latest payload. This is the channel's full
        // record, whereas the bridge's own member gesendet only keeps the last value per key.
        std::vector<juce::var> v;
        for (const auto& r : kanal.gesendet)
            if (r.id == id)
                v.push_back (r.nutzlast);
        return v;
    }
    juce::var adresse (const char* bank, const char* kat, int nr, const juce::String& name = {}) const
    {
        // nr counts from 1. The name is always part of the event, as an empty string when none is
        // given.
        return objekt ({ { "bank", bank }, { "kategorie", kat }, { "nr", nr }, { "name", name } });
    }
    void befehl (const char* typ, juce::var event)
    {
        // The var is a copy, but the object behind it is shared, so the caller's event gains "typ"
        // too. The event must hold an object, since the pointer is used unchecked.
        event.getDynamicObject()->setProperty ("typ", typ);
        kanal.vonSeite ("vorna", event);
    }

    /** The value of "preset" in a full send. */
    juce::var presetSchluessel()
    {
        // A full send includes keys that have not changed, so "preset" is present whatever was
        // sent before.
        bruecke->sendeZustand (true);
        return gesendet ("vornaZustand").back()["preset"];
    }

    // Holds the HOME value found in SetUp(); empty when there was none.
    juce::String altesHeim;
    kvo::preset::PresetOrdner ordner;
};

TEST (BrueckePresetHilfen, StufeUndBauform)
{
    // From level 1 on the expected stages follow level / 8 + 1 in whole numbers, capped at 6: 7
    // gives 1, 8 gives 2, 39 gives 5, 40 and 400 give 6. Zero and negative levels give stage 0.
    const std::pair<int, int> stufen[] = { { -3, 0 }, { 0, 0 }, { 1, 1 }, { 7, 1 }, { 8, 2 }, { 15, 2 }, { 16, 3 },
                                           { 24, 4 }, { 32, 5 }, { 39, 5 }, { 40, 6 }, { 400, 6 } };
    for (const auto& [level, stufe] : stufen)
        EXPECT_EQ (kvo::web::kobbelStufeFuerLevel (level), stufe) << level;
    EXPECT_EQ (kvo::web::bauformAusNachricht (juce::JSON::parse ("{\"bauform\":\"  wisp \"}")), "WISP");
    // Blank text and a missing field are treated alike: both fall back to RANDOM, so a saved type
    // is never empty.
    EXPECT_EQ (kvo::web::bauformAusNachricht (juce::JSON::parse ("{\"bauform\":\"   \"}")), "RANDOM");
    EXPECT_EQ (kvo::web::bauformAusNachricht (juce::JSON::parse ("{}")), "RANDOM");
}

// Catching at AMBIENT level 12: Pads, then the suffixes; unchanged means already saved; the new
// entry is named in the same send as the new list, with the creature the page shows.
TEST_F (BrueckePresets, FangenBenenntZaehltUndMerktDasKobbel)
{
    // The file name is built from the mode word and the level: mode 3 and level 12 give "AMBIENT
    // LV12", and the folder is Pads.
    modusSetzen (3);
    aufLevel (12, 3);
    const int saat = bruecke->aktuelleSaat();
    // The page reports which creature it shows together with the sound's seed. The catch below
    // repeats that seed, and only because the two agree is the creature written into the preset.
    seite ("{\"typ\":\"kobbel\",\"seed\":" + juce::String (saat)
           + ",\"modus\":3,\"art\":2,\"variante\":5,\"stufe\":2,\"selten\":true}");
    fangen (",\"seed\":" + juce::String (saat) + ",\"kobbelSaat\":123456");

    const auto erste = nutzer ("Pads/AMBIENT LV12.vorna");
    ASSERT_TRUE (erste.existsAsFile()) << hinweis();
    // The 123456 sent with the catch is above the largest creature seed and is cut to 99999.
    EXPECT_EQ (prozessor->presetVerwaltung().kobbelSaat(), 99999);
    kvo::preset::Meta meta;
    kvo::preset::leseMeta (*kvo::preset::presetXmlLesen (erste), meta);
    EXPECT_EQ (meta.typ, "WISP");
    EXPECT_EQ (meta.category, "Pads");
    EXPECT_EQ (meta.kobbelArt, 2);
    EXPECT_EQ (meta.kobbelVariante, 5);
    EXPECT_EQ (meta.kobbelStufe, 2);
    EXPECT_TRUE (meta.kobbelSelten);
    const auto zustaende = gesendet ("vornaZustand");
    ASSERT_FALSE (zustaende.empty());
    const auto& letzter = zustaende.back();
    // The page can only resolve this address if the list in the same message already has the
    // entry, so presetNeu and presets must travel together.
    EXPECT_EQ (kvo::web::jsonEinzeilig (letzter["presetNeu"]), "{\"kategorie\": \"pads\", \"nr\": 1}");
    EXPECT_EQ (letzter["presets"]["user"]["pads"][0][0].toString(), "AMBIENT LV12");
    EXPECT_EQ (hinweis(), "");

    // Nothing has changed since the first catch, so no second file with a suffix may appear.
    fangen();
    EXPECT_EQ (hinweis(), "Already saved.");
    EXPECT_FALSE (nutzer ("Pads/AMBIENT LV12(2).vorna").exists());

    for (const char* name : { "AMBIENT LV12(2).vorna", "AMBIENT LV12(3).vorna" })
    {
        // Marking the sound as changed is what lets the next catch write. The name is taken, so
        // the suffix counts up: first (2), then (3).
        prozessor->presetVerwaltung().markierePresetVeraendert();
        fangen();
        EXPECT_TRUE (nutzer (juce::String ("Pads/") + name).existsAsFile()) << name << " " << hinweis();
    }
    // After each catch the new file is the current preset, so the last one wins.
    EXPECT_EQ (prozessor->presetVerwaltung().presetDatei(), nutzer ("Pads/AMBIENT LV12(3).vorna").getFullPathName());
}

// Level 0 names LV0 and writes no creature; a creature of another sound is not written either;
// a factory preset as the current one always gives a new user preset.
TEST_F (BrueckePresets, FangenOhneKobbelUndAusWerkPreset)
{
    // No level is set up here, so the number in the name is 0. Mode 1 gives the word MOVEMENT but
    // not the folder: at level 0 the category is Plucks-Keys.
    modusSetzen (1);
    fangen();
    const auto lv0 = nutzer ("Texture/MOVEMENT LV0.vorna");
    ASSERT_FALSE (lv0.exists()) << "level 0 has no heard level: category from mode 2";
    ASSERT_TRUE (nutzer ("Plucks-Keys/MOVEMENT LV0.vorna").existsAsFile()) << hinweis();
    kvo::preset::Meta meta;
    kvo::preset::leseMeta (*kvo::preset::presetXmlLesen (nutzer ("Plucks-Keys/MOVEMENT LV0.vorna")), meta);
    // -1 is the value read back when the preset names no creature.
    EXPECT_EQ (meta.kobbelArt, -1);

    // With a real level the mode does decide the folder: mode 1 at level 3 goes to Texture.
    aufLevel (3, 1);
    seite ("{\"typ\":\"kobbel\",\"seed\":" + juce::String (bruecke->aktuelleSaat())
           + ",\"modus\":1,\"art\":1,\"variante\":1,\"stufe\":1}");
    // The creature was reported for the current sound, but this catch carries seed 12. The seeds
    // disagree, so the creature must be left out.
    fangen (",\"seed\":12");
    const auto lv3 = nutzer ("Texture/MOVEMENT LV3.vorna");
    ASSERT_TRUE (lv3.existsAsFile()) << hinweis();
    kvo::preset::leseMeta (*kvo::preset::presetXmlLesen (lv3), meta);
    EXPECT_EQ (meta.kobbelArt, -1) << "the page's seed is another sound's";

    // The factory file has the same name as the user preset caught above but lies in Pads. The
    // catch has to leave it alone and go by the current sound.
    const auto werk = schreibe (ordner.werk.getChildFile ("Pads/MOVEMENT LV3.vorna"), presetXml (""));
    prozessor->presetVerwaltung().presetDateiSetzen (werk.getFullPathName());
    prozessor->presetVerwaltung().parameterMerken();
    // There is no change mark before this catch, yet it writes, whereas an unchanged user preset
    // would answer "Already saved.".
    fangen();
    // The suffix comes from the user's own LV3 in Texture, where the new file goes.
    EXPECT_TRUE (nutzer ("Texture/MOVEMENT LV3(2).vorna").existsAsFile()) << hinweis();
}

TEST_F (BrueckePresets, AktualisierenNurFuerNutzerPresets)
{
    // No preset is loaded at all here, and the answer is the same as for a factory preset.
    seite (R"({"typ":"presetAktualisieren"})");
    EXPECT_EQ (hinweis(), "Factory presets are read-only - catch it as new.");
    const auto werk = schreibe (ordner.werk.getChildFile ("Pads/W.vorna"), presetXml (""));
    prozessor->presetVerwaltung().presetDateiSetzen (werk.getFullPathName());
    EXPECT_FALSE (bruecke->kannUpdate());
    // Empties the hint, so that the next check cannot pass on the text left from the first
    // command.
    bruecke->hinweis ({});
    seite (R"({"typ":"presetAktualisieren"})");
    EXPECT_EQ (hinweis(), "Factory presets are read-only - catch it as new.");

    modusSetzen (1);
    // The catch makes the new user file the current preset, which is what an update needs.
    fangen();
    const auto f = nutzer ("Plucks-Keys/MOVEMENT LV0.vorna");
    ASSERT_TRUE (f.existsAsFile());
    EXPECT_FALSE (bruecke->kannUpdate()) << "just saved";
    // Both conditions are now met, a user preset and a change since saving, so updating becomes
    // possible.
    prozessor->presetVerwaltung().markierePresetVeraendert();
    EXPECT_TRUE (bruecke->kannUpdate());
    // The update rewrites the same file: the type follows the message, the name stays, and the
    // change mark is cleared again.
    seite (R"({"typ":"presetAktualisieren","bauform":"husk"})");
    EXPECT_EQ (hinweis(), "Capsule updated.");
    kvo::preset::Meta meta;
    kvo::preset::leseMeta (*kvo::preset::presetXmlLesen (f), meta);
    EXPECT_EQ (meta.typ, "HUSK");
    EXPECT_EQ (meta.name, "MOVEMENT LV0");
    EXPECT_FALSE (bruecke->kannUpdate());
}

// Renames: nothing for illegal-only or the same name, the first 16 legal characters otherwise;
// the current preset and its favourite follow the file.
TEST_F (BrueckePresets, UmbenennenTabelle)
{
    const auto f = schreibe (nutzer ("Pads/ALT.vorna"), presetXml (""));
    // The preset's audio folder is located from the preset's own path, so a rename has to move it
    // along or the preset would lose its sounds.
    kvo::preset::vornaAudioOrdner (f).createDirectory();
    prozessor->presetVerwaltung().presetDateiSetzen (f.getFullPathName());
    ASSERT_TRUE (kvo::web::presetFavoritenSchreiben ({ f.getFullPathName() }));
    // Addresses refer to the listed numbers, so the list is built once before the first command.
    bruecke->presetListe();

    // "///" has nothing left once illegal characters are gone, and "  alt " trimmed and in upper
    // case is the present name. Neither may create a second file or a suffix. The list still goes
    // out again, which puts back whatever the page had already displayed.
    for (const char* name : { "///", "  alt ", "ALT" })
    {
        befehl ("presetUmbenennen", adresse ("user", "pads", 1, name));
        EXPECT_TRUE (f.existsAsFile()) << name;
        EXPECT_EQ (nutzer ("Pads").findChildFiles (juce::File::findFiles, false).size(), 1) << name;
        EXPECT_EQ (bruecke->gesendet.count ("presets"), 0u) << "presets is always resent";
    }

    // The cut comes before the filtering. The first 16 characters end at the i; removing the two
    // angle brackets, the double quote, the slash and the colon leaves 11, in upper case
    // AB&'CDEFGHI. The ampersand and the single quote are kept.
    befehl ("presetUmbenennen", adresse ("user", "pads", 1, "a<b>&'\"c/d:efghijklmnopq"));
    // The first 16 characters, less the illegal ones.
    const auto neu = nutzer ("Pads/AB&'CDEFGHI.vorna");
    ASSERT_TRUE (neu.existsAsFile()) << hinweis();
    EXPECT_FALSE (f.exists());
    EXPECT_TRUE (kvo::preset::vornaAudioOrdner (neu).isDirectory());
    EXPECT_EQ (prozessor->presetVerwaltung().presetDatei(), neu.getFullPathName());
    EXPECT_EQ (kvo::web::presetFavoritenLesen(), juce::StringArray { neu.getFullPathName() });

    const auto werk = schreibe (ordner.werk.getChildFile ("Pads/WERK.vorna"), presetXml (""));
    // The factory file was written after the last listing, so the list is rebuilt to give it the
    // number 1 used below.
    bruecke->presetListe();
    befehl ("presetUmbenennen", adresse ("factory", "pads", 1, "ANDERS"));
    EXPECT_TRUE (werk.existsAsFile());
}

TEST_F (BrueckePresets, VerschiebenInEigeneUndAndereKategorie)
{
    const auto f = schreibe (nutzer ("Pads/WOLKE.vorna"), presetXml (""));
    prozessor->presetVerwaltung().presetDateiSetzen (f.getFullPathName());
    bruecke->presetListe();
    // The target equals the present category. Treating this as a real move would find the name
    // taken, by the file itself, and could add a suffix.
    befehl ("presetKategorie", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 1 }, { "name", "WOLKE" }, { "neu", "pads" } }));
    EXPECT_TRUE (f.existsAsFile());
    EXPECT_EQ (nutzer ("Pads").findChildFiles (juce::File::findFiles, false).size(), 1);

    // The page's category word and the folder name differ in case: "texture" ends up in the folder
    // Texture.
    befehl ("presetKategorie", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 1 }, { "name", "WOLKE" }, { "neu", "texture" } }));
    const auto ziel = nutzer ("Texture/WOLKE.vorna");
    EXPECT_TRUE (ziel.existsAsFile()) << hinweis();
    EXPECT_FALSE (f.exists());
    EXPECT_EQ (prozessor->presetVerwaltung().presetDatei(), ziel.getFullPathName());

    // An unknown target category leaves the file where it is, and no folder is invented for it.
    befehl ("presetKategorie", objekt ({ { "bank", "user" }, { "kategorie", "texture" }, { "nr", 1 }, { "neu", "quatsch" } }));
    EXPECT_TRUE (ziel.existsAsFile());
}

// Deleting the loaded favourite: file and audio folder into the bin, no current preset, no
// favourite. Factory presets stay.
TEST_F (BrueckePresets, LoeschenDesGeladenenFavoriten)
{
    const auto f = schreibe (nutzer ("Pads/WEG.vorna"), presetXml (""));
    const auto audio = kvo::preset::vornaAudioOrdner (f);
    audio.createDirectory();
    // A file inside makes sure that the audio folder goes even when it is not empty.
    schreibe (audio.getChildFile ("l.wav"), "x");
    prozessor->presetVerwaltung().presetDateiSetzen (f.getFullPathName());
    ASSERT_TRUE (kvo::web::presetFavoritenSchreiben ({ f.getFullPathName() }));
    const auto werk = schreibe (ordner.werk.getChildFile ("Pads/WERK.vorna"), presetXml (""));
    bruecke->presetListe();

    // Both banks have a number 1 in pads, so the bank word alone decides between refusing and
    // deleting.
    befehl ("presetLoeschen", adresse ("factory", "pads", 1));
    EXPECT_EQ (hinweis(), "Factory presets cannot be deleted.");
    EXPECT_TRUE (werk.existsAsFile());

    befehl ("presetLoeschen", adresse ("user", "pads", 1));
    EXPECT_EQ (hinweis(), "Preset \"WEG\" moved to the recycle bin.");
    EXPECT_FALSE (f.exists());
    EXPECT_FALSE (audio.exists());
    // No path to the deleted file may remain, neither as the current preset nor among the
    // favourites.
    EXPECT_TRUE (prozessor->presetVerwaltung().presetDatei().isEmpty());
    EXPECT_TRUE (kvo::web::presetFavoritenLesen().isEmpty());
    // The bin is looked up under the home folder that SetUp() redirected, so the test never
    // touches the user's real one.
    const auto papierkorb = wurzel->wurzel.getChildFile ("heim/.local/share/Trash/files");
    EXPECT_TRUE (papierkorb.getChildFile ("WEG.vorna").existsAsFile());
}

TEST_F (BrueckePresets, FavoritAnAusUndUnbekannt)
{
    const auto f = schreibe (nutzer ("Pads/LIEB.vorna"), presetXml (""));
    bruecke->presetListe();
    befehl ("presetFavorit", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 1 }, { "an", true } }));
    EXPECT_EQ (kvo::web::presetFavoritenLesen(), juce::StringArray { f.getFullPathName() });

    // Takes the text of every settings file, so the comparison also notices a file that was added
    // or removed.
    const auto einstellungen = kvo::preset::datenOrdner().einstellungen;
    std::map<juce::String, juce::String> vorher;
    for (const auto& d : einstellungen.findChildFiles (juce::File::findFiles, true))
        vorher[d.getFullPathName()] = d.loadFileAsString();
    // Pretends that the list has been sent. Its absence afterwards then proves that the command
    // asked for a resend.
    bruecke->merke ("presets", juce::var (1));
    // Neither number 7 nor the name exists. Nothing is stored, but the page gets the true list
    // back, since it may already show the star as switched.
    befehl ("presetFavorit", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 7 }, { "name", "FEHLT" }, { "an", false } }));
    EXPECT_EQ (bruecke->gesendet.count ("presets"), 0u);
    std::map<juce::String, juce::String> nachher;
    for (const auto& d : einstellungen.findChildFiles (juce::File::findFiles, true))
        nachher[d.getFullPathName()] = d.loadFileAsString();
    EXPECT_EQ (vorher, nachher);

    befehl ("presetFavorit", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 1 }, { "an", false } }));
    EXPECT_TRUE (kvo::web::presetFavoritenLesen().isEmpty());
}

// Load: the announcement with the preset's numbers and sliders, then the tick loads it once the
// preload is done or 4000 ms have passed; an unparsable file is announced without sliders.
TEST_F (BrueckePresets, LadenUeberDenTakt)
{
    // Slider values are converted for the page: the saturation 0.25 is announced as 25, while
    // attack 120 and strange 40 pass through unchanged.
    const auto f = schreibe (nutzer ("Pads/sanft.vorna"),
                             presetXml (R"(<PARAM id="fx_saettigung" value="0.25"/><PARAM id="mix_attack" value="120"/>)"
                                        R"(<PARAM id="tvn_strange" value="40"/><PARAM id="tvn_vornaModus" value="3"/>)"));
    const auto kaputt = schreibe (nutzer ("Pads/zkaputt.vorna"), "<VornaPreset><Parameters>");
    bruecke->presetListe();
    // Replaces the real loader with one that reports success and nothing missing, so this test
    // covers the waiting alone.
    bruecke->presetLader = [] (const juce::File&) { return std::pair { true, 0 }; };
    // The lambda refers to this variable, so changing it later switches the preload off for the
    // bridge.
    bool laeuft = true;
    bruecke->vorladenLaeuft = [&laeuft] { return laeuft; };

    befehl ("presetLaden", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 1 }, { "name", "sanft" } }));
    auto an = gesendet ("vornaPresetLaedt");
    ASSERT_EQ (an.size(), 1u);
    // The comparison is on text, so the order of the keys counts as well. A creature seed that is
    // not set is sent as null, not as 0.
    EXPECT_EQ (kvo::web::jsonEinzeilig (an[0]),
               "{\"name\": \"SANFT\", \"bank\": \"user\", \"kategorie\": \"pads\", \"nr\": 1, \"level\": 0, \"modus\": 3, "
               "\"seed\": 0, \"kobbelSaat\": null, \"multi\": false, \"klangBereit\": false, "
               "\"regler\": {\"strange\": 40, \"fx\": {\"sat\": 25}, \"mix\": {\"a\": 120}}}");
    EXPECT_TRUE (bruecke->presetWartet);
    EXPECT_FALSE ((bool) bruecke->gesendet["klangBereit"]);

    // Waiting ends at whichever comes first. At 3999 ms with the preload running it goes on; 2 ms
    // later the limit of 4000 is passed.
    uhr += 3999.0;
    bruecke->takt (false);
    EXPECT_TRUE (bruecke->presetWartet) << "the preload still runs";
    uhr += 2.0;
    bruecke->takt (false);
    EXPECT_FALSE (bruecke->presetWartet) << "loaded after 4000 ms anyway";

    befehl ("presetLaden", objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 2 } }));
    an = gesendet ("vornaPresetLaedt");
    ASSERT_EQ (an.size(), 2u);
    // The file cannot be parsed, so the page is given no slider values at all instead of made-up
    // defaults. The load is still queued.
    EXPECT_FALSE (an[1].hasProperty ("regler"));
    EXPECT_EQ (bruecke->presetPfad, kaputt);
    laeuft = false;
    // The clock has not moved since the command, so the end of the preload is the only reason for
    // this load.
    bruecke->takt (false);
    EXPECT_FALSE (bruecke->presetWartet) << "the preload is done";
}

// The real load through the tick: the processor's current preset and the page's preset key.
TEST_F (BrueckePresets, GefangenesPresetLadenUndZeigen)
{
    modusSetzen (1);
    fangen();
    const auto f = nutzer ("Plucks-Keys/MOVEMENT LV0.vorna");
    ASSERT_TRUE (f.existsAsFile()) << hinweis();
    // The catch left this preset current. Clearing it means that the path checked below can only
    // come from the load.
    prozessor->presetVerwaltung().presetDateiSetzen (juce::String());
    kanal.gesendet.clear();

    seite (R"({"typ":"presetLaden","bank":"user","kategorie":"pluckskeys","nr":1,"name":"MOVEMENT LV0"})");
    ASSERT_EQ (gesendet ("vornaPresetLaedt").size(), 1u);
    // Past the 4000 ms limit the tick loads whether or not the preload has finished, so the test
    // needs no real waiting.
    uhr += 4001.0;
    bruecke->takt (false);
    EXPECT_FALSE (bruecke->presetWartet);
    EXPECT_EQ (prozessor->presetVerwaltung().presetDatei(), f.getFullPathName()) << hinweis();
    EXPECT_EQ (kvo::web::jsonEinzeilig (presetSchluessel()),
               "{\"name\": \"MOVEMENT LV0\", \"bank\": \"user\", \"kategorie\": \"pluckskeys\", \"nr\": 1}");

    // A file outside both preset folders has no address, so only the name is sent. Only the last
    // extension is dropped, and the dot inside the name stays.
    prozessor->presetVerwaltung().presetDateiSetzen ("/irgendwo/ganz.fremd.vorna");
    EXPECT_EQ (kvo::web::jsonEinzeilig (presetSchluessel()), "{\"name\": \"ganz.fremd\"}");
}

TEST_F (BrueckePresets, UnbekannteAdresseGibtDieLevelSchluesselZurueck)
{
    // Marks the three keys as sent, so their absence after the command shows that it dropped them.
    for (const char* k : { "level", "seed", "presets" })
        bruecke->merke (k, 1);
    // Neither the number nor the name resolves. The page may already have switched its display, so
    // level, seed and list are sent again to bring it back.
    seite (R"({"typ":"presetLaden","bank":"user","kategorie":"pads","nr":3,"name":"NIRGENDS"})");
    EXPECT_TRUE (gesendet ("vornaPresetLaedt").empty());
    EXPECT_FALSE (bruecke->presetWartet);
    for (const char* k : { "level", "seed", "presets" })
        EXPECT_EQ (bruecke->gesendet.count (k), 0u) << k;
}

TEST_F (BrueckePresets, KobbelSaatBefehlUndSchluessel)
{
    // All the values outside the range end at 99999, zero and negative ones too, unlike a preset
    // file, where -5 reads as 0. The 42 stands last because the checks after the loop expect it.
    const std::pair<const char*, int> faelle[] = { { "{\"saat\":123456}", 99999 }, { "{\"saat\":-5}", 99999 },
                                                   { "{\"saat\":0}", 99999 }, { "{\"saat\":42}", 42 } };
    // Before any command there is no creature seed, and the page's value is void, not 0.
    EXPECT_TRUE (bruecke->kobbelSaatWert().isVoid());
    for (const auto& [text, erwartet] : faelle)
    {
        befehl ("kobbelSaat", json (text));
        EXPECT_EQ (prozessor->presetVerwaltung().kobbelSaat(), erwartet) << text;
    }
    EXPECT_EQ ((int) bruecke->kobbelSaatWert(), 42);
    // The value counts as already sent, so the page is not sent back what it has just set.
    EXPECT_EQ ((int) bruecke->gesendet["kobbelSaat"], 42) << "the page set it itself";
}

// After a rename, a move or a delete, the publication that brings the new list names the current
// preset by its place in that list, never by its place in the list before.
TEST_F (BrueckePresets, PresetSchluesselZeigtInDieNeueListe)
{
    struct Fall
    {
        const char* was;
        const char* typ;
        juce::var event;
        const char* name;
        const char* kategorie;
        int nr;
    };
    // All cases start with BETA loaded as number 2. Deleting or moving ALPHA makes it 1, while
    // renaming it keeps 2, so a rename must not change its place in the order. Moved to the empty
    // texture category it is number 1 there.
    const Fall faelle[] = {
        { "rename the loaded one", "presetUmbenennen", adresse ("user", "pads", 2, "BETA NEU"), "BETA NEU", "pads", 2 },
        { "delete the one before", "presetLoeschen", adresse ("user", "pads", 1), "BETA", "pads", 1 },
        { "move the one before away", "presetKategorie",
          objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 1 }, { "name", "ALPHA" }, { "neu", "texture" } }), "BETA", "pads", 1 },
        { "move the loaded one", "presetKategorie",
          objekt ({ { "bank", "user" }, { "kategorie", "pads" }, { "nr", 2 }, { "name", "BETA" }, { "neu", "texture" } }), "BETA", "texture", 1 },
    };
    for (const auto& fall : faelle)
    {
        // Removes what the previous case left behind, so the numbering starts afresh.
        ordner.nutzer.deleteRecursively();
        // The list orders a category by modification time: ALPHA, BETA, GAMMA.
        const auto jetzt = juce::Time::getCurrentTime();
        juce::File beta;
        // The ages in seconds fix the order: 30 s is the oldest and comes first. Files written one
        // after another could otherwise share a time.
        for (const auto& [name, alter] : { std::pair { "ALPHA", 30 }, std::pair { "BETA", 20 }, std::pair { "GAMMA", 10 } })
        {
            const auto f = schreibe (nutzer ("Pads/" + juce::String (name) + ".vorna"), presetXml (""));
            f.setLastModificationTime (jetzt - juce::RelativeTime::seconds (alter));
            if (juce::String (name) == "BETA")
                beta = f;
        }
        prozessor->presetVerwaltung().presetDateiSetzen (beta.getFullPathName());
        bruecke->presetListe();
        bruecke->vergiss ("presets");
        // A full send first brings the page to the old list, with BETA as number 2. That is the
        // stale number which must not show up later.
        bruecke->sendeZustand (true);
        ASSERT_EQ ((int) bruecke->gesendet.at ("preset")["nr"], 2) << fall.was;

        befehl (fall.typ, fall.event);
        ASSERT_EQ (bruecke->gesendet.count ("presets"), 0u) << fall.was;
        // Sends only what changed. The command dropped the list, so the new one goes out here
        // together with the preset key that refers to it.
        bruecke->sendeZustand (false);
        const auto preset = bruecke->gesendet.at ("preset");
        EXPECT_EQ (kvo::web::jsonEinzeilig (preset),
                   kvo::web::jsonEinzeilig (objekt ({ { "name", fall.name }, { "bank", "user" }, { "kategorie", fall.kategorie }, { "nr", fall.nr } })))
            << fall.was << ": " << hinweis();
        // Follows the address as the page would: nr counts from 1, the rows from 0, and the row
        // found there must bear the expected name.
        const auto zeile = bruecke->gesendet.at ("presets")["user"][fall.kategorie][fall.nr - 1];
        EXPECT_EQ (zeile[0].toString(), fall.name) << fall.was;
    }
}

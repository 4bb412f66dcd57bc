// SPDX-License-Identifier: GPL-3.0-or-later
// The page's preset list (banks, categories, order, shown numbers, favourites) with its address
// lookup, the preset favourites in the settings file, and the one-shot library listing.
#include "BrueckeStand.h"

#include "content/OneShotBibliothek.h"
#include "webui/Oberflaeche.h"
#include "webui/PresetListe.h"

using BrueckeListen = BrueckeStand;

namespace
{
// The three arguments go in unescaped, so each must be a well-formed XML fragment or empty. An
// empty one just leaves its element without children.
juce::String presetXml (const juce::String& parameter, const juce::String& ebenen, const juce::String& motor)
{
    return "<?xml version=\"1.0\"?><VornaPreset><Meta name=\"x\"/><Parameters>" + parameter + "</Parameters><Ebenen>"
           + ebenen + "</Ebenen><Motor>" + motor + "</Motor></VornaPreset>";
}

// The time is set after the text, because writing stamps the file with the current time. With
// zeitMs at 0 that stamp stays.
juce::File schreibe (const juce::File& f, const juce::String& text, juce::int64 zeitMs = 0)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text);
    if (zeitMs > 0)
        f.setLastModificationTime (juce::Time (zeitMs));
    return f;
}

// Only path and name are filled in, so the mode, level and seeds that presetMetaLesen() returns
// must come from the file's content.
kvo::preset::PresetDatei gelistet (const juce::File& f) { return { f.getFullPathName(), f.getFileNameWithoutExtension(), {}, false, false }; }

// Compares as JSON and shows both sides when they differ.
testing::AssertionResult gleich (const juce::var& ist, const char* soll)
{
    // JSON::parse gives a void value for malformed text, so a typo in soll shows up as a mismatch
    // against a filled list.
    if (kvo::web::jsonGleich (ist, juce::JSON::parse (soll)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << kvo::web::jsonEinzeilig (ist) << " is not " << soll;
}

// i counts rows from 0, while the "nr" in the page's events counts from 1.
juce::var zeile (const juce::var& wert, const char* bank, const char* kat, int i) { return wert[bank][kat][i]; }
} // namespace

TEST_F (BrueckeListen, MetaDatenAusDerDatei)
{
    const auto o = wurzel->wurzel.getChildFile ("meta");
    struct Fall
    {
        const char* name;
        juce::String text;
        int modus, level;
        std::int64_t saat;
        bool multi;
        int kobbel;
    };
    // In the first case the mode 2.6 rounds to 3, a multi of 0.5 already counts as on (0.4 does
    // not), and 250000 is cut to 99999. Of the three Ebene elements the "favorit" one is passed
    // over and the last "gewaehlt" one wins, hence level 11 and seed 345. The defaults for absent
    // or unreadable values are mode 1, level 0 and seed 0.
    const Fall faelle[] = {
        { "alles", presetXml (R"(<PARAM id="tvn_vornaModus" value="2.6"/><PARAM id="smp_multi" value="0.5"/>)",
                              R"(<Ebene role="favorit" level="4" seed="7"/><Ebene role="gewaehlt" level="9" seed="12"/><Ebene role="gewaehlt" level="11" seed="345"/>)",
                              R"(<Rekursion kobbelSaat="250000"/>)"),
          3, 11, 345, true, 99999 },
        { "leer", presetXml ("", "", ""), 1, 0, 0, false, 0 },
        { "ohne Wert, negativ", presetXml (R"(<PARAM id="tvn_vornaModus"/><PARAM id="smp_multi" value="0.4"/>)", "",
                                           R"(<Rekursion kobbelSaat="-5"/>)"),
          1, 0, 0, false, 0 },
        // Hostile digits saturate instead of overflowing; an endless exponent is no number.
        { "feindlich", presetXml (R"(<PARAM id="tvn_vornaModus" value="1e99999"/>)",
                                  R"(<Ebene role="gewaehlt" level="99999999999999999999" seed="-99999999999999999999999"/>)", ""),
          1, std::numeric_limits<int>::max(), -std::numeric_limits<std::int64_t>::max(), false, 0 },
        { "kein XML", "<VornaPreset><Parameters>", 1, 0, 0, false, 0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        // Each case writes a file named after itself, so the name check below also shows that the
        // listed name is the file name in upper case.
        const auto datei = schreibe (o.getChildFile (juce::String (f.name) + ".vorna"), f.text);
        const auto e = kvo::web::presetMetaLesen (gelistet (datei));
        EXPECT_EQ (e.name, juce::String (f.name).toUpperCase());
        EXPECT_EQ (e.modus, f.modus);
        EXPECT_EQ (e.level, f.level);
        EXPECT_EQ (e.saat, f.saat);
        EXPECT_EQ (e.multi, f.multi);
        EXPECT_EQ (e.kobbelSaat, f.kobbel);
    }
}

TEST_F (BrueckeListen, KategorienReihenfolgeUndGezeigteSaat)
{
    const auto ordner = prozessor->presetOrdner();
    // The base lies 100 s in the past, so the largest offset used here, 50 s, still gives a time
    // before now.
    const juce::int64 t = juce::Time::getCurrentTime().toMilliseconds() - 100000;
    // Level 5 is fixed, so rows differ only in mode, seed and creature seed. The layer seed and
    // the creature seed are separate values in separate elements.
    const auto modus = [] (int m, int seed, int kobbel) {
        return presetXml (R"(<PARAM id="tvn_vornaModus" value=")" + juce::String (m) + R"("/>)",
                          R"(<Ebene role="gewaehlt" level="5" seed=")" + juce::String (seed) + R"("/>)",
                          R"(<Rekursion kobbelSaat=")" + juce::String (kobbel) + R"("/>)");
    };
    // The folder decides the category where it is a known one: "Ambient Sounds" lands in pads
    // although the mode is 0, and "Keys" in pluckskeys.
    schreibe (ordner.nutzer.getChildFile ("Ambient Sounds/WOLKE.vorna"), modus (0, 1234567, 0), t + 3000);
    schreibe (ordner.nutzer.getChildFile ("Keys/NEU.vorna"), modus (3, 5, 42), t + 9000);
    schreibe (ordner.nutzer.getChildFile ("Keys/ALT.vorna"), modus (3, 5, 0), t + 1000);
    // Directly in the user folder there is no category folder, so the mode decides: 1 gives
    // texture and 3 gives pads.
    schreibe (ordner.nutzer.getChildFile ("DIREKT1.vorna"), modus (1, 0, 0), t);
    schreibe (ordner.nutzer.getChildFile ("DIREKT3.vorna"), modus (3, 0, 0), t);
    schreibe (ordner.werk.getChildFile ("Pads/WERK.vorna"), modus (1, 0, 0), t + 20000);

    const auto wert = bruecke->presetListe();
    // A row holds name, mode, level, shown seed, favourite flag and creature seed, in that order.
    // Categories without presets are still present as empty arrays.
    EXPECT_TRUE (gleich (wert["factory"], R"({"pluckskeys":[],"pads":[["WERK",1,5,0,false,0]],"texture":[]})"));
    // Seed shown modulo 100000 without a creature seed; the creature seed otherwise.
    EXPECT_TRUE (gleich (wert["user"]["pads"], R"([["DIREKT3",3,5,0,false,0],["WOLKE",0,5,34567,false,0]])"));
    // Oldest comes first within a category: ALT at t + 1000 precedes NEU at t + 9000. NEU has
    // creature seed 42, which replaces its layer seed 5 in the shown number.
    EXPECT_TRUE (gleich (wert["user"]["pluckskeys"], R"([["ALT",3,5,5,false,0],["NEU",3,5,42,false,42]])"));
    EXPECT_TRUE (gleich (wert["user"]["texture"], R"([["DIREKT1",1,5,0,false,0]])"));

    // Touching a preset puts it last in its category.
    ordner.nutzer.getChildFile ("Keys/ALT.vorna").setLastModificationTime (juce::Time (t + 50000));
    // Index 1 is the second and last row: ALT now carries t + 50000, later than NEU.
    EXPECT_EQ (bruecke->presetListe()["user"]["pluckskeys"][1][0].toString(), "ALT");
}

TEST_F (BrueckeListen, FavoritenImEinstellungsDateiUndVeralteteGehen)
{
    const auto ordner = prozessor->presetOrdner();
    const auto a = schreibe (ordner.nutzer.getChildFile ("Pads/A.vorna"), presetXml ("", "", ""));
    const auto b = schreibe (ordner.nutzer.getChildFile ("Pads/B.vorna"), presetXml ("", "", ""));
    // The window width shares the settings file with the favourites, so it serves as a witness
    // that writing one leaves the other alone.
    ASSERT_TRUE (kvo::web::oberflaechenAttributSetzen ("fensterBreite", "900"));
    // Six entries go in and five come back: the upper-case copy of A's path is a duplicate. Stale
    // entries are still accepted here; they go only when the list is built.
    ASSERT_TRUE (kvo::web::presetFavoritenSchreiben ({ a.getFullPathName(), a.getFullPathName().toUpperCase(),
                                                       wurzel->wurzel.getChildFile ("weg.vorna").getFullPathName(),
                                                       ordner.nutzer.getFullPathName(), "relativ.vorna", "" }));
    // Read back unique ignoring case; the other settings stay.
    EXPECT_EQ (kvo::web::presetFavoritenLesen().size(), 5);
    EXPECT_EQ (kvo::web::fensterBreiteLesen(), 900);

    // Building the list has a side effect: it drops unusable favourites from the settings file.
    const auto wert = bruecke->presetListe();
    EXPECT_TRUE ((bool) zeile (wert, "user", "pads", 0)[4]);
    EXPECT_FALSE ((bool) zeile (wert, "user", "pads", 1)[4]);
    // The deleted file, the folder, the relative and the empty entry are gone from the file.
    EXPECT_EQ (kvo::web::presetFavoritenLesen(), juce::StringArray { a.getFullPathName() });

    // The favourites hold paths, so this call works on text alone; no preset file needs to exist
    // at the new path.
    kvo::web::presetFavoritUmbenennen (b.getFullPathName(), "/x/y.vorna");
    EXPECT_EQ (kvo::web::presetFavoritenLesen().size(), 1) << "no favourite: nothing written";
    kvo::web::presetFavoritUmbenennen (a.getFullPathName(), b.getFullPathName());
    EXPECT_EQ (kvo::web::presetFavoritenLesen(), juce::StringArray { b.getFullPathName() });
    EXPECT_EQ (kvo::web::fensterBreiteLesen(), 900);

    // A damaged or hostile settings file reads as no favourites and is replaced whole on write.
    kvo::web::oberflaechenDatei().replaceWithText (juce::String::repeatedString ("<a>", 5000));
    EXPECT_TRUE (kvo::web::presetFavoritenLesen().isEmpty());
    // Writing must succeed even though the old content cannot be parsed, otherwise a damaged file
    // would block favourites for good.
    ASSERT_TRUE (kvo::web::presetFavoritenSchreiben ({ b.getFullPathName() }));
    EXPECT_EQ (kvo::web::presetFavoritenLesen(), juce::StringArray { b.getFullPathName() });
}

TEST_F (BrueckeListen, PresetFindenNachNummerUndName)
{
    const auto ordner = prozessor->presetOrdner();
    const juce::int64 t = juce::Time::getCurrentTime().toMilliseconds() - 100000;
    schreibe (ordner.nutzer.getChildFile ("Pads/EINS.vorna"), presetXml ("", "", ""), t);
    schreibe (ordner.nutzer.getChildFile ("Pads/ZWEI.vorna"), presetXml ("", "", ""), t + 1000);
    // The list is built before the lookups; by file time EINS is number 1 and ZWEI number 2.
    bruecke->presetListe();
    struct Fall
    {
        const char* event;
        bool name;
        const char* erwartet; // "" none
        bool nutzer;
    };
    // With the flag on, a name beats the number and ignores case: "zwei" with nr 1 gives ZWEI.
    // With it off, nr 1 gives EINS. A name that matches nothing does not rescue a number out of
    // range, but a matching name makes nr 9 harmless. Bank words are case-sensitive, so "User" is
    // not the user bank.
    const Fall faelle[] = {
        { R"({"bank":"user","kategorie":"pads","nr":2})", true, "ZWEI", true },
        { R"({"bank":"user","kategorie":"ambient","nr":1,"name":"zwei"})", true, "ZWEI", true },
        { R"({"bank":"user","kategorie":"pads","nr":1,"name":"zwei"})", false, "EINS", true },
        { R"({"bank":"user","kategorie":"pads","nr":0})", true, "", true },
        { R"({"bank":"user","kategorie":"pads","nr":3,"name":"DREI"})", true, "", true },
        { R"({"bank":"user","kategorie":"pads","nr":9,"name":"EINS"})", true, "EINS", true },
        { R"({"bank":"user","kategorie":"clean","nr":1})", true, "", true },
        { R"({"bank":"User","kategorie":"pads","nr":1})", true, "", false },
        { R"({"kategorie":"pads","nr":1})", true, "", false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.event);
        // Starting from the opposite of the expected value makes the check fail if presetFinden()
        // never writes the flag, even when it finds nothing.
        bool nutzer = ! f.nutzer;
        const auto e = bruecke->presetFinden (json (f.event), f.name, &nutzer);
        EXPECT_EQ (e ? e->name : juce::String(), juce::String (f.erwartet));
        EXPECT_EQ (nutzer, f.nutzer);
    }
}

TEST_F (BrueckeListen, BibliothekMitGleichenNamenUndOrdnern)
{
    auto& bib = prozessor->bibliothek();
    // The entries are pushed by hand and no sound files are written, so the listing has to work
    // from the paths and flags alone.
    bib.eintraege.clear();
    const auto add = [&] (const juce::File& f, int kat, bool werk) {
        kvo::bib::Eintrag e;
        e.pfad = f.getFullPathName();
        e.name = f.getFileName();
        e.kat = kat;
        e.werk = werk;
        bib.eintraege.push_back (e);
    };
    const auto imp = imports();
    add (wurzel->wurzel.getChildFile ("w/kick.wav"), 0, true);
    add (wurzel->wurzel.getChildFile ("w2/Kick.wav"), 0, true);
    // Category 99 is not a known one and ends up under OTHER instead of being lost.
    add (wurzel->wurzel.getChildFile ("w/pad.wav"), 99, true);
    add (imp.getChildFile ("Drums/sub/snare.wav"), 3, false);
    add (imp.getChildFile ("snare.wav"), 3, false);
    add (imp.getChildFile ("Drums/hat.wav"), 3, false);

    const auto wert = bruecke->bibliothekListe();
    const auto k0 = kvo::bib::kategorieName (0).toUpperCase();
    EXPECT_TRUE (gleich (wert["factory"][juce::Identifier (k0)], R"(["KICK","KICK 2"])"));
    EXPECT_TRUE (gleich (wert["factory"]["OTHER"], R"(["PAD"])"));
    // The numbering runs over the whole user bank in entry order, not per folder. So the loose
    // snare stays "SNARE 2" in SINGLES although it is the only snare there, and Drums/sub counts
    // towards its top folder DRUMS.
    EXPECT_TRUE (gleich (wert["user"], R"(["SNARE","SNARE 2","HAT"])"));
    EXPECT_TRUE (gleich (wert["userOrdner"], R"([{"name":"DRUMS","liste":["SNARE","HAT"]},{"name":"SINGLES","liste":["SNARE 2"]}])"));
    // Every row stays addressable.
    EXPECT_EQ (bruecke->bibliothekIndex.at (kvo::web::Bruecke::bibliothekSchluessel ("factory", k0, "KICK 2")),
               wurzel->wurzel.getChildFile ("w2/Kick.wav"));
    EXPECT_EQ (bruecke->bibliothekIndex.at (kvo::web::Bruecke::bibliothekSchluessel ("user", "USER", "SNARE 2")),
               imp.getChildFile ("snare.wav"));
    // Six entries, six keys. Without the added numbers KICK and SNARE would collide and only four
    // would remain.
    EXPECT_EQ (bruecke->bibliothekIndex.size(), 6u);
}

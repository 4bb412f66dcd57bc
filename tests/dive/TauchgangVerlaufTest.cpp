// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include <cmath>
#include <limits>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
using Eintraege = std::vector<Tauchgang::LevelEintrag>;

// Makes a tenth of a second of sine, 4800 samples at 48000 Hz. Each call returns a new shared
// buffer, so a test can compare pointers to tell which sound ended up in a level.
tvn::Klang klangVon (double hz)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, 4800));
}

// Builds the node of one level. The fixed values differ from the arguments the load table further
// down hands to ladeVerlauf, so a check shows which side won: the node has vorschlag 1 and seed 7,
// the call passes 3 and 99.
juce::ValueTree eKnoten (int nr, std::uint32_t saat = 7)
{
    juce::ValueTree e ("E");
    e.setProperty ("nr", nr, nullptr);
    // The seed goes in as unsigned decimal text, so a value of 2^31 or more does not turn negative
    // on the way.
    e.setProperty ("saat", juce::String (static_cast<juce::uint64> (saat)), nullptr);
    e.setProperty ("vorschlag", 1, nullptr);
    e.setProperty ("modus", 2, nullptr);
    e.setProperty ("strange", 30, nullptr);
    e.setProperty ("richtung", true, nullptr);
    e.setProperty ("wurzel", 55, nullptr);
    e.setProperty ("bpm", 90.0, nullptr);
    return e;
}

// Builds the root with one E child per number, in the order given. Nothing is sorted or checked,
// so a test can hand in gaps, duplicates and a wrong order on purpose.
juce::ValueTree verlauf (std::initializer_list<int> nrs, bool nachrechenbar, int aktuell)
{
    juce::ValueTree v ("Verlauf");
    v.setProperty ("aktuell", aktuell, nullptr);
    v.setProperty ("nachrechenbar", nachrechenbar, nullptr);
    v.setProperty ("gedruckt", false, nullptr);
    for (const int nr : nrs)
        v.appendChild (eKnoten (nr), nullptr);
    return v;
}

// Reduces the level list to its numbers in list order, so a whole chain can be compared in one
// expectation.
std::vector<int> nummern (const Tauchgang& t)
{
    std::vector<int> v;
    for (const auto& l : t.levelListe)
        v.push_back (l.nr);
    return v;
}

// Level 0 gets no E node: the dive holds levels 0 to 3, and the children are three E nodes
// followed by the two favourites. Indexes 3 and 4 below are therefore the favourites.
TEST (TauchgangVerlauf, VierLevelUndZweiFavoritenGebenDreiEUndZweiFavorit)
{
    Stand s;
    tauche (s, 3);
    // Favourites are stored as copies, so the anzeige set on the second one does not reach level 2
    // itself.
    s.t->favoriten.push_back (s.t->levelListe[1]);
    s.t->favoriten.push_back (s.t->levelListe[2]);
    s.t->favoriten.back().anzeige = 4;
    const auto v = s.t->speichereVerlauf();
    ASSERT_TRUE (v.hasType ("Verlauf"));
    ASSERT_EQ (v.getNumChildren(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (v.getChild (i).getType().toString(), i < 3 ? "E" : "Favorit") << i;
    EXPECT_EQ (static_cast<int> (v["aktuell"]), 3);
    EXPECT_EQ (static_cast<int> (v["richtung"]), 1);
    EXPECT_TRUE (static_cast<bool> (v["nachrechenbar"]));
    EXPECT_FALSE (static_cast<bool> (v["gedruckt"]));
    // On this dive eiGeholt is left out altogether, whereas gedruckt is written out as false.
    // Whoever reads the tree has to cope with the missing property.
    EXPECT_FALSE (v.hasProperty ("eiGeholt"));
    EXPECT_DOUBLE_EQ (static_cast<double> (v["klangBpm"]), s.aktuell().bpm);
    EXPECT_FALSE (v.getChild (3).hasProperty ("anzeige"));
    EXPECT_EQ (static_cast<int> (v.getChild (4)["anzeige"]), 4);
}

// The saved flag has to fall as soon as one level cannot be reproduced by replaying the chain.
// Each case changes a single thing in an otherwise replayable dive.
TEST (TauchgangVerlauf, NachrechenbarFaelltMitDruckFremdklangOderLuecke)
{
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang&)> aendere;
    };
    // The wrong number turns 0, 1, 2 into 0, 1, 5, which is the gap in the test's name. The last
    // case replaces the source of level 1 while its neighbours keep theirs.
    const Fall faelle[] = {
        { "Druck auf Level 0", [] (Tauchgang& t) { t.levelListe[0].gedruckt = klangVon (330.0); } },
        { "Druck auf Level 2", [] (Tauchgang& t) { t.levelListe[2].gedruckt = klangVon (330.0); } },
        { "fremder Klang", [] (Tauchgang& t) { t.levelListe[1].fremdKlang = true; } },
        { "falsche Nummer", [] (Tauchgang& t) { t.levelListe[2].nr = 5; } },
        { "andere Quelle", [] (Tauchgang& t) { t.levelListe[1].quelle = testQuelle(); } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        // A new dive per case keeps the changes from adding up; on a shared one the first print
        // would already hold the flag at false for the rest.
        Stand s;
        tauche (s, 2);
        f.aendere (*s.t);
        EXPECT_FALSE (static_cast<bool> (s.t->speichereVerlauf()["nachrechenbar"]));
    }
}

TEST (TauchgangVerlauf, SaatUeberZweiHochEinunddreissigKommtGleichZurueck)
{
    Stand s;
    tauche (s, 2);
    // 0xF0000001 is 4026531841; read as a signed 32-bit number it would be -268435455. Its node is
    // child 0, since level 0 is not saved as an E.
    s.t->levelListe[1].saat = 0xF0000001u;
    const auto v = s.t->speichereVerlauf();
    EXPECT_EQ (v.getChild (0)["saat"].toString(), "4026531841");

    const auto& c = s.aktuell();
    // The current level's seed comes from the argument and not from its node: level 2 must come
    // back with 0xFFFFFFFE, while level 1 gets its seed from the tree.
    s.t->ladeVerlauf (v, c.klang, c.rate, c.nr, 0xFFFFFFFEu, c.vorschlag, {});
    ASSERT_EQ (nummern (*s.t), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (s.t->levelListe[1].saat, 0xF0000001u);
    EXPECT_EQ (s.aktuell().saat, 0xFFFFFFFEu);
}

// A load either rebuilds the chain up to the current number or falls back to level 0 plus the
// current level. The chain counts if the tree is marked nachrechenbar and the numbers below the
// current one are there once each; their order does not matter and later levels are dropped. With
// { 1, 2, 3, 4, 6 } and current 4 the list is 0 to 4; with { 1, 3 } and current 3 the missing 2
// leaves 0 and 3.
TEST (TauchgangVerlauf, LadenBautDieKetteOderNurDasAktuelleLevel)
{
    struct Fall
    {
        const char* name;
        juce::ValueTree baum;
        int nr;
        std::vector<int> erwartet;
        // Expected fremdKlang of the current level: true where the fallback was taken, as the
        // sound then has no chain leading to it.
        bool fremd;
    };
    const Fall faelle[] = {
        { "nicht nachrechenbar", verlauf ({ 1, 2, 3 }, false, 3), 3, { 0, 3 }, true },
        { "Kette 1..3, aktuell 4, spaeter 6", verlauf ({ 1, 2, 3, 4, 6 }, true, 4), 4, { 0, 1, 2, 3, 4 }, false },
        { "ungeordnete Kette", verlauf ({ 3, 1, 2 }, true, 3), 3, { 0, 1, 2, 3 }, false },
        { "Luecke in der Kette", verlauf ({ 1, 3 }, true, 3), 3, { 0, 3 }, true },
        { "doppeltes Level", verlauf ({ 1, 1, 2, 3 }, true, 3), 3, { 0, 3 }, true },
        { "kein Baum", juce::ValueTree(), 2, { 0, 2 }, true },
        { "fremder Baumtyp", juce::ValueTree ("Rezepte"), 2, { 0, 2 }, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        tauche (s, 1);
        // Fetched before the load, because the loaded current level has to end up with the source
        // that level 0 had.
        const auto quelle = s.t->levelListe[0].quelle;
        const auto klang = klangVon (330.0);
        s.t->ladeVerlauf (f.baum, klang, 48000.0, f.nr, 99, 3, {});
        EXPECT_EQ (nummern (*s.t), f.erwartet);
        const auto& c = s.aktuell();
        EXPECT_EQ (c.nr, f.nr);
        EXPECT_EQ (c.klang, klang);
        // The node says 7 and 1, the call 99 and 3, so the arguments win over the tree. The values
        // checked further down are not arguments and come from the node.
        EXPECT_EQ (c.saat, 99u);
        EXPECT_EQ (c.vorschlag, 3);
        EXPECT_EQ (c.fremdKlang, f.fremd);
        EXPECT_EQ (c.quelle, quelle);
        // Loading also places an order for the current level, and it must carry the id of the new
        // level.
        EXPECT_EQ (s.t->bestellung.levelId, c.id);
        // The two cases without a usable tree have no node to read these values from, so nothing
        // is expected of them.
        if (f.baum.isValid() && f.baum.hasType ("Verlauf"))
        {
            EXPECT_EQ (c.modus, 2);     // the tree's values for the current level
            EXPECT_EQ (c.wurzel, 55);
            EXPECT_DOUBLE_EQ (c.bpm, 90.0);
        }
    }
}

TEST (TauchgangVerlauf, GedrucktesLevelNullBekommtDenKlang)
{
    Stand s;
    s.schritt();
    auto v = verlauf ({}, false, 0);
    v.setProperty ("gedruckt", true, nullptr);
    const auto klang = klangVon (330.0);
    // With nr 0 the sound belongs to level 0, and the root's gedruckt makes it that level's print
    // instead of its plain sound. The rate of 0 is not taken over: the print ends up at 48000.
    s.t->ladeVerlauf (v, klang, 0.0, 0, 0, 0, {});
    ASSERT_EQ (s.t->levelListe.size(), 1u);
    EXPECT_EQ (s.aktuell().gedruckt, klang);
    EXPECT_DOUBLE_EQ (s.aktuell().gedrucktRate, 48000.0);
    EXPECT_NE (s.aktuell().gedrucktEbene, nullptr);
}

TEST (TauchgangVerlauf, SetzeVerlaufZurueckLaesstLevelNullMitQuelleUndKlang)
{
    Stand s;
    tauche (s, 2);
    // From here to the reset the dive collects state that must vanish; without it the checks for
    // empty lists and zeros would prove little.
    s.t->favoriten.push_back (s.t->levelListe[1]);
    s.t->tiefe = 4;
    s.t->eiGeholt = true;
    ASSERT_TRUE (s.t->merkeGedruckt (klangVon (330.0), s.aktuell().id, 48000.0, 0.0));
    // A copy, since the reset rebuilds the list that a reference would point into.
    const auto alt = s.t->levelListe[0];
    s.t->hoer.levelId = s.aktuell().id;

    s.t->setzeVerlaufZurueck();
    ASSERT_EQ (s.t->levelListe.size(), 1u);
    EXPECT_EQ (s.aktuell().quelle, alt.quelle);
    EXPECT_EQ (s.aktuell().klang, alt.klang);
    // Source and sound stay but the id is new, so anything that still carries the old id no longer
    // matches level 0.
    EXPECT_NE (s.aktuell().id, alt.id);
    EXPECT_TRUE (s.t->favoriten.empty());
    EXPECT_TRUE (s.t->druckSicherungen.empty());
    EXPECT_TRUE (s.t->rezeptSpeicher.empty());
    EXPECT_EQ (s.t->beste, 0);
    EXPECT_EQ (s.t->tiefe, 0);
    EXPECT_FALSE (s.t->eiGeholt);
    // It pointed at level 2, which is gone after the reset.
    EXPECT_EQ (s.t->hoer.levelId, 0);
}

// A favourite node is kept if an entry supplies its sound or if its P children are the complete
// chain from 1 to its number. The node here has nr 3, so three children are complete, two too few
// and four too many. With a sound, a wrong chain costs the favourite its path but not its place.
TEST (TauchgangVerlauf, FavoritenBrauchenKlangOderVolleKette)
{
    struct Fall
    {
        const char* name;
        int pKinder;
        bool klang;
        bool behalten;
        bool kette;
    };
    for (const auto& f : { Fall { "falsche Kette ohne Klang", 2, false, false, false },
                           Fall { "volle Kette ohne Klang", 3, false, true, true },
                           Fall { "falsche Kette mit Klang", 4, true, true, false },
                           Fall { "ohne Kette mit Klang", 0, true, true, false } })
    {
        SCOPED_TRACE (f.name);
        Stand s;
        s.schritt();
        auto v = verlauf ({}, false, 0);
        juce::ValueTree fav ("Favorit");
        fav.setProperty ("nr", 3, nullptr);
        fav.setProperty ("vorschlag", 2, nullptr);
        // Fits into 32 bits unsigned but not signed, so a signed reading would show.
        fav.setProperty ("saat", "4000000000", nullptr);
        fav.setProperty ("pin", true, nullptr);
        for (int k = 1; k <= f.pKinder; ++k)
        {
            juce::ValueTree p ("P");
            // A P child carries the same properties as an E node; its type makes it a step towards
            // the favourite instead of a level of the dive.
            p.copyPropertiesFrom (eKnoten (k), nullptr);
            fav.appendChild (p, nullptr);
        }
        v.appendChild (fav, nullptr);

        Eintraege eintraege;
        Tauchgang::LevelEintrag nebenbei;     // no favourite node matches it: it comes in on its own
        nebenbei.level.nr = 9;
        nebenbei.level.rate = 44100.0;
        nebenbei.klang = klangVon (660.0);
        eintraege.push_back (nebenbei);
        if (f.klang)
        {
            Tauchgang::LevelEintrag e;
            e.level.nr = 3;
            e.level.vorschlag = 5;      // only nr and seed match: the second choice
            e.level.saat = 4000000000u;
            e.level.rate = 32000.0;
            e.klang = klangVon (440.0);
            eintraege.push_back (e);
        }
        s.t->ladeVerlauf (v, nullptr, 0.0, 0, 0, 0, eintraege);

        // The entry with nr 9 accounts for one of the favourites, the kept node for the other.
        // Nodes come first and unmatched entries after them, hence back() for 9 and front() for 3.
        ASSERT_EQ (s.t->favoriten.size(), f.behalten ? 2u : 1u);
        const auto& n = s.t->favoriten.back();
        EXPECT_EQ (n.nr, 9);
        EXPECT_EQ (n.klang, nebenbei.klang);
        EXPECT_TRUE (n.fremdKlang);
        if (! f.behalten)
            continue;
        const auto& g = s.t->favoriten.front();
        EXPECT_EQ (g.saat, 4000000000u);
        EXPECT_TRUE (g.pin);
        EXPECT_TRUE (g.fremdKlang);
        EXPECT_EQ (g.pfad.size(), f.kette ? 3u : 0u);
        EXPECT_EQ (g.klang != nullptr, f.klang);
        // The rate comes with the matched entry; a favourite without a sound gets 48000.
        EXPECT_DOUBLE_EQ (g.rate, f.klang ? 32000.0 : 48000.0);
    }
}

// A property that is written but not read back, or read with another default, shows up here as a
// difference between the two trees.
TEST (TauchgangVerlauf, SpeichernLadenSpeichernGibtDenselbenBaum)
{
    Stand s;
    tauche (s, 3);
    for (int i = 1; i <= 2; ++i)
    {
        // A copy, so pin and anzeige change on the favourite and not on the dive's own level. The
        // two favourites get different values, which exposes a mix-up.
        auto f = s.t->levelListe[static_cast<std::size_t> (i)];
        f.pin = i == 2;
        f.anzeige = i;
        s.t->favoriten.push_back (f);
    }
    s.t->tiefe = 2;
    s.t->eiGeholt = true;
    const auto erster = s.t->speichereVerlauf();

    Eintraege eintraege;
    for (const auto& f : s.t->favoriten)
        eintraege.push_back ({ f, f.klang });
    // Copied because the load rebuilds the level list that aktuell() reads from.
    const auto c = s.aktuell();
    s.t->ladeVerlauf (erster, c.klang, c.rate, c.nr, c.saat, c.vorschlag, eintraege);
    const auto zweiter = s.t->speichereVerlauf();
    // JUCE compares types, properties and the children in their order, so swapped favourites would
    // fail as well.
    EXPECT_TRUE (zweiter.isEquivalentTo (erster)) << erster.toXmlString() << zweiter.toXmlString();
    // Two and not four: an entry that matches a node is not added a second time.
    EXPECT_EQ (s.t->favoriten.size(), 2u);
}

// A rate of 0 stands for a dive that has not been given one yet. The load builds the full list all
// the same and sets verlaufWartet; the first step that sees a rate then aligns the levels to it.
TEST (TauchgangVerlauf, LadenVorDerRateRichtetDieLevelBeiDerErstenRateAus)
{
    Stand s;
    s.t->neueRate.store (0.0);
    s.t->ladeVerlauf (verlauf ({ 1, 2, 3 }, true, 3), klangVon (330.0), 44100.0, 3, 5, 0, {});
    EXPECT_TRUE (s.t->verlaufWartet);
    ASSERT_EQ (nummern (*s.t), (std::vector<int> { 0, 1, 2, 3 }));

    s.t->neueRate.store (44100.0);
    s.schritt();
    EXPECT_FALSE (s.t->verlaufWartet);
    EXPECT_DOUBLE_EQ (s.t->levelListe[1].rate, 44100.0);
    EXPECT_TRUE (s.aktuell().vomKlang);     // the sound's rate is the dive's: the level builds from it
}

// Loads one tree full of wrong types, infinities, NaN and numbers out of range. Values are brought
// back into their range or replaced, unusable nodes are skipped, and the dive must still be able
// to save itself afterwards.
TEST (TauchgangVerlauf, BeschaedigteBaeumeWerdenGeklemmtOderUebergangen)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    juce::ValueTree v ("Verlauf");
    v.setProperty ("nachrechenbar", "1", nullptr);
    v.setProperty ("beste", 1e300, nullptr);
    v.setProperty ("eiGeholt", true, nullptr);
    v.setProperty ("tiefe", -7, nullptr);
    v.setProperty ("gedruckt", true, nullptr);
    v.setProperty ("klangBpm", nan, nullptr);
    auto e1 = eKnoten (1);
    // Comes back as 5, the top of the range. The infinite bpm below turns into 120 and the seed
    // text without digits into 0.
    e1.setProperty ("modus", 99, nullptr);
    e1.setProperty ("bpm", std::numeric_limits<double>::infinity(), nullptr);
    e1.setProperty ("saat", "kein Wert", nullptr);
    v.appendChild (e1, nullptr);
    auto e2 = eKnoten (2);
    // An array is no number. Neither this node nor the ones with the largest int and -4 may add a
    // level to the list.
    e2.setProperty ("nr", juce::var (juce::Array<juce::var> { 1, 2 }), nullptr);
    v.appendChild (e2, nullptr);
    v.appendChild (eKnoten (std::numeric_limits<int>::max()), nullptr);
    v.appendChild (eKnoten (-4), nullptr);
    v.appendChild (juce::ValueTree ("Unbekannt"), nullptr);
    // The list has to stop at maxFavoriten. The first node's number 1e12 must not turn up in it,
    // as the survivors are all expected to have nr 1.
    for (int k = 0; k < 60; ++k)
    {
        juce::ValueTree f ("Favorit");
        f.setProperty ("nr", k == 0 ? juce::var (1e12) : juce::var (1), nullptr);
        f.setProperty ("anzeige", -3, nullptr);
        f.setProperty ("bpm", nan, nullptr);
        juce::ValueTree p ("P");
        p.setProperty ("nr", 1, nullptr);
        p.setProperty ("bpm", nan, nullptr);
        f.appendChild (p, nullptr);
        v.appendChild (f, nullptr);
    }

    Stand s;
    tauche (s, 1);
    // The arguments are damaged too: the NaN rate becomes 48000 and vorschlag -5 becomes 0. The
    // one entry brings a sound without samples.
    s.t->ladeVerlauf (v, klangVon (330.0), std::numeric_limits<double>::quiet_NaN(), 2, 1, -5,
                      { { s.t->neuerLevel (1), std::make_shared<const juce::AudioBuffer<float>>() } });
    // "1" reads as true; the chain below level 2 is level 1 alone.
    ASSERT_EQ (nummern (*s.t), (std::vector<int> { 0, 1, 2 }));
    const auto& l1 = s.t->levelListe[1];
    EXPECT_EQ (l1.modus, 5);
    EXPECT_DOUBLE_EQ (l1.bpm, 120.0);
    EXPECT_EQ (l1.saat, 0u);
    EXPECT_DOUBLE_EQ (s.aktuell().rate, 48000.0);
    EXPECT_EQ (s.aktuell().vorschlag, 0);
    EXPECT_TRUE (std::isfinite (s.aktuell().bpm));
    EXPECT_EQ (s.t->tiefe, 0);
    // The tree said 1e300. The upper limit is left open here, but the value cannot lie below the
    // current level 2.
    EXPECT_GE (s.t->beste, 2);
    EXPECT_EQ (static_cast<int> (s.t->favoriten.size()), Tauchgang::maxFavoriten);
    for (const auto& f : s.t->favoriten)
    {
        EXPECT_EQ (f.nr, 1);
        EXPECT_EQ (f.anzeige, 0);
        // A favourite's NaN bpm becomes 0, in its path as well, whereas the bad bpm of level 1
        // became 120.
        EXPECT_DOUBLE_EQ (f.bpm, 0.0);
        ASSERT_EQ (f.pfad.size(), 1u);
        EXPECT_DOUBLE_EQ (f.pfad[0].bpm, 0.0);
    }
    EXPECT_TRUE (static_cast<bool> (s.t->speichereVerlauf().isValid()));
}

TEST (TauchgangVerlauf, SaatAusJederArtVonWert)
{
    // A tree built in code may hold the seed as a number; only finite ones give their low 32 bits.
    struct Fall
    {
        const char* name;
        juce::var saat;
        std::uint32_t erwartet;
    };
    // Whole numbers keep their low 32 bits: -1 gives 0xffffffff and 2^33 + 5 gives 5. A fraction
    // is cut off first, so 7.9 gives 7. NaN and infinity have no defined conversion to an integer
    // in C++ and must give 0.
    const Fall faelle[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0u },
        { "minus unendlich", -std::numeric_limits<double>::infinity(), 0u },
        { "Double ganz oben", 4294967295.0, 0xffffffffu },
        { "Double negativ", -1.0, 0xffffffffu },
        { "Double mit Bruch", 7.9, 7u },
        { "Text", "12", 12u },
        { "64 Bit", static_cast<juce::int64> ((1ll << 33) + 5), 5u },
        { "Text negativ", "-1", 0xffffffffu },
        // Longer than any 64-bit number: read modulo 2^64 without overflow.
        { "Text zu lang", "123456789012345678901234567890", 0x4e3f0ad2u },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        juce::ValueTree v ("Verlauf");
        juce::ValueTree fav ("Favorit");
        fav.setProperty ("nr", 1, nullptr);
        fav.setProperty ("saat", f.saat, nullptr);
        // One P child with nr 1 is the complete chain of a favourite with nr 1, which keeps it
        // although no sound is passed. The seed sits in both nodes because both are read and
        // checked.
        juce::ValueTree p ("P");
        p.setProperty ("nr", 1, nullptr);
        p.setProperty ("saat", f.saat, nullptr);
        fav.appendChild (p, nullptr);
        v.appendChild (fav, nullptr);
        Stand s;
        s.t->ladeVerlauf (v, nullptr, 0.0, 0, 0, 0, {});
        ASSERT_EQ (s.t->favoriten.size(), 1u);
        EXPECT_EQ (s.t->favoriten[0].saat, f.erwartet);
        ASSERT_EQ (s.t->favoriten[0].pfad.size(), 1u);
        EXPECT_EQ (static_cast<std::uint32_t> (s.t->favoriten[0].pfad[0].saat), f.erwartet);
    }
}
} // namespace

namespace
{
TEST (TauchgangVerlauf, ZahlenAlsTextOhneUeberlauf)
{
    // JUCE reads a text's exponent and whole number with an int: such texts fall back, never overflow.
    juce::ValueTree v ("Verlauf");
    juce::ValueTree e ("E");
    e.setProperty ("nr", "1e1111111111", nullptr);
    e.setProperty ("saat", "99999999999999999999999", nullptr);
    e.setProperty ("gedruckt", "11111111111111111111", nullptr);
    v.appendChild (e, nullptr);
    Stand s;
    s.t->ladeVerlauf (v, nullptr, 0.0, 0, 0, 0, {});
    // No particular values are asked for: the load has to come through and leave at least one
    // level.
    EXPECT_FALSE (s.t->levelListe.empty());
}
} // namespace

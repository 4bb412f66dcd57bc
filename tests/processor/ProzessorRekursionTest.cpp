// The engine tree, the pool zones and the preset node on the processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "support/Testsignale.h"

namespace
{
// Returns the buffer by value, so callers can write it to a file, take its checksum or move it
// into a shared pointer.
juce::AudioBuffer<float> ton (std::uint64_t saat, int laenge = 9600)
{
    auto b = testhilfe::rauschen (saat, laenge, 0.4f);
    kvo::aufVierundzwanzigBit (b);
    return b;
}

// Builds a level that has a plan but no sound set, which is enough for recipes. Level 12, for
// example, gets seed 132 and one default copy.
tvn::Ebene ebeneMitPlan (int nr)
{
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    e->plan.ebene = nr;
    e->plan.saat = (std::uint32_t) (nr * 11);
    e->plan.kopien.resize (1);
    return e;
}

// Turns each recipe into "level/track" and keeps the order, so comparing the lists checks the
// order too. A recipe without a track counts as track 0, as in "7/0".
std::vector<juce::String> schluessel (const juce::ValueTree& rezepte)
{
    std::vector<juce::String> s;
    for (const auto& r : rezepte)
        s.push_back (r["ebene"].toString() + "/" + r.getProperty ("spur", 0).toString());
    return s;
}

TEST (ProzessorRekursion, KobbelSaatWirdBegrenzt)
{
    TesselAudioProcessor p;
    // Covers too large, negative, in range, numeric text, text that is no number, and a missing
    // property.
    const struct
    {
        juce::var wert;
        int erwartet;
    } faelle[] = { { 250000, 99999 }, { -5, 0 }, { 123, 123 }, { "777", 777 }, { "kaputt", 0 }, { juce::var(), 0 } };
    for (const auto& f : faelle)
    {
        juce::ValueTree r ("Rekursion");
        if (! f.wert.isVoid())
            r.setProperty ("kobbelSaat", f.wert, nullptr);
        // The 42 makes a load that leaves the old value alone fail in every row, as no row expects
        // 42.
        p.presetVerwaltung().kobbelSaatSetzen (42);
        p.presetVerwaltung().rekursionLaden (r);
        EXPECT_EQ (p.presetVerwaltung().kobbelSaat(), f.erwartet) << f.wert.toString();
    }
    p.presetVerwaltung().kobbelSaatSetzen (42);
    // An invalid tree counts like a missing property: the seed goes back to 0 and doesn't stay at
    // 42.
    p.presetVerwaltung().rekursionLaden (juce::ValueTree());
    EXPECT_EQ (p.presetVerwaltung().kobbelSaat(), 0);

    // Written only above 0, and read back.
    EXPECT_FALSE (p.presetVerwaltung().rekursionBauen().hasProperty ("kobbelSaat"));
    p.presetVerwaltung().kobbelSaatSetzen (4711);
    const auto baum = p.presetVerwaltung().rekursionBauen();
    EXPECT_EQ ((int) baum["kobbelSaat"], 4711);
    // Both children are there even for a dive that has not been used, and the checks below fix
    // their order.
    ASSERT_EQ (baum.getNumChildren(), 2);
    EXPECT_TRUE (baum.getChild (0).hasType ("Verlauf"));
    EXPECT_TRUE (baum.getChild (1).hasType ("Rezepte"));
    TesselAudioProcessor q;
    // The XML attribute holds "4711" as text, so reading it back takes the same path as the "777"
    // row.
    q.presetVerwaltung().rekursionLaden (juce::ValueTree::fromXml (*baum.createXml()));
    EXPECT_EQ (q.presetVerwaltung().kobbelSaat(), 4711);
}

TEST (ProzessorRekursion, SpurenUndArchivImRezeptBaum)
{
    TesselAudioProcessor p;
    auto& t = p.tauchgang();
    // Two tracks on level 12 and one inactive track.
    for (int i : { 0, 1, 3 })
    {
        t.spuren[(std::size_t) i].aktiv = i != 3;
        // Level 12 sits on two tracks and in the archive, which tests the removal of doubles.
        // Level 40 is on the inactive track and must not show up.
        t.spuren[(std::size_t) i].level.ebene = ebeneMitPlan (i == 3 ? 40 : 12);
    }
    // The archive: levels 1..15, level 2 and 12 marked.
    for (int nr = 1; nr <= 15; ++nr)
        t.rezeptSpeicher[nr] = { ebeneMitPlan (nr)->plan, nr == 2 || nr == 12, -1 };

    // The nine highest are 7 to 15. Level 12 uses one of these places although its archive entry
    // is dropped, so 6 does not move up. Level 2 gets in through its mark, which gives nine
    // archive entries and then the two track entries, numbered from 1.
    const auto rezepte = p.presetVerwaltung().rezepteBauen();
    // The nine highest are taken, then only the marked; level 12 comes from the tracks alone.
    EXPECT_EQ (schluessel (rezepte), (std::vector<juce::String> { "2/0", "7/0", "8/0", "9/0", "10/0", "11/0", "13/0", "14/0",
                                                                  "15/0", "12/1", "12/2" }));
    // Child 9 is "12/1": the track's recipe takes over the mark from the archive entry it
    // replaces. The unmarked child 8 has no such property at all, not one set to false.
    EXPECT_TRUE ((bool) rezepte.getChild (9)["markiert"]);
    EXPECT_FALSE (rezepte.getChild (8).hasProperty ("markiert"));

    // Kept recipes of the loaded preset fill up to 24, the highest first; the dive's stay whole.
    for (int nr = 100; nr < 120; ++nr)
    {
        juce::ValueTree r ("R");
        r.setProperty ("ebene", nr, nullptr);
        // A ValueTree is a handle to shared data, so appending here changes the processor's own
        // tree.
        p.presetVerwaltung().rezepteBaum().appendChild (r, nullptr);
    }
    const auto voll = p.presetVerwaltung().rezepteBauen();
    ASSERT_EQ (voll.getNumChildren(), 24);
    // The dive's 11 entries leave 24 - 11 = 13 places. Of the 20 kept recipes, 119 down to 107
    // fill children 11 to 23, and 106 to 100 drop out.
    EXPECT_EQ ((int) voll.getChild (11)["ebene"], 119);
    EXPECT_EQ ((int) voll.getChild (23)["ebene"], 107);
}

TEST (ProzessorRekursion, RezepteAusDateiMerken)
{
    TesselAudioProcessor p;
    const auto datei = juce::File::createTempFile (".vorna");
    ASSERT_TRUE (datei.replaceWithText ("<VORNA><Motor><Rekursion><Rezepte><R ebene='5'/><R ebene='0'/><R ebene='6' spur='2'/>"
                                        "</Rezepte></Rekursion></Motor></VORNA>"));
    juce::ValueTree schon ("R");
    schon.setProperty ("ebene", 5, nullptr);
    // Level 5 is known already, so the copy in the file must not be added again. Level 0 is
    // skipped, and level 6 is taken with its track.
    p.presetVerwaltung().rezepteBaum().appendChild (schon, nullptr);
    p.presetVerwaltung().rezepteAusDateiMerken (datei);
    EXPECT_EQ (schluessel (p.presetVerwaltung().rezepteBaum()), (std::vector<juce::String> { "5/0", "6/2" }));

    // Damaged, recipe-less or missing files add nothing.
    for (const char* text : { "<VORNA><Motor>", "<VORNA/>", "<!DOCTYPE x [<!ENTITY a 'b'>]><VORNA><Rezepte><R ebene='8'/></Rezepte></VORNA>" })
    {
        ASSERT_TRUE (datei.replaceWithText (text));
        p.presetVerwaltung().rezepteAusDateiMerken (datei);
    }
    p.presetVerwaltung().rezepteAusDateiMerken (datei.getSiblingFile ("fehlt.vorna"));
    // Still the two from the good file after four further calls.
    EXPECT_EQ (p.presetVerwaltung().rezepteBaum().getNumChildren(), 2);
    datei.deleteFile();
}

TEST (ProzessorRekursion, GewaehlteEbeneNullNurWennGedruckt)
{
    for (const bool gedruckt : { false, true })
    {
        TesselAudioProcessor p;
        auto ebene = std::make_shared<kvo::preset::EbeneAudio>();
        ebene->level = 0;
        ebene->audio = std::make_shared<const juce::AudioBuffer<float>> (ton (3));
        // The layer has to be in place before the load, which decides whether it gets tied to the
        // current level.
        p.klangUebergabe().presetEbeneSetzen (ebene);
        juce::ValueTree r ("Rekursion");
        auto verlauf = p.tauchgang().speichereVerlauf();
        if (gedruckt)
            verlauf.setProperty ("gedruckt", true, nullptr);
        r.appendChild (verlauf, nullptr);
        p.presetVerwaltung().rekursionLaden (r);
        const auto& aktuell = p.tauchgang().levelListe[(std::size_t) p.tauchgang().aktuellerIndex];
        if (gedruckt)
        {
            EXPECT_EQ (p.klangUebergabe().presetEbeneNummer(), aktuell.id);
            // Compares the pointers, not the samples: the level must share the layer's buffer, and
            // an equal copy would fail.
            EXPECT_EQ (aktuell.aktuellerKlang(), ebene->audio); // the layer's own buffer
        }
        else
        {
            EXPECT_EQ (p.klangUebergabe().presetEbeneNummer(), -1);
        }
        EXPECT_FALSE (p.klangUebergabe().neuerKlangGesperrt());
    }
}

// A processor with a hand-made user pool. The destructor body deletes the folder while p still
// exists, since members are destroyed after it.
struct PoolAufbau
{
    PoolAufbau()
    {
        // createTempFile just picks an unused name, so the folder has to be made here before files
        // can be written into it.
        ordner.createDirectory();
        // Marks the index as built, since the tests fill in its entries by hand.
        p.presetVerwaltung().nutzerIndex().indexGebaut = true;
    }
    ~PoolAufbau() { ordner.deleteRecursively(); }

    // Writes one level as FLAC, enters it in the index and returns its checksum, which the pool
    // zones use as their key. ("A", 1, ...) becomes A1.flac.
    std::uint32_t eintrag (const char* preset, int level, std::uint64_t saat)
    {
        kvo::preset::NutzerEbene e;
        e.datei = ordner.getChildFile (juce::String (preset) + juce::String (level) + ".flac");
        const auto audio = ton (saat);
        juce::String m;
        // An ASSERT would not compile here, because it returns without a value from a function
        // that has to return one.
        EXPECT_TRUE (kvo::preset::schreibeFlac (e.datei, audio, 48000.0, m)) << m;
        e.level = level;
        // Taken from the buffer in memory, not from the file. It can match the decoded file
        // because ton has already brought the samples to 24 bits.
        e.checksum = kvo::audioPruefwert (audio);
        e.preset = preset;
        p.presetVerwaltung().nutzerIndex().eintraege.push_back (e);
        return e.checksum;
    }

    const juce::File ordner = juce::File::createTempFile ("_pool");
    TesselAudioProcessor p;
};

TEST (ProzessorRekursion, GespeichertePoolEbenenKommenZurueck)
{
    // Several random states, because saved references must win over the draw whatever it would
    // have picked.
    for (const std::uint64_t zufall : { 1ull, 99ull, 123456789ull })
    {
        PoolAufbau a;
        a.eintrag ("A", 1, 1);
        const auto b = a.eintrag ("B", 2, 2);
        a.eintrag ("C", 3, 3);
        const auto d = a.eintrag ("D", 4, 4);
        a.p.presetVerwaltung().poolZufallSetzen (zufall);
        // Saved in the engine tree, restored through the processor's update.
        juce::ValueTree r ("Rekursion");
        r.setProperty ("chaos0Von", "D", nullptr);
        r.setProperty ("chaos0Nr", 4, nullptr);
        // Kept as decimal text, since a 32-bit unsigned checksum can be larger than an int.
        r.setProperty ("chaos0Pruef", juce::String ((juce::uint64) d), nullptr);
        // Zone 1 gets the checksum alone, without a name or number, so the entry has to be found
        // by its content.
        r.setProperty ("chaos1Pruef", juce::String ((juce::uint64) b), nullptr);
        a.p.presetVerwaltung().rekursionLaden (r);
        // Called directly, so the test does not have to wait for the message loop.
        a.p.handleAsyncUpdate();
        EXPECT_EQ ((std::uint32_t) a.p.zonen().poolZonen()[0].schluessel, d);
        EXPECT_EQ ((std::uint32_t) a.p.zonen().poolZonen()[1].schluessel, b);
        EXPECT_EQ (a.p.zonen().poolZonen()[0].text, "D");
        EXPECT_EQ (a.p.zonen().poolZonen()[0].ebene, 4);
        ASSERT_NE (a.p.zonen().poolZonen()[1].klang, nullptr);
        EXPECT_EQ (kvo::audioPruefwert (*a.p.zonen().poolZonen()[1].klang), b);
        // The references follow the zones and go into the next engine tree.
        const auto neu = a.p.presetVerwaltung().rekursionBauen();
        EXPECT_EQ (neu["chaos0Pruef"].toString(), juce::String ((juce::uint64) d));
        // The name was not in the loaded tree. It was filled in from the entry that the checksum
        // led to.
        EXPECT_EQ (neu["chaos1Von"].toString(), "B");
    }
}

TEST (ProzessorRekursion, PoolZonenTabelle)
{
    // Entry 0 belongs to preset "A", the others to "B". One candidate fills neither zone. In the
    // last two rows "A" drops out of three entries and the two of "B" remain, one for each zone.
    const struct
    {
        const char* name;
        int eintraege;
        bool verweis;        // a reference to entry 0 whose file was changed since
        const char* eigenes; // the current preset's name
        int gefuellt;
    } faelle[] = {
        { "einKandidat", 1, false, "", 0 },
        { "zwei", 2, false, "", 2 },
        { "geaenderterVerweis", 3, true, "", 2 },
        { "eigenesPresetZaehltNicht", 3, false, "A", 2 },
    };
    for (const auto& f : faelle)
    {
        PoolAufbau a;
        std::vector<std::uint32_t> keys;
        for (int i = 0; i < f.eintraege; ++i)
            keys.push_back (a.eintrag (i == 0 ? "A" : "B", i + 1, (std::uint64_t) (i + 10)));
        if (f.verweis)
        {
            a.p.presetVerwaltung().poolVerweisSetzen (0, { "A", 1, keys[0] });
            juce::String m;
            // Overwrites the file with other noise while the index and the reference keep the old
            // checksum, so the content no longer fits the key.
            ASSERT_TRUE (kvo::preset::schreibeFlac (a.p.presetVerwaltung().nutzerIndex().eintraege[0].datei, ton (77), 48000.0, m));
        }
        if (*f.eigenes != 0)
            a.p.presetVerwaltung().presetDateiSetzen (a.ordner.getChildFile (juce::String (f.eigenes) + ".vorna").getFullPathName());
        a.p.presetVerwaltung().poolEbenenLaden();
        int gefuellt = 0;
        for (const auto& z : a.p.zonen().poolZonen())
        {
            // Empty zones have no sound to judge, and skipping them makes the count the number of
            // filled zones.
            if (z.klang == nullptr)
                continue;
            ++gefuellt;
            if (f.verweis || *f.eigenes != 0)
            {
                EXPECT_NE (z.text, "A") << f.name; // changed, or the current preset's own: never taken
            }
        }
        EXPECT_EQ (gefuellt, f.gefuellt) << f.name;
        // Holds for empty zones too: after loading, each reference has the key of its zone, so an
        // outdated one does not survive.
        for (std::size_t n = 0; n < 2; ++n)
            EXPECT_EQ (a.p.presetVerwaltung().poolVerweis (n).schluessel, (std::uint32_t) a.p.zonen().poolZonen()[n].schluessel) << f.name;
    }
}

TEST (ProzessorRekursion, PoolZugFolgtDerAchtundvierzigBitRegel)
{
    // Carried from row to row, so each draw starts from the state the previous one left behind.
    std::uint64_t zustand = 1;
    const struct
    {
        int anzahl;
    } faelle[] = { { 10 }, { 1 }, { 7 }, { 1000 } };
    for (const auto& f : faelle)
    {
        const auto vorher = zustand;
        // The product may wrap at 64 bits without harm, because 2^48 divides 2^64 and the
        // remainder stays the same. From state 1 the next state is 25214903928.
        const auto nachher = (vorher * 25214903917ull + 11ull) % (1ull << 48);
        const auto index = PresetVerwaltung::poolZiehen (zustand, f.anzahl);
        EXPECT_EQ (zustand, nachher);
        // Uses the upper 32 of the 48 bits as a fraction below 1. The first state gives 384748 /
        // 4294967296, about 0.00009, and so index 0 of 10.
        const double u = (double) (nachher >> 16) / 4294967296.0;
        // The cap on u and the limit of count - 1 both keep the index below the count. A count of
        // 0 would give -1 here, so there must be at least one candidate.
        EXPECT_EQ (index, std::min (f.anzahl - 1, (int) std::floor (f.anzahl * std::min (u, 0.9999999))));
        EXPECT_GE (index, 0);
        EXPECT_LT (index, f.anzahl);
    }
}
} // namespace

// Preset load and save on the processor: round trip, the load table and the save table.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "../content/PresetTesthilfe.h"
#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/PresetDatei.h"
#include "support/ErsatzWurzel.h"

namespace
{
using testhilfe::KlangAufbau;

// Sends whole preset files through a processor and checks both the report and the state left
// behind. In one direction a PresetInhalt is put on disk with schreibe, loaded with presetLaden,
// and compared with the one-shots, the dive, the voices and the recipes. In the other direction
// presetSpeichern writes the file, and leseDatei or presetXmlLesen reads it back without the
// processor. Several tests chain the two, because what a load leaves in the processor is what the
// next save writes. Each test, and each case of a table, gets its own PresetAufbau, so no state
// carries over.
struct PresetAufbau : KlangAufbau
{
    ErsatzWurzel wurzel { "_preset" };
    // Asks for the folder on every call instead of keeping it, so the path follows whatever root
    // is in force at that moment.
    juce::File nutzerOrdner() const { return kvo::preset::presetOrdner().nutzer; }

    // A preset written by the file writer alone: no parameters, the given one-shots and layers.
    juce::File schreibe (const juce::String& name, const kvo::preset::PresetInhalt& inhalt)
    {
        // The user folder may not exist before the first write. The call also succeeds when it
        // already does, so schreibe can be used repeatedly.
        nutzerOrdner().createDirectory();
        const auto ziel = nutzerOrdner().getChildFile (name + ".vorna");
        kvo::preset::SpeicherBericht bericht;
        // No processor is handed in, so writing the file does not touch the state of the one under
        // test.
        kvo::preset::schreibeDatei (bericht, ziel, inhalt, {}, {}, "1.0.1", true);
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a file. A failed write is therefore noted and the path is returned anyway.
        EXPECT_TRUE (bericht.ok) << bericht.fehler;
        return ziel;
    }

    // Normalised values in the order of the parameter list. Callers compare two of these vectors
    // for exact equality, so even a tiny rounding difference counts as a change.
    std::vector<float> parameterWerte() const
    {
        std::vector<float> w;
        for (auto* q : p->getParameters())
            w.push_back (q->getValue());
        return w;
    }
};

// Gives every recipe the same seed, stored as text, so that the level is the one thing that tells
// two of them apart.
juce::ValueTree rezept (int ebene)
{
    juce::ValueTree r ("R");
    r.setProperty ("ebene", ebene, nullptr);
    r.setProperty ("saat", "12345", nullptr);
    return r;
}

// An engine tree whose recipes are at the given levels.
juce::ValueTree motorMit (std::initializer_list<int> ebenen)
{
    juce::ValueTree rezepte ("Rezepte");
    // A ValueTree can have only one parent at a time, so each level gets a freshly built recipe.
    for (const int e : ebenen)
        rezepte.appendChild (rezept (e), nullptr);
    // The nesting is Rekursion, then Rezepte, then the R nodes. The tests look the middle one up
    // by its name, so the spelling matters.
    juce::ValueTree motor ("Rekursion");
    motor.appendChild (rezepte, nullptr);
    return motor;
}

// Sorting makes the comparison independent of the order of the children. Duplicates stay in the
// list, so a recipe taken over twice would show. A node without the property counts as level 0.
std::vector<int> rezeptEbenen (const juce::ValueTree& rezepte)
{
    std::vector<int> liste;
    for (const auto& r : rezepte)
        liste.push_back (r.getProperty ("ebene"));
    std::sort (liste.begin(), liste.end());
    return liste;
}

// Slots in a file count from 1, while the places of the processor count from 0: slot 1 ends up in
// plaetze[0].
kvo::preset::SampleVerweis verweis (int slot, const juce::String& ref, const juce::String& abs, const juce::String& name)
{
    return { slot, ref, abs, name };
}

// Works in three steps: fill a processor and save it, clear everything by hand, then load the file
// and compare. Without the clearing, a load that did nothing would pass as well.
TEST (PresetLaden, RundreiseUeberDenProzessor)
{
    PresetAufbau a;
    const auto kick = a.datei ("kick.wav", 0.5f, 110.0);
    const auto snare = a.datei ("snare.wav", 0.4f, 330.0);
    a.laden (0, kick);
    // Place 1 is left empty between the two, so the load must restore the gap and not move the
    // second one-shot up.
    a.laden (2, snare);
    // All three values differ from the defaults in the parameter table (1, 0 and 1234), so
    // resetting to defaults really changes them before the load.
    a.setze (pid::smpMulti, 0.0f);
    a.setze (pid::fxHall, 0.37f);
    a.setze (pid::tvnSaat, 4321.0f);
    // The dive has no favourites: the kept ones are saved.
    a.p->presetVerwaltung().presetFavoritenSetzen ({ testhilfe::ebene ("favorit", 5, 55), testhilfe::ebene ("favorit", 6, 66) });
    // A level of the dive, its current one: what voice slot 0 plays and the file's chosen level.
    auto& t = a.p->tauchgang();
    auto level = t.neuerLevel (2);
    level.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::tonMitRauschen (196.0, 24000, 4u));
    // The level has to be in the list before the index is set, since the index is taken from the
    // new size.
    t.levelListe.push_back (level);
    t.aktuellerIndex = (int) t.levelListe.size() - 1;
    // Read before the save, so the comparison after the load also covers a save that would alter a
    // parameter.
    const auto werte = a.parameterWerte();

    kvo::preset::Meta meta;
    meta.name = "RUND";
    const auto ziel = a.nutzerOrdner().getChildFile ("RUND.vorna");
    const auto gespeichert = a.p->presetVerwaltung().presetSpeichern (ziel, meta, false);
    ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;
    EXPECT_EQ (gespeichert.verweise, 2);
    // A successful save makes the target the current preset and counts as the new unchanged state.
    EXPECT_EQ (a.p->presetVerwaltung().presetDatei(), ziel.getFullPathName());
    EXPECT_FALSE (a.p->presetVerwaltung().istPresetVeraendert());
    // What the file holds: the current level, the track levels and the favourites.
    kvo::preset::LadeBericht vorab;
    kvo::preset::PresetInhalt datei;
    ASSERT_NE (kvo::preset::leseDatei (vorab, ziel, datei), nullptr) << vorab.fehler;
    // Points into datei.ebenen and is used until the end of the test, so that vector must not be
    // changed after the loop.
    const kvo::preset::EbeneAudio* gewaehlt = nullptr;
    size_t spuren = 0, favoriten = 0;
    for (const auto& e : datei.ebenen)
    {
        if (e.role == "gewaehlt")
            gewaehlt = &e;
        // The number of track levels is up to the dive and not fixed here. It is only counted, and
        // later compared with what the dive holds after the load.
        spuren += e.role == "spur" ? 1u : 0u;
        favoriten += e.role == "favorit" ? 1u : 0u;
    }
    ASSERT_NE (gewaehlt, nullptr);
    EXPECT_EQ (favoriten, 2u);

    // Everything back to a fresh state by hand.
    for (auto* q : a.p->getParameters())
        q->setValueNotifyingHost (q->getDefaultValue());
    // Covers all five places, not just the two that were filled.
    for (int i = 0; i < 5; ++i)
        a.p->oneShots().leeren (i, true);
    a.p->klangUebergabe().presetEbeneSetzen (nullptr);
    a.p->presetVerwaltung().presetFavoritenSetzen ({});
    a.p->presetVerwaltung().presetSpurenSetzen ({});
    a.p->presetVerwaltung().presetDateiSetzen ({});
    a.p->tauchgang().setzeVerlaufZurueck();
    // Comes after the preset level and the dive have been emptied, so the voices are filled from
    // the cleared state.
    a.p->klangUebergabe().ladeEbenenInStimmen();
    // Both counters are read after the clearing, which may move them itself. The load must then
    // raise each by exactly one.
    const int generation = a.p->presetVerwaltung().zustandsGeneration();
    const int klang = a.p->audioseite().klangGeneration();

    const auto bericht = a.p->presetVerwaltung().presetLaden (ziel);
    ASSERT_TRUE (bericht.ok) << bericht.fehler;
    EXPECT_EQ (a.parameterWerte(), werte) << "the 81 values";
    EXPECT_EQ (bericht.oneShotsGeladen, 2);
    EXPECT_TRUE (bericht.fehlendeOneShots.empty());
    const auto anzeige = a.p->oneShots().anzeige();
    EXPECT_EQ (anzeige->plaetze[0].pfad, kick.getFullPathName());
    EXPECT_FALSE (anzeige->plaetze[1].geladen);
    EXPECT_EQ (anzeige->plaetze[2].pfad, snare.getFullPathName());

    EXPECT_TRUE (bericht.nachPresetGeladen);
    ASSERT_NE (a.p->stimmen().klangIn (0), nullptr);
    // The chosen level became the dive's current level: voice slot 0 plays it under its number.
    EXPECT_EQ (a.name (0), "Level " + juce::String (gewaehlt->level));
    ASSERT_NE (a.p->klangUebergabe().presetEbene(), nullptr);
    // The audio now in the processor is hashed again and compared with the checksum read from the
    // file, so the sound itself is proven and not just its label.
    EXPECT_EQ (kvo::audioPruefwert (*a.p->klangUebergabe().presetEbene()->audio), gewaehlt->checksum);
    const auto levelKlang = a.p->tauchgang().aktuellerKlang();
    ASSERT_NE (levelKlang, nullptr);
    EXPECT_EQ (kvo::audioPruefwert (*levelKlang), gewaehlt->checksum);
    EXPECT_EQ (bericht.ebenenGeladen, 3) << "two favourites and the chosen level";
    // The favourites and track levels went on to the dive.
    EXPECT_EQ (a.p->tauchgang().favoriten.size(), favoriten);
    // The favourites were handed over and not copied: the preset's own list is empty once the dive
    // has them.
    EXPECT_TRUE (a.p->presetVerwaltung().presetFavoriten().empty());
    size_t spurKlaenge = 0;
    // Only entries that carry a sound are counted; an entry without audio does not match a track
    // level of the file.
    for (const auto& k : a.p->tauchgang().spurKlaenge())
        spurKlaenge += k.klang != nullptr ? 1u : 0u;
    EXPECT_EQ (spurKlaenge, spuren);
    // At most 24 recipes are expected to stay: a file with 30 would leave 24, one with 3 leaves 3.
    EXPECT_EQ (a.p->presetVerwaltung().rezepteBaum().getNumChildren(), std::min (24, datei.motor.getChildWithName ("Rezepte").getNumChildren()));

    EXPECT_EQ (a.p->presetVerwaltung().presetDatei(), ziel.getFullPathName());
    EXPECT_EQ (a.p->presetVerwaltung().letzterLadeBericht().text(), bericht.text());
    EXPECT_FALSE (a.p->presetVerwaltung().istPresetVeraendert());
    EXPECT_EQ (a.p->presetVerwaltung().zustandsGeneration(), generation + 1);
    EXPECT_EQ (a.p->audioseite().klangGeneration(), klang + 1);
    // The notes must be free again at the end of the load, otherwise the processor would stay
    // mute.
    EXPECT_FALSE (a.p->audioseite().notenGesperrt());
    EXPECT_TRUE (a.p->zustandsMeldung().isEmpty());
    for (int i = 0; i < 11; ++i)
        EXPECT_GE (bericht.zeiten[i], 0.0) << i;
    // Entry 0 has to cover at least entries 1 to 3 together.
    EXPECT_GE (bericht.zeiten[0], bericht.zeiten[1] + bericht.zeiten[2] + bericht.zeiten[3]);
}

// An engine tag never stops a load, it only decides about the warning: f30 and a bare 30 count as
// the current engine, an empty tag is accepted silently, and an unreadable one such as "kaputt"
// warns just like the older f29.
TEST (PresetLaden, MotorKennungWarnt)
{
    const struct
    {
        const char* tag;
        bool warnung;
    } faelle[] { { "f30", false }, { "30", false }, { "f29", true }, { "kaputt", true }, { "", false } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.tag);
        PresetAufbau a;
        kvo::preset::PresetInhalt inhalt;
        inhalt.meta.motor = f.tag;
        const auto bericht = a.p->presetVerwaltung().presetLaden (a.schreibe ("MOTOR", inhalt));
        ASSERT_TRUE (bericht.ok) << bericht.fehler;
        // The current tag is asked from the engine, but the f30 in the table is fixed. When the
        // engine gets a new tag, the table has to be adapted as well.
        const juce::String erwartet = f.warnung ? "levels from engine " + juce::String (f.tag) + " (now " + kvo::rek::motorKennung()
                                                      + ") - they play unchanged, evolving uses the current engine"
                                                : juce::String();
        EXPECT_EQ (bericht.warnung, erwartet);
    }
}

// A layer that must not be played is named with its state and left out.
TEST (PresetLaden, UnbrauchbareEbenenWerdenGemeldet)
{
    // Two kinds of unusable audio, 9600 samples each: pure silence and a constant value of 0.5,
    // which is loud but has no movement.
    const struct
    {
        const char* wort;
        juce::AudioBuffer<float> audio;
    } faelle[] { { "still", testhilfe::stille (9600) }, { "Gleichspannung", testhilfe::gleichspannung (9600, 0.5f) } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.wort);
        PresetAufbau a;
        kvo::preset::PresetInhalt inhalt;
        // Starts as a usable layer and has nothing but its audio replaced, so the rejection can
        // only come from the sound.
        auto schlecht = testhilfe::ebene ("gewaehlt", 2, 22);
        schlecht.audio = std::make_shared<const juce::AudioBuffer<float>> (f.audio);
        // The sound favourite behind the bad layer shows that one rejected layer does not stop the
        // rest.
        inhalt.ebenen = { schlecht, testhilfe::ebene ("favorit", 7, 70) };
        const auto bericht = a.p->presetVerwaltung().presetLaden (a.schreibe ("EBENEN", inhalt));
        ASSERT_TRUE (bericht.ok) << bericht.fehler;
        // StringArray::contains compares whole entries, so the report line must read exactly like
        // this.
        EXPECT_TRUE (bericht.ebenenProbleme.contains ("level 2 " + juce::String (f.wort))) << bericht.ebenenProbleme.joinIntoString ("|");
        EXPECT_EQ (a.p->klangUebergabe().presetEbene(), nullptr);
        EXPECT_EQ (a.p->tauchgang().favoriten.size(), 1u);
        EXPECT_EQ (bericht.ebenenGeladen, 1);
        // The load itself is fine and the favourite arrived, but without a usable chosen level
        // there is nothing from the preset to play.
        EXPECT_FALSE (bericht.nachPresetGeladen);
    }
}

TEST (PresetLaden, OneShotsPerPfadUndFehlende)
{
    PresetAufbau a;
    const auto da = a.datei ("da.wav", 0.5f, 220.0);
    // Only the path is formed and no audio is written, which makes this the missing file.
    const auto verloren = a.ordner.datei ("verloren.wav");
    kvo::preset::PresetInhalt inhalt;
    inhalt.meta.name = "SUCHE";
    // The library reference of the first entry leads nowhere, so the loader must fall back to the
    // absolute path. For the second entry both lead to the file that does not exist.
    inhalt.samples = { verweis (1, "lib:Weg/da.wav", da.getFullPathName(), "da.wav"),
                       verweis (4, "user:" + verloren.getFullPathName(), verloren.getFullPathName(), "verloren.wav") };
    const auto bericht = a.p->presetVerwaltung().presetLaden (a.schreibe ("SUCHE", inhalt));
    ASSERT_TRUE (bericht.ok) << bericht.fehler;

    EXPECT_EQ (bericht.oneShotsGeladen, 1);
    // A one-shot found by the fallback counts as loaded, but is also listed by name.
    EXPECT_EQ (bericht.perAbsolutemPfad, juce::StringArray ("da.wav"));
    EXPECT_EQ (a.p->oneShots().anzeige()->plaetze[0].pfad, da.getFullPathName());
    ASSERT_EQ (bericht.fehlendeOneShots.size(), 1u);
    EXPECT_EQ (bericht.fehlendeOneShots[0].slot, 4);
    EXPECT_EQ (bericht.fehlendeOneShots[0].name, "verloren.wav");
    EXPECT_EQ (bericht.fehlendeOneShots[0].erwartet, verloren.getFullPathName());
    // The missing entry is kept outside the report too, and the save further down takes its
    // reference from there.
    ASSERT_EQ (a.p->presetVerwaltung().fehlendeSamples().size(), 1u);
    EXPECT_EQ (a.p->presetVerwaltung().fehlendeSamples()[0].slot, 4);
    EXPECT_EQ (a.p->zustandsMeldung(), "1 one-shot(s) of preset \"SUCHE\" missing - see PRESETS");

    // Saved again with slot 4 still empty: the reference is kept, counted as missing and not as
    // outside the library.
    const auto ziel = a.nutzerOrdner().getChildFile ("WIEDER.vorna");
    const auto gespeichert = a.p->presetVerwaltung().presetSpeichern (ziel, {}, false);
    ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;
    EXPECT_EQ (gespeichert.fehlend, 1);
    EXPECT_EQ (gespeichert.fehlendNamen, juce::StringArray ("verloren.wav"));
    EXPECT_EQ (gespeichert.ausserhalb, 1) << "da.wav lies outside the library";
    EXPECT_EQ (gespeichert.ausserhalbNamen, juce::StringArray ("da.wav"));
    const auto xml = kvo::preset::presetXmlLesen (ziel);
    ASSERT_NE (xml, nullptr);
    const auto samples = kvo::preset::leseSamples (*xml);
    ASSERT_EQ (samples.size(), 2u);
    // The references come back in slot order: index 0 is slot 1 with da.wav, index 1 the missing
    // slot 4.
    EXPECT_EQ (samples[1].slot, 4);
    EXPECT_EQ (samples[1].ref, "user:" + verloren.getFullPathName());
}

// A file that fails in the reader changes nothing but the last load report.
TEST (PresetLaden, KaputteDateiAendertNichts)
{
    // The three cases fail at different depths: no file, text that cannot be parsed, and
    // well-formed XML without a version.
    const struct
    {
        const char* name;
        const char* text; // nullptr: no file at all
    } faelle[] { { "fehlt", nullptr }, { "kein XML", "kein <XML" }, { "ohne Version", "<VornaPreset/>" } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        PresetAufbau a;
        // Gives the processor something to lose: a one-shot, a loaded preset with its level, and a
        // parameter edit made after that load.
        a.laden (1, a.datei ("bleibt.wav"));
        kvo::preset::PresetInhalt alt;
        alt.ebenen = { testhilfe::ebene ("gewaehlt", 4, 40) };
        const auto altDatei = a.schreibe ("ALT", alt);
        ASSERT_TRUE (a.p->presetVerwaltung().presetLaden (altDatei).ok);
        a.setze (pid::fxHall, 0.6f);

        const auto kaputt = a.nutzerOrdner().getChildFile ("KAPUTT.vorna");
        if (f.text != nullptr)
        {
            ASSERT_TRUE (kaputt.replaceWithText (f.text));
        }
        // The one-shot display, the preset level and the voice sound are kept as pointers. The
        // comparison below is by identity, so even a rebuilt copy with equal contents would count
        // as a change.
        const auto anzeige = a.p->oneShots().anzeige();
        const auto ebene = a.p->klangUebergabe().presetEbene();
        const auto stimme = a.p->stimmen().klangIn (0);
        const auto werte = a.parameterWerte();
        const int klang = a.p->audioseite().klangGeneration();
        const int generation = a.p->presetVerwaltung().zustandsGeneration();
        // The id is remembered and not the index, because a replaced level could sit at the same
        // index.
        const int levelId = a.p->tauchgang().levelListe[(std::size_t) a.p->tauchgang().aktuellerIndex].id;
        // A ValueTree is a handle to shared data, so this adds the recipe to the processor's own
        // tree. Replacing the recipes would remove it and show in the XML text.
        a.p->presetVerwaltung().rezepteBaum().appendChild (rezept (7), nullptr);
        const auto rezepte = a.p->presetVerwaltung().rezepteBaum().toXmlString();

        const auto bericht = a.p->presetVerwaltung().presetLaden (kaputt);
        EXPECT_FALSE (bericht.ok);
        EXPECT_FALSE (bericht.fehler.isEmpty());
        // The one thing that may change: the failed load is stored as the last report.
        EXPECT_EQ (a.p->presetVerwaltung().letzterLadeBericht().fehler, bericht.fehler);
        EXPECT_EQ (a.p->oneShots().anzeige(), anzeige);
        EXPECT_EQ (a.p->klangUebergabe().presetEbene(), ebene);
        EXPECT_EQ (a.p->stimmen().klangIn (0), stimme);
        EXPECT_EQ (a.parameterWerte(), werte);
        EXPECT_EQ (a.p->presetVerwaltung().presetDatei(), altDatei.getFullPathName());
        EXPECT_EQ (a.p->tauchgang().levelListe[(std::size_t) a.p->tauchgang().aktuellerIndex].id, levelId) << "the dive stays";
        EXPECT_EQ (a.p->presetVerwaltung().rezepteBaum().toXmlString(), rezepte);
        EXPECT_EQ (a.p->audioseite().klangGeneration(), klang);
        EXPECT_EQ (a.p->presetVerwaltung().zustandsGeneration(), generation);
        EXPECT_FALSE (a.p->audioseite().notenGesperrt());
        EXPECT_TRUE (a.p->presetVerwaltung().istPresetVeraendert()) << "the edit since the load is still there";
    }
}

TEST (PresetSpeichern, WerkOrdnerIstSchreibgeschuetzt)
{
    PresetAufbau a;
    const auto werk = kvo::preset::presetOrdner().werk;
    // The factory folder is created first, so that the refusal cannot be due to a missing folder.
    ASSERT_TRUE (werk.createDirectory());
    const auto ziel = werk.getChildFile ("Pads/WERK.vorna");
    const auto bericht = a.p->presetVerwaltung().presetSpeichern (ziel, {}, true);
    EXPECT_FALSE (bericht.ok);
    EXPECT_EQ (bericht.fehler, "Factory presets are read-only - use \"Save as\".");
    EXPECT_FALSE (ziel.exists());
    // The refusal comes before anything is written: not even the subfolder Pads may appear.
    EXPECT_FALSE (ziel.getParentDirectory().exists());
    EXPECT_TRUE (a.p->presetVerwaltung().presetDatei().isEmpty());
}

// The favourites a preset brought are written again.
TEST (PresetSpeichern, FavoritenDesGeladenenPresets)
{
    PresetAufbau a;
    kvo::preset::PresetInhalt inhalt;
    inhalt.ebenen = { testhilfe::ebene ("favorit", 8, 80), testhilfe::ebene ("favorit", 9, 90) };
    ASSERT_TRUE (a.p->presetVerwaltung().presetLaden (a.schreibe ("FAV", inhalt)).ok);
    EXPECT_EQ (a.p->tauchgang().favoriten.size(), 2u) << "handed to the dive";

    const auto ziel = a.nutzerOrdner().getChildFile ("FAV2.vorna");
    ASSERT_TRUE (a.p->presetVerwaltung().presetSpeichern (ziel, {}, false).ok);
    kvo::preset::LadeBericht bericht;
    kvo::preset::PresetInhalt gelesen;
    ASSERT_NE (kvo::preset::leseDatei (bericht, ziel, gelesen), nullptr) << bericht.fehler;
    // Not sorted before the comparison, so the favourites must also be written in their original
    // order.
    std::vector<int> favoriten;
    for (const auto& e : gelesen.ebenen)
        if (e.role == "favorit")
            favoriten.push_back (e.level);
    EXPECT_EQ (favoriten, (std::vector<int> { 8, 9 }));
}
} // namespace

namespace
{
// The recipes of a loaded file replace the running ones; overwriting a preset keeps the old
// file's recipes that the running tree lacks.
TEST (PresetSpeichern, RezepteErsetztUndBeimUeberschreibenBehalten)
{
    PresetAufbau a;
    // Level 7 is in the running tree before the load and must be gone after it, which tells
    // replacing from merging.
    a.p->presetVerwaltung().rezepteBaum().appendChild (rezept (7), nullptr);
    kvo::preset::PresetInhalt inhalt;
    inhalt.motor = motorMit ({ 40, 50 });
    const auto datei = a.schreibe ("REZEPTE", inhalt);
    ASSERT_TRUE (a.p->presetVerwaltung().presetLaden (datei).ok);
    EXPECT_EQ (rezeptEbenen (a.p->presetVerwaltung().rezepteBaum()), (std::vector<int> { 40, 50 }));

    // The running tree loses one; saving over the file keeps it from the old file.
    a.p->presetVerwaltung().rezepteVergessen();
    a.p->presetVerwaltung().rezepteBaum().appendChild (rezept (40), nullptr);
    // The file just loaded is also the target, so its old recipes have to be read before they are
    // overwritten. Level 40 comes from the running tree, level 50 from the old file alone.
    ASSERT_TRUE (a.p->presetVerwaltung().presetSpeichern (datei, {}, true).ok);
    kvo::preset::LadeBericht bericht;
    kvo::preset::PresetInhalt gelesen;
    ASSERT_NE (kvo::preset::leseDatei (bericht, datei, gelesen), nullptr) << bericht.fehler;
    const auto ebenen = rezeptEbenen (gelesen.motor.getChildWithName ("Rezepte"));
    // Only the presence of both levels is required; order and number are left open.
    EXPECT_TRUE (std::find (ebenen.begin(), ebenen.end(), 50) != ebenen.end());
    EXPECT_TRUE (std::find (ebenen.begin(), ebenen.end(), 40) != ebenen.end());
}
} // namespace

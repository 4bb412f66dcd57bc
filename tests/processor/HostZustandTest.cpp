// The host state: slot files, the tracks tree, the flags a restore fixes, hostile blocks, and
// saving and restoring from threads other than the message thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "processor/KlangAufbau.h"
#include "support/ErsatzWurzel.h"
#include "support/Zeitgrenze.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
using testhilfe::KlangAufbau;

// Callers compare the returned block byte for byte, so what a save writes has to depend on the
// state alone.
juce::MemoryBlock speichern (TesselAudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// The calling thread matters here: on the test's own thread the whole restore is checked straight
// after the call, while from another thread slots and dive follow only once messages run.
void laden (TesselAudioProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation (b.getData(), static_cast<int> (b.getSize()));
}

// Null when the block has no valid header or its text does not parse, so callers assert on the
// result before they read from it.
std::unique_ptr<juce::XmlElement> xmlAus (const juce::MemoryBlock& b)
{
    return juce::AudioProcessor::getXmlFromBinary (b.getData(), static_cast<int> (b.getSize()));
}

// Counterpart of xmlAus: it puts the binary header back in front of edited XML, so a restore gets
// as far as the edited content.
juce::MemoryBlock blockAus (const juce::XmlElement& xml)
{
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (xml, b);
    return b;
}

// The element found still belongs to xml, and removing it there ends its life. Null when no PARAM
// has the id; the table of cases below uses the result unchecked, so its ids have to be in the
// saved state.
juce::XmlElement* param (juce::XmlElement& xml, const char* id)
{
    for (auto* k : xml.getChildWithTagNameIterator ("PARAM"))
        if (k->getStringAttribute ("id") == id)
            return k;
    return nullptr;
}

// Reads the path from what the slots publish for display; an empty string means that nothing is
// loaded there. platz counts from 0.
juce::String pfadIn (const TesselAudioProcessor& p, int platz)
{
    return p.oneShots().anzeige()->plaetze[static_cast<std::size_t> (platz)].pfad;
}

} // namespace

TEST (HostZustand, FuenfPlaetzeKommenInReihenfolgeVerschobeneWerdenGemeldet)
{
    KlangAufbau a;
    std::array<juce::File, 5> dateien;
    for (int n = 0; n < 5; ++n)
    {
        // The last argument runs from 220 for n = 0 to 1100 for n = 4, so no two slots get a file
        // made from the same values.
        dateien[static_cast<std::size_t> (n)] = a.datei ("platz" + juce::String (n) + ".wav", 0.4f, 220.0 * (n + 1));
        a.laden (n, dateien[static_cast<std::size_t> (n)]);
    }
    // Taken once while all five files are in place, then restored twice: into b with the files
    // still there and into c after two have moved.
    const auto block = speichern (*a.p);

    KlangAufbau b;
    const int generation = b.p->presetVerwaltung().zustandsGeneration();
    laden (*b.p, block);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ (pfadIn (*b.p, n), dateien[static_cast<std::size_t> (n)].getFullPathName()) << n;
    EXPECT_TRUE (b.p->zustandsMeldung().isEmpty()) << b.p->zustandsMeldung();
    // Five slots filled, yet the counter moves by one: it counts restores, not the files they
    // load.
    EXPECT_EQ (b.p->presetVerwaltung().zustandsGeneration(), generation + 1);

    // Two files moved away: their slots stay empty, both are named, joined by the separator.
    ASSERT_TRUE (dateien[1].moveFileTo (dateien[1].getSiblingFile ("weg1.wav")));
    ASSERT_TRUE (dateien[3].moveFileTo (dateien[3].getSiblingFile ("weg3.wav")));
    // A third instance, because b already holds all five paths and could not show that slots 1 and
    // 3 stay empty.
    KlangAufbau c;
    laden (*c.p, block);
    // The remaining files keep their own slot numbers; slot 2 must not move up into the gap at 1.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ (pfadIn (*c.p, n), n == 1 || n == 3 ? juce::String() : dateien[static_cast<std::size_t> (n)].getFullPathName()) << n;
    // Whole text compared: slot order, file name without its folder, and no separator before the
    // first or after the last entry.
    EXPECT_EQ (c.p->zustandsMeldung(), "Die Datei gibt es nicht: platz1.wav  |  Die Datei gibt es nicht: platz3.wav");
}

TEST (HostZustand, WiederherstellenRichtetFlaggenUndPfade)
{
    KlangAufbau quelle;
    // The file is only created, not loaded, so the base state names no path for it; the path cases
    // further down write it into platz2 themselves.
    const auto datei = quelle.datei ("ton.wav");
    const auto grund = xmlAus (speichern (*quelle.p));
    ASSERT_NE (grund, nullptr);

    struct Fall
    {
        // One case: aendern edits a copy of the saved XML, vorher prepares the fresh instance
        // before the restore, pruefen looks at it afterwards. vorher sets a value the restore has
        // to overrule or, in the last case, keep.
        const char* name;
        std::function<void (juce::XmlElement&)> aendern;
        std::function<void (KlangAufbau&)> vorher;
        std::function<void (KlangAufbau&)> pruefen;
    };
    const auto keinVorher = [] (KlangAufbau&) {};
    // Missing and unreadable values are treated differently. Without its PARAM, smp_layer falls
    // back to off although vorher switched it on; mix_komp with the text "nan" keeps the 4.0 set
    // before the restore.
    const Fall faelle[] {
        { "ohne presetVeraendert", [] (juce::XmlElement& x) { x.removeAttribute ("presetVeraendert"); },
          [] (KlangAufbau& b) { b.p->presetVerwaltung().presetVeraendertSetzen (true); },
          [] (KlangAufbau& b) { EXPECT_FALSE (b.p->presetVerwaltung().presetVeraendert()); } },
        { "presetVeraendert an", [] (juce::XmlElement& x) { x.setAttribute ("presetVeraendert", 1); }, keinVorher,
          [] (KlangAufbau& b) { EXPECT_TRUE (b.p->presetVerwaltung().presetVeraendert()); } },
        { "ohne smp_layer", [] (juce::XmlElement& x) { x.removeChildElement (param (x, pid::smpLayer), true); },
          [] (KlangAufbau& b) { b.setze (pid::smpLayer, 1.0f); },
          [] (KlangAufbau& b) { EXPECT_FALSE (b.p->regler().smpLayer->get()); } },
        { "smp_layer an", [] (juce::XmlElement& x) { param (x, pid::smpLayer)->setAttribute ("value", 1.0); }, keinVorher,
          [] (KlangAufbau& b) { EXPECT_TRUE (b.p->regler().smpLayer->get()); } },
        { "smp_multi aus", [] (juce::XmlElement& x) { param (x, pid::smpMulti)->setAttribute ("value", 0.0); }, keinVorher,
          [] (KlangAufbau& b) { EXPECT_FALSE (b.p->regler().smpMulti->get()) << "restored as saved"; } },
        { "tvn_evolve an", [] (juce::XmlElement& x) { param (x, pid::tvnEvolve)->setAttribute ("value", 1.0); }, keinVorher,
          [] (KlangAufbau& b) {
              // The switch itself comes back as saved, pressed. Only the press that a change from
              // 0 to 1 would cause has to stay away.
              EXPECT_TRUE (b.p->evolveZeiger()->get());
              // The next blocks see no edge: no press is asked for.
              juce::AudioBuffer<float> puffer (2, 512);
              juce::MidiBuffer midi;
              for (int i = 0; i < 3; ++i)
                  b.p->processBlock (puffer, midi);
              // -1 is the resting value of this word, the same one that ruhig and evolveDruecken
              // wait for.
              EXPECT_EQ (b.p->schrittWort().load(), -1);
          } },
        { "ein Wert keine Zahl", [] (juce::XmlElement& x) { param (x, pid::mixKomp)->setAttribute ("value", "nan"); },
          [] (KlangAufbau& b) { b.setze (pid::mixKomp, 4.0f); },
          [] (KlangAufbau& b) { EXPECT_FLOAT_EQ (b.p->regler().mixKomp->get(), 4.0f); } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        // A copy for each case, since aendern removes or overwrites nodes and the next case needs
        // the untouched base.
        juce::XmlElement xml (*grund);
        f.aendern (xml);
        KlangAufbau b;
        f.vorher (b);
        // Read after vorher, so that only the restore itself can account for the step of one.
        const int generation = b.p->presetVerwaltung().zustandsGeneration();
        laden (*b.p, blockAus (xml));
        f.pruefen (b);
        EXPECT_EQ (b.p->presetVerwaltung().zustandsGeneration(), generation + 1);
    }

    // Paths from the state are opened only when absolute here and naming an audio file.
    const struct
    {
        juce::String pfad;
        bool geladen;
    } pfade[] {
        { datei.getFullPathName(), true },
        { "ton.wav", false },
        { "~/ton.wav", false },
        { datei.getParentDirectory().getFullPathName(), false },
        { datei.withFileExtension ("txt").getFullPathName(), false },
    };
    // With this copy the .txt path names an existing file with real audio in it, so its refusal
    // comes from the extension and not from a missing file.
    datei.copyFileTo (datei.withFileExtension ("txt"));
    for (const auto& f : pfade)
    {
        SCOPED_TRACE (f.pfad.toStdString());
        juce::XmlElement xml (*grund);
        xml.setAttribute ("platz2", f.pfad);
        KlangAufbau b;
        laden (*b.p, blockAus (xml));
        // Path and message go together: a loaded file leaves the message empty, a refused one
        // leaves the slot empty and says so.
        EXPECT_EQ (pfadIn (*b.p, 2).isNotEmpty(), f.geladen);
        EXPECT_EQ (b.p->zustandsMeldung().isEmpty(), f.geladen) << b.p->zustandsMeldung();
        if (! f.geladen)
        {
            // Only the part after the last slash is looked for: "~/ton.wav" gives "ton.wav", and a
            // text without a slash is taken whole.
            EXPECT_TRUE (b.p->zustandsMeldung().contains (f.pfad.fromLastOccurrenceOf ("/", false, false)));
        }
    }
}

TEST (HostZustand, MuellAendertNichts)
{
    KlangAufbau b;
    // A changed parameter and a filled slot, so that a reset to defaults by one of the bad blocks
    // would show in the comparison.
    b.setze (pid::mixKomp, 4.0f);
    b.laden (0, b.datei ("a.wav"));
    const auto vorher = speichern (*b.p);
    const int generation = b.p->presetVerwaltung().zustandsGeneration();

    auto falscheMagie = vorher;
    // Flipping one bit of the first byte spoils the header's magic number; the rest of the block
    // stays valid.
    static_cast<char*> (falscheMagie.getData())[0] ^= 0x01;
    auto nullLaenge = vorher;
    // Bytes 4 to 7 hold the text length, so this header announces no text although the XML still
    // follows.
    std::memset (static_cast<char*> (nullLaenge.getData()) + 4, 0, 4);
    juce::MemoryBlock kaputt;
    {
        // The inner scope matters: the stream trims the block to the bytes written only when it is
        // destroyed, so kaputt has its final size after the brace.
        juce::MemoryOutputStream aus (kaputt, false);
        // PARAM is never closed and the end tag lacks its bracket. The attributes before that
        // point look usable, but none of them may be applied.
        const char text[] = "<TESSEL platz0=\"/x.wav\"><PARAM id=\"mix_komp\" value=\"1\"></TESSEL";
        aus.writeInt (0x21324356);
        aus.writeInt (static_cast<int> (sizeof (text)));
        aus.write (text, sizeof (text));
    }
    juce::MemoryBlock fremd;
    // Header and XML are both in order here; only the root tag is a different one.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("ANDERS"), fremd);
    const char muell[] = "kein Zustand";
    // The last entry keeps just the eight header bytes, which announce text that is not there.
    const juce::MemoryBlock faelle[] { falscheMagie, nullLaenge, kaputt, fremd, juce::MemoryBlock (muell, sizeof (muell)),
                                        juce::MemoryBlock (vorher.getData(), 8) };
    for (const auto& f : faelle)
        laden (*b.p, f);
    b.p->setStateInformation (nullptr, 0);
    // One comparison after all seven calls is enough: a trace left by one of them would still be
    // in the saved bytes.
    EXPECT_EQ (speichern (*b.p), vorher);
    EXPECT_EQ (b.p->presetVerwaltung().zustandsGeneration(), generation);
}

TEST (HostZustand, WiederherstellenVonAnderemFadenWirdNachgereicht)
{
    KlangAufbau a;
    a.setze (pid::mixKomp, 4.0f);
    // The first state has 4.0 and an empty slot 0, the second 6.0 and a file there, so each later
    // check can tell which of them is in force.
    const auto erster = speichern (*a.p);
    a.setze (pid::mixKomp, 6.0f);
    a.laden (0, a.datei ("b.wav"));
    const auto zweiter = speichern (*a.p);

    KlangAufbau b;
    const auto eigener = speichern (*b.p);
    const int generation = b.p->presetVerwaltung().zustandsGeneration();
    // Joined at once, and the test thread handles no messages meanwhile, so the checks after the
    // join see the state between hand-over and application.
    std::thread ([&] {
        laden (*b.p, erster);
        laden (*b.p, zweiter);
        // Still on its way: a save hands back the newest block, with the values now in place.
        juce::MemoryBlock zwischen;
        b.p->getStateInformation (zwischen);
        EXPECT_EQ (zwischen, zweiter);
    }).join();
    // The values are in place at once; slots, tracks and the dive wait for the message thread.
    EXPECT_FLOAT_EQ (b.p->regler().mixKomp->get(), 6.0f);
    EXPECT_EQ (b.p->presetVerwaltung().zustandsGeneration(), generation);
    EXPECT_TRUE (pfadIn (*b.p, 0).isEmpty());
    // Saving on the message thread also returns the waiting block, since slot 0 is still empty in
    // the instance itself.
    EXPECT_EQ (speichern (*b.p), zweiter);
    // Without this difference the equality above would hold even if the restore had done nothing.
    ASSERT_NE (eigener, zweiter);

    // The message thread applies both, in order.
    ASSERT_TRUE (testhilfe::warteMitNachrichten (
        "both restores applied", [&] { return b.p->presetVerwaltung().zustandsGeneration() >= generation + 2 && pfadIn (*b.p, 0) == pfadIn (*a.p, 0); },
        testhilfe::warteGrenzeMs (5000.0)));
    // The first restore carries 4.0 and is applied late; it must not leave its older value behind.
    EXPECT_FLOAT_EQ (b.p->regler().mixKomp->get(), 6.0f);
    EXPECT_EQ (pfadIn (*b.p, 0), pfadIn (*a.p, 0));
    // Exactly two: the earlier restore is neither skipped in favour of the newer one nor applied
    // twice.
    EXPECT_EQ (b.p->presetVerwaltung().zustandsGeneration(), generation + 2);
    const auto danach = xmlAus (speichern (*b.p));
    ASSERT_NE (danach, nullptr);
    EXPECT_EQ (danach->getStringAttribute ("platz0"), pfadIn (*a.p, 0));
}

TEST (HostZustand, SpeichernAufAnderemFadenWaehrendSichAllesAendert)
{
    KlangAufbau b;
    const std::array<juce::File, 2> dateien { b.datei ("x.wav", 0.3f, 330.0), b.datei ("y.wav", 0.5f, 550.0) };
    const auto fremderZustand = speichern (*b.p);
    std::atomic<bool> fertig { false };
    std::atomic<int> gespeichert { 0 };
    // The number of parameters is fixed, so it serves as the measure of a complete save: each
    // block must hold as many PARAM nodes.
    const int parameterZahl = b.p->getParameters().size();

    std::thread speicherer ([&] {
        while (! fertig.load())
        {
            juce::MemoryBlock block;
            b.p->getStateInformation (block);
            const auto xml = xmlAus (block);
            // A failed ASSERT leaves only this lambda; the main thread carries on and can still
            // join.
            ASSERT_NE (xml, nullptr);
            int params = 0;
            for (auto* k : xml->getChildWithTagNameIterator ("PARAM"))
                params += k != nullptr ? 1 : 0;
            EXPECT_EQ (params, parameterZahl);
            EXPECT_NE (xml->getChildByName ("VORNA_PRESET"), nullptr);
            (void) b.p->presetVerwaltung().istPresetVeraendert();
            gespeichert.fetch_add (1);
        }
    });
    b.p->presetVerwaltung().presetDateiSetzen ("/nirgends/klang.vorna");
    for (int i = 0; i < 16; ++i)
    {
        TesselAudioProcessor::SpurEinstellung e;
        // Runs from 0 down to -11 and starts again at i = 12, while pan steps through 0, 0.25 and
        // 0.5.
        e.laut = static_cast<float> (-(i % 12));
        e.pan = static_cast<float> (i % 3) * 0.25f;
        b.p->spuren().spurEinstellen (i % 5, e);
        b.p->spuren().gainSetzen (static_cast<float> (i % 7));
        b.p->zonen().zoneStummSetzen (i % 5, (i & 1) != 0);
        b.p->spuren().zoneStummSolo (i % 5);
        b.laden (i % 5, dateien[static_cast<std::size_t> (i & 1)]);
        if (i % 4 == 0)
        {
            // For i = 0, 4, 8 and 12 this empties slots 2, 1, 0 and 4, never the slot loaded just
            // above.
            b.p->oneShots().leeren ((i + 2) % 5, true);
            b.p->presetVerwaltung().fehlendesSampleVergessen ((i + 2) % 5);
        }
        // Levels: a favourite of the dive and a preset's chosen layer come and go.
        tvn::Tauchgang::Level l;
        l.nr = i;
        l.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (110.0 + i, 48000.0, 4800));
        b.p->tauchgang().favoriten.push_back (l);
        // At most three favourites stay: from the fourth on the oldest goes, so the list both
        // grows and shifts while the other thread saves.
        if (b.p->tauchgang().favoriten.size() > 3)
            b.p->tauchgang().favoriten.erase (b.p->tauchgang().favoriten.begin());
        std::vector<kvo::preset::EbeneAudio> ebenen (1);
        ebenen[0].audio = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 2400));
        ebenen[0].level = i;
        b.p->presetVerwaltung().presetEbenenVerteilen (ebenen);
        b.p->presetVerwaltung().schnappschussBauen();
        b.setze (pid::fxHall, static_cast<float> (i % 10) / 10.0f);
        b.p->presetVerwaltung().parameterMerken();
        // True for i = 5 and 13: a restore of the state saved before the loop cuts into the
        // running changes.
        if (i % 8 == 5)
            laden (*b.p, fremderZustand);
        testhilfe::laufeNachrichten (1);
    }
    // Has to come before the join, as the saving thread ends its loop only on this flag.
    fertig.store (true);
    speicherer.join();
    // Guards against an empty pass: with no finished save, the checks in the thread would have had
    // nothing to look at.
    EXPECT_GT (gespeichert.load(), 0);
}

TEST (HostZustand, EbeneFavoritUndSchloesserKommenInNeueInstanz)
{
    // Declared ahead of the instances, so it is in place before they are built and goes only after
    // them; the level file is expected below its folder.
    ErsatzWurzel wurzel;
    KlangAufbau a;
    // A chosen level that no preset file names (nothing heard yet), and a favourite of the dive.
    std::vector<kvo::preset::EbeneAudio> ebenen (1);
    ebenen[0].audio = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::tonMitRauschen (261.6, 24000, 7u));
    ebenen[0].level = 3;
    ebenen[0].seed = 4242u;
    ebenen[0].proposal = 2;
    a.p->presetVerwaltung().presetEbenenVerteilen (ebenen);
    tvn::Tauchgang::Level favorit;
    favorit.nr = 2;
    favorit.saat = 77u;
    favorit.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::tonMitRauschen (392.0, 24000, 9u));
    a.p->tauchgang().favoriten.push_back (favorit);
    a.p->wuerfelbecher().schloesserSetzen ({ true, true, true, true });
    a.p->presetVerwaltung().fensterBreiteSetzen (812);
    a.p->audioseite().lautstaerkeDbSetzen (-7.5f);
    // Built after the last change, so that the snapshot can take in the level, the favourite and
    // the settings made above.
    a.p->presetVerwaltung().schnappschussBauen();
    // The sound is remembered as a check value, because the restored instance holds its own buffer
    // and pointers could not be compared.
    const auto pruefwert = kvo::audioPruefwert (*a.p->klangUebergabe().presetEbene()->audio);
    const auto block = speichern (*a.p);

    // The level without a preset file travels as a project level file.
    const auto xml = xmlAus (block);
    ASSERT_NE (xml, nullptr);
    const auto* knoten = xml->getChildByName ("VORNA_PRESET");
    ASSERT_NE (knoten, nullptr);
    EXPECT_TRUE (juce::File (knoten->getStringAttribute ("ebeneDatei")).isAChildOf (wurzel.wurzel));

    KlangAufbau b;
    laden (*b.p, block);
    EXPECT_TRUE (b.p->zustandsMeldung().isEmpty()) << b.p->zustandsMeldung();
    const auto& schloss = b.p->wuerfelbecher().schloesser();
    EXPECT_TRUE (schloss.ebene && schloss.modus && schloss.fx && schloss.shots);
    EXPECT_EQ (b.p->presetVerwaltung().fensterBreite(), 812);
    EXPECT_FLOAT_EQ (b.p->audioseite().lautstaerkeDb(), -7.5f);
    ASSERT_NE (b.p->klangUebergabe().presetEbene(), nullptr);
    EXPECT_EQ (kvo::audioPruefwert (*b.p->klangUebergabe().presetEbene()->audio), pruefwert);
    // The name comes from the level number 3 given above, which therefore survived the restore
    // too.
    EXPECT_EQ (b.name (0), "Level 3");
    // Voice slot 0 plays that very buffer.
    EXPECT_EQ (b.p->klangUebergabe().platz0Klang(), b.p->klangUebergabe().presetEbene()->audio);
    ASSERT_EQ (b.p->tauchgang().favoriten.size(), 1u);
    EXPECT_EQ (b.p->tauchgang().favoriten[0].nr, 2);
    // Saved again, the same files and numbers come out.
    const auto wieder = xmlAus (speichern (*b.p));
    ASSERT_NE (wieder, nullptr);
    const auto* knotenWieder = wieder->getChildByName ("VORNA_PRESET");
    ASSERT_NE (knotenWieder, nullptr);
    EXPECT_EQ (knotenWieder->getStringAttribute ("pruefwert"), knoten->getStringAttribute ("pruefwert"));
    // The four locks travel as one integer, and all of them set gives 23; another encoding would
    // change what saved states mean.
    EXPECT_EQ (knotenWieder->getIntAttribute ("schloss"), 23);
}

// The preset snapshot, the change test against the last load or save, and the search for the
// missing one-shots of a preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/OneShotBibliothek.h"
#include "processor/KlangAufbau.h"
#include "support/ErsatzWurzel.h"

#include <functional>
#include <thread>

namespace
{
using testhilfe::KlangAufbau;

// Tests the part of the processor that keeps a preset after loading, without going through preset
// files. Layers made by ebene are handed out with presetEbenenVerteilen, and a published snapshot
// is then read with schnappschussLesen. The change tests first set a baseline with parameterMerken
// and then alter one thing at a time. The one-shot tests set up the missing entries by hand and
// watch how searching, forgetting and loading shrink the report, the list and the snapshot
// together.
kvo::preset::EbeneAudio ebene (const char* rolle, int level, float hz, int spur = -1)
{
    kvo::preset::EbeneAudio e;
    e.role = rolle;
    e.level = level;
    // Seed and proposal are derived from the level, so a mixed-up field shows at once: level 3
    // gives seed 1003 and proposal 4.
    e.seed = 1000u + static_cast<std::uint32_t> (level);
    e.proposal = level + 1;
    e.rate = 44100.0;
    e.track = spur;
    // 2205 samples at 44100 Hz are 50 ms. The frequency is what makes the layers differ in sound.
    e.audio = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 44100.0, 2205));
    return e;
}

// Equal checksum and equal length count as the same sound, which allows comparing copies that do
// not share a buffer.
bool gleicherKlang (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return kvo::audioPruefwert (a) == kvo::audioPruefwert (b) && a.getNumSamples() == b.getNumSamples();
}

// The thread is joined before the answer is read, so there is no race on it, and the caller is
// blocked for the duration of the query.
bool aufAnderemFaden (TesselAudioProcessor& p)
{
    bool antwort = false;
    std::thread ([&] { antwort = p.presetVerwaltung().istPresetVeraendert(); }).join();
    return antwort;
}

// Takes the way of a host save: state to binary block, block back to XML. A block that cannot be
// read and a missing attribute both give false, so only a true is proof of a written flag.
bool imZustand (TesselAudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (b.getData(), static_cast<int> (b.getSize()));
    return xml != nullptr && xml->getBoolAttribute ("presetVeraendert");
}
} // namespace

// The snapshot prefers to name a file over carrying audio: first the layer's own file, then
// another one starting with gewaehlt_, and only when neither exists the audio itself.
TEST (PresetSchnappschuss, EbenenDateiOderIhrKlang)
{
    KlangAufbau k;
    const auto preset = k.ordner.datei ("Klang.vorna");
    // The audio folder sits beside the preset and is named after the whole file name, extension
    // included, plus "-audio".
    const auto audioOrdner = k.ordner.datei ("Klang.vorna-audio");
    ASSERT_TRUE (audioOrdner.createDirectory());

    const struct
    {
        const char* name;
        juce::StringArray dateien; // in the audio folder
        const char* erwartet;      // file the snapshot names; empty: it carries the audio
    } faelle[] {
        { "eigene Datei da", { "gewaehlt_3.flac", "gewaehlt_9.wav" }, "gewaehlt_3.flac" },
        { "eigene fort, andere gewaehlt_", { "gewaehlt_9.wav", "favorit_1.wav" }, "gewaehlt_9.wav" },
        { "keine", { "favorit_1.wav", "gewaehlt.txt" }, "" },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        // The folder is shared by all cases, so the files of the previous one must go first.
        for (const auto& d : audioOrdner.findChildFiles (juce::File::findFiles, false))
            d.deleteFile();
        // The files are created empty. The choice is made by name, so no readable audio is needed.
        for (const auto& d : f.dateien)
            ASSERT_TRUE (audioOrdner.getChildFile (d).create());

        // Built anew for each case, because handing the layers out empties the vector.
        std::vector<kvo::preset::EbeneAudio> ebenen { ebene ("gewaehlt", 3, 330.0f) };
        ebenen[0].file = "gewaehlt_3.flac";
        k.p->presetVerwaltung().presetEbenenVerteilen (ebenen);
        k.p->presetVerwaltung().presetDateiSetzen (preset.getFullPathName());

        const auto s = k.p->presetVerwaltung().schnappschussLesen();
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->preset, preset.getFullPathName());
        const juce::String erwartet (f.erwartet);
        EXPECT_EQ (s->ebeneDatei, erwartet.isEmpty() ? juce::String() : audioOrdner.getChildFile (erwartet).getFullPathName());
        if (erwartet.isEmpty())
        {
            ASSERT_NE (s->audio, nullptr);
            // The same pointer and not just an equal sound: the snapshot shares the buffer instead
            // of copying it.
            EXPECT_EQ (s->audio, k.p->klangUebergabe().presetEbene()->audio);
            EXPECT_EQ (s->rate, 44100.0);
        }
        else
        {
            EXPECT_EQ (s->audio, nullptr);
        }
        // The checksum is present in every case, also when the snapshot names a file and carries
        // no audio.
        EXPECT_EQ (s->pruefwert, kvo::audioPruefwert (*k.p->klangUebergabe().presetEbene()->audio));
        EXPECT_EQ (s->nummer, 3);
        EXPECT_EQ (s->saat, 1003u);
        EXPECT_EQ (s->vorschlag, 4);
    }
}

// The first chosen layer becomes the preset level. A second one is not dropped but joins the
// favourites, and a layer without samples is left out altogether.
TEST (PresetSchnappschuss, VerteilenGibtEbeneFavoritenUndSpuren)
{
    KlangAufbau k;
    std::vector<kvo::preset::EbeneAudio> ebenen { ebene ("gewaehlt", 1, 110.0f), ebene ("spur", 2, 220.0f, 3),
                                                  ebene ("gewaehlt", 4, 440.0f), ebene ("favorit", 5, 550.0f) };
    ebenen.push_back (ebene ("favorit", 6, 660.0f));
    // Two channels with zero samples: the pointer is valid, so a plain null test would not be
    // enough to sort it out.
    ebenen.back().audio = std::make_shared<const juce::AudioBuffer<float>> (2, 0);
    k.p->presetVerwaltung().presetEbenenVerteilen (ebenen);

    EXPECT_TRUE (ebenen.empty());
    ASSERT_NE (k.p->klangUebergabe().presetEbene(), nullptr);
    EXPECT_EQ (k.p->klangUebergabe().presetEbene()->level, 1);
    EXPECT_TRUE (k.p->klangUebergabe().presetEbeneGespeichert());
    ASSERT_EQ (k.p->presetVerwaltung().presetFavoriten().size(), 2u);
    // The favourites keep the order of the input: level 4, the surplus chosen layer, comes before
    // level 5.
    EXPECT_EQ (k.p->presetVerwaltung().presetFavoriten()[0].level, 4);
    EXPECT_EQ (k.p->presetVerwaltung().presetFavoriten()[1].level, 5);
    ASSERT_EQ (k.p->presetVerwaltung().presetSpuren().size(), 1u);
    EXPECT_EQ (k.p->presetVerwaltung().presetSpuren()[0].track, 3);
}

TEST (PresetSchnappschuss, SpurenModusOhneAktiveSpurBehaeltDieDesPresets)
{
    KlangAufbau k;
    // Preconditions of the case: track mode is on, yet the dive has no track sounds of its own.
    // Only then do the preset's tracks have to step in.
    ASSERT_TRUE (k.p->tauchgang().spurenModus);
    ASSERT_TRUE (k.p->tauchgang().spurKlaenge().empty());
    std::vector<kvo::preset::EbeneAudio> ebenen { ebene ("spur", 7, 300.0f, 2), ebene ("spur", 8, 400.0f, 4),
                                                  ebene ("favorit", 9, 500.0f) };
    k.p->presetVerwaltung().presetEbenenVerteilen (ebenen);
    // Built explicitly so that the snapshot read next reflects the layers just handed out.
    k.p->presetVerwaltung().schnappschussBauen();

    const auto s = k.p->presetVerwaltung().schnappschussLesen();
    ASSERT_EQ (s->spuren.size(), 2u);
    EXPECT_EQ (s->spuren[0].spur, 2);
    EXPECT_EQ (s->spuren[1].spur, 4);
    EXPECT_EQ (s->spuren[1].nummer, 8);
    EXPECT_EQ (s->spuren[1].saat, 1008u);
    EXPECT_EQ (s->spuren[1].rate, 44100.0);
    ASSERT_NE (s->spuren[1].audio, nullptr);
    // Compared by content, so it is left open whether the snapshot shares the buffer.
    EXPECT_TRUE (gleicherKlang (*s->spuren[1].audio, *k.p->presetVerwaltung().presetSpuren()[1].audio));

    // A preset save stores them too, and the kept favourite while the dive has none.
    int spuren = 0, favoriten = 0;
    for (const auto& e : k.p->presetVerwaltung().zustandsEbenen())
    {
        spuren += e.role == "spur" ? 1 : 0;
        favoriten += e.role == "favorit" && e.level == 9 ? 1 : 0;
    }
    EXPECT_EQ (spuren, 2);
    EXPECT_EQ (favoriten, 1);
}

TEST (PresetAenderung, Aenderungstest)
{
    // Shifts the remembered baseline instead of the parameter, which allows differences far below
    // a parameter step. The stored values are const, so they are copied, changed and set as a new
    // vector, and the snapshot is refreshed for readers on other threads.
    const auto basisVerschieben = [] (TesselAudioProcessor& p, float um) {
        auto werte = *p.presetVerwaltung().basisWerte();
        werte[5] += um;
        p.presetVerwaltung().basisWerteSetzen (std::make_shared<const std::vector<float>> (std::move (werte)));
        p.presetVerwaltung().schnappschussAuffrischen();
    };
    // The two tiny shifts enclose the tolerance: a difference of 1e-7 is still unchanged, 1e-5 is
    // a change. Without a preset file there is nothing to differ from, so even a clear edit gives
    // false.
    const struct
    {
        const char* name;
        bool mitPreset;
        std::function<void (KlangAufbau&)> aendern;
        bool erwartet;
    } faelle[] {
        { "nichts", true, [] (KlangAufbau&) {}, false },
        { "ohne Preset-Datei", false, [] (KlangAufbau& k) { k.setze (pid::fxHall, 0.7f); }, false },
        { "Parameter", true, [] (KlangAufbau& k) { k.setze (pid::fxHall, 0.7f); }, true },
        { "1e-7 normiert", true, [&] (KlangAufbau& k) { basisVerschieben (*k.p, 1.0e-7f); }, false },
        { "1e-5 normiert", true, [&] (KlangAufbau& k) { basisVerschieben (*k.p, 1.0e-5f); }, true },
        { "nur pan einer Spur", true, [] (KlangAufbau& k) {
              // Pan alone does not count as a change, while the level of the same track in the
              // next case does.
              auto e = k.p->spuren().spurEinstellungen (2);
              e.pan = 0.5f;
              k.p->spuren().spurEinstellen (2, e);
          }, false },
        { "laut einer Spur", true, [] (KlangAufbau& k) {
              auto e = k.p->spuren().spurEinstellungen (2);
              e.laut = -3.0f;
              k.p->spuren().spurEinstellen (2, e);
          }, true },
        { "Gain der Spuren", true, [] (KlangAufbau& k) { k.p->spuren().gainSetzen (3.0f); }, true },
        { "stumm", true, [] (KlangAufbau& k) {
              k.p->zonen().zoneStummSetzen (1, true);
              k.p->spuren().zoneStummSolo (1);
          }, true },
        { "ein One-Shot mehr", true, [] (KlangAufbau& k) { k.laden (3, k.datei ("neu.wav")); }, true },
        { "eine Druck-Sicherung mehr", true, [] (KlangAufbau& k) {
              // The list is written to directly, so beiNeuemKlang has to be called by hand
              // afterwards.
              k.p->tauchgang().druckSicherungen.push_back ({});
              k.p->klangUebergabe().beiNeuemKlang();
          }, true },
        { "markiert", true, [] (KlangAufbau& k) { k.p->presetVerwaltung().markierePresetVeraendert(); }, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        KlangAufbau k;
        // Loaded before the baseline is taken, so this one-shot belongs to the unchanged state and
        // only a further one counts.
        k.laden (0, k.datei ("basis.wav"));
        if (f.mitPreset)
            k.p->presetVerwaltung().presetDateiSetzen (k.ordner.datei ("p.vorna").getFullPathName());
        // Sets the baseline. The assertion after it makes sure that a true at the end comes from
        // the edit and not from the setup.
        k.p->presetVerwaltung().parameterMerken();
        ASSERT_FALSE (k.p->presetVerwaltung().istPresetVeraendert());
        f.aendern (k);
        EXPECT_EQ (k.p->presetVerwaltung().istPresetVeraendert(), f.erwartet);
        // The host's thread answers from the published snapshot, and the saved state says the same.
        EXPECT_EQ (aufAnderemFaden (*k.p), f.erwartet);
        EXPECT_EQ (imZustand (*k.p), f.erwartet);
    }
}

TEST (FehlendeOneShots, GefundeneWerdenGeladenUndGespeichert)
{
    KlangAufbau k;
    // The match lies one folder deeper than the one searched, so the search has to descend.
    const auto suche = k.ordner.datei ("suche");
    ASSERT_TRUE (suche.getChildFile ("tief").createDirectory());
    ASSERT_TRUE (testhilfe::schreibeAudio (suche.getChildFile ("tief/zwei.wav"), testhilfe::sinus (330.0, 48000.0, 24000), 48000.0));
    // Matches the name of the third missing entry exactly but is no audio file, so it must never
    // be loaded.
    ASSERT_TRUE (suche.getChildFile ("tief/zwei.txt").create());

    auto vorher = k.p->presetVerwaltung().letzterLadeBericht();
    // The report and the list of missing samples are filled with the same three slots, because a
    // search has to shorten both.
    vorher.fehlendeOneShots = { { 2, "zwei.wav", "/alt/zwei.wav" }, { 4, "vier.wav", "/alt/vier.wav" },
                                { 5, "zwei.txt", "/alt/zwei.txt" } };
    k.p->presetVerwaltung().letzterLadeBerichtSetzen (vorher);
    // A reference and not a copy: the later checks read through it what the searches have changed
    // in the report.
    const auto& bericht = k.p->presetVerwaltung().letzterLadeBericht();
    k.p->presetVerwaltung().fehlendeSamplesSetzen ({ { 2, "user:/alt/zwei.wav", "/alt/zwei.wav", "zwei.wav" },
                                                     { 4, "user:/alt/vier.wav", "/alt/vier.wav", "vier.wav" },
                                                     { 5, "user:/alt/zwei.txt", "/alt/zwei.txt", "zwei.txt" } });
    k.p->zustandsMeldungSetzen ("Die Datei gibt es nicht: zwei.wav");
    k.p->presetVerwaltung().schnappschussBauen();

    EXPECT_EQ (k.p->presetVerwaltung().fehlendeOneShotsSuchen (suche), 1);
    const auto gefunden = suche.getChildFile ("tief/zwei.wav").getFullPathName();
    // Slot 2 of the preset is place 1 here.
    EXPECT_EQ (k.p->oneShots().anzeige()->plaetze[1].pfad, gefunden);
    EXPECT_EQ (bericht.oneShotsGeladen, 1);
    ASSERT_EQ (bericht.fehlendeOneShots.size(), 2u);
    EXPECT_EQ (bericht.fehlendeOneShots[0].slot, 4);
    EXPECT_EQ (bericht.fehlendeOneShots[1].slot, 5);
    ASSERT_EQ (k.p->presetVerwaltung().fehlendeSamples().size(), 2u);
    ASSERT_EQ (k.p->presetVerwaltung().schnappschussLesen()->fehlend.size(), 2u);
    EXPECT_EQ (k.p->presetVerwaltung().schnappschussLesen()->fehlend[0].slot, 4);
    // Something is still missing: the message stays.
    EXPECT_FALSE (k.p->zustandsMeldung().isEmpty());
    // The voices play it and the next host save names it.
    EXPECT_NE (k.p->stimmen().klangIn (1), nullptr);
    juce::MemoryBlock block;
    k.p->getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    // The attribute counts from 0 like the places, so platz1 belongs to slot 2.
    EXPECT_EQ (xml->getStringAttribute ("platz1"), gefunden);

    // The rest found elsewhere (the text file never is): once nothing but it is missing...
    ASSERT_TRUE (testhilfe::schreibeAudio (suche.getChildFile ("vier.wav"), testhilfe::sinus (440.0, 48000.0, 24000), 48000.0));
    // Only the newly written file counts. Slot 2 was settled by the first search and is not loaded
    // again.
    EXPECT_EQ (k.p->presetVerwaltung().fehlendeOneShotsSuchen (suche), 1);
    EXPECT_EQ (bericht.fehlendeOneShots.size(), 1u);
    EXPECT_FALSE (k.p->zustandsMeldung().isEmpty());
    // Takes the current report and removes the last missing entry by hand, since the text file can
    // never be found.
    vorher = bericht;
    vorher.fehlendeOneShots.clear();
    k.p->presetVerwaltung().letzterLadeBerichtSetzen (vorher);
    // Nothing is loaded this time, and yet the message goes: what decides is that the report no
    // longer lists anything missing.
    EXPECT_EQ (k.p->presetVerwaltung().fehlendeOneShotsSuchen (suche), 0);
    EXPECT_TRUE (k.p->zustandsMeldung().isEmpty());
}

TEST (FehlendeOneShots, VergessenNimmtNurDenPlatzUndDieEbeneDesPresets)
{
    KlangAufbau k;
    // Slot 3 occurs twice, so that forgetting it has to remove both entries and not just the first
    // match.
    k.p->presetVerwaltung().fehlendeSamplesSetzen ({ { 1, "a", "", "a.wav" }, { 3, "c", "", "c.wav" }, { 4, "d", "", "d.wav" }, { 3, "c2", "", "c2.wav" } });
    std::vector<kvo::preset::EbeneAudio> ebenen { ebene ("gewaehlt", 1, 110.0f) };
    k.p->presetVerwaltung().presetEbenenVerteilen (ebenen);
    // The argument is a place counted from 0, so 2 stands for slot 3.
    k.p->presetVerwaltung().fehlendesSampleVergessen (2);
    ASSERT_EQ (k.p->presetVerwaltung().fehlendeSamples().size(), 2u);
    EXPECT_EQ (k.p->presetVerwaltung().fehlendeSamples()[0].slot, 1);
    EXPECT_EQ (k.p->presetVerwaltung().fehlendeSamples()[1].slot, 4);
    // Forgetting a sample also drops the preset level, although that level has nothing to do with
    // the slot.
    EXPECT_EQ (k.p->klangUebergabe().presetEbene(), nullptr);
    EXPECT_EQ (k.p->presetVerwaltung().schnappschussLesen()->fehlend.size(), 2u);

    // A slot load forgets its slot too, as does the load of a missing one-shot's slot.
    k.laden (3, k.datei ("d.wav"));
    ASSERT_EQ (k.p->presetVerwaltung().fehlendeSamples().size(), 1u);
    EXPECT_EQ (k.p->presetVerwaltung().fehlendeSamples()[0].slot, 1);
}

TEST (PresetSchnappschuss, LadenUndMerkenNimmtDieDateiInDieBibliothek)
{
    // Declared before the rig and therefore destroyed after it, so the root outlasts the
    // processor.
    ErsatzWurzel wurzel;
    KlangAufbau k;
    juce::String meldung;
    const auto datei = k.datei ("merken.wav");
    EXPECT_TRUE (k.p->platzLadenUndMerken (datei, 1, meldung)) << meldung;
    EXPECT_EQ (k.p->oneShots().anzeige()->plaetze[1].pfad, datei.getFullPathName());
    // An index of 0 or more means that the library has an entry for the path.
    EXPECT_TRUE (k.p->bibliothek().eintragIndex (datei.getFullPathName()) >= 0);

    const auto fehlt = k.ordner.datei ("fehlt.wav");
    EXPECT_FALSE (k.p->platzLadenUndMerken (fehlt, 2, meldung));
    EXPECT_EQ (meldung, "Die Datei gibt es nicht: fehlt.wav");
    // A failed load must leave no entry behind, so the file may be added only once loading has
    // worked.
    EXPECT_FALSE (k.p->bibliothek().eintragIndex (fehlt.getFullPathName()) >= 0);
}

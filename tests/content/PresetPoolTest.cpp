// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/EbenenAudio.h"
#include "content/OneShotTesthilfe.h"
#include "content/PoolTesthilfe.h"
#include "content/PresetPool.h"

#include "Kern/Stimmen/Pufferpruefung.h"

namespace
{
using namespace kvo::preset;
using testhilfe::ebene;
using testhilfe::legePoolPreset;
using testhilfe::PoolPreset;

// Checks how a folder of presets becomes an index of audio layers, and how an index entry later
// loads its sound. The tests write presets with legePoolPreset, alter some of them on disk, and
// run poolScannen, which fills a vector of NutzerEbene. Sound is read and judged only in
// audioLaden, so a file can change between the scan and the load, and the checksum kept in the
// entry reveals it. Each scan takes this cut-off day; a preset created on the day itself counts,
// one from the day before does not.
constexpr const char* stichtag = "2026-11-10";

// Builds five track nodes with the same settings. Some values lie outside the accepted range and
// others are left out, so a scan has to limit the first and mark the second as unset.
juce::ValueTree spuren (std::initializer_list<std::pair<int, const char*>> stummSolo)
{
    juce::ValueTree s ("Spuren");
    for (int t = 0; t < 5; ++t)
    {
        juce::ValueTree spur ("Spur" + juce::String (t));
        spur.setProperty ("loop", 5, nullptr);
        spur.setProperty ("okt", -9, nullptr);
        spur.setProperty ("von", 0.25, nullptr);
        spur.setProperty ("multi", 1, nullptr);
        // The second part of a pair is the property name itself, "mute" or "solo", set on the
        // track with that zero-based number.
        for (const auto& [nr, art] : stummSolo)
            if (nr == t)
                spur.setProperty (art, 1, nullptr);
        s.appendChild (spur, nullptr);
    }
    return s;
}

// Turns an index into text such as "Tag:2", preset and level, with spaces between entries. An
// empty index gives an empty string, so "" in the table means that nothing was taken in.
juce::String beschreibe (const std::vector<NutzerEbene>& index)
{
    juce::StringArray teile;
    for (const auto& e : index)
        teile.add (e.preset + ":" + juce::String (e.level));
    return teile.joinIntoString (" ");
}

TEST (PresetPool, WasDerScanAufnimmt)
{
    const struct
    {
        const char* was;
        std::function<void (const juce::File&)> lege;
        const char* erwartet;
    } faelle[] {
        { "vor dem Stichtag",
          [] (const juce::File& o) { legePoolPreset (o, { "Alt", "2026-11-09", { ebene ("gewaehlt", 2, 1) } }); }, "" },
        { "am Stichtag",
          [] (const juce::File& o) { legePoolPreset (o, { "Tag", "2026-11-10", { ebene ("gewaehlt", 2, 1) } }); }, "Tag:2" },
        { "ohne Datum",
          [] (const juce::File& o) {
              // The date is recent enough, so only the removed attribute can keep this preset out:
              // no date does not count as new.
              const auto d = legePoolPreset (o, { "Ohne", "2026-12-01", { ebene ("gewaehlt", 2, 1) } });
              testhilfe::aenderePreset (d, [] (juce::XmlElement& x) { x.getChildByName ("Meta")->removeAttribute ("created"); });
          },
          "" },
        { "MODUS LV",
          [] (const juce::File& o) { legePoolPreset (o, { "Test MODUS LV 3", "2026-12-01", { ebene ("gewaehlt", 2, 1) } }); }, "" },
        { "ohne Audioordner",
          [] (const juce::File& o) {
              // The preset file itself stays valid; layers whose audio is gone are not indexed.
              const auto d = legePoolPreset (o, { "Stumm", "2026-12-01", { ebene ("gewaehlt", 2, 1) } });
              vornaAudioOrdner (d).deleteRecursively();
          },
          "" },
        { "kein Preset und Reste",
          [] (const juce::File& o) {
              // Broken XML and a foreign root element are passed over, and the scan still reaches
              // the valid preset beside them.
              o.getChildFile ("kaputt.vorna").replaceWithText ("<VornaPreset><Meta");
              o.getChildFile ("fremd.vorna").replaceWithText ("<Anders/>");
              const auto d = legePoolPreset (o, { "Echt", "2026-12-01", { ebene ("gewaehlt", 2, 1) } });
              // A temporary file of an unfinished save is not a preset.
              d.copyFileTo (o.getChildFile ("Echt.vorna.tmp-1234abcd"));
          },
          "Echt:2" },
        { "eine Audio in zwei Presets",
          [] (const juce::File& o) {
              legePoolPreset (o, { "A", "2026-12-01", { ebene ("gewaehlt", 2, 1) } });
              // Seed 1 gives the same samples as in preset A, so this layer is a duplicate
              // although role and level differ. Only seed 2 adds an entry, which also shows that
              // subfolders are scanned.
              legePoolPreset (o.getChildFile ("unter"), { "B", "2026-12-01", { ebene ("favorit", 3, 1), ebene ("favorit", 4, 2) } });
          },
          "" /* checked below: three layers, two audios */ },
        { "Stufe 0",
          [] (const juce::File& o) { legePoolPreset (o, { "Null", "2026-12-01", { ebene ("gewaehlt", 0, 1), ebene ("favorit", 1, 2) } }); },
          "Null:1" },
        { "stumme Spur",
          [] (const juce::File& o) {
              // The chosen layer and track 1 share seed 7 and so the same sound. Muting track 1
              // drops both, and only level 6 on track 2 remains.
              PoolPreset p { "Mute", "2026-12-01", { ebene ("gewaehlt", 5, 7), ebene ("spur", 5, 7, 1), ebene ("spur", 6, 8, 2) } };
              p.spuren = spuren ({ { 1, "mute" } });
              legePoolPreset (o, p);
          },
          "Mute:6" },
        { "Solo",
          [] (const juce::File& o) {
              // No track is muted here; the solo on track 2 alone excludes tracks 0 and 4.
              PoolPreset p { "Solo", "2026-12-01", { ebene ("spur", 5, 7, 0), ebene ("spur", 6, 8, 2), ebene ("spur", 7, 9, 4) } };
              p.spuren = spuren ({ { 2, "solo" } });
              legePoolPreset (o, p);
          },
          "Solo:6" },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.was);
        testhilfe::TempOrdner temp;
        fall.lege (temp.ordner);
        std::vector<NutzerEbene> index;
        poolScannen (index, temp.ordner, stichtag);
        // Checked by count and distinct checksums, since either preset may supply the shared
        // sound. The table's text is not used for this row.
        if (juce::String (fall.was) == "eine Audio in zwei Presets")
        {
            ASSERT_EQ (index.size(), 2u) << beschreibe (index);
            EXPECT_NE (index[0].checksum, index[1].checksum);
        }
        else
            EXPECT_EQ (beschreibe (index), fall.erwartet);
    }
    std::vector<NutzerEbene> index;
    poolScannen (index, juce::File ("/gibt/es/nicht"), stichtag);
    EXPECT_TRUE (index.empty());
}

TEST (PresetPool, EintragTraegtSpurRezeptUndMasse)
{
    testhilfe::TempOrdner temp;
    juce::ValueTree motor ("Rekursion");
    juce::ValueTree rezepte ("Rezepte");
    // Writes one recipe node. Its track number starts at 1, so number 1 belongs to track 0 in the
    // index.
    const auto r = [&] (int spur, int ebeneNr, const char* modus, const char* bauform, std::initializer_list<std::pair<const char*, int>> mehr) {
        juce::ValueTree e ("R");
        e.setProperty ("spur", spur, nullptr);
        e.setProperty ("ebene", ebeneNr, nullptr);
        e.setProperty ("modus", modus, nullptr);
        e.setProperty ("bauform", bauform, nullptr);
        for (const auto& [name, wert] : mehr)
            e.setProperty (name, wert, nullptr);
        e.appendChild (juce::ValueTree ("Teil"), nullptr);
        rezepte.appendChild (e, nullptr);
    };
    // Without explicit numbers the parts come from the text: "SOLO+CHOR" gives 0 and 1, "FLAECHE"
    // gives 4 and -1 for no second part.
    r (1, 2, "AMBIENT", "SOLO+CHOR", {});
    r (2, 2, "WEIRD", "FLAECHE", {});
    // Explicit numbers apply here, and bfTeile says how many of them count. Two parts give 3 and
    // 5; in the next recipe one part gives 6, and the 5 is ignored, leaving -1.
    r (3, 2, "GLITCH", "egal", { { "bfArt0", 3 }, { "bfTeile", 2 }, { "bfArt1", 5 } });
    r (4, 2, "RANDOM", "egal", { { "bfArt0", 6 }, { "bfTeile", 1 }, { "bfArt1", 5 } });
    r (5, 0, "BODY", "SOLO", {}); // level 0 does not count
    juce::ValueTree verlauf ("Verlauf");
    verlauf.appendChild (rezepte, nullptr); // found below, depth first
    motor.appendChild (verlauf, nullptr);

    PoolPreset p { "Voll", "2026-12-01", {} };
    // Tracks 0 to 4 get levels 3 to 7 and seeds 20 to 24, so each layer has its own sound and none
    // is merged as a duplicate.
    for (int t = 0; t < 5; ++t)
        p.ebenen.push_back (ebene ("spur", 3 + t, 20u + (std::uint32_t) t, t));
    p.ebenen.push_back (ebene ("gewaehlt", 9, 99));
    p.spuren = spuren ({});
    // Without its node, track 4 loses the link: its entry reports track -1 and no track settings,
    // like the chosen layer.
    p.spuren.removeChild (p.spuren.getChildWithName ("Spur4"), nullptr);
    p.motor = motor;
    // The fraction is cut off, not rounded: every entry must report 3.
    p.modus = 3.7f;
    legePoolPreset (temp.ordner, p);

    std::vector<NutzerEbene> index;
    poolScannen (index, temp.ordner, stichtag);
    ASSERT_EQ (index.size(), 6u) << beschreibe (index);
    const struct
    {
        int track, rezeptModus, bfArt0, bfArt1;
        bool hatSpur;
    } soll[] {
        { 0, 1, 0, 1, true }, { 1, 4, 4, -1, true }, { 2, 2, 3, 5, true }, { 3, -1, 6, -1, true }, { -1, -1, -1, -1, false },
        { -1, -1, -1, -1, false },
    };
    // The index keeps the order of the layers in the preset, which lets entry i be compared with
    // layer i.
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        const auto& e = index[i];
        EXPECT_EQ (e.track, soll[i].track);
        EXPECT_EQ (e.hatSpur, soll[i].hatSpur);
        EXPECT_EQ (e.rezeptModus, soll[i].rezeptModus);
        EXPECT_EQ (e.bfArt0, soll[i].bfArt0);
        EXPECT_EQ (e.bfArt1, soll[i].bfArt1);
        EXPECT_EQ (e.modus, 3);
        EXPECT_EQ (e.preset, "Voll");
        EXPECT_EQ (e.rate, 48000.0);
        EXPECT_EQ (e.checksum, kvo::audioPruefwert (*p.ebenen[i].audio));
        EXPECT_EQ (e.saat, p.ebenen[i].seed);
        EXPECT_EQ (e.level, p.ebenen[i].level);
        EXPECT_EQ (e.vorschlag, p.ebenen[i].proposal);
        EXPECT_GE (e.mhell, 0.0f);
        EXPECT_GE (e.mcrest, 1.0f);
        EXPECT_TRUE (e.datei.existsAsFile());
        EXPECT_FALSE (e.markiert);
        if (e.hatSpur)
        {
            // The stored 5 is limited to 1 and the octave from -9 to -3. The two values never
            // written, bis and rueck, read as -1.
            EXPECT_EQ (e.loop, 1);
            EXPECT_EQ (e.okt, -3);
            EXPECT_FLOAT_EQ (e.von, 0.25f);
            EXPECT_EQ (e.bis, -1.0f);
            EXPECT_EQ (e.rueck, -1);
            EXPECT_EQ (e.multi, 1);
        }
    }
    EXPECT_EQ (index[1].bauform, "FLAECHE");
}

TEST (PresetPool, ScanEndetBei5000)
{
    testhilfe::TempOrdner temp;
    const auto datei = legePoolPreset (temp.ordner, { "Viel", "2026-12-01", { ebene ("gewaehlt", 1, 1) } });
    testhilfe::aenderePreset (datei, [] (juce::XmlElement& x) {
        auto* ebenen = x.getChildByName ("Ebenen");
        const auto muster = *ebenen->getFirstChildElement();
        // The original and 5002 copies make 5003 layers, three more than the index takes.
        for (int i = 2; i <= 5003; ++i)
        {
            auto* e = new juce::XmlElement (muster);
            // Each copy needs its own checksum, or it would be merged as a duplicate. All of them
            // name the one audio file, so no further files are needed.
            e->setAttribute ("checksum", juce::String::toHexString (i));
            // The parent element takes ownership of the new child and deletes it.
            ebenen->addChildElement (e);
        }
    });
    std::vector<NutzerEbene> index;
    poolScannen (index, temp.ordner, stichtag);
    EXPECT_EQ (index.size(), 5000u);
}

TEST (PresetPool, AudioLaden)
{
    testhilfe::TempOrdner temp;
    auto still = ebene ("favorit", 3, 2);
    // Works on a copy, because the layer holds its buffer as shared and const.
    juce::AudioBuffer<float> stille (*still.audio);
    stille.clear();
    // clear() marks the buffer as cleared; writing a sample, even a zero, removes that mark while
    // the content stays silent.
    stille.setSample (0, 0, 0.0f);
    still.audio = testhilfe::ton (std::move (stille));
    const auto datei = legePoolPreset (temp.ordner, { "Laden", "2026-12-01", { ebene ("gewaehlt", 2, 1), still, ebene ("favorit", 4, 3) } });
    std::vector<NutzerEbene> index;
    poolScannen (index, temp.ordner, stichtag);
    // The silent layer is indexed like the others; it is refused only when loaded.
    ASSERT_EQ (index.size(), 3u);

    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double rate = 0.0;
    juce::String meldung;
    ASSERT_TRUE (index[0].audioLaden (audio, rate, meldung)) << meldung;
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (kvo::audioPruefwert (*audio), index[0].checksum);

    EXPECT_FALSE (index[1].audioLaden (audio, rate, meldung));
    EXPECT_EQ (meldung, "Klangpruefung: still, Gleichspannung oder nicht endlich");

    // Another file under the name: changed; without a key it is taken as it is.
    index[0].datei.copyFileTo (index[2].datei.withFileExtension ("neu"));
    index[2].datei.deleteFile();
    // The path of entry 2 now holds readable sound from entry 0, so nothing but the checksum can
    // tell them apart.
    index[2].datei.getSiblingFile (index[2].datei.getFileNameWithoutExtension() + ".neu").moveFileTo (index[2].datei);
    EXPECT_FALSE (index[2].audioLaden (audio, rate, meldung));
    EXPECT_EQ (meldung, "Pruefwert anders - Datei geaendert");
    auto ohneSchluessel = index[2];
    // Zero stands for no checksum, which skips the comparison; the foreign sound then loads.
    ohneSchluessel.checksum = 0;
    EXPECT_TRUE (ohneSchluessel.audioLaden (audio, rate, meldung)) << meldung;
    EXPECT_EQ (kvo::audioPruefwert (*audio), index[0].checksum);

    // Comes last because the steps above still need this file as a source.
    index[0].datei.replaceWithText ("weg");
    EXPECT_FALSE (index[0].audioLaden (audio, rate, meldung));
    EXPECT_EQ (meldung, "Cannot read " + index[0].datei.getFileName());
}
} // namespace

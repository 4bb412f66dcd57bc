// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "content/PresetZustand.h"
#include "content/ProjektEbenen.h"
#include "support/Testsignale.h"

#include <sys/stat.h>

namespace
{
using kvo::preset::PresetSchnappschuss;
using kvo::preset::zustandsKnotenBauen;
using kvo::preset::zustandsKnotenLesen;

// Checks how preset state is written into a VORNA_PRESET node of a project and restored from it,
// together with the level files the node names. Nodes are built by hand or by zustandsKnotenBauen,
// usually sent through XML text, and read by zustandsKnotenLesen. Sound is not in the node: it
// carries a path and a checksum, and the reader accepts a file only if both hold up. The tests
// therefore write real FLAC files into a TempOrdner, whose destructor deletes the folder, so it
// has to outlive each read.
struct TempOrdner
{
    TempOrdner() { ordner.createDirectory(); }
    ~TempOrdner() { ordner.deleteRecursively(); }
    const juce::File ordner = juce::File::createTempFile ("_zustand");
};

// Noise is put on the 24-bit grid before it is shared. FLAC then returns exactly these samples,
// and the checksum of the decoded file equals the one taken in memory.
kvo::preset::Ton ton (std::uint64_t saat, int laenge = 4800)
{
    auto b = testhilfe::rauschen (saat, laenge, 0.4f);
    kvo::aufVierundzwanzigBit (b);
    return std::make_shared<const juce::AudioBuffer<float>> (std::move (b));
}

// Widening to 64 bits keeps large values positive: 0xfedcba98 becomes "fedcba98".
juce::String hex (std::uint32_t w) { return juce::String::toHexString ((juce::int64) w); }

// A level file and the node attributes that name it.
juce::ValueTree mitDatei (juce::ValueTree v, const juce::File& datei, const juce::AudioBuffer<float>& audio,
                          const char* pfadId = "datei")
{
    juce::String meldung;
    // The file is written before the node is complete, and the checksum below is taken from the
    // buffer in memory. A match on reading thus covers encoding and decoding as well.
    EXPECT_TRUE (kvo::preset::schreibeFlac (datei, audio, 48000.0, meldung)) << meldung;
    // The property differs by place: "ebeneDatei" on the main node, "datei" on FAVORIT and SPUR
    // children.
    v.setProperty (pfadId, datei.getFullPathName(), nullptr);
    v.setProperty ("pruefwert", hex (kvo::audioPruefwert (audio)), nullptr);
    v.setProperty ("nummer", 7, nullptr);
    // The largest 32-bit value, kept as text because it does not fit a signed int.
    v.setProperty ("saat", "4294967295", nullptr);
    v.setProperty ("vorschlag", 2, nullptr);
    return v;
}

// The reader expects the project's root and looks for the node among its children, so a bare node
// has to be wrapped.
juce::ValueTree zustandMit (const juce::ValueTree& knoten)
{
    juce::ValueTree zustand ("TESSEL");
    zustand.appendChild (knoten, nullptr);
    return zustand;
}

// Every value of the node as text, as a host's XML brings it back.
juce::ValueTree ueberXml (const juce::ValueTree& zustand)
{
    // A tree read from XML holds strings only, so the reader has to parse numbers such as "31" and
    // cannot rely on the types set in the test.
    const auto xml = zustand.createXml();
    return juce::ValueTree::fromXml (*juce::parseXML (xml->toString()));
}

kvo::preset::ZustandsLesung lesen (const juce::ValueTree& knoten)
{
    // The empty function means that no slot is reported as filled.
    return zustandsKnotenLesen (ueberXml (zustandMit (knoten)), {});
}

// Each row sets one property and checks all three results, so a value must not disturb the
// defaults of the others. Loudness is kept between -60 and 0 dB, with 0 for text that is no finite
// number. A negative width becomes 0, and one too large for an int becomes 2147483647.
TEST (PresetZustand, KnotenWerteTabelle)
{
    const struct
    {
        const char* name;
        juce::var wert;
        // One entry per bit, lowest first: 18 is 2 + 16 and sets entries 1 and 4. An empty list in
        // a row means all locks are off.
        int schloss[5];
        float laut;
        int breite;
    } faelle[] = {
        { "schloss", 31, { 1, 1, 1, 0, 1 }, 0.0f, 0 }, // the mix lock never comes back on
        { "schloss", 8, { 0, 0, 0, 0, 0 }, 0.0f, 0 },
        { "schloss", 18, { 0, 1, 0, 0, 1 }, 0.0f, 0 },
        { "gesamtLautDb", 6.0, {}, 0.0f, 0 },
        { "gesamtLautDb", -90.0, {}, -60.0f, 0 },
        { "gesamtLautDb", -12.5, {}, -12.5f, 0 },
        { "gesamtLautDb", "nan", {}, 0.0f, 0 },
        { "gesamtLautDb", "1e99999", {}, 0.0f, 0 },
        { "fensterBreite", 1234, {}, 0.0f, 1234 },
        { "fensterBreite", -50, {}, 0.0f, 0 },
        { "fensterBreite", "99999999999999999999", {}, 0.0f, 2147483647 },
        { "kein", 0, {}, 0.0f, 0 },
    };
    for (const auto& f : faelle)
    {
        juce::ValueTree knoten ("VORNA_PRESET");
        knoten.setProperty (f.name, f.wert, nullptr);
        const auto l = lesen (knoten);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (l.schloss[(std::size_t) i], f.schloss[i] != 0) << f.name << " " << f.wert.toString().toStdString() << " bit " << i;
        EXPECT_EQ (l.gesamtLautDb, f.laut) << f.name << " " << f.wert.toString().toStdString();
        EXPECT_EQ (l.fensterBreite, f.breite) << f.name << " " << f.wert.toString().toStdString();
    }
}

// A level is restored only from an absolute path to a regular audio file whose sound matches the
// checksum. Changed or unusable content gives one message; a deleted file or a relative path gives
// no level and no message.
TEST (PresetZustand, EbenenDateienUndIhreMeldungen)
{
    TempOrdner t;
    const auto audio = ton (1);
    const auto gewaehlt = t.ordner.getChildFile ("gewaehlt.flac");
    const juce::String geaendert = "is missing or was changed";
    const juce::String verloren = "could not be stored";

    struct Fall
    {
        const char* name;
        // A function and not a finished node, so that each row prepares its files only when its
        // turn comes.
        std::function<juce::ValueTree()> knoten;
        bool ebene;
        juce::String meldung;
    };
    const Fall faelle[] = {
        { "unveraendert", [&] { return mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei"); }, true, {} },
        { "bearbeitet",
          [&] {
              auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
              juce::String m;
              // Replaces the file with other valid audio after the node was made, so only the
              // checksum shows the change.
              EXPECT_TRUE (kvo::preset::schreibeFlac (gewaehlt, *ton (2), 48000.0, m));
              return k;
          },
          false, geaendert },
        { "geloescht",
          [&] {
              auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
              gewaehlt.deleteFile();
              return k;
          },
          false, {} },
        { "still",
          [&] {
              // Here the checksum matches, since it was taken from the silence itself; the level
              // is refused because it has no sound.
              return mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, testhilfe::stille (4800), "ebeneDatei");
          },
          false, geaendert },
        { "relativ",
          [&] {
              auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
              // The file exists and the path is right from the current folder, so the refusal
              // comes from the path being relative.
              k.setProperty ("ebeneDatei", gewaehlt.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()), nullptr);
              return k;
          },
          false, {} },
        { "keinAudio",
          [&] {
              auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
              const auto text = t.ordner.getChildFile ("ebene.txt");
              // The bytes are still valid FLAC with the right checksum; only the .txt name
              // differs.
              gewaehlt.copyFileTo (text);
              k.setProperty ("ebeneDatei", text.getFullPathName(), nullptr);
              return k;
          },
          false, geaendert },
        { "pipe",
          [&] {
              auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
              const auto pipe = t.ordner.getChildFile ("pipe.wav");
              // Opening a named pipe for reading waits until someone writes to it. The reader has
              // to reject it before opening, or the test would hang here.
              EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
              k.setProperty ("ebeneDatei", pipe.getFullPathName(), nullptr);
              return k;
          },
          false, geaendert },
        { "fehltOhneDatei",
          [&] {
              juce::ValueTree k ("VORNA_PRESET");
              k.setProperty ("ebeneFehlt", 4, nullptr);
              return k;
          },
          false, verloren },
        { "fehltMitDatei",
          [&] {
              auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
              // A file that can be read outweighs the note that the level is missing, so the level
              // returns without a message.
              k.setProperty ("ebeneFehlt", 4, nullptr);
              return k;
          },
          true, {} },
    };
    for (const auto& f : faelle)
    {
        const auto l = lesen (f.knoten());
        EXPECT_EQ (l.gewaehlt != nullptr, f.ebene) << f.name;
        if (f.meldung.isEmpty())
            EXPECT_TRUE (l.meldungen.isEmpty()) << f.name << ": " << l.meldungen.joinIntoString ("|");
        else
        {
            ASSERT_EQ (l.meldungen.size(), 1) << f.name;
            EXPECT_TRUE (l.meldungen[0].contains (f.meldung)) << f.name << ": " << l.meldungen[0];
        }
        // The rows share this path, so the file is removed to keep one row's content out of the
        // next.
        gewaehlt.deleteFile();
    }

    auto k = mitDatei (juce::ValueTree ("VORNA_PRESET"), gewaehlt, *audio, "ebeneDatei");
    const auto l = lesen (k);
    ASSERT_NE (l.gewaehlt, nullptr);
    EXPECT_EQ (l.gewaehlt->role, "gewaehlt");
    EXPECT_EQ (l.gewaehlt->level, 7);
    // The text "4294967295" has to be parsed as unsigned to arrive with all 32 bits set.
    EXPECT_EQ (l.gewaehlt->seed, 0xffffffffu);
    EXPECT_EQ (l.gewaehlt->proposal, 2);
    EXPECT_EQ (kvo::audioPruefwert (*l.gewaehlt->audio), kvo::audioPruefwert (*audio));

    juce::ValueTree fehlt ("VORNA_PRESET");
    fehlt.setProperty ("ebeneFehlt", 4, nullptr);
    EXPECT_EQ (lesen (fehlt).meldungen[0], "The level of this project (4) could not be stored when it was saved - playing "
                                           "the level computed from the one-shots.");
}

TEST (PresetZustand, SpurenFavoritenUndFehlendeOneShots)
{
    TempOrdner t;
    juce::ValueTree knoten ("VORNA_PRESET");
    int n = 0;
    // Tracks 5 and -1 and an absent track number are dropped; only track 2 stays. A favourite
    // needs no track number.
    for (const auto& [typ, spur] : std::vector<std::pair<const char*, juce::var>> {
             { "SPUR", 5 }, { "SPUR", -1 }, { "SPUR", juce::var() }, { "SPUR", 2 }, { "FAVORIT", juce::var() } })
    {
        // The counter gives every entry its own file and its own seed, so no two share a sound.
        auto kind = mitDatei (juce::ValueTree (typ), t.ordner.getChildFile ("e" + juce::String (n) + ".flac"), *ton ((std::uint64_t) (10 + n)));
        if (! spur.isVoid())
            kind.setProperty ("spur", spur, nullptr);
        knoten.appendChild (kind, nullptr);
        ++n;
    }
    // Places count from 1 here. 0 and 6 lie outside the five slots and are dropped, which leaves 1
    // and 3.
    for (int platz : { 0, 1, 3, 6 })
    {
        juce::ValueTree f ("FEHLT");
        f.setProperty ("platz", platz, nullptr);
        f.setProperty ("name", "shot" + juce::String (platz) + ".wav", nullptr);
        knoten.appendChild (f, nullptr);
    }
    // Slot 2 (index 2, "platz" 3) already holds audio: that one-shot is no longer missing.
    const auto l = zustandsKnotenLesen (ueberXml (zustandMit (knoten)), [] (int i) { return i == 2; });
    ASSERT_EQ (l.spuren.size(), 1u);
    EXPECT_EQ (l.spuren[0].track, 2);
    EXPECT_EQ (l.spuren[0].role, "spur");
    ASSERT_EQ (l.favoriten.size(), 1u);
    EXPECT_EQ (l.favoriten[0].role, "favorit");
    ASSERT_EQ (l.fehlend.size(), 1u);
    // The result keeps the place as stored, counted from 1, whereas the function passed to the
    // reader gets an index counted from 0.
    EXPECT_EQ (l.fehlend[0].slot, 1);
    EXPECT_EQ (l.fehlend[0].name, "shot1.wav");
    // Dropped tracks and places are passed over silently.
    EXPECT_TRUE (l.meldungen.isEmpty());
}

TEST (PresetZustand, SchnappschussHinUndZurueck)
{
    TempOrdner t;
    auto bild = std::make_shared<PresetSchnappschuss>();
    const auto preset = t.ordner.getChildFile ("Nacht.vorna");
    ASSERT_TRUE (preset.replaceWithText ("<VORNA/>"));
    bild->preset = preset.getFullPathName();
    bild->audio = ton (3);
    bild->rate = 44100.0;
    bild->nummer = 12;
    // Above the range of a signed int, so it shows whether the seed is written as unsigned: the
    // node must hold "4275878552".
    bild->saat = 0xfedcba98u;
    bild->vorschlag = 3;
    // The values are sound, rate, track, level, seed and proposal; -1 means no track.
    bild->favoriten.push_back ({ ton (4), 48000.0, -1, 5, 55u, 1 });
    bild->favoriten.push_back ({ nullptr, 48000.0, -1, 6, 66u, 1 }); // no sound: left out
    bild->spuren.push_back ({ ton (5), 48000.0, 3, 9, 99u, 0 });
    bild->motor = juce::ValueTree ("Rekursion");
    bild->motor.setProperty ("kobbelSaat", 17, nullptr);
    bild->fehlend.push_back ({ 2, "user:a.wav", "/weg/a.wav", "a.wav" });
    // Sets bits 0, 2 and 3. Bit 3 is written but not restored, so only locks 0 and 2 are on after
    // reading.
    bild->schloss = 1 | 4 | 8;

    // The writer calls this for each sound it has to store. It returns the path of the stored file
    // and passes the checksum back through p.
    const auto ablage = [&t] (const juce::AudioBuffer<float>& a, double r, std::uint32_t& p)
    { return kvo::preset::projektEbeneSpeichern (t.ordner.getChildFile ("Projekt"), a, r, p); };
    juce::ValueTree zustand ("TESSEL");
    zustand.appendChild (juce::ValueTree ("VORNA_PRESET"), nullptr); // an old node goes
    zustand.appendChild (juce::ValueTree ("Spuren"), nullptr);
    // Replaces the old node instead of adding a second one. The new node goes to the end, so
    // Spuren moves to index 0 and the count stays at two.
    kvo::preset::zustandsKnotenSetzen (zustand, zustandsKnotenBauen (bild.get(), 900, -6.5, ablage));
    ASSERT_EQ (zustand.getNumChildren(), 2);
    const auto knoten = zustand.getChild (1);
    ASSERT_TRUE (knoten.hasType ("VORNA_PRESET"));
    EXPECT_EQ (knoten["pruefwert"].toString(), hex (kvo::audioPruefwert (*bild->audio)));
    EXPECT_EQ (knoten["saat"].toString(), "4275878552");
    // One favourite, not two: the entry without sound leaves no child behind.
    EXPECT_EQ (knoten.getNumChildren(), 4); // FAVORIT, SPUR, Rekursion, FEHLT
    EXPECT_EQ (knoten.getChild (0).getType().toString(), "FAVORIT");
    EXPECT_EQ (knoten.getChild (3).getType().toString(), "FEHLT");

    // The motor tree and the missing one-shot also travel through XML, so they are compared here
    // after parsing.
    const auto l = zustandsKnotenLesen (ueberXml (zustand), {});
    EXPECT_EQ (l.preset, preset.getFullPathName());
    ASSERT_NE (l.gewaehlt, nullptr);
    EXPECT_FALSE (l.imPresetOrdner); // a project level file, not the preset's own
    EXPECT_EQ (l.gewaehlt->level, 12);
    EXPECT_EQ (l.gewaehlt->seed, 0xfedcba98u);
    EXPECT_EQ (l.gewaehlt->proposal, 3);
    EXPECT_EQ (l.gewaehlt->rate, 44100.0);
    EXPECT_EQ (kvo::audioPruefwert (*l.gewaehlt->audio), kvo::audioPruefwert (*bild->audio));
    ASSERT_EQ (l.favoriten.size(), 1u);
    EXPECT_EQ (l.favoriten[0].level, 5);
    EXPECT_EQ (l.favoriten[0].seed, 55u);
    ASSERT_EQ (l.spuren.size(), 1u);
    EXPECT_EQ (l.spuren[0].track, 3);
    EXPECT_EQ (l.spuren[0].level, 9);
    ASSERT_EQ (l.fehlend.size(), 1u);
    EXPECT_EQ (l.fehlend[0].abs, "/weg/a.wav");
    EXPECT_EQ (l.fehlend[0].ref, "user:a.wav");
    EXPECT_EQ (l.fensterBreite, 900);
    EXPECT_EQ (l.gesamtLautDb, -6.5f);
    EXPECT_TRUE (l.schloss[0] && ! l.schloss[1] && l.schloss[2] && ! l.schloss[3] && ! l.schloss[4]);
    EXPECT_EQ ((int) l.motor["kobbelSaat"], 17);
    EXPECT_TRUE (l.meldungen.isEmpty());

    // The preset's own level by name: the writer stores the name and the stored checksum as given.
    const auto eigene = kvo::preset::vornaAudioOrdner (preset).getChildFile ("gewaehlt_E012.flac");
    ASSERT_TRUE (eigene.getParentDirectory().createDirectory());
    juce::String m;
    ASSERT_TRUE (kvo::preset::schreibeFlac (eigene, *bild->audio, 44100.0, m));
    // With path and checksum set, the writer names this file and does not store the chosen level
    // again, although the snapshot still holds its sound.
    bild->ebeneDatei = eigene.getFullPathName();
    bild->pruefwert = kvo::audioPruefwert (*bild->audio);
    int abgelegt = 0;
    // Wraps the storing function to count its calls, so the test can tell a reused file from a
    // newly stored one.
    const auto zaehlend = [&] (const juce::AudioBuffer<float>& a, double r, std::uint32_t& p)
    {
        ++abgelegt;
        return ablage (a, r, p);
    };
    // A width of 0 means unknown and is left out of the node.
    const auto eigener = zustandMit (zustandsKnotenBauen (bild.get(), 0, 0.0, zaehlend));
    EXPECT_EQ (abgelegt, 2); // the favourite and the track, not the chosen level
    EXPECT_FALSE (eigener.getChild (0).hasProperty ("fensterBreite"));
    const auto l2 = zustandsKnotenLesen (ueberXml (eigener), {});
    ASSERT_NE (l2.gewaehlt, nullptr);
    EXPECT_TRUE (l2.imPresetOrdner);
}

// When storing fails, the node notes the number of the chosen level as missing and leaves out the
// favourite and the track. The locks and the loudness are still written.
TEST (PresetZustand, AblageScheitertOhneDassDerRestVerlorenGeht)
{
    PresetSchnappschuss bild;
    bild.audio = ton (6);
    bild.nummer = 4;
    bild.favoriten.push_back ({ ton (7), 48000.0, -1, 5, 1u, 0 });
    bild.spuren.push_back ({ ton (8), 48000.0, 1, 6, 1u, 0 });
    bild.schloss = 2;
    const auto knoten = zustandsKnotenBauen (&bild, 0, -3.0, [] (const juce::AudioBuffer<float>&, double, std::uint32_t& p)
                                             {
                                                 p = 1;
                                                 // The empty path signals the failure. The checksum
                                                 // set just before it must not lead to an entry
                                                 // without a file.
                                                 return juce::String();
                                             });
    EXPECT_FALSE (knoten.hasProperty ("ebeneDatei"));
    EXPECT_EQ ((int) knoten["ebeneFehlt"], 4);
    EXPECT_EQ (knoten.getNumChildren(), 0);
    EXPECT_EQ ((int) knoten["schloss"], 2);
    EXPECT_EQ ((double) knoten["gesamtLautDb"], -3.0);

    // Without a snapshot the node is there and empty.
    const auto leer = zustandsKnotenBauen (nullptr, 500, -3.0, {});
    EXPECT_TRUE (leer.hasType ("VORNA_PRESET"));
    EXPECT_EQ (leer.getNumProperties(), 0);
    EXPECT_EQ (leer.getNumChildren(), 0);
    // No node at all: nothing is restored.
    const auto nichts = zustandsKnotenLesen (juce::ValueTree ("TESSEL"), {});
    EXPECT_TRUE (nichts.preset.isEmpty() && nichts.gewaehlt == nullptr && nichts.meldungen.isEmpty());
    EXPECT_FALSE (nichts.motor.isValid());
}

// A path that is not absolute gives an empty juce::File. "~" is not expanded to the home folder,
// and nothing is resolved against the current folder.
TEST (PresetZustand, NurAbsolutePfade)
{
    const struct
    {
        const char* text;
        bool gilt;
    } faelle[] = { { "/tmp/a.wav", true }, { "~/a.wav", false }, { "a.wav", false }, { "../a.wav", false }, { "", false } };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::preset::absoluterPfad (f.text) != juce::File(), f.gilt) << f.text;
}
} // namespace

// Stands after the unnamed namespace and can still use its helpers, since they are visible
// throughout this translation unit.
TEST (PresetZustand, EintraegeEinerDateiTeilenIhrenKlang)
{
    // The chosen level, a favourite and a track level named by one project file: one decoded copy.
    TempOrdner t;
    const auto audio = ton (33);
    const auto datei = t.ordner.getChildFile ("Ebene_gleich.flac");
    // Each mitDatei call writes the same samples to the same path, so all three entries agree in
    // path and checksum.
    auto knoten = mitDatei (juce::ValueTree ("VORNA_PRESET"), datei, *audio, "ebeneDatei");
    knoten.appendChild (mitDatei (juce::ValueTree ("FAVORIT"), datei, *audio), nullptr);
    auto spur = mitDatei (juce::ValueTree ("SPUR"), datei, *audio);
    spur.setProperty ("spur", 1, nullptr);
    knoten.appendChild (spur, nullptr);
    const auto l = lesen (knoten);
    ASSERT_NE (l.gewaehlt, nullptr);
    ASSERT_EQ (l.favoriten.size(), 1u);
    ASSERT_EQ (l.spuren.size(), 1u);
    ASSERT_NE (l.gewaehlt->audio, nullptr);
    // Compares the shared pointers, not the samples: two separately decoded copies with equal
    // content would fail here.
    EXPECT_EQ (l.favoriten[0].audio, l.gewaehlt->audio);
    EXPECT_EQ (l.spuren[0].audio, l.gewaehlt->audio);
    // Sharing must not cost correctness, so the common buffer is also compared with the sound that
    // was written.
    EXPECT_EQ (kvo::audioPruefwert (*l.gewaehlt->audio), kvo::audioPruefwert (*audio));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/OneShotPlaetze.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "tests/content/OneShotTesthilfe.h"
#include "support/Testsignale.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using kvo::OneShotPlaetze;

// Writes small audio files to a temporary folder, loads them into the slots and compares raw
// audio, prepared audio, error text, cache and snapshot with exact expectations. Tests using this
// fixture each get a fresh set of slots, so no sound or cache entry carries over. Data runs from a
// file through laden into a slot's roh and bereit buffers, then into the joined sound from
// ersterKlang and the snapshot from anzeige. The tests without the fixture need no files and work
// directly on the cache, the start values and the shortening function.
class OneShotPlaetzeTest : public testing::Test
{
protected:
    // Registers the readers before each test body; a manager without any makes laden fail with
    // "Kein Leser" unless the cache has the file.
    void SetUp() override { formate.registerBasicFormats(); }

    // A failed write is reported with EXPECT because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns a file.
    juce::File schreibe (const juce::String& name, const juce::AudioBuffer<float>& b, double rate = 48000.0, int bits = 24)
    {
        auto d = temp.datei (name);
        EXPECT_TRUE (testhilfe::schreibeAudio (d, b, rate, bits)) << name;
        return d;
    }

    juce::File schreibeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto d = temp.datei (name);
        EXPECT_TRUE (d.replaceWithData (bytes.getData(), bytes.getSize()));
        return d;
    }

    // Declared first and so destroyed last, after the slots and the format manager.
    testhilfe::TempOrdner temp;
    juce::AudioFormatManager formate;
    OneShotPlaetze plaetze;
};

using testhilfe::wavKopf;

// Each faulty load must return false, set exactly the listed text and leave slot 0 with the sound
// loaded beforehand.
TEST_F (OneShotPlaetzeTest, FehlerTexteUndDerPlatzBehaeltSeinenKlang)
{
    const auto gut = schreibe ("gut.wav", testhilfe::sinus (440.0, 48000.0, 24000));
    juce::String fehler;
    ASSERT_TRUE (plaetze.laden (0, gut, formate, fehler, true)) << fehler;
    // Kept as a copy, so it can be compared after every failed load.
    const auto pruefwertVorher = plaetze.anzeige()->pruefwert;

    // The two damaged signals differ in kind: one holds NaN, the other 3.0e38, which is still a
    // finite float and so needs a magnitude check. Both are written with 32 bits, as integer
    // samples could hold neither.
    auto nan = testhilfe::sinus (440.0, 48000.0, 24000);
    nan.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    auto riesig = testhilfe::sinus (440.0, 48000.0, 24000);
    riesig.setSample (0, 1000, 3.0e38f);
    // The file ends right after the "fmt " tag, before any format data. The length 16 is given
    // explicitly because the text contains zero bytes.
    juce::MemoryBlock halberKopf ("RIFF\x10\0\0\0WAVEfmt ", 16);
    // The path names a directory, which must be reported like a missing file.
    const auto ordner = temp.datei ("ordner");
    ordner.createDirectory();

    const struct
    {
        // Counted from zero, while the message counts from one: index 5 gives "Platz 6" and index
        // -1 gives "Platz 0".
        int index;
        juce::File datei;
        // The complete message. In the 1000-channel case, 64000 bytes at 2 bytes per sample and
        // 1000 channels give the 32 samples it names.
        juce::String text;
    } faelle[] {
        { 5, gut, "Platz 6 gibt es nicht." },
        { -1, gut, "Platz 0 gibt es nicht." },
        { 0, temp.datei ("fehlt.wav"), "Die Datei gibt es nicht: fehlt.wav" },
        { 0, ordner, "Die Datei gibt es nicht: ordner" },
        { 0, {}, "Die Datei gibt es nicht: " },
        { 0, schreibeBytes ("text.txt", juce::MemoryBlock ("hallo", 5)), "Kein Leser fuer text.txt (WAV, AIFF, FLAC, MP3)." },
        { 0, schreibe ("leer.wav", testhilfe::stille (0)), "leer.wav ist leer." },
        { 0, schreibe ("still.wav", testhilfe::stille (48000)), "still.wav enthaelt nach dem Beschneiden keinen Klang." },
        { 0, schreibeBytes ("kein.wav", juce::MemoryBlock ("das ist kein audio, nur text", 28)), "kein.wav liess sich nicht lesen." },
        { 0, schreibeBytes ("halb.wav", halberKopf), "halb.wav liess sich nicht lesen." },
        { 0, schreibe ("nan.wav", nan, 48000.0, 32), "nan.wav ist beschaedigt: es enthaelt ungueltige Samples (NaN oder unendlich)." },
        { 0, schreibe ("riesig.wav", riesig, 48000.0, 32), "riesig.wav ist beschaedigt: seine Samples liegen weit jenseits des Vollausschlags." },
        { 0, schreibeBytes ("rate.wav", wavKopf (2, 2000000, 16, 4000, 4000)),
          "rate.wav ist beschaedigt: Abtastrate 2000000 Hz ist nicht glaubhaft." },
        // JUCE refuses a rate that does not fit a signed 32-bit number itself.
        { 0, schreibeBytes ("rate2.wav", wavKopf (2, 4000000000u, 16, 4000, 4000)), "rate2.wav liess sich nicht lesen." },
        { 0, schreibeBytes ("null.wav", wavKopf (0, 48000, 16, 4000, 4000)), "null.wav liess sich nicht lesen." },
        { 0, schreibeBytes ("kanaele.wav", wavKopf (1000, 48000, 16, 64000, 64000)),
          "kanaele.wav ist beschaedigt: 32 Samples in 1000 Kanaelen sind nicht glaubhaft." },
    };
    for (const auto& f : faelle)
    {
        // Overwritten before each load so that a message left from the previous case cannot
        // satisfy the comparison.
        fehler = "alt";
        EXPECT_FALSE (plaetze.laden (f.index, f.datei, formate, fehler, true)) << f.text;
        EXPECT_EQ (f.text, fehler);
        EXPECT_EQ (juce::String ("gut.wav"), plaetze.platz (0).name) << f.text;
        // The published snapshot must not change either, even when the failed load was aimed at an
        // invalid index.
        EXPECT_EQ (pruefwertVorher, plaetze.anzeige()->pruefwert) << f.text;
    }
}

TEST_F (OneShotPlaetzeTest, KopfMitZuVielenDatenLiestNurWasDaIst)
{
    // Claims almost 4 GB of 16-bit stereo at 768 kHz, holds 4000 bytes: no large allocation.
    const auto d = schreibeBytes ("luegt.wav", wavKopf (2, 768000, 16, 0xfffffff0u, 4000));
    juce::String fehler;
    ASSERT_TRUE (plaetze.laden (1, d, formate, fehler, true)) << fehler;
    // A stereo 16-bit frame takes 4 bytes, so the file size divided by 4 bounds what can really be
    // there: 4000 data bytes are 1000 frames, while the header claims 1,073,741,820. Header bytes
    // are counted too, which makes the bound slightly loose.
    EXPECT_LE (plaetze.platz (1).roh.getNumSamples(), (int) d.getSize() / 4);
}

TEST_F (OneShotPlaetzeTest, KanaeleUndLaengeBeimLesen)
{
    // 45 s stereo at 44.1 kHz: the first 30 s.
    auto lang = testhilfe::rauschen (7, 44100 * 45, 0.3f, 2);
    juce::String fehler;
    plaetze.rauschMinderung = false;
    ASSERT_TRUE (plaetze.laden (0, schreibe ("lang.wav", lang, 44100.0), formate, fehler, false)) << fehler;
    EXPECT_EQ (2, plaetze.platz (0).roh.getNumChannels());
    // 30 s at 44100 Hz are 1,323,000 frames of the 1,984,500 written. The raw buffer keeps the
    // file's own rate; it is not resampled.
    EXPECT_EQ (1323000, plaetze.platz (0).roh.getNumSamples());
    EXPECT_DOUBLE_EQ (44100.0, plaetze.platz (0).rate);

    // Each channel has its own amplitude, 0.1 to 0.6, so a downmix or a wrong channel order would
    // show. The slot must hold the first two channels unchanged.
    juce::AudioBuffer<float> sechs (6, 4800);
    for (int c = 0; c < 6; ++c)
        for (int t = 0; t < 4800; ++t)
            sechs.setSample (c, t, 0.1f * (float) (c + 1) * (float) std::sin (t * 0.05));
    ASSERT_TRUE (plaetze.laden (1, schreibe ("sechs.wav", sechs, 48000.0, 32), formate, fehler, false)) << fehler;
    const auto& s = plaetze.platz (1).roh;
    ASSERT_EQ (2, s.getNumChannels());
    EXPECT_FLOAT_EQ (sechs.getSample (0, 100), s.getSample (0, 100));
    EXPECT_FLOAT_EQ (sechs.getSample (1, 100), s.getSample (1, 100));

    // A mono file stays mono in roh, but bereit has two identical channels.
    ASSERT_TRUE (plaetze.laden (2, schreibe ("mono.wav", testhilfe::sinus (300.0, 48000.0, 9600, 0.5f, 1)), formate,
                                fehler, true)) << fehler;
    const auto& m = plaetze.platz (2);
    EXPECT_EQ (1, m.roh.getNumChannels());
    ASSERT_EQ (2, m.bereit.getNumChannels());
    for (int t = 0; t < m.bereit.getNumSamples(); t += 97)
        EXPECT_EQ (m.bereit.getSample (0, t), m.bereit.getSample (1, t));

    EXPECT_EQ (3, plaetze.ersterFreierPlatz());
    const auto a = plaetze.anzeige();
    EXPECT_EQ (3, a->anzahl);
    EXPECT_TRUE (a->plaetze[2].geladen);
    EXPECT_EQ (juce::String ("mono.wav"), a->plaetze[2].name);
    // The length shown is that of the prepared audio, not of the raw file.
    EXPECT_EQ (m.bereit.getNumSamples(), a->plaetze[2].laenge);
    EXPECT_EQ (64u, a->plaetze[2].maxima.size());
    EXPECT_FALSE (a->plaetze[3].geladen);
}

// Loads the formats one after another into slot 0, so each success also replaces the sound before
// it.
TEST_F (OneShotPlaetzeTest, WeitereFormate)
{
    const auto klang = testhilfe::sinus (500.0, 44100.0, 22050, 0.4f, 2);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const struct
    {
        const char* name;
        juce::AudioFormat* format;
        int bits;
    } faelle[] { { "a.aiff", &aiff, 16 }, { "a.flac", &flac, 24 }, { "a.ogg", &ogg, 16 } };
    for (const auto& f : faelle)
    {
        const auto d = temp.datei (f.name);
        ASSERT_TRUE (testhilfe::schreibeAudio (d, klang, 44100.0, f.bits, f.format)) << f.name;
        juce::String fehler;
        EXPECT_TRUE (plaetze.laden (0, d, formate, fehler, true)) << f.name << ": " << fehler;
        EXPECT_EQ (juce::String (f.name), plaetze.platz (0).name);
        // 22050 frames at 44100 Hz become about 24000 at the default target rate of 48000 Hz. More
        // than 23000 is impossible without resampling, and the margin allows for small losses in
        // length.
        EXPECT_GT (plaetze.platz (0).bereit.getNumSamples(), 23000) << f.name;
    }
}

TEST_F (OneShotPlaetzeTest, CacheTrifftUnveraenderteDateiUndVerfehltBeruehrte)
{
    const auto d = schreibe ("k.wav", testhilfe::sinus (440.0, 48000.0, 12000));
    juce::String fehler;
    ASSERT_TRUE (plaetze.laden (0, d, formate, fehler, true)) << fehler;

    // Without any reader a load can only succeed from the cache.
    juce::AudioFormatManager ohneLeser;
    EXPECT_TRUE (plaetze.laden (3, d, ohneLeser, fehler, true)) << fehler;
    EXPECT_EQ (juce::String ("k.wav"), plaetze.platz (3).name);

    // Content and size stay the same, so the modification time alone must cause the miss. Five
    // seconds is enough to show even on file systems with coarse time stamps.
    ASSERT_TRUE (d.setLastModificationTime (d.getLastModificationTime() + juce::RelativeTime::seconds (5)));
    EXPECT_FALSE (plaetze.laden (3, d, ohneLeser, fehler, true));
    EXPECT_EQ (juce::String ("Kein Leser fuer k.wav (WAV, AIFF, FLAC, MP3)."), fehler);

    // The key starts with path and size and ends with the target rate to two decimals and a flag,
    // E for true or - for false.
    const auto k48 = OneShotPlaetze::cacheSchluessel (d, 48000.0, true);
    const auto k44 = OneShotPlaetze::cacheSchluessel (d, 44100.0, false);
    EXPECT_TRUE (k48.endsWith ("|48000.00|E")) << k48;
    EXPECT_TRUE (k44.endsWith ("|44100.00|-")) << k44;
    EXPECT_TRUE (k48.startsWith (d.getFullPathName() + "|" + juce::String (d.getSize()) + "|"));

    // A new target rate misses and every slot is prepared again.
    plaetze.zielRate = 44100.0;
    // Setting zielRate must be followed by this call here; it prepares the filled slots anew from
    // what they already hold, with no file reader passed in.
    plaetze.allesAnalysieren();
    for (int i : { 0, 3 })
    {
        EXPECT_DOUBLE_EQ (44100.0, plaetze.platz (i).bereitRate);
        // 12000 frames at 48000 Hz become 11025 at 44100 Hz, give or take 3.
        EXPECT_NEAR (12000.0 * 44100.0 / 48000.0, plaetze.platz (i).bereit.getNumSamples(), 3.0);
    }
    // The stored entry belongs to the old time stamp and the old rate, and preparing the slots
    // again has not added one that fits.
    EXPECT_FALSE (plaetze.laden (1, d, ohneLeser, fehler, true));
}

TEST (OneShotPlaetze, CacheBleibtInSeinerGrenze)
{
    OneShotPlaetze plaetze;
    // Only the sizes matter here: two buffers of two channels make four times proPuffer samples
    // per entry.
    const auto eintrag = [] (int proPuffer) {
        kvo::OneShot o;
        o.roh.setSize (2, proPuffer);
        o.bereit.setSize (2, proPuffer);
        return o;
    };
    for (int i = 0; i < 12; ++i)
        plaetze.cacheAblegen ("s" + juce::String (i), eintrag (1000000)); // 4,000,000 each
    long long summe = 0;
    for (const auto& [schluessel, o] : plaetze.cache)
        summe += OneShotPlaetze::cacheGroesse (o);
    EXPECT_LE (summe, OneShotPlaetze::cacheGrenze);
    // Five entries of 4,000,000 reach 20,000,000; a sixth would make 24,000,000 and exceed the
    // bound. The newest entry stands at the front.
    ASSERT_EQ (5u, plaetze.cache.size());
    EXPECT_EQ (juce::String ("s11"), plaetze.cache.front().first);

    // Storing under a known key replaces the entry and brings it to the front, so the count stays
    // at five.
    plaetze.cacheAblegen ("s9", eintrag (10));
    EXPECT_EQ (juce::String ("s9"), plaetze.cache.front().first);
    EXPECT_EQ (5u, plaetze.cache.size());

    // 4 times 5,000,001 is 20,000,004, too much even for an empty cache. The next two are small
    // enough to fit and must be refused for their empty key and their missing raw audio.
    plaetze.cacheAblegen ("gross", eintrag (5000001)); // over the bound alone
    plaetze.cacheAblegen ("", eintrag (10));
    plaetze.cacheAblegen ("ohneRoh", kvo::OneShot {});
    for (const auto& [schluessel, o] : plaetze.cache)
        EXPECT_TRUE (schluessel.startsWith ("s")) << schluessel;
}

TEST_F (OneShotPlaetzeTest, FuenfPlaetzeErgebenDenGesamtklang)
{
    plaetze.rauschMinderung = false;
    juce::String fehler;
    for (int i = 0; i < 5; ++i)
    {
        // 12 s of loud noise: prepared to exactly 10 s.
        auto b = testhilfe::rauschen ((std::uint64_t) i + 1, 48000 * 12, 0.5f, 2);
        // Each slot gets noise from its own seed, so swapped slots would be noticed in the joined
        // sound.
        ASSERT_TRUE (plaetze.laden (i, schreibe ("p" + juce::String (i) + ".wav", b), formate, fehler, false)) << fehler;
    }
    EXPECT_EQ (-1, plaetze.ersterFreierPlatz());
    plaetze.allesAnalysieren();
    const auto& k = plaetze.ersterKlang();
    EXPECT_EQ (2400000, k.audio.getNumSamples());
    // Only the inner borders are listed: five sounds of 480000 frames have four, each the start of
    // the next sound.
    EXPECT_EQ ((std::vector<int> { 480000, 960000, 1440000, 1920000 }), plaetze.grenzen);
    EXPECT_EQ (kvo::audioPruefwert (k.audio), k.pruefwert);
    EXPECT_EQ (0, k.ebene);
    EXPECT_EQ (1234, k.saat);
    // Slot 2 starts at 2 * 480000 = 960000, and its samples must appear there unaltered.
    EXPECT_EQ (plaetze.platz (2).bereit.getSample (1, 77), k.audio.getSample (1, 960000 + 77));

    const auto a = plaetze.anzeige();
    EXPECT_EQ (5, a->anzahl);
    EXPECT_EQ (2400000, a->gesamtLaenge);
    EXPECT_EQ (k.pruefwert, a->pruefwert);

    // Emptying a slot in the middle closes the gap in the joined sound, leaving 4 * 480000 frames,
    // while the other slots keep their index. The emptied slot returns to its start values, with
    // -1 as the prepared rate.
    plaetze.leeren (1, true);
    EXPECT_EQ (1, plaetze.ersterFreierPlatz());
    EXPECT_EQ (1920000, plaetze.ersterKlang().audio.getNumSamples());
    EXPECT_EQ (-1.0, plaetze.platz (1).bereitRate);
    EXPECT_EQ (48000.0, plaetze.platz (1).rate);
    EXPECT_EQ (4, plaetze.anzeige()->anzahl);
    // The earlier snapshot is unchanged for whoever still holds it.
    EXPECT_EQ (5, a->anzahl);
    // An index out of range must be tolerated by leeren, and platz must still return an empty slot
    // for it.
    plaetze.leeren (7, true);
    EXPECT_EQ (0, plaetze.platz (7).roh.getNumSamples());
}

// Another thread reads the snapshot while the owner loads and empties slots.
TEST_F (OneShotPlaetzeTest, AnzeigeIstVonAnderenThreadsLesbar)
{
    const auto d = schreibe ("s.wav", testhilfe::sinus (440.0, 48000.0, 4800));
    std::atomic<bool> fertig { false };
    std::atomic<int> fehlerhaft { 0 };
    // The thread uses locals by reference and must be joined before they go. No ASSERT may stand
    // between here and the join: its early return would destroy a running std::thread, which ends
    // the program.
    std::thread leser ([&] {
        while (! fertig.load())
        {
            const auto a = plaetze.anzeige();
            // Count and total length must agree on being zero; a snapshot seen half updated could
            // break that.
            if (a == nullptr || a->anzahl < 0 || a->anzahl > 5 || (a->anzahl == 0) != (a->gesamtLaenge == 0))
                ++fehlerhaft;
        }
    });
    juce::String fehler;
    for (int runde = 0; runde < 40; ++runde)
    {
        // Loading and emptying hit different slots: round 0 loads 0 and empties 2, round 3 loads 3
        // and empties 0.
        plaetze.laden (runde % 5, d, formate, fehler, true);
        if (runde % 3 == 0)
            plaetze.leeren ((runde + 2) % 5, true);
    }
    // Must be set before join, or the reader would loop forever.
    fertig = true;
    leser.join();
    EXPECT_EQ (0, fehlerhaft.load());
}

TEST (OneShotPlaetze, LeererSatzUndStartwerte)
{
    OneShotPlaetze plaetze;
    // The snapshot exists before the first load, so readers need not wait for one.
    ASSERT_NE (nullptr, plaetze.anzeige());
    EXPECT_EQ (0, plaetze.anzeige()->anzahl);
    EXPECT_EQ (0, plaetze.ersterFreierPlatz());
    EXPECT_EQ (1234, plaetze.ersterKlang().saat);
    EXPECT_EQ (0u, plaetze.ersterKlang().pruefwert);
    EXPECT_EQ (48000.0, plaetze.zielRate);
    EXPECT_TRUE (plaetze.rauschMinderung);
    // Even with no sound in the list, ersterKlang must return a usable one with the default seed.
    plaetze.klaenge.clear();
    EXPECT_EQ (1234, plaetze.ersterKlang().saat);
}

TEST (OneShotPlaetze, KuerzeAufOneShotLaenge)
{
    auto lang = testhilfe::gleichspannung (96000, 0.5f);
    kvo::kuerzeAufOneShotLaenge (lang, 48000.0);
    // At 48000 Hz the limit is 76800 frames, or 1.6 s.
    ASSERT_EQ (76800, lang.getNumSamples());
    EXPECT_FLOAT_EQ (0.5f, lang.getSample (0, 76800 - 5761));
    EXPECT_FLOAT_EQ (0.5f, lang.getSample (1, 76800 - 5760));
    // The fade covers the last 5760 frames with gain (76800 - t) / 5760: still 1 at 71040,
    // 5759/5760 one frame later, and 1/5760 at the last frame, so it does not quite reach zero.
    EXPECT_NEAR (0.5f * (1.0f - 1.0f / 5760.0f), lang.getSample (0, 76800 - 5759), 1e-6);
    EXPECT_NEAR (0.5f / 5760.0f, lang.getSample (1, 76799), 1e-7);

    // One second is below the limit: neither cut nor faded, so the last sample keeps its full
    // value.
    auto kurz = testhilfe::gleichspannung (48000, 0.5f);
    kvo::kuerzeAufOneShotLaenge (kurz, 48000.0);
    EXPECT_EQ (48000, kurz.getNumSamples());
    EXPECT_FLOAT_EQ (0.5f, kurz.getSample (0, 47999));

    // Silence is cut to the same length and stays exactly zero.
    auto still = testhilfe::stille (96000);
    kvo::kuerzeAufOneShotLaenge (still, 48000.0);
    EXPECT_EQ (76800, still.getNumSamples());
    EXPECT_EQ (0.0f, still.getMagnitude (0, 76800));
}
} // namespace

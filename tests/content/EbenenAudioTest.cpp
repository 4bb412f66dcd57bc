// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/EbenenAudio.h"
#include "content/OneShotTesthilfe.h"
#include "content/PresetTesthilfe.h"

#include "Kern/Stimmen/Pufferpruefung.h"

#include <cmath>

namespace
{
using namespace kvo::preset;

// Pins down how preset layers become audio files and come back: what a 24-bit FLAC can hold
// without loss, what falls to a float WAV, and what the reader refuses or shares. Audio is written
// from generated buffers into a temporary folder, read back, and compared through
// kvo::audioPruefwert instead of sample by sample. Reads that go through ebeneLesen hand out
// shared buffers, so those tests also look at pointer identity and lifetime. Damaged headers and
// the loudness measures are checked on small hand-made input.
juce::AudioBuffer<float> puffer (std::initializer_list<float> werte, int kanaele = 1)
{
    juce::AudioBuffer<float> b (kanaele, (int) werte.size());
    for (int k = 0; k < kanaele; ++k)
    {
        int i = 0;
        for (auto w : werte)
            b.setSample (k, i++, w);
    }
    return b;
}

TEST (EbenenAudio, Exakt24Bit)
{
    const struct
    {
        const char* was;
        juce::AudioBuffer<float> audio;
        double rate;
        bool exakt;
    } faelle[] {
        { "0.5", puffer ({ 0.5f }), 48000.0, true },
        { "0.1", puffer ({ 0.1f }), 48000.0, false },
        { "-0.0", puffer ({ 0.25f, -0.0f }), 48000.0, false },
        { "+0.0", puffer ({ 0.0f }), 48000.0, true },
        { "-1", puffer ({ -1.0f }), 48000.0, true },
        { "+1 ueber dem Raster", puffer ({ 1.0f }), 48000.0, false },
        { "groesster Schritt", puffer ({ 8388607.0f / 8388608.0f }), 48000.0, true },
        { "96000 Hz", puffer ({ 0.5f }, 2), 96000.0, true },
        { "96001 Hz", puffer ({ 0.5f }, 2), 96001.0, false },
        { "65537 Hz", puffer ({ 0.5f }), 65537.0, false },
        { "655350 Hz", puffer ({ 0.5f }), 655350.0, true },
        { "655360 Hz", puffer ({ 0.5f }), 655360.0, false },
        { "halbe Rate", puffer ({ 0.5f }), 44100.5, false },
        { "Rate 0", puffer ({ 0.5f }), 0.0, false },
        { "NaN-Rate", puffer ({ 0.5f }), std::nan (""), false },
        { "NaN", puffer ({ std::nanf ("") }), 48000.0, false },
        { "leer", juce::AudioBuffer<float> (1, 0), 48000.0, false },
        { "9 Kanaele", puffer ({ 0.5f }, 9), 48000.0, false },
        { "8 Kanaele", puffer ({ 0.5f }, 8), 48000.0, true },
    };
    for (const auto& fall : faelle)
        EXPECT_EQ (istExakt24Bit (fall.audio, fall.rate), fall.exakt) << fall.was;
}

// The level is padded to at least three digits and a negative one counts as 0, so -3 gives E000
// and 1234 keeps its four. A track index starts at 0 but is named from 1, so track 1 becomes
// spur2; the favourite number is used as it is. Only the layer with krumm set ends in .wav.
TEST (EbenenAudio, DateiNamen)
{
    const struct
    {
        const char* role;
        int level, track, favorit;
        bool krumm;
        const char* name;
    } faelle[] {
        { "gewaehlt", -3, -1, 0, false, "gewaehlt_E000.flac" },
        { "gewaehlt", 3, -1, 0, false, "gewaehlt_E003.flac" },
        { "spur", 12, 1, 0, false, "spur2_E012.flac" },
        { "favorit", 1234, -1, 1, true, "favorit1_E1234.wav" },
        { "favorit", 7, -1, 3, false, "favorit3_E007.flac" },
    };
    for (const auto& fall : faelle)
    {
        auto e = testhilfe::ebene (fall.role, fall.level, 5, fall.track, fall.krumm);
        EXPECT_EQ (ebenenDateiName (e, fall.favorit), fall.name);
    }
}

TEST (EbenenAudio, FlacUndWavRundreise)
{
    testhilfe::TempOrdner temp;
    // Values above 0.5 and both ends: where the float path to FLAC loses a bit.
    auto audio = testhilfe::ebenenTon (3, 2, 5000);
    // 0.75 is step 6291456 of the 24-bit grid, so this is step 6291457. It is odd, so losing the
    // lowest bit on the way changes the checksum.
    audio.setSample (0, 0, 0.75f + 1.0f / 8388608.0f);
    audio.setSample (1, 1, -1.0f);
    // The highest step of the grid; the -1.0 above is the lowest. A scale that is off by one would
    // clip or wrap one of the two.
    audio.setSample (0, 2, 8388607.0f / 8388608.0f);
    juce::String meldung;
    const auto flac = temp.datei ("a.flac");
    ASSERT_TRUE (schreibeFlac (flac, audio, 96000.0, meldung)) << meldung;
    juce::AudioBuffer<float> zurueck;
    double rate = 0.0;
    ASSERT_TRUE (flacLesen24 (flac, zurueck, rate, meldung)) << meldung;
    EXPECT_EQ (rate, 96000.0);
    EXPECT_EQ (kvo::audioPruefwert (zurueck), kvo::audioPruefwert (audio));

    // An off-grid buffer is refused with a message and not rounded, so the caller has to choose
    // the WAV path itself.
    EXPECT_FALSE (schreibeFlac (temp.datei ("b.flac"), puffer ({ 0.1f }), 48000.0, meldung));
    EXPECT_EQ (meldung, "Not 24-bit exact - cannot store as FLAC: b.flac");
    // The audio itself would be writable here. Only the folder that was never created makes this
    // fail, so the message must come from opening the target.
    EXPECT_FALSE (schreibeWav (temp.datei ("fehlt").getChildFile ("c.wav"), audio, 48000.0, meldung));
    EXPECT_TRUE (meldung.startsWith ("Cannot write ")) << meldung;

    // A float WAV keeps what is off the grid; three channels read back as two.
    juce::AudioBuffer<float> drei (3, 300);
    // Each channel has its own gain, 0.1, 0.2 and 0.3, so a swapped or mixed channel would show in
    // the checksum.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 300; ++i)
            drei.setSample (k, i, 0.1f * (float) (k + 1) * std::sin (0.01f * (float) i));
    const auto wav = temp.datei ("d.wav");
    ASSERT_TRUE (schreibeWav (wav, drei, 44100.0, meldung)) << meldung;
    // The reader takes a float WAV as well, despite its name. zurueck and rate still hold the
    // FLAC's 5000 frames and 96000 Hz, so both must be replaced.
    ASSERT_TRUE (flacLesen24 (wav, zurueck, rate, meldung)) << meldung;
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (zurueck.getNumChannels(), 2);
    juce::AudioBuffer<float> zwei (2, 300);
    // The expected result is the first two channels bit for bit, with the third dropped and not
    // mixed in.
    zwei.copyFrom (0, 0, drei, 0, 0, 300);
    zwei.copyFrom (1, 0, drei, 1, 0, 300);
    EXPECT_EQ (kvo::audioPruefwert (zurueck), kvo::audioPruefwert (zwei));
}

// A FLAC stream of only its STREAMINFO block: the header a crafted file claims.
juce::MemoryBlock flacKopf (std::uint32_t rate, int kanaele, int bits, std::uint64_t laenge)
{
    juce::MemoryOutputStream aus;
    aus.write ("fLaC", 4);
    const std::uint8_t block[] { 0x80, 0, 0, 34, 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0 };
    aus.write (block, sizeof block);
    // STREAMINFO packs four values into 64 bits: 20 for the rate, 3 for channels less one, 5 for
    // bits less one and 36 for the frame count. For 48000 Hz, stereo and 24 bits the fields are
    // 48000, 1 and 23. The mask keeps a long count from spilling into the bit depth.
    const std::uint64_t feld = ((std::uint64_t) rate << 44) | ((std::uint64_t) (kanaele - 1) << 41)
                               | ((std::uint64_t) (bits - 1) << 36) | (laenge & 0xFFFFFFFFFull);
    // FLAC is big-endian, so the highest byte goes first.
    for (int i = 7; i >= 0; --i)
        aus.writeByte ((char) (feld >> (i * 8)));
    // The MD5 field, where zeros mean it was not computed. It also fills the block to its 34
    // bytes: ten from the array, eight from feld and these sixteen.
    for (int i = 0; i < 16; ++i)
        aus.writeByte (0);
    return aus.getMemoryBlock();
}

// A layer decoded ahead of a load serves the load only while the file is what was decoded: a
// file written again (same size, possibly within the time stamp's resolution) or removed is read
// as it is now, whatever check value the caller expects.
TEST (EbenenAudio, VorgeleseneEbeneNurFuerDieUnveraenderteDatei)
{
    const struct
    {
        const char* name;
        // alterPruefwert selects which checksum the caller expects; it does not change the file.
        bool neuGeschrieben, geloescht, alterPruefwert;
    } faelle[] { { "unveraendert", false, false, true },
                 { "neu geschrieben, neuer Pruefwert erwartet", true, false, false },
                 { "neu geschrieben, alter Pruefwert erwartet", true, false, true },
                 { "geloescht", false, true, true } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        testhilfe::TempOrdner temp;
        const auto datei = temp.datei ("favorit1_E002.wav");
        const auto alt = testhilfe::ebenenTon (1, 2, 4000);
        auto neu = alt;
        // Halving the gain changes the samples but not their number, so the rewritten WAV has the
        // same size as the old one.
        neu.applyGain (0.5f);
        juce::String meldung;
        ASSERT_TRUE (schreibeWav (datei, alt, 48000.0, meldung)) << meldung;
        // vorab holds the first decode until the end of the round, so stale audio is still alive
        // when the file is read again.
        Ton vorab;
        double rate = 0.0;
        ASSERT_TRUE (ebeneVorlesen (datei, vorab, rate));
        EXPECT_EQ (kvo::audioPruefwert (*vorab), kvo::audioPruefwert (alt));
        if (f.neuGeschrieben)
        {
            ASSERT_TRUE (schreibeWav (datei, neu, 48000.0, meldung)) << meldung;
        }
        if (f.geloescht)
        {
            ASSERT_TRUE (datei.deleteFile());
        }

        Ton gelesen;
        const auto erwartet = kvo::audioPruefwert (f.alterPruefwert ? alt : neu);
        const bool ok = ebeneLesen (datei, erwartet, gelesen, rate, meldung);
        // A checksum that does not match is no failure here. In the third case the caller expects
        // that of alt, yet the read succeeds and returns neu; only the missing file gives false.
        EXPECT_EQ (ok, ! f.geloescht);
        if (ok)
        {
            EXPECT_EQ (kvo::audioPruefwert (*gelesen), kvo::audioPruefwert (f.neuGeschrieben ? neu : alt));
        }
    }
}

TEST (EbenenAudio, EineDateiEinGeteilterKlang)
{
    testhilfe::TempOrdner temp;
    const auto datei = temp.datei ("gewaehlt_E001.flac");
    const auto audio = testhilfe::ebenenTon (5, 2, 4800);
    juce::String meldung;
    ASSERT_TRUE (schreibeFlac (datei, audio, 48000.0, meldung)) << meldung;
    const auto pruefwert = kvo::audioPruefwert (audio);

    Ton a, b;
    double rate = 0.0;
    ASSERT_TRUE (ebeneLesen (datei, pruefwert, a, rate, meldung)) << meldung;
    ASSERT_TRUE (ebeneLesen (datei, pruefwert, b, rate, meldung)) << meldung;
    // This compares the pointers, not the samples: while a is held, the second read must return
    // the very same buffer.
    EXPECT_EQ (a, b);
    EXPECT_EQ (kvo::audioPruefwert (*a), pruefwert);

    // Written again: decoded anew. Nobody holding it: nothing is kept.
    const auto leiser = testhilfe::ebenenTon (6, 2, 4800);
    ASSERT_TRUE (schreibeFlac (datei, leiser, 48000.0, meldung)) << meldung;
    Ton c;
    ASSERT_TRUE (ebeneLesen (datei, kvo::audioPruefwert (leiser), c, rate, meldung)) << meldung;
    // a and b still hold the old decode, so handing it out again would be possible and wrong. The
    // new content needs a buffer of its own.
    EXPECT_NE (c, a);
    EXPECT_EQ (kvo::audioPruefwert (*c), kvo::audioPruefwert (leiser));
    // A weak pointer does not keep the buffer alive. After c.reset() it expires only if no cache
    // holds an owning reference.
    const std::weak_ptr<const juce::AudioBuffer<float>> schwach = c;
    c.reset();
    EXPECT_TRUE (schwach.expired());
}

TEST (EbenenAudio, LeserWeistGefaehrlicheKoepfeAb)
{
    testhilfe::TempOrdner temp;
    // The cases meet different limits. 48000 * 601 frames last one second too long. 768000 * 599
    // frames stay within the permitted rate and time but come to about 460 million frames. 48000 *
    // 500 frames are within 600 s but cannot lie in a file of 42 bytes.
    const struct
    {
        const char* was;
        const char* name;
        juce::MemoryBlock bytes;
        const char* meldung;
    } faelle[] {
        { "Rate ueber 768 kHz", "a.flac", flacKopf (800000, 2, 24, 1000), "a.flac is empty or too long" },
        { "laenger als 600 s", "a.flac", flacKopf (48000, 2, 24, 48000ull * 601), "a.flac is empty or too long" },
        { "zu viele Werte", "a.flac", flacKopf (768000, 2, 24, 768000ull * 599), "a.flac is empty or too long" },
        { "mehr als die Datei fassen kann", "a.flac", flacKopf (48000, 2, 24, 48000ull * 500), "a.flac is empty or too long" },
        { "keine Laenge", "a.flac", flacKopf (48000, 2, 24, 0), "a.flac is empty or too long" },
        { "16 Bit", "a.flac", flacKopf (48000, 2, 16, 1000), "a.flac is not a 24-bit FLAC" },
        { "Daten laenger als die Datei", "a.wav", testhilfe::wavKopf (2, 48000, 16, 0x7FFFFF00u, 64), "a.wav is empty or too long" },
        { "WAV-Rate zu hoch", "a.wav", testhilfe::wavKopf (1, 2000000, 16, 64, 64), "a.wav is empty or too long" },
        { "leeres WAV", "a.wav", testhilfe::wavKopf (1, 48000, 16, 0, 0), "a.wav is empty or too long" },
        { "kein WAV", "a.wav", juce::MemoryBlock ("RIFX-----", 9), "Cannot read a.wav" },
        { "kein FLAC", "a.flac", juce::MemoryBlock ("fLaX-----", 9), "Cannot read a.flac" },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.was);
        const auto datei = temp.datei (fall.name);
        ASSERT_TRUE (datei.replaceWithData (fall.bytes.getData(), fall.bytes.getSize()));
        // The single sample is a marker: if the reader had resized the buffer before refusing, the
        // count checked below would differ.
        juce::AudioBuffer<float> audio (1, 1);
        double rate = 0.0;
        juce::String meldung;
        EXPECT_FALSE (flacLesen24 (datei, audio, rate, meldung));
        EXPECT_EQ (meldung, fall.meldung);
        // Refused before a buffer is sized.
        EXPECT_EQ (audio.getNumSamples(), 1);
    }
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    juce::String meldung;
    // A missing file gets the same message as one whose content is not recognised.
    EXPECT_FALSE (flacLesen24 (temp.datei ("fehlt.flac"), audio, rate, meldung));
    EXPECT_EQ (meldung, "Cannot read fehlt.flac");
}

TEST (EbenenAudio, Masse)
{
    // Builds one flat stretch per given level, fenster samples long, so the mean and peak of each
    // window are known in advance.
    const auto konstant = [] (std::initializer_list<float> stufen, int fenster) {
        juce::AudioBuffer<float> b (1, (int) stufen.size() * fenster);
        int i = 0;
        for (auto s : stufen)
            for (int n = 0; n < fenster; ++n)
                b.setSample (0, i++, s);
        return b;
    };
    // Twelve samples at 48 kHz last a quarter of a millisecond, too short to measure. -1 marks a
    // missing measure, which keeps it apart from a real 0.
    const auto keine = ebenenMasse (puffer ({ 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f }), 48000.0);
    EXPECT_EQ (keine.mhell, -1.0f);
    EXPECT_EQ (keine.mcrest, -1.0f);
    EXPECT_EQ (keine.mwechsel, -1.0f);
    juce::AudioBuffer<float> stille (1, 4800);
    stille.clear();
    EXPECT_EQ (ebenenMasse (stille, 48000.0).mhell, -1.0f);

    // Three whole 50 ms windows: no change measure yet.
    const auto drei = ebenenMasse (konstant ({ 0.2f, 0.6f, 0.2f }, 2400), 48000.0);
    EXPECT_EQ (drei.mwechsel, 0.0f);
    EXPECT_GE (drei.mcrest, 1.0f);
    // Four windows of 0.2 and 0.6: mean 0.4, deviation 0.2.
    const auto vier = ebenenMasse (konstant ({ 0.2f, 0.6f, 0.2f, 0.6f }, 2400), 48000.0);
    // Deviation over mean: 0.2 / 0.4 = 0.5.
    EXPECT_NEAR (vier.mwechsel, 0.5f, 1.0e-4f);
    // Crest is peak over RMS. The mean square of 0.2 and 0.6 is (0.04 + 0.36) / 2 = 0.2, which
    // gives 0.6 / sqrt (0.2), about 1.34.
    EXPECT_NEAR (vier.mcrest, 0.6 / std::sqrt (0.2), 1.0e-4);

    // A high sine is bright, a low one dark; a sine's crest is the square root of two.
    const auto sinus = [] (double hz) {
        juce::AudioBuffer<float> b (1, 48000);
        for (int i = 0; i < 48000; ++i)
            b.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0)));
        return b;
    };
    const auto hoch = ebenenMasse (sinus (12000.0), 48000.0), tief = ebenenMasse (sinus (100.0), 48000.0);
    EXPECT_GT (hoch.mhell, 0.7f);
    EXPECT_LT (tief.mhell, 0.01f);
    EXPECT_NEAR (tief.mcrest, std::sqrt (2.0), 1.0e-3);
    // At 100 Hz a 50 ms window holds exactly five cycles, so each window has the same level and
    // the change measure stays near 0.
    EXPECT_NEAR (tief.mwechsel, 0.0f, 1.0e-3f);
    // Without a rate the measures still come out, from the fixed coefficient.
    EXPECT_GE (ebenenMasse (sinus (100.0), 0.0).mhell, 0.0f);
}
} // namespace

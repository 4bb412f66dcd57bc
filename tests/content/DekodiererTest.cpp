// Decoders that do not trust a header's length: crafted headers of every format cost next to
// nothing however much they claim, real files at the limits still load whole, and a file that
// holds less than it claims gives exactly what it holds.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/Dekodierer.h"
#include "content/EbenenAudio.h"
#include "content/OneShotPlaetze.h"
#include "content/OneShotTesthilfe.h"
#include "support/Speicherspitze.h"
#include "support/Testsignale.h"

#include <functional>

namespace
{
using testhilfe::TempOrdner;

// Samples on the 24-bit grid, well below full scale.
juce::AudioBuffer<float> ton (int frames, int kanaele = 2, double rate = 48000.0)
{
    auto b = testhilfe::tonMitRauschen (330.0, frames, 7u, rate);
    juce::AudioBuffer<float> aus (kanaele, frames);
    for (int c = 0; c < kanaele; ++c)
        for (int i = 0; i < frames; ++i)
            aus.setSample (c, i, std::round (b.getSample (c % b.getNumChannels(), i) * 0.25f * 8388608.0f) / 8388608.0f + 0.0f);
    return aus;
}

juce::MemoryBlock geschrieben (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::MemoryBlock block;
    {
        auto* aus = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> w (
            format.createWriterFor (aus, rate, (unsigned int) audio.getNumChannels(), bits, {}, 5));
        if (w == nullptr)
        {
            delete aus;
            ADD_FAILURE() << "no writer";
            return block;
        }
        EXPECT_TRUE (w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }
    return block;
}

juce::uint8* bytes (juce::MemoryBlock& b) { return static_cast<juce::uint8*> (b.getData()); }

// STREAMINFO: 20 bits of rate, channels and depth, 36 bits of total frames.
void flacKopfAendern (juce::MemoryBlock& b, juce::uint32 rate, juce::uint64 frames)
{
    auto* p = bytes (b) + 8 + 10;
    juce::uint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    v = ((juce::uint64) rate << 44) | (((v >> 36) & 0xff) << 36) | (frames & 0xfffffffffull);
    for (int i = 0; i < 8; ++i)
        p[7 - i] = (juce::uint8) (v >> (8 * i));
}

juce::uint32 oggCrc (const juce::uint8* p, size_t n)
{
    juce::uint32 crc = 0;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= (juce::uint32) p[i] << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Ogg pages with their offsets; changing one means writing its check sum again.
std::vector<size_t> oggSeiten (juce::MemoryBlock& b)
{
    std::vector<size_t> seiten;
    for (size_t s = 0; s + 27 <= b.getSize();)
    {
        auto* p = bytes (b) + s;
        if (std::memcmp (p, "OggS", 4) != 0)
            break;
        seiten.push_back (s);
        size_t laenge = 27 + p[26];
        for (int i = 0; i < p[26]; ++i)
            laenge += p[27 + i];
        s += laenge;
    }
    return seiten;
}

void oggSeiteBesiegeln (juce::MemoryBlock& b, size_t s)
{
    auto* p = bytes (b) + s;
    size_t laenge = 27 + p[26];
    for (int i = 0; i < p[26]; ++i)
        laenge += p[27 + i];
    std::memset (p + 22, 0, 4);
    const auto crc = oggCrc (p, laenge);
    for (int i = 0; i < 4; ++i)
        p[22 + i] = (juce::uint8) (crc >> (8 * i));
}

// The rate in the identification header and the last page's granule position (its length).
void oggKopfAendern (juce::MemoryBlock& b, juce::uint32 rate, juce::int64 frames)
{
    const auto seiten = oggSeiten (b);
    ASSERT_GE (seiten.size(), 2u);
    auto* erste = bytes (b) + seiten.front();
    auto* kennung = erste + 27 + erste[26];
    ASSERT_EQ (std::memcmp (kennung, "\x01vorbis", 7), 0);
    for (int i = 0; i < 4; ++i)
        kennung[12 + i] = (juce::uint8) (rate >> (8 * i));
    oggSeiteBesiegeln (b, seiten.front());
    auto* letzte = bytes (b) + seiten.back();
    for (int i = 0; i < 8; ++i)
        letzte[6 + i] = (juce::uint8) ((juce::uint64) frames >> (8 * i));
    oggSeiteBesiegeln (b, seiten.back());
}

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz, of silence; the first carries a Xing tag
// that claims `frames` frames.
juce::MemoryBlock mp3 (int stille, juce::uint32 frames)
{
    juce::MemoryOutputStream m;
    const auto rahmen = [&m] (bool xing, juce::uint32 zahl) {
        juce::uint8 f[417] {};
        f[0] = 0xff, f[1] = 0xfb, f[2] = 0x90, f[3] = 0x00;
        if (xing)
        {
            std::memcpy (f + 36, "Xing", 4);
            f[43] = 1;
            for (int i = 0; i < 4; ++i)
                f[44 + i] = (juce::uint8) (zahl >> (24 - 8 * i));
        }
        m.write (f, sizeof (f));
    };
    rahmen (true, frames);
    for (int i = 0; i < stille; ++i)
        rahmen (false, 0);
    return m.getMemoryBlock();
}

void extended80 (juce::MemoryOutputStream& m, double wert)
{
    int exponent = 0;
    const double mantisse = std::frexp (wert, &exponent); // wert = mantisse * 2^exponent, 0.5 <= mantisse < 1
    m.writeShortBigEndian ((short) (16383 + exponent - 1));
    m.writeInt64BigEndian ((juce::int64) ((juce::uint64) (mantisse * 9223372036854775808.0) << 1));
}

// An AIFF whose COMM claims `frames` at `rate` over `datenBytes` of samples.
juce::MemoryBlock aiff (juce::uint32 frames, double rate, int datenBytes)
{
    juce::MemoryOutputStream m;
    m.write ("FORM", 4);
    m.writeIntBigEndian (4 + 26 + 16 + datenBytes);
    m.write ("AIFFCOMM", 8);
    m.writeIntBigEndian (18);
    m.writeShortBigEndian (2);
    m.writeIntBigEndian ((int) frames);
    m.writeShortBigEndian (16);
    extended80 (m, rate);
    m.write ("SSND", 4);
    m.writeIntBigEndian (8 + datenBytes);
    m.writeIntBigEndian (0);
    m.writeIntBigEndian (0);
    for (int i = 0; i < datenBytes; ++i)
        m.writeByte ((char) ((i * 37) & 0x7f));
    return m.getMemoryBlock();
}

juce::File ablegen (const TempOrdner& temp, const char* name, const juce::MemoryBlock& b)
{
    const auto f = temp.datei (name);
    EXPECT_TRUE (f.replaceWithData (b.getData(), b.getSize()));
    return f;
}

juce::AudioFormatManager& formate()
{
    static juce::AudioFormatManager m;
    static const bool registriert = [] {
        m.registerBasicFormats();
        return true;
    }();
    juce::ignoreUnused (registriert);
    return m;
}

constexpr std::int64_t erlaubt = 64 * 1024 * 1024;

class Dekodierer : public ::testing::Test
{
protected:
    TempOrdner temp;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;
};
} // namespace

TEST_F (Dekodierer, KoepfeDieMehrVersprechenKostenNichts)
{
    const auto kurz = ton (2400);

    auto flacEinzel = geschrieben (flac, kurz, 48000.0, 24);
    flacKopfAendern (flacEinzel, 768000, 1ull << 31);
    auto flacEbene = geschrieben (flac, kurz, 48000.0, 24);
    // What the layer reader's own limits let through: 600 s at 96 kHz.
    flacKopfAendern (flacEbene, 96000, 96000ull * 600);
    auto oggEinzel = geschrieben (ogg, kurz, 48000.0, 16);
    oggKopfAendern (oggEinzel, 768000, (juce::int64) 1 << 31);

    const struct
    {
        const char* was;
        const char* name;
        juce::MemoryBlock daten;
        bool alsEbene;
    } faelle[] {
        { "FLAC one-shot at 768 kHz, 2^31 frames", "a.flac", flacEinzel, false },
        { "FLAC layer, 600 s at 96 kHz", "b.flac", flacEbene, true },
        { "Ogg one-shot at 768 kHz, 2^31 frames", "c.ogg", oggEinzel, false },
        { "MP3 whose tag claims 2^31 frames", "d.mp3", mp3 (40, 0x7fffffffu), false },
        { "WAV at 768 kHz claiming 2 GB", "e.wav", testhilfe::wavKopf (2, 768000, 16, 0x7fffff00u, 20000), false },
        { "WAV layer claiming 2 GB", "f.wav", testhilfe::wavKopf (2, 96000, 32, 0x7fffff00u, 20000), true },
        { "AIFF at 768 kHz claiming 2^31 frames", "g.aif", aiff (0x7fffffffu, 768000.0, 20000), false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        ASSERT_LT (f.daten.getSize(), 64u * 1024u);
        const auto datei = ablegen (temp, f.name, f.daten);
        testhilfe::Speicherspitze spitze;
        if (! spitze.beginnen())
            GTEST_SKIP() << "the system keeps no resetable memory peak";
        juce::String meldung;
        if (f.alsEbene)
        {
            juce::AudioBuffer<float> audio;
            double rate = 0.0;
            kvo::preset::flacLesen24 (datei, audio, rate, meldung);
            EXPECT_LE (audio.getNumSamples(), 2400);
        }
        else
        {
            kvo::OneShotPlaetze plaetze;
            plaetze.rauschMinderung = false;
            plaetze.laden (0, datei, formate(), meldung, false);
            EXPECT_LE (plaetze.platz (0).roh.getNumSamples(), 20000);
        }
        EXPECT_LE (spitze.ueberBasis(), erlaubt) << meldung;
    }
}

TEST_F (Dekodierer, DateiDieWenigerHaeltGibtGenauDas)
{
    // FLAC through its library: the audio ends where the file does. (libvorbisfile itself caps a
    // last page's position at what its packets decode.)
    const auto kurz = ton (3000);
    auto f = geschrieben (flac, kurz, 48000.0, 24);
    flacKopfAendern (f, 48000, 48000 * 20);
    auto o = geschrieben (ogg, kurz, 48000.0, 16);
    oggKopfAendern (o, 48000, 48000 * 20);
    for (const auto& [name, daten] : { std::pair { "kurz.flac", f }, std::pair { "kurz.ogg", o } })
    {
        SCOPED_TRACE (name);
        const auto datei = ablegen (temp, name, daten);
        kvo::OneShotPlaetze plaetze;
        juce::String meldung;
        ASSERT_TRUE (plaetze.laden (0, datei, formate(), meldung, false)) << meldung;
        // Ogg's last block may carry the encoder's padding once the end position lies.
        const int n = plaetze.platz (0).roh.getNumSamples();
        EXPECT_GE (n, 3000);
        EXPECT_LE (n, juce::String (name).endsWith (".ogg") ? 3000 + 4096 : 3000);
    }
}

TEST_F (Dekodierer, EchteDreissigSekundenAnDerGrenzeLaden)
{
    // 30.5 s of stereo at 96 kHz: the slot takes exactly its 30 seconds.
    const int frames = 96000 * 61 / 2;
    const auto lang = ton (frames, 2, 96000.0);
    const struct
    {
        const char* name;
        juce::AudioFormat* format;
        int bits;
    } faelle[] { { "lang.flac", &flac, 24 }, { "lang.ogg", &ogg, 16 }, { "lang.wav", &wav, 24 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        const auto datei = ablegen (temp, f.name, geschrieben (*f.format, lang, 96000.0, f.bits));
        kvo::OneShotPlaetze plaetze;
        plaetze.rauschMinderung = false;
        juce::String meldung;
        ASSERT_TRUE (plaetze.laden (0, datei, formate(), meldung, false)) << meldung;
        const auto& roh = plaetze.platz (0).roh;
        ASSERT_EQ (roh.getNumSamples(), 96000 * 30);
        ASSERT_EQ (roh.getNumChannels(), 2);
        // Lossless formats give the samples back as written, the last ones included.
        if (f.format != &ogg)
            for (const int i : { 0, 12345, 96000 * 30 - 1 })
                EXPECT_EQ (roh.getSample (1, i), lang.getSample (1, i)) << i;
    }
}

TEST_F (Dekodierer, LangeEbeneKommtBitgenauZurueck)
{
    // Longer than what one allocation takes on the header's word: the audio grows block by block.
    const auto lang = ton (48000 * 50);
    const auto datei = temp.datei ("favorit1_E001.flac");
    juce::String meldung;
    ASSERT_TRUE (kvo::preset::schreibeFlac (datei, lang, 48000.0, meldung)) << meldung;
    juce::AudioBuffer<float> gelesen;
    double rate = 0.0;
    ASSERT_TRUE (kvo::preset::flacLesen24 (datei, gelesen, rate, meldung)) << meldung;
    EXPECT_EQ (rate, 48000.0);
    ASSERT_EQ (gelesen.getNumSamples(), lang.getNumSamples());
    EXPECT_EQ (kvo::audioPruefwert (gelesen), kvo::audioPruefwert (lang));
}

TEST_F (Dekodierer, FeindlichesMp3LaedtOhneUeberlauf)
{
    // Intensity-stereo frames that made the framework's own decoder write past its arrays (the
    // one-shot fuzz driver found it; the sanitizer build catches a relapse). Whatever the frames
    // decode to, the load ends with a sound or a reason.
    const auto datei = temp.datei ("feindlich.mp3");
    ASSERT_TRUE (juce::File (VORNA_TESTDATEN).getChildFile ("mp3_intensitaet_ueberlauf.mp3").copyFileTo (datei));
    kvo::OneShotPlaetze plaetze;
    juce::String meldung;
    const bool ok = plaetze.laden (0, datei, formate(), meldung, false);
    EXPECT_EQ (ok, meldung.isEmpty()) << meldung;
    EXPECT_TRUE (kvo::alleEndlich (plaetze.platz (0).roh));
}

namespace
{
// One chunk: a four-letter name, a length field (its own when `laenge` is set, else the body's)
// and the body, padded to an even size.
juce::MemoryBlock kapitel (const char* name, const juce::MemoryBlock& inhalt, bool grossEndian, juce::int64 laenge = -1)
{
    juce::MemoryOutputStream m;
    m.write (name, 4);
    const auto l = (int) (laenge >= 0 ? laenge : (juce::int64) inhalt.getSize());
    grossEndian ? m.writeIntBigEndian (l) : m.writeInt (l);
    m << inhalt;
    if ((inhalt.getSize() & 1) != 0)
        m.writeByte (0);
    return m.getMemoryBlock();
}

juce::MemoryBlock bytesAus (std::initializer_list<int> werte)
{
    juce::MemoryOutputStream m;
    for (const int w : werte)
        m.writeByte ((char) w);
    return m.getMemoryBlock();
}

// The file with `kapitel` put right before the chunk named `vor`, the container's size mended.
juce::MemoryBlock eingefuegt (const juce::MemoryBlock& datei, const char* vor, const juce::MemoryBlock& kapitel, bool grossEndian)
{
    const auto* b = static_cast<const char*> (datei.getData());
    size_t stelle = 12;
    while (stelle + 8 <= datei.getSize() && std::memcmp (b + stelle, vor, 4) != 0)
    {
        const auto* z = reinterpret_cast<const juce::uint8*> (b + stelle + 4);
        const auto l = grossEndian ? juce::ByteOrder::bigEndianInt (z) : juce::ByteOrder::littleEndianInt (z);
        stelle += 8 + l + (l & 1);
    }
    EXPECT_LT (stelle, datei.getSize()) << "no " << vor << " chunk";
    juce::MemoryBlock aus (b, stelle);
    aus.append (kapitel.getData(), kapitel.getSize());
    aus.append (b + stelle, datei.getSize() - stelle);
    const auto gesamt = (juce::uint32) (aus.getSize() - 8);
    auto* z = static_cast<char*> (aus.getData()) + 4;
    if (grossEndian)
        for (int i = 0; i < 4; ++i)
            z[i] = (char) (gesamt >> (24 - 8 * i));
    else
        for (int i = 0; i < 4; ++i)
            z[i] = (char) (gesamt >> (8 * i));
    return aus;
}
} // namespace

TEST_F (Dekodierer, MetadatenKapitelAendernNichtsAmKlang)
{
    // The framework's readers parse cue, label, loop and category chunks, and some of those
    // parsers read past their buffers or run over counts a chunk claims (the one-shot fuzz
    // driver found an AIFF category tag of one byte; the sanitizer build catches a relapse).
    // The instrument reads no metadata: with such chunks before the audio the file sounds the
    // same as without them.
    juce::AiffAudioFormat aif;
    const auto kurz = ton (3000);
    const auto wavRein = geschrieben (wav, kurz, 48000.0, 16);
    const auto aifRein = geschrieben (aif, kurz, 48000.0, 16);
    const auto riesig = bytesAus ({ 0xff, 0xff, 0xff, 0x7f });

    const struct
    {
        const char* was;
        const char* name;
        juce::MemoryBlock daten;
        const juce::MemoryBlock& rein;
    } faelle[] {
        { "AIFF category chunk with a one-byte tag", "a.aif",
          eingefuegt (aifRein, "SSND", kapitel ("cate", bytesAus ({ 0, 0, 0, 0, 'A' }), true), true), aifRein },
        { "AIFF category chunk shorter than its skipped field", "b.aif",
          eingefuegt (aifRein, "SSND", kapitel ("cate", {}, true), true), aifRein },
        { "AIFF markers and comments claiming 65535 entries", "c.aif",
          eingefuegt (eingefuegt (aifRein, "SSND", kapitel ("MARK", bytesAus ({ 0xff, 0xff }), true), true), "SSND",
                      kapitel ("COMT", bytesAus ({ 0xff, 0xff }), true), true),
          aifRein },
        { "WAV cue and loop chunks claiming 2^31 entries", "d.wav",
          eingefuegt (eingefuegt (wavRein, "data", kapitel ("cue ", riesig, false), false), "data",
                      kapitel ("smpl", bytesAus ({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0xff, 0xff, 0xff, 0x7f }),
                               false),
                      false),
          wavRein },
        { "WAV label list whose label runs past its chunk", "e.wav",
          eingefuegt (wavRein, "data",
                      kapitel ("LIST", bytesAus ({ 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 0xf0, 0xff, 0xff, 0x7f, 1, 0, 0, 0 }), false),
                      false),
          wavRein },
        { "WAV empty list before the audio", "f.wav", eingefuegt (wavRein, "data", kapitel ("LIST", {}, false), false), wavRein },
    };

    kvo::OneShotPlaetze sauber;
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        juce::String meldung;
        const auto reinDatei = ablegen (temp, juce::String ("rein_" + juce::String (f.name)).toRawUTF8(), f.rein);
        ASSERT_TRUE (sauber.laden (0, reinDatei, formate(), meldung, false)) << meldung;
        kvo::OneShotPlaetze plaetze;
        const auto datei = ablegen (temp, f.name, f.daten);
        ASSERT_TRUE (plaetze.laden (0, datei, formate(), meldung, false)) << meldung;
        EXPECT_EQ (plaetze.platz (0).roh.getNumSamples(), 3000);
        EXPECT_EQ (kvo::audioPruefwert (plaetze.platz (0).roh), kvo::audioPruefwert (sauber.platz (0).roh));
    }
}

TEST_F (Dekodierer, KoepfeDieDerLeserNichtLesenKannWerdenAbgewiesen)
{
    // Headers the framework's readers would act on with undefined behaviour (the one-shot fuzz
    // driver found both): an extensible WAV naming more channels than its channel types reach
    // past 128 unnamed ones, and an AIFF whose frames have no whole byte (it divides by their
    // size). Each is refused with a reason, the slot left as it was.
    juce::MemoryOutputStream fmt;
    fmt.writeShort ((short) 0xfffe);
    fmt.writeShort (200);
    fmt.writeInt (48000);
    fmt.writeInt (48000 * 400);
    fmt.writeShort (400);
    fmt.writeShort (16);
    fmt.writeShort (22);
    fmt.writeShort (16);
    fmt.writeInt (0); // no channel mask
    for (const int b : { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 }) // PCM
        fmt.writeByte ((char) b);
    juce::MemoryOutputStream m;
    m.write ("RIFF", 4);
    m.writeInt (0);
    m.write ("WAVE", 4);
    m << kapitel ("fmt ", fmt.getMemoryBlock(), false) << kapitel ("data", juce::MemoryBlock (4000, true), false);
    auto vieleKanaele = m.getMemoryBlock();
    const auto gesamt = (juce::uint32) (vieleKanaele.getSize() - 8);
    std::memcpy (static_cast<char*> (vieleKanaele.getData()) + 4, &gesamt, 4);

    auto nullBits = aiff (1000, 48000.0, 4000);
    bytes (nullBits)[26] = bytes (nullBits)[27] = 0; // COMM's sample size

    for (const auto& [name, daten] : { std::pair { "viele.wav", vieleKanaele }, std::pair { "nullbits.aif", nullBits } })
    {
        SCOPED_TRACE (name);
        kvo::OneShotPlaetze plaetze;
        juce::String meldung;
        EXPECT_FALSE (plaetze.laden (0, ablegen (temp, name, daten), formate(), meldung, false));
        EXPECT_TRUE (meldung.isNotEmpty());
        EXPECT_EQ (plaetze.platz (0).roh.getNumSamples(), 0);
    }
}

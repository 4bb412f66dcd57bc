// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Dekodierer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if JUCE_USE_FLAC
 #include <FLAC/stream_decoder.h>
#endif
#if JUCE_USE_OGGVORBIS
 #include <vorbis/vorbisfile.h>
#endif
#if JUCE_USE_MP3AUDIOFORMAT
 #include <mpg123.h>
#endif

namespace kvo
{
namespace
{
// A decoder that hands out frames from a store it refills a packet at a time.
class VorratQuelle : public AudioQuelle
{
public:
    int lies (float* const* ziel, int kanaele, int anzahl) final
    {
        int gegebenHier = 0;
        int leerLaeufe = 0;
        while (gegebenHier < anzahl)
        {
            if (hoechstens >= 0 && gegeben >= hoechstens)
                break;
            if (vorratStelle >= vorrat)
            {
                if (ende)
                    break;
                vorrat = vorratStelle = 0;
                nachfuellen();
                // A stream that gives neither frames nor an end is given up on.
                if (vorrat == 0 && ++leerLaeufe > 4096)
                    ende = true;
                continue;
            }
            leerLaeufe = 0;
            auto n = std::min (anzahl - gegebenHier, vorrat - vorratStelle);
            if (hoechstens >= 0)
                n = (int) std::min<juce::int64> (n, hoechstens - gegeben);
            abgeben (ziel, kanaele, gegebenHier, n);
            vorratStelle += n;
            gegebenHier += n;
            gegeben += n;
        }
        return gegebenHier;
    }

protected:
    // Decodes the next packet into the store: sets `vorrat` (frames, 0 for none this time) and
    // `ende` once the stream has ended.
    virtual void nachfuellen() = 0;
    // Frames `vorratStelle` .. + n of the first `kanaele` channels to `ziel` from `zielStelle`.
    virtual void abgeben (float* const* ziel, int kanaele, int zielStelle, int n) = 0;

    int vorrat = 0, vorratStelle = 0;
    bool ende = false;
    juce::int64 hoechstens = -1; // frames given at most; -1: to the stream's end

private:
    juce::int64 gegeben = 0;
};

#if JUCE_USE_FLAC
// libFLAC itself: its decoder says where the stream ends, where the framework's reader makes up
// silence up to the length in the header. Samples come out as the framework's reader gives them:
// left-justified by the header's bit depth, then scaled.
class FlacQuelle final : public VorratQuelle
{
public:
    FlacQuelle (std::unique_ptr<juce::InputStream> strom, float skala) : ein (std::move (strom)), ganzSkala (skala)
    {
        dekoder = FLAC__stream_decoder_new();
        if (dekoder == nullptr)
            return;
        if (FLAC__stream_decoder_init_stream (dekoder, &lesen, nullptr, nullptr, nullptr, &amEnde, &schreiben, &metadaten,
                                              &fehlerMelden, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return;
        offen = FLAC__stream_decoder_process_until_end_of_metadata (dekoder) && k.rate > 0.0 && k.kanaele > 0;
    }

    ~FlacQuelle() override
    {
        if (dekoder != nullptr)
            FLAC__stream_decoder_delete (dekoder);
    }

    bool offen = false;

private:
    void nachfuellen() override
    {
        const bool weiter = FLAC__stream_decoder_process_single (dekoder) != 0;
        const auto zustand = FLAC__stream_decoder_get_state (dekoder);
        ende = ! weiter || zustand == FLAC__STREAM_DECODER_END_OF_STREAM || zustand == FLAC__STREAM_DECODER_ABORTED;
    }

    void abgeben (float* const* ziel, int kanaele, int zielStelle, int n) override
    {
        for (int c = 0; c < kanaele; ++c)
        {
            if (c < (int) vorratKanaele.size())
                juce::FloatVectorOperations::convertFixedToFloat (ziel[c] + zielStelle, vorratKanaele[(size_t) c].data() + vorratStelle,
                                                                  ganzSkala, n);
            else
                juce::FloatVectorOperations::clear (ziel[c] + zielStelle, n);
        }
    }

    static FLAC__StreamDecoderReadStatus lesen (const FLAC__StreamDecoder*, FLAC__byte puffer[], size_t* bytes, void* q)
    {
        auto& self = *static_cast<FlacQuelle*> (q);
        const int n = *bytes > 0 ? self.ein->read (puffer, (int) std::min<size_t> (*bytes, 1u << 20)) : 0;
        *bytes = (size_t) std::max (n, 0);
        return n > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__bool amEnde (const FLAC__StreamDecoder*, void* q) { return static_cast<FlacQuelle*> (q)->ein->isExhausted(); }

    static FLAC__StreamDecoderWriteStatus schreiben (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const puffer[], void* q)
    {
        auto& self = *static_cast<FlacQuelle*> (q);
        const int n = (int) frame->header.blocksize;
        const int da = (int) frame->header.channels;
        for (size_t c = 0; c < self.vorratKanaele.size(); ++c)
        {
            auto& ziel = self.vorratKanaele[c];
            ziel.resize ((size_t) n);
            if ((int) c >= da)
            {
                std::fill (ziel.begin(), ziel.end(), 0);
                continue;
            }
            for (int i = 0; i < n; ++i)
                ziel[(size_t) i] = (int) ((juce::uint32) puffer[c][i] << self.schiebung);
        }
        self.vorrat = n;
        self.vorratStelle = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadaten (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* q)
    {
        if (m->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& self = *static_cast<FlacQuelle*> (q);
        const auto& info = m->data.stream_info;
        self.k.rate = (double) info.sample_rate;
        self.k.kanaele = info.channels;
        self.k.bits = info.bits_per_sample;
        self.k.laenge = info.total_samples > 0 ? (juce::int64) info.total_samples : -1;
        // The framework's reader stops at the header's length too.
        self.hoechstens = self.k.laenge;
        self.schiebung = (unsigned int) (32 - juce::jlimit (1, 32, (int) info.bits_per_sample));
        self.vorratKanaele.resize (std::min<size_t> (info.channels, 8));
    }

    // Damaged frames are skipped, as the framework's reader does.
    static void fehlerMelden (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    std::unique_ptr<juce::InputStream> ein;
    FLAC__StreamDecoder* dekoder = nullptr;
    const float ganzSkala;
    unsigned int schiebung = 0;
    std::vector<std::vector<int>> vorratKanaele;
};
#endif

#if JUCE_USE_OGGVORBIS
// libvorbisfile itself, with the framework's stream callbacks: it says where the audio ends.
class VorbisQuelle final : public AudioQuelle
{
public:
    explicit VorbisQuelle (std::unique_ptr<juce::InputStream> strom) : ein (std::move (strom))
    {
        const ov_callbacks rueckrufe { &lesen, &suchen, &schliessen, &stelle };
        if (ov_open_callbacks (ein.get(), &datei, nullptr, 0, rueckrufe) != 0)
            return;
        geoeffnet = true;
        const auto* info = ov_info (&datei, -1);
        if (info == nullptr)
            return;
        k.rate = (double) info->rate;
        k.kanaele = (unsigned int) std::max (info->channels, 0);
        k.bits = 16;
        k.gleitkomma = true;
        const auto gesamt = ov_pcm_total (&datei, -1);
        k.laenge = gesamt >= 0 ? (juce::int64) gesamt : -1;
        offen = k.rate > 0.0 && k.kanaele > 0;
    }

    ~VorbisQuelle() override
    {
        if (geoeffnet)
            ov_clear (&datei);
    }

    bool offen = false;

    int lies (float* const* ziel, int kanaele, int anzahl) override
    {
        int gegebenHier = 0;
        while (gegebenHier < anzahl && ! ende)
        {
            if (k.laenge >= 0 && gegeben >= k.laenge)
                break;
            auto wunsch = anzahl - gegebenHier;
            if (k.laenge >= 0)
                wunsch = (int) std::min<juce::int64> (wunsch, k.laenge - gegeben);
            float** pcm = nullptr;
            int strom = 0;
            const auto n = ov_read_float (&datei, &pcm, wunsch, &strom);
            if (n == OV_HOLE)
            {
                // A gap in the pages: go on after it, as the library means, but not for ever.
                ende = ++loecher > 64;
                continue;
            }
            if (n <= 0)
            {
                ende = true;
                break;
            }
            // A chained stream may change its channel count from one link to the next.
            const auto* info = ov_info (&datei, strom);
            const int da = info != nullptr ? info->channels : 0;
            for (int c = 0; c < kanaele; ++c)
            {
                if (c < da)
                    juce::FloatVectorOperations::copy (ziel[c] + gegebenHier, pcm[c], (int) n);
                else
                    juce::FloatVectorOperations::clear (ziel[c] + gegebenHier, (int) n);
            }
            gegebenHier += (int) n;
            gegeben += n;
        }
        return gegebenHier;
    }

private:
    static size_t lesen (void* ziel, size_t groesse, size_t anzahl, void* q)
    {
        if (groesse == 0)
            return 0;
        const auto bytes = std::min<size_t> (groesse * anzahl, 1u << 20);
        return (size_t) std::max (static_cast<juce::InputStream*> (q)->read (ziel, (int) bytes), 0) / groesse;
    }

    static int suchen (void* q, ogg_int64_t versatz, int woher)
    {
        auto* ein = static_cast<juce::InputStream*> (q);
        if (woher == SEEK_CUR)
            versatz += ein->getPosition();
        else if (woher == SEEK_END)
            versatz += ein->getTotalLength();
        return ein->setPosition (versatz) ? 0 : -1;
    }

    static int schliessen (void*) { return 0; }
    static long stelle (void* q) { return (long) static_cast<juce::InputStream*> (q)->getPosition(); }

    std::unique_ptr<juce::InputStream> ein;
    OggVorbis_File datei {};
    bool geoeffnet = false;
    juce::int64 gegeben = 0;
    int loecher = 0;
    bool ende = false;
};
#endif

#if JUCE_USE_MP3AUDIOFORMAT
// libmpg123, fuzzed for years: the framework's own MP3 decoder writes past its arrays on crafted
// intensity-stereo frames. It says where the stream ends, so no header length is needed.
class Mpg123Quelle final : public VorratQuelle
{
public:
    explicit Mpg123Quelle (std::unique_ptr<juce::InputStream> strom) : ein (std::move (strom))
    {
        static const bool bibliothekBereit = mpg123_init() == MPG123_OK;
        int fehler = 0;
        dekoder = bibliothekBereit ? mpg123_new (nullptr, &fehler) : nullptr;
        if (dekoder == nullptr)
            return;
        mpg123_param (dekoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Floats at whatever rate and channel count the stream has: the library converts nothing.
        mpg123_format_none (dekoder);
        const long* raten = nullptr;
        size_t zahl = 0;
        mpg123_rates (&raten, &zahl);
        for (size_t i = 0; i < zahl; ++i)
            mpg123_format (dekoder, raten[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_replace_reader_handle (dekoder, &lesen, &suchen, nullptr) != MPG123_OK
            || mpg123_open_handle (dekoder, ein.get()) != MPG123_OK)
            return;
        geoeffnet = true;
        long rate = 0;
        int kanaeleDa = 0, kodierung = 0;
        if (mpg123_getformat (dekoder, &rate, &kanaeleDa, &kodierung) != MPG123_OK || kodierung != MPG123_ENC_FLOAT_32)
            return;
        k.rate = (double) rate;
        k.kanaele = (unsigned int) std::max (kanaeleDa, 0);
        k.bits = 32;
        k.gleitkomma = true;
        kanaeleJetzt = kanaeleDa;
        offen = k.rate > 0.0 && k.kanaele > 0;
    }

    ~Mpg123Quelle() override
    {
        if (geoeffnet)
            mpg123_close (dekoder);
        if (dekoder != nullptr)
            mpg123_delete (dekoder);
    }

    bool offen = false;

private:
    void nachfuellen() override
    {
        size_t bytes = 0;
        const int r = mpg123_read (dekoder, reinterpret_cast<unsigned char*> (zwischen.data()), zwischen.size() * sizeof (float), &bytes);
        if (r == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int da = 0, kodierung = 0;
            mpg123_getformat (dekoder, &rate, &da, &kodierung);
            kanaeleJetzt = kodierung == MPG123_ENC_FLOAT_32 ? da : 0;
        }
        else if (r != MPG123_OK)
            ende = true;
        vorrat = kanaeleJetzt > 0 ? (int) (bytes / sizeof (float)) / kanaeleJetzt : 0;
    }

    void abgeben (float* const* ziel, int kanaele, int zielStelle, int n) override
    {
        for (int c = 0; c < kanaele; ++c)
        {
            auto* d = ziel[c] + zielStelle;
            if (c >= kanaeleJetzt)
            {
                juce::FloatVectorOperations::clear (d, n);
                continue;
            }
            const float* s = zwischen.data() + (size_t) vorratStelle * (size_t) kanaeleJetzt + (size_t) c;
            for (int i = 0; i < n; ++i)
                d[i] = s[(size_t) i * (size_t) kanaeleJetzt];
        }
    }

    static mpg123_ssize_t lesen (void* q, void* ziel, size_t bytes)
    {
        return (mpg123_ssize_t) std::max (static_cast<juce::InputStream*> (q)->read (ziel, (int) std::min<size_t> (bytes, 1u << 20)), 0);
    }

    static off_t suchen (void* q, off_t stelle, int woher)
    {
        auto* ein = static_cast<juce::InputStream*> (q);
        juce::int64 ziel = stelle;
        if (woher == SEEK_CUR)
            ziel += ein->getPosition();
        else if (woher == SEEK_END)
            ziel += ein->getTotalLength();
        return ein->setPosition (ziel) ? (off_t) ein->getPosition() : (off_t) -1;
    }

    std::unique_ptr<juce::InputStream> ein;
    mpg123_handle* dekoder = nullptr;
    bool geoeffnet = false;
    std::vector<float> zwischen = std::vector<float> (2 * 4608);
    int kanaeleJetzt = 0;
};
#endif

// The framework's WAV and AIFF readers parse metadata chunks too (cues, labels, categories,
// broadcast, loop and XML data), and some of those parsers read past their buffers, allocate what
// a length field claims or spend minutes on a hostile count. Nothing here uses metadata, so the
// reader is shown those chunks under a name it skips: it walks the file exactly as before and
// parses only the format and the audio. The walk below follows the reader's own, step by step.
class ChunkSieb final : public juce::InputStream
{
public:
    explicit ChunkSieb (std::unique_ptr<juce::InputStream> s) : ein (std::move (s))
    {
        const auto anfang = ein->getPosition();
        laenge = ein->getTotalLength();
        if (laenge > 12)
            verdeckteFinden();
        ein->setPosition (anfang);
    }

    /** False for a file the reader must not see: a WAV whose extensible format chunk claims more
        channels than the framework's channel types can name (it would form invalid ones). */
    bool lesbar() const noexcept { return ! unlesbar; }

    juce::int64 getTotalLength() override { return ein->getTotalLength(); }
    bool isExhausted() override { return ein->isExhausted(); }
    juce::int64 getPosition() override { return ein->getPosition(); }
    bool setPosition (juce::int64 p) override { return ein->setPosition (p); }

    int read (void* ziel, int anzahl) override
    {
        const auto von = ein->getPosition();
        const int gelesen = ein->read (ziel, anzahl);
        if (gelesen > 0 && ! verdeckt.empty())
            verdecken (static_cast<char*> (ziel), von, gelesen);
        return gelesen;
    }

private:
    struct Name
    {
        juce::int64 stelle;
        char ersatz[4];
    };

    // Four bytes at `stelle` as the reader's readInt gives them: zero unless all are in the file.
    bool kennung (juce::int64 stelle, char (&k)[4])
    {
        std::fill (std::begin (k), std::end (k), 0);
        return stelle >= 0 && stelle + 4 <= laenge && ein->setPosition (stelle) && ein->read (k, 4) == 4;
    }

    juce::uint32 zahl (juce::int64 stelle, bool grossEndian)
    {
        char k[4];
        if (! kennung (stelle, k))
            return 0;
        const auto* b = reinterpret_cast<const juce::uint8*> (k);
        return grossEndian ? juce::ByteOrder::bigEndianInt (b) : juce::ByteOrder::littleEndianInt (b);
    }

    juce::int64 zahl64 (juce::int64 stelle)
    {
        return (juce::int64) ((juce::uint64) zahl (stelle, false) | ((juce::uint64) zahl (stelle + 4, false) << 32));
    }

    static bool gleich (const char (&k)[4], const char* name) { return std::memcmp (k, name, 4) == 0; }

    template <std::size_t N>
    static bool eineVon (const char (&k)[4], const char* const (&namen)[N])
    {
        return std::any_of (std::begin (namen), std::end (namen), [&k] (const char* n) { return gleich (k, n); });
    }

    void verdeckteFinden()
    {
        char k[4];
        kennung (0, k);
        if (gleich (k, "RIFF") || gleich (k, "RF64"))
            wavGehen (gleich (k, "RF64"));
        else if (gleich (k, "FORM"))
            aiffGehen();
    }

    void wavGehen (bool rf64)
    {
        static const char* const metadaten[] { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" };
        juce::uint64 ende = rf64 ? 0 : (juce::uint64) zahl (4, false) + 8;
        juce::int64 datenLaenge = 0;
        char k[4];
        if (! kennung (8, k) || ! gleich (k, "WAVE"))
            return;
        juce::int64 stelle = 12;
        if (rf64)
        {
            if (! kennung (12, k) || ! gleich (k, "ds64"))
                return;
            const auto l = zahl (16, false);
            if (l < 28)
                return;
            ende = (juce::uint64) zahl64 (20) + 8;
            datenLaenge = zahl64 (28);
            stelle = 20 + (juce::int64) l + (l & 1);
        }
        while (stelle >= 0 && (juce::uint64) stelle < ende && stelle < laenge)
        {
            const bool ganz = kennung (stelle, k);
            const auto l = zahl (stelle + 4, false);
            // Where the reader stands after the header: a cut-off header is read as far as it goes.
            const auto kopfEnde = std::min (stelle + 8, laenge);
            auto kapitelEnde = kopfEnde + (juce::int64) l + (l & 1);
            if (ganz && eineVon (k, metadaten))
            {
                // A zero length ends the reader's walk at a chunk it does not know; at one it
                // knows and reads nothing of, the walk goes on as it did.
                verdeckt.push_back ({ stelle, { 'J', 'U', 'N', 'K' } });
                if (l == 0)
                    std::memcpy (verdeckt.back().ersatz, "Trkn", 4);
            }
            else if (ganz && gleich (k, "fmt "))
            {
                // Past 128 channels beyond the mask the reader's discrete channel types leave
                // their enumeration's range.
                const auto formatUndKanaele = zahl (kopfEnde, false);
                if ((formatUndKanaele & 0xffff) == 0xfffe && l >= 40 && (formatUndKanaele >> 16) > 128)
                    unlesbar = true;
            }
            else if (ganz && gleich (k, "data"))
            {
                if (rf64 && datenLaenge > 0)
                    kapitelEnde = kopfEnde + datenLaenge + (datenLaenge & 1);
            }
            else if (kapitelEnde <= kopfEnde)
            {
                break;
            }
            stelle = kapitelEnde;
        }
    }

    void aiffGehen()
    {
        static const char* const metadaten[] { "MARK", "COMT", "INST", "basc", "cate" };
        const auto ende = (juce::int64) 8 + (juce::int32) zahl (4, true);
        char k[4];
        if (! kennung (8, k) || ! (gleich (k, "AIFF") || gleich (k, "AIFC")))
            return;
        for (juce::int64 stelle = 12; stelle < ende && stelle < laenge;)
        {
            const bool ganz = kennung (stelle, k);
            const auto l = zahl (stelle + 4, true);
            if (ganz && eineVon (k, metadaten))
                verdeckt.push_back ({ stelle, { 'J', 'U', 'N', 'K' } });
            const auto kapitelEnde = std::min (stelle + 8, laenge) + (juce::int64) l;
            stelle = kapitelEnde + (kapitelEnde & 1);
        }
    }

    void verdecken (char* ziel, juce::int64 von, int anzahl) const
    {
        auto it = std::lower_bound (verdeckt.begin(), verdeckt.end(), von - 3,
                                    [] (const Name& n, juce::int64 s) { return n.stelle < s; });
        for (; it != verdeckt.end() && it->stelle < von + anzahl; ++it)
            for (int i = 0; i < 4; ++i)
                if (const auto s = it->stelle + i; s >= von && s < von + anzahl)
                    ziel[s - von] = it->ersatz[i];
    }

    std::unique_ptr<juce::InputStream> ein;
    juce::int64 laenge = 0;
    std::vector<Name> verdeckt; // in file order
    bool unlesbar = false;
};

// Any other format through the framework's reader, which fills with silence past the real end;
// the stream tells when its bytes are all read.
class JuceQuelle final : public AudioQuelle
{
public:
    JuceQuelle (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> strom)
    {
        datenStrom = strom.get();
        leser.reset (format.createReaderFor (strom.release(), true));
        // Frames of no whole byte cannot be read: the AIFF reader would divide by their size.
        if (leser != nullptr && leser->lengthInSamples > 0 && (leser->numChannels * leser->bitsPerSample) / 8 == 0)
            leser.reset();
        if (leser == nullptr)
            return;
        k.rate = leser->sampleRate;
        k.kanaele = leser->numChannels;
        k.bits = leser->bitsPerSample;
        k.gleitkomma = leser->usesFloatingPointData;
        k.komprimiert = format.isCompressed();
        k.laenge = std::max<juce::int64> (leser->lengthInSamples, 0);
    }

    bool offen() const { return leser != nullptr; }

    int lies (float* const* ziel, int kanaele, int anzahl) override
    {
        if (stelle >= k.laenge)
            return 0;
        const auto n = (int) std::min<juce::int64> (anzahl, k.laenge - stelle);
        nachDemEnde = datenStrom->isExhausted();
        if (! leser->read (ziel, kanaele, stelle, n))
            return -1;
        stelle += n;
        return n;
    }

    bool nurNochStille() const override { return nachDemEnde; }

private:
    juce::InputStream* datenStrom = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> leser;
    juce::int64 stelle = 0;
    bool nachDemEnde = false;
};

bool stille (const juce::AudioBuffer<float>& b, int n)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        const auto bereich = juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (c), n);
        if (bereich.getStart() != 0.0f || bereich.getEnd() != 0.0f)
            return false;
    }
    return true;
}
} // namespace

std::unique_ptr<AudioQuelle> quelleOeffnen (juce::AudioFormat& format, const juce::File& datei, float ganzSkala)
{
    auto ein = datei.createInputStream();
    if (ein == nullptr)
        return {};
#if JUCE_USE_FLAC
    if (dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr)
    {
        auto q = std::make_unique<FlacQuelle> (std::move (ein), ganzSkala);
        return q->offen ? std::move (q) : nullptr;
    }
#endif
#if JUCE_USE_OGGVORBIS
    if (dynamic_cast<juce::OggVorbisAudioFormat*> (&format) != nullptr)
    {
        auto q = std::make_unique<VorbisQuelle> (std::move (ein));
        return q->offen ? std::move (q) : nullptr;
    }
#endif
#if JUCE_USE_MP3AUDIOFORMAT
    if (dynamic_cast<juce::MP3AudioFormat*> (&format) != nullptr)
    {
        auto q = std::make_unique<Mpg123Quelle> (std::move (ein));
        return q->offen ? std::move (q) : nullptr;
    }
#endif
    juce::ignoreUnused (ganzSkala);
    auto sieb = std::make_unique<ChunkSieb> (std::move (ein));
    if (! sieb->lesbar())
        return {};
    auto q = std::make_unique<JuceQuelle> (format, std::move (sieb));
    return q->offen() ? std::move (q) : nullptr;
}

DekodierEnde dekodieren (AudioQuelle& quelle, int kanaele, juce::int64 hoechstFrames, juce::AudioBuffer<float>& audio)
{
    kanaele = std::max (kanaele, 1);
    hoechstFrames = juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), hoechstFrames);
    constexpr int stueck = 4096;
    constexpr juce::int64 blockFrames = 65536;
    // The header's length sizes the first block up to this many values: the common file fits in
    // one allocation, and a header that lies costs no more than this.
    constexpr juce::int64 geglaubteWerte = 4 * 1024 * 1024;
    const auto& kopf = quelle.kopf();
    // Silence after the file's end is held back; this much of it in a row ends the audio.
    const auto stilleGrenze = (juce::int64) std::max (65536.0, std::isfinite (kopf.rate) ? std::min (kopf.rate, 1.0e6) * 2.0 : 0.0);

    std::vector<juce::AudioBuffer<float>> bloecke;
    int belegt = 0;
    juce::int64 gesamt = 0;
    const auto anhaengen = [&] (const juce::AudioBuffer<float>* von, juce::int64 n) {
        juce::int64 kopiert = 0;
        while (kopiert < n)
        {
            if (bloecke.empty() || belegt == bloecke.back().getNumSamples())
            {
                auto groesse = blockFrames;
                if (bloecke.empty() && kopf.laenge > 0)
                    groesse = juce::jlimit<juce::int64> (1, std::max (blockFrames, geglaubteWerte / kanaele),
                                                         std::min (kopf.laenge, hoechstFrames));
                bloecke.emplace_back (kanaele, (int) groesse);
                belegt = 0;
            }
            auto& block = bloecke.back();
            const auto m = (int) std::min<juce::int64> (n - kopiert, block.getNumSamples() - belegt);
            for (int c = 0; c < kanaele; ++c)
            {
                if (von != nullptr)
                    block.copyFrom (c, belegt, *von, c, (int) kopiert, m);
                else
                    juce::FloatVectorOperations::clear (block.getWritePointer (c, belegt), m);
            }
            belegt += m;
            kopiert += m;
        }
        gesamt += n;
    };

    juce::AudioBuffer<float> kratz (kanaele, stueck);
    juce::int64 gehalten = 0;
    auto ergebnis = DekodierEnde::ende;
    for (;;)
    {
        if (gesamt + gehalten >= hoechstFrames)
        {
            ergebnis = DekodierEnde::grenze;
            break;
        }
        const auto n = (int) std::min<juce::int64> (stueck, hoechstFrames - gesamt - gehalten);
        const int r = quelle.lies (kratz.getArrayOfWritePointers(), kanaele, n);
        if (r < 0)
            return DekodierEnde::fehler;
        if (r == 0)
            break;
        if (quelle.nurNochStille() && stille (kratz, r))
        {
            gehalten += r;
            if (gehalten > stilleGrenze)
                break;
            continue;
        }
        if (gehalten > 0)
            anhaengen (nullptr, gehalten);
        gehalten = 0;
        anhaengen (&kratz, r);
    }

    // One block that the audio fills well is kept as it is; anything else is joined exactly.
    if (bloecke.size() == 1 && gesamt * 2 >= bloecke.front().getNumSamples())
    {
        audio = std::move (bloecke.front());
        audio.setSize (kanaele, (int) gesamt, true, false, true);
        return ergebnis;
    }
    audio.setSize (kanaele, (int) gesamt);
    juce::int64 stelleImZiel = 0;
    for (size_t i = 0; i < bloecke.size(); ++i)
    {
        const auto m = (int) std::min<juce::int64> (bloecke[i].getNumSamples(), gesamt - stelleImZiel);
        for (int c = 0; c < kanaele; ++c)
            audio.copyFrom (c, (int) stelleImZiel, bloecke[i], c, 0, m);
        stelleImZiel += m;
        bloecke[i] = {};
    }
    return ergebnis;
}
} // namespace kvo

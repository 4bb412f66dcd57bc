// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/EbenenAudio.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/Dekodierer.h"
#include "content/InhaltsSchluessel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kvo::preset
{
namespace
{
// Stores layer audio as FLAC or WAV, reads it back within fixed limits and measures it. Both
// integer writers bring samples onto the 24-bit grid, or check that they are there, before
// schreibeGanzzahlig, which does not round. On the way in, flacLesen24 decodes, entschluesseln
// wraps the result in an immutable shared buffer, and ebeneVorlesen and ebeneLesen look for a
// finished copy first. Those copies are matched by DateiStand, so a stand has to be taken before
// decoding starts and compared again afterwards. The table of shared buffers is guarded by
// geteiltSperre.
constexpr int blockGroesse = 4096;
constexpr int streamPuffer = 32768;

std::unique_ptr<juce::FileOutputStream> oeffneZiel (const juce::File& ziel, juce::String& meldung)
{
    // FileOutputStream goes on at the end of an existing file, so without this the new audio would
    // land behind the old bytes.
    ziel.deleteFile();
    auto aus = std::make_unique<juce::FileOutputStream> (ziel, streamPuffer);
    if (aus->failedToOpen())
    {
        meldung = "Cannot write " + ziel.getFullPathName();
        return {};
    }
    return aus;
}

// A writer of that format on a fresh file, owning its stream; null with the reason in meldung.
std::unique_ptr<juce::AudioFormatWriter> schreiberFuer (juce::AudioFormat& format, const char* name, const juce::File& ziel,
                                                        double rate, int kanaele, int bits, int qualitaet,
                                                        juce::String& meldung)
{
    auto aus = oeffneZiel (ziel, meldung);
    if (aus == nullptr)
        return {};
    // createWriterFor takes over the stream only when it succeeds. Until the release below, aus
    // still owns it, so the early return closes the file.
    std::unique_ptr<juce::AudioFormatWriter> schreiber (
        format.createWriterFor (aus.get(), rate, (unsigned int) kanaele, bits, {}, qualitaet));
    if (schreiber == nullptr)
    {
        meldung = juce::String ("No ") + name + " writer for " + ziel.getFileName();
        return {};
    }
    aus.release(); // the writer owns the stream now
    return schreiber;
}

// Returns false every time, so a caller can set the message and fail in one statement.
bool leerOderZuLang (const juce::File& datei, juce::String& meldung)
{
    meldung = datei.getFileName() + " is empty or too long";
    return false;
}

// Samples already on the 24-bit grid go in as integers: the float path of JUCE's writers loses
// a step near full scale.
bool schreibeGanzzahlig (std::unique_ptr<juce::AudioFormatWriter> schreiber, const juce::AudioBuffer<float>& audio,
                         const juce::File& ziel, juce::String& meldung)
{
    const int kanaele = audio.getNumChannels();
    juce::HeapBlock<int> ganz ((size_t) kanaele * blockGroesse);
    // The extra last entry stays null: write() takes a list of channel pointers that ends with a
    // null.
    std::vector<const int*> zeiger ((size_t) kanaele + 1, nullptr);
    for (int k = 0; k < kanaele; ++k)
        zeiger[(size_t) k] = ganz.get() + (size_t) k * blockGroesse;
    for (int start = 0; start < audio.getNumSamples(); start += blockGroesse)
    {
        const int n = std::min (blockGroesse, audio.getNumSamples() - start);
        for (int k = 0; k < kanaele; ++k)
        {
            const auto* quelle = audio.getReadPointer (k, start);
            auto* z = ganz.get() + (size_t) k * blockGroesse;
            // Left-justified in 32 bits: the 24-bit step times 256.
            for (int i = 0; i < n; ++i)
                z[i] = (int) (quelle[i] * 8388608.0f) * 256;
        }
        if (! schreiber->write (zeiger.data(), n))
        {
            meldung = "Writing failed: " + ziel.getFileName();
            return false;
        }
    }
    // Destroying the writer completes the file and closes its stream, so this has to happen before
    // success is reported.
    schreiber.reset();
    return true;
}
} // namespace

juce::File vornaAudioOrdner (const juce::File& presetDatei)
{
    return presetDatei.getSiblingFile (presetDatei.getFileNameWithoutExtension() + ".vorna-audio");
}

juce::String ebenenDateiName (const EbeneAudio& ebene, int favoritNummer)
{
    juce::String praefix;
    // Track 0 at level 7 with exact audio gives "spur1_E007.flac"; level 1234 keeps its four
    // digits. A role not named here falls to the favourite prefix, the only one that uses
    // favoritNummer. A layer without audio gets ".wav".
    if (ebene.role == "gewaehlt")
        praefix = "gewaehlt";
    else if (ebene.role == "spur" || ebene.role == "chaos")
        praefix = ebene.role + juce::String (ebene.track + 1);
    else
        praefix = "favorit" + juce::String (favoritNummer);
    const auto endung = ebene.audio != nullptr && istExakt24Bit (*ebene.audio, ebene.rate) ? ".flac" : ".wav";
    return praefix + "_E" + juce::String (std::max (0, ebene.level)).paddedLeft ('0', 3) + endung;
}

bool ebenenDateiNameGueltig (const juce::String& name)
{
    // With no separators and no leading dot, "." and ".." are refused too, so the name can only
    // mean a direct child of the layer folder.
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\:") && ! name.startsWithChar ('.');
}

bool istExakt24Bit (const juce::AudioBuffer<float>& audio, double rate)
{
    const int kanaele = audio.getNumChannels();
    if (audio.getNumSamples() < 1 || kanaele < 1 || kanaele > 8)
        return false;
    // Written as a negated range so that a NaN rate fails as well.
    if (! (rate >= 1.0 && rate < 655360.0) || rate != std::floor (rate))
        return false;
    // A FLAC frame header holds a rate in 16 bits, either in Hz or in tens of Hz: 88200 fits,
    // 88201 does not.
    if (rate >= 65536.0 && std::fmod (rate, 10.0) != 0.0)
        return false;
    for (int k = 0; k < kanaele; ++k)
    {
        const auto* p = audio.getReadPointer (k);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double v = (double) p[i] * 8388608.0;
            // The highest step is 8388607, so -1.0 passes and 1.0 does not; NaN fails the negated
            // range. Negative zero is refused because an integer sample has no sign for zero and
            // the value would come back changed.
            if (! (v >= -8388608.0 && v <= 8388607.0) || v != std::floor (v) || (p[i] == 0.0f && std::signbit (p[i])))
                return false;
        }
    }
    return true;
}

bool schreibeFlac (const juce::File& ziel, const juce::AudioBuffer<float>& audio, double rate, juce::String& meldung)
{
    // Checked before the writer is made, because opening the target deletes what was there: a
    // refusal leaves an existing file as it was.
    if (! istExakt24Bit (audio, rate))
    {
        meldung = "Not 24-bit exact - cannot store as FLAC: " + ziel.getFileName();
        return false;
    }
#if JUCE_USE_FLAC
    juce::FlacAudioFormat flac;
    auto schreiber = schreiberFuer (flac, "FLAC", ziel, rate, audio.getNumChannels(), 24, 5, meldung);
    return schreiber != nullptr && schreibeGanzzahlig (std::move (schreiber), audio, ziel, meldung);
#else
    meldung = "No FLAC writer for " + ziel.getFileName();
    return false;
#endif
}

bool schreibeWav (const juce::File& ziel, const juce::AudioBuffer<float>& audio, double rate, juce::String& meldung)
{
    juce::WavAudioFormat wav;
    auto schreiber = schreiberFuer (wav, "WAV", ziel, rate, std::max (1, audio.getNumChannels()), 32, 0, meldung);
    if (schreiber == nullptr)
        return false;
    if (! schreiber->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        meldung = "Writing failed: " + ziel.getFileName();
        return false;
    }
    schreiber.reset();
    return true;
}

bool schreibeWav24 (const juce::File& ziel, const juce::AudioBuffer<float>& audio, double rate, juce::String& meldung)
{
    // Works on a copy, as the caller's buffer is const. The clear is needed because a new
    // AudioBuffer is not zeroed; a buffer without channels thus becomes one silent channel.
    juce::AudioBuffer<float> gerastert (std::max (1, audio.getNumChannels()), audio.getNumSamples());
    gerastert.clear();
    for (int k = 0; k < audio.getNumChannels(); ++k)
        gerastert.copyFrom (k, 0, audio, k, 0, audio.getNumSamples());
    // Must come before schreibeGanzzahlig, which relies on every sample being a 24-bit step in
    // range.
    aufVierundzwanzigBit (gerastert);

    juce::WavAudioFormat wav;
    auto schreiber = schreiberFuer (wav, "WAV", ziel, rate, gerastert.getNumChannels(), 24, 0, meldung);
    return schreiber != nullptr && schreibeGanzzahlig (std::move (schreiber), gerastert, ziel, meldung);
}

// audio is replaced only on success. rate is already overwritten once the header has been
// accepted, so a caller must not use it after a failure.
bool flacLesen24 (const juce::File& datei, juce::AudioBuffer<float>& audio, double& rate, juce::String& meldung)
{
    const bool istFlac = datei.hasFileExtension ("flac");
    std::unique_ptr<AudioQuelle> quelle;
    if (istFlac)
    {
#if JUCE_USE_FLAC
        juce::FlacAudioFormat flac;
        // Left-justified 24-bit samples: exactly the integer step times 2^-23.
        quelle = quelleOeffnen (flac, datei, 1.0f / 2147483648.0f);
#endif
    }
    else
    {
        juce::WavAudioFormat wav;
        quelle = quelleOeffnen (wav, datei);
    }
    // Also reached for a ".flac" file when the build has no FLAC support, since quelle then stays
    // null.
    if (quelle == nullptr)
    {
        meldung = "Cannot read " + datei.getFileName();
        return false;
    }
    const auto& kopf = quelle->kopf();
    if (istFlac && (kopf.bits != 24 || kopf.gleitkomma))
    {
        meldung = datei.getFileName() + " is not a 24-bit FLAC";
        return false;
    }

    rate = kopf.rate > 0.0 ? kopf.rate : 48000.0;
    const auto laenge = kopf.laenge; // -1: the header does not say
    const int kanaele = (int) std::min<unsigned int> (kopf.kanaele, 2);
    // A length of -1 passes all of these tests. The duration test stands before the product, which
    // keeps laenge * kanaele far inside 64 bits. Stereo at 96000 Hz may last the full 600 s,
    // exactly 115200000 values; stereo at 192000 Hz reaches that limit after 300 s.
    if (! std::isfinite (rate) || rate > hoechsteLeseRate || laenge == 0 || kanaele < 1
        || (double) laenge > hoechsteLeseSekunden * rate || laenge * kanaele > hoechsteLeseWerte)
        return leerOderZuLang (datei, meldung);
    // Uncompressed data cannot be longer than the file, and a FLAC frame of up to 65535 samples
    // takes more than 8 bytes: a header that claims more is crafted.
    const auto groesse = datei.getSize();
    // An 800-byte FLAC may claim up to 101 * 65536 = 6619136 frames. For WAV all channels of the
    // file count, not just the two that are read: 1000 frames of 24-bit stereo need 6000 bytes.
    if (istFlac ? laenge > (groesse / 8 + 1) * 65536
                : laenge * (juce::int64) kopf.kanaele * (juce::int64) std::max (1u, kopf.bits / 8) > groesse)
        return leerOderZuLang (datei, meldung);

    // What the file holds, up to the limits; never what a header claims.
    const auto hoechstens = laenge > 0 ? laenge
                                       : std::min ((juce::int64) std::floor (hoechsteLeseSekunden * rate),
                                                   hoechsteLeseWerte / kanaele);
    juce::AudioBuffer<float> gelesen;
    // When the header gives no length, the stricter of the two limits applies: at 48000 Hz stereo
    // that is 28800000 frames from the duration, not 57600000 from the value count. A file that
    // ends before its claimed length still succeeds with the frames it had.
    const auto ende = dekodieren (*quelle, kanaele, hoechstens, gelesen);
    if (ende == DekodierEnde::fehler)
    {
        meldung = "Reading failed: " + datei.getFileName();
        return false;
    }
    // Reaching the limit is the normal end when the length was known. With an unknown length it
    // means more audio may follow, so the file is refused instead of being cut short.
    if (gelesen.getNumSamples() < 1 || (laenge < 0 && ende == DekodierEnde::grenze))
        return leerOderZuLang (datei, meldung);
    audio = std::move (gelesen);
    return true;
}

namespace
{
// A file as it is now: path, size and modification time to the file system's resolution, so a
// file written again after it was decoded is never taken for the old one.
struct DateiStand
{
    juce::String pfad;
    std::uintmax_t groesse = 0;
    std::int64_t zeit = 0;
    bool operator== (const DateiStand& o) const { return pfad == o.pfad && groesse == o.groesse && zeit == o.zeit; }
};

// Uses the error_code overloads, so a missing or unreadable file gives nullopt and not an
// exception. The time is a raw tick count, good only for testing equality.
std::optional<DateiStand> standVon (const juce::File& datei)
{
    std::error_code fehler;
    const std::filesystem::path p (datei.getFullPathName().toStdString());
    const auto groesse = std::filesystem::file_size (p, fehler);
    if (fehler)
        return std::nullopt;
    const auto zeit = std::filesystem::last_write_time (p, fehler);
    if (fehler)
        return std::nullopt;
    return DateiStand { datei.getFullPathName(), groesse, (std::int64_t) zeit.time_since_epoch().count() };
}

struct Vorgelesen
{
    Ton audio;
    double rate = 0.0;
    // Computed when the audio is kept; ebeneLesen compares it with the value its caller expects.
    std::uint32_t pruefwert = 0;
};

// What the preload decoded, until a load takes it; about the layers of two presets at most.
Merkliste<DateiStand, Vorgelesen>& vorgelesene()
{
    static Merkliste<DateiStand, Vorgelesen> liste (32);
    return liste;
}
// Ten seconds of 48000 Hz stereo are 960000 floats, so 16 such layers fit.
constexpr long long vorgeleseneGrenze = 16000000; // floats over all kept layers

// Every decoded layer file while anyone holds its audio: one decoded copy serves every level that
// names the same unchanged file.
struct Geteilt
{
    DateiStand stand;
    // Weak, so the table keeps no audio alive: the entry expires when the last holder lets go.
    std::weak_ptr<const juce::AudioBuffer<float>> audio;
    double rate = 0.0;
};
// Held only while the table is searched or changed, never during decoding. Two threads may
// therefore decode the same file at once; the later teilen replaces the entry, and both buffers
// stay valid for their holders.
std::mutex geteiltSperre;
std::vector<Geteilt> geteilte;

Ton geteiltFinden (const DateiStand& stand, double& rate)
{
    const std::lock_guard<std::mutex> lk (geteiltSperre);
    for (const auto& g : geteilte)
        if (g.stand == stand)
            if (auto audio = g.audio.lock())
            {
                rate = g.rate;
                return audio;
            }
    return {};
}

void teilen (const DateiStand& stand, const Ton& audio, double rate)
{
    const std::lock_guard<std::mutex> lk (geteiltSperre);
    // Drops the old entry for the same stand, so there are no duplicates, and all expired ones, so
    // the table does not grow with files nobody holds any more.
    geteilte.erase (std::remove_if (geteilte.begin(), geteilte.end(),
                                    [&stand] (const Geteilt& g) { return g.stand == stand || g.audio.expired(); }),
                    geteilte.end());
    geteilte.push_back ({ stand, audio, rate });
}

// Decoded once; shared when the file did not change while it was read (what was read may then be
// neither the old nor the new file).
bool entschluesseln (const juce::File& datei, const std::optional<DateiStand>& vorher, Ton& audio, double& rate,
                     juce::String& meldung)
{
    juce::AudioBuffer<float> gelesen;
    if (! flacLesen24 (datei, gelesen, rate, meldung))
        return false;
    audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (gelesen));
    // An empty vorher or nachher also prevents sharing; the caller still gets the audio.
    if (const auto nachher = standVon (datei); vorher && nachher && *nachher == *vorher)
        teilen (*vorher, audio, rate);
    return true;
}
} // namespace

bool ebeneVorlesen (const juce::File& datei, Ton& audio, double& rate)
{
    const auto vorher = standVon (datei);
    juce::String meldung;
    // Without a stand there is nothing to file the result under, so it gives up here, while
    // ebeneLesen goes on to decode.
    if (! vorher)
        return false;
    if (! (audio = geteiltFinden (*vorher, rate)) && ! entschluesseln (datei, vorher, audio, rate, meldung))
        return false;
    // The file changed or vanished meanwhile: the caller keeps the audio, but it is not stored, as
    // a later load would look for the new stand.
    if (const auto nachher = standVon (datei); ! nachher || ! (*nachher == *vorher))
        return true;
    vorgelesene().merke (*vorher, Vorgelesen { audio, rate, gemerkterAudioPruefwert (*audio) },
                         [] (const Vorgelesen& v) { return (long long) v.audio->getNumChannels() * v.audio->getNumSamples(); },
                         vorgeleseneGrenze);
    return true;
}

bool ebeneLesen (const juce::File& datei, std::uint32_t pruefwert, Ton& audio, double& rate, juce::String& meldung)
{
    const auto stand = standVon (datei);
    // Without a stand both lookups are skipped, and the decoder below supplies the error message.
    if (stand)
    {
        // The check value guards against a file rewritten within the time stamp's resolution.
        if (auto v = vorgelesene().nimm (*stand); v && pruefwert != 0 && v->pruefwert == pruefwert)
        {
            audio = std::move (v->audio);
            rate = v->rate;
            return true;
        }
        // Found by the stand alone; pruefwert plays no part here.
        if ((audio = geteiltFinden (*stand, rate)))
            return true;
    }
    return entschluesseln (datei, stand, audio, rate, meldung);
}

EbenenMasse ebenenMasse (const juce::AudioBuffer<float>& audio, double rate)
{
    // Starts with -1 in every field, which is what too short, silent or channel-less audio
    // returns.
    EbenenMasse m;
    const int n = audio.getNumSamples();
    if (audio.getNumChannels() < 1 || n < 16)
        return m;
    const auto* x = audio.getReadPointer (0);
    // Coefficient of a one-pole high-pass at 1500 Hz. At 48000 Hz the term is 0.19635 and a is
    // 0.83588, the very value used when the rate is unknown.
    const double a = rate > 0.0 ? 1.0 / (2.0 * juce::MathConstants<double>::pi * 1500.0 / rate + 1.0)
                                : 0.8358761096610933;
    double summeX = 0.0, summeY = 0.0, spitze = 0.0, y = 0.0, xVorher = 0.0;
    for (int i = 0; i < n; ++i)
    {
        y = ((double) x[i] + y - xVorher) * a;
        xVorher = x[i];
        summeX += (double) x[i] * x[i];
        summeY += y * y;
        spitze = std::max (spitze, std::abs ((double) x[i]));
    }
    const double rms = std::sqrt (summeX / n);
    // Negated so that NaN samples also end here as not measurable.
    if (! (rms >= 1.0e-6))
        return m;
    // Share of the energy left after the high-pass: near 0 for low tones, towards 1 for bright
    // ones. The crest below is peak over RMS, about 1.41 for a sine.
    m.mhell = (float) juce::jlimit (0.0, 1.0, summeY / std::max (summeX, 1.0e-12));
    m.mcrest = (float) juce::jlimit (0.0, 100.0, spitze / rms);

    const double fensterLaenge = (rate > 0.0 ? rate : 48000.0) * 0.05;
    // 50 ms, or 2400 samples at 48000 Hz. The cap at n + 1 keeps the conversion to int in range
    // for a huge rate; no window fits then. A rest shorter than a window is left out.
    const int fenster = std::max (16, (int) std::min (fensterLaenge, (double) n + 1.0));
    std::vector<double> werte;
    for (int start = 0; start + fenster <= n; start += fenster)
    {
        double s = 0.0;
        for (int i = start; i < start + fenster; ++i)
            s += (double) x[i] * x[i];
        werte.push_back (std::sqrt (s / fenster));
    }
    // Under four windows, less than 0.2 s at 48000 Hz, the change counts as 0, not as
    // unmeasurable.
    if (werte.size() < 4)
    {
        m.mwechsel = 0.0f;
        return m;
    }
    double mittel = 0.0;
    for (auto w : werte)
        mittel += w;
    mittel /= (double) werte.size();
    double varianz = 0.0;
    for (auto w : werte)
        varianz += (w - mittel) * (w - mittel);
    varianz /= (double) werte.size();
    // Standard deviation over mean, so overall loudness cancels out: window levels 0.1, 0.3, 0.1,
    // 0.3 have mean 0.2 and deviation 0.1, which gives 0.5.
    m.mwechsel = (float) juce::jlimit (0.0, 100.0, std::sqrt (varianz) / std::max (mittel, 1.0e-9));
    return m;
}
} // namespace kvo::preset

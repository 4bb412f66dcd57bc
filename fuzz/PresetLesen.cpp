// Preset files and their layer audio with hostile bytes. The first byte chooses: even, the bytes
// are the ".vorna" file beside a sound audio folder; odd, they are the layer's WAV file under a
// sound preset. A refused file must say why; whatever is read must be sound (one chosen layer at
// most, tracks 0..4, finite audio of one or two channels whose checksum is the stored one); the
// pool scan and the entry load must keep to their limits; and reading changes no file.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "content/PresetDatei.h"
#include "content/PresetPool.h"
#include "fuzz/ArbeitsOrdner.h"
#include "fuzz/Bytes.h"

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Builds a preset folder for each input in which one half is the input and the other a fixed
// counterpart, then reads it along two paths. leseDatei parses the preset and loads its layers;
// poolScannen scans the folder on its own, whatever leseDatei decided, and its entries load their
// audio afterwards through audioLaden. The file bytes are copied before the first read and
// compared after the last. This name stands both in the fixed preset and on disk, and the two must
// stay equal for the layers to find their audio.
constexpr const char* ebenenName = "gewaehlt_E001.wav";

juce::AudioBuffer<float> festerTon()
{
    // Values run from -0.5 to 31/64 in steps of 1/64, which a float holds exactly, so each call
    // gives the same samples and the same checksum.
    juce::AudioBuffer<float> b (1, 64);
    for (int i = 0; i < 64; ++i)
        b.setSample (0, i, (float) (i - 32) / 64.0f);
    return b;
}

juce::String festesPreset()
{
    // One layer per role, all three pointing at the same file, so a single hostile WAV goes
    // through each role. The checksums are those of festerTon: audio that decodes to anything else
    // must not come back as a layer.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VornaPreset fileFormat=\"2\" schemaVersion=\"1\" pluginVersion=\"1.0.1\">"
           "<Meta name=\"F\" created=\"2026-12-01\"/><Ebenen>"
           "<Ebene role=\"gewaehlt\" level=\"1\" seed=\"7\" file=\"" + juce::String (ebenenName) + "\" checksum=\""
           + juce::String::toHexString (kvo::audioPruefwert (festerTon())) + "\"/>"
           "<Ebene role=\"spur\" level=\"2\" track=\"1\" file=\"" + ebenenName + "\" checksum=\""
           + juce::String::toHexString (kvo::audioPruefwert (festerTon())) + "\"/>"
           "<Ebene role=\"chaos\" level=\"3\" track=\"0\" file=\"" + ebenenName + "\" checksum=\""
           + juce::String::toHexString (kvo::audioPruefwert (festerTon())) + "\"/>"
           "</Ebenen><Spuren><Spur1 loop=\"1\" von=\"0.5\"/></Spuren>"
           "<Parameters><PARAM id=\"tvn_vornaModus\" value=\"2\"/></Parameters></VornaPreset>\r\n";
}

void pruefeAudio (const juce::AudioBuffer<float>& audio)
{
    if (audio.getNumChannels() < 1 || audio.getNumChannels() > 2 || audio.getNumSamples() < 1)
        fuzz::fehler ("layer audio of no length or more than two channels");
    if (! kvo::alleEndlich (audio))
        fuzz::fehler ("layer audio not finite");
}

juce::MemoryBlock inhalt (const juce::File& f)
{
    juce::MemoryBlock b;
    // The result is ignored: a file that is missing or unreadable gives an empty block, which
    // gleich can compare.
    f.loadFileAsData (b);
    return b;
}

// JUCE's comparison hands memcmp a null pointer for empty blocks.
bool gleich (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    if (n < 1)
        return 0;
    const auto& ordner = fuzz::arbeitsOrdner ("preset");
    // Clears what the previous input left, which the pool scan would otherwise find as well.
    ordner.deleteRecursively();
    ordner.createDirectory();
    const auto preset = ordner.getChildFile ("F.vorna");
    const auto audioOrdner = kvo::preset::vornaAudioOrdner (preset);
    audioOrdner.createDirectory();
    const auto ebenenDatei = audioOrdner.getChildFile (ebenenName);

    juce::String meldung;
    // The lowest bit decides: 6 makes the preset hostile, 7 the WAV.
    const bool presetFuzz = (daten[0] & 1) == 0;
    if (presetFuzz)
    {
        // A one-byte input leaves no bytes to write; JUCE then deletes the file, so the reader
        // meets a missing preset. If the setup fails, the run ends without a verdict.
        if (! preset.replaceWithData (daten + 1, n - 1)
            || ! kvo::preset::schreibeWav (ebenenDatei, festerTon(), 48000.0, meldung))
            return 0;
    }
    else if (! preset.replaceWithText (festesPreset()) || ! ebenenDatei.replaceWithData (daten + 1, n - 1))
        return 0;
    // Taken after the setup and before the first read, for both files, since the fixed one must
    // not change either.
    const auto presetVorher = inhalt (preset), audioVorher = inhalt (ebenenDatei);

    kvo::preset::LadeBericht bericht;
    kvo::preset::PresetInhalt gelesen;
    const auto wurzel = kvo::preset::leseDatei (bericht, preset, gelesen);
    if (wurzel == nullptr)
    {
        if (bericht.fehler.isEmpty())
            fuzz::fehler ("a refused preset without a text");
        // The structure was empty before the call, so anything in it now was left by the refused
        // read.
        if (! gelesen.ebenen.empty() || ! gelesen.samples.empty())
            fuzz::fehler ("a refused preset left content");
    }
    else
    {
        if (bericht.fehler.isNotEmpty())
            fuzz::fehler ("a read preset with an error text");
        if (gelesen.meta.name.isEmpty())
            fuzz::fehler ("a preset without a name");
        if (bericht.ebenenGeladen != (int) gelesen.ebenen.size())
            fuzz::fehler ("layer count is not the layers read");
        int gewaehlt = 0;
        for (const auto& e : gelesen.ebenen)
        {
            gewaehlt += e.role == "gewaehlt" ? 1 : 0;
            if (e.role == "spur" && (e.track < 0 || e.track > 4))
                fuzz::fehler ("a track layer outside the five tracks");
            if (e.role == "chaos" && (e.track < 0 || e.track > 1))
                fuzz::fehler ("an earlier level of no voice slot");
            // In the even case this name comes out of the hostile preset text, so it is checked
            // again on the layers that were kept.
            if (! kvo::preset::ebenenDateiNameGueltig (e.file))
                fuzz::fehler ("a layer read through an unsafe name");
            // Relies on fehler ending the run, as the pointer is dereferenced next.
            if (e.audio == nullptr)
                fuzz::fehler ("a layer read without audio");
            pruefeAudio (*e.audio);
            // Computed again from the samples, so a stored checksum merely copied along is not
            // enough.
            if (kvo::audioPruefwert (*e.audio) != e.checksum)
                fuzz::fehler ("a layer whose audio is not its checksum");
        }
        // None is allowed; a preset may lack a chosen layer.
        if (gewaehlt > 1)
            fuzz::fehler ("two chosen layers");
        // Slots count from 1 to 5, and one of the two paths is enough.
        for (const auto& s : gelesen.samples)
            if (s.slot < 1 || s.slot > 5 || (s.ref.isEmpty() && s.abs.isEmpty()))
                fuzz::fehler ("a one-shot reference outside the slots or empty");
    }

    std::vector<kvo::preset::NutzerEbene> index;
    // The last argument is a constant, so the result does not depend on the day of the run.
    kvo::preset::poolScannen (index, ordner, "2026-11-10");
    std::set<std::uint32_t> schluessel;
    for (const auto& e : index)
    {
        // A checksum of 0 is left out of the comparison and may repeat: 5, 0, 0 passes, while a
        // second 5 fails because insert reports it as already present.
        if (e.level <= 0 || (e.checksum != 0 && ! schluessel.insert (e.checksum).second))
            fuzz::fehler ("a pool entry of level 0 or twice");
        // The rate test is written as a negated comparison so that NaN fails too; rate <= 0.0
        // would let it through.
        if (! e.datei.isAChildOf (audioOrdner) || ! std::isfinite (e.von) || ! std::isfinite (e.bis)
            || e.loop < -1 || e.loop > 1 || e.okt < -3 || e.okt > 3 || ! (e.rate > 0.0))
            fuzz::fehler ("a pool entry out of its ranges");
        // Fresh for each entry, so audio or a rate from the one before cannot satisfy the check.
        std::shared_ptr<const juce::AudioBuffer<float>> audio;
        double rate = 0.0;
        if (e.audioLaden (audio, rate, meldung))
        {
            if (audio == nullptr || ! (rate > 0.0))
                fuzz::fehler ("a loaded entry without audio or rate");
            pruefeAudio (*audio);
        }
        else if (meldung.isEmpty())
            fuzz::fehler ("a refused entry without a text");
    }

    // Comes last so that it covers the preset read, the scan and the entry loads together.
    if (! gleich (inhalt (preset), presetVorher) || ! gleich (inhalt (ebenenDatei), audioVorher))
        fuzz::fehler ("reading changed a file");
    return 0;
}

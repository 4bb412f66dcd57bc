// WAV export of the level, one track, or all audible tracks mixed: what is heard, printed through
// the instrument's effects, as 24-bit files at the processor's rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/DatenOrdner.h"
#include "content/EbenenAudio.h"
#include "processor/PluginProcessor.h"
#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both export routes shape their sound with exportKlang, send it through exportDrucken and hand
// the result to schreibeWav24. A single export takes the level or one track; the mix adds up the
// tracks that spurHoerbar lets through. Track gains are applied before printing, and the rate
// found by exportKlang travels with the samples up to that step. On failure the routes return an
// empty string with the reason in fehler, otherwise the full path written.
constexpr const char* nichtsZuExportieren = "Nothing to export yet - feed the egg with a one-shot first.";
constexpr const char* alleStumm = "Nothing to export - every layer is muted or empty.";

bool istSpur (int index) noexcept { return index >= 0 && index <= 4; }

/** Linear interpolation at j x schritt; both neighbours limited to the last sample. */
juce::AudioBuffer<float> umtasten (const juce::AudioBuffer<float>& ein, double schritt)
{
    const int n = ein.getNumSamples();
    // Five samples at step 2 give 3 (positions 0, 2, 4), at step 0.5 they give 9. The minimum of 2
    // keeps a very short sound above the callers' "nothing to export" tests. Needs at least one
    // input sample and a positive step.
    const int laenge = std::max (2, static_cast<int> (std::floor (static_cast<double> (n - 1) / schritt)) + 1);
    juce::AudioBuffer<float> aus (ein.getNumChannels(), laenge);
    for (int k = 0; k < ein.getNumChannels(); ++k)
    {
        const float* q = ein.getReadPointer (k);
        float* z = aus.getWritePointer (k);
        for (int j = 0; j < laenge; ++j)
        {
            const double pos = static_cast<double> (j) * schritt;
            const int a = std::min (static_cast<int> (pos), n - 1);
            const int b = std::min (a + 1, n - 1);
            const auto t = static_cast<float> (pos - static_cast<double> (a));
            z[j] = q[a] + (q[b] - q[a]) * t;
        }
    }
    return aus;
}

/** 10^(dB / 20); silence at -100 dB and below. */
float pegelFaktor (float db) noexcept
{
    // 0 dB gives 1 and -6 dB about 0.5. NaN and either infinity give silence.
    return std::isfinite (db) && db > -100.0f ? static_cast<float> (std::pow (10.0, static_cast<double> (db) * 0.05)) : 0.0f;
}

/** The file stands for an absolute path: a relative one would name a file nowhere in particular. */
bool zielDatei (const juce::String& ziel, juce::File& datei, juce::String& fehler)
{
    // An empty path fails here too, so a caller with a default name has to deal with that case
    // first.
    if (! juce::File::isAbsolutePath (ziel))
    {
        fehler = "Cannot write " + ziel;
        return false;
    }
    datei = juce::File (ziel);
    return true;
}
} // namespace

bool TesselAudioProcessor::spurHoerbar (int spur) const
{
    if (! istSpur (spur))
        return false;
    const auto i = static_cast<std::size_t> (spur);
    // Mute wins over solo: a track with both set is not heard.
    if (zonenKlaenge[i] == nullptr || zonenStumm[i])
        return false;
    // Looks at all tracks, muted and empty ones included, so a solo there still silences the
    // others.
    const bool einSolo = std::any_of (zonenSolo.begin(), zonenSolo.end(), [] (bool s) { return s; });
    return ! einSolo || zonenSolo[i];
}

juce::AudioBuffer<float> TesselAudioProcessor::exportKlang (int index, double& rate)
{
    // An index outside the tracks means the level (the page passes -1).
    const bool spur = istSpur (index);
    SpurEinstellung e;
    juce::AudioBuffer<float> klang;
    if (spur)
    {
        e = spurEinstellungen (index);
        const auto i = static_cast<std::size_t> (index);
        if (zonenKlaenge[i] != nullptr)
            klang.makeCopyOf (*zonenKlaenge[i]);
        // The sound's own rate, or the processor's when none is stored.
        rate = zonenRaten[i] > 0.0 ? zonenRaten[i] : audioseiteTeil.abtastRate();
    }
    else
    {
        rate = audioseiteTeil.abtastRate();
        druckVorlage (klang, rate);
    }
    const int n = klang.getNumSamples();
    // The steps below count on n - 1 being at least 1; callers treat fewer than two samples as
    // nothing to export.
    if (n <= 1)
        return klang;

    // Region.
    const bool eigeneGrenzen = std::isfinite (e.von) && std::isfinite (e.bis) && e.von >= 0.0f && e.bis >= 0.0f;
    // The track's own limits count only as a pair: if one is negative or not finite, both come
    // from the controls.
    const double a = eigeneGrenzen ? e.von : regler::wert (regler.smpStart, 0.0f);
    const double b = eigeneGrenzen ? e.bis : regler::wert (regler.smpEnde, 1.0f);
    // The limits may be in either order, and rounding goes outwards. With n = 1000, 0.75 and 0.25
    // give first sample 250, end 750 and length 500; equal limits still leave one sample.
    const int erster = std::clamp (static_cast<int> (std::floor (std::min (a, b) * n)), 0, n - 1);
    const double ende = std::min (std::ceil (std::max (a, b) * n), static_cast<double> (n));
    const int laenge = ende >= erster + 1.0 ? static_cast<int> (ende) - erster : 1;
    if (laenge < n)
    {
        juce::AudioBuffer<float> teil (klang.getNumChannels(), laenge);
        for (int k = 0; k < klang.getNumChannels(); ++k)
            teil.copyFrom (k, 0, klang, k, erster, laenge);
        klang = std::move (teil);
    }

    // Reverse.
    const bool rueck = e.rueck == 1 || (e.rueck == -1 && regler::wert (regler.smpReverse, false));
    // A track value of 1 forces reverse and -1 follows the general switch; other values leave it
    // off. It runs after the cut, so the region refers to the sound played forwards.
    if (rueck)
        klang.reverse (0, klang.getNumSamples());

    // Octave: one octave up halves the length at the same rate.
    const int p = regler::wert (regler.smpOktave, 0) + (spur ? e.okt : 0);
    // General and track octave add up. From 1000 samples, p = 1 reads at step 2 and leaves 500; p
    // = -1 reads at step 0.5 and gives 1999.
    if (p != 0 && klang.getNumSamples() > 1)
        klang = umtasten (klang, std::pow (2.0, p));
    return klang;
}

juce::String TesselAudioProcessor::ebeneExportieren (const juce::String& ziel, juce::String& fehler, int index)
{
    double rate = audioseiteTeil.abtastRate();
    auto klang = exportKlang (index, rate);
    if (klang.getNumSamples() < 2)
    {
        fehler = nichtsZuExportieren;
        return {};
    }
    // Both values are in dB, so adding them multiplies the gains: -6 and +6 cancel out. The level
    // gets no gain here.
    if (istSpur (index))
        klang.applyGain (pegelFaktor (spurEinstellungen (index).laut + zonenStatistik[(std::size_t) (17 + index)]));

    const auto gedruckt = exportDrucken (klang, rate);
    if (gedruckt.getNumSamples() < 2)
    {
        fehler = nichtsZuExportieren;
        return {};
    }

    juce::File datei;
    if (ziel.isEmpty())
    {
        const auto ordner = kvo::preset::wurzelOrdner().getChildFile ("Exports");
        ordner.createDirectory();
        datei = ordner.getChildFile (exportDateiName());
        // Only the default name avoids an existing file; a path given by the caller is
        // overwritten.
        if (datei.exists())
            datei = datei.getNonexistentSibling();
    }
    else if (! zielDatei (ziel, datei, fehler))
    {
        return {};
    }
    datei.getParentDirectory().createDirectory();
    // The header gets the processor's rate, not the local rate, so exportDrucken has to return its
    // samples at that rate.
    if (! kvo::preset::schreibeWav24 (datei, gedruckt, audioseiteTeil.abtastRate(), fehler))
        return {};
    return datei.getFullPathName();
}

juce::String TesselAudioProcessor::alleSpurenExportieren (const juce::String& ziel, juce::String& fehler)
{
    juce::AudioBuffer<float> mix;
    double mixRate = 0.0;
    bool benutzt = false;
    for (int t = 0; t < 5; ++t)
    {
        if (! spurHoerbar (t))
            continue;
        double r = audioseiteTeil.abtastRate();
        auto klang = exportKlang (t, r);
        if (klang.getNumSamples() <= 1 || klang.getNumChannels() < 1)
            continue;
        // The first track with sound sets the rate of the mix, and later ones are brought to it:
        // 48000 Hz into 96000 Hz reads at step 0.5 and doubles the samples. Differences up to 0.5
        // Hz are ignored.
        if (! benutzt)
            mixRate = r;
        else if (std::abs (r - mixRate) > 0.5)
            klang = umtasten (klang, r / mixRate);
        benutzt = true;

        const auto e = spurEinstellungen (t);
        const float g = pegelFaktor (e.laut + zonenStatistik[(std::size_t) (17 + t)]);
        const float pan = std::isfinite (e.pan) ? std::clamp (e.pan, -1.0f, 1.0f) : 0.0f;
        // A balance, not a constant-power pan: the centre leaves both sides at full gain, and 0.5
        // halves the left while the right stays.
        const float links = std::min (1.0f - pan, 1.0f) * g;
        const float rechts = std::min (1.0f + pan, 1.0f) * g;

        // The two flags keep the tracks already added and zero the new tail; without them a longer
        // track would wipe the mix or add onto undefined samples.
        if (mix.getNumChannels() < 2 || mix.getNumSamples() < klang.getNumSamples())
            mix.setSize (2, std::max (mix.getNumSamples(), klang.getNumSamples()), true, true);
        const int n = klang.getNumSamples();
        mix.addFrom (0, 0, klang, 0, 0, n, links);
        // A mono track feeds both sides.
        mix.addFrom (1, 0, klang, klang.getNumChannels() > 1 ? 1 : 0, 0, n, rechts);
    }
    if (! benutzt || mix.getNumSamples() <= 1)
    {
        fehler = alleStumm;
        return {};
    }

    auto gedruckt = exportDrucken (mix, mixRate);
    const float spitze = gedruckt.getMagnitude (0, gedruckt.getNumSamples());
    // Only ever turns down: a peak of 1.5 is scaled by 0.666. Without it the 24-bit writer would
    // clip the peaks of the summed tracks.
    if (spitze > 0.999f)
        gedruckt.applyGain (0.999f / spitze);
    // Always two channels.
    if (gedruckt.getNumChannels() < 2)
    {
        juce::AudioBuffer<float> stereo (2, gedruckt.getNumSamples());
        // For a mono print the source index stays 0, so both sides get the same channel.
        for (int k = 0; k < 2; ++k)
            stereo.copyFrom (k, 0, gedruckt, std::min (k, std::max (0, gedruckt.getNumChannels() - 1)), 0, gedruckt.getNumSamples());
        gedruckt = std::move (stereo);
    }

    juce::File datei;
    if (! zielDatei (ziel, datei, fehler))
        return {};
    datei.getParentDirectory().createDirectory();
    if (! kvo::preset::schreibeWav24 (datei, gedruckt, audioseiteTeil.abtastRate(), fehler))
        return {};
    return datei.getFullPathName();
}

juce::String TesselAudioProcessor::exportDateiName()
{
    static constexpr const char* modi[] { "Glitch", "Movement", "Random", "Ambient", "Body", "Weird" };
    const tvn::Tauchgang::Level* level = nullptr;
    // The index is clamped, so one outside the list picks the nearest level.
    if (! tauchgang.levelListe.empty())
        level = &tauchgang.levelListe[(std::size_t) std::clamp (tauchgang.aktuellerIndex, 0,
                                                                 static_cast<int> (tauchgang.levelListe.size()) - 1)];
    // An empty buffer is no sound: the source level holds one before anything was fed.
    const auto klang = tauchgang.aktuellerKlang();
    const bool levelKlingt = level != nullptr && klang != nullptr && klang->getNumSamples() > 0;

    // Used when there is no mode parameter, and stands for "Movement".
    int m = 1;
    if (regler.tvnVornaModus != nullptr)
        m = regler.tvnVornaModus->getIndex();
    // A sounding level above 0 names the mode it was made with, whatever the control shows now;
    // level 0 keeps the control's mode.
    if (levelKlingt && level->nr > 0)
        m = level->modus;

    int nummer = 0;
    // The preset's layer number counts only while no level sounds; with neither it stays 0.
    if (levelKlingt)
        nummer = level->nr;
    else if (presetEbene != nullptr)
        nummer = presetEbene->level;

    juce::String name ("VORNA_");
    // Level 7 in mode 3 gives "VORNA_Ambient_E007.wav". A mode outside the table is left out, as
    // in "VORNA_E007.wav".
    if (m >= 0 && m <= 5)
        name << modi[m] << "_";
    name << "E" << juce::String (nummer).paddedLeft ('0', 3) << ".wav";
    return name;
}

juce::AudioBuffer<float> TesselAudioProcessor::exportDrucken (const juce::AudioBuffer<float>& klang, double rate)
{
    // When exportDruck is set it replaces klangDrucken for both export routes, and the same demand
    // on the returned rate applies to it.
    return exportDruck ? exportDruck (klang, rate) : klangDrucken (klang, rate);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotPlaetze.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/Dekodierer.h"
#include "content/InhaltsSchluessel.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
namespace
{
// Holds five one-shot slots and joins their prepared sounds into one stereo buffer. laden checks a
// file, takes a finished one-shot from the cache or decodes and prepares a new one, and changes
// the slot only as its last step. allesAnalysieren then brings every slot up to date, rebuilds the
// front entry of klaenge with grenzen, and publishes a snapshot for other threads. After laden or
// leeren with veroeffentlichen false, the combined sound and the snapshot stay as they were until
// allesAnalysieren runs.
const OneShot& leererOneShot()
{
    static const OneShot leer;
    return leer;
}

struct GefundeneQuelle
{
    std::unique_ptr<AudioQuelle> quelle;
    bool formatBekannt = false;
};

// Like AudioFormatManager::createReaderFor, but tells a known extension with unreadable content
// from an unknown format.
GefundeneQuelle quelleFuer (juce::AudioFormatManager& formate, const juce::File& datei)
{
    GefundeneQuelle g;
    for (auto* format : formate)
    {
        if (! format->canHandleFile (datei))
            continue;
        g.formatBekannt = true;
        // A format that cannot open the file does not end the search, since another one may claim
        // the same extension; formatBekannt stays true and selects the error text in laden.
        if ((g.quelle = quelleOeffnen (*format, datei)))
            return g;
    }
    return g;
}
} // namespace

OneShotPlaetze::OneShotPlaetze()
{
    // ersterKlang and the snapshot read the front entry, so an empty sound goes in before the
    // first publish.
    klaenge.emplace_back();
    veroeffentliche();
}

// Size and modification time are part of the key, so an edited file misses its old entry. Rate and
// hiss setting are in it because the cached one-shot is already prepared for them; 44100 Hz with
// reduction ends in "|44100.00|E".
juce::String OneShotPlaetze::cacheSchluessel (const juce::File& datei, double rate, bool mitRauschMinderung)
{
    const auto zeit = datei.getLastModificationTime().toMilliseconds();
    return datei.getFullPathName() + "|" + juce::String (datei.getSize()) + "|" + juce::String (std::max<juce::int64> (zeit, 0))
           + "|" + juce::String (rate, 2) + "|" + (mitRauschMinderung ? "E" : "-");
}

// Counts samples, not bytes, and leaves out the overview. A stereo one-shot with 48000 frames in
// each of its three buffers counts 288000. The cast comes first so that the product is formed in
// 64 bits.
long long OneShotPlaetze::cacheGroesse (const OneShot& o)
{
    const auto groesse = [] (const juce::AudioBuffer<float>& b) {
        return (long long) std::max (b.getNumChannels(), 1) * b.getNumSamples();
    };
    return groesse (o.roh) + groesse (o.bereit) + groesse (o.entrauscht);
}

bool OneShotPlaetze::imCache (const juce::String& schluessel) const
{
    return std::any_of (cache.begin(), cache.end(), [&] (const auto& eintrag) { return eintrag.first == schluessel; });
}

void OneShotPlaetze::cacheAblegen (const juce::String& schluessel, const OneShot& oneShot)
{
    if (schluessel.isEmpty() || oneShot.roh.getNumSamples() == 0)
        return;
    // An entry above the limit would come first in the walk below and empty the whole cache,
    // itself included.
    if (cacheGroesse (oneShot) > cacheGrenze)
        return;
    cache.remove_if ([&] (const auto& eintrag) { return eintrag.first == schluessel; });
    cache.emplace_front (schluessel, oneShot);
    // Adds sizes from the newest entry on and drops the first one that crosses the limit with
    // everything older. With 8, 7 and 6 million samples the sum reaches 21 million at the third,
    // so two entries stay.
    long long summe = 0;
    for (auto it = cache.begin(); it != cache.end(); ++it)
    {
        summe += cacheGroesse (it->second);
        if (summe > cacheGrenze)
        {
            cache.erase (it, cache.end());
            break;
        }
    }
}

bool OneShotPlaetze::laden (int index, const juce::File& datei, juce::AudioFormatManager& formate, juce::String& fehler,
                            bool veroeffentlichen)
{
    fehler.clear();
    if (index < 0 || index >= anzahlPlaetze)
    {
        // Slots are numbered from 1 in the message; widening before the addition keeps the largest
        // int from overflowing.
        fehler = "Platz " + juce::String ((juce::int64) index + 1) + " gibt es nicht.";
        return false;
    }
    const auto name = datei.getFileName();
    if (datei.getFullPathName().isEmpty() || ! datei.existsAsFile())
    {
        fehler = "Die Datei gibt es nicht: " + name;
        return false;
    }

    const auto schluessel = cacheSchluessel (datei, zielRate, rauschMinderung);
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == schluessel)
        {
            // splice relinks the list node without copying the audio and marks it as most recently
            // used. The slot then gets its own copy, so clearing the slot leaves the cache intact.
            cache.splice (cache.begin(), cache, it);
            plaetze[(size_t) index] = cache.front().second;
            if (veroeffentlichen)
                allesAnalysieren();
            return true;
        }

    auto gefunden = quelleFuer (formate, datei);
    if (gefunden.quelle == nullptr)
    {
        fehler = gefunden.formatBekannt ? name + " liess sich nicht lesen."
                                        : "Kein Leser fuer " + name + " (WAV, AIFF, FLAC, MP3).";
        return false;
    }
    const auto& kopf = gefunden.quelle->kopf();
    if (kopf.laenge == 0 || kopf.kanaele == 0)
    {
        fehler = name + " ist leer.";
        return false;
    }

    // The header decides how much may be read at most: it must be believable first.
    const double kopfRate = kopf.rate;
    // The finite test is needed for NaN, which would pass the comparison. A rate of zero or below
    // gets through here and is replaced by 48000 further down.
    if (! std::isfinite (kopfRate) || kopfRate > hoechsteRate)
    {
        const auto text = std::isfinite (kopfRate) ? juce::String ((juce::int64) kopfRate) : juce::String ("unendlich");
        fehler = name + " ist beschaedigt: Abtastrate " + text + " Hz ist nicht glaubhaft.";
        return false;
    }
    // The product is formed in double so that a huge length cannot wrap round to a small number.
    if (kopf.kanaele > (unsigned int) hoechsteKanaele || (double) kopf.laenge * (double) kopf.kanaele > 4294967296.0)
    {
        fehler = name + " ist beschaedigt: " + juce::String (kopf.laenge) + " Samples in " + juce::String (kopf.kanaele)
                 + " Kanaelen sind nicht glaubhaft.";
        return false;
    }

    OneShot neu;
    neu.rate = kopfRate > 0.0 ? kopfRate : 48000.0;
    neu.name = name;
    neu.pfad = datei.getFullPathName();
    const int kanaele = std::min (std::max ((int) kopf.kanaele, 1), 2);
    // Thirty seconds at the file's own rate, 1440000 frames at 48000 Hz, bound the decoding
    // whatever length the header gives.
    auto anzahl = (juce::int64) std::floor (neu.rate * 10.0 * 3.0);
    if (kopf.laenge > 0)
        anzahl = std::min (anzahl, kopf.laenge);
    // Plain sample formats cannot hold more frames than the file has bytes for.
    if (! kopf.komprimiert && kopf.bits > 0)
        anzahl = std::min<juce::int64> (anzahl, datei.getSize() / ((juce::int64) kopf.kanaele * std::max (1u, kopf.bits / 8)));
    if (anzahl <= 0)
    {
        fehler = name + " ist leer.";
        return false;
    }
    // What the file holds, never what its header claims.
    if (dekodieren (*gefunden.quelle, kanaele, anzahl, neu.roh) == DekodierEnde::fehler)
    {
        fehler = name + " liess sich nicht lesen.";
        return false;
    }
    if (neu.roh.getNumSamples() == 0)
    {
        fehler = name + " ist leer.";
        return false;
    }
    // Has to run before the magnitude test, because a comparison with NaN is false and would let
    // it pass.
    if (! alleEndlich (neu.roh))
    {
        fehler = name + " ist beschaedigt: es enthaelt ungueltige Samples (NaN oder unendlich).";
        return false;
    }
    // A float file may hold any finite value; a million times full scale is no sound, and the
    // preparation's interpolation and sums would run out of range.
    for (int c = 0; c < neu.roh.getNumChannels(); ++c)
        if (neu.roh.getMagnitude (c, 0, neu.roh.getNumSamples()) > 1.0e6f)
        {
            fehler = name + " ist beschaedigt: seine Samples liegen weit jenseits des Vollausschlags.";
            return false;
        }

    // Works on the local one-shot, so a file that turns out silent is refused while the slot still
    // holds its old sound.
    vorbereiten (neu);
    if (neu.bereit.getNumSamples() <= 1)
    {
        fehler = name + " enthaelt nach dem Beschneiden keinen Klang.";
        return false;
    }

    // The cache copies neu, so this must come before the move into the slot.
    cacheAblegen (schluessel, neu);
    plaetze[(size_t) index] = std::move (neu);
    if (veroeffentlichen)
        allesAnalysieren();
    return true;
}

void OneShotPlaetze::leeren (int index, bool veroeffentlichen)
{
    if (index < 0 || index >= anzahlPlaetze)
        return;
    plaetze[(size_t) index] = OneShot {};
    if (veroeffentlichen)
        allesAnalysieren();
}

const OneShot& OneShotPlaetze::platz (int index) const
{
    if (index < 0 || index >= anzahlPlaetze)
        return leererOneShot();
    return plaetze[(size_t) index];
}

// A slot is free when it has no decoded samples; the result is -1 when all five are taken.
int OneShotPlaetze::ersterFreierPlatz() const
{
    for (int i = 0; i < anzahlPlaetze; ++i)
        if (plaetze[(size_t) i].roh.getNumSamples() == 0)
            return i;
    return -1;
}

const OneShotKlang& OneShotPlaetze::ersterKlang() const
{
    static const OneShotKlang leer;
    return klaenge.empty() ? leer : klaenge.front();
}

void OneShotPlaetze::allesAnalysieren()
{
    // vorbereiten returns at once for a slot that is already current, so mainly changed slots or a
    // new rate or hiss setting cost time.
    for (auto& p : plaetze)
        vorbereiten (p);

    if (klaenge.empty())
        klaenge.emplace_back();
    auto& klang = klaenge.front();
    grenzen.clear();

    long long summe = 0;
    for (const auto& p : plaetze)
        summe += p.bereit.getNumSamples();
    // Caps the combined sound at 60 seconds, 2880000 frames at 48000 Hz; summing in 64 bits keeps
    // the total from overflowing before the cap.
    const int gesamt = (int) std::min<long long> (summe, (long long) std::floor (zielRate * 60.0));

    if (gesamt <= 0)
    {
        klang.audio.setSize (2, 0);
        klang.pruefwert = 0;
    }
    else
    {
        klang.audio.setSize (2, gesamt);
        klang.audio.clear();
        int position = 0;
        for (const auto& p : plaetze)
        {
            const int laenge = p.bereit.getNumSamples();
            if (laenge <= 0)
                continue;
            const int passt = std::min (laenge, gesamt - position);
            if (passt <= 0)
                break;
            for (int c = 0; c < 2; ++c)
                klang.audio.copyFrom (c, position, p.bereit, std::min (c, p.bereit.getNumChannels() - 1), 0, passt);
            position += passt;
            // Stores only the joins between sounds, not the end of the last one. Lengths 1000, 0
            // and 500 give the single boundary 1000.
            if (position < gesamt)
                grenzen.push_back (position);
        }
        klang.pruefwert = gemerkterAudioPruefwert (klang.audio);
    }
    klang.ebene = 0;
    veroeffentliche();
}

// Fills a new object completely before handing it over, so a reader gets either the old or the new
// state. A slot counts as loaded by its raw samples, even if preparation left it with length 0.
void OneShotPlaetze::veroeffentliche()
{
    auto a = std::make_shared<Anzeige>();
    for (size_t i = 0; i < plaetze.size(); ++i)
    {
        const auto& p = plaetze[i];
        auto& z = a->plaetze[i];
        z.geladen = p.roh.getNumSamples() > 0;
        z.name = p.name;
        z.pfad = p.pfad;
        z.laenge = p.bereit.getNumSamples();
        z.minima = p.minima;
        z.maxima = p.maxima;
        if (z.geladen)
            ++a->anzahl;
    }
    a->gesamtLaenge = ersterKlang().audio.getNumSamples();
    a->pruefwert = ersterKlang().pruefwert;
    anzeigeZeiger.setze (std::move (a));
}

// At 48000 Hz the cut is at 76800 samples and the ramp covers the last 5760, from factor 1 down to
// 1/5760. A buffer that already fits is left as it is, without a ramp.
void kuerzeAufOneShotLaenge (juce::AudioBuffer<float>& puffer, double rate)
{
    const double r = std::max (rate, 1.0);
    const int n = (int) std::floor (r * 1.6);
    if (puffer.getNumSamples() <= n)
        return;
    puffer.setSize (puffer.getNumChannels(), n, true, false, true);
    // A cleared buffer is silent, so there is nothing to fade.
    if (puffer.hasBeenCleared())
        return;
    const int b = std::min ((int) std::floor (r * 0.12), n);
    if (b <= 0)
        return;
    for (int c = 0; c < puffer.getNumChannels(); ++c)
    {
        float* d = puffer.getWritePointer (c, n - b);
        for (int k = 0; k < b; ++k)
            d[k] *= 1.0f - (float) k / (float) b;
    }
}
} // namespace kvo

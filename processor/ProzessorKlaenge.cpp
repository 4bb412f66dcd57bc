// Sound hand-over: one-shot slots into the voices, slices, the granular source, blend tracks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "Kern/Stimmen/SampleBau.h"
#include "content/InhaltsSchluessel.h"
#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <thread>

using regler::wert;

namespace
{
// Clipping at zero keeps the later cast to an unsigned 64-bit seed from wrapping; a missing
// parameter falls back to 1234.
int diveSaat (const juce::AudioParameterInt* p)
{
    return p != nullptr ? std::max (0, p->get()) : 1234;
}

// Seeded Fisher-Yates over the listed slots; the same seed always gives the same order.
void mischePlaetze (std::vector<int>& liste, std::uint64_t s)
{
    constexpr std::uint64_t gold = 0x9E3779B97F4A7C15u, m1 = 0xBF58476D1CE4E5B9u, m2 = 0x94D049BB133111EBu,
                            salz = 0xC354C1C5B55F80DEu;
    // Runs from the last index down to 1, so a list with no entry or one entry is left as it is.
    for (int i = static_cast<int> (liste.size()) - 1; i >= 1; --i)
    {
        const auto ii = static_cast<std::uint64_t> (i);
        // The value depends only on the seed and the index, with no state carried between steps.
        // Unsigned overflow wraps by definition, which keeps the order the same on each platform.
        std::uint64_t x = (s * gold) ^ (ii + m1) ^ salz;
        x ^= x >> 30;
        x *= m1;
        x ^= x >> 27;
        x *= m2;
        x ^= x >> 31;
        const float u = static_cast<float> (static_cast<double> (x >> 11) * 0x1.0p-53);
        // With i = 4 and u = 0.5 this gives 2. Narrowing to float can round u up to 1.0, which
        // would give i + 1; the clamp holds it inside the list.
        const int j = std::clamp (static_cast<int> (u * static_cast<float> (i + 1)), 0, i);
        std::swap (liste[static_cast<std::size_t> (i)], liste[static_cast<std::size_t> (j)]);
    }
}

bool hatAudio (const kvo::OneShot& o)
{
    return o.roh.getNumSamples() > 0;
}
} // namespace

// Changes the slot set only; the voices hear nothing of it until ladeEbenenInStimmen runs. If the
// recipe's noise reduction setting has flipped, the slots are analysed again first, so that old
// and new sounds are treated alike.
bool TesselAudioProcessor::oneShotLaden (const juce::File& datei, juce::String& fehler, int slot)
{
    const bool entrauschen = rezept.entrauschenAn >= 0.5f;
    if (entrauschen != oneShots.rauschMinderung)
    {
        oneShots.rauschMinderung = entrauschen;
        oneShots.allesAnalysieren();
    }
    return oneShots.laden (slot, datei, formate, fehler, true);
}

// On failure it returns before voices, run or missing-sample list are touched. On success the
// voices are loaded before the run begins.
bool TesselAudioProcessor::platzLaden (const juce::File& datei, juce::String& fehler, int slot)
{
    if (! oneShotLaden (datei, fehler, slot))
        return false;
    ladeEbenenInStimmen();
    durchlaufBeginnen (slot);
    presetVerwaltung().fehlendesSampleVergessen (slot);
    return true;
}

// Deals the occupied slots in seeded order to the voice slots from 1 upwards, levels them against
// each other and returns how many there were. Voice slot 0 is left alone.
int TesselAudioProcessor::oneShotsInStimmen()
{
    std::vector<int> liste;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        if (hatAudio (oneShots.platz (i)))
            liste.push_back (i);
    const int k = static_cast<int> (liste.size());
    mischePlaetze (liste, static_cast<std::uint64_t> (diveSaat (regler.tvnSaat)));

    std::vector<double> rms;
    double mittel = 0.0;
    for (const int i : liste)
    {
        // Measured in the shuffled order, so one index j serves both rms and liste below.
        rms.push_back (ersterKanalRms (oneShots.platz (i).bereit));
        mittel += rms.back();
    }
    if (k > 0)
        mittel /= k;

    std::vector<SampleAuftrag> auftraege;
    for (int j = 0; j < kvo::OneShotPlaetze::anzahlPlaetze; ++j)
    {
        if (j >= k)
        {
            // Voice slots past the last occupied one get an empty buffer, or they would go on
            // playing a sound that has since been removed.
            kvo::baueSampleDaten (stimmen, j + 1, juce::AudioBuffer<float> {}, oneShots.zielRate, {}, {}, 1.0f);
            continue;
        }
        const auto& o = oneShots.platz (liste[static_cast<std::size_t> (j)]);
        const double r = rms[static_cast<std::size_t> (j)];
        // Pulls each sound towards the mean level by at most 12 dB. With a mean of 0.2, a sound at
        // 0.1 gets about +6 dB, a factor of 2; one at 0.01 would need 26 dB and stops at 12.
        // Near-silent sounds stay at 0 dB, which also avoids dividing by zero.
        const double g = r > 1e-7 && mittel > 1e-7 ? std::clamp (20.0 * std::log10 (mittel / r), -12.0, 12.0) : 0.0;
        // The prepared sound's own rate, which the slot set's target rate gave it.
        const double rate = o.bereitRate > 0.0 ? o.bereitRate : oneShots.zielRate;
        // The order borrows a pointer to the prepared buffer, so the slots must not change before
        // sampleDatenBauen has used the list.
        auftraege.push_back ({ j + 1, &o.bereit, rate, o.name, o.pfad, static_cast<float> (std::pow (10.0, g / 20.0)), {} });
    }
    sampleDatenBauen (auftraege);
    return k;
}

// The fallback for slot 0 when neither dive nor preset level supplies a sound. The name counts the
// occupied slots, as in "Ebene 0 (3 von 5)", and stays empty without audio.
void TesselAudioProcessor::platz0AusOneShots()
{
    const auto& erster = oneShots.ersterKlang();
    int belegt = 0;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        belegt += hatAudio (oneShots.platz (i)) ? 1 : 0;
    const juce::String name = erster.audio.getNumSamples() > 0 ? "Ebene 0 (" + juce::String (belegt) + " von 5)"
                                                                : juce::String();
    sampleDatenBauen (0, erster.audio, oneShots.zielRate, name, {}, 1.0f);
}

// The full reload. Slot 0 comes first, because the granular source and the slices are derived from
// its record; the one-shots, zones, granular swap and blend tracks follow.
void TesselAudioProcessor::ladeEbenenInStimmen()
{
    if (regler.tvnSaat != nullptr)
    {
        // An empty list gets its first entry here, so that the seed has a place to go.
        auto& klang = oneShots.klaenge.empty() ? oneShots.klaenge.emplace_back() : oneShots.klaenge.front();
        klang.saat = diveSaat (regler.tvnSaat);
    }

    // The blend tracks and the granular source are pure functions of buffers nothing below
    // changes (the one-shot slots, voice slot 0's record): they are made beside the rest.
    const auto blend = blendPlanen();
    // Declared after blend on purpose: the worker reads blend by reference, and a future from
    // std::async waits in its destructor, so blend outlives the worker even on an early exit.
    std::future<std::shared_ptr<const kvo::BlendSpuren>> blendBau;
    if (blend.bauen)
        blendBau = std::async (std::launch::async, [&blend] {
            return kvo::baueBlendSpuren (blend.quellen, blend.rate, blend.versatz);
        });

    if (! ebenenNamenBauen())
        platz0AusOneShots();

    const double eigeneRate = audioseiteTeil.rateFuerNachricht();
    // May start only once slot 0 is filled. The worker gets its own shared pointer, so the record
    // stays alive even if the slot is given another one meanwhile.
    auto granularBau = std::async (std::launch::async, granularEingangBauen, stimmen.klangIn (0), eigeneRate);

    const int k = oneShotsInStimmen();
    zonenStatistik[27] = static_cast<float> (k);
    zonenBauen (false);

    // Marked not ready while the set is replaced; baueSliceSatz sets the flag again if a set
    // results.
    audioseiteTeil.slicesBereitSetzen (false);
    baueSliceSatz();
    auto eingang = granularBau.get();
    // Slot 0 took another record meanwhile (a new sound announced): made again from that one.
    if (eingang.daten != stimmen.klangIn (0) || eigeneRate != audioseiteTeil.rateFuerNachricht())
        eingang = granularEingangBauen (stimmen.klangIn (0), audioseiteTeil.rateFuerNachricht());
    // Processing is suspended for the swap only when kreuzWert is above zero.
    ladeGranularQuelle (audioseiteTeil.kreuzWert() > 0.0f, std::move (eingang));
    // Recorded after the load, together with clearing the stale mark, so that both describe what
    // the granular engine now holds.
    granularKlang = platz0Klang;
    audioseiteTeil.granularVeraltetSetzen (false);
    // get waits for the worker. When the plan stands, neither tracks nor remembered values are
    // touched.
    if (! blend.stehen)
        blendSetzen (blend, blend.bauen ? blendBau.get() : nullptr);
}

// Makes the slices from the length of slot 0's record alone. Without a record or channels the set
// becomes null, and the ready flag says so.
void TesselAudioProcessor::baueSliceSatz()
{
    const auto daten = stimmen.klangIn (0);
    std::shared_ptr<const kvo::SliceSatz> satz;
    if (daten != nullptr && daten->puffer.getNumChannels() > 0)
        satz = kvo::baueSliceSatz (daten->puffer.getNumSamples());
    // The voices keep the replaced set until no voice holds it.
    stimmen.setSliceSatz (satz);
    audioseiteTeil.slicesBereitSetzen (satz != nullptr);
}

// Resamples slot 0's record to the playing rate as two channels and measures its level. It works
// on its arguments alone, so it can run on a worker. On unusable input laenge keeps its default,
// but daten is already set, so the caller can still check which record was meant.
TesselAudioProcessor::GranularEingang TesselAudioProcessor::granularEingangBauen (std::shared_ptr<const kvo::SampleDaten> daten,
                                                                                 double eigeneRate)
{
    GranularEingang e;
    e.daten = std::move (daten);
    const auto* d = e.daten.get();
    if (d == nullptr || d->puffer.getNumSamples() < 2 || d->puffer.getNumChannels() < 1 || ! (eigeneRate > 0.0))
        return e;
    const auto& q = d->puffer;
    const double verhaeltnis = d->rate / eigeneRate;
    // A 96000 Hz record of 480000 samples played at 48000 has a ratio of 2 and gives 240000 - 8 =
    // 239992 samples. The margin keeps the interpolator short of the record's end, and the next
    // line caps the length at 7.5 seconds.
    const int verfuegbar = static_cast<int> (q.getNumSamples() / verhaeltnis) - 8;
    int n = std::min (verfuegbar, static_cast<int> (7.5 * eigeneRate));
    if (verfuegbar < 0 || n <= 63)
        return e;
    e.eingang.setSize (2, n);
    for (int c = 0; c < 2; ++c)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        // A mono record feeds both outputs, because the channel index stops at the last one there
        // is.
        interpolator.process (verhaeltnis, q.getReadPointer (std::min (c, q.getNumChannels() - 1)), e.eingang.getWritePointer (c),
                              n);
    }
    double summe = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        const float* x = e.eingang.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            summe += static_cast<double> (x[i]) * x[i];
    }
    // Root mean square over both channels, hence 2n values: a constant 0.5 in both gives 0.5.
    e.pegel = static_cast<float> (std::max (0.0, std::sqrt (summe / (2.0 * n))));
    e.laenge = n;
    return e;
}

int TesselAudioProcessor::ladeGranularQuelle (bool sperren)
{
    return ladeGranularQuelle (sperren, granularEingangBauen (stimmen.klangIn (0), audioseiteTeil.rateFuerNachricht()));
}

// Puts a prepared input into the granular engine and returns its length, 0 meaning that no source
// is loaded. With sperren the whole processor is suspended around the swap; without it the loading
// flag is up and only the granular engine is held off.
int TesselAudioProcessor::ladeGranularQuelle (bool sperren, GranularEingang e)
{
    audioseiteTeil.granularLaedtSetzen (! sperren);
    if (sperren)
        granularGeneration.fetch_add (1, std::memory_order_acq_rel);

    const int n = e.laenge;
    int wurzel = 60;
    if (n > 0)
    {
        const int eigenerGrundton = wert (regler.smpWurzel, 60);
        // The player's own root wins if it is not negative, then the one stored with the record,
        // then 0. With -1 set and 57 in the record the result is 57.
        wurzel = eigenerGrundton >= 0 ? eigenerGrundton : (e.daten->grundton >= 0 ? e.daten->grundton : 0);
        wurzel = std::min (wurzel, 127);
    }

    if (sperren)
        suspendProcessing (true);
    {
        // The callback skips the granular engine while this is set; the swap waits until it has
        // left a render that was under way (also when no host holds the callback lock).
        audioseiteTeil.granularTauschBeginnen();
        if (n > 0)
        {
            granular.schreibeEingang (e.eingang);
            // Raises the value to at least three seconds plus one sample, 144001 at 48000 Hz, and
            // never lowers a larger one.
            granular.stilleEingang = std::max (granular.stilleEingang, 1 + static_cast<int> (3.0 * granular.rate));
            granular.quelleGrundton = wurzel;
            granular.quellePegel = e.pegel;
            granular.quelleLaenge = n;
            granular.quelleGeladen = true;
        }
        else
        {
            // An empty input does not overwrite the old audio; length 0 and the cleared loaded
            // flag mark it as gone.
            granular.quelleGrundton = 60;
            granular.quellePegel = 0.0f;
            granular.quelleLaenge = 0;
            granular.quelleGeladen = false;
        }
        audioseiteTeil.granularTauschBeenden();
    }
    if (sperren)
        suspendProcessing (false);

    audioseiteTeil.granularLaedtSetzen (false);
    return n;
}

// Decides between three outcomes: stehen leaves everything alone, neither flag set only updates
// the remembered values, and bauen asks for new tracks. The plan borrows pointers into the slots,
// so these must stay unchanged until the tracks are built.
TesselAudioProcessor::BlendPlan TesselAudioProcessor::blendPlanen()
{
    BlendPlan plan;
    if (festeBlende)
        return plan;
    for (std::size_t k = 0; k < 5; ++k)
        plan.versatz[k] = wert (regler.smpOffset[k], 0.0f);
    plan.anzeige = oneShots.anzeige();
    plan.rate = oneShots.zielRate;

    // Comparing the display pointer and rate is cheap and spares the content keys below when
    // nothing has moved.
    bool gleich = plan.anzeige == blendAnzeige && plan.rate == blendRate;
    for (std::size_t k = 0; k < 5 && gleich; ++k)
        gleich = plan.versatz[k] == audioseiteTeil.offsetGesehen (k);
    if (gleich)
        return plan;
    plan.stehen = false;

    for (int k = 0; k < 5; ++k)
    {
        const auto& o = oneShots.platz (k);
        if (hatAudio (o) && o.bereit.getNumSamples() > 1)
        {
            plan.quellen[static_cast<std::size_t> (k)] = &o.bereit;
            plan.inhalte[static_cast<std::size_t> (k)] = kvo::inhaltsSchluessel (o.bereit);
        }
    }
    // Slots loaded again with the same sounds (a preset loaded once more): the tracks stand.
    const bool gleicheQuellen = blendAnzeige != nullptr && plan.rate == blendRate && plan.inhalte == blendInhalte
                                && stimmen.blendSpurenJetzt() != nullptr;
    // Compared afresh, since the first check may have stopped at the pointer or rate without
    // looking at the offsets.
    bool gleicherVersatz = true;
    for (std::size_t k = 0; k < 5 && gleicherVersatz; ++k)
        gleicherVersatz = plan.versatz[k] == audioseiteTeil.offsetGesehen (k);
    plan.bauen = ! (gleicheQuellen && gleicherVersatz);
    return plan;
}

// Tracks are replaced only if the plan asked for it; otherwise spuren is null and would wipe the
// ones in use. The offsets stored are those the plan read, so a knob moved during the build still
// shows up as a change next time.
void TesselAudioProcessor::blendSetzen (const BlendPlan& plan, std::shared_ptr<const kvo::BlendSpuren> spuren)
{
    if (plan.bauen)
        stimmen.setBlendSpuren (std::move (spuren));
    blendInhalte = plan.inhalte;
    blendAnzeige = plan.anzeige;
    blendRate = plan.rate;
    for (std::size_t k = 0; k < 5; ++k)
        audioseiteTeil.offsetGesehenSetzen (k, plan.versatz[k]);
}

// The same plan and hand-over as in ladeEbenenInStimmen, but built on the calling thread.
void TesselAudioProcessor::blendSpurenNeuBauen()
{
    const auto plan = blendPlanen();
    if (plan.stehen)
        return;
    blendSetzen (plan, plan.bauen ? kvo::baueBlendSpuren (plan.quellen, plan.rate, plan.versatz) : nullptr);
}

void TesselAudioProcessor::leereAnfrageEinreihen()
{
    audioseiteTeil.ausgabe().vorhoerSetzen (nullptr);
}

// Each request flag is swapped to false as it is read, so a request arriving during the work is
// kept for the next update. The full reload runs early because it also refreshes blend tracks and
// granular source, which spares the later steps double work.
void TesselAudioProcessor::handleAsyncUpdate()
{
    if (nachholenAnfrage.load (std::memory_order_acquire))
        bereitenNachholen();
    if (audioseiteTeil.stimmenNeuLadenTauschen (false))
        ladeEbenenInStimmen();
    if (presetVerwaltung().poolNeuLadenNehmen())
        presetVerwaltung().poolEbenenLaden();
    if (audioseiteTeil.blendAnfrageTauschen (false))
        blendSpurenNeuBauen();
    // The request is used up even if granular mode has been left since; the stale mark then stays
    // set. It is also skipped when the reload above has already cleared that mark.
    if (audioseiteTeil.granularWechselTauschen (false) && istGranularModus()
        && audioseiteTeil.granularVeraltet())
    {
        ladeGranularQuelle (false);
        granularKlang = platz0Klang;
        audioseiteTeil.granularVeraltetSetzen (false);
    }
}

// Zones of the current level: voice slots 1..7 at a common loudness, tuned, muted and soloed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/SampleBau.h"
#include "content/InhaltsSchluessel.h"
#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>
#include <set>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using regler::wert;

namespace
{

// Gain in dB that brings loudness l to the mean m, within 12 dB; true when it had to be clamped.
bool angleichen (double l, double m, double& g)
{
    // The test is negated so that a NaN loudness also lands here; silence gets no gain and does
    // not count as clamped, and the logarithm below never sees a zero.
    if (! (l > 1e-7 && m > 1e-7))
    {
        g = 0.0;
        return false;
    }
    // With m twice l this gives 6.02 dB and false; with m eight times l it gives 18.06 dB, which
    // is cut to 12 and returns true.
    const double f = 20.0 * std::log10 (m / l);
    g = std::clamp (f, -12.0, 12.0);
    return std::abs (f - g) > 0.01;
}

// Sums x[k + lag] * x[k] over k < n - lag for every lag in [von, bis]. Eight lags run side by
// side, each still adding its products in the order of k, so every sum has the bits of the
// plain loop; the side-by-side sums keep the adder busy instead of waiting on one chain.
void autokorrelation (const double* x, int n, int von, int bis, double* summen)
{
    // Eight lanes are four SSE2 registers of two doubles each.
    constexpr int breite = 8;
    int lag = von;
#if defined(__SSE2__)
    // Runs only while eight whole lags remain; the plain loop at the end takes the rest, or every
    // lag where SSE2 is not there.
    for (; lag + breite - 1 <= bis; lag += breite)
    {
        // The highest lane has the fewest products and sets the shared count: with n = 100 and lag
        // = 10 it is 83, so k runs from 0 to 82.
        const int gemeinsam = n - (lag + breite - 1); // every lane has k below this
        __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd(), a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();
        const double* y = x + lag;
        for (int k = 0; k < gemeinsam; ++k)
        {
            const __m128d xk = _mm_set1_pd (x[k]);
            a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_loadu_pd (y + k), xk));
            a1 = _mm_add_pd (a1, _mm_mul_pd (_mm_loadu_pd (y + k + 2), xk));
            a2 = _mm_add_pd (a2, _mm_mul_pd (_mm_loadu_pd (y + k + 4), xk));
            a3 = _mm_add_pd (a3, _mm_mul_pd (_mm_loadu_pd (y + k + 6), xk));
        }
        alignas (16) double s[breite];
        _mm_store_pd (s, a0);
        _mm_store_pd (s + 2, a1);
        _mm_store_pd (s + 4, a2);
        _mm_store_pd (s + 6, a3);
        // The lower lanes still lack up to seven products. In the example above lane 0 adds k = 83
        // to 89 and lane 7 adds none. They must be added after the shared part, in rising k, to
        // keep the bits of the plain loop; the max covers a negative shared count.
        for (int j = 0; j < breite; ++j)
        {
            double sj = s[j];
            for (int k = std::max (0, gemeinsam); k + lag + j < n; ++k)
                sj += x[k + lag + j] * x[k];
            summen[lag + j - von] = sj;
        }
    }
#endif
    for (; lag <= bis; ++lag)
    {
        double sj = 0.0;
        for (int k = 0; k + lag < n; ++k)
            sj += x[k + lag] * x[k];
        summen[lag - von] = sj;
    }
}

// Amplitude, not power: 12 dB becomes about 3.98 and -12 dB about 0.25.
float dbAlsFaktor (double db)
{
    return static_cast<float> (std::pow (10.0, db / 20.0));
}

using InhaltUndRate = std::pair<std::uint64_t, double>;

// Holds what goes into a record, with the samples reduced to their content key. The slot is left
// out on purpose, so that slots can share a record. Any new input to macheSampleDaten has to be
// added here and to the comparison, or a stale record would be handed out.
struct SampleDatenSchluessel
{
    std::uint64_t inhalt = 0;
    double rate = 0.0;
    float verstaerkung = 1.0f;
    juce::String name, pfad;
    bool operator== (const SampleDatenSchluessel& o) const
    {
        return inhalt == o.inhalt && rate == o.rate && verstaerkung == o.verstaerkung && name == o.name && pfad == o.pfad;
    }
};

// Built voice records, also those no slot holds any more, bounded by their samples: room for
// what one load of five one-shots, five zones, two pool zones and the level slot builds.
constexpr long long sampleDatenGrenze = 32000000; // floats over all kept records

// Counts the samples of all channels plus the entries of `paare`, the unit in which
// sampleDatenGrenze is given; a null record weighs nothing.
long long sampleDatenGewicht (const std::shared_ptr<const kvo::SampleDaten>& d)
{
    return d == nullptr ? 0LL
                        : (long long) d->puffer.getNumChannels() * d->puffer.getNumSamples() + (long long) d->paare.size();
}

// The function-local static is created on first use and shared by all processor instances in the
// process, so a record built by one can serve another.
kvo::Merkliste<SampleDatenSchluessel, std::shared_ptr<const kvo::SampleDaten>>& sampleDatenVorrat()
{
    static kvo::Merkliste<SampleDatenSchluessel, std::shared_ptr<const kvo::SampleDaten>> vorrat (32);
    return vorrat;
}
} // namespace

// Reads channel 0 only, without a gate, unlike gegateteLautheit. An empty buffer, or one JUCE has
// flagged as cleared, gives 0 without a pass over the samples.
double TesselAudioProcessor::ersterKanalRms (const juce::AudioBuffer<float>& b)
{
    const int n = b.getNumSamples();
    if (b.getNumChannels() < 1 || n < 1 || b.hasBeenCleared())
        return 0.0;
    const float* x = b.getReadPointer (0);
    double summe = 0.0;
    for (int i = 0; i < n; ++i)
        summe += static_cast<double> (x[i]) * x[i];
    return std::sqrt (summe / n);
}

// Takes the mean square of each 50 ms block over all channels, drops blocks far below the loudest
// one and returns the root of the mean of the rest. Pauses and a long quiet tail therefore do not
// pull the loudness down. Empty or silent input gives 0, which angleichen answers with no gain.
float TesselAudioProcessor::gegateteLautheit (const juce::AudioBuffer<float>& puffer, double rate) const
{
    // The rate only sets the block length: zero or less counts as 48000, and a positive value up
    // to 1000 is replaced by the processor's own rate.
    double r = rate;
    if (r <= 0.0)
        r = 48000.0;
    else if (r <= 1000.0)
        r = audioseiteTeil.rateFuerNachricht();
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (n < 1 || kanaele < 1)
        return 0.0f;
    // At 48000 Hz a block has 2400 samples; a sound shorter than a block becomes one single block.
    int b = std::max (16, static_cast<int> (std::lround (r * 0.05)));
    if (n > 16)
        b = std::min (b, n);

    std::vector<double> bloecke;
    for (int von = 0; von < n; von += b)
    {
        const int bis = std::min (n, von + b);
        double summe = 0.0;
        for (int c = 0; c < kanaele; ++c)
        {
            const float* x = puffer.getReadPointer (c);
            for (int i = von; i < bis; ++i)
                summe += static_cast<double> (x[i]) * x[i];
        }
        // Divided by the block's real length, so a short last block is on the same scale as the
        // full ones and weighs as much as they do in the mean.
        bloecke.push_back (summe / (static_cast<double> (bis - von) * kanaele));
    }
    const double p = *std::max_element (bloecke.begin(), bloecke.end());
    if (! (p > 0.0))
        return 0.0f;
    double summe = 0.0;
    int zahl = 0;
    // One hundredth of the power is 20 dB below the loudest block. Mean squares of 0.04, 0.01 and
    // 0.0001 put the gate at 0.0004, drop the last and give sqrt(0.025), about 0.158. The loudest
    // block always passes, so the division below has a count of at least 1.
    for (const double w : bloecke)
        if (w >= p * 0.01)
        {
            summe += w;
            ++zahl;
        }
    return static_cast<float> (std::sqrt (summe / zahl));
}

// Estimates the pitch of the loudest stretch by autocorrelation and returns the cents that would
// move it to the nearest semitone. A result of 0 means either close enough or no usable pitch: too
// short, too quiet or not periodic enough.
float TesselAudioProcessor::stimmAbweichung (const juce::AudioBuffer<float>& puffer, double r)
{
    const int kanaele = puffer.getNumChannels();
    const int laenge = puffer.getNumSamples();
    if (r < 1000.0 || kanaele < 1)
        return 0.0f;
    // At most half a second, 24000 samples at 48000 Hz; below 2000 samples no estimate is tried.
    const int n = std::min (laenge, static_cast<int> (r * 0.5));
    if (n < 2000)
        return 0.0f;

    // The loudest window, half-overlapping.
    const int schritt = std::max (1, n / 2);
    int bester = 0;
    // Starting below zero lets the first window win even if it is silent, and the strict
    // comparison keeps the earliest of equal windows.
    double besteEnergie = -1.0;
    // Only whole windows are compared: with n = 24000 and 50000 samples they start at 0, 12000 and
    // 24000, and the last 2000 samples are not looked at.
    for (int von = 0; von + n <= laenge; von += schritt)
    {
        double e = 0.0;
        for (int c = 0; c < kanaele; ++c)
        {
            const float* x = puffer.getReadPointer (c, von);
            for (int i = 0; i < n; ++i)
                e += static_cast<double> (x[i]) * x[i];
        }
        if (e > besteEnergie)
        {
            besteEnergie = e;
            bester = von;
        }
    }
    if (besteEnergie <= 1e-9)
        return 0.0f;

    // The channels are summed to mono. Channels in opposite phase can cancel here although the
    // window was loud, which is why the energy is tested again below.
    std::vector<double> x (static_cast<std::size_t> (n), 0.0);
    for (int c = 0; c < kanaele; ++c)
    {
        const float* q = puffer.getReadPointer (c, bester);
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t> (i)] += q[i];
    }
    // A constant offset would correlate with itself at every lag and hide the period, so the mean
    // is removed first.
    double mittel = 0.0;
    for (const double v : x)
        mittel += v;
    mittel /= n;
    double energie = 0.0;
    for (auto& v : x)
    {
        v -= mittel;
        energie += v * v;
    }
    if (energie <= 1e-12)
        return 0.0f;

    // The lags cover pitches from 1000 Hz down to 50 Hz, 48 to 960 samples at 48000 Hz.
    const int von = std::max (2, static_cast<int> (r / 1000.0));
    const int bis = std::min (static_cast<int> (r / 50.0), n - 2);
    if (bis < von)
        return 0.0f;
    std::vector<double> ak (static_cast<std::size_t> (bis - von + 1), 0.0);
    autokorrelation (x.data(), n, von, bis, ak.data());
    int besterLag = -1;
    double besterWert = -1e300;
    for (int lag = von; lag <= bis; ++lag)
    {
        // Divided by the energy of the whole window although a lag sums only n - lag products.
        // Longer lags thus score slightly lower, which favours the true period over its multiples.
        const double a = ak[static_cast<std::size_t> (lag - von)] / energie;
        ak[static_cast<std::size_t> (lag - von)] = a;
        if (a > besterWert)
        {
            besterWert = a;
            besterLag = lag;
        }
    }
    if (besterWert < 0.3 || besterLag < 1)
        return 0.0f;

    // A parabola through the peak and its neighbours finds the lag between samples, so it needs a
    // peak inside the range. Values 0.8, 0.9, 0.7 give a curvature of -0.3 and a shift of -0.17,
    // towards the higher neighbour.
    double lag = besterLag;
    if (besterLag > von && besterLag < bis)
    {
        const double a = ak[static_cast<std::size_t> (besterLag - von - 1)];
        const double b = ak[static_cast<std::size_t> (besterLag - von)];
        const double c = ak[static_cast<std::size_t> (besterLag - von + 1)];
        const double kruemmung = a - 2.0 * b + c;
        if (std::abs (kruemmung) > 1e-12)
            lag += std::clamp (0.5 * (a - c) / kruemmung, -0.5, 0.5);
    }
    const double f0 = r / lag;
    // MIDI note scale with 69 at 440 Hz, its fraction being the distance to the semitone.
    const double note = 69.0 + 12.0 * std::log2 (f0 / 440.0);
    const double d = (note - std::round (note)) * 100.0;
    // 450 Hz is 38.9 cents above note 69 and returns -38.9; 445 Hz is 19.6 cents off and is left
    // alone.
    return std::abs (d) > 35.0 ? static_cast<float> (-d) : 0.0f;
}

// Finds the slot's correction by the cheapest way that works: the buffer is the one the slot was
// last tuned for, the nonzero key has a stored value, or the sound is measured. `kennung` is only
// compared, never read through.
void TesselAudioProcessor::zoneStimmen (int slot, const juce::AudioBuffer<float>& puffer, double rate,
                                        const void* kennung, int schluessel)
{
    if (slot < 1 || slot > 7)
        return;
    auto& merker = stimmMerker[static_cast<std::size_t> (slot)];
    float cent = 0.0f;
    if (kennung != nullptr && kennung == merker.kennung)
    {
        cent = merker.cent;
    }
    else if (const auto it = stimmSchluessel.find (schluessel); schluessel != 0 && it != stimmSchluessel.end())
    {
        merker = { kennung, it->second };
        cent = it->second;
    }
    else
    {
        // Measured values go under the key too, so the same key in another slot skips the
        // measurement; key 0 stands for no key and is never stored.
        const double r = rate > 0.0 ? rate : audioseiteTeil.rateFuerNachricht();
        cent = gemerkteStimmAbweichung (puffer, r);
        merker = { kennung, cent };
        if (schluessel != 0)
            stimmSchluessel[schluessel] = cent;
    }
    // A freshly measured value is 0 or between 35 and 50 in size, well inside the clamp.
    stimmen.slots[static_cast<std::size_t> (slot)].cent.store (std::clamp (cent, -100.0f, 100.0f),
                                                               std::memory_order_relaxed);
}

// Sends a single order through the list version, so it uses the same store. The owning field stays
// empty, as the caller's reference outlives the call.
void TesselAudioProcessor::sampleDatenBauen (int slot, const juce::AudioBuffer<float>& quelle, double rate,
                                             const juce::String& name, const juce::String& pfad, float verstaerkung)
{
    sampleDatenBauen ({ SampleAuftrag { slot, &quelle, rate, name, pfad, verstaerkung, {} } });
}

// Works in three passes: look up each order, build what is missing in parallel, then fill the
// slots in list order. Of two orders for one slot the later one wins.
void TesselAudioProcessor::sampleDatenBauen (const std::vector<SampleAuftrag>& auftraege)
{
    const auto n = auftraege.size();
    auto& vorrat = sampleDatenVorrat();
    std::vector<SampleDatenSchluessel> schluessel (n);
    std::vector<std::shared_ptr<const kvo::SampleDaten>> daten (n);
    std::vector<std::size_t> bauen;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto& a = auftraege[i];
        // An order without samples keeps an empty record and is neither looked up nor built; the
        // last pass deals with it.
        if (a.quelle == nullptr || a.quelle->getNumSamples() < 1 || a.quelle->getNumChannels() < 1)
            continue;
        schluessel[i] = { kvo::inhaltsSchluessel (*a.quelle), a.rate, a.verstaerkung, a.name, a.pfad };
        daten[i] = vorrat.finde (schluessel[i]).value_or (nullptr);
        // A slot asked again for the record it holds builds it anew, as a forced rebuild expects;
        // a record another slot or an earlier load left is taken as it is.
        if (daten[i] == nullptr || daten[i] == stimmen.klangIn (std::clamp (a.slot, 0, kvo::SampleStimmen::slotZahl - 1)))
            bauen.push_back (i);
    }

    // Each record is a pure function of its inputs: built side by side, it is the same record.
    const kvo::rek::Rechenkontext kontext;
    // Each job writes only its own element of `daten`, since the indices in `bauen` are distinct,
    // and the store is touched only before and after. Adding store access inside the job would
    // break that.
    kvo::rek::arbeiteVerteilt (kontext, kontext.faedenZahl(), static_cast<int> (bauen.size()), [&] (int j) {
        const auto& a = auftraege[bauen[static_cast<std::size_t> (j)]];
        daten[bauen[static_cast<std::size_t> (j)]] = kvo::macheSampleDaten (*a.quelle, a.rate, a.name, a.pfad, a.verstaerkung);
    });
    for (const auto i : bauen)
        vorrat.merke (schluessel[i], daten[i], sampleDatenGewicht, sampleDatenGrenze);

    for (std::size_t i = 0; i < n; ++i)
    {
        const auto& a = auftraege[i];
        // Orders without a record go to baueSampleDaten, with an empty buffer in place of a null
        // source.
        if (daten[i] == nullptr)
        {
            kvo::baueSampleDaten (stimmen, a.slot, a.quelle != nullptr ? *a.quelle : kvo::rek::leererPuffer(), a.rate,
                                  a.name, a.pfad, a.verstaerkung);
            continue;
        }
        // The records are immutable: one may stand in several slots and come back after a while.
        stimmen.setSampleDaten (std::clamp (a.slot, 0, kvo::SampleStimmen::slotZahl - 1), std::move (daten[i]));
    }
}

// Remembers the verdict by content and rate, not by address, so a copy of a sound already checked
// is not checked again.
int TesselAudioProcessor::klangZustand (const juce::AudioBuffer<float>& puffer, double rate)
{
    static kvo::Merkliste<InhaltUndRate, int> befunde (64);
    const InhaltUndRate inhalt { kvo::inhaltsSchluessel (puffer), rate };
    if (const auto befund = befunde.finde (inhalt))
        return *befund;
    const int zustand = kvo::pruefeKlang (puffer, rate).zustand;
    befunde.merke (inhalt, zustand);
    return zustand;
}

float TesselAudioProcessor::gemerkteStimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate)
{
    static kvo::Merkliste<InhaltUndRate, float> korrekturen (64);
    const InhaltUndRate inhalt { kvo::inhaltsSchluessel (puffer), rate };
    // Tests whether an entry exists, not its value: a remembered 0 is a valid result and must not
    // lead to a new measurement.
    if (const auto cent = korrekturen.finde (inhalt))
        return *cent;
    const float cent = stimmAbweichung (puffer, rate);
    korrekturen.merke (inhalt, cent);
    return cent;
}

// Clearing the signature matters when zonenBauen returns early: the next call that builds only on
// change then still finds a difference.
void TesselAudioProcessor::zonenNeuBauen()
{
    zonenSignatur.clear();
    zonenBauen (false);
}

void TesselAudioProcessor::zonenMaskeAnwenden()
{
    // Without multi mode the zone count is 0, so solo switches have no effect and only a previewed
    // zone can set a bit.
    soloMaskeSetzen (wert (regler.smpMulti, false) ? static_cast<int> (tauchgang.baueSpielplan().size()) : 0);
}

// Bit z + 1 stands for zone z, matching its voice slot. Solo on zones 0 and 2 gives 2 + 8 = 10;
// with neither solo nor preview the mask is 0.
void TesselAudioProcessor::soloMaskeSetzen (int zonenZahl)
{
    int maske = 0;
    for (int z = 0; z < std::min (5, zonenZahl); ++z)
        if (zonenSolo[static_cast<std::size_t> (z)])
            maske |= 1 << (z + 1);
    // The preview replaces the solo mask instead of joining it, and it ignores the zone count.
    if (vorhoerZone >= 0 && vorhoerZone <= 4)
        maske = 1 << (vorhoerZone + 1);
    stimmen.hoerbar.store (maske, std::memory_order_release);
}

// Collects sounds of levels that no active track is playing and returns at most two, those with
// the lowest and the highest `nr`, in rising order.
std::vector<TesselAudioProcessor::ChaosKlang> TesselAudioProcessor::chaosKlaenge() const
{
    std::vector<ChaosKlang> kandidaten;
    std::set<int> gespielt;
    for (const auto& s : tauchgang.spuren)
        if (s.aktiv)
            gespielt.insert (s.level.nr);
    // Takes a sound only if it has at least 64 samples and a positive `nr` that is neither playing
    // nor already taken. The first one offered wins, so the order of the three sources below is
    // their priority.
    const auto nimm = [&] (ChaosKlang k) {
        if (k.klang == nullptr || k.klang->getNumSamples() <= 63 || k.nr <= 0 || gespielt.count (k.nr) > 0)
            return;
        if (std::none_of (kandidaten.begin(), kandidaten.end(), [&] (const ChaosKlang& c) { return c.nr == k.nr; }))
            kandidaten.push_back (std::move (k));
    };
    const auto pruefe = [&] (const tvn::Tauchgang::Level& l) {
        nimm ({ l.aktuellerKlang(), l.nr, l.aktuelleRate(), l.saat, l.vorschlag });
    };
    for (std::size_t i = 1; i < tauchgang.levelListe.size(); ++i)
        pruefe (tauchgang.levelListe[i]);
    for (const auto& stand : tauchgang.spurVerlauf)
        for (std::size_t s = 0; s < 5; ++s)
            if (stand.aktiv[s])
                pruefe (stand.level[s]);
    for (const auto& k : chaosAusZustand)
        nimm (k);
    std::sort (kandidaten.begin(), kandidaten.end(), [] (const ChaosKlang& a, const ChaosKlang& b) { return a.nr < b.nr; });
    // Numbers 2, 5, 7, 9 leave 2 and 9; the sort has to come first for this to hold.
    if (kandidaten.size() > 2)
        kandidaten.erase (kandidaten.begin() + 1, kandidaten.end() - 1);
    return kandidaten;
}

// Fills the open entries of the play plan, brings them to the current tempo, measures them and
// sets up slots 1 to 5 from the plan and 6 and 7 from pool or chaos sounds. With
// `nurWennGeaendert` it stops once the plan's buffers prove to be the same as last time.
void TesselAudioProcessor::zonenBauen (bool nurWennGeaendert)
{
    if (! namenAktualisierenAnstossen())
        return;

    int belegt = 0;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        belegt += oneShots.platz (i).roh.getNumSamples() > 0 ? 1 : 0;
    if (oneShots.ersterKlang().pruefwert != quellSignatur.pruefwert || belegt != quellSignatur.anzahl)
        quelleBauen();

    if (! wert (regler.smpMulti, false))
    {
        // An empty signature makes the first build after switching multi mode on run in any case.
        zonenSignatur.clear();
        multiAktiv = false;
        return;
    }
    if (! multiAktiv)
    {
        // Set before the callback, so a zonenBauen call made from inside it does not fire it
        // again.
        multiAktiv = true;
        if (tauchgang.meldeKlang)
            tauchgang.meldeKlang();
    }

    auto plan = tauchgang.baueSpielplan();
    if (plan.empty())
        return;

    // Shared copies of the slots' buffers, made again only when the slots changed, and only when
    // no level is current (a current level fills every zone the plan leaves open).
    const double eigeneRate = audioseiteTeil.rateFuerNachricht();
    const auto anzeige = oneShots.anzeige();
    if (anzeige != zonenSlotAnzeige && tauchgang.aktuellerKlang() == nullptr)
    {
        // Fresh copies have new addresses, and that is how the signature further down notices
        // changed slots.
        zonenSlotAnzeige = anzeige;
        zonenSlotKlaenge.clear();
        for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
            if (oneShots.platz (i).roh.getNumSamples() > 0)
                zonenSlotKlaenge.push_back (std::make_shared<const juce::AudioBuffer<float>> (oneShots.platz (i).bereit));
    }

    tvn::Tauchgang::SpielplanEintrag aktuell;
    aktuell.klang = tauchgang.aktuellerKlang();
    if (aktuell.klang != nullptr)
    {
        aktuell.rate = tauchgang.aktuelleRate();
        aktuell.bpm = tauchgang.aktuellesBpm();
    }
    else
    {
        aktuell.klang = zonenSlotKlaenge.empty() ? nullptr : zonenSlotKlaenge.front();
        aktuell.rate = eigeneRate;
        aktuell.bpm = 0.0;
    }
    const bool jeOneShot = zonenSlotKlaenge.size() >= 2 && tauchgang.aktuellerKlang() == nullptr
                           && rezept.spurJeOneShotAn > 0.5f;
    int leere = 0;
    for (auto& e : plan)
    {
        if (e.klang != nullptr)
            continue;
        if (jeOneShot)
        {
            // Open zones take the slot sounds in turn: three sounds and five open zones give 0, 1,
            // 2, 0, 1. Zones the plan already fills do not advance the count.
            e.klang = zonenSlotKlaenge[static_cast<std::size_t> (leere++) % zonenSlotKlaenge.size()];
            e.rate = eigeneRate;
            e.bpm = 0.0;
        }
        else
        {
            // The sound may still be null here, when there is neither a level nor a filled slot;
            // the steps below check for that.
            e = aktuell;
        }
    }

    for (auto& e : plan)
    {
        // Has to happen before the signature is taken, because these are the buffers the slots
        // receive.
        const auto a = synchronisierterKlang (e.klang, e.rate, e.bpm);
        e.klang = a.klang;
        e.bpm = a.bpm;
    }

    // Compares buffer addresses only. A changed mute switch or pool sound does not alter it and
    // needs a call with `nurWennGeaendert` false.
    std::vector<const void*> signatur;
    for (const auto& e : plan)
        signatur.push_back (e.klang.get());
    if (nurWennGeaendert && signatur == zonenSignatur)
        return;
    zonenSignatur = std::move (signatur);

    std::vector<double> lautheit, rms;
    double summeRms = 0.0, summeLaut = 0.0;
    for (const auto& e : plan)
    {
        lautheit.push_back (e.klang != nullptr ? gegateteLautheit (*e.klang, e.rate) : 0.0);
        rms.push_back (e.klang != nullptr ? ersterKanalRms (*e.klang) : 0.0);
        summeRms += rms.back();
        summeLaut += lautheit.back();
    }
    // The common target is the plain mean over the plan, muted zones included, so muting one does
    // not shift the others. Loudness 0.1, 0.2, 0.3 gives 0.2 and gains of 6.02, 0 and -3.52 dB.
    const double m = summeLaut / static_cast<double> (plan.size());
    zonenStatistik[24] = static_cast<float> (summeRms / static_cast<double> (plan.size()));
    zonenStatistik[25] = static_cast<float> (m);
    zonenStatistik[26] = 0.0f;

    // Slot 3 writes to 3, 11 and 19. Slots up to 7 end at 23, just below the totals kept from 24
    // on.
    const auto statistik = [this] (int slot, double r, double l, double g) {
        zonenStatistik[static_cast<std::size_t> (slot)] = static_cast<float> (r);
        zonenStatistik[static_cast<std::size_t> (slot + 8)] = static_cast<float> (l);
        zonenStatistik[static_cast<std::size_t> (slot + 16)] = static_cast<float> (g);
    };

    std::vector<SampleAuftrag> auftraege;
    // Runs over all five slots even for a shorter plan, so slots left from a longer one are
    // emptied.
    for (int slot = 1; slot <= 5; ++slot)
    {
        const auto z = static_cast<std::size_t> (slot - 1);
        if (z < plan.size() && plan[z].klang != nullptr)
        {
            const auto& e = plan[z];
            double g = 0.0;
            if (angleichen (lautheit[z], m, g))
                zonenStatistik[26] += 1.0f;
            zonenKlaenge[z] = e.klang;
            zonenRaten[z] = e.rate;
            statistik (slot, rms[z], lautheit[z], g);
            // A muted zone is built with factor 0 besides its bit in the mute mask below. The last
            // field shares ownership, so the raw pointer stays valid until the orders are carried
            // out.
            auftraege.push_back ({ slot, e.klang.get(), e.rate, "Zone " + juce::String (slot), {},
                                   zonenStumm[z] ? 0.0f : dbAlsFaktor (g), e.klang });
            zoneStimmen (slot, *e.klang, e.rate, e.klang.get(), 0);
        }
        else
        {
            zonenKlaenge[z] = nullptr;
            kvo::baueSampleDaten (stimmen, slot, juce::AudioBuffer<float> {}, eigeneRate, {}, {}, 1.0f);
        }
    }

    const auto chaos = chaosKlaenge();
    // A pool sound goes before the chaos sound of the same index. The chaos sounds do not move up:
    // with a single one and the first pool zone in use, slot 7 stays empty.
    for (int p = 0; p < 2; ++p)
    {
        const int slot = 6 + p;
        const auto& pool = poolZonen[static_cast<std::size_t> (p)];
        tvn::Klang klang;
        double rate = eigeneRate;
        juce::String name;
        int schluessel = 0;
        if (pool.klang != nullptr)
        {
            klang = pool.klang;
            rate = pool.rate;
            name = "Pool LV" + juce::String (pool.ebene) + " " + pool.text;
            schluessel = pool.schluessel;
        }
        else if (static_cast<std::size_t> (p) < chaos.size())
        {
            klang = chaos[static_cast<std::size_t> (p)].klang;
            rate = chaos[static_cast<std::size_t> (p)].rate;
            name = "Chaos LV" + juce::String (chaos[static_cast<std::size_t> (p)].nr);
        }
        if (klang != nullptr)
        {
            // Pool and chaos sounds are levelled to the mean of the plan's zones but do not enter
            // it.
            const double l = gegateteLautheit (*klang, rate);
            double g = 0.0;
            if (angleichen (l, m, g))
                zonenStatistik[26] += 1.0f;
            statistik (slot, ersterKanalRms (*klang), l, g);
            auftraege.push_back ({ slot, klang.get(), rate, name, {}, dbAlsFaktor (g), klang });
            zoneStimmen (slot, *klang, rate, klang.get(), schluessel);
        }
        else
        {
            kvo::baueSampleDaten (stimmen, slot, juce::AudioBuffer<float> {}, eigeneRate, {}, {}, 1.0f);
            // Forgets the buffer address, so the next sound in this slot is looked up afresh.
            stimmMerker[static_cast<std::size_t> (slot)] = {};
            stimmen.slots[static_cast<std::size_t> (slot)].cent.store (0.0f, std::memory_order_relaxed);
        }
    }

    // Handing over all orders at once lets the missing records be built side by side.
    sampleDatenBauen (auftraege);

    zonenStatistik[27] = static_cast<float> (plan.size());
    soloMaskeSetzen (static_cast<int> (plan.size()));
    // Same bit layout as the solo mask: muting only zone 1 gives 4. Slots 6 and 7 get no bit here.
    int stumm = 0;
    const int zahl = std::min<int> (5, static_cast<int> (plan.size()));
    for (int z = 0; z < zahl; ++z)
        if (zonenStumm[static_cast<std::size_t> (z)])
            stumm |= 1 << (z + 1);
    stimmen.stumm.store (stumm, std::memory_order_release);
}

// Sound hand-over: one-shot slots into the voices, slices, the granular source, blend tracks,
// the level in voice slot 0 with its tempo sync, and the dive's source from the slots.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangUebergabe.h"

#include "Kern/Stimmen/SampleBau.h"
#include "content/InhaltsSchluessel.h"
#include "processor/ReglerLesen.h"
#include "dive/Zeitlog.h"
#include "session/DateiKennung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <thread>

using regler::wert;

namespace
{
// A missing parameter gives the fixed seed 1234. Negative values are raised to 0, so the later
// cast to an unsigned seed cannot wrap to a huge number.
int diveSaat (const juce::AudioParameterInt* p)
{
    return p != nullptr ? std::max (0, p->get()) : 1234;
}

// Seeded Fisher-Yates over the listed slots; the same seed always gives the same order.
void mischePlaetze (std::vector<int>& liste, std::uint64_t s)
{
    constexpr std::uint64_t gold = 0x9E3779B97F4A7C15u, m1 = 0xBF58476D1CE4E5B9u, m2 = 0x94D049BB133111EBu,
                            salz = 0xC354C1C5B55F80DEu;
    // Runs from the last entry down to the second. A list of none or one never enters the loop,
    // since an empty list starts at -1.
    for (int i = static_cast<int> (liste.size()) - 1; i >= 1; --i)
    {
        const auto ii = static_cast<std::uint64_t> (i);
        // Each draw depends on the seed and the position i alone, with no generator state carried
        // between steps. That is what makes the order repeatable for a given seed and list length.
        std::uint64_t x = (s * gold) ^ (ii + m1) ^ salz;
        x ^= x >> 30;
        x *= m1;
        x ^= x >> 27;
        x *= m2;
        x ^= x >> 31;
        const float u = static_cast<float> (static_cast<double> (x >> 11) * 0x1.0p-53);
        // With i = 4 and u = 0.5 this gives 2, so entries 4 and 2 change places. The clamp is
        // needed because narrowing u to float can round a value just below 1 up to 1.0, which
        // would give i + 1.
        const int j = std::clamp (static_cast<int> (u * static_cast<float> (i + 1)), 0, i);
        std::swap (liste[static_cast<std::size_t> (i)], liste[static_cast<std::size_t> (j)]);
    }
}

// A slot counts as filled by its raw audio, not by the prepared buffer that the voices later get.
bool hatAudio (const kvo::OneShot& o)
{
    return o.roh.getNumSamples() > 0;
}

// A pointer to a buffer the processor owns elsewhere: an identity that keeps nothing alive.
tvn::Klang ohneBesitz (const juce::AudioBuffer<float>& puffer)
{
    // The aliasing constructor with an empty owner gives a non-null pointer with no reference
    // count. Use the result for comparing addresses; holding it does not keep the buffer valid.
    return tvn::Klang (tvn::Klang {}, &puffer);
}

// The name is also a match key in vorbereitetNehmen. A stretched level 3 reads "Level 3 (sync)",
// which no prepared record can match, because those are named without the suffix.
juce::String levelName (int nr, bool gedehnt)
{
    return "Level " + juce::String (nr) + (gedehnt ? " (sync)" : "");
}
} // namespace

// All arguments but the last are kept as references, so the objects behind them must outlive this
// one. The two callbacks set in the body capture this object.
KlangUebergabe::KlangUebergabe (const ReglerSatz& r, const kvo::rek::MotorWerte& rz, kvo::OneShotPlaetze& o,
                                juce::AudioFormatManager& f, tvn::Tauchgang& t, kvo::SampleStimmen& s, Granular& g,
                                Audioseite& a, const std::atomic<double>& tempo, Anbindung anbindung)
    : regler (r), rezept (rz), oneShots (o), formate (f), tauchgang (t), stimmen (s), granular (g), audio (a),
      aktuellesTempo (tempo),
      an (std::move (anbindung))
{
    dehnung.beiFertig = [this] { syncNamenSetzen(); };
    tauchgang.nachbereiterFuer = [this] (std::int32_t nr) { return nachbereiterFuer (nr); };
}

KlangUebergabe::~KlangUebergabe()
{
    // The callback captures this object, while the dive is only referenced and lives on; left in
    // place it would call into a destroyed object.
    tauchgang.nachbereiterFuer = nullptr;
}

kvo::rek::Vorausrechner::Nachbereiter KlangUebergabe::nachbereiterFuer (std::int32_t nr)
{
    // The granular source only when it would follow at once; otherwise it is made when wanted.
    const double granularRate = an.istGranularModus() ? audio.rateFuerNachricht() : 0.0;
    // Everything the function needs is captured by value here, on the calling thread. It holds no
    // pointer to this object, so it can run on the calculator's thread while members change.
    return [name = levelName (nr, false), granularRate, vorrat = audio.granularVorrat()] (const tvn::Klang& klang, double rate)
               -> std::shared_ptr<const kvo::rek::Vorausrechner::Nachbereitung> {
        // No usable sound gives no preparation; vorbereitetNehmen then finds nothing to take and
        // the record is built in the ordinary way.
        if (klang == nullptr || klang->getNumSamples() < 1 || klang->getNumChannels() < 1)
            return {};
        auto v = std::make_shared<KlangVorbereitung>();
        v->klang = klang;
        v->rate = rate;
        v->name = name;
        v->inhalt = kvo::inhaltsSchluessel (*klang);
        v->daten = kvo::macheSampleDaten (*klang, rate, name, {}, 1.0f);
        if (granularRate > 0.0)
        {
            // Made from the finished record rather than the raw sound, so it goes through the same
            // function on the same kind of input as the path in ladeGranularQuelle.
            v->granular = granularEingangBauen (v->daten, granularRate);
            // Set even when the source came out with length 0: "too short to use" is a finished
            // result too, and ladeGranularQuelle accepts it without trying again. A pyramid is
            // made for a real source only.
            v->granularRate = granularRate;
            if (v->granular.laenge > 0)
                v->pyramide = vorrat->beschreiben (v->granular.eingang);
        }
        return v;
    };
}

bool KlangUebergabe::vorbereitetNehmen (const tvn::Klang& klang, double rate, const juce::String& name)
{
    // The cast gives null both when nothing is waiting and when the preparation is of another
    // type.
    const auto* v = dynamic_cast<const KlangVorbereitung*> (tauchgang.vorbereiteterKlang.get());
    // The sound is compared by address, the rate and name by value, so a stretched copy or a level
    // with another number is refused. A refused preparation stays with the dive.
    if (v == nullptr || ! an.vorbereitetSetzen || v->klang != klang || v->rate != rate || v->name != name
        || v->daten == nullptr)
        return false;
    // Ownership moves out of the dive, so it is taken once. The raw pointer v stays usable below
    // because vorbereitung now holds the object.
    vorbereitung = std::static_pointer_cast<const KlangVorbereitung> (std::exchange (tauchgang.vorbereiteterKlang, nullptr));
    // The slot may answer with an equal record it already had, so the returned one is kept;
    // ladeGranularQuelle compares it with what slot 0 holds.
    vorbereitungImPlatz = an.vorbereitetSetzen (0, v->inhalt, rate, name, v->daten);
    ++zaehlerStand.klangVorbereitet;
    return true;
}

bool KlangUebergabe::analyseWechseln (double rate, int entrauschen)
{
    // Both remembered values start at -1, so the first call with real settings reports a change.
    // The tolerance covers the rate only; the noise setting must match exactly.
    if (entrauschen == analyseEntrauschen && std::abs (rate - analyseRate) < 1e-9)
        return false;
    analyseEntrauschen = entrauschen;
    analyseRate = rate;
    return true;
}

bool KlangUebergabe::oneShotLaden (const juce::File& datei, juce::String& fehler, int slot)
{
    const bool entrauschen = rezept.entrauschenAn >= 0.5f;
    // The noise setting applies to the whole slot set, so a change analyses the loaded slots again
    // before the new file joins them under the same setting.
    if (entrauschen != oneShots.rauschMinderung)
    {
        oneShots.rauschMinderung = entrauschen;
        oneShots.allesAnalysieren();
    }
    return oneShots.laden (slot, datei, formate, fehler, true);
}

bool KlangUebergabe::platzLaden (const juce::File& datei, juce::String& fehler, int slot)
{
    // A failed load returns before the voices, the run and the missing-sample note are touched.
    if (! oneShotLaden (datei, fehler, slot))
        return false;
    ladeEbenenInStimmen();
    an.durchlaufBeginnen (slot);
    an.fehlendesSampleVergessen (slot);
    return true;
}

int KlangUebergabe::oneShotsInStimmen()
{
    // Slot numbers of the filled slots. With slots 0, 2 and 4 filled, k is 3: voice slots 1 to 3
    // get those sounds in shuffled order, and 4 and 5 are emptied.
    std::vector<int> liste;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        if (hatAudio (oneShots.platz (i)))
            liste.push_back (i);
    const int k = static_cast<int> (liste.size());
    mischePlaetze (liste, static_cast<std::uint64_t> (diveSaat (regler.tvnSaat)));

    // Filled after the shuffle, so rms[j] belongs to liste[j].
    std::vector<double> rms;
    double mittel = 0.0;
    for (const int i : liste)
    {
        rms.push_back (an.ersterKanalRms (oneShots.platz (i).bereit));
        mittel += rms.back();
    }
    if (k > 0)
        mittel /= k;

    std::vector<SampleAuftrag> auftraege;
    for (int j = 0; j < kvo::OneShotPlaetze::anzahlPlaetze; ++j)
    {
        // Voice slots beyond the filled count get an empty buffer; otherwise they would go on
        // playing a sound from an earlier load.
        if (j >= k)
        {
            kvo::baueSampleDaten (stimmen, j + 1, juce::AudioBuffer<float> {}, oneShots.zielRate, {}, {}, 1.0f);
            continue;
        }
        const auto& o = oneShots.platz (liste[static_cast<std::size_t> (j)]);
        const double r = rms[static_cast<std::size_t> (j)];
        // Gain in dB that brings a sound to the mean level, held within 12 dB either way. Levels
        // 0.1 and 0.3 have mean 0.2 and get about +6.0 and -3.5 dB, factors 2.0 and 0.67. A silent
        // sound gets 0 dB, which also avoids dividing by zero.
        const double g = r > 1e-7 && mittel > 1e-7 ? std::clamp (20.0 * std::log10 (mittel / r), -12.0, 12.0) : 0.0;
        // The prepared sound's own rate, which the slot set's target rate gave it.
        const double rate = o.bereitRate > 0.0 ? o.bereitRate : oneShots.zielRate;
        // The order carries a pointer to the slot's buffer, not a copy, so the slots must stay
        // unchanged until the list has been built.
        auftraege.push_back ({ j + 1, &o.bereit, rate, o.name, o.pfad, static_cast<float> (std::pow (10.0, g / 20.0)), {} });
    }
    an.sampleDatenListeBauen (auftraege);
    return k;
}

void KlangUebergabe::platz0AusOneShots()
{
    const auto& erster = oneShots.ersterKlang();
    int belegt = 0;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        belegt += hatAudio (oneShots.platz (i)) ? 1 : 0;
    const juce::String name = erster.audio.getNumSamples() > 0 ? "Ebene 0 (" + juce::String (belegt) + " von 5)"
                                                                : juce::String();
    an.sampleDatenBauen (0, erster.audio, oneShots.zielRate, name, {}, 1.0f);
}

void KlangUebergabe::ladeEbenenInStimmen()
{
    if (regler.tvnSaat != nullptr)
    {
        // The seed is written into the first entry, which is created when the list is still empty.
        auto& klang = oneShots.klaenge.empty() ? oneShots.klaenge.emplace_back() : oneShots.klaenge.front();
        klang.saat = diveSaat (regler.tvnSaat);
    }

    // The blend tracks and the granular source are pure functions of buffers nothing below
    // changes (the one-shot slots, voice slot 0's record): they are made beside the rest.
    const auto blend = blendPlanen();
    // Declared after the plan that its task reads by reference. Should the function leave early,
    // the future is destroyed first and waits for the task, so the plan is still there.
    std::future<std::shared_ptr<const kvo::BlendSpuren>> blendBau;
    if (blend.bauen)
        blendBau = std::async (std::launch::async, [&blend] {
            return kvo::baueBlendSpuren (blend.quellen, blend.rate, blend.versatz);
        });

    // Voice slot 0 has to be loaded before the granular task starts, because that task is given
    // the record standing in slot 0.
    if (! ebenenNamenBauen())
        platz0AusOneShots();

    const double eigeneRate = audio.rateFuerNachricht();
    // The record and rate are read here on the calling thread, and the task gets its own share of
    // the record. A later swap of slot 0 cannot pull it away.
    auto granularBau = std::async (std::launch::async, granularEingangBauen, stimmen.klangIn (0), eigeneRate);

    const int k = oneShotsInStimmen();
    an.oneShotZahlMelden (k);
    an.zonenBauen (false);

    // The ready flag is dropped before the replacement and raised again by baueSliceSatz if there
    // is a set.
    audio.slicesBereitSetzen (false);
    baueSliceSatz();
    auto eingang = granularBau.get();
    // Slot 0 took another record meanwhile (a new sound announced): made again from that one.
    if (eingang.daten != stimmen.klangIn (0) || eigeneRate != audio.rateFuerNachricht())
        eingang = granularEingangBauen (stimmen.klangIn (0), audio.rateFuerNachricht());
    ladeGranularQuelle (audio.kreuzWert() > 0.0f, std::move (eingang));
    // Marks the granular source as following slot 0's sound, so beiNeuemKlang does not load it a
    // second time.
    stand.granularKlang = stand.platz0Klang;
    audio.granularVeraltetSetzen (false);
    // The future is read only when a task was started; get() on an empty one is not allowed.
    if (! blend.stehen)
        blendSetzen (blend, blend.bauen ? blendBau.get() : nullptr);
}

void KlangUebergabe::baueSliceSatz()
{
    const auto daten = stimmen.klangIn (0);
    std::shared_ptr<const kvo::SliceSatz> satz;
    // Without a usable record the set stays null and is still handed on, so slices of an earlier
    // sound do not linger.
    if (daten != nullptr && daten->puffer.getNumChannels() > 0)
        satz = kvo::baueSliceSatz (daten->puffer.getNumSamples());
    // The voices keep the replaced set until no voice holds it.
    stimmen.setSliceSatz (satz);
    // Raised only after the new set is in place.
    audio.slicesBereitSetzen (satz != nullptr);
}

// Works on its arguments alone, which is why both the background task and the calculator's thread
// may call it. Length 0 means there is no source.
KlangUebergabe::GranularEingang KlangUebergabe::granularEingangBauen (std::shared_ptr<const kvo::SampleDaten> daten,
                                                                                 double eigeneRate)
{
    GranularEingang e;
    e.daten = std::move (daten);
    const auto* d = e.daten.get();
    // The record is already stored in the result, so a caller can still tell which one an empty
    // result came from. The negated comparison also turns away a rate that is not a number.
    if (d == nullptr || d->puffer.getNumSamples() < 2 || d->puffer.getNumChannels() < 1 || ! (eigeneRate > 0.0))
        return e;
    const auto& q = d->puffer;
    const double verhaeltnis = d->rate / eigeneRate;
    // Frames available at the engine's rate, less 8 as a margin for the interpolator at the end.
    // 96000 frames at 96 kHz for a 48 kHz engine give ratio 2 and 47992 frames.
    const int verfuegbar = static_cast<int> (q.getNumSamples() / verhaeltnis) - 8;
    // The cap of 7.5 s is 360000 frames at 48 kHz.
    int n = std::min (verfuegbar, static_cast<int> (7.5 * eigeneRate));
    // At least 64 frames are required. At equal rates a source of 72 frames just passes, and one
    // of 71 does not.
    if (verfuegbar < 0 || n <= 63)
        return e;
    e.eingang.setSize (2, n);
    for (int c = 0; c < 2; ++c)
    {
        // A fresh interpolator per channel, so no history from the first leaks into the start of
        // the second.
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        // The channel index is limited to the last one present, so a mono sound fills both sides.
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
    // Root mean square over both channels, hence 2n values. A constant 0.5 on one side and silence
    // on the other give about 0.354.
    e.pegel = static_cast<float> (std::max (0.0, std::sqrt (summe / (2.0 * n))));
    e.laenge = n;
    return e;
}

int KlangUebergabe::ladeGranularQuelle (bool sperren)
{
    const auto daten = stimmen.klangIn (0);
    const double eigeneRate = audio.rateFuerNachricht();
    // A preparation serves once; what it holds goes with it.
    const auto v = std::exchange (vorbereitung, nullptr);
    const auto imPlatz = std::exchange (vorbereitungImPlatz, nullptr);
    // All must hold: the source was made, for the rate played at now, and slot 0 still has the
    // record it was made from. The last check refuses a preparation once syncNamenSetzen has put a
    // stretched copy in the slot.
    if (v != nullptr && v->granularRate > 0.0 && v->granularRate == eigeneRate && imPlatz == daten)
    {
        ++zaehlerStand.granularVorbereitet;
        return ladeGranularQuelle (sperren, v->granular, v->pyramide);
    }
    ++zaehlerStand.granularGebaut;
    return ladeGranularQuelle (sperren, granularEingangBauen (daten, eigeneRate));
}

void KlangUebergabe::granularNachziehen (bool sperren)
{
    ladeGranularQuelle (sperren);
    stand.granularKlang = stand.platz0Klang;
    audio.granularVeraltetSetzen (false);
}

int KlangUebergabe::ladeGranularQuelle (bool sperren, const GranularEingang& e, const GranularVorrat::Kopie& pyramide)
{
    audio.granularLaedtSetzen (! sperren);
    if (sperren)
        granularGeneration.fetch_add (1, std::memory_order_acq_rel);

    const int n = e.laenge;
    int wurzel = 60;
    if (n > 0)
    {
        const int eigenerGrundton = wert (regler.smpWurzel, 60);
        // A root note of 0 or more from the control wins, then the record's own, then 0. Control
        // -1 with record 57 gives 57. The record can be read without a check because a length
        // above 0 implies one.
        wurzel = eigenerGrundton >= 0 ? eigenerGrundton : (e.daten->grundton >= 0 ? e.daten->grundton : 0);
        wurzel = std::min (wurzel, 127);
    }

    // Must be paired with the release below; a return added in between would leave processing
    // halted.
    if (sperren)
        an.verarbeitungAnhalten (true);
    {
        // The callback skips the granular engine while this is set; the swap waits until it has
        // left a render that was under way (also when no host holds the callback lock).
        audio.granularTauschBeginnen();
        if (n > 0)
        {
            // The copy written on the calculator's thread while the engine is still as it was copied.
            const bool getauscht = pyramide.pyramide != nullptr && pyramide.stand == granular.pyramidenStandLesen();
            // The prepared pyramid is a copy of the engine's with the new source added. If the
            // engine's has changed since, swapping would lose that change, so the source is
            // written directly instead.
            if (getauscht)
                granular.pyramideTauschen (*pyramide.pyramide);
            else
                granular.schreibeEingang (e.eingang);
            zaehlerStand.pyramideVorbereitet += getauscht ? 1 : 0;
            // Only ever raised: at 48 kHz to at least 144001, while a larger value already there
            // stays.
            granular.stilleEingang = std::max (granular.stilleEingang, 1 + static_cast<int> (3.0 * granular.rate));
            granular.quelleGrundton = wurzel;
            granular.quellePegel = e.pegel;
            granular.quelleLaenge = n;
            granular.quelleGeladen = true;
        }
        else
        {
            // Without a source the engine is marked empty; its pyramid is not rewritten.
            granular.quelleGrundton = 60;
            granular.quellePegel = 0.0f;
            granular.quelleLaenge = 0;
            granular.quelleGeladen = false;
        }
        audio.granularTauschBeenden();
    }
    if (sperren)
        an.verarbeitungAnhalten (false);
    // What was swapped out holds the engine's former pyramid: the next copy reuses its memory.
    if (pyramide.pyramide != nullptr)
        audio.granularVorrat()->zurueckgeben (pyramide.pyramide);

    audio.granularLaedtSetzen (false);
    return n;
}

KlangUebergabe::BlendPlan KlangUebergabe::blendPlanen()
{
    BlendPlan plan;
    // The default plan says that the tracks stand, so a fixed blend makes both callers do nothing.
    if (an.festeBlende())
        return plan;
    for (std::size_t k = 0; k < 5; ++k)
        plan.versatz[k] = wert (regler.smpOffset[k], 0.0f);
    plan.anzeige = oneShots.anzeige();
    plan.rate = oneShots.zielRate;

    // The display data is compared by address. blendAnzeige keeps the old object alive, so a new
    // one cannot appear at the same address and pass as unchanged.
    bool gleich = plan.anzeige == blendAnzeige && plan.rate == blendRate;
    for (std::size_t k = 0; k < 5 && gleich; ++k)
        gleich = plan.versatz[k] == audio.offsetGesehen (k);
    if (gleich)
        return plan;
    plan.stehen = false;

    for (int k = 0; k < 5; ++k)
    {
        const auto& o = oneShots.platz (k);
        if (hatAudio (o) && o.bereit.getNumSamples() > 1)
        {
            // The plan points into the slots' buffers and is valid only while they stay unchanged.
            // Slots with fewer than two prepared frames keep a null source and key 0.
            plan.quellen[static_cast<std::size_t> (k)] = &o.bereit;
            plan.inhalte[static_cast<std::size_t> (k)] = kvo::inhaltsSchluessel (o.bereit);
        }
    }
    // Slots loaded again with the same sounds (a preset loaded once more): the tracks stand.
    const bool gleicheQuellen = blendAnzeige != nullptr && plan.rate == blendRate && plan.inhalte == blendInhalte
                                && stimmen.blendSpurenJetzt() != nullptr;
    bool gleicherVersatz = true;
    for (std::size_t k = 0; k < 5 && gleicherVersatz; ++k)
        gleicherVersatz = plan.versatz[k] == audio.offsetGesehen (k);
    // When the display data is new but contents, rate and offsets are equal, nothing is built and
    // only the remembered values move on.
    plan.bauen = ! (gleicheQuellen && gleicherVersatz);
    return plan;
}

void KlangUebergabe::blendSetzen (const BlendPlan& plan, std::shared_ptr<const kvo::BlendSpuren> spuren)
{
    if (plan.bauen)
        stimmen.setBlendSpuren (std::move (spuren));
    // Remembered even when no tracks were built, so the next blendPlanen stops at its first, cheap
    // comparison without computing content keys.
    blendInhalte = plan.inhalte;
    blendAnzeige = plan.anzeige;
    blendRate = plan.rate;
    for (std::size_t k = 0; k < 5; ++k)
        audio.offsetGesehenSetzen (k, plan.versatz[k]);
}

void KlangUebergabe::blendSpurenNeuBauen()
{
    const auto plan = blendPlanen();
    if (plan.stehen)
        return;
    // Builds on the calling thread, unlike ladeEbenenInStimmen, which runs the same work beside
    // its other steps.
    blendSetzen (plan, plan.bauen ? kvo::baueBlendSpuren (plan.quellen, plan.rate, plan.versatz) : nullptr);
}

void KlangUebergabe::leereAnfrageEinreihen()
{
    an.vorhoerStoppen();
}

bool KlangUebergabe::namenAktualisierenAnstossen()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;
    // One request until the update has taken it.
    if (! audio.stimmenNeuLadenTauschen (true))
        an.updateAnfordern();
    return false;
}

KlangUebergabe::SyncAntwort KlangUebergabe::synchronisierterKlang (const tvn::Klang& klang, double rate,
                                                                               double bpm)
{
    // The unstretched sound with its own tempo is the answer on every early return.
    SyncAntwort antwort { klang, bpm, false };
    if (klang == nullptr || ! (bpm > 0.0))
        return antwort;
    // A missing switch counts as on.
    if (regler.tvnSync != nullptr && ! regler.tvnSync->get())
        return antwort;
    const double g = tvn::SyncDehnung::verhaeltnis (aktuellesTempo.load (std::memory_order_relaxed), bpm);
    if (g == 1.0)
        return antwort;
    double geliefert = 1.0;
    auto gedehnt = dehnung.hole (klang, rate, g, &geliefert);
    // Nothing of this sound stretched yet: it plays as it is until the stretcher calls back.
    if (gedehnt != nullptr && gedehnt != klang)
    {
        antwort.klang = std::move (gedehnt);
        // Uses the ratio the stretcher delivered, not the one asked for, since the two may differ.
        // A sound of 120 BPM delivered at 1.05 is reported as 126.
        antwort.bpm = bpm * geliefert;
        antwort.gedehnt = true;
    }
    return antwort;
}

bool KlangUebergabe::ebenenNamenBauen()
{
    // Off the message thread nothing is changed; a reload has been asked for.
    if (! namenAktualisierenAnstossen())
        return false;

    if (auto s = tauchgang.aktuellerKlang())
    {
        const auto& level = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
        const double rate = tauchgang.aktuelleRate();
        const auto a = synchronisierterKlang (s, rate, tauchgang.aktuellesBpm());
        const auto name = levelName (level.nr, a.gedehnt);
        if (! vorbereitetNehmen (a.klang, rate, name))
        {
            // A preparation left from an earlier sound is dropped with its record, so the granular
            // source is not offered it.
            vorbereitung = nullptr;
            vorbereitungImPlatz = nullptr;
            an.sampleDatenBauen (0, *a.klang, rate, name, {}, 1.0f);
            ++zaehlerStand.klangGebaut;
        }
        // Remembers the level's own sound, while syncKlang holds the buffer actually loaded.
        // beiNeuemKlang compares the former, so a stretched copy in the slot does not look like a
        // new sound.
        stand.platz0Klang = std::move (s);
        stand.syncKlang = a.klang;
        stand.syncGedehnt = a.gedehnt;
        stand.syncKlangTempo = a.bpm;
        return true;
    }

    stand.syncKlang = nullptr;
    stand.syncGedehnt = false;
    stand.syncKlangTempo = 0.0;
    if (stand.presetEbene != nullptr && kvo::preset::frames (stand.presetEbene->audio) > 0)
    {
        stand.platz0Klang = stand.presetEbene->audio;
        an.sampleDatenBauen (0, *stand.presetEbene->audio, stand.presetEbene->rate,
                             "Level " + juce::String (stand.presetEbene->level) + " (preset)", {}, 1.0f);
        return true;
    }
    // The slots' sound is noted as slot 0's content but not loaded; on false the caller has to run
    // platz0AusOneShots.
    stand.platz0Klang = ohneBesitz (oneShots.ersterKlang().audio);
    return false;
}

void KlangUebergabe::syncNamenSetzen()
{
    if (! namenAktualisierenAnstossen())
        return;
    if (auto s = tauchgang.aktuellerKlang())
    {
        const auto& level = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
        const double rate = tauchgang.aktuelleRate();
        const auto a = synchronisierterKlang (s, rate, tauchgang.aktuellesBpm());
        // Compared by buffer, so a callback that brings no different copy leaves the slot alone.
        if (a.klang != stand.syncKlang)
        {
            an.sampleDatenBauen (0, *a.klang, rate, levelName (level.nr, a.gedehnt), {}, 1.0f);
            stand.platz0Klang = std::move (s);
            stand.syncKlang = a.klang;
            stand.syncGedehnt = a.gedehnt;
            stand.syncKlangTempo = a.bpm;
            baueSliceSatz();
            // The granular source still comes from the previous record. It is only marked here; in
            // granular mode an update is requested at once.
            audio.granularVeraltetSetzen (true);
            if (an.istGranularModus())
            {
                audio.granularWechselTauschen (true);
                an.asyncUpdateAnstossen();
            }
        }
    }
    if (! tauchgang.haltenAktiv && ! tauchgang.nachlauf)
        an.zonenBauen (true);
}

// Must keep the same order of choice as ebenenNamenBauen. If they differed, beiNeuemKlang would
// see a mismatch on each call and load slot 0 again.
tvn::Klang KlangUebergabe::platz0Ziel()
{
    if (auto s = tauchgang.aktuellerKlang())
        return s;
    if (stand.presetEbene != nullptr && kvo::preset::frames (stand.presetEbene->audio) > 0)
        return stand.presetEbene->audio;
    return ohneBesitz (oneShots.ersterKlang().audio);
}

juce::String KlangUebergabe::slotDateienText() const
{
    juce::String text;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto& o = oneShots.platz (i);
        // With only slot 1 filled from /a.wav the text starts "-|/a.wav|-|". Empty slots keep
        // their place, so moving a file to another slot changes the text.
        text << (o.roh.getNumSamples() > 0 ? o.pfad : juce::String ("-")) << "|";
    }
    return text;
}

bool KlangUebergabe::quelleVeraltet (int belegt) const
{
    // The remembered count starts at -1, so the source counts as outdated until quelleBauen has
    // run once.
    return oneShots.ersterKlang().pruefwert != quellSignatur.pruefwert || belegt != quellSignatur.anzahl;
}

void KlangUebergabe::quelleBauen()
{
    const double rate = audio.rateFuerNachricht();
    // Before the first preparation this is 48000; the dive orders at the rate we play at.
    tauchgang.neueRate.store (rate > 0.0 ? rate : 48000.0);

    // One copy per slot: the slots change later, the source and every job it reaches share it.
    auto quelle = std::make_shared<tvn::Quelle>();
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto& o = oneShots.platz (i);
        if (o.roh.getNumSamples() <= 0)
            continue;
        quelle->oneShots.push_back (tvn::alsKlang (o.bereit));
        // Both lists grow together, so equal indexes mean the same sound, though not the slot
        // number, as empty slots are skipped. A path that is not absolute gets mark 0.
        quelle->kennungListe.push_back (juce::File::isAbsolutePath (o.pfad) ? dateiKennung (juce::File (o.pfad)) : 0u);
    }
    if (! quelle->oneShots.empty())
        quelle->klang = quelle->oneShots.front();
    quelle->rate = rate > 0.0 ? rate : 48000.0;

    const auto text = slotDateienText();
    const auto alt = slotDateien.load();
    // Judged by slot paths alone, read before the new text is stored.
    const bool geaendert = alt == nullptr || *alt != text;
    quellSignatur.pruefwert = oneShots.ersterKlang().pruefwert;
    quellSignatur.anzahl = static_cast<int> (quelle->oneShots.size());
    slotDateien.store (std::make_shared<const juce::String> (text));

    // Held until the function returns, so a beiNeuemKlang call set off by the steps below comes
    // back at once instead of reloading voices halfway through.
    const Sperre sperre (*this);
    auto& t = tauchgang;

    quelle->id = ++t.quellZaehler;
    quelle->ausKlang = false;
    std::shared_ptr<const tvn::Quelle> standard = quelle;
    t.standardQuelle = standard;
    auto& null = t.levelListe.front();
    // Must be read before the source is replaced; the favourites below are found by this old value
    // and moved to the new one, so they still match level 0.
    const auto alterPruefwert = null.pruefwert();
    null.quelle = standard;
    null.klang = standard->klang;
    null.rate = standard->rate;
    if (! geaendert)
    {
        const auto neuerPruefwert = null.pruefwert();
        for (auto& f : t.favoriten)
            if (f.quellPruefwert == alterPruefwert)
                f.quellPruefwert = neuerPruefwert;
    }
    else if (t.aktuellerIndex > 0)
    {
        auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
        if (l.quelle != nullptr && l.quelle->ausKlang)
        {
            // A level with a source made from its own sound keeps that sound and rate but gets the
            // new one-shots. A new object is made because the old one may be shared. If all slots
            // are empty, it keeps its former one-shots.
            auto neu = std::make_shared<tvn::Quelle>();
            const auto& basis = standard->oneShots.empty() ? *l.quelle : *standard;
            neu->oneShots = basis.oneShots;
            neu->kennungListe = basis.kennungListe;
            neu->klang = l.quelle->klang;
            neu->rate = l.quelle->rate;
            neu->ausKlang = true;
            neu->id = ++t.quellZaehler;
            l.quelle = std::move (neu);
            t.quelleGeaendert = true;
        }
    }

    t.verwirfLaufende();
    t.bestellung = {};
    if (geaendert)
    {
        // Changed files make the stock and the track history outdated, so they are cleared before
        // new work is ordered. With the same files they are kept.
        t.stoppeNachrechnung();
        t.vorrat.clear();
        t.gleicheSpurenAb();
        t.spurVerlauf.clear();
        t.spurVorwaerts.clear();
    }
    t.pruefeRate();
    t.bestelle();
    if (t.meldeKlang)
        t.meldeKlang();
}

void KlangUebergabe::beiNeuemKlang()
{
    if (stand.neuerKlangGesperrt)
        return;

    auto& t = tauchgang;
    // The preset's level audio only stands while the dive stays on the level it came with.
    if (stand.presetEbene != nullptr)
    {
        bool veraltet = false;
        if (stand.presetEbeneNummer < 0)
        {
            // The preset level came without a dive level, so the dive's first sound of its own
            // replaces it.
            veraltet = t.aktuellerKlangUngeprueft() != nullptr;
        }
        else
        {
            const auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
            // Outdated once the dive is on another level, the level has a printed form, or its
            // sound is no longer the preset's.
            veraltet = l.id != stand.presetEbeneNummer || l.gedruckt != nullptr || l.aktuellerKlang() != stand.presetEbene->audio;
        }
        if (veraltet)
        {
            stand.presetEbene.reset();
            stand.presetEbeneNummer = -1;
            stand.presetEbeneGespeichert = false;
        }
    }

    const Zeitlog::Messung gesamt ("beiNeuemKlang");
    {
        const Zeitlog::Messung m ("beiNeuemKlang.platz0");
        // Compares the unstretched choice by address; an unchanged sound costs no reload of slot 0
        // or its slices.
        if (platz0Ziel().get() != stand.platz0Klang.get())
        {
            if (! ebenenNamenBauen())
                platz0AusOneShots();
            audio.slicesBereitSetzen (false);
            baueSliceSatz();
        }
    }

    // An active hold or the pre-dive after a reset brings levels in quick succession: only
    // voice slot 0 follows; the first call after it catches up.
    if (t.haltenAktiv || t.nachlauf)
        return;
    {
        const Zeitlog::Messung m ("beiNeuemKlang.saeen");
        // Calls that returned early above left granularKlang on the older sound, so this
        // difference is what makes the first later call catch up.
        if (stand.granularKlang.get() != stand.platz0Klang.get())
        {
            if (an.istGranularModus())
                granularNachziehen (audio.kreuzWert() > 0.0f);
            else
                audio.granularVeraltetSetzen (true);
        }
    }
    {
        const Zeitlog::Messung m ("beiNeuemKlang.zonen");
        // True asks for the zones only if something changed, unlike the full reload in
        // ladeEbenenInStimmen.
        an.zonenBauen (true);
    }
    {
        const Zeitlog::Messung m ("beiNeuemKlang.preset");
        an.schnappschussBauen();
    }
}

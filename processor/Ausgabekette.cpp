// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Ausgabekette.h"

#include "Kern/Effekte/Resonatorbank.h"
#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "processor/Anzeigen.h"

#include <algorithm>
#include <cmath>
#include <utility>

// ---- preview player B ------------------------------------------------------------------------

VorhoerSchacht::VorhoerSchacht()
    : spielend (std::make_unique<juce::AudioBuffer<float>>()), wartend (std::make_unique<juce::AudioBuffer<float>>())
{
}

// Hands over a buffer for the next preview. A buffer still waiting is replaced, so the latest one
// wins; the one sounding is left alone until verarbeite has faded it out.
void VorhoerSchacht::pufferSetzen (juce::AudioBuffer<float>&& puffer)
{
    const juce::ScopedLock lock (sperre);
    *wartend = std::move (puffer);
    wartet = true;
    // Takes back a stop that hasn't been seen yet, which would otherwise end the new preview.
    stop = false;
}

// Frees just the waiting buffer. The playing one may still be needed by the audio thread, so it is
// only asked to stop and fades out there.
void VorhoerSchacht::wartendenPufferVerwerfen()
{
    const juce::ScopedLock lock (sperre);
    stop = true;
    if (wartet)
    {
        wartet = false;
        wartend->setSize (0, 0);
    }
}

void VorhoerSchacht::bereite (double rate)
{
    const juce::ScopedLock lock (sperre);
    // Fade length of 5 ms, 240 samples at 48 kHz. The minimum of 1 keeps the division in
    // verarbeite valid.
    blendLaenge = std::max (1, static_cast<int> (0.005 * rate));
}

// Adds preview B to the block. zustand is 0 when idle, 1 when playing and 2 when fading out; a new
// buffer is taken in only from the idle state.
void VorhoerSchacht::verarbeite (juce::AudioBuffer<float>& puffer, float trim) noexcept
{
    // The audio thread must not wait for a caller that holds the lock, so the preview then leaves
    // out this block and keeps its position.
    const juce::ScopedTryLock lock (sperre);
    if (! lock.isLocked())
        return;

    if (wartet)
    {
        if (zustand == 0)
        {
            // Exchanges two pointers, so nothing is allocated or freed on the audio thread.
            std::swap (spielend, wartend);
            wartet = false;
            position = 0;
            // Playing sets the gain to 1 at its first sample. If a stop arrives in this same
            // block, the fade starts from 0 and ends at once, without a sound.
            gain = 0.0f;
            zustand = 1;
        }
        else
            zustand = 2;
    }
    // The exchange stands first so that it runs even when stop is set; both requests are then used
    // up together.
    if (stopAnfrage.exchange (false, std::memory_order_acq_rel) || stop)
    {
        stop = false;
        if (zustand == 1)
            zustand = 2;
    }

    const auto& quelle = *spielend;
    const int quellKanaele = quelle.getNumChannels();
    const int laenge = quelle.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    const float schritt = 1.0f / static_cast<float> (blendLaenge);
    for (int i = 0; i < puffer.getNumSamples() && zustand != 0; ++i)
    {
        // Reaching the end of the buffer goes straight to idle, with no fade; a source without
        // channels does the same.
        if (position >= laenge || quellKanaele < 1)
        {
            zustand = 0;
            break;
        }
        if (zustand == 1)
            gain = 1.0f;
        else
        {
            gain -= schritt;
            if (gain <= 0.0f)
            {
                gain = 0.0f;
                zustand = 0;
                break;
            }
        }
        // The last source channel serves all further outputs, so a mono preview is heard on both
        // sides.
        const float g = trim * gain;
        for (int c = 0; c < kanaele; ++c)
            puffer.getWritePointer (c)[i] += g * quelle.getSample (std::min (c, quellKanaele - 1), position);
        ++position;
    }
    klingt.store (zustand != 0, std::memory_order_release);
}

// ---- the chain ---------------------------------------------------------------------------------

Ausgabekette::Ausgabekette() = default;

// Converts decibels to a linear factor: -20 gives 0.1 and 0 gives 1. NaN counts as unchanged
// level, -100 and below as true silence, and the cap at 100 dB keeps the result finite.
float Ausgabekette::pegelAusDb (float db) noexcept
{
    if (std::isnan (db))
        return 1.0f;
    if (db <= -100.0f)
        return 0.0f;
    return std::pow (10.0f, std::min (db, 100.0f) / 20.0f);
}

// Brings the chain to a fresh state for the given rate and block size. werte must be filled
// beforehand, and as buffers may grow here and the saturation stage is run until it settles, this
// doesn't belong in the callback.
void Ausgabekette::bereite (double neueRate, int neueBlockGroesse, int neueKanaele)
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    blockGroesse = std::max (1, neueBlockGroesse);
    kanaele = std::max (2, neueKanaele);
    const auto& w = werte;

    vorhoerSchacht.bereite (rate);

    setzeFilter();
    filter.bereite (rate, 2);

    saettiger.menge = kvo::klemme (w.saettigung, 0.0f, 1.0f);
    // The compensation is wanted only while there is saturation to compensate.
    saettiger.ausgleichZiel = saettiger.menge > 0.0f ? 1.0f : 0.0f;
    saettiger.ueberabtastung = std::clamp (w.ueberabtastung, 1, 3);
    saettiger.bereite (rate, blockGroesse, 2);

    echo.setRueckkopplungZiel (w.echoRueck);
    echo.setMixZiel (w.echo);
    echo.bereite (rate, kanaele);

    chorus.setMixZiel (w.chorus);
    chorus.bereite (rate);

    hall.setMixZiel (w.hall);
    hall.setGroesseZiel (w.hallGroesse);
    hall.bereite (rate);

    entzerrer.bereite (rate, 2);
    entzerrer.setWerte (w.eqHochpassHz, w.eqTiefDb, w.eqHochDb);
    entzerrer.leere();

    begrenzer.setAusgangsPegel (kvo::klemme (w.ausgangsPegel, 0.0f, 16.0f));
    begrenzer.bereite (rate, 2);

    bandstopp.bereite (rate, 2);

    // Grown here so that the callback needn't allocate; referenzPegel checks the size and manages
    // without it for longer blocks.
    if (quadrate.size() < static_cast<std::size_t> (blockGroesse))
        quadrate.assign (static_cast<std::size_t> (blockGroesse), 0.0f);
    referenzQuadratGlatt = pufferQuadratGlatt = 0.0;
    folgeGain = 1.0f;
    quadrateProSample = false;

    // saettigerBeruhigen processes this buffer in pieces of blockGroesse with two channels, so it
    // must be at least that large.
    if (stille.getNumChannels() < 2 || stille.getNumSamples() < blockGroesse)
        stille.setSize (2, blockGroesse);
    stille.clear();

    // The ramps start from the current settings; otherwise the first block would slide over from a
    // gain of the previous run.
    ausgabeGainAlt = pegelAusDb (w.ausgabeGainDb);
    lautstaerkeAlt = pegelAusDb (kvo::klemme (w.lautstaerkeDb, -60.0f, 0.0f));
    stummRest = einblendRest = 0;
    stummBeginn = false;

    saettigerBeruhigen();
    // Both counters are noted after the settling run, so repairs made before this point aren't
    // taken for a poisoned block later.
    saettigerGesehen = static_cast<std::uint32_t> (saettiger.getStufe().getErsetzteNichtEndliche());
    begrenzerGesehen = begrenzer.getErsetzteNichtEndliche();
}

// Limits at the ends of their range switch the filter off: the high pass works from 0.5 Hz up and
// the low pass below 19999 Hz, so settings of 0 and 20000 leave both out.
void Ausgabekette::setzeFilter() noexcept
{
    const auto& w = werte;
    filter.setGrenze (filter.hochpass, w.hochpassHz >= 0.5f, w.hochpassHz, w.hochpassQ);
    filter.setGrenze (filter.tiefpass, w.tiefpassHz < 19999.0f, w.tiefpassHz, w.tiefpassQ);
    for (int b = 0; b < 2; ++b)
        filter.setGlocke (b, w.glockeHz[(size_t) b], w.glockeDb[(size_t) b], w.glockeQ[(size_t) b]);
}

// Applies the same ramp to the signal and, if there is one, the reference, so that their level
// ratio stays as it was. Unchanged unity gain returns early.
void Ausgabekette::rampe (juce::AudioBuffer<float>& puffer, juce::AudioBuffer<float>* referenz, float von, float bis) noexcept
{
    if (von == 1.0f && bis == 1.0f)
        return;
    const int n = puffer.getNumSamples();
    for (auto* b : { &puffer, referenz })
        if (b != nullptr)
            for (int c = 0; c < b->getNumChannels(); ++c)
                b->applyGainRamp (c, 0, std::min (n, b->getNumSamples()), von, bis);
}

// Processes one block in place, in a fixed order: gain, repair, loudness, effects, previews,
// limiter, volume, mute. The previews join after the effects but before the limiter, so they stay
// dry and yet are limited and follow the master volume.
void Ausgabekette::verarbeite (juce::AudioBuffer<float>& gesamt, int n, juce::AudioBuffer<float>* referenzGesamt) noexcept
{
    n = std::min (n, gesamt.getNumSamples());
    if (n < 1 || gesamt.getNumChannels() < 1)
        return;
    // A view of exactly n samples on the same memory; nothing is copied.
    juce::AudioBuffer<float> puffer (gesamt.getArrayOfWritePointers(), gesamt.getNumChannels(), n);
    juce::AudioBuffer<float> referenzSicht;
    juce::AudioBuffer<float>* referenz = nullptr;
    // A reference with fewer samples than the block is ignored, and the signal then serves as its
    // own reference.
    if (referenzGesamt != nullptr && referenzGesamt->getNumChannels() > 0 && referenzGesamt->getNumSamples() >= n)
    {
        referenzSicht.setDataToReferTo (referenzGesamt->getArrayOfWritePointers(), referenzGesamt->getNumChannels(), n);
        referenz = &referenzSicht;
    }
    const auto& w = werte;

    // 1-2: the sound's gain, ramped across the block, and the fixed trim.
    const float gain = pegelAusDb (w.ausgabeGainDb);
    // Ramping from the last block's gain spreads a change over the block instead of making a step.
    rampe (puffer, referenz, ausgabeGainAlt, gain);
    ausgabeGainAlt = gain;
    puffer.applyGain (trim());
    if (referenz != nullptr)
        referenz->applyGain (trim());

    // 3-5: repairs before the effects. Poisoned voices count as one event.
    if (referenz != nullptr)
        kvo::ersetzeNichtEndliche (*referenz);
    int repariert = kvo::ersetzeNichtEndliche (puffer);
    // The amount is 0 here, so the follower runs only while folgeGain is still below 0.9999.
    if (! folgeRuht (0.0f))
        lautheitFolgen (puffer, referenzPegel (referenz != nullptr ? *referenz : puffer), 0.0f);
    repariert += kvo::ersetzeNichtEndliche (puffer);
    if (repariert > 0)
        meldeNichtEndlich();

    // 6-12.
    verarbeiteEffekte (puffer);

    // 13-15.
    bandstopp.verarbeite (puffer);
    spieleVorhoerA (puffer);
    vorhoerSchacht.verarbeite (puffer, trim());

    // 16-18.
    verarbeiteBegrenzer (puffer);

    // 19: master volume.
    const float db = kvo::klemme (w.lautstaerkeDb, -60.0f, 0.0f);
    // The bottom of the range is made exactly 0; the formula would leave 0.001 at -60 dB.
    const float laut = db <= -59.999f ? 0.0f : std::pow (10.0f, db / 20.0f);
    rampe (puffer, nullptr, lautstaerkeAlt, laut);
    lautstaerkeAlt = laut;

    // 20.
    stummStufe (puffer);
}

// Runs the effects in place and checks the signal after the reverb. The settings are handed over
// again for every block, as werte may have changed since the last one.
void Ausgabekette::verarbeiteEffekte (juce::AudioBuffer<float>& puffer) noexcept
{
    if (puffer.getNumSamples() < 1 || puffer.getNumChannels() < 1)
        return;
    const auto& w = werte;

    chorus.setMixZiel (w.chorus);
    chorus.verarbeite (puffer);

    echo.setRueckkopplungZiel (w.echoRueck);
    echo.setMixZiel (w.echo);
    echo.setPingPong (w.pingPong);
    echo.verarbeite (puffer, Echo::zeitMs (w.echoNotenwert, w.tempo));

    saettiger.menge = kvo::klemme (w.saettigung, 0.0f, 1.0f);
    saettiger.ausgleichZiel = saettiger.menge > 0.0f ? 1.0f : 0.0f;
    saettiger.ueberabtastung = std::clamp (w.ueberabtastung, 1, 3);
    saettiger.verarbeite (puffer);

    hall.setMixZiel (w.hall);
    hall.setGroesseZiel (w.hallGroesse);
    hall.verarbeite (puffer);

    // The saturation stage writes non-finite input as 0 before this check could see it, so its
    // repair count tells of a poisoned block as well: the chorus and the delay may hold the bad
    // value in their memories.
    const auto saettigerJetzt = static_cast<std::uint32_t> (saettiger.getStufe().getErsetzteNichtEndliche());
    if (! kvo::alleEndlich (puffer) || saettigerJetzt != saettigerGesehen)
    {
        // Clearing the block alone wouldn't be enough: a bad value kept in a delay or reverb
        // memory would come back with the next block.
        leereVorHall();
        puffer.clear();
        ++nichtEndlichNachHall;
        meldeNichtEndlich();
    }
    // Read anew instead of reusing saettigerJetzt, so whatever the reset did to the counter isn't
    // taken for a repair in the next block.
    saettigerGesehen = static_cast<std::uint32_t> (saettiger.getStufe().getErsetzteNichtEndliche());

    entzerrer.setWerte (w.eqHochpassHz, w.eqTiefDb, w.eqHochDb);
    entzerrer.verarbeite (puffer);

    setzeFilter();
    filter.verarbeite (puffer);
}

// Limits the block and then checks it, as verarbeiteEffekte does after the reverb. A bad value
// costs this one block, which is silenced, together with the contents of the equaliser, the filter
// and the limiter.
void Ausgabekette::verarbeiteBegrenzer (juce::AudioBuffer<float>& puffer) noexcept
{
    if (puffer.getNumSamples() < 1 || puffer.getNumChannels() < 1)
        return;
    const auto& w = werte;
    // The bounds keep odd settings from the limiter: a level of 16 is about +24 dB, and the lowest
    // threshold of 0.004 is about -48 dB.
    begrenzer.setAusgangsPegel (kvo::klemme (w.ausgangsPegel, 0.0f, 16.0f));
    begrenzer.schwelle = kvo::klemme (w.schwelle, 0.004f, 1.0f);
    begrenzer.verhaeltnis = w.verhaeltnis;
    begrenzer.verarbeite (puffer);

    if (anzeigen != nullptr)
        anzeigen->spektrumSchreiben (puffer);

    // Likewise the limiter writes a non-finite output as 0 and counts it.
    const auto begrenzerJetzt = begrenzer.getErsetzteNichtEndliche();
    if (! kvo::alleEndlich (puffer) || begrenzerJetzt != begrenzerGesehen)
    {
        entzerrer.leere();
        filter.leere();
        begrenzer.leere();
        puffer.clear();
        ++nichtEndlichNachBegrenzer;
        meldeNichtEndlich();
    }
    begrenzerGesehen = begrenzer.getErsetzteNichtEndliche();
}

// Empties the memories up to and including the reverb. Both the repair in verarbeiteEffekte and
// the mute stage use it on the audio thread; the resonator bank is optional.
void Ausgabekette::leereVorHall() noexcept
{
    if (resonator != nullptr)
        resonator->leere();
    chorus.leere();
    echo.leere();
    saettiger.leereInRuhe();
    hall.leere();
}

void Ausgabekette::saettigerBeruhigen() noexcept
{
    // Off the audio thread only: up to a second of silence until the stage falls asleep, which
    // leaves its settled state for the resets on the audio thread.
    if (saettiger.menge > 0.0f)
    {
        // As in the callback, or the settled state would keep denormal values.
        const juce::ScopedNoDenormals ohneDenormale;
        juce::AudioBuffer<float> stueck (stille.getArrayOfWritePointers(), 2, blockGroesse);
        // Counts samples, not blocks: at 48 kHz with blocks of 512 it ends after 94 rounds at the
        // latest, or earlier once the stage sleeps.
        for (int n = 0; n < static_cast<int> (rate) && ! saettiger.getStufe().schlaeft(); n += blockGroesse)
        {
            // The stage writes its output into the same buffer, so the silence has to be restored
            // for each round.
            stueck.clear();
            saettiger.verarbeite (stueck);
        }
    }
    saettiger.leereInRuhe();
    stille.clear();
}

// Adds preview A to the block. A changed generation number announces a new buffer, which starts at
// full gain from its beginning; a published null pointer simply ends the preview.
void Ausgabekette::spieleVorhoerA (juce::AudioBuffer<float>& puffer) noexcept
{
    // The acquire pairs with the increment in vorhoerSetzen, so a new number also makes the buffer
    // published before it visible.
    const auto generation = vorhoerGeneration.load (std::memory_order_acquire);
    if (generation != vorhoerGenerationGesehen)
    {
        vorhoerGenerationGesehen = generation;
        vorhoerGain = 1.0f;
        vorhoerAusblendenAn = false;
        // The published node keeps the buffer alive: dropping the old copy never frees here.
        vorhoerKopie = vorhoerPuffer.lade();
        vorhoerPosition = 0;
    }
    const Vorhoer* quelle = vorhoerKopie.get();
    if (quelle == nullptr)
        return;
    const int quellKanaele = quelle->getNumChannels();
    const int rest = quelle->getNumSamples() - vorhoerPosition;
    if (quellKanaele >= 1 && rest > 0)
    {
        const int n = std::min (puffer.getNumSamples(), rest);
        const float t = trim();
        // The fade-out takes 12 ms, which is 576 samples at 48 kHz.
        const float schritt = 1.0f / static_cast<float> (std::max (1, static_cast<int> (0.012 * rate)));
        const int kanaeleAus = puffer.getNumChannels();
        float g = vorhoerGain;
        for (int c = 0; c < kanaeleAus; ++c)
        {
            const float* q = quelle->getReadPointer (std::min (c, quellKanaele - 1), vorhoerPosition);
            float* x = puffer.getWritePointer (c);
            // Each channel starts from the block's initial gain. Carrying g over from the previous
            // channel would make the second side quieter during a fade.
            g = vorhoerGain;
            for (int i = 0; i < n; ++i)
            {
                x[i] += g * t * q[i];
                if (vorhoerAusblendenAn)
                    g = std::max (0.0f, g - schritt);
            }
        }
        vorhoerGain = g;
        vorhoerPosition += n;
    }
    // Lets go of the buffer once it is faded out, played to the end or found to have no channels;
    // later blocks then return early.
    if (vorhoerGain <= 0.0f || vorhoerPosition >= quelle->getNumSamples() || quellKanaele < 1)
    {
        if (vorhoerGain <= 0.0f)
            vorhoerAusblendenAn = false;
        vorhoerKopie.reset();
    }
}

void Ausgabekette::vorhoerSetzen (std::shared_ptr<const Vorhoer> puffer)
{
    // The buffer goes first and the count second. In the other order the audio thread could see
    // the new number, load the old buffer and miss the new one.
    vorhoerPuffer.setze (std::move (puffer));
    vorhoerGeneration.fetch_add (1, std::memory_order_acq_rel);
}

// Requests a mute of at least 12 ms, for instance around a swap. stummStufe carries it out at the
// end of the following blocks.
void Ausgabekette::stummschalten() noexcept
{
    const int laenge = std::max (1, static_cast<int> (0.012 * rate));
    // A swap during the silent part keeps it silent; it only lasts longer.
    if (stummRest > 0 && ! stummBeginn)
    {
        // No new fade-out here: it would start at full gain and let a block through in the middle
        // of the silence.
        stummRest = std::max (stummRest, laenge);
        return;
    }
    stummRest = laenge;
    stummBeginn = true;
}

// Fades one block out, keeps silence until stummRest is used up, then fades in over 5 ms. At 48
// kHz with blocks of 512, the first block ramps down and leaves 576 - 512 = 64, the second is
// cleared, and the third starts the fade-in.
void Ausgabekette::stummStufe (juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = puffer.getNumSamples();
    if (stummRest >= 1)
    {
        if (stummBeginn)
        {
            // The ramp spans the whole block, whatever its length, so it reaches 0 before the mute
            // can end.
            for (int c = 0; c < puffer.getNumChannels(); ++c)
                puffer.applyGainRamp (c, 0, n, 1.0f, 0.0f);
            stummBeginn = false;
            einblendRest = static_cast<int> (0.005 * rate);
            // The memories are emptied only now that the block has been faded, so the cut itself
            // isn't heard and no old echo or reverb returns afterwards.
            leereVorHall();
            entzerrer.leere();
            filter.leere();
            bandstopp.leere();
            begrenzer.leere();
            granularLeeren = true;
            // Makes the master volume ramp of the next block start from 0 as well.
            lautstaerkeAlt = 0.0f;
        }
        else
            puffer.clear();
        stummRest -= n;
        return;
    }
    if (einblendRest >= 1)
    {
        // The fade-in may stretch over several blocks. With 240 samples and blocks of 128, the
        // first goes from 0 to 0.53 and the second covers the remaining 112 samples up to 1.
        const int m = std::min (n, einblendRest);
        const auto f = static_cast<float> (std::max (1, static_cast<int> (0.005 * rate)));
        const float von = 1.0f - static_cast<float> (einblendRest) / f;
        const float bis = 1.0f - static_cast<float> (einblendRest - m) / f;
        for (int c = 0; c < puffer.getNumChannels(); ++c)
            puffer.applyGainRamp (c, 0, m, von, bis);
        einblendRest -= m;
    }
}

void Ausgabekette::bandstoppAnfrageNehmen (kvo::SampleStimmen& stimmen) noexcept
{
    // Taking the request with an exchange makes one request trigger the effect once.
    if (stimmen.bandstoppAnfrage.exchange (false, std::memory_order_acq_rel))
        bandstopp.ausloesen (static_cast<double> (stimmen.bandstoppSekunden.load (std::memory_order_acquire)));
}

// Returns the block's mean square, averaged over the channels: samples of 0.5 and 0.1 give (0.25 +
// 0.01) / 2 = 0.13. Along the way it stores the value per sample for lautheitFolgen, so it has to
// run first, on the same block.
double Ausgabekette::referenzPegel (const juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = puffer.getNumSamples();
    const int k = puffer.getNumChannels();
    // Tells lautheitFolgen whether the stored values cover this block; a block that is too long is
    // followed by its mean alone.
    quadrateProSample = n >= 1 && static_cast<std::size_t> (n) <= quadrate.size();
    const float teiler = 1.0f / static_cast<float> (std::max (1, k));
    double summe = 0.0;
    for (int i = 0; i < n; ++i)
    {
        float q = 0.0f;
        for (int c = 0; c < k; ++c)
        {
            const float x = puffer.getSample (c, i);
            q += x * x;
        }
        q *= teiler;
        if (quadrateProSample)
            quadrate[(size_t) i] = q;
        summe += q;
    }
    return summe / static_cast<double> (std::max (1, n));
}

// True when there is nothing to follow: the amount is practically 0 and the gain is back at 1. It
// also resets the smoothed levels, so the next run doesn't begin with old ones.
bool Ausgabekette::folgeRuht (float menge) noexcept
{
    if (std::abs (menge) >= 1.0e-4f || folgeGain < 0.9999f)
        return false;
    folgeGain = 1.0f;
    referenzQuadratGlatt = pufferQuadratGlatt = 0.0;
    return true;
}

// Turns the signal down towards the reference's loudness, never up: the gain stays between 0.1 and
// 1. Smoothed squares of 0.04 for the reference and 0.16 for the signal give sqrt (0.25) = 0.5.
// The squares come from referenzPegel, per sample where they fit, otherwise as one value for the
// block.
void Ausgabekette::lautheitFolgen (juce::AudioBuffer<float>& puffer, double referenzQuadrat, float menge) noexcept
{
    const bool aus = std::abs (menge) < 1.0e-4f;
    if (folgeRuht (menge))
        return;
    const int n = puffer.getNumSamples();
    const int k = puffer.getNumChannels();
    const double teiler = 1.0 / static_cast<double> (std::max (1, k));
    const auto zielGain = [&]
    {
        // A non-finite value would stay in the smoothing for good, so both levels start again from
        // 0.
        if (! std::isfinite (referenzQuadratGlatt) || ! std::isfinite (pufferQuadratGlatt))
            referenzQuadratGlatt = pufferQuadratGlatt = 0.0;
        if (referenzQuadratGlatt > 1.0e-6 && pufferQuadratGlatt > 1.0e-12)
            return kvo::klemme (static_cast<float> (std::sqrt (referenzQuadratGlatt / pufferQuadratGlatt)), 0.1f, 1.0f);
        // With too little level the ratio means nothing: the gain holds its last value, or goes to
        // 1 when following is off.
        return aus ? 1.0f : folgeGain;
    };
    const auto quadratBei = [&] (int i)
    {
        double q = 0.0;
        for (int c = 0; c < k; ++c)
        {
            const double x = puffer.getSample (c, i);
            q += x * x;
        }
        return q * teiler;
    };

    if (quadrateProSample && static_cast<std::size_t> (n) <= quadrate.size())
    {
        // Smoothing with a time constant of 5 ms, applied once per sample: at 48 kHz each step
        // closes about 0.4 percent of the gap.
        const double a = 1.0 - std::exp (-1.0 / (0.005 * rate));
        for (int i = 0; i < n; ++i)
        {
            referenzQuadratGlatt += (static_cast<double> (quadrate[(size_t) i]) - referenzQuadratGlatt) * a;
            // Measured before the gain is applied to this sample. Measuring afterwards would feed
            // the correction back into its own ratio.
            pufferQuadratGlatt += (quadratBei (i) - pufferQuadratGlatt) * a;
            folgeGain = zielGain();
            for (int c = 0; c < k; ++c)
                puffer.getWritePointer (c)[i] *= folgeGain;
        }
        return;
    }
    double summe = 0.0;
    for (int i = 0; i < n; ++i)
        summe += quadratBei (i);
    // The same 5 ms, taken in a single step for n samples: 480 samples at 48 kHz are two time
    // constants, so a is about 0.86.
    const double a = 1.0 - std::exp (-static_cast<double> (n) / (0.005 * rate));
    referenzQuadratGlatt += (referenzQuadrat - referenzQuadratGlatt) * a;
    pufferQuadratGlatt += (summe / static_cast<double> (std::max (1, n)) - pufferQuadratGlatt) * a;
    // The block gets a ramp from the old gain to the new one, as there is just one new value for
    // all its samples.
    const float alt = folgeGain;
    folgeGain = zielGain();
    for (int c = 0; c < k; ++c)
        puffer.applyGainRamp (c, 0, n, alt, folgeGain);
}

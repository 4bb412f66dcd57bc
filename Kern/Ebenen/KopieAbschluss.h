// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

// The second half of the copy chain: gene colouring, the effect block, fades, offset, the fit to
// the layer length, clean-up and loudness, copy level and the hand-over to the output. They
// work on the chain's two-channel work buffer; layerLaenge is the layer length in samples. None
// of them draws from the copy generator.
namespace kvo::rek::wz
{
/** Gene ids of a layer's gene list. */
namespace gen
{
    inline constexpr int hell = 0, dunkel = 1, tief = 2, metall = 3, rhythmus = 4, swell = 5, breit = 6,
                         vintage = 7;
}

/** Colours the copy by the layer's genes, scaled by genA - genStand (held to 0..1); nothing when
    genStand is not below 0.999. METALL's peaks sit on partials of the note moved by zutatOktave. */
void genFaerbung (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                  std::span<const int> gene, float genA, int note, double rate) noexcept;

/** Puts lround (versatzMs ms) of silence in front; with nurPassend only as much as still fits
    before layerLaenge. Nothing at 0.5 ms or less. Allocates. */
void versatz (juce::AudioBuffer<float>& puffer, double versatzMs, bool nurPassend, int layerLaenge, double rate);

/** Start and end fades, the offset and the fit to layerLaenge. A backwards-delay copy may keep its
    tail (the last layerLaenge samples) instead of its start, by the recipe's rueckSchwanzAn;
    with the value 1 only when its source (quelleLaenge samples) is longer than the layer.
    schnittBlende is the chain's cut fade. Allocates. */
void blendenUndLaenge (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                       int layerLaenge, int schnittBlende, int quelleLaenge, double rate);

/** End fade, non-finite samples to 0, DC guard and the loudness match, with the per-task catch-up
    allowance. The limit is held to at most 100 dB and the target to 0..1. */
void saeubereUndAngleiche (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                           double rate) noexcept;

/** The copy's own level pegelDb (held to at most +60 dB); -100 dB or less silences it. */
void kopiePegel (juce::AudioBuffer<float>& puffer, float pegelDb) noexcept;

/** Fades out the blendeEndeMs before layerLaenge and moves the work buffer into aus. */
void kopieAusgabe (juce::AudioBuffer<float>& puffer, juce::AudioBuffer<float>& aus, const MotorWerte& werte,
                   int layerLaenge, double rate);

//==============================================================================
/** The effects of one copy in their fixed order: KREUZEN (with a partner of more than 4096
    samples), FILTER, ENSEMBLE, EAR CANDY, PUMPEN (unless the recipe's pumpNieRechnen). Stufen
    carries the stages:
        kreuzen (puffer, partner, mix, lifter, rate, deckelDb)
        wah (puffer, bandpass, vonHz, bisHz, q, sinus, sinusHz, mix, tauS, rate)
        ensemble (puffer, stimmen, ms, tiefeMs, hz, mix, tiefpassHz, rate)
        earCandy (puffer, rezept, werte, layerLaenge, rate)
        pumpen (puffer, rasterS, tiefe, tau, abMs, rate) */
template <typename Stufen>
void effektBlock (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                  const juce::AudioBuffer<float>* partner, int layerLaenge, double rate, Stufen& stufen)
{
    const auto an = [&rezept] (int i) { return rezept.fxAn[static_cast<std::size_t> (i)]; };
    if (an (effekt::kreuzen) && partner != nullptr && partner->getNumSamples() > 4096)
        stufen.kreuzen (puffer, *partner, rezept.kreuzMix, rezept.kreuzLifter, rate, werte.kreuzDeckelDb);
    if (an (effekt::filter))
        stufen.wah (puffer, rezept.wahBandpass, rezept.wahVon, rezept.wahBis, rezept.wahQ, rezept.wahLfo,
                    rezept.wahRate, rezept.wahMix, rezept.wahTau, rate);
    if (an (effekt::ensemble))
        stufen.ensemble (puffer, rezept.ensStimmen, rezept.ensMs, rezept.ensTiefeMs, rezept.ensHz, rezept.ensMix,
                         werte.ensLpHz, rate);
    if (an (effekt::earCandy))
        stufen.earCandy (puffer, rezept, werte, layerLaenge, rate);
    if (an (effekt::pumpen) && ! (werte.pumpNieRechnen >= 0.5f))
        stufen.pumpen (puffer, rezept.pumpRasterS, rezept.pumpTiefe, rezept.pumpTau, werte.pumpAbMs, rate);
}

/** Tail length of the EAR CANDY unit: 0.75 s, at least 64 samples (rate 44100 when not positive). */
int earCandySchwanz (double rate) noexcept;

/** Runs one copy through a fresh EAR CANDY unit in blocks of 512 up to layerLaenge (rounded up to
    a block) or the buffer's end. Once the unit's output has stayed silent for its tail length,
    silent input blocks pass untouched until a loud one re-arms it. Einheit offers bereite (rate),
    leere (), setWerte (zeitMs, fb, mix, shimmer, width, aktivZeit, modTiefe, chorusRate,
    daempfung, sparkle, stack, halo, ton, plus24, hpHz), verarbeite (puffer, start, n, stereo)
    and leereKlang (). Allocates the unit. */
template <typename Einheit>
void treibeEarCandy (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                     int layerLaenge, double rate)
{
    constexpr int block = 512;
    constexpr float still = 0.00001f;
    const auto lautesteIn = [&puffer] (int start, int n) {
        float spitze = 0.0f;
        for (int k = 0; k < std::min (puffer.getNumChannels(), 2); ++k)
        {
            const float* d = puffer.getReadPointer (k, start);
            for (int i = 0; i < n; ++i)
            {
                const float a = std::abs (d[i]);
                if (! std::isfinite (a))
                    return std::numeric_limits<float>::infinity();
                spitze = std::max (spitze, a);
            }
        }
        return spitze;
    };
    if (puffer.getNumChannels() < 1)
        return;

    auto einheit = std::make_unique<Einheit>();
    einheit->bereite (rate);
    einheit->leere();
    einheit->setWerte (rezept.ecZeitMs, rezept.ecFb, rezept.ecMix, rezept.ecShimmer, 0.5f, 0.0f, 0.25f, 0.3f, 0.7f,
                       rezept.ecSparkle, rezept.ecStack ? 1 : 0, rezept.ecHalo, 0.5f, rezept.ecPlus24 ? 1 : 0,
                       werte.ecHpHz);
    const std::int64_t aufgerundet = (static_cast<std::int64_t> (std::max (layerLaenge, 0)) + block - 1) / block * block;
    const int spanne = static_cast<int> (std::min<std::int64_t> (aufgerundet, puffer.getNumSamples()));
    const int schwanz = earCandySchwanz (rate);
    const bool stereo = puffer.getNumChannels() >= 2;
    bool fertig = false;
    int stille = 0;
    for (int start = 0; start < spanne; start += block)
    {
        const int n = std::min (block, spanne - start);
        if (lautesteIn (start, n) > still)
        {
            stille = 0;
            fertig = false;
        }
        else if (fertig)
            continue;
        einheit->verarbeite (puffer, start, n, stereo);
        juce::AudioBuffer<float> stueck (puffer.getArrayOfWritePointers(), std::min (puffer.getNumChannels(), 2),
                                         start, n);
        const bool kaputt = nichtEndlicheNullen (stueck) > 0;
        if (kaputt || lautesteIn (start, n) > still)
            stille = 0;
        else
        {
            stille += n;
            if (stille >= schwanz)
            {
                fertig = true;
                einheit->leereKlang();
            }
        }
    }
}
} // namespace kvo::rek::wz

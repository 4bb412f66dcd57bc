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

/** The block bookkeeping of the EAR CANDY driver: which blocks the unit works, and when its
    tail has died away. */
class EarCandyLauf
{
public:
    static constexpr int block = 512;

    EarCandyLauf (juce::AudioBuffer<float>& puffer, int layerLaenge, double rate) noexcept;

    /** Whether the first two channels hold a sample above the silence threshold (or a
        non-finite one) in start..start+n. */
    bool laut (int start, int n) const noexcept;

    /** Before the block at start: true when the unit is to work it. A loud block wakes a unit
        whose tail had died away. */
    bool vorBlock (bool lautesBlock) noexcept
    {
        if (lautesBlock)
        {
            stille = 0;
            fertig = false;
            return true;
        }
        return ! fertig;
    }

    /** After the unit worked the block: sets non-finite samples to 0 and counts the silence; true
        when the tail has just died away (the caller then silences the unit). */
    bool nachBlock (int start, int n) noexcept;

    juce::AudioBuffer<float>& puffer;
    int spanne = 0;         // layer length rounded up to a block, at most the buffer
    int schwanz = 0;
    bool stereo = false;
    int stille = 0;         // samples of silence since the last sound
    bool fertig = false;    // the tail has died away

private:
    static constexpr float still = 0.00001f;
};

/** treibeEarCandy for the real unit, its three parts (the delay with the first shifter, the second
    shifter, the halo with the third) on the calling thread and two more threads at once, block
    after block: the same bits. Runs block after block on one thread again, from the copy as it
    came in, should the halo's part meet a value that is not finite or a thread not start. */
void treibeEarCandyNebeneinander (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                                  int layerLaenge, double rate, bool fadenNiedrig);

/** A fresh EAR CANDY unit with the copy's settings. */
template <typename Einheit>
std::unique_ptr<Einheit> bereiteEarCandy (const KopieRezept& rezept, const MotorWerte& werte, double rate)
{
    auto einheit = std::make_unique<Einheit>();
    einheit->bereite (rate);
    einheit->leere();
    einheit->setWerte (rezept.ecZeitMs, rezept.ecFb, rezept.ecMix, rezept.ecShimmer, 0.5f, 0.0f, 0.25f, 0.3f, 0.7f,
                       rezept.ecSparkle, rezept.ecStack ? 1 : 0, rezept.ecHalo, 0.5f, rezept.ecPlus24 ? 1 : 0,
                       werte.ecHpHz);
    return einheit;
}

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
    if (puffer.getNumChannels() < 1)
        return;
    auto einheit = bereiteEarCandy<Einheit> (rezept, werte, rate);
    EarCandyLauf lauf (puffer, layerLaenge, rate);
    for (int start = 0; start < lauf.spanne; start += EarCandyLauf::block)
    {
        const int n = std::min (EarCandyLauf::block, lauf.spanne - start);
        if (! lauf.vorBlock (lauf.laut (start, n)))
            continue;
        einheit->verarbeite (puffer, start, n, lauf.stereo);
        if (lauf.nachBlock (start, n))
            einheit->leereKlang();
    }
}
} // namespace kvo::rek::wz

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

#include "Kern/Stimmen/Pufferpruefung.h"

// Buffer helpers that the copy chain, the layer render and the layer check share. All work on
// any channel count; a buffer marked clear reads as silence.
namespace kvo::rek
{
/** 20 * log10(x) when x > 0 and that is above boden; otherwise boden. */
double dezibelMitBoden (double x, double boden) noexcept;

namespace mess
{
    /** Where the main attack of a layer begins. */
    struct AnschlagFund
    {
        std::int32_t anschlagIndex = -1;    // first sample of the attack; -1 none
        std::int32_t zehntelIndex = -1;     // first sample at a tenth of the peak; -1 none
        float sprungDb = 0.0f;              // attack block over the floor before it
    };

    /** Largest sample magnitude over all channels; NaN samples do not count. */
    float spitzenwert (const juce::AudioBuffer<float>& puffer) noexcept;

    /** RMS over the samples of all channels whose magnitude is at least 0.001 of the peak;
        zahl gets how many those are. 0 (zahl 0) when empty or the peak is below 1e-6. */
    double effektivAktiv (const juce::AudioBuffer<float>& puffer, std::int64_t& zahl) noexcept;

    /** RMS over all samples of all channels; 0 when empty. */
    double effektivwert (const juce::AudioBuffer<float>& puffer) noexcept;

    /** Mean of all finite samples of all channels; 0 when there are none. */
    double gleichanteil (const juce::AudioBuffer<float>& puffer) noexcept;

    /** The onset of the main attack, found in 1 ms blocks: the first block (never block 0)
        that is within 30 dB of the loudest, at least 15 dB over the quietest of the ten
        blocks before it, and not outdone by more than 12 dB within the next 50 blocks. */
    AnschlagFund findeAnschlag (const juce::AudioBuffer<float>& puffer, double rate) noexcept;
} // namespace mess

namespace wz
{
    /** lround (sekunden * rate), with non-finite or huge products held to a sample count an
        int can carry. */
    int samplesAus (double sekunden, double rate) noexcept;

    /** Scales the copy towards the target RMS of its active samples and returns the gain:
        raised at most by max (groessteVerstaerkung, 1), lowered down to 0.02. Gain 1 and no
        change when fewer than 64 samples are active or the copy is silent. */
    float angleichen (juce::AudioBuffer<float>& puffer, float zielEffektiv, float groessteVerstaerkung) noexcept;

    /** Every NaN or infinite sample becomes 0; returns how many changed. */
    inline int nichtEndlicheNullen (juce::AudioBuffer<float>& puffer) noexcept
    {
        return kvo::ersetzeNichtEndliche (puffer);
    }

    /** Feedback paths fold magnitudes above 2 back softly instead of letting them run away. */
    inline float falte (float x) noexcept
    {
        const float a = std::abs (x);
        if (! (a > 2.0f))
            return x;
        return std::copysign (2.0f + 2.0f * std::tanh ((a - 2.0f) * 0.5f), x);
    }

    /** One-pole DC blocker on every channel from zero state; the corner is held to 0.1..100 Hz.
        Nothing at a rate that is not above 0. */
    void gleichanteilHochpass (juce::AudioBuffer<float>& puffer, float eckHz, double rate) noexcept;

    /** Adds quelle into ziel over the shorter length; target channel c takes source channel c,
        or the source's last one. A clear source adds nothing; a clear target is overwritten. */
    void mischeHinein (juce::AudioBuffer<float>& ziel, const juce::AudioBuffer<float>& quelle) noexcept;

    /** Makes the buffer exactly laenge samples: cut (the new end fading out linearly over at
        most half the length) or padded with silence. Allocates. */
    void aufLaenge (juce::AudioBuffer<float>& puffer, int laenge, int blende);
} // namespace wz
} // namespace kvo::rek

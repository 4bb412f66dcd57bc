// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Two effects of the copy chain's effect block, in place on the two-channel work buffer. Both do
// nothing on fewer than 64 samples or a mix under 0.001, hold the mix to 0..1, start their filters
// from zero state and draw nothing from the copy generator.
namespace kvo::rek::wz
{
/** ENSEMBLE: 1..4 delay voices (stimmen held to that range) read the mono sum at ms +- tiefeMs,
    swept by a sine of hz with the voices spread evenly over its phase and the right side swept
    against the left; the chorus is low-passed at tiefpassHz, matched to the dry RMS and mixed
    as (1 - mix / 2) * dry + mix * chorus. Allocates the chorus. */
void ensemble (juce::AudioBuffer<float>& puffer, int stimmen, float ms, float tiefeMs, float hz, float mix,
               float tiefpassHz, double rate);

/** FILTER: a resonant state-variable band-pass (or low-pass) on channels 0 and 1 whose cutoff
    moves between vonHz and bisHz (each held to 40..18000 Hz, the cutoff to 0.45 * rate), set
    anew every 32 samples by wahEckHz; mixed as (1 - mix) * dry + mix * filtered. Allocates the
    filtered copy. */
void wah (juce::AudioBuffer<float>& puffer, bool bandpass, float vonHz, float bisHz, float q, bool sinus,
          float sinusHz, float mix, float tauS, double rate);

/** The wah's cutoff at time t of a buffer lasting dauerS: a sine of sinusHz between the two ends,
    or an envelope that rises with tauS from vonHz, holds, and from 35 % of the duration falls
    back with three times tauS. */
double wahEckHz (bool sinus, float sinusHz, float tauS, float vonHz, float bisHz, double t, double dauerS,
                 double rate) noexcept;
} // namespace kvo::rek::wz

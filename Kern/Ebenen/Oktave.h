// The two length-changing stages of the copy chain: resampling by semitones and time stretch.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Dehner.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvo::rek
{
namespace wz
{
// Transposes by resampling: pitch and length change together (+12 halves the length). With
// aliasFilter an eighth-order low-pass runs first on upward shifts. Replaces the buffer.
void oktave (juce::AudioBuffer<float>& puffer, int halbtoene, double rate, bool aliasFilter);
} // namespace wz

// A new buffer of `laenge` samples whose first `schreiben` samples read every channel of `quelle`
// at `geschwindigkeit` input samples per output sample (five-point Lagrange, fresh per channel);
// the rest stays silent.
juce::AudioBuffer<float> lagrangeGelesen (const juce::AudioBuffer<float>& quelle, double geschwindigkeit, int laenge,
                                          int schreiben);

// Length of dehnen's result: lround(faktor * laenge) held to 64..2^26.
int dehnLaenge (double faktor, int laenge) noexcept;

// Changes the length by `faktor` keeping the pitch; the result is time-aligned with the input.
// A non-finite or non-positive factor leaves the buffer as it is. Replaces the buffer.
void dehnen (juce::AudioBuffer<float>& puffer, float faktor, double rate);
// The same with a chosen engine (for measuring one against the other).
void dehnen (juce::AudioBuffer<float>& puffer, float faktor, double rate, Dehner::Motor motor);
} // namespace kvo::rek

// Spectral subtraction of steady broadband hiss, for prepared one-shots.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvo
{
struct RauschEinstellungen
{
    float faktor = 2.0f;        // over-subtraction
    float bodenDb = -30.0f;     // lowest gain; no floor at or below -100
    float minFlachheit = 0.3f;  // least spectral flatness of the noise floor
    float ruheAnteil = 0.1f;    // share of the active frames, quietest first, for the noise estimate
    float glaettung = 0.6f;     // weight of the previous frame's gain
    float maxRauschDb = -40.0f; // highest noise level relative to the loudest frame
};

// Reduces the hiss in place, or leaves the buffer untouched when it is short (under 8192 samples),
// has too few active frames, or its quiet parts do not show a flat noise floor between -70 dB and
// maxRauschDb. Channels and length never change.
void rauschMindern (juce::AudioBuffer<float>& puffer, double rate, const RauschEinstellungen& e);
} // namespace kvo

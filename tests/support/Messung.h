// Measurements that tests make on audio.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testhilfe
{
float rms (const juce::AudioBuffer<float>& b, int kanal = -1, int start = 0, int anzahl = -1);
float spitze (const juce::AudioBuffer<float>& b, int kanal = -1, int start = 0, int anzahl = -1);
bool alleEndlich (const juce::AudioBuffer<float>& b);
// Same shape and the same bits in every sample (NaN payloads included).
bool bitgleich (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
// Largest absolute difference between neighbouring samples: a click shows as a large step.
float groessterSprung (const juce::AudioBuffer<float>& b, int kanal, int start = 0, int anzahl = -1);

// Fundamental frequency in Hz of a stretch of one channel (normalised difference function with
// parabolic refinement), or 0 when no period between minHz and maxHz is clear.
double tonhoehe (const float* daten, int anzahl, double rate, double minHz = 40.0, double maxHz = 4000.0);
double tonhoehe (const juce::AudioBuffer<float>& b, double rate, int kanal = 0, int start = 0, int anzahl = -1);

// Gain in dB of a sine at `frequenz` through a unit: output RMS over input RMS, skipping the
// first `einschwingen` frames.
double pegelDb (const juce::AudioBuffer<float>& ein, const juce::AudioBuffer<float>& aus, int einschwingen);
} // namespace testhilfe

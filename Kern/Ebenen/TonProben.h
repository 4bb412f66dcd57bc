// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// How strongly a layer carries a given tone. Both read any channel count and change nothing.
namespace kvo::rek::mess
{
/** Level of one frequency in dB (a full-scale sine gives about 0), the best of Goertzel probes
    at the frequency and 30 cents either side; -200 for fewer than 64 samples or a frequency
    that is not between 0 and the Nyquist frequency. */
double tonPegel (const juce::AudioBuffer<float>& puffer, double frequenz, double rate);

/** Share 0..1 of the spectral energy between 60 Hz and 5 kHz that falls on the root's pitch
    class, over the frames within 35 dB of the loudest (4096-sample frames without overlap);
    1.0 when not measurable (fewer than two frames, no root, no energy). */
double grundtonAnteil (const juce::AudioBuffer<float>& puffer, double grundHz, double rate);
} // namespace kvo::rek::mess

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// In-place envelope shapes of the copy chain. Every channel is treated alike and the length
// never changes. The onset below is the first sample at which some channel rises above 0.01 of
// the buffer's peak, 40 dB below it (0 when none).
namespace kvo::rek::wz
{
/** Linear gain ramp over [start, start + laenge); start may be negative, then the ramp's first
    -start steps lie before the buffer. A fade-in silences its first sample, a fade-out keeps
    1 / laenge on its last. */
void rampe (juce::AudioBuffer<float>& puffer, int start, int laenge, bool einblenden) noexcept;

/** Reverses every channel, then fades both ends over min (length / 2, blende) samples. */
void umkehren (juce::AudioBuffer<float>& puffer, int blende) noexcept;

/** Keeps haltMs after the onset (the onset itself for less than a sample), fades out
    quadratically over blendeMs before that end, silences the rest. */
void behalteAnschlag (juce::AudioBuffer<float>& puffer, double haltMs, double blendeMs, double rate) noexcept;

/** Silences everything before schnittMs after the onset and fades in with sine-squared over
    blendeMs from there. */
void behalteFahne (juce::AudioBuffer<float>& puffer, double schnittMs, double blendeMs, double rate) noexcept;

/** Sine-squared swell over zeitS from the onset; nothing below 16 samples. */
void schwelle (juce::AudioBuffer<float>& puffer, double zeitS, double rate) noexcept;

/** Quadratic fade-in over zeitS from the first sample. */
void quadratEinblende (juce::AudioBuffer<float>& puffer, double zeitS, double rate) noexcept;
} // namespace kvo::rek::wz

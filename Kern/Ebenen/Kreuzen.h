// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// KREUZEN, the copy effect that gives a copy the formant shape of a partner.
namespace kvo::rek::wz
{
/** Frame of the cross-synthesis: 2048 points (1025 bins) at a hop of 512, periodic Hann. */
inline constexpr int kreuzRahmen = 2048;
inline constexpr int kreuzSchritt = 512;

/** Cross-synthesis in place: every frame of every channel keeps its own fine structure and
    energy but trades its spectral envelope (cepstrum kept to lifter coefficients, held to
    4..512) for the one of a partner frame; the louder partner frames (above 0.001 of the
    loudest frame's energy, channels averaged) take turns in time order. No bin is raised by
    more than deckelDb (held to 3..60). The result is mixed as (1 - mix) * copy + mix * crossed,
    mix held to 0..1; samples past the last full frame keep only the dry part. Nothing when
    either buffer is shorter than 4096 samples, the mix is under 0.001 or the partner is silent.
    The rate is not used. Draws nothing; allocates its transform and frames. */
void kreuzen (juce::AudioBuffer<float>& puffer, const juce::AudioBuffer<float>& partner, float mix, int lifter,
              double rate, float deckelDb);
} // namespace kvo::rek::wz

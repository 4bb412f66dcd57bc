// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <span>

// Level helpers of the layer finishing. trage and balanciere work on the mixed layer and apply
// the same gains to the stems (the rendered copies) that belong to it, so stems and layer agree.
namespace kvo::rek::wz
{
struct TragenErgebnis
{
    std::int32_t angehoben = 0;     // windows raised
    double groessteDb = 0.0;        // largest raise, dB
};

/** Lifts the sustained part towards the loudest window: per window of fensterMs (at least 64
    samples) the gain (top / rms) ^ staerke, at most maxDb, for windows above bodenDb under the
    peak; the gain runs linearly between window centres, so there are no steps. Nothing below
    three windows or for staerke up to 0.0001. */
TragenErgebnis trage (juce::AudioBuffer<float>& puffer, double rate, double fensterMs, double staerke,
                      double maxDb, double bodenDb, std::span<juce::AudioBuffer<float>> stems) noexcept;

/** Corrects a left/right level difference beyond toleranzDb, by at most maxDb, half on each
    side; returns the correction in dB (positive: the right side was louder), 0 when none. */
double balanciere (juce::AudioBuffer<float>& puffer, double toleranzDb, double maxDb,
                   std::span<juce::AudioBuffer<float>> stems) noexcept;

/** One second-order filter (coefficients already divided by a0) from zero state over every
    channel, in place. */
void iirJeKanal (double b0, double b1, double b2, double a1, double a2, juce::AudioBuffer<float>& puffer) noexcept;
} // namespace kvo::rek::wz

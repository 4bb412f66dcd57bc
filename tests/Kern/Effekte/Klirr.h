// Harmonic share of a sine through a unit, for the saturation tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace testhilfe
{
// RMS of what is neither the fundamental f nor DC, relative to the RMS without DC, over channel 0
// from `start` for `anzahl` frames (use whole periods of f).
inline double klirrAnteil (const juce::AudioBuffer<float>& b, double f, double rate, int start, int anzahl)
{
    double ss = 0, sc = 0, dc = 0;
    for (int i = start; i < start + anzahl; ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * f * i / rate;
        const double x = b.getSample (0, i);
        ss += x * std::sin (w);
        sc += x * std::cos (w);
        dc += x;
    }
    ss *= 2.0 / anzahl;
    sc *= 2.0 / anzahl;
    dc /= anzahl;
    double rest = 0, gesamt = 0;
    for (int i = start; i < start + anzahl; ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * f * i / rate;
        const double x = b.getSample (0, i) - dc;
        const double r = x - ss * std::sin (w) - sc * std::cos (w);
        rest += r * r;
        gesamt += x * x;
    }
    return std::sqrt (rest / std::max (gesamt, 1e-30));
}
} // namespace testhilfe

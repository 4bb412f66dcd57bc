// Precise frequency of a steady tone from its rising zero crossings (linear interpolation).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ebenentest
{
// Hz over samples [start, start + anzahl) of one channel; 0 when fewer than two crossings.
inline double nulldurchgangHz (const juce::AudioBuffer<float>& b, double rate, int kanal, int start, int anzahl)
{
    const float* x = b.getReadPointer (kanal);
    const int ende = std::min (b.getNumSamples(), start + anzahl);
    double erster = -1.0, letzter = -1.0;
    int zahl = 0;
    for (int i = std::max (start, 0) + 1; i < ende; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (i - 1) + x[i - 1] / static_cast<double> (x[i - 1] - x[i]);
            if (erster < 0.0)
                erster = t;
            letzter = t;
            ++zahl;
        }
    if (zahl < 2)
        return 0.0;
    return (zahl - 1) * rate / (letzter - erster);
}

inline double cent (double hz, double bezug)
{
    return 1200.0 * std::log2 (hz / bezug);
}
} // namespace ebenentest

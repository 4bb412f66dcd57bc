// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Butterworth4.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

namespace kvo
{
void Butterworth4::setGrenzfrequenz (float hz) noexcept
{
    // NaN counts as 0, like any other cutoff below 0.
    const float c = hz > 0.0f ? hz : 0.0f;
    grenzfrequenz = c;
    aktiv = c > 0.5f;
    if (! aktiv)
        return;

    // Keep tan() away from its pole and from a zero cutoff.
    const double f = c < 1.0f ? 1.0 : std::min (0.45 * rate, static_cast<double> (c));
    const float gg = static_cast<float> (std::tan (f * juce::MathConstants<double>::pi / rate));

    stufe1.g = gg;
    stufe1.k = 1.0f / q1;
    stufe1.h = 1.0f / (gg * stufe1.k + 1.0f + gg * gg);
    stufe2.g = gg;
    stufe2.k = 1.0f / q2;
    stufe2.h = 1.0f / (gg * stufe2.k + 1.0f + gg * gg);
}
} // namespace kvo

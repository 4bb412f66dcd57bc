// One topology-preserving state-variable filter section.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kvo
{
struct Zustandsfilter
{
    // Output of schritt: 0 low-pass, 1 band-pass, anything else high-pass.
    std::int32_t modus = 2;
    float g = 0.0f;     // tan(pi * cutoff / rate)
    float k = 1.414f;   // damping, 1/Q
    float h = 1.0f;     // 1 / (1 + g*k + g*g)
    float s1 = 0.0f;
    float s2 = 0.0f;

    float schritt (float x) noexcept
    {
        const float hp = (x - (g + k) * s1 - s2) * h;
        const float bp = s1 + g * hp;
        s1 = bp + g * hp;
        const float lp = s2 + g * bp;
        s2 = lp + g * bp;
        if (modus == 0)
            return lp;
        if (modus == 1)
            return bp;
        return hp;
    }

    void leere() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }
};
} // namespace kvo

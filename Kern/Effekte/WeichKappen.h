// Soft clipper: linear up to the knee, then a tanh curve that never passes the ceiling.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// Non-finite input gives 0, so a poisoned sample never reaches a feedback memory.
inline float weichKappen (float x, float knie, float decke)
{
    if (! std::isfinite (x))
        return 0.0f;
    const float betrag = std::abs (x);
    if (betrag <= knie)
        return x;
    const float vorzeichen = x < 0.0f ? -1.0f : 1.0f;
    const float spanne = decke - knie;
    return vorzeichen * (knie + spanne * std::tanh ((betrag - knie) / spanne));
}

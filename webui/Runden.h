// Rounding of numbers for the page: fixed decimals half away from zero, or ties to even where a
// display asks for it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace kvo::web
{
inline double zehnHoch (int n) noexcept
{
    double f = 1.0;
    for (int i = 0; i < n; ++i)
        f *= 10.0;
    return f;
}

// Half away from zero; a non-finite value gives 0 (JSON has no text for it).
inline double rundeAuf (double x, int nachkomma) noexcept
{
    if (! std::isfinite (x))
        return 0.0;
    const double f = zehnHoch (nachkomma);
    return std::round (x * f) / f;
}

// Ties to even (the default rounding mode).
inline double rundeGerade (double x, int nachkomma) noexcept
{
    if (! std::isfinite (x))
        return 0.0;
    const double f = zehnHoch (nachkomma);
    return std::nearbyint (x * f) / f;
}

inline int rundeGanzGerade (double x) noexcept { return std::isfinite (x) ? (int) std::nearbyint (x) : 0; }
} // namespace kvo::web

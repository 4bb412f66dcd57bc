// Clamps for settings from hosts, presets and recipes, which may carry NaN or infinities: every
// result is finite and inside the range, so no setting can poison a unit's state.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace kvo
{
// NaN goes to the lower bound, +-infinity to the nearer bound.
template <typename T>
constexpr T klemme (T x, T lo, T hi) noexcept
{
    if (! (x >= lo))
        return lo;
    if (! (x <= hi))
        return hi;
    return x;
}

// As klemme, but NaN becomes `ersatz` (a default or the previous value).
template <typename T>
inline T klemmeOder (T x, T lo, T hi, T ersatz) noexcept
{
    return std::isnan (x) ? ersatz : klemme (x, lo, hi);
}

// Corner and peak frequencies stay below 0.45 of the rate a filter runs at; above that a biquad
// designed for the frequency turns unstable or folds over. Unchanged below the limit.
inline double unterNyquist (double hz, double rate) noexcept { return hz > 0.45 * rate ? 0.45 * rate : hz; }

// x - n * floor(x / n), in [0, n) for n > 0, with kehrN = 1 / n: a multiplication instead of the
// library's exact but slow remainder, which only the absurd distances (and non-finite x, which
// give NaN) still take.
inline double schnellerRest (double x, double n, double kehrN) noexcept
{
    const double q = x * kehrN;
    double r;
    if (std::abs (q) < 4.0e15)
    {
        // floor without a library call: baseline x86-64 has no rounding instruction
        auto g = static_cast<double> (static_cast<long long> (q));
        if (g > q)
            g -= 1.0;
        r = x - n * g;
        if (r < 0.0)
            r += n;
        else if (r >= n)
            r -= n;
    }
    else
    {
        r = std::fmod (x, n);
        if (r < 0.0)
            r += n;
    }
    // The addition may round onto the end itself; NaN stays NaN.
    return r >= n ? 0.0 : r;
}

// Wraps x into [0, n) for n > 0: one step for the common case of at most one length past, fmod
// beyond, so the cost does not grow with the distance. Non-finite x gives 0, so a read index made
// from the result always lies inside the ring.
inline double umlauf (double x, double n) noexcept
{
    if (x >= n)
    {
        x -= n;
        if (x >= n)
            x = std::fmod (x, n);
    }
    else if (x < 0.0)
    {
        x += n;
        if (x < 0.0)
            x = std::fmod (x, n) + n;
    }
    // fmod and the addition may round onto the end itself; NaN fails the test as well.
    return x < n ? x : 0.0;
}
} // namespace kvo

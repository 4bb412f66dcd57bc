// Small helpers for page values: objects from fields, rounding to fixed decimals (half away from
// zero, or ties to even where a display asks for it) and the short seed the page shows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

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

inline juce::var objekt (std::initializer_list<std::pair<const char*, juce::var>> felder)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, wert] : felder)
        o->setProperty (name, wert);
    return juce::var (o);
}

// A seed as the page shows it.
inline int saatKurz (std::uint32_t saat) noexcept { return (int) (saat % 100000u); }
} // namespace kvo::web

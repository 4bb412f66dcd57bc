// Small helpers for page values: objects from fields, rounding to fixed decimals (half away from
// zero, or ties to even where a display asks for it) and the short seed the page shows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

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

// False when one of the named fields of a page command is there but no finite number (int, 64-bit
// int or finite double); a name ending in '?' may also be null. Missing fields pass: they take
// their defaults.
inline bool zahlFelderGueltig (const juce::var& event, const std::vector<const char*>& felder)
{
    auto* o = event.getDynamicObject();
    if (o == nullptr)
        return true;
    for (const char* f : felder)
    {
        juce::String name (f);
        const bool leerErlaubt = name.endsWithChar ('?');
        if (leerErlaubt)
            name = name.dropLastCharacters (1);
        const juce::Identifier id (name);
        if (! o->hasProperty (id))
            continue;
        const auto& w = o->getProperty (id);
        if (w.isInt() || w.isInt64() || (w.isDouble() && std::isfinite ((double) w)) || (leerErlaubt && w.isVoid()))
            continue;
        return false;
    }
    return true;
}
} // namespace kvo::web

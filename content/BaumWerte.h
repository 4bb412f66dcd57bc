// Numbers and switches out of value trees that come from outside (host state, preset files): a
// value that is missing or no number falls back, huge ones clamp, long digit runs wrap.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kvo::baum
{
/** The decimal number at a text's start after white space (sign, digits, point, exponent), read
    alike in every locale (a host may run under one that writes "0,5"). False when none starts
    there or it lies beyond a double. */
inline bool zahlText (std::string_view text, double& wert)
{
    auto* p = text.data();
    auto* const ende = p + text.size();
    while (p != ende && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // The standard reader takes a minus but no plus, and no second sign.
    const bool plus = p != ende && *p == '+';
    if (plus)
        ++p;
    if (p == ende || (plus && *p == '-'))
        return false;
    double d = 0.0;
    const auto [rest, fehler] = std::from_chars (p, ende, d, std::chars_format::general);
    if (fehler != std::errc() || rest == p)
        return false;
    wert = d;
    return true;
}

/** The leading whole number of a text (sign, digits), modulo 2^64: JUCE's own reading overflows. */
inline juce::uint64 ganzzahlText (const juce::String& t)
{
    auto p = t.getCharPointer();
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    juce::uint64 n = 0;
    while (*p >= '0' && *p <= '9')
        n = n * 10u + static_cast<juce::uint64> (*p++ - '0');
    return minus ? 0u - n : n;
}

/** The whole number at a text's start after white space (sign, digits; "700px" is 700, "px700" 0),
    saturated at +-(2^63 - 1): JUCE's own reading overflows on long digit runs. Unlike ganzzahlText
    this keeps the sense of a huge number (a size, a level), not its low bits. */
inline std::int64_t ganzzahlBegrenzt (const juce::String& t)
{
    auto p = t.getCharPointer().findEndOfWhitespace();
    bool negativ = false;
    if (*p == '-' || *p == '+')
        negativ = p.getAndAdvance() == '-';
    constexpr auto grenze = std::numeric_limits<std::int64_t>::max();
    std::int64_t wert = 0;
    while (*p >= '0' && *p <= '9')
    {
        const auto ziffer = static_cast<std::int64_t> (p.getAndAdvance() - '0');
        wert = wert > (grenze - ziffer) / 10 ? grenze : wert * 10 + ziffer;
    }
    return negativ ? -wert : wert;
}

/** A value as a double; JUCE's reading of a text overflows an int on a long exponent, which is
    taken here as no number. */
inline double alsZahl (const juce::var& w)
{
    if (w.isString())
    {
        const auto t = w.toString();
        const int e = t.indexOfAnyOf ("eE");
        if (e >= 0)
        {
            auto p = t.getCharPointer() + (size_t) (e + 1);
            if (*p == '-' || *p == '+')
                ++p;
            int ziffern = 0;
            while (*p >= '0' && *p <= '9' && ziffern <= 4)
            {
                ++p;
                ++ziffern;
            }
            if (ziffern > 4)
                return std::numeric_limits<double>::quiet_NaN();
        }
    }
    return static_cast<double> (w);
}

inline int ganz (const juce::ValueTree& v, const juce::Identifier& id, int vorgabe, int min, int max)
{
    const auto& w = v.getProperty (id);
    if (w.isVoid() || w.isArray() || w.isObject() || w.isBinaryData() || w.isMethod())
        return vorgabe;
    // Through a double so that huge values clamp instead of wrapping.
    const double d = alsZahl (w);
    if (! std::isfinite (d))
        return vorgabe;
    return static_cast<int> (std::clamp (d, static_cast<double> (min), static_cast<double> (max)));
}

inline double zahl (const juce::ValueTree& v, const juce::Identifier& id, double vorgabe, double min, double max)
{
    const auto& w = v.getProperty (id);
    if (w.isVoid() || w.isArray() || w.isObject() || w.isBinaryData() || w.isMethod())
        return vorgabe;
    const double d = alsZahl (w);
    return std::isfinite (d) ? std::clamp (d, min, max) : vorgabe;
}

inline bool wahr (const juce::ValueTree& v, const juce::Identifier& id, bool vorgabe)
{
    const auto& w = v.getProperty (id);
    if (w.isVoid() || w.isArray() || w.isObject() || w.isBinaryData() || w.isMethod())
        return vorgabe;
    // JUCE reads a text's whole number with an int that overflows on long digit runs.
    if (w.isString())
    {
        const auto t = w.toString().trim();
        if (t.equalsIgnoreCase ("true") || t.equalsIgnoreCase ("yes"))
            return true;
        return ganzzahlText (t) != 0;
    }
    return static_cast<bool> (w);
}

/** "saat" is written unsigned; any 64-bit reading keeps its low 32 bits. */
inline std::uint32_t saatVon (const juce::ValueTree& v, const juce::Identifier& id, std::uint32_t vorgabe)
{
    const auto& w = v.getProperty (id);
    if (w.isVoid() || w.isArray() || w.isObject() || w.isBinaryData() || w.isMethod())
        return vorgabe;
    // A tree built in code may hold a double: JUCE's text of a NaN or a huge one is undefined.
    if (w.isDouble())
    {
        const double d = static_cast<double> (w);
        if (! std::isfinite (d))
            return vorgabe;
        constexpr double grenze = 9.2e18;
        return static_cast<std::uint32_t> (static_cast<juce::uint64> (static_cast<juce::int64> (std::clamp (d, -grenze, grenze))));
    }
    return static_cast<std::uint32_t> (ganzzahlText (w.toString().trim()));
}

/** The leading hexadecimal digits of a text, modulo 2^32 (0 without any). */
inline std::uint32_t hexText (const juce::String& t)
{
    std::uint32_t n = 0;
    for (auto p = t.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int z = juce::CharacterFunctions::getHexDigitValue (*p);
        if (z < 0)
            break;
        n = (n << 4) | static_cast<std::uint32_t> (z);
    }
    return n;
}
} // namespace kvo::baum

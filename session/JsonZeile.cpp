// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/JsonZeile.h"

#include <charconv>
#include <cmath>

namespace
{
// Indexed by the number of decimals, which begrenzteStellen holds to 0..15. A double represents
// each of these powers exactly.
constexpr double zehnerPotenz[] { 1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };

int begrenzteStellen (int stellen) noexcept
{
    return stellen < 0 ? 0 : (stellen > 15 ? 15 : stellen);
}

juce::String text (std::string_view t)
{
    // The length is passed along because std::to_chars writes no terminating zero.
    return juce::String (t.data(), t.size());
}

// Decimals after the point of a plain (not exponent) number text.
int nachkomma (std::string_view t)
{
    // "12.375" gives 3, a text without a point 0.
    const auto punkt = t.find ('.');
    return punkt == std::string_view::npos ? 0 : static_cast<int> (t.size() - punkt - 1);
}

void schreibeEinheit (juce::MemoryOutputStream& aus, juce::uint32 einheit)
{
    static constexpr char ziffern[] = "0123456789abcdef";
    const char t[] = { '\\', 'u', ziffern[(einheit >> 12) & 15], ziffern[(einheit >> 8) & 15],
                       ziffern[(einheit >> 4) & 15], ziffern[einheit & 15] };
    aus.write (t, sizeof (t));
}

} // namespace

void schreibeJsonText (juce::MemoryOutputStream& aus, const juce::String& text)
{
    aus << '"';
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = (juce::uint32) p.getAndAdvance();
        if (c == '"' || c == '\\')
        {
            aus << '\\' << (char) c;
            continue;
        }
        if (c >= 0x20 && c < 0x7f)
        {
            aus << (char) c;
            continue;
        }
        // Must come before the split below, so that the only surrogates written are matched pairs.
        if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
            c = 0xfffd;
        if (c > 0xffff)
        {
            // U+1F600 less 0x10000 is 0xf600: the upper ten bits give d83d, the lower ten de00.
            schreibeEinheit (aus, 0xd800 + ((c - 0x10000) >> 10));
            schreibeEinheit (aus, 0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
            schreibeEinheit (aus, c);
    }
    aus << '"';
}

// Walks arrays and objects recursively and passes `skalar` and `stellen` down unchanged.
// Separators go before every entry but the first, so empty containers become [] and {}.
void schreibeJsonWert (juce::MemoryOutputStream& aus, const juce::var& v, SkalarSchreiber skalar, int stellen)
{
    if (v.isString())
        schreibeJsonText (aus, v.toString());
    else if (v.isBool() || v.isInt() || v.isInt64() || v.isDouble())
        skalar (aus, v, stellen);
    else if (const auto* feld = v.getArray())
    {
        aus << '[';
        for (int i = 0; i < feld->size(); ++i)
        {
            if (i > 0)
                aus << ", ";
            schreibeJsonWert (aus, feld->getReference (i), skalar, stellen);
        }
        aus << ']';
    }
    else if (auto* objekt = v.getDynamicObject())
    {
        aus << '{';
        const auto& werte = objekt->getProperties();
        for (int i = 0; i < werte.size(); ++i)
        {
            if (i > 0)
                aus << ", ";
            schreibeJsonText (aus, werte.getName (i).toString());
            aus << ": ";
            schreibeJsonWert (aus, werte.getValueAt (i), skalar, stellen);
        }
        aus << '}';
    }
    else
        aus << "null";
}

juce::String jsonText (const juce::String& text)
{
    juce::MemoryOutputStream aus;
    schreibeJsonText (aus, text);
    return aus.toString();
}

double rundeAufStellen (double x, int stellen) noexcept
{
    const double faktor = zehnerPotenz[begrenzteStellen (stellen)];
    const double skaliert = x * faktor;
    // Beyond 2^52 a double has no fraction left to round.
    if (! std::isfinite (skaliert) || std::abs (skaliert) >= 4503599627370496.0)
        return x;
    // Both operands are whole, so the quotient is the double nearest to the decimal and its
    // shortest text is short: 0.30000000000000004 at 15 places becomes 0.3.
    return std::round (skaliert) / faktor;
}

juce::String jsonZahl (double x, int stellen)
{
    if (! std::isfinite (x))
        return "null";
    stellen = begrenzteStellen (stellen);
    const double r = rundeAufStellen (x, stellen);
    // Tested after rounding, so -0.00001 at 4 places also ends here and not as "-0.0".
    if (r == 0.0)
        return "0.0"; // also -0

    char puffer[400];
    const auto kurz = std::to_chars (puffer, puffer + sizeof (puffer), r);
    std::string_view t (puffer, static_cast<std::size_t> (kurz.ptr - puffer));
    const bool exponent = t.find ('e') != std::string_view::npos;
    // The shortest form, unless it needs an exponent or more places than allowed. From 1e15 on
    // the exponent stays: JUCE 7's parser gathers integer digits in a 64-bit integer and would
    // overflow on a long plain number.
    if ((exponent && std::abs (r) < 1e15) || (! exponent && nachkomma (t) > stellen))
    {
        // 100000 has the shortest form "1e+05"; with 4 places it becomes "100000.0000" here, is
        // trimmed to "100000" and gets its ".0" at the end.
        auto ende = std::to_chars (puffer, puffer + sizeof (puffer), r, std::chars_format::fixed, stellen).ptr;
        // With 0 places there is no point, and trimming would eat the zeros of the integer itself.
        if (stellen > 0)
        {
            while (ende > puffer && ende[-1] == '0')
                --ende;
            if (ende > puffer && ende[-1] == '.')
                --ende;
        }
        t = std::string_view (puffer, static_cast<std::size_t> (ende - puffer));
    }
    auto ergebnis = text (t);
    // Without a point or exponent a reader would take the number for an integer.
    if (! ergebnis.containsChar ('.') && ! ergebnis.containsChar ('e'))
        ergebnis << ".0";
    return ergebnis;
}

juce::String jsonZeile (const juce::var& wert, int stellen)
{
    juce::MemoryOutputStream aus;
    // The lambda captures nothing, as it must to convert to the plain function pointer
    // SkalarSchreiber; the number of places therefore reaches it as an argument.
    schreibeJsonWert (
        aus, wert,
        [] (juce::MemoryOutputStream& a, const juce::var& v, int n) {
            if (v.isBool())
                a << (static_cast<bool> (v) ? "true" : "false");
            else if (v.isDouble())
                a << jsonZahl (static_cast<double> (v), n);
            else
                a << juce::String (static_cast<juce::int64> (v));
        },
        begrenzteStellen (stellen));
    return aus.toUTF8();
}

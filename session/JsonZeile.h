// One-line JSON text of a juce::var, with numbers held to a number of decimal places.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** x rounded half away from zero to `stellen` decimal places; values too large to carry that
    many places come back unchanged, NaN and infinities too. */
double rundeAufStellen (double x, int stellen) noexcept;

/** A number as the JSON writer puts it: rounded to at most `stellen` decimals (0..15), shortest
    form, an integral value with ".0" as the framework writes it, from 1e15 on with an exponent;
    "null" when not finite. */
juce::String jsonZahl (double x, int stellen);

/** The text as a quoted JSON string in ASCII, whatever the framework's writer would make of it:
    U+0000..U+001F, U+007F, U+2028 and U+2029 and everything beyond ASCII as \uXXXX (UTF-16
    pairs above U+FFFF); surrogates and values beyond U+10FFFF, which no JSON reader can take
    back, as U+FFFD. A name from disk may hold any of them, and the line must stay JSON. */
void schreibeJsonText (juce::MemoryOutputStream& aus, const juce::String& text);
juce::String jsonText (const juce::String& text);

/** Writes a bool, integer or double value; `stellen` is passed through from schreibeJsonWert. */
using SkalarSchreiber = void (*) (juce::MemoryOutputStream& aus, const juce::var& wert, int stellen);
/** The value as JSON on one line in the framework's layout ("name": value, pairs and array entries
    joined by ", "), texts through schreibeJsonText, bools and numbers through `skalar`; void,
    undefined and what JSON cannot hold as null. */
void schreibeJsonWert (juce::MemoryOutputStream& aus, const juce::var& v, SkalarSchreiber skalar, int stellen = 0);

/** The value as JSON on one line, in the framework's layout ("name": value, pairs and array
    entries joined by ", "), every double with at most `stellen` decimals. JUCE 7's own writer
    ignores its decimal limit, so the session writes through this one. Void, undefined and
    values that JSON cannot hold are written as null; texts through jsonText. */
juce::String jsonZeile (const juce::var& wert, int stellen);

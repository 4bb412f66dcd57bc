// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HoerEinstellungen.h"

juce::String kriteriumName (const juce::String& kriterium)
{
    static constexpr struct
    {
        const char* schluessel;
        const char* name;
    } tabelle[] {
        { "klang", "SOUND" },         { "modustreue", "MODE FIT" }, { "unterschied", "DIFFERENCE" },
        { "typtreue", "TYPE FIT" },   { "vielfalt", "VARIETY" },
    };
    for (const auto& t : tabelle)
        if (kriterium == t.schluessel)
            return t.name;
    return kriterium.toUpperCase();
}

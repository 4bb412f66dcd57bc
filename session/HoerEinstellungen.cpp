// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HoerEinstellungen.h"

#include "Kern/Ebenen/ModusZiele.h"

#include <algorithm>

// The comparison is case-sensitive and expects the lower-case key: "klang" gives "SOUND", while
// "KLANG" misses the table and comes back unchanged.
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

juce::String HoerEinstellungen::text() const
{
    static constexpr const char* kategorien[] { "KEYS", "PLUCK/BELL", "PAD", "SYNTH/LEAD" };
    // Clamping keeps the array access in range: -1 reads as "KEYS" and 7 as "SYNTH/LEAD".
    const juce::String kategorieName = kategorien[std::clamp (kategorie, 0, 3)];
    // The two bytes are the UTF-8 form of the middle dot; CharPointer_UTF8 makes JUCE decode them
    // as one character.
    const juce::String trenner = juce::CharPointer_UTF8 (" \xc2\xb7 ");
    juce::String t = "R" + juce::String (runde) + " " + kriteriumName (kriterium) + trenner
                     + kvo::rek::mk::modusName (modus) + trenner + kategorieName + trenner;
    // While waiting, the request for a one-shot takes the place of the nr/ziel counter.
    if (wartetAufShot)
        return t + "feed one " + kategorieName + " one-shot";
    return t + juce::String (nr) + "/" + juce::String (ziel);
}

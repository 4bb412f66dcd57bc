// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "session/HoerEinstellungen.h"

namespace
{
// Checks the display name of a criterion, the values a new settings object starts with, and the
// status line put together from round, criterion, mode, category and progress.
TEST (HoerEinstellungen, KriteriumName)
{
    const struct
    {
        const char* schluessel;
        const char* name;
    } faelle[] {
        { "klang", "SOUND" },
        { "modustreue", "MODE FIT" },
        { "unterschied", "DIFFERENCE" },
        { "typtreue", "TYPE FIT" },
        { "vielfalt", "VARIETY" },
        { "laut", "LAUT" },           // outside the table: upper case
        { "Klang", "KLANG" },         // keys are stored in lower case; this one is not a key
        { "", "" },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (juce::String (f.name), kriteriumName (f.schluessel)) << f.schluessel;
}

TEST (HoerEinstellungen, StartwerteDerRunde)
{
    // Nothing is set after construction, so these are the defaults that the other settings build
    // on.
    const HoerEinstellungen e;
    EXPECT_EQ (1, e.runde);
    EXPECT_EQ (juce::String ("klang"), e.kriterium);
    EXPECT_EQ (12, e.ziel);
    EXPECT_EQ (0, e.modus);
    EXPECT_EQ (0, e.kategorie);
    EXPECT_EQ (0, e.nr);
    EXPECT_FALSE (e.wartetAufShot);
}
} // namespace

namespace
{
TEST (HoerEinstellungen, Text)
{
    // Sets seven fields and leaves the rest at their defaults, so each row below differs only in
    // what it names.
    const auto text = [] (int runde, const char* kriterium, int modus, int kategorie, int nr, int ziel, bool wartet) {
        HoerEinstellungen e;
        e.runde = runde;
        e.kriterium = kriterium;
        e.modus = modus;
        e.kategorie = kategorie;
        e.nr = nr;
        e.ziel = ziel;
        e.wartetAufShot = wartet;
        return e.text();
    };
    // While a one-shot is awaited, the request takes the place of the count 3/10. Mode 9 has no
    // name and gives a question mark; category -2 comes out as KEYS.
    const struct
    {
        juce::String text;
        const char* erwartet;
    } faelle[] {
        { text (2, "klang", 2, 1, 3, 10, false), "R2 SOUND \xc2\xb7 GLITCH \xc2\xb7 PLUCK/BELL \xc2\xb7 3/10" },
        { text (2, "klang", 2, 1, 3, 10, true), "R2 SOUND \xc2\xb7 GLITCH \xc2\xb7 PLUCK/BELL \xc2\xb7 feed one PLUCK/BELL one-shot" },
        { text (1, "vielfalt", 0, 7, 0, 12, false), "R1 VARIETY \xc2\xb7 MOVEMENT \xc2\xb7 SYNTH/LEAD \xc2\xb7 0/12" },
        { text (3, "typtreue", 101, -2, 5, 6, false), "R3 TYPE FIT \xc2\xb7 PEDAL \xc2\xb7 KEYS \xc2\xb7 5/6" },
        { text (4, "modustreue", 9, 2, 1, 2, false), "R4 MODE FIT \xc2\xb7 ? \xc2\xb7 PAD \xc2\xb7 1/2" },
    };
    // The bytes c2 b7 are the middle dot in UTF-8 and have to be read as such; taken byte by byte
    // they would give two characters.
    for (const auto& f : faelle)
        EXPECT_EQ (f.text, juce::String (juce::CharPointer_UTF8 (f.erwartet)));
}
} // namespace

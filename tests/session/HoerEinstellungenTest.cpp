// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "session/HoerEinstellungen.h"

namespace
{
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

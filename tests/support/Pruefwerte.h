// Pinned values in a text file of the test data ("name hexvalue" per line), renewed on purpose
// with VORNA_GOLDEN_NEU=1.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace testhilfe
{
using Pruefwerte = std::map<std::string, std::uint64_t>;

inline std::uint64_t bitsVon (double x) noexcept { return std::bit_cast<std::uint64_t> (x); }

/** Compares `ist` with the file `name` in the test data, or writes it when VORNA_GOLDEN_NEU=1. */
inline void vergleichePruefwerte (const char* name, const Pruefwerte& ist)
{
    const auto datei = juce::File (VORNA_TESTDATEN).getChildFile (name);
    const char* neu = std::getenv ("VORNA_GOLDEN_NEU");
    if (neu != nullptr && std::string (neu) == "1")
    {
        juce::String text;
        for (const auto& [schluessel, wert] : ist)
            text << schluessel << " " << juce::String::toHexString (static_cast<juce::int64> (wert)) << "\n";
        ASSERT_TRUE (datei.replaceWithText (text));
        GTEST_SKIP() << "neu geschrieben: " << datei.getFullPathName();
    }
    ASSERT_TRUE (datei.existsAsFile()) << datei.getFullPathName() << " fehlt (VORNA_GOLDEN_NEU=1 schreibt sie)";
    juce::StringArray zeilen;
    zeilen.addLines (datei.loadFileAsString());
    zeilen.removeEmptyStrings();
    ASSERT_EQ (static_cast<int> (ist.size()), zeilen.size());
    for (const auto& zeile : zeilen)
    {
        const auto schluessel = zeile.upToFirstOccurrenceOf (" ", false, false).toStdString();
        const auto wert = static_cast<std::uint64_t> (zeile.fromFirstOccurrenceOf (" ", false, false).getHexValue64());
        const auto gefunden = ist.find (schluessel);
        ASSERT_TRUE (gefunden != ist.end()) << schluessel;
        EXPECT_EQ (wert, gefunden->second) << schluessel;
    }
}
} // namespace testhilfe

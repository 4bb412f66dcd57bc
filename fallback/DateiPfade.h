// Dropped paths as files, and their extensions, for the classic editor's drop targets.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace kvo::fallback
{
// The file a dropped path names. A path that is not absolute names no file (JUCE would assert on
// it); loading it then fails with the loader's own text.
inline juce::File dateiAusPfad (const juce::String& pfad)
{
    return juce::File::isAbsolutePath (pfad) ? juce::File (pfad) : juce::File();
}

// The extension (with its dot), case ignored, is one of `endungen` (given lower case, with dot).
inline bool hatEndung (const juce::String& pfad, std::initializer_list<const char*> endungen)
{
    const auto endung = juce::File::createFileWithoutCheckingPath (pfad).getFileExtension().toLowerCase();
    for (const char* e : endungen)
        if (endung == e)
            return true;
    return false;
}

inline bool eineHatEndung (const juce::StringArray& pfade, std::initializer_list<const char*> endungen)
{
    for (const auto& p : pfade)
        if (hatEndung (p, endungen))
            return true;
    return false;
}
} // namespace kvo::fallback

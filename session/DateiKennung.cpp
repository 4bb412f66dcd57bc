// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DateiKennung.h"

#include <map>

namespace
{
// Process-wide memory of computed fingerprints; werte is only touched while sperre is held.
struct KennungsSpeicher
{
    juce::CriticalSection sperre;
    std::map<juce::String, std::uint32_t> werte;
};

// The local static is built on first use, and C++ makes that initialisation thread-safe.
KennungsSpeicher& speicher()
{
    static KennungsSpeicher s;
    return s;
}
} // namespace

std::uint32_t dateiKennung (const juce::File& datei)
{
    const bool lesbar = datei.existsAsFile();
    const auto schluessel = datei.getFullPathName() + "|" + juce::String (lesbar ? datei.getSize() : 0) + "|"
                            + juce::String (lesbar ? datei.getLastModificationTime().toMilliseconds() : 0);
    auto& s = speicher();
    {
        // Held for the lookup only, so reading a large file does not block other threads. Two
        // threads may then hash the same file and store its value twice.
        const juce::ScopedLock lock (s.sperre);
        if (const auto it = s.werte.find (schluessel); it != s.werte.end())
            return it->second;
    }

    juce::FileInputStream ein (datei);
    if (! ein.openedOk())
        return 0;
    std::uint64_t h = 0xcbf29ce484222325ull;
    char block[65536];
    for (;;)
    {
        const int n = ein.read (block, (int) sizeof (block));
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char> (block[i])) * 0x100000001b3ull;
    }
    // read() ends the loop on an error as well as at the end of the file; this check keeps a
    // partial hash out of the memory.
    if (ein.getStatus().failed())
        return 0;
    // Both halves are folded together; an empty file keeps the start value and gives 0x4fd0bfc1. A
    // result of 0 becomes 1, because 0 means unreadable.
    auto kennung = static_cast<std::uint32_t> (h ^ (h >> 32));
    if (kennung == 0)
        kennung = 1;

    const juce::ScopedLock lock (s.sperre);
    s.werte[schluessel] = kennung;
    return kennung;
}

// Content fingerprint of a file, as the session records and the dive's sources carry it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** 64-bit FNV-1a over the whole file folded to 32 bits (never 0 for a readable file); 0 when
    the file cannot be read. Remembered per path, size and modification time for the life of
    the process, so a file is read once. Any thread. */
std::uint32_t dateiKennung (const juce::File& datei);

// How far one rendering lies from another, for changes that may alter the arithmetic but not the
// sound: error RMS over signal RMS in dB and the largest difference of one sample. Outputs can be
// kept on disk and compared against later, so a change reports what it altered.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <string>

namespace testhilfe
{
struct Abweichung
{
    bool gleicheForm = false; // same channels and length
    double db = 0.0;          // error RMS over signal RMS; -inf when equal
    double groesste = 0.0;    // largest |difference| of one sample
};

Abweichung abweichung (const juce::AudioBuffer<float>& referenz, const juce::AudioBuffer<float>& ist);

// The limits a faster arithmetic keeps: at most -100 dB and no sample more than 1e-4 away.
::testing::AssertionResult nahGenug (const Abweichung& a);

// With VORNA_REFERENZ_SCHREIBEN=<folder> the output is kept as <folder>/<name>.f32; with
// VORNA_REFERENZ=<folder> it is compared with what is kept there, the difference printed and
// held to nahGenug. Without either nothing happens.
void mitReferenz (const std::string& name, const juce::AudioBuffer<float>& ist);
} // namespace testhilfe

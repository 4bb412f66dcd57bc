// Small audio files written by the tests themselves into a temporary folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace testhilfe
{
// Writes `puffer` with JUCE's writer of `format` (WAV when none); 32 bits make a float WAV.
inline bool schreibeAudio (const juce::File& datei, const juce::AudioBuffer<float>& puffer, double rate,
                           int bits = 24, juce::AudioFormat* format = nullptr)
{
    juce::WavAudioFormat wav;
    if (format == nullptr)
        format = &wav;
    datei.deleteFile();
    auto aus = datei.createOutputStream();
    if (aus == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> schreiber (
        format->createWriterFor (aus.get(), rate, (unsigned int) puffer.getNumChannels(), bits, {}, 0));
    if (schreiber == nullptr)
        return false;
    aus.release();
    return schreiber->writeFromAudioSampleBuffer (puffer, 0, puffer.getNumSamples());
}

// A temporary folder that the test removes again.
class TempOrdner
{
public:
    TempOrdner() : ordner (juce::File::createTempFile ("_oneshots")) { ordner.createDirectory(); }
    ~TempOrdner() { ordner.deleteRecursively(); }
    juce::File datei (const juce::String& name) const { return ordner.getChildFile (name); }

    const juce::File ordner;
};
} // namespace testhilfe

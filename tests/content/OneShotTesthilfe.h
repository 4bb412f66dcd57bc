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

// A WAV header written by hand, so it can say what a writer never would.
inline juce::MemoryBlock wavKopf (juce::uint16 kanaele, juce::uint32 rate, juce::uint16 bits, juce::uint32 datenBytes,
                           int echteDatenBytes, juce::uint16 formatArt = 1)
{
    juce::MemoryOutputStream m;
    const auto block = (juce::uint16) (kanaele * bits / 8);
    m.write ("RIFF", 4);
    m.writeInt ((int) (datenBytes > 0xffffffffu - 36 ? 0xffffffffu : 36 + datenBytes));
    m.write ("WAVEfmt ", 8);
    m.writeInt (16);
    m.writeShort ((short) formatArt);
    m.writeShort ((short) kanaele);
    m.writeInt ((int) rate);
    m.writeInt ((int) (rate * block));
    m.writeShort ((short) block);
    m.writeShort ((short) bits);
    m.write ("data", 4);
    m.writeInt ((int) datenBytes);
    for (int i = 0; i < echteDatenBytes; ++i)
        m.writeByte ((char) ((i * 37) & 0x7f));
    return m.getMemoryBlock();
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

// JUCE's stock sampler as the reference our voice engine is measured against.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace benchhilfe
{
// `stimmen` SamplerVoices on one sound, every note 48.. held; renders stereo blocks into `puffer`.
struct JuceSampler
{
    JuceSampler (const juce::AudioBuffer<float>& quelle, double rate, int block, int stimmen)
        : blockGroesse (block), stimmenZahl (stimmen)
    {
        // SamplerSound reads through an AudioFormatReader: go through an in-memory WAV.
        juce::MemoryBlock wav;
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> w (
                format.createWriterFor (new juce::MemoryOutputStream (wav, false), rate, 2, 32, {}, 0));
            w->writeFromAudioSampleBuffer (quelle, 0, quelle.getNumSamples());
        }
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> leser (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
        juce::BigInteger noten;
        noten.setRange (0, 128, true);
        synth.addSound (new juce::SamplerSound ("Bank", *leser, noten, 60, 0.0, 0.05, 10.0));
        for (int i = 0; i < stimmen; ++i)
            synth.addVoice (new juce::SamplerVoice());
        synth.setCurrentPlaybackSampleRate (rate);
        puffer.setSize (2, block);
        anschlagen();
    }

    // Strikes all notes again (the stock voices end with their sound).
    void anschlagen()
    {
        synth.allNotesOff (0, false);
        juce::MidiBuffer midi;
        for (int n = 0; n < stimmenZahl; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n, 0.8f), 0);
        puffer.clear();
        synth.renderNextBlock (puffer, midi, 0, blockGroesse);
    }

    bool alleKlingen() const
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (! synth.getVoice (i)->isVoiceActive())
                return false;
        return true;
    }

    void rendere()
    {
        puffer.clear();
        synth.renderNextBlock (puffer, leer, 0, blockGroesse);
    }

    int blockGroesse, stimmenZahl;
    juce::Synthesiser synth;
    juce::MidiBuffer leer;
    juce::AudioBuffer<float> puffer;
};
} // namespace benchhilfe

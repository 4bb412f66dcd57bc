// VORNA! - the instrument's audio processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BeendenBeiSigterm;

class TesselAudioProcessor : public juce::AudioProcessor
{
public:
    TesselAudioProcessor();
    ~TesselAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Root type of the host state.
    static constexpr const char* zustandsTyp = "TESSEL";

private:
    juce::ValueTree zustand { zustandsTyp };
    // Only in the stand-alone program: SIGTERM closes it like its close button.
    std::unique_ptr<BeendenBeiSigterm> sigterm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesselAudioProcessor)
};

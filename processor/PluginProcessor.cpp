// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "processor/BeendenBeiSigterm.h"

TesselAudioProcessor::TesselAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Eingang", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Ausgang", juce::AudioChannelSet::stereo(), true))
{
    if (wrapperType == wrapperType_Standalone && juce::JUCEApplicationBase::isStandaloneApp())
        sigterm = std::make_unique<BeendenBeiSigterm>();
}

TesselAudioProcessor::~TesselAudioProcessor() = default;

void TesselAudioProcessor::prepareToPlay (double, int) {}

void TesselAudioProcessor::releaseResources() {}

bool TesselAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& aus = layouts.getMainOutputChannelSet();
    if (aus != juce::AudioChannelSet::stereo())
        return false;
    const auto& ein = layouts.getMainInputChannelSet();
    return ein.isDisabled() || ein == juce::AudioChannelSet::stereo();
}

void TesselAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals keineDenormalen;
    buffer.clear();
}

juce::AudioProcessorEditor* TesselAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void TesselAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = zustand.createXml())
        copyXmlToBinary (*xml, destData);
}

void TesselAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Foreign or damaged state is ignored; the current state stays.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (zustandsTyp))
            zustand = juce::ValueTree::fromXml (*xml);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TesselAudioProcessor();
}

// The built VST3 bundle in JUCE's own host, as a DAW loads it: instances, the processor's block in
// the host's state, a one-shot brought in through that state and the level it saves.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/Zeitgrenze.h"

#include <functional>
#include <memory>

#ifndef VORNA_VST3_BUNDLE
#error "VORNA_VST3_BUNDLE must name the built bundle"
#endif

namespace vst3test
{
inline juce::String bundlePfad() { return juce::String (VORNA_VST3_BUNDLE); }

inline std::unique_ptr<juce::PluginDescription> beschreibung (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> gefunden;
    format.findAllTypesForFile (gefunden, bundlePfad());
    if (gefunden.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*gefunden[0]);
}

inline std::unique_ptr<juce::AudioPluginInstance> lade (juce::VST3PluginFormat& format, const juce::PluginDescription& d,
                                                        double rate, int block)
{
    juce::String fehler;
    auto instanz = format.createInstanceFromDescription (d, rate, block, fehler);
    EXPECT_TRUE (instanz != nullptr) << fehler;
    return instanz;
}
// The bundle's description and a way to load instances of it, for tests that only need instances.
struct Bundle
{
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::PluginDescription> d = beschreibung (format);

    std::unique_ptr<juce::AudioPluginInstance> instanz()
    {
        EXPECT_NE (d, nullptr);
        return d != nullptr ? lade (format, *d, 48000.0, 512) : nullptr;
    }
};

// The processor's own block inside the host's "VST3PluginState" wrapper, and the wrapper around
// another block.
inline juce::MemoryBlock eigenerBlock (const juce::MemoryBlock& host)
{
    juce::MemoryBlock block;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (host.getData(), static_cast<int> (host.getSize())))
        if (const auto* k = xml->getChildByName ("IComponent"))
            block.fromBase64Encoding (k->getAllSubText());
    return block;
}

inline juce::MemoryBlock mitEigenemBlock (const juce::MemoryBlock& host, const juce::MemoryBlock& eigener)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (host.getData(), static_cast<int> (host.getSize()));
    juce::MemoryBlock neu;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return neu;
    auto* k = xml->getChildByName ("IComponent");
    k->deleteAllTextElements();
    k->addTextElement (eigener.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*xml, neu);
    return neu;
}

// The processor's own state as XML.
inline std::unique_ptr<juce::XmlElement> zustandsXml (juce::AudioPluginInstance& instanz)
{
    juce::MemoryBlock b;
    instanz.getStateInformation (b);
    const auto e = eigenerBlock (b);
    return juce::AudioProcessor::getXmlFromBinary (e.getData(), static_cast<int> (e.getSize()));
}

// A host that never opened an editor calls from a thread that is not the plug-in's message thread
// (JUCE then runs one of its own): a restore arrives there a moment later.
inline bool warteBis (const std::function<bool()>& fertig, double ms = 10000.0)
{
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::zeitGrenzeMs (ms);
    while (! fertig())
    {
        if (juce::Time::getMillisecondCounterHiRes() > ende)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// Slot 1 holds `shot` through the host's state, as a project would bring it.
inline bool oneShotUeberZustand (juce::AudioPluginInstance& instanz, const juce::File& shot)
{
    juce::MemoryBlock grund;
    instanz.getStateInformation (grund);
    const auto alt = eigenerBlock (grund);
    auto xml = juce::AudioProcessor::getXmlFromBinary (alt.getData(), (int) alt.getSize());
    if (xml == nullptr)
        return false;
    xml->setAttribute ("platz0", shot.getFullPathName());
    juce::MemoryBlock eigener;
    juce::AudioProcessor::copyXmlToBinary (*xml, eigener);
    const auto zustand = mitEigenemBlock (grund, eigener);
    instanz.setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    return true;
}

// Prepares the instance and plays blocks of silence (and MIDI) through it, with the host's message
// loop between blocks.
struct Spieler
{
    juce::AudioPluginInstance& instanz;
    juce::AudioBuffer<float> puffer;

    explicit Spieler (juce::AudioPluginInstance& i) : instanz (i)
    {
        instanz.enableAllBuses();
        instanz.prepareToPlay (48000.0, 512);
        puffer.setSize (juce::jmax (instanz.getTotalNumInputChannels(), instanz.getTotalNumOutputChannels()), 512);
    }
    ~Spieler() { instanz.releaseResources(); }

    void bloecke (int n, juce::MidiBuffer midi = {})
    {
        for (int i = 0; i < n; ++i)
        {
            puffer.clear();
            instanz.processBlock (puffer, midi);
            midi.clear();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }
};

// The first level has reached the state the host would save.
inline bool levelGespeichert (juce::AudioPluginInstance& instanz)
{
    const auto z = zustandsXml (instanz);
    const auto* knoten = z != nullptr ? z->getChildByName ("VORNA_PRESET") : nullptr;
    return knoten != nullptr && knoten->getStringAttribute ("ebeneDatei").isNotEmpty();
}
} // namespace vst3test

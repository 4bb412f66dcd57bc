// Loads the built VST3 bundle through JUCE's own VST3 host, as a DAW would.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterTabelle.h"
#include "support/Messung.h"

#include <cstdint>

#ifndef VORNA_VST3_BUNDLE
#error "VORNA_VST3_BUNDLE must name the built bundle"
#endif

namespace
{
juce::String bundlePfad() { return juce::String (VORNA_VST3_BUNDLE); }

std::unique_ptr<juce::PluginDescription> beschreibung (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> gefunden;
    format.findAllTypesForFile (gefunden, bundlePfad());
    if (gefunden.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*gefunden[0]);
}

std::unique_ptr<juce::AudioPluginInstance> lade (juce::VST3PluginFormat& format, const juce::PluginDescription& d,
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
} // namespace

TEST (VST3Host, BeschreibungStimmt)
{
    ASSERT_TRUE (juce::File (bundlePfad()).isDirectory()) << bundlePfad();
    juce::VST3PluginFormat format;
    auto d = beschreibung (format);
    ASSERT_NE (d, nullptr);

    EXPECT_EQ (d->name, "VORNA!");
    EXPECT_EQ (d->manufacturerName, "Plover Audio");
    EXPECT_EQ (d->version, "1.0.1");
    EXPECT_TRUE (d->isInstrument);
    EXPECT_TRUE (d->category.contains ("Instrument")) << d->category;
    EXPECT_EQ (d->numInputChannels, 2);
    EXPECT_EQ (d->numOutputChannels, 2);

    // Component class ID 0xABCDEF01 0x9182FAEB "Plov" "Tvn1": the bytes hosts store in projects.
    // JUCE's host folds the ID into two hashes; recompute them from the expected bytes.
    const std::uint32_t woerter[4] = { 0xABCDEF01u, 0x9182FAEBu, 0x506C6F76u /* Plov */, 0x54766E31u /* Tvn1 */ };
    std::uint32_t ausWoertern = 0, ausBytes = 0;
    for (auto w : woerter)
    {
        ausWoertern = ausWoertern * 31u + w;
        for (int b = 3; b >= 0; --b)
            ausBytes = ausBytes * 31u + static_cast<std::uint32_t> (static_cast<std::int8_t> ((w >> (8 * b)) & 0xFFu));
    }
    EXPECT_EQ (static_cast<std::uint32_t> (d->uniqueId), ausWoertern);
    EXPECT_EQ (static_cast<std::uint32_t> (d->deprecatedUid), ausBytes);

    auto instanz = lade (format, *d, 48000.0, 512);
    ASSERT_NE (instanz, nullptr);
    EXPECT_TRUE (instanz->acceptsMidi());
    EXPECT_FALSE (instanz->producesMidi());
    ASSERT_EQ (instanz->getBusCount (true), 1);
    ASSERT_EQ (instanz->getBusCount (false), 1);
    EXPECT_EQ (instanz->getBus (true, 0)->getName(), "Eingang");
    EXPECT_EQ (instanz->getBus (false, 0)->getName(), "Ausgang");
}

class VST3HostRaten : public testing::TestWithParam<double>
{
};

TEST_P (VST3HostRaten, SpieltEineNoteOhneNichtEndliche)
{
    const double rate = GetParam();
    constexpr int block = 512;
    juce::VST3PluginFormat format;
    auto d = beschreibung (format);
    ASSERT_NE (d, nullptr);
    auto instanz = lade (format, *d, rate, block);
    ASSERT_NE (instanz, nullptr);

    instanz->enableAllBuses();
    instanz->prepareToPlay (rate, block);
    juce::AudioBuffer<float> puffer (juce::jmax (instanz->getTotalNumInputChannels(), instanz->getTotalNumOutputChannels()), block);
    for (int n = 0; n < 200; ++n)
    {
        juce::MidiBuffer midi;
        if (n == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 17);
        if (n == 120)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3);
        puffer.clear();
        instanz->processBlock (puffer, midi);
        ASSERT_TRUE (testhilfe::alleEndlich (puffer)) << "block " << n;
    }
    instanz->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Raten, VST3HostRaten, testing::Values (44100.0, 48000.0, 96000.0));

TEST (VST3Host, ZustandUeberlebtSpeichernUndLaden)
{
    juce::VST3PluginFormat format;
    auto d = beschreibung (format);
    ASSERT_NE (d, nullptr);
    auto erste = lade (format, *d, 48000.0, 512);
    ASSERT_NE (erste, nullptr);

    juce::MemoryBlock zustand;
    erste->getStateInformation (zustand);
    ASSERT_GT (zustand.getSize(), 0u);

    auto zweite = lade (format, *d, 48000.0, 512);
    ASSERT_NE (zweite, nullptr);
    zweite->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    juce::MemoryBlock wieder;
    zweite->getStateInformation (wieder);
    EXPECT_EQ (wieder, zustand);

    // Damaged state is ignored, never a crash.
    const char muell[] = "kein Zustand";
    zweite->setStateInformation (muell, sizeof (muell));
    juce::MemoryBlock danach;
    zweite->getStateInformation (danach);
    EXPECT_EQ (danach, zustand);
}

TEST (VST3Host, ParameterInTabellenReihenfolgeDannNurProxies)
{
    Bundle bundle;
    auto instanz = bundle.instanz();
    ASSERT_NE (instanz, nullptr);

    const auto& liste = instanz->getParameters();
    constexpr int eigene = static_cast<int> (parametertabelle::zeilen.size());
    ASSERT_GT (liste.size(), eigene);
    for (int i = 0; i < eigene; ++i)
    {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        EXPECT_EQ (liste[i]->getName (100), z.name) << i;
        EXPECT_EQ (liste[i]->isAutomatable(), z.automatisierbar) << z.id;
    }
    // After the 81: the wrapper's bypass and its MIDI-CC proxies (mod wheel and pitch bend reach
    // a VST3 instrument only through them).
    int bypass = 0;
    for (int i = eigene; i < liste.size(); ++i)
    {
        const auto name = liste[i]->getName (100);
        if (name == "Bypass")
            ++bypass;
        else
            EXPECT_TRUE (name.startsWith ("MIDI CC ")) << i << ": " << name;
    }
    EXPECT_EQ (bypass, 1);

    const std::pair<int, const char*> texte[] {
        { 1, "C3" },         { 6, "5 %" },       { 10, "150 ms" },   { 32, "50 ms" },     { 34, "aus" },
        { 46, "aus" },       { 38, "aus" },      { 37, "-18.0 dB" }, { 63, "120.0 BPM" }, { 68, "250 Hz" },
        { 71, "3.00 kHz" },
    };
    for (const auto& [index, text] : texte)
        EXPECT_EQ (liste[index]->getCurrentValueAsText(), text) << parametertabelle::zeilen[static_cast<std::size_t> (index)].id;
}

TEST (VST3Host, NachhallUndAusgangsBelegung)
{
    Bundle bundle;
    auto instanz = bundle.instanz();
    ASSERT_NE (instanz, nullptr);
    instanz->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (instanz->getTailLengthSeconds(), 2.0, 1.0e-3);
    instanz->releaseResources();

    using Satz = juce::AudioChannelSet;
    const struct
    {
        Satz ein, aus;
        bool erwartet;
    } faelle[] {
        { Satz::stereo(), Satz::stereo(), true },
        { Satz::stereo(), Satz::mono(), true },
        { Satz::mono(), Satz::mono(), true },
        { Satz::stereo(), Satz::create5point1(), false },
        { Satz::mono(), Satz::create5point1(), false },
        { Satz::create5point1(), Satz::create5point1(), false },
    };
    for (const auto& f : faelle)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (f.ein);
        layout.outputBuses.add (f.aus);
        EXPECT_EQ (instanz->checkBusesLayoutSupported (layout), f.erwartet)
            << f.ein.getDescription() << " -> " << f.aus.getDescription();
    }
}

TEST (VST3Host, AlleEinundachtzigWerteUeberlebenDenZustand)
{
    Bundle bundle;
    auto erste = bundle.instanz();
    ASSERT_NE (erste, nullptr);
    constexpr int eigene = static_cast<int> (parametertabelle::zeilen.size());

    // A value away from every default, per parameter.
    const auto& liste = erste->getParameters();
    for (int i = 0; i < eigene; ++i)
    {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        const juce::NormalisableRange<float> bereich (z.von, z.bis, z.schritt, z.schiefe);
        float wert = static_cast<float> ((i * 37) % 90 + 5) / 100.0f;
        if (std::abs (bereich.snapToLegalValue (bereich.convertFrom0to1 (wert)) - z.vorgabe) < z.schritt)
            wert = liste[i]->getDefaultValue() < 0.5f ? 0.97f : 0.03f;
        liste[i]->setValue (wert);
    }
    // Parameter changes reach the plug-in with the next block.
    erste->enableAllBuses();
    erste->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> puffer (juce::jmax (erste->getTotalNumInputChannels(), erste->getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    erste->processBlock (puffer, midi);

    juce::MemoryBlock zustand;
    erste->getStateInformation (zustand);

    auto zweite = bundle.instanz();
    ASSERT_NE (zweite, nullptr);
    zweite->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    // The plug-in holds each value snapped to its step; the host's cache of the first keeps it raw.
    const auto& wieder = zweite->getParameters();
    for (int i = 0; i < eigene; ++i)
    {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        const juce::NormalisableRange<float> bereich (z.von, z.bis, z.schritt, z.schiefe);
        const float erwartet = bereich.convertTo0to1 (bereich.snapToLegalValue (bereich.convertFrom0to1 (liste[i]->getValue())));
        EXPECT_NEAR (wieder[i]->getValue(), erwartet, 1.0e-5f) << z.id;
        EXPECT_GT (std::abs (wieder[i]->getValue() - wieder[i]->getDefaultValue()), 1.0e-3f) << z.id;
    }
    erste->releaseResources();
}

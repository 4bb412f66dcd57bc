// Loads the built VST3 bundle through JUCE's own VST3 host, as a DAW would.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "VST3Testhilfe.h"
#include "content/OneShotTesthilfe.h"
#include "processor/ParameterTabelle.h"
#include "support/Messung.h"
#include "support/Testsignale.h"
#include "support/Zeitgrenze.h"

#include <cstdint>
#include <cstring>
#include <functional>

using namespace vst3test;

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
    // A restore always switches multi on.
    const auto& wieder = zweite->getParameters();
    const auto erwartet = [&] (int i) {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        if (juce::String (z.id) == "smp_multi")
            return 1.0f;
        const juce::NormalisableRange<float> bereich (z.von, z.bis, z.schritt, z.schiefe);
        return bereich.convertTo0to1 (bereich.snapToLegalValue (bereich.convertFrom0to1 (liste[i]->getValue())));
    };
    warteBis ([&] {
        for (int i = 0; i < eigene; ++i)
            if (std::abs (wieder[i]->getValue() - erwartet (i)) > 1.0e-5f)
                return false;
        return true;
    });
    for (int i = 0; i < eigene; ++i)
    {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        if (juce::String (z.id) == "smp_multi")
        {
            EXPECT_LT (liste[i]->getValue(), 0.5f);
            EXPECT_EQ (wieder[i]->getValue(), 1.0f);
            continue;
        }
        EXPECT_NEAR (wieder[i]->getValue(), erwartet (i), 1.0e-5f) << z.id;
        EXPECT_GT (std::abs (wieder[i]->getValue() - wieder[i]->getDefaultValue()), 1.0e-3f) << z.id;
    }
    erste->releaseResources();
}

TEST (VST3Host, PlaetzeUndSpurenUeberlebenDenZustand)
{
    Bundle bundle;
    auto erste = bundle.instanz();
    ASSERT_NE (erste, nullptr);
    juce::MemoryBlock grund;
    erste->getStateInformation (grund);
    const auto eigener = eigenerBlock (grund);
    auto xml = juce::AudioProcessor::getXmlFromBinary (eigener.getData(), static_cast<int> (eigener.getSize()));
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (xml->hasTagName ("TESSEL"));

    // Five slots, the fourth one's file gone; five tracks with their settings and the gain.
    testhilfe::TempOrdner ordner;
    for (int n = 0; n < 5; ++n)
    {
        const auto datei = ordner.datei ("platz" + juce::String (n) + ".wav");
        if (n != 3)
        {
            ASSERT_TRUE (testhilfe::schreibeAudio (datei, testhilfe::sinus (200.0 * (n + 1), 48000.0, 24000), 48000.0));
        }
        xml->setAttribute ("platz" + juce::String (n), datei.getFullPathName());
    }
    xml->deleteAllChildElementsWithTagName ("Spuren");
    auto* spuren = xml->createNewChildElement ("Spuren");
    spuren->setAttribute ("gain", 5.0);
    for (int n = 0; n < 5; ++n)
    {
        auto* spur = spuren->createNewChildElement ("Spur" + juce::String (n));
        spur->setAttribute ("rueck", n % 2);
        spur->setAttribute ("loop", 1 - n % 2);
        spur->setAttribute ("multi", -1);
        spur->setAttribute ("von", 0.125 * n);
        spur->setAttribute ("bis", 0.5 + 0.1 * n);
        spur->setAttribute ("pan", -0.5 + 0.25 * n);
        spur->setAttribute ("laut", -2.0 * n);
        spur->setAttribute ("okt", n - 2);
        spur->setAttribute ("mute", n == 1 ? 1 : 0);
        spur->setAttribute ("solo", n == 4 ? 1 : 0);
    }
    juce::MemoryBlock neuerEigener;
    juce::AudioProcessor::copyXmlToBinary (*xml, neuerEigener);
    const auto zustand = mitEigenemBlock (grund, neuerEigener);

    auto zweite = bundle.instanz();
    ASSERT_NE (zweite, nullptr);
    zweite->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    std::unique_ptr<juce::XmlElement> neu;
    const auto gespeichert = [&] {
        juce::MemoryBlock b;
        zweite->getStateInformation (b);
        const auto e = eigenerBlock (b);
        neu = juce::AudioProcessor::getXmlFromBinary (e.getData(), static_cast<int> (e.getSize()));
        return b;
    };
    // Applied once the missing file's slot comes back empty.
    warteBis ([&] {
        gespeichert();
        return neu != nullptr && neu->getStringAttribute ("platz3").isEmpty();
    });
    const auto wieder = gespeichert();
    ASSERT_NE (neu, nullptr);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ (neu->getStringAttribute ("platz" + juce::String (n)),
                   n == 3 ? juce::String() : ordner.datei ("platz" + juce::String (n) + ".wav").getFullPathName())
            << n;
    const auto* spurenNeu = neu->getChildByName ("Spuren");
    ASSERT_NE (spurenNeu, nullptr);
    EXPECT_TRUE (spurenNeu->isEquivalentTo (spuren, false)) << spurenNeu->toString();
    EXPECT_FALSE (neu->getBoolAttribute ("presetVeraendert", true));

    // Garbage, a wrong magic number, a zero length and broken XML change nothing.
    auto falscheMagie = neuerEigener;
    static_cast<char*> (falscheMagie.getData())[0] ^= 0x01;
    auto nullLaenge = neuerEigener;
    std::memset (static_cast<char*> (nullLaenge.getData()) + 4, 0, 4);
    auto kaputt = neuerEigener;
    static_cast<char*> (kaputt.getData())[9] = '<';
    const char muell[] = "kein Zustand";
    for (const auto& f : { falscheMagie, nullLaenge, kaputt, juce::MemoryBlock (muell, sizeof (muell)) })
    {
        const auto block = mitEigenemBlock (grund, f);
        zweite->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (gespeichert(), wieder);
}

// The built plug-in in JUCE's host, end to end: the host state brings a one-shot, the host presses
// EVOLVE through its parameter, the first level arrives, and the next saved state carries it.
TEST (VST3Host, EvolveAusDemHostZustandBisZumGespeichertenLevel)
{
    Bundle bundle;
    auto instanz = bundle.instanz();
    ASSERT_NE (instanz, nullptr);
    Spieler spieler (*instanz);
    const auto bloecke = [&] (int n, juce::MidiBuffer midi = {}) { spieler.bloecke (n, std::move (midi)); };
    auto& puffer = spieler.puffer;
    testhilfe::TempOrdner ordner;
    const auto shot = ordner.datei ("shot.wav");
    ASSERT_TRUE (testhilfe::schreibeAudio (shot, testhilfe::sinus (220.0, 48000.0, 48000, 0.5f), 48000.0));
    ASSERT_TRUE (oneShotUeberZustand (*instanz, shot));
    warteBis ([&] {
        bloecke (1);
        const auto z = zustandsXml (*instanz);
        return z != nullptr && z->getStringAttribute ("platz0") == shot.getFullPathName();
    });

    // The host sees the parameters in the table's order.
    juce::AudioProcessorParameter* evolve = nullptr;
    for (std::size_t i = 0; i < parametertabelle::zeilen.size(); ++i)
        if (juce::String (parametertabelle::zeilen[i].id) == "tvn_evolve")
            evolve = instanz->getParameters()[(int) i];
    ASSERT_NE (evolve, nullptr);
    // Held for a moment, then released. The plug-in's own message thread may not have its rate and
    // source yet on a loaded machine (a press then does nothing): the host presses again every 3 s.
    bool gespeichert = false;
    double letzterDruck = -1.0e9;
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::zeitGrenzeMs (120000.0);
    while (! gespeichert && juce::Time::getMillisecondCounterHiRes() < ende)
    {
        if (juce::Time::getMillisecondCounterHiRes() - letzterDruck > 3000.0)
        {
            letzterDruck = juce::Time::getMillisecondCounterHiRes();
            evolve->setValueNotifyingHost (1.0f);
            bloecke (20);
            evolve->setValueNotifyingHost (0.0f);
        }
        bloecke (10);
        gespeichert = levelGespeichert (*instanz);
    }
    ASSERT_TRUE (gespeichert) << "the first level reached the saved state";
    const auto z = zustandsXml (*instanz);
    EXPECT_TRUE (juce::File (z->getChildByName ("VORNA_PRESET")->getStringAttribute ("ebeneDatei")).existsAsFile());

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    float spitze = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        bloecke (1, b == 0 ? note : juce::MidiBuffer {});
        spitze = std::max (spitze, puffer.getMagnitude (0, puffer.getNumSamples()));
    }
    EXPECT_GT (spitze, 0.01f);
}

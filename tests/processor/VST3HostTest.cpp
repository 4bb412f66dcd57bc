// Loads the built VST3 bundle through JUCE's own VST3 host, as a DAW would.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "VST3Testhilfe.h"
#include "content/OneShotTesthilfe.h"
#include "processor/ParameterTabelle.h"
#include "support/ErsatzWurzel.h"
#include "support/Messung.h"
#include "support/Testsignale.h"
#include "support/Zeitgrenze.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

using namespace vst3test;

namespace
{
// The size of the parameter table, and so the index in the host's list where the plug-in's own
// parameters end and the wrapper's begin.
constexpr int eigeneParameter = static_cast<int> (parametertabelle::zeilen.size());

// The normalised value the plug-in keeps of a value the host set: snapped to the parameter's step.
float gehaltenerWert (int i, float gesetzt)
{
    // Goes out to the parameter's real unit, snaps there and comes back, since the step is given
    // in that unit. In a range of 0 to 10 with step 1 and no skew, 0.43 becomes 4.3, then 4, and
    // 0.4 is what the plug-in keeps.
    const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
    const juce::NormalisableRange<float> bereich (z.von, z.bis, z.schritt, z.schiefe);
    return bereich.convertTo0to1 (bereich.snapToLegalValue (bereich.convertFrom0to1 (gesetzt)));
}

// Parameter changes reach the plug-in with the next block.
void einBlock (juce::AudioPluginInstance& instanz)
{
    // processBlock works in place: the one buffer brings the input and takes the output, so it
    // needs the larger of the two channel counts. 512 is also the block size the callers prepare
    // with.
    juce::AudioBuffer<float> puffer (juce::jmax (instanz.getTotalNumInputChannels(), instanz.getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    instanz.processBlock (puffer, midi);
}

// Finds the table row with this id and returns the host's parameter at the same index. That holds
// only while the host lists the parameters in table order, which
// ParameterInTabellenReihenfolgeDannNurProxies checks.
juce::AudioProcessorParameter* parameterMitId (juce::AudioPluginInstance& instanz, const char* id)
{
    for (std::size_t i = 0; i < parametertabelle::zeilen.size(); ++i)
        if (juce::String (parametertabelle::zeilen[i].id) == id)
            return instanz.getParameters()[(int) i];
    // An unknown id gives null; the callers assert on it before they press anything.
    return nullptr;
}
} // namespace

// Checks what a host learns from scanning the bundle first, then what the loaded instance says
// about MIDI and its buses. A failure here means that hosts would list the plug-in differently or
// no longer find it for a saved project.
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
    // Both hashes run value = value * 31 + item in unsigned 32-bit arithmetic, where wrapping is
    // defined. One takes the four words as items, the other the sixteen bytes.
    std::uint32_t ausWoertern = 0, ausBytes = 0;
    for (auto w : woerter)
    {
        ausWoertern = ausWoertern * 31u + w;
        // Bytes go in from the highest to the lowest and as signed values: 0xAB counts as -85 and
        // 0xCD as -51, so after two bytes the hash stands at -85 * 31 - 51 = -2686, modulo 2^32.
        // Unsigned bytes would give another result.
        for (int b = 3; b >= 0; --b)
            ausBytes = ausBytes * 31u + static_cast<std::uint32_t> (static_cast<std::int8_t> ((w >> (8 * b)) & 0xFFu));
    }
    EXPECT_EQ (static_cast<std::uint32_t> (d->uniqueId), ausWoertern);
    EXPECT_EQ (static_cast<std::uint32_t> (d->deprecatedUid), ausBytes);

    auto instanz = lade (format, *d, 48000.0, 512);
    ASSERT_NE (instanz, nullptr);
    EXPECT_TRUE (instanz->acceptsMidi());
    EXPECT_FALSE (instanz->producesMidi());
    // Asserted, not expected: the two lines below dereference bus 0 of each direction.
    ASSERT_EQ (instanz->getBusCount (true), 1);
    ASSERT_EQ (instanz->getBusCount (false), 1);
    EXPECT_EQ (instanz->getBus (true, 0)->getName(), "Eingang");
    EXPECT_EQ (instanz->getBus (false, 0)->getName(), "Ausgang");
}

// Carries nothing but the sample rate as its parameter; each test body loads an instance of its
// own at that rate.
class VST3HostRaten : public testing::TestWithParam<double>
{
};

// Plays one note through 200 blocks and looks at each block for NaN or infinity. The lengths are
// in samples, so the same run covers about 2.3 s at 44.1 kHz and 1.1 s at 96 kHz.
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
        // The note starts inside a block, not on its edge: sample 17 of block 1 is sample 529 of
        // the run. It ends at 120 * 512 + 3 = 61443, which leaves some 80 blocks for its release.
        if (n == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 17);
        if (n == 120)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3);
        // The buffer still holds the last block's output; without clearing, that would go back in
        // as the next block's input.
        puffer.clear();
        instanz->processBlock (puffer, midi);
        // Stops at the first bad block, as a non-finite value tends to spread through later ones
        // and would bury the block where it began.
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
    // An empty state would make the comparisons below hold for nothing.
    ASSERT_GT (zustand.getSize(), 0u);

    auto zweite = lade (format, *d, 48000.0, 512);
    ASSERT_NE (zweite, nullptr);
    zweite->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    juce::MemoryBlock wieder;
    zweite->getStateInformation (wieder);
    // Compared byte for byte, so whatever goes into the state must come out the same from another
    // instance; a time stamp or an instance's own number in it would break this.
    EXPECT_EQ (wieder, zustand);

    // Damaged state is ignored, never a crash.
    const char muell[] = "kein Zustand";
    // sizeof counts the closing zero as well, so 13 bytes arrive. The state read afterwards must
    // still be the one loaded before.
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
    // More than the table's own parameters must be there: the loop below may then index freely,
    // and the wrapper's extra ones exist for the second loop.
    ASSERT_GT (liste.size(), eigene);
    for (int i = 0; i < eigene; ++i)
    {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        // 100 is the longest name asked for, enough that the host does not cut it before the
        // comparison.
        EXPECT_EQ (liste[i]->getName (100), z.name) << i;
        EXPECT_EQ (liste[i]->isAutomatable(), z.automatisierbar) << z.id;
    }
    // After the 81: the wrapper's bypass and its MIDI-CC proxies (mod wheel and pitch bend reach
    // a VST3 instrument only through them).
    int bypass = 0;
    // Whatever follows the table is either the bypass or a MIDI-CC proxy. A parameter added to the
    // plug-in but not to the table would turn up here under its own name and fail.
    for (int i = eigene; i < liste.size(); ++i)
    {
        const auto name = liste[i]->getName (100);
        if (name == "Bypass")
            ++bypass;
        else
            EXPECT_TRUE (name.startsWith ("MIDI CC ")) << i << ": " << name;
    }
    EXPECT_EQ (bypass, 1);

    // Index in the table and the text a fresh instance shows there, so this fixes defaults and
    // number formatting together. The indices shift when a row is inserted into the table, and
    // this list has to move with them.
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
    // The tail is asked of a prepared instance, at a known rate.
    instanz->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (instanz->getTailLengthSeconds(), 2.0, 1.0e-3);
    instanz->releaseResources();

    using Satz = juce::AudioChannelSet;
    // The outputs tried are mono, stereo and 5.1. The first two are accepted with the inputs
    // listed, 5.1 is refused whether the input is mono, stereo or 5.1 itself.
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
        // One bus in each direction, as BeschreibungStimmt finds them; the layout is only asked
        // about here, never applied to the instance.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (f.ein);
        layout.outputBuses.add (f.aus);
        EXPECT_EQ (instanz->checkBusesLayoutSupported (layout), f.erwartet)
            << f.ein.getDescription() << " -> " << f.aus.getDescription();
    }
}

// Moves each table parameter off its default, saves, loads into a second instance and compares
// there. Being away from the default is what gives the comparison its worth: a value that was
// never restored would show up as the default.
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
        // Spreads the values over 0.05 to 0.94: index 0 gets 0.05, 1 gets 0.42, 2 gets 0.79, 3
        // gets (111 % 90 + 5) / 100 = 0.26. As 37 and 90 share no factor, no two of 81
        // neighbouring indices get the same one.
        float wert = static_cast<float> ((i * 37) % 90 + 5) / 100.0f;
        // Compared after snapping, since a coarse step can pull a value back onto the default.
        // When the snapped value is less than a step from it, the parameter goes to the far end
        // instead: 0.97 for a default in the lower half, 0.03 otherwise.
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
    const auto erwartet = [&] (int i) { return gehaltenerWert (i, liste[i]->getValue()); };
    // The result of the wait is not checked: if it runs out, the loop below names each parameter
    // that differs.
    warteBis ([&] {
        for (int i = 0; i < eigene; ++i)
            if (std::abs (wieder[i]->getValue() - erwartet (i)) > 1.0e-5f)
                return false;
        return true;
    });
    for (int i = 0; i < eigene; ++i)
    {
        const auto& z = parametertabelle::zeilen[static_cast<std::size_t> (i)];
        EXPECT_NEAR (wieder[i]->getValue(), erwartet (i), 1.0e-5f) << z.id;
        // Guards the choice of values above: a parameter that snapped back to its default would
        // pass the comparison without having been restored.
        EXPECT_GT (std::abs (wieder[i]->getValue() - wieder[i]->getDefaultValue()), 1.0e-3f) << z.id;
    }
    erste->releaseResources();
}

// Takes the plug-in's own block out of a host state, rewrites its XML with slots and tracks, puts
// it back and loads the result into a second instance. After that, damaged blocks go into the same
// instance and must leave it as it was.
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
    // Five tones of half a second, 200 to 1000 Hz. Slot 3 gets a path like the others but no file
    // behind it, so the state names something that cannot be loaded.
    for (int n = 0; n < 5; ++n)
    {
        const auto datei = ordner.datei ("platz" + juce::String (n) + ".wav");
        if (n != 3)
        {
            ASSERT_TRUE (testhilfe::schreibeAudio (datei, testhilfe::sinus (200.0 * (n + 1), 48000.0, 24000), 48000.0));
        }
        xml->setAttribute ("platz" + juce::String (n), datei.getFullPathName());
    }
    // The saved state may have its own track element already; with two of them, a reader looking
    // for the first would miss the new one.
    xml->deleteAllChildElementsWithTagName ("Spuren");
    auto* spuren = xml->createNewChildElement ("Spuren");
    spuren->setAttribute ("gain", 5.0);
    for (int n = 0; n < 5; ++n)
    {
        // The settings differ from track to track so that a swap shows: pan runs from -0.5 to 0.5,
        // octave from -2 to 2, level from 0 to -8. The start stays before the end throughout, at
        // the closest 0.5 and 0.9 for track 4.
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
    // Saves the second instance again, leaves its parsed XML in neu as a side effect and returns
    // the whole host state. Pointers into neu are stale after the next call.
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
    // Read once more after the wait, as the reference for the damaged states further down.
    const auto wieder = gespeichert();
    ASSERT_NE (neu, nullptr);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ (neu->getStringAttribute ("platz" + juce::String (n)),
                   n == 3 ? juce::String() : ordner.datei ("platz" + juce::String (n) + ".wav").getFullPathName())
            << n;
    const auto* spurenNeu = neu->getChildByName ("Spuren");
    ASSERT_NE (spurenNeu, nullptr);
    // With false, the order of the attributes counts too. The setAttribute calls above therefore
    // have to follow the order in which the plug-in writes them.
    EXPECT_TRUE (spurenNeu->isEquivalentTo (spuren, false)) << spurenNeu->toString();
    // The fallback is true, so a missing attribute fails here just as a set one does.
    EXPECT_FALSE (neu->getBoolAttribute ("presetVeraendert", true));

    // Garbage, a wrong magic number, a zero length and broken XML change nothing.
    auto falscheMagie = neuerEigener;
    // JUCE's binary XML starts with a four-byte magic number, then a four-byte length, then the
    // text. One flipped bit in the first byte is enough for the number not to match.
    static_cast<char*> (falscheMagie.getData())[0] ^= 0x01;
    auto nullLaenge = neuerEigener;
    // Bytes 4 to 7, the length, while the magic number before them stays right.
    std::memset (static_cast<char*> (nullLaenge.getData()) + 4, 0, 4);
    auto kaputt = neuerEigener;
    // Byte 8 is the text's opening bracket; a second one right after it breaks the XML behind a
    // header that is still valid.
    static_cast<char*> (kaputt.getData())[9] = '<';
    const char muell[] = "kein Zustand";
    for (const auto& f : { falscheMagie, nullLaenge, kaputt, juce::MemoryBlock (muell, sizeof (muell)) })
    {
        // Each damaged block is put into an intact host state, so it gets through the host's and
        // the wrapper's reading and arrives at the plug-in's own.
        const auto block = mitEigenemBlock (grund, f);
        zweite->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
    // Gives work that was passed to the message thread time to run; compared at once, a late
    // change would go unseen.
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
    // The midi goes into the player by value and is moved on; without it the blocks run with no
    // events.
    const auto bloecke = [&] (int n, juce::MidiBuffer midi = {}) { spieler.bloecke (n, std::move (midi)); };
    auto& puffer = spieler.puffer;
    testhilfe::TempOrdner ordner;
    const auto shot = ordner.datei ("shot.wav");
    ASSERT_TRUE (testhilfe::schreibeAudio (shot, testhilfe::sinus (220.0, 48000.0, 48000, 0.5f), 48000.0));
    ASSERT_TRUE (oneShotUeberZustand (*instanz, shot));
    // EVOLVE needs a source, so blocks run until the saved state names the one-shot's file in slot
    // 0.
    warteBis ([&] {
        bloecke (1);
        const auto z = zustandsXml (*instanz);
        return z != nullptr && z->getStringAttribute ("platz0") == shot.getFullPathName();
    });

    // The host sees the parameters in the table's order.
    auto* evolve = parameterMitId (*instanz, "tvn_evolve");
    ASSERT_NE (evolve, nullptr);
    // Held for a moment, then released. The plug-in's own message thread may not have its rate and
    // source yet on a loaded machine (a press then does nothing): the host presses again every 3 s.
    bool gespeichert = false;
    // Far enough in the past that the first press comes at once, not after 3 s.
    double letzterDruck = -1.0e9;
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::warteGrenzeMs (120000.0);
    while (! gespeichert && juce::Time::getMillisecondCounterHiRes() < ende)
    {
        if (juce::Time::getMillisecondCounterHiRes() - letzterDruck > 3000.0)
        {
            letzterDruck = juce::Time::getMillisecondCounterHiRes();
            // Pressed and released with 20 blocks in between: parameter changes travel with a
            // block, so setting 1 and 0 without one could reach the plug-in as no press at all.
            evolve->setValueNotifyingHost (1.0f);
            bloecke (20);
            evolve->setValueNotifyingHost (0.0f);
        }
        bloecke (10);
        gespeichert = levelGespeichert (*instanz);
    }
    ASSERT_TRUE (gespeichert) << "the first level reached the saved state";
    const auto z = zustandsXml (*instanz);
    // The state names the level by its file, so a path alone is not enough; the file has to be on
    // the disk.
    EXPECT_TRUE (juce::File (z->getChildByName ("VORNA_PRESET")->getStringAttribute ("ebeneDatei")).existsAsFile());

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    float spitze = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        // The note goes in with the first block only; the other 39 let it sound while the loudest
        // sample of any channel is kept.
        bloecke (1, b == 0 ? note : juce::MidiBuffer {});
        spitze = std::max (spitze, puffer.getMagnitude (0, puffer.getNumSamples()));
    }
    EXPECT_GT (spitze, 0.01f);
}

// What a plug-in validator does: random values, the state, other random values, the state back,
// and every one of the 81 read the moment setStateInformation returns, on the host's thread.
TEST (VST3Host, WerteStehenSobaldDerZustandZurueckIst)
{
    Bundle bundle;
    auto instanz = bundle.instanz();
    ASSERT_NE (instanz, nullptr);
    instanz->enableAllBuses();
    instanz->prepareToPlay (48000.0, 512);
    const auto& liste = instanz->getParameters();
    // A fixed seed: a failing round comes back with the same values on the next run.
    juce::Random zufall (20270101);
    const auto zufallsWerte = [&] {
        std::vector<float> werte;
        for (int i = 0; i < eigeneParameter; ++i)
        {
            werte.push_back (zufall.nextFloat());
            liste[i]->setValue (werte.back());
        }
        // Without this block the values would still be in the host's cache and the state would be
        // saved with the old ones.
        einBlock (*instanz);
        return werte;
    };
    for (int runde = 0; runde < 10; ++runde)
    {
        const auto gespeichert = zufallsWerte();
        juce::MemoryBlock zustand;
        instanz->getStateInformation (zustand);
        // Different values, so that the load below has something to undo; their list is not
        // needed.
        zufallsWerte();
        instanz->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
        // No block and no message loop between loading and reading. The tolerance is wide, but a
        // stale value of a continuous parameter falls within 0.1 by chance only about one time in
        // five, so over ten rounds of the whole table it cannot pass.
        for (int i = 0; i < eigeneParameter; ++i)
            EXPECT_NEAR (liste[i]->getValue(), gehaltenerWert (i, gespeichert[(std::size_t) i]), 0.1f)
                << "round " << runde << ": " << parametertabelle::zeilen[(std::size_t) i].id;
    }
    instanz->releaseResources();
}

namespace
{
// The deepest level a saved state holds: the current one's or, in tracks mode, a track's.
int gespeicherteTiefe (const juce::XmlElement& xml)
{
    const auto* knoten = xml.getChildByName ("VORNA_PRESET");
    if (knoten == nullptr)
        return 0;
    // A missing attribute reads as 0. With 0 on the preset itself and tracks at 3 and 1, the
    // result is 3.
    int tiefe = knoten->getIntAttribute ("nummer");
    for (const auto* spur : knoten->getChildWithTagNameIterator ("SPUR"))
        tiefe = std::max (tiefe, spur->getIntAttribute ("nummer"));
    return tiefe;
}

// One note's first second through the instance, after every sound before it was ended.
juce::AudioBuffer<float> note (juce::AudioPluginInstance& instanz)
{
    const int kanaele = juce::jmax (instanz.getTotalNumInputChannels(), instanz.getTotalNumOutputChannels());
    juce::AudioBuffer<float> ganz (kanaele, 48000), puffer (kanaele, 500);
    // 100 blocks of 500 samples, a good second at 48 kHz, let earlier sound die away after the
    // all-sound-off. Rests of an earlier note would otherwise enter the recording, and the caller
    // repeats this while it waits.
    for (int b = 0; b < 100; ++b)
    {
        juce::MidiBuffer still;
        if (b == 0)
            still.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        puffer.clear();
        instanz.processBlock (puffer, still);
    }
    // 96 * 500 = 48000 samples fill the recording exactly; another block size has to divide that
    // length as well. 500 stays below the 512 the instances are prepared for.
    for (int b = 0; b < 96; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        puffer.clear();
        instanz.processBlock (puffer, midi);
        for (int k = 0; k < kanaele; ++k)
            ganz.copyFrom (k, b * 500, puffer, k, 0, 500);
    }
    juce::MidiBuffer aus;
    // The release runs in a block that is not recorded, so the note does not stay held for the
    // next call.
    aus.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    puffer.clear();
    instanz.processBlock (puffer, aus);
    return ganz;
}

// Normalised correlation of two equal-length buffers' first channels.
double aehnlichkeit (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Loudness drops out, shape remains: (1, 2) against (2, 4) gives 10 / sqrt (5 * 20) = 1, an
    // inverted copy gives -1. The second buffer must be at least as long as the first.
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        const double x = a.getSample (0, i), y = b.getSample (0, i);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Silence on either side counts as 0, no likeness, and avoids dividing by zero; two silent
    // instances therefore do not pass as equal.
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

class VST3HostGespielt : public testing::TestWithParam<bool>
{
};
} // namespace

// The built plug-in, three one-shots from the host state, EVOLVE pressed by the host to level 5
// (2 under a sanitizer) in tracks mode and without: the saved state brought into a fresh instance
// plays the same note and, saved again, is the same state.
TEST_P (VST3HostGespielt, GespeichertIstGespielt)
{
    const bool spuren = GetParam();
    // Declared before the bundle and so destroyed after it: the data root is still there while the
    // instances close.
    const ErsatzWurzel wurzel ("_vst3gespielt");
    Bundle bundle;
    auto erste = bundle.instanz();
    ASSERT_NE (erste, nullptr);
    erste->enableAllBuses();
    erste->prepareToPlay (48000.0, 512);

    juce::MemoryBlock grund;
    erste->getStateInformation (grund);
    auto xml = juce::AudioProcessor::getXmlFromBinary (eigenerBlock (grund).getData(), (int) eigenerBlock (grund).getSize());
    ASSERT_NE (xml, nullptr);
    // Looks for the nested node step by step, since getChildByName gives null when a child is
    // missing; the assert then covers both levels.
    auto* rekursion = xml->getChildByName ("VORNA_PRESET") != nullptr
                          ? xml->getChildByName ("VORNA_PRESET")->getChildByName ("Rekursion")
                          : nullptr;
    ASSERT_NE (rekursion, nullptr);
    rekursion->setAttribute ("spurenModus", spuren ? 1 : 0);
    testhilfe::TempOrdner ordner;
    // Three plainly different sounds of half a second each, so that a mix-up of the slots would be
    // heard in the note compared at the end.
    const juce::AudioBuffer<float> shots[] { testhilfe::tonMitRauschen (196.0, 24000, 3u),
                                             testhilfe::rauschen (5, 24000, 0.5f),
                                             testhilfe::sinus (330.0, 48000.0, 24000, 0.5f) };
    for (int i = 0; i < 3; ++i)
    {
        const auto shot = ordner.datei ("shot" + juce::String (i) + ".wav");
        ASSERT_TRUE (testhilfe::schreibeAudio (shot, shots[i], 48000.0));
        xml->setAttribute ("platz" + juce::String (i), shot.getFullPathName());
    }
    juce::MemoryBlock eigener;
    juce::AudioProcessor::copyXmlToBinary (*xml, eigener);
    const auto start = mitEigenemBlock (grund, eigener);
    erste->setStateInformation (start.getData(), static_cast<int> (start.getSize()));
    // Slot 2 is the last one filled above; once the saved state names it, the pressing can begin.
    ASSERT_TRUE (warteBis ([&] {
        einBlock (*erste);
        const auto z = zustandsXml (*erste);
        return z != nullptr && z->getStringAttribute ("platz2").isNotEmpty();
    }, 100000.0)) << "the one-shots of the state never reached the slots";

    // A press the plug-in could not take yet (no source, a pass still running) is made again
    // after a while without a new level.
    auto* evolve = parameterMitId (*erste, "tvn_evolve");
    ASSERT_NE (evolve, nullptr);
    // Level 2 under a sanitizer: an unoptimised build renders levels tens of times slower.
    const int zielTiefe = testhilfe::unterSanitizer ? 2 : 5;
    int tiefe = 0;
    double letzterSchritt = juce::Time::getMillisecondCounterHiRes() - 1.0e9;
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::warteGrenzeMs (60000.0);
    while (tiefe < zielTiefe && juce::Time::getMillisecondCounterHiRes() < ende)
    {
        // The clock restarts with a press and with a new level alike. As long as levels arrive
        // less than 20 s apart, no further press is made.
        if (juce::Time::getMillisecondCounterHiRes() - letzterSchritt > 20000.0)
        {
            letzterSchritt = juce::Time::getMillisecondCounterHiRes();
            // Each value is held for five blocks with the message loop running in between, so
            // press and release are both seen by the audio side and the message thread.
            for (const float wert : { 1.0f, 0.0f })
            {
                evolve->setValueNotifyingHost (wert);
                for (int b = 0; b < 5; ++b)
                {
                    einBlock (*erste);
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                }
            }
        }
        einBlock (*erste);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Only a deeper level counts as progress. In tracks mode the deepest track decides, so the
        // target is reached when one track gets there.
        if (const auto z = zustandsXml (*erste); z != nullptr && gespeicherteTiefe (*z) > tiefe)
        {
            tiefe = gespeicherteTiefe (*z);
            letzterSchritt = juce::Time::getMillisecondCounterHiRes();
        }
    }
    ASSERT_GE (tiefe, zielTiefe) << "level " << zielTiefe << " never reached the saved state";
    // The last level's pass or order may still be settling: saved once nothing changes for a while.
    juce::MemoryBlock zustand;
    std::unique_ptr<juce::XmlElement> erster;
    // Two states at least half a second apart must read the same before one is kept. The bytes for
    // the second instance and the XML to compare with are both taken here, before the note is
    // played, so playing cannot get into them.
    ASSERT_TRUE (warteBis ([&] {
        auto z = zustandsXml (*erste);
        for (int b = 0; b < 50; ++b)
        {
            einBlock (*erste);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        const auto danach = zustandsXml (*erste);
        if (z == nullptr || danach == nullptr || z->toString() != danach->toString())
            return false;
        erste->getStateInformation (zustand);
        erster = std::move (z);
        return true;
    }, 100000.0)) << "the first instance never came to rest";
    const auto klang = note (*erste);

    auto zweite = bundle.instanz();
    ASSERT_NE (zweite, nullptr);
    // Buses and rate are set up as for the first instance and before the state comes, so that both
    // play under the same conditions.
    zweite->enableAllBuses();
    zweite->prepareToPlay (48000.0, 512);
    zweite->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    std::unique_ptr<juce::XmlElement> wieder;
    // Whole XML texts are compared, attribute order included. The wait's result is kept and
    // checked below, where both texts can be printed.
    const bool gleich = warteBis ([&] {
        einBlock (*zweite);
        wieder = zustandsXml (*zweite);
        return wieder != nullptr && wieder->toString() == erster->toString();
    }, 100000.0);
    ASSERT_NE (wieder, nullptr);
    EXPECT_TRUE (gleich) << "saved again after the restore:\n" << wieder->toString() << "\nfirst:\n" << erster->toString();
    // Rules out that the first instance was silent, which the similarity alone would report merely
    // as a mismatch.
    EXPECT_GT (klang.getRMSLevel (0, 0, klang.getNumSamples()), 1.0e-3f) << "the first instance's note";
    // Its voices follow the restored sounds on the plug-in's own message thread.
    double aehnlich = 0.0;
    EXPECT_TRUE (warteBis ([&] {
        // Each try plays and records a full note anew, until the restored sounds are in place.
        aehnlich = aehnlichkeit (klang, note (*zweite));
        return aehnlich > 0.99;
    }, 100000.0)) << "the note the restored instance plays, similarity " << aehnlich;
    erste->releaseResources();
    zweite->releaseResources();
}

// The names end up in the test's full name, as in
// Modi/VST3HostGespielt.GespeichertIstGespielt/Spuren, where a filter can pick one mode.
INSTANTIATE_TEST_SUITE_P (Modi, VST3HostGespielt, testing::Values (true, false),
                          [] (const testing::TestParamInfo<bool>& i) { return i.param ? "Spuren" : "OhneSpuren"; });

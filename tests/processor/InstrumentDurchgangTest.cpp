// SPDX-License-Identifier: GPL-3.0-or-later
// The whole instrument without an editor: a one-shot in, EVOLVE to the first level, a note heard
// through the chain, the sound saved as a preset and through the host state, and both brought
// back into fresh instances that play the same level.
#include "KlangAufbau.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/ErsatzWurzel.h"
#include "support/Messung.h"
#include "support/Zeitgrenze.h"

namespace
{
using testhilfe::KlangAufbau;
using testhilfe::laufeNachrichten;

void block (TesselAudioProcessor& p, juce::AudioBuffer<float>& puffer, juce::MidiBuffer& midi)
{
    puffer.clear();
    p.processBlock (puffer, midi);
    midi.clear();
}

// The instrument runs (blocks and messages) until the event comes.
testing::AssertionResult warteBis (TesselAudioProcessor& p, const char* was, const std::function<bool()>& bedingung,
                                   double ruhigMs = 120000.0)
{
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    return testhilfe::warteAuf (was, bedingung, [&] {
        block (p, puffer, midi);
        laufeNachrichten (10);
    }, testhilfe::warteGrenzeMs (ruhigMs));
}

float noteSpitze (TesselAudioProcessor& p)
{
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    float spitze = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        block (p, puffer, midi);
        spitze = std::max (spitze, testhilfe::spitze (puffer));
    }
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    block (p, puffer, midi);
    return spitze;
}

std::uint32_t pruefwert (const tvn::Klang& k) { return k != nullptr ? kvo::audioPruefwert (*k) : 0u; }
} // namespace

TEST (InstrumentDurchgang, OneShotEvolveNotePresetUndHostZustand)
{
    const ErsatzWurzel wurzel ("_durchgang");
    KlangAufbau a;
    const auto shot = a.datei ("shot.wav", 0.5f, 220.0, 48000);
    a.laden (0, shot);
    auto& p = *a.p;

    // EVOLVE through its parameter: press, release, and the first level arrives in voice slot 0.
    ASSERT_TRUE (warteBis (p, "the dive's source and rate", [&] { return p.tauchgang().bereit(); }));
    for (const float evolve : { 1.0f, 0.0f })
    {
        a.setze (pid::tvnEvolve, evolve);
        // The audio side sees the edge in its next block; the message thread takes it.
        juce::AudioBuffer<float> puffer (2, 512);
        juce::MidiBuffer midi;
        block (p, puffer, midi);
        ASSERT_TRUE (warteBis (p, "the message thread's EVOLVE step", [&] { return p.schrittWort().load() == -1; }));
    }
    ASSERT_TRUE (warteBis (p, "level 1 in voice slot 0", [&] { return a.name (0).startsWith ("Level 1"); })) << a.name (0);
    const auto level = pruefwert (p.tauchgang().aktuellerKlang());
    ASSERT_NE (level, 0u);
    EXPECT_GT (noteSpitze (p), 0.01f);

    // Out as a preset, and as the host state.
    const auto datei = p.presetOrdner().nutzer.getChildFile ("Pads/DURCHGANG.vorna");
    kvo::preset::Meta meta;
    meta.name = "DURCHGANG";
    const auto gespeichert = p.presetVerwaltung().presetSpeichern (datei, meta, false);
    ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;
    EXPECT_FALSE (p.presetVerwaltung().istPresetVeraendert());
    juce::MemoryBlock zustand;
    p.getStateInformation (zustand);

    // A fresh instance from the host state: same slot file, same preset, the level plays.
    {
        KlangAufbau b;
        b.p->setStateInformation (zustand.getData(), (int) zustand.getSize());
        EXPECT_TRUE (b.p->zustandsMeldung().isEmpty()) << b.p->zustandsMeldung();
        EXPECT_EQ (b.p->oneShots().anzeige()->plaetze[0].pfad, shot.getFullPathName());
        EXPECT_EQ (b.p->presetVerwaltung().presetDatei(), datei.getFullPathName());
        ASSERT_TRUE (warteBis (*b.p, "the level in voice slot 0", [&] { return pruefwert (b.p->klangUebergabe().platz0Klang()) == level; }, 30000.0));
        EXPECT_GT (noteSpitze (*b.p), 0.01f);
    }

    // A fresh instance from the preset file: the same.
    {
        KlangAufbau c;
        const auto geladen = c.p->presetVerwaltung().presetLaden (datei);
        ASSERT_TRUE (geladen.ok) << geladen.fehler;
        EXPECT_EQ (geladen.oneShotsGeladen, 1);
        EXPECT_EQ (c.p->oneShots().anzeige()->plaetze[0].pfad, shot.getFullPathName());
        ASSERT_TRUE (warteBis (*c.p, "the level in voice slot 0", [&] { return pruefwert (c.p->klangUebergabe().platz0Klang()) == level; }, 30000.0));
        EXPECT_GT (noteSpitze (*c.p), 0.01f);
    }
}

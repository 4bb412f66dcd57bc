// A scripted session whose host states and preset files are written to a folder, for comparing
// two builds byte for byte (VORNA_ABDRUCK_ORDNER names the folder; it is emptied first). Not part
// of the test suite: run it on both builds and compare the folders.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "../processor/EvolveHilfe.h"

#include "support/Testsignale.h"

#include <cmath>
#include <cstdlib>

namespace
{
using testhilfe::KlangAufbau;
using testhilfe::laufeNachrichten;
using namespace evolvehilfe;

constexpr double rate = 48000.0;

// Drives the processor until its depth is at least ziel and it is quiet again. A failed ASSERT in
// here returns from this helper only: the test counts as failed, but the caller carries on with
// its next line.
void evolveBis (KlangAufbau& a, int ziel)
{
    auto& p = *a.p;
    const auto ende = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    // Depth alone does not end the loop: with ziel 3, a depth of 3 that is not yet quiet keeps it
    // running. The deadline of 120000 ms bounds a session that never settles, and the checks after
    // the loop then report it.
    while ((tiefe (p) < ziel || ! ruhig (p)) && juce::Time::getMillisecondCounterHiRes() < ende)
    {
        // Pressed only while quiet, so no new step is requested during a running one; the block
        // and the message loop are still served in every pass.
        if (ruhig (p))
            evolveDruecken (a);
        block (p);
        laufeNachrichten (10);
    }
    ASSERT_GE (tiefe (p), ziel);
    ASSERT_TRUE (ruhig (p));
}

void zustandSchreiben (TesselAudioProcessor& p, const juce::File& datei)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    ASSERT_TRUE (datei.replaceWithData (block.getData(), block.getSize()));
}

// The same state into a fresh instance, saved again once its sounds are in place.
void zurueckUndWieder (const juce::MemoryBlock& zustand, const juce::File& datei)
{
    KlangAufbau b;
    b.p->setStateInformation (zustand.getData(), (int) zustand.getSize());
    // The condition never holds, so the wait ends only at its limit, and its result is not needed.
    warteBis (*b.p, [&] { return false; }, 3000.0);
    zustandSchreiben (*b.p, datei);
}
} // namespace

TEST (Abdruck, SitzungSchreibtZustaendeUndPresets)
{
    const char* ziel = std::getenv ("VORNA_ABDRUCK_ORDNER");
    ASSERT_NE (ziel, nullptr) << "VORNA_ABDRUCK_ORDNER names the output folder";
    const juce::File aus (ziel);
    // Runs only after the null check above, which leaves the test when the variable is unset.
    // Without the emptying, files of an earlier run could turn up in the comparison.
    aus.deleteRecursively();
    ASSERT_TRUE (aus.createDirectory());
    // Fixed places, so the paths written into states are the same in both builds.
    const auto wurzel = aus.getChildFile ("wurzel"), shots = aus.getChildFile ("shots");
    wurzel.createDirectory();
    shots.createDirectory();
    ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
    ::setenv (kvo::preset::registryDateiVariable, wurzel.getChildFile ("fehlt.reg").getFullPathName().toRawUTF8(), 1);

    // The prefix art keeps the results of both passes apart, as in spuren_zustand.bin and
    // ohne_zustand.bin. The shot files keep their names and are written again with the same
    // signals in the second pass.
    for (const bool spuren : { true, false })
    {
        const juce::String art = spuren ? "spuren" : "ohne";
        KlangAufbau a;
        auto& p = *a.p;
        p.spurenModusSetzen (spuren);
        p.tauchgang().setzeSpurenModus (spuren);
        const std::array<juce::AudioBuffer<float>, 3> klaenge { testhilfe::sinus (196.0, rate, 24000, 0.6f),
                                                                  testhilfe::rauschen (7, 24000, 0.4f),
                                                                  testhilfe::sinus (330.0, rate, 24000, 0.5f) };
        for (int i = 0; i < 3; ++i)
        {
            const auto datei = shots.getChildFile ("shot" + juce::String (i) + ".wav");
            ASSERT_TRUE (testhilfe::schreibeAudio (datei, klaenge[(std::size_t) i], rate));
            juce::String fehler;
            ASSERT_TRUE (p.klangUebergabe().platzLaden (datei, fehler, i)) << fehler;
        }
        a.setze (pid::tvnVornaModus, 2.0f);
        a.setze (pid::fxHall, 0.4f);
        a.setze (pid::mixTief, 3.0f);
        ASSERT_TRUE (warteBis (p, [&] { return p.tauchgang().bereit(); }, 20000.0));
        // Comes after the wait for bereit and before the track edits below, so these apply to the
        // evolved sounds.
        evolveBis (a, 3);

        TesselAudioProcessor::SpurEinstellung e;
        e.pan = 0.25f;
        e.laut = -3.0f;
        e.okt = 1;
        p.spuren().spurEinstellen (1, e);
        p.spuren().gainSetzen (2.0f);
        warteBis (p, [&] { return false; }, 500.0);

        zustandSchreiben (p, aus.getChildFile (art + "_zustand.bin"));
        // Taken again into memory as the input for the fresh instance, whose own save goes to a
        // separate file.
        juce::MemoryBlock zustand;
        p.getStateInformation (zustand);

        const auto preset = p.presetOrdner().nutzer.getChildFile ("Abdruck/ABDRUCK_" + art + ".vorna");
        kvo::preset::Meta meta;
        meta.name = "ABDRUCK " + art;
        const auto gespeichert = p.presetVerwaltung().presetSpeichern (preset, meta, false);
        ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;
        ASSERT_TRUE (preset.copyFileTo (aus.getChildFile (art + "_preset.vorna")));

        zurueckUndWieder (zustand, aus.getChildFile (art + "_zustand_wieder.bin"));

        // Another fresh instance, so its state comes from the preset file and not from settings
        // left in a.
        KlangAufbau c;
        const auto geladen = c.p->presetVerwaltung().presetLaden (preset);
        ASSERT_TRUE (geladen.ok) << geladen.fehler;
        warteBis (*c.p, [&] { return false; }, 3000.0);
        zustandSchreiben (*c.p, aus.getChildFile (art + "_preset_zustand.bin"));
    }
}

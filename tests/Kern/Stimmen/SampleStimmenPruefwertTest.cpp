// Pins the exact output bits of the sampler voices in busy scenes, so that work on the render
// path can show it leaves the sound untouched.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Befehlspfade.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/StimmenPruefstand.h"
#include "support/Abweichung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using testhilfe::StimmenPruefstand;
using testhilfe::tonMitRauschen;

namespace
{
// Renders fixed performances with the sampler voices and compares a checksum of the output with
// stored numbers. One half plays a generated score through StimmenPruefstand, the other loads
// SampleStimmen directly until voices and fade pool are full. Signals use fixed seeds and events
// follow from the round counter, so a run repeats exactly, and changing a setting, an event or
// their order changes the sound that the numbers stand for. The scenes run on each instruction
// path against the same numbers, which ties the paths to one another as well.
constexpr double rate = 48000.0;

struct Szene
{
    const char* name;
    bool rueckwaerts;
    bool schleife;
    float zufall;
    float releaseMs;
    float startAnteil, endeAnteil;
    // Also shapes the score: events happen once per round, and their offsets are taken modulo this
    // size. Scenes with different block sizes therefore play different music, and their checksums
    // cannot be compared.
    int blockGroesse;
    std::uint32_t erwartet;
};

// Starts from a fresh rig on each call, so no voice or controller state carries over from the
// previous scene or path. It loads sounds and settings, plays three seconds in rounds of one
// block, collects the blocks and returns the checksum of the whole.
std::uint32_t spiele (const Szene& sz)
{
    StimmenPruefstand p;
    const auto haupt = tonMitRauschen (220.0, 48000, 3);
    p.ladeKlang (0, haupt, rate);
    // The three sounds have source rates of 48000, 44100 and 96000, so voices step through them at
    // different speeds.
    p.ladeKlang (1, testhilfe::rauschen (7, 24000), 44100.0);
    p.ladeKlang (2, tonMitRauschen (330.0, 30000, 5), 96000.0);
    const auto s1 = tonMitRauschen (440.0, 40000, 11), s2 = tonMitRauschen (550.0, 20000, 13);
    p.stimmen.setBlendSpuren (kvo::baueBlendSpuren ({ &s1, &haupt, &s2, nullptr, &s1 }, rate, { 10.0f, 0, 5.0f, 0, 20.0f }));
    p.stimmen.setSliceSatz (kvo::baueSliceSatz (48000));
    auto& s = p.stimmen;
    s.blendZufallMaske = 5;
    s.rueckwaerts = sz.rueckwaerts;
    s.schleife = sz.schleife;
    s.zufall = sz.zufall;
    s.startAnteil = sz.startAnteil;
    s.endeAnteil = sz.endeAnteil;
    s.mehrfach = true;
    s.slotAnzahl = 2;
    s.rundlauf = true;
    s.attackMs = 8.0f;
    s.decayMs = 40.0f;
    s.sustain = 0.6f;
    s.releaseMs = sz.releaseMs;
    s.jeTaste = true;
    s.slots[1].pan = -0.4f;
    s.slots[2].pan = 0.7f;
    s.slots[2].oktave = -1;
    p.gleiten = 0.3f;

    juce::AudioBuffer<float> alles (2, 3 * 48000);
    alles.clear();
    const int bl = sz.blockGroesse;
    // The length need not be a multiple of the block size, so the last block is cut: at 512 the
    // final round renders 128 samples.
    for (int runde = 0, pos = 0; pos < alles.getNumSamples(); ++runde, pos += bl)
    {
        // A new note most blocks, some chords, releases, wheel and bend, slices and blend moves.
        if (runde % 3 != 2)
            p.noteAn (36 + (runde * 7) % 48, 0.3f + 0.07f * static_cast<float> (runde % 10), (runde * 37) % bl);
        if (runde % 11 == 0)
        {
            p.noteAn (60, 0.9f, 5);
            p.noteAn (64, 0.8f, 5);
            p.noteAn (67, 0.7f, 5);
        }
        // Uses the pitch formula of the round before, so round 5 releases the 64 struck in round
        // 4. Round 9 looks back to round 8, which struck no generated note, so such releases can
        // find nothing to end.
        if (runde % 4 == 1)
            p.noteAus (36 + ((runde - 1) * 7) % 48, (runde * 53) % bl);
        if (runde % 13 == 6)
            p.noteAus (64, 20);
        if (runde % 9 == 4)
            p.controller (1, (runde * 17) % 128, 3);
        if (runde % 7 == 3)
            p.biegen ((runde * 1031) % 16384, 30);
        // Controller 123 is the MIDI message All Notes Off. Three seconds have more than 200
        // rounds only with blocks below 720 samples, so the scene with blocks of 1000, at 144
        // rounds, never gets here.
        if (runde == 200)
            p.controller (123, 0, 100);
        // Slices are on in rounds 20 to 39 of each 60. The second switch flips every ten rounds,
        // so that stretch covers both of its settings.
        s.slicesAn = (runde / 20) % 3 == 1;
        s.slicesNachNote = (runde / 10) % 2 == 1;
        // The first two weights cross over and sum to 1. With the 0.2 beside them the total is
        // above 1, so the normalising of the blend levels is exercised throughout.
        const float w = 0.5f + 0.5f * static_cast<float> (std::sin (runde * 0.05));
        s.blendGewichte = { w, 1.0f - w, 0.2f, 0.0f, runde % 40 < 20 ? 0.6f : 0.0f };
        const int n = std::min (bl, alles.getNumSamples() - pos);
        const auto b = p.block (n);
        for (int k = 0; k < 2; ++k)
            alles.copyFrom (k, pos, b, k, 0, n);
    }
    testhilfe::mitReferenz (std::string ("stimmen_") + sz.name, alles);
    return kvo::audioPruefwert (alles);
}
} // namespace

TEST (SampleStimmenPruefwert, BelebteSzenenBleibenBitgleich)
{
    const Szene szenen[] = {
        { "vorwaerts mit Schleife", false, true, 0.9f, 120.0f, 0.0f, 1.0f, 512, 2802137851u },
        { "rueckwaerts beschnitten", true, false, 0.5f, 10.0f, 0.2f, 0.8f, 480, 1875064020u },
        { "ruhig mit Schleife", false, true, 0.0f, 300.0f, 0.1f, 0.9f, 256, 1879424552u },
        { "rueckwaerts mit Schleife", true, true, 0.7f, 60.0f, 0.0f, 1.0f, 1000, 762313930u },
        // odd and tiny blocks: render calls that end mid-pair and mid-lane
        { "kleine Bloecke mit Schleife", false, true, 0.3f, 15.0f, 0.0f, 1.0f, 37, 4202901663u },
        { "rueckwaerts ungerade Bloecke", true, true, 0.2f, 25.0f, 0.05f, 0.95f, 333, 2738963157u },
    };
    testhilfe::aufJedemBefehlspfad ([&] {
        for (const auto& sz : szenen)
            EXPECT_EQ (spiele (sz), sz.erwartet) << sz.name;
    });
}

// The full-load scene: 32 playing voices and 64 long fades, loop and vibrato, blend tracks on.
// Without the side-by-side copies in the records the voices read the channels apart: same bits.
static std::uint32_t volllast (int kanaele, bool nebeneinander)
{
    kvo::SampleStimmen s;
    s.bereite (rate);
    // 3 ms are 144 samples at this rate, and the crossfade below is 960.
    s.kantenSamples = static_cast<int> (0.003 * rate);
    s.ueberblendSamples = static_cast<float> (0.02 * rate);
    s.schleife = true;
    // Target and current value are set alike, so the vibrato starts at full depth instead of
    // gliding there.
    s.vibratoZiel = 30.0;
    s.vibratoJetzt = 30.0;
    const auto haupt = tonMitRauschen (220.0, 96000, 1);
    // The builder returns constant data, so it is copied into an object that can still be changed.
    // The copies must be cleared before the data is handed to the voices.
    auto klang = std::make_shared<kvo::SampleDaten> (*kvo::macheSampleDaten (haupt, rate, "Bank", {}, 1.0f));
    const auto a = tonMitRauschen (330.0, 96000, 2), b = tonMitRauschen (440.0, 96000, 4);
    auto spuren = std::make_shared<kvo::BlendSpuren> (
        *kvo::baueBlendSpuren ({ &a, &b, &a, &b, &a }, rate, { 0.0f, 5.0f, 10.0f, 15.0f, 20.0f }));
    if (! nebeneinander)
    {
        klang->paare.clear();
        for (auto& p : spuren->paare)
            p.clear();
    }
    s.setSampleDaten (0, klang);
    s.setBlendSpuren (spuren);
    s.blendGewichte.fill (0.3f);
    s.berechneBlendPegel();
    // A fixed slot raises the limit from 16 voices to 32; without it the later strikes would steal
    // earlier ones.
    s.festerSlot = 0;
    for (int n = 0; n < 32; ++n)
        s.noteAn (48 + n, 0.8f, -1, 0.0);
    s.festerSlot = -1;
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    // This block lets the struck voices sound before they are copied into fades. Its output is not
    // part of the checksum.
    s.rendere (block, 0, 512);
    // 64 calls fill the whole pool, each voice going in twice. 1500 ms are 72000 samples of the
    // 96000 rendered, so the result covers the full load and the stretch after the fades have
    // ended.
    for (int i = 0; i < 64; ++i)
        s.zumAusblenden (s.stimmen[(size_t) (i % 32)], 1500.0);
    juce::AudioBuffer<float> alles (kanaele, 2 * 48000);
    alles.clear();
    for (int pos = 0; pos < alles.getNumSamples(); pos += 512)
    {
        // Must be a multiple of 512, here 48 blocks, or the condition would never be met and the
        // weights would stay as they were.
        if (pos == 24576)
            s.blendGewichte = { 0.0f, 0.8f, 0.0f, 0.1f, 0.0f };
        s.rendere (alles, pos, std::min (512, alles.getNumSamples() - pos));
    }
    testhilfe::mitReferenz ("stimmen_volllast_" + std::to_string (kanaele) + (nebeneinander ? "_paare" : ""), alles);
    return kvo::audioPruefwert (alles);
}

// Into outputs of one to four channels, with and without the side-by-side copies, on the SSE2
// and the AVX path.
TEST (SampleStimmenPruefwert, VolllastBleibtBitgleich)
{
    // One number per channel count, used with and without the side-by-side copies, so both ways of
    // reading have to agree to the bit.
    const std::uint32_t erwartet[] = { 1814636775u, 742436381u, 2035236600u, 4110706111u };
    testhilfe::aufJedemBefehlspfad ([&] {
        for (int kanaele = 1; kanaele <= 4; ++kanaele)
            for (const bool nebeneinander : { true, false })
                EXPECT_EQ (volllast (kanaele, nebeneinander), erwartet[kanaele - 1])
                    << kanaele << " channels, side by side " << nebeneinander;
    });
}

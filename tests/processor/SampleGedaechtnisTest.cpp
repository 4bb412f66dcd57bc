// Tuning and voice records remembered by content: a sound of the same length, rate and name but
// other samples never gets the record or the correction of the one before.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"

#include "Kern/Stimmen/SampleBau.h"

#include <cmath>

namespace
{
using testhilfe::KlangAufbau;

juce::AudioBuffer<float> verstimmt (double cent, float pegel = 0.4f)
{
    return testhilfe::sinus (440.0 * std::pow (2.0, cent / 1200.0), 48000.0, 48000, pegel);
}

void spielt (TesselAudioProcessor& p, const juce::AudioBuffer<float>& klang)
{
    auto& s = p.tauchgang().spuren[0];
    s.aktiv = true;
    // Id, number, tempo and rate are the same on each call. Nothing but the content tells one
    // sound from the next.
    s.level.id = 100;
    s.level.nr = 20;
    s.level.bpm = 0.0;
    s.level.rate = 48000.0;
    s.level.klang = std::make_shared<const juce::AudioBuffer<float>> (klang);
    // The other four tracks are switched off, so track 0 alone supplies a sound.
    for (std::size_t i = 1; i < 5; ++i)
        p.tauchgang().spuren[i].aktiv = false;
}

void erwarteGleich (const kvo::SampleDaten& ist, const kvo::SampleDaten& soll)
{
    EXPECT_EQ (ist.name, soll.name);
    EXPECT_EQ (ist.pfad, soll.pfad);
    EXPECT_EQ (ist.anfang, soll.anfang);
    EXPECT_EQ (ist.ende, soll.ende);
    EXPECT_EQ (ist.pegel, soll.pegel);
    EXPECT_EQ (ist.paare, soll.paare);
    // Fatal, because the memcmp below reads the same number of samples from both buffers and would
    // run past the shorter one.
    ASSERT_EQ (ist.puffer.getNumSamples(), soll.puffer.getNumSamples());
    ASSERT_EQ (ist.puffer.getNumChannels(), soll.puffer.getNumChannels());
    for (int c = 0; c < ist.puffer.getNumChannels(); ++c)
        EXPECT_EQ (0, std::memcmp (ist.puffer.getReadPointer (c), soll.puffer.getReadPointer (c),
                                   sizeof (float) * (size_t) ist.puffer.getNumSamples()));
}

TEST (ZonenVorrat, StimmkorrekturJeInhalt)
{
    KlangAufbau a;
    a.setze (pid::smpMulti, 1.0f);
    // 40 and 0 come up again after other sounds, so a record found again must still belong to its
    // own content. The correction runs against the detuning: 40 cents sharp gives -40.
    const struct
    {
        double cent;
        float korrektur;
    } folge[] { { 40.0, -40.0f }, { 0.0, 0.0f }, { -45.0, 45.0f }, { 40.0, -40.0f }, { 0.0, 0.0f } };
    for (const auto& f : folge)
    {
        SCOPED_TRACE (f.cent);
        spielt (*a.p, verstimmt (f.cent));
        a.p->zonen().zonenNeuBauen();
        // Track 0 plays in slot 1.
        EXPECT_NEAR (a.p->stimmen().slots[1].cent.load(), f.korrektur, 1.0f);
    }
}

TEST (ZonenVorrat, StimmdatenJeInhaltUndEinstellung)
{
    KlangAufbau a;
    const auto laut = verstimmt (0.0, 0.4f);
    auto anders = laut;
    anders.setSample (1, 24000, anders.getSample (1, 24000) * 0.5f);
    // Neighbouring rows vary buffer, slot, gain and name in turn. The last row repeats the first
    // after slot 1 has held another sound.
    const struct
    {
        int slot;
        const juce::AudioBuffer<float>* klang;
        float verstaerkung;
        const char* name;
    } folge[] {
        { 1, &laut, 1.0f, "a" },   { 1, &anders, 1.0f, "a" }, { 2, &laut, 1.0f, "a" }, { 2, &laut, 0.5f, "a" },
        { 3, &laut, 0.5f, "b" },   { 3, &laut, 1.0f, "a" },   { 1, &laut, 1.0f, "a" },
    };
    for (const auto& f : folge)
    {
        SCOPED_TRACE (juce::String (f.slot) + " " + f.name + " " + juce::String (f.verstaerkung));
        a.p->sampleGedaechtnis().sampleDatenBauen (f.slot, *f.klang, 48000.0, f.name, "pfad", f.verstaerkung);
        const auto ist = a.p->stimmen().klangIn (f.slot);
        // Built directly, without the memory, as the reference for whatever the memory returns.
        const auto soll = kvo::macheSampleDaten (*f.klang, 48000.0, f.name, "pfad", f.verstaerkung);
        ASSERT_NE (ist, nullptr);
        erwarteGleich (*ist, *soll);
    }
}
} // namespace

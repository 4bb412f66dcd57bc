// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Teilmischung.h"
#include "dive/Tauchstand.h"

#include <gtest/gtest.h>

using namespace tauchstand;

namespace
{
// Every sample of every channel, channel after channel.
std::vector<float> werte (const juce::AudioBuffer<float>& b)
{
    std::vector<float> v;
    for (int k = 0; k < b.getNumChannels(); ++k)
        for (int i = 0; i < b.getNumSamples(); ++i)
            v.push_back (b.getSample (k, i));
    return v;
}
} // namespace

TEST (Teilmischung, MaskeUndStummeTeile)
{
    struct Fall
    {
        const char* was;
        // A set bit i leaves part i out of the mix.
        std::uint8_t maske;
        int stummerTeil;
        float summe;
    };
    // Part i holds 2^i, so each sum names the parts in it. Mask 0b101 drops parts 0 and 2 and
    // leaves 2 + 8 = 10; mask 0b001 with part 3 muted leaves 2 + 4 = 6. Bits above the four parts
    // change nothing.
    const Fall faelle[] = {
        { "Maske 0b101: Teile 1 und 3", 0b101, -1, 2.0f + 8.0f },
        { "Maske 0: alle", 0, -1, 1.0f + 2.0f + 4.0f + 8.0f },
        { "stummer Teil bleibt bei Maske 0 draussen", 0, 2, 1.0f + 2.0f + 8.0f },
        { "stumm und maskiert", 0b001, 3, 2.0f + 4.0f },
        { "Bits ueber den Teilen", 0b1111'0000, -1, 15.0f },
    };
    for (const auto& f : faelle)
    {
        auto e = ebeneMitTeilen (4);
        if (f.stummerTeil >= 0)
            e->plan.kopien[static_cast<std::size_t> (f.stummerTeil)].stumm = true;
        const auto m = tvn::mischeTeile (*e, f.maske);
        EXPECT_EQ (m.getNumChannels(), 1) << f.was;
        EXPECT_EQ (werte (m), std::vector<float> (8, f.summe)) << f.was;
    }
}

TEST (Teilmischung, KurzeBreiteUndGeleerteTeile)
{
    // No parts yet: the mixed sound alone sets the size of the result, 2 channels of 4 samples.
    auto e = ebeneMitTeilen (0, 4, 2);
    juce::AudioBuffer<float> kurz (1, 2);
    kurz.setSample (0, 0, 1.0f);
    kurz.setSample (0, 1, 1.0f);
    juce::AudioBuffer<float> breit (3, 6);
    breit.clear();
    for (int k = 0; k < 3; ++k)
        juce::FloatVectorOperations::fill (breit.getWritePointer (k), static_cast<float> (10 * (k + 1)), 6);
    juce::AudioBuffer<float> geleert (2, 4);
    geleert.clear();
    // Writing through getReadPointer keeps the clear flag, which getWritePointer would drop. The
    // 1000 must therefore not appear in the sum.
    const_cast<float*> (geleert.getReadPointer (0))[0] = 1000.0f; // behind the clear flag: still clear
    e->teile = { kurz, breit, geleert, juce::AudioBuffer<float> {} };
    e->plan.kopien.resize (1); // parts without a recipe are never switched off

    const auto m = tvn::mischeTeile (*e, 0);
    ASSERT_EQ (m.getNumChannels(), 2);
    ASSERT_EQ (m.getNumSamples(), 4);
    // The mono part reaches both channels but only the first two samples: 1 + 10 = 11 and 1 + 20 =
    // 21, then 10 and 20 alone. The wide part's third channel and its samples past the fourth are
    // cut off.
    EXPECT_EQ (werte (m), (std::vector<float> { 11, 11, 10, 10, 21, 21, 20, 20 }));

    // A layer without mixed channels still mixes into one channel.
    auto ohne = ebeneMitTeilen (2, 0, 1);
    ohne->klang = juce::AudioBuffer<float> {};
    EXPECT_EQ (tvn::mischeTeile (*ohne, 0).getNumChannels(), 1);
    EXPECT_EQ (tvn::mischeTeile (*ohne, 0).getNumSamples(), 0);
}

TEST (Teilmischung, MischeKopie)
{
    const std::shared_ptr<const FertigeEbene> leer;
    EXPECT_EQ (tvn::mischeKopie (leer, 0b1), nullptr);
    const std::shared_ptr<const FertigeEbene> ohneTeile = std::make_shared<FertigeEbene>();
    // With no parts to mix, the same layer comes back even though the mask is not 0.
    EXPECT_EQ (tvn::mischeKopie (ohneTeile, 0b1), ohneTeile);

    auto e = ebeneMitTeilen (4);
    e->eltern = { 0, 2 };
    const std::shared_ptr<const FertigeEbene> ebene = e;
    // Mask 0 returns the shared layer itself, without a copy.
    EXPECT_EQ (tvn::mischeKopie (ebene, 0), ebene);

    struct Fall
    {
        const char* was;
        std::uint8_t maske;
        std::vector<std::int32_t> eltern;
    };
    // Masked parents drop out of { 0, 2 }: mask 0b0001 leaves { 2 }. Mask 0b0101 removes both, so
    // the unmasked parts 1 and 3 take their place; with everything masked the list stays empty.
    const Fall faelle[] = {
        { "ein Elternteil bleibt", 0b0001, { 2 } },
        { "alle Eltern maskiert: jeder freie Teil", 0b0101, { 1, 3 } },
        { "alles maskiert", 0b1111, {} },
    };
    for (const auto& f : faelle)
    {
        const auto kopie = tvn::mischeKopie (ebene, f.maske);
        ASSERT_NE (kopie, ebene) << f.was;
        EXPECT_EQ (kopie->eltern, f.eltern) << f.was;
        EXPECT_EQ (werte (kopie->klang), werte (tvn::mischeTeile (*ebene, f.maske))) << f.was;
        // Masked parts stay in the copy, so part indices keep their meaning; only the mix and the
        // parents change.
        EXPECT_EQ (kopie->teile.size(), 4u) << f.was;
    }
    // The layer is shared, so no call may have altered its parent list.
    EXPECT_EQ (ebene->eltern, (std::vector<std::int32_t> { 0, 2 }));

    // Without a parent list every unmasked part becomes a parent.
    e->eltern.clear();
    // ebene points to the same object as e, so it sees the cleared list.
    EXPECT_EQ (tvn::mischeKopie (ebene, 0b1000)->eltern, (std::vector<std::int32_t> { 0, 1, 2 }));
}

// Content keys and what is remembered by them: any change of a buffer is a new key.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/InhaltsSchluessel.h"
#include "support/Testsignale.h"

#include <cstring>
#include <functional>

namespace
{
using kvo::inhaltsSchluessel;

void kippeBit (juce::AudioBuffer<float>& b, int kanal, int i)
{
    float x = b.getSample (kanal, i);
    std::uint32_t w;
    std::memcpy (&w, &x, sizeof w);
    w ^= 1u;
    std::memcpy (&x, &w, sizeof w);
    b.setSample (kanal, i, x);
}

TEST (InhaltsSchluessel, JedeAenderungGibtEinenAnderenSchluessel)
{
    // An odd length, so the tail after the last full block counts too.
    const auto basis = testhilfe::rauschen (7, 1001, 0.5f, 2);
    const auto schluessel = inhaltsSchluessel (basis);
    EXPECT_EQ (inhaltsSchluessel (juce::AudioBuffer<float> (basis)), schluessel) << "a copy is the same content";

    const struct
    {
        const char* was;
        std::function<void (juce::AudioBuffer<float>&)> aendern;
    } faelle[] {
        { "lowest bit of the first sample", [] (auto& b) { kippeBit (b, 0, 0); } },
        { "lowest bit of the last sample, second channel", [] (auto& b) { kippeBit (b, 1, 1000); } },
        { "a sample in the tail", [] (auto& b) { kippeBit (b, 0, 999); } },
        { "channels swapped",
          [] (auto& b) {
              juce::AudioBuffer<float> k (b);
              b.copyFrom (0, 0, k, 1, 0, k.getNumSamples());
              b.copyFrom (1, 0, k, 0, 0, k.getNumSamples());
          } },
        { "one frame shorter", [] (auto& b) { b.setSize (2, 1000, true); } },
        { "first channel only", [] (auto& b) { b.setSize (1, 1001, true); } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        auto b = basis;
        f.aendern (b);
        EXPECT_NE (inhaltsSchluessel (b), schluessel);
    }

    // Bits, not values: a negative zero is another sound to the checksum as well.
    auto null = basis;
    null.setSample (1, 500, 0.0f);
    auto minusNull = null;
    minusNull.setSample (1, 500, -0.0f);
    EXPECT_NE (inhaltsSchluessel (minusNull), inhaltsSchluessel (null));
}

TEST (InhaltsSchluessel, GemerkterPruefwertFolgtDemInhalt)
{
    auto b = testhilfe::rauschen (3, 4800);
    EXPECT_EQ (kvo::gemerkterAudioPruefwert (b), kvo::audioPruefwert (b));
    // The same buffer object changed in place is new content.
    kippeBit (b, 1, 17);
    EXPECT_EQ (kvo::gemerkterAudioPruefwert (b), kvo::audioPruefwert (b));
}

TEST (Merkliste, VerdraengtDasAmLaengstenUngenutzte)
{
    kvo::Merkliste<int, int> liste (2);
    liste.merke (1, 10);
    liste.merke (2, 20);
    ASSERT_TRUE (liste.finde (1).has_value()); // 1 is now the most recent
    liste.merke (3, 30);
    EXPECT_FALSE (liste.finde (2).has_value());
    EXPECT_EQ (liste.finde (1).value_or (0), 10);

    // Weights: the oldest go until the sum fits; the newest stays even when it alone is too big.
    const auto gewicht = [] (int w) { return (long long) w; };
    liste.merke (4, 40, gewicht, 45);
    EXPECT_EQ (liste.finde (4).value_or (0), 40);
    EXPECT_FALSE (liste.finde (1).has_value());
    liste.merke (5, 99, gewicht, 45);
    EXPECT_EQ (liste.finde (5).value_or (0), 99);
    EXPECT_FALSE (liste.finde (4).has_value());

    // Forgetting reaches every list at its next use, and what comes after is kept again.
    kvo::alleMerklistenVergessen();
    EXPECT_FALSE (liste.finde (5).has_value());
    liste.merke (6, 60);
    EXPECT_EQ (liste.finde (6).value_or (0), 60);

    // Taken values are there once; the others stay.
    liste.merke (7, 70);
    EXPECT_EQ (liste.nimm (6).value_or (0), 60);
    EXPECT_FALSE (liste.nimm (6).has_value());
    EXPECT_EQ (liste.finde (7).value_or (0), 70);
}
} // namespace

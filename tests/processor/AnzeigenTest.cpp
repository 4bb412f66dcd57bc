// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/SampleStimmen.h"
#include "processor/Anzeigen.h"
#include "support/Allokationswaechter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
double uhrMs = 1.0e6;
double testUhr() { return uhrMs; }

std::shared_ptr<const kvo::SampleDaten> klangMit (int frames)
{
    auto d = std::make_shared<kvo::SampleDaten>();
    d->puffer.setSize (1, frames);
    d->puffer.clear();
    return d;
}
} // namespace

// Each output of the scope reader is the louder of a pair of ring entries, clamped to -1..1.
TEST (Anzeigen, OszilloskopNimmtDenLauterenDesPaares)
{
    Anzeigen a (&testUhr);
    const float werte[] = { -1.5f, 0.2f, 0.5f, -0.5f, 0.1f, -0.3f };
    juce::AudioBuffer<float> p (2, 1024);
    p.clear();
    for (int k = 0; k < 6; ++k)
    {
        // Every fourth sample reaches the ring; left and right average to the value.
        p.setSample (0, 4 * k + 3, werte[k] + 0.25f);
        p.setSample (1, 4 * k + 3, werte[k] - 0.25f);
    }
    VORNA_ERWARTE_ECHTZEITSICHER (a.oszilloskopSchreiben (p));
    float aus[128] {};
    ASSERT_EQ (a.leseOszilloskop (aus), 128);
    EXPECT_EQ (aus[0], -1.0f);
    EXPECT_EQ (aus[1], 0.5f);
    EXPECT_EQ (aus[2], -0.3f);
    EXPECT_EQ (aus[3], 0.0f);
}

TEST (Anzeigen, SpektrumAeltestesZuerst)
{
    Anzeigen a (&testUhr);
    juce::AudioBuffer<float> p (1, 5000);
    for (int i = 0; i < 5000; ++i)
        p.setSample (0, i, static_cast<float> (i));
    a.spektrumSchreiben (p);
    std::vector<float> aus (Anzeigen::ringGroesse);
    a.spektrumLesen (aus.data());
    EXPECT_EQ (aus.front(), 5000.0f - Anzeigen::ringGroesse);
    EXPECT_EQ (aus.back(), 4999.0f);
}

// Sounding voices on a sample of at least two frames are listed with their position; the list
// expires 400 ms after the last update.
TEST (Anzeigen, SpielPositionenUndAblauf)
{
    Anzeigen a (&testUhr);
    kvo::SampleStimmen s;
    float pos[32] {};
    int ids[32] {};
    EXPECT_EQ (a.spielPositionen (pos, ids), 0);

    auto& v0 = s.stimmen[0];
    v0.aktiv = true;
    v0.klang = klangMit (1);
    auto& v1 = s.stimmen[5];
    v1.aktiv = true;
    v1.klang = klangMit (101);
    v1.position = 50.0;
    v1.alter = 77;
    v1.slot = 3;
    auto& v2 = s.stimmen[40]; // a fading-out entry past its end
    v2.aktiv = true;
    v2.klang = klangMit (11);
    v2.position = 30.0;
    v2.slot = 7;
    auto& v3 = s.stimmen[41];
    v3.aktiv = false;
    v3.klang = klangMit (50);

    VORNA_ERWARTE_ECHTZEITSICHER (a.spielPositionenMerken (s));
    ASSERT_EQ (a.spielPositionen (pos, ids), 2);
    EXPECT_FLOAT_EQ (pos[0], 0.5f);
    EXPECT_EQ (ids[0], 77);
    EXPECT_EQ (pos[1], 1.0f);
    EXPECT_EQ (a.spielPositionen (pos, nullptr), 2);
    int slots[32] {};
    ASSERT_EQ (a.spielPositionen (pos, nullptr, slots), 2);
    EXPECT_EQ (slots[0], 3);
    EXPECT_EQ (slots[1], 7);

    uhrMs += 399.0;
    EXPECT_EQ (a.spielPositionen (pos, ids), 2);
    uhrMs += 2.0;
    EXPECT_EQ (a.spielPositionen (pos, ids), 0);
    a.spielPositionenMerken (s);
    a.spielPositionenLeeren();
    EXPECT_EQ (a.spielPositionen (pos, ids), 0);
}

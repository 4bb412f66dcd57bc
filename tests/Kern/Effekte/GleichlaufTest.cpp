// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Gleichlauf.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using kvo::Gleichlauf;

TEST (Gleichlauf, TiefenBei48kHz)
{
    Gleichlauf g;
    g.bereite (48000.0, 512, 2);
    EXPECT_FLOAT_EQ (g.getWowTiefe(), 240.0f);
    EXPECT_FLOAT_EQ (g.getFlatterTiefe(), 9.6f);
    EXPECT_FLOAT_EQ (g.getMitte(), 253.6f);
    EXPECT_FLOAT_EQ (g.getMaximum(), 503.2f);

    Gleichlauf ohneRate;
    ohneRate.bereite (0.0, 512, 2);
    EXPECT_EQ (ohneRate.getRate(), 44100.0);
}

TEST (Gleichlauf, AusGeschaltetUnveraendert)
{
    Gleichlauf g;
    g.bereite (48000.0, 512, 2);
    g.setWerte (0.0f, 1.0f, 1.0f, 1.0f);
    const auto ein = testhilfe::rauschen (11, 512);
    auto aus = ein;
    g.verarbeite (aus);
    EXPECT_TRUE (testhilfe::bitgleich (ein, aus));
    EXPECT_FALSE (g.hatArbeit());
}

TEST (Gleichlauf, VerzoegerungBleibtImBereichUndBewegtSich)
{
    // Impulses every 1500 frames under full wow and flutter at triple speed: each one comes out
    // between 2 samples and the maximum delay (plus the interpolator's reach) after it went in.
    constexpr double rate = 48000.0;
    Gleichlauf g;
    g.bereite (rate, 512, 1);
    const int frames = 48000 * 4;
    juce::AudioBuffer<float> b (1, frames);
    b.clear();
    for (int i = 0; i < frames; i += 1500)
        b.setSample (0, i, 1.0f);
    auto ein = b;
    for (int start = 0; start < frames; start += 512)
    {
        g.setWerte (1.0f, 1.0f, 1.0f, 3.0f);
        juce::AudioBuffer<float> stueck (b.getArrayOfWritePointers(), 1, start, std::min (512, frames - start));
        g.verarbeite (stueck);
    }

    float kleinste = 1e9f, groesste = 0.0f;
    // Skip the first second: the ramps are still moving there.
    for (int i = 48000; i + 1500 <= frames; i += 1500)
    {
        int spitzeBei = i;
        for (int j = i; j < i + 1500; ++j)
            if (std::abs (b.getSample (0, j)) > std::abs (b.getSample (0, spitzeBei)))
                spitzeBei = j;
        const float d = static_cast<float> (spitzeBei - i);
        kleinste = std::min (kleinste, d);
        groesste = std::max (groesste, d);
    }
    EXPECT_GE (kleinste, 2.0f);
    EXPECT_LE (groesste, g.getMaximum() + 3.0f);
    EXPECT_GT (groesste - kleinste, 100.0f) << "the delay does not move";
    EXPECT_TRUE (testhilfe::alleEndlich (b));
    EXPECT_NE (testhilfe::rms (ein), testhilfe::rms (b));
}

TEST (Gleichlauf, AusblendenUndFrischeLinieBeimNeustart)
{
    constexpr double rate = 48000.0;
    Gleichlauf g;
    g.bereite (rate, 512, 2);
    auto block = [&] (float a, const juce::AudioBuffer<float>& ein)
    {
        auto aus = ein;
        g.setWerte (a, 0.4f, 0.25f, 1.0f);
        g.verarbeite (aus);
        return aus;
    };

    const auto ton = testhilfe::sinus (440.0, rate, 512, 0.5f);
    for (int i = 0; i < 40; ++i)
        block (1.0f, ton);

    // Off: 30 ms of fade (1440 frames, under three blocks), then the signal passes unchanged.
    for (int i = 0; i < 3; ++i)
        block (0.0f, ton);
    EXPECT_FALSE (g.hatArbeit());
    EXPECT_TRUE (testhilfe::bitgleich (block (0.0f, ton), ton));

    // The delay line still held the tone when the unit fell silent; a restart on silence must
    // not bring it back.
    const auto ruhe = testhilfe::stille (512);
    const auto neu = block (1.0f, ruhe);
    EXPECT_EQ (testhilfe::spitze (neu), 0.0f);
}

TEST (Gleichlauf, UnvorbereitetUnberuehrt)
{
    Gleichlauf g;
    g.setWerte (1.0f, 1.0f, 1.0f, 1.0f);
    const auto ein = testhilfe::rauschen (1, 256);
    auto aus = ein;
    g.verarbeite (aus);
    EXPECT_TRUE (testhilfe::bitgleich (ein, aus));
}

TEST (Gleichlauf, EchtzeitSicher)
{
    Gleichlauf g;
    g.bereite (44100.0, 256, 2);
    auto puffer = testhilfe::rauschen (5, 256);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 20; ++i)
        {
            g.setWerte (0.8f, 1.0f, 1.0f, 2.0f);
            g.verarbeite (puffer);
        }
    });
    EXPECT_TRUE (testhilfe::alleEndlich (puffer));
}
} // namespace

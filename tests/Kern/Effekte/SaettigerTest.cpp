// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Saettiger.h"
#include "Klirr.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using kvo::Saettiger;
// Runs test signals through a saturator in blocks and compares the output with the input, covering
// delay, block size, level dependence, reset, non-finite samples and realtime use. Each test
// builds its own instance and calls bereite with the largest gain block before it sets amount and
// compensation and feeds audio. Level tracking carries over from block to block, so the tests of
// it use long tones and look at the later part.
constexpr double rate = 48000.0;

juce::AudioBuffer<float> durch (Saettiger& s, const juce::AudioBuffer<float>& ein, int block)
{
    return testhilfe::durchEinheit (s, ein, block);
}

// Couples the compensation target to the amount: 0.7 gives a target of 1, while 0 switches both
// off. The level test sets the two fields by hand because it needs an amount of 0.8 without
// compensation.
void stelle (Saettiger& s, float menge)
{
    s.menge = menge;
    s.ausgleichZiel = menge > 0.0f ? 1.0f : 0.0f;
}

TEST (Saettiger, OhneMengeUnberuehrtUndVerzoegert)
{
    Saettiger s;
    s.bereite (rate, 512);
    stelle (s, 0.0f);
    const auto ein = testhilfe::rauschen (13, 5000, 0.8f);
    const auto aus = durch (s, ein, 512);
    const int d = s.getLatenz();
    EXPECT_GT (d, 0);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 5000; ++i)
        {
            // If d were 10, frame 9 would have to be exactly 0 and frame 10 exactly input frame 0.
            // Without a tolerance, even a gain of almost 1 fails.
            const float erwartet = i >= d ? ein.getSample (k, i - d) : 0.0f;
            ASSERT_EQ (aus.getSample (k, i), erwartet) << "frame " << i;
        }
    EXPECT_EQ (s.getAusgleichMenge(), 0.0f);
}

TEST (Saettiger, LangerBlockInStueckenUnveraendert)
{
    // 2000 frames in one call with a 512-frame gain buffer equal four calls of at most 512.
    const auto ein = testhilfe::sinus (180.0, rate, 2000 * 8, 0.3f);
    Saettiger a, b;
    a.bereite (rate, 512);
    b.bereite (rate, 512);
    stelle (a, 0.7f);
    stelle (b, 0.7f);
    const auto ga = durch (a, ein, 2000);
    // The block edges do not line up: one instance is called at frame 2000, the other at 1536 and
    // 2048. Bit equality therefore needs state that does not depend on where a call ends.
    const auto gb = durch (b, ein, 512);
    EXPECT_TRUE (testhilfe::bitgleich (ga, gb));
    EXPECT_TRUE (testhilfe::alleEndlich (ga));
    // Two silent outputs would also be equal, so the signal has to be audible.
    EXPECT_GT (testhilfe::rms (ga, 0, 8000), 0.05f);
}

TEST (Saettiger, SaettigungHaengtNichtVomPegelAb)
{
    // With compensation, a quiet and a loud note are saturated alike and come out at their own
    // level; without it, the quiet one stays clean.
    struct Ergebnis
    {
        double klirr, verstaerkungDb;
    };
    auto miss = [] (float pegel, bool ausgleich)
    {
        Saettiger s;
        s.bereite (rate, 512);
        s.menge = 0.8f;
        s.ausgleichZiel = ausgleich ? 1.0f : 0.0f;
        const auto ein = testhilfe::sinus (200.0, rate, 48000 * 2, pegel);
        const auto aus = durch (s, ein, 512);
        // Measuring starts after one second, once level tracking has had time to settle. The
        // window holds exactly 200 periods of the tone.
        return Ergebnis { testhilfe::klirrAnteil (aus, 200.0, rate, 48000, 48000),
                          20.0 * std::log10 (testhilfe::rms (aus, 0, 48000, 48000) / testhilfe::rms (ein, 0, 48000, 48000)) };
    };
    const auto leise = miss (0.03f, true);
    const auto laut = miss (0.5f, true);
    // The tolerance is relative: a loud value of 0.10 admits 0.05 to 0.15 for the quiet note.
    EXPECT_NEAR (leise.klirr, laut.klirr, 0.5 * laut.klirr);
    EXPECT_GT (laut.klirr, 0.02);
    EXPECT_NEAR (leise.verstaerkungDb, laut.verstaerkungDb, 1.5);

    const auto leiseOhne = miss (0.03f, false);
    EXPECT_LT (leiseOhne.klirr, 0.25 * leise.klirr);
}

TEST (Saettiger, LeereSetztDenAusgleichZurueck)
{
    Saettiger s;
    s.bereite (rate, 256);
    stelle (s, 1.0f);
    durch (s, testhilfe::sinus (200.0, rate, 96000, 0.03f), 256);
    // The quiet tone must first build up gain, or the zero after leere would prove nothing.
    EXPECT_GT (s.getAusgleichDb(), 6.0f);
    s.leere();
    EXPECT_EQ (s.getAusgleichDb(), 0.0f);
    // The compensation amount stands at its target of 1 after the reset, not at 0, so only the
    // tracked gain is lost.
    EXPECT_EQ (s.getAusgleichMenge(), 1.0f);
    EXPECT_FALSE (s.getStufe().schlaeft());
}

TEST (Saettiger, NichtEndlicheEingabe)
{
    Saettiger s;
    s.bereite (rate, 512);
    stelle (s, 0.6f);
    const auto ein = testhilfe::mitNichtEndlichen (testhilfe::sinus (200.0, rate, 4096, 0.4f));
    const auto aus = durch (s, ein, 512);
    EXPECT_TRUE (testhilfe::alleEndlich (aus));
    // Finite output alone could be silence; the part from frame 2048 on must still carry level.
    EXPECT_GT (testhilfe::rms (aus, 0, 2048), 0.05f) << "level tracking poisoned";
}

TEST (Saettiger, EchtzeitSicher)
{
    Saettiger s;
    s.bereite (rate, 512);
    auto puffer = testhilfe::sinus (300.0, rate, 512, 0.3f);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 30; ++i)
        {
            // Blocks 0, 10 and 20 switch the effect off and the following ones back on, while
            // oversampling cycles through 1, 2 and 3, so these transitions run under the guard
            // too.
            stelle (s, i % 10 == 0 ? 0.0f : 0.5f);
            s.ueberabtastung = 1 + i % 3;
            s.verarbeite (puffer);
        }
        s.leere();
    });
}
} // namespace

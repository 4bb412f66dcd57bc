// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieEcho.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace wz = kvo::rek::wz;

namespace
{
// Checks the echo and the stereo placement, which both rewrite an audio buffer in place. The echo
// tests feed noise, impulses or constant signals and compare buffer length, dry samples and the
// summed area of each repeat. The placement tests check pan gains, the widening case and mono
// input. The last test pushes NaN, infinities and huge numbers through both and asks for finite
// output of bounded length. Sample positions such as 4800 for 100 ms follow from this rate.
constexpr double rate = 48000.0;

// Sum of one channel over [von, von + anzahl): a low-passed impulse keeps its area.
double flaeche (const juce::AudioBuffer<float>& b, int kanal, int von, int anzahl)
{
    // Summing in double keeps rounding well below the 1e-6 tolerance used for silent windows. The
    // window is cut at the buffer end, so a start beyond the end gives 0.
    double s = 0.0;
    for (int i = von; i < std::min (von + anzahl, b.getNumSamples()); ++i)
        s += b.getSample (kanal, i);
    return s;
}
} // namespace

TEST (KopieEcho, SchwanzLaengeFolgtVerzoegerungUndRueckkopplung)
{
    struct Fall
    {
        const char* was;
        double ms, fb, mix;
        // Samples the echo must append; 0 also means that the buffer has to stay bit-identical.
        int zuwachs;
    };
    // At 48 samples per ms, 250 ms is 12000 samples, so feedback 0.5 appends five delays, while
    // 0.95 stops at 96000. Feedback clamped to 0 leaves one delay: 100 ms gives 4800. A delay of
    // 0.01 ms is 0.48 samples and counts as no echo.
    const Fall faelle[] = {
        { "250 ms, fb 0.5", 250.0, 0.5, 0.5, 60000 },
        { "250 ms, fb 0.95: bei 2 s gedeckelt", 250.0, 0.95, 0.5, 96000 },
        { "fb ueber 0.95 wie 0.95", 250.0, 3.0, 0.5, 96000 },
        { "fb negativ wie 0", 100.0, -1.0, 0.5, 4800 },
        { "fb NaN wie 0", 100.0, std::numeric_limits<double>::quiet_NaN(), 0.5, 4800 },
        { "unter einem Sample", 0.01, 0.5, 0.5, 0 },
        { "ohne Mischung", 250.0, 0.5, 0.0001, 0 },
        { "Mischung NaN", 250.0, 0.5, std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    const auto ein = testhilfe::rauschen (4, 48000);
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        auto b = ein;
        wz::echo (b, f.ms, f.fb, f.mix, false, 0, 2000.0, rate);
        EXPECT_EQ (b.getNumSamples(), ein.getNumSamples() + f.zuwachs);
        EXPECT_EQ (b.getNumChannels(), 2);
        if (f.zuwachs == 0)
            EXPECT_TRUE (testhilfe::bitgleich (b, ein));
        else
            for (int i = 0; i < std::lround (f.ms * 48.0); ++i) // dry until the first echo
                ASSERT_EQ (b.getSample (1, i), ein.getSample (1, i));
    }
}

TEST (KopieEcho, WiederholungenNehmenUmDieRueckkopplungAb)
{
    // An impulse through a 2 kHz low-pass echo: each repeat keeps the area of the one before
    // times the feedback (the low-pass passes DC at unity).
    const int d = 4800;
    auto b = testhilfe::impuls (1000, 0, 1.0f, 2);
    wz::echo (b, 100.0, 0.5, 0.8, false, 0, 2000.0, rate);
    // The window starts at 1 to leave out the dry impulse at sample 0; nothing may sound before
    // the first repeat at 4800.
    EXPECT_NEAR (flaeche (b, 0, 1, d - 1), 0.0, 1e-6);
    // The mix scales the first repeat to 0.8, then feedback 0.5 halves it to 0.4 and 0.2. Each
    // window is one delay long, so it catches the smeared low-pass tail of its own repeat.
    EXPECT_NEAR (flaeche (b, 0, d, d), 0.8, 0.01);
    EXPECT_NEAR (flaeche (b, 0, 2 * d, d), 0.4, 0.01);
    EXPECT_NEAR (flaeche (b, 0, 3 * d, d), 0.2, 0.01);

    // A high-pass echo passes no DC: a constant signal echoes only its edges.
    auto dc = testhilfe::gleichspannung (24000, 0.5f);
    wz::echo (dc, 50.0, 0.0, 1.0, false, 1, 500.0, rate);
    // Sample 20000 lies far behind the echo's onset at 2400 and before the input ends at 24000. An
    // echo that let DC through would add to the 0.5 here.
    EXPECT_NEAR (dc.getSample (0, 20000), 0.5f, 1e-4f);
}

TEST (KopieEcho, PingPongWechseltDieSeiten)
{
    const int d = 4800;
    juce::AudioBuffer<float> b (2, 1000);
    b.clear();
    b.setSample (0, 0, 1.0f); // left only
    wz::echo (b, 100.0, 0.5, 1.0, true, 0, 2000.0, rate);
    // The left impulse comes back on the right first, then on the left at half the area, with the
    // opposite side silent each time.
    EXPECT_NEAR (flaeche (b, 1, d, d), 1.0, 0.01);
    EXPECT_NEAR (flaeche (b, 0, d, d), 0.0, 1e-6);
    EXPECT_NEAR (flaeche (b, 0, 2 * d, d), 0.5, 0.01);
    EXPECT_NEAR (flaeche (b, 1, 2 * d, d), 0.0, 1e-6);

    // Without ping-pong the echo stays on its side.
    b.setSize (2, 1000);
    b.clear();
    b.setSample (0, 0, 1.0f);
    wz::echo (b, 100.0, 0.5, 1.0, false, 0, 2000.0, rate);
    EXPECT_NEAR (flaeche (b, 0, d, d), 1.0, 0.01);
    // The window spans three delays, so a later repeat crossing to the right would show up too.
    EXPECT_NEAR (flaeche (b, 1, d, 3 * d), 0.0, 1e-6);
}

TEST (KopieEcho, EinUndDreiKanaele)
{
    auto mono = testhilfe::impuls (1000, 0, 1.0f, 1);
    // Ping-pong is requested although there is no second side; the repeat must still land in the
    // single channel at full area.
    wz::echo (mono, 100.0, 0.0, 1.0, true, 0, 2000.0, rate);
    ASSERT_EQ (mono.getNumChannels(), 1);
    EXPECT_NEAR (flaeche (mono, 0, 4800, 4800), 1.0, 0.01);

    // A third channel takes the second wet line.
    juce::AudioBuffer<float> drei (3, 1000);
    drei.clear();
    drei.setSample (1, 0, 1.0f);
    wz::echo (drei, 100.0, 0.0, 1.0, false, 0, 2000.0, rate);
    EXPECT_NEAR (flaeche (drei, 2, 4800, 4800), 1.0, 0.01);
    EXPECT_NEAR (flaeche (drei, 0, 4800, 4800), 0.0, 1e-6);
}

TEST (KopieEcho, PlatziereVerteiltMitKonstanterLeistung)
{
    // Expected pan per placement number, from -1 (left) to 1 (right). Entry 3 is a filler: the
    // loop skips that number because it widens instead of panning, which the next test covers.
    const float positionen[] = { 0.0f, -0.65f, 0.65f, 0.0f, -0.3f, 0.3f, -0.9f, 0.9f };
    for (const int lage : { 0, 1, 2, 4, 5, 6, 7, -3, 99 })
    {
        SCOPED_TRACE (lage);
        auto b = testhilfe::gleichspannung (64, 1.0f);
        wz::platziere (b, lage, 1.8, rate);
        // Numbers outside the table act like its nearest end: -3 like 0 and 99 like 7.
        const float p = positionen[std::clamp (lage, 0, 7)];
        // Maps the pan to an angle from 0 to pi/2. Centre gives pi/4 and a gain of 1 on both
        // sides; -0.65 gives about 0.275 rad, hence roughly 1.36 left and 0.38 right, whose
        // squares add up to 2.
        const double winkel = (p + 1.0) * juce::MathConstants<double>::pi / 4.0;
        EXPECT_NEAR (b.getSample (0, 10), std::sqrt (2.0) * std::cos (winkel), 1e-6);
        EXPECT_NEAR (b.getSample (1, 10), std::sqrt (2.0) * std::sin (winkel), 1e-6);
        EXPECT_NEAR (std::pow (b.getSample (0, 10), 2) + std::pow (b.getSample (1, 10), 2), 2.0, 1e-5);
    }
    auto mono = testhilfe::rauschen (2, 256, 0.5f, 1);
    const auto vorher = mono;
    wz::platziere (mono, 1, 1.8, rate);
    // With one channel there is nothing to pan, so even a sideways placement must leave the bits
    // alone.
    EXPECT_TRUE (testhilfe::bitgleich (mono, vorher));
}

TEST (KopieEcho, BreitVerbreitertDieSeiteUndVerzoegertDieMitte)
{
    const int D = 528; // 11 ms at 48 kHz
    juce::AudioBuffer<float> b (2, 2000);
    b.clear();
    b.setSample (0, 0, 1.0f); // mid impulse at 0
    b.setSample (1, 0, 1.0f);
    b.setSample (0, 1000, 0.5f); // side impulse at 1000
    b.setSample (1, 1000, -0.5f);
    wz::platziere (b, 3, 1.8, rate);
    // The mid of 1.0 is split into 0.75 at once and 0.25 after D samples, which adds up to the
    // original.
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.75f);
    EXPECT_FLOAT_EQ (b.getSample (1, 0), 0.75f);
    EXPECT_FLOAT_EQ (b.getSample (0, D), 0.25f);
    // One sample earlier must still be silent, which pins the delay to exactly 528 samples.
    EXPECT_FLOAT_EQ (b.getSample (0, D - 1), 0.0f);
    // The side of 0.5 is multiplied by the width 1.8, giving 0.9 with opposite signs.
    EXPECT_FLOAT_EQ (b.getSample (0, 1000), 0.9f);
    EXPECT_FLOAT_EQ (b.getSample (1, 1000), -0.9f);
    EXPECT_FLOAT_EQ (b.getSample (0, 1000 + D), 0.0f); // a pure side has no mid to delay
}

TEST (KopieEcho, FeindlicheWerteGebenEndlicheAusgabeOhneRiesenPuffer)
{
    const double feindlich[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e30, -1e30 };
    const auto ein = testhilfe::rauschen (6, 4800);
    for (const double x : feindlich)
        for (int stelle = 0; stelle < 4; ++stelle)
        {
            SCOPED_TRACE (std::to_string (x) + " an Stelle " + std::to_string (stelle));
            // Rebuilt on each pass so that just one argument is hostile while the others keep
            // ordinary values.
            double p[] = { 200.0, 0.6, 0.5, 3000.0 };
            p[stelle] = x;
            // Type 2 also switches ping-pong on, and -7 stands for a type number out of range.
            for (const int typ : { 0, 1, 2, -7 })
            {
                auto b = ein;
                wz::echo (b, p[0], p[1], p[2], typ == 2, typ, p[3], rate);
                ASSERT_TRUE (testhilfe::alleEndlich (b));
                // 96000 samples are the two-second cap on the tail, so an infinite delay or
                // feedback cannot ask for a huge allocation.
                ASSERT_LE (b.getNumSamples(), ein.getNumSamples() + 96000);
            }
            auto b = ein;
            wz::platziere (b, 3, x, rate);
            ASSERT_TRUE (testhilfe::alleEndlich (b));
        }
    auto b = ein;
    // The smallest int would overflow if it were negated or decremented before being limited.
    wz::platziere (b, std::numeric_limits<int>::min(), 1.0, rate);
    ASSERT_TRUE (testhilfe::alleEndlich (b));
}

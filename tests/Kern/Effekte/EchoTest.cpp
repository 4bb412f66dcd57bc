// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Effekte/Echo.h"
#include "Kern/Effekte/WeichKappen.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double rate = 48000.0;

// The delay time goes along with every block, since Echo takes it as an argument of verarbeite and
// not through a setter.
void inBloecken (Echo& e, juce::AudioBuffer<float>& b, double ms, int block = 512)
{
    testhilfe::inBloecken (b, block, [&] (juce::AudioBuffer<float>& teil) { e.verarbeite (teil, ms); });
}

// A delay already settled on `ms`, as after a while of playing at one tempo.
Echo eingeschwungen (double ms, float rueck, float mix, bool pingPong = false)
{
    Echo e;
    e.setRueckkopplungZiel (rueck);
    e.setMixZiel (mix);
    e.setPingPong (pingPong);
    e.bereite (rate, 2);
    // The first block after bereite takes its delay time at once, without a glide, so a few silent
    // samples are enough. leere then empties the memory but keeps the delay reached; the tests
    // that expect an echo at an exact sample depend on both.
    auto leer = testhilfe::stille (16);
    e.verarbeite (leer, ms);
    e.leere();
    return e;
}

double energie (const juce::AudioBuffer<float>& b, int kanal, int von, int bis)
{
    double s = 0.0;
    // The window is half open, from von up to but not including bis, and is cut to the buffer, so
    // a window reaching past either end just sums fewer samples.
    for (int i = juce::jmax (0, von); i < juce::jmin (bis, b.getNumSamples()); ++i)
        s += double (b.getSample (kanal, i)) * b.getSample (kanal, i);
    return s;
}
} // namespace

TEST (WeichKappen, KnieUndDecke)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Fall
    {
        float x, knie, decke, erwartet;
    };
    // Up to the knee the value passes unchanged; above it the excess is bent by tanh into the room
    // below the ceiling. For 3 with knee 2 and ceiling 4 the excess is 1 of 2, so the result is 2
    // + 2 * tanh (0.5), about 2.92. Negative input mirrors this, and NaN and both infinities give
    // 0.
    const Fall faelle[] = {
        { 3.0f, 2.0f, 4.0f, 2.0f + 2.0f * std::tanh (0.5f) },
        { -3.0f, 2.0f, 4.0f, -(2.0f + 2.0f * std::tanh (0.5f)) },
        { 1.5f, 2.0f, 4.0f, 1.5f },
        { -2.0f, 2.0f, 4.0f, -2.0f },
        { 0.0f, 2.0f, 4.0f, 0.0f },
        { 1.0e6f, 2.0f, 4.0f, 4.0f },
        { nan, 2.0f, 4.0f, 0.0f },
        { inf, 2.0f, 4.0f, 0.0f },
        { -inf, 2.0f, 4.0f, 0.0f },
        { 0.9f, 0.5f, 1.0f, 0.5f + 0.5f * std::tanh (0.8f) },
    };
    for (const auto& f : faelle)
        EXPECT_FLOAT_EQ (weichKappen (f.x, f.knie, f.decke), f.erwartet) << f.x;

    // Smooth at the knee, rising, and never past the ceiling.
    EXPECT_NEAR (weichKappen (2.001f, 2.0f, 4.0f), 2.001f, 1e-5f);
    float vorher = weichKappen (-100.0f, 2.0f, 4.0f);
    // Far out tanh rounds to 1 and neighbouring results become equal, so the check allows
    // equality. The ASSERTs stop at the first bad step instead of reporting thousands.
    for (float x = -100.0f; x <= 100.0f; x += 0.01f)
    {
        const float y = weichKappen (x, 2.0f, 4.0f);
        ASSERT_GE (y, vorher) << x;
        ASSERT_LE (std::abs (y), 4.0f) << x;
        vorher = y;
    }
}

TEST (Echo, ZeitFolgtNotenwertUndTempo)
{
    struct Fall
    {
        int notenwert;
        double bpm, ms;
    };
    // The note values 0 to 4 stand for 1/4, 1/2, 1, 2 and 4 beats, and numbers outside are
    // clamped: -3 at 120 BPM gives 125 ms like 0, and 9 at 240 BPM gives 1000 ms like 4. Results
    // stay within 20 to 2000 ms, as the rows with 1000 and 10 BPM show. A tempo of 0 or NaN counts
    // as 20 BPM: a beat is then 3000 ms, a quarter of it 750 ms.
    const Fall faelle[] = {
        { 2, 120.0, 500.0 },   { 4, 10.0, 2000.0 }, { 0, 300.0, 50.0 },   { 1, 97.0, 30000.0 / 97.0 },
        { 3, 140.0, 120000.0 / 140.0 }, { 0, 1000.0, 20.0 }, { -3, 120.0, 125.0 }, { 9, 240.0, 1000.0 },
        { 0, 0.0, 750.0 },     { 1, std::numeric_limits<double>::quiet_NaN(), 1500.0 },
    };
    for (const auto& f : faelle)
        EXPECT_DOUBLE_EQ (Echo::zeitMs (f.notenwert, f.bpm), f.ms) << f.notenwert << " at " << f.bpm << " BPM";
}

TEST (Echo, ImpulsKommtAufDenSamplePunktGenau)
{
    struct Fall
    {
        int notenwert;
        double bpm;
    };
    const Fall faelle[] = { { 2, 120.0 }, { 0, 300.0 }, { 4, 10.0 }, { 1, 97.0 }, { 3, 140.0 }, { 0, 133.0 } };
    for (const auto& f : faelle)
    {
        const double ms = Echo::zeitMs (f.notenwert, f.bpm);
        // The delay may fall between two samples: note value 1 at 97 BPM is about 309.28 ms, or
        // 14845.36 samples.
        const double erwartet = ms * 0.001 * rate;
        auto e = eingeschwungen (ms, 0.0f, 1.0f);
        auto b = testhilfe::impuls (static_cast<int> (erwartet) + 2048);
        inBloecken (e, b, ms);
        double summe = 0.0, moment = 0.0;
        // The echo can be spread over neighbouring samples, so its position is measured as the
        // centre of gravity of the absolute values. Sample 0 is left out because it holds the dry
        // impulse.
        for (int i = 1; i < b.getNumSamples(); ++i)
        {
            summe += std::abs (b.getSample (0, i));
            moment += i * double (std::abs (b.getSample (0, i)));
        }
        // With feedback 0 and full mix there is one echo at about full level. Checking the sum
        // first also keeps the division below away from zero.
        ASSERT_GT (summe, 0.9);
        EXPECT_NEAR (moment / summe, erwartet, 1.0) << f.notenwert << " at " << f.bpm << " BPM";
    }
}

TEST (Echo, PingPongWechseltDieSeiten)
{
    // 50 ms at 48 kHz, so echo n is expected at sample n * 2400.
    constexpr int d = 2400;
    for (bool pingPong : { false, true })
    {
        auto e = eingeschwungen (50.0, 0.6f, 1.0f, pingPong);
        auto b = testhilfe::stille (4 * d + 200);
        // The impulse is on the left only, so energy on the right can come only from the crossing
        // of the feedback.
        b.setSample (0, 0, 1.0f);
        inBloecken (e, b, 50.0);
        for (int n = 1; n <= 3; ++n)
        {
            // With ping-pong, echoes 1 and 3 are on the left and echo 2 is on the right; without
            // it all three stay on the left. The other side must be practically silent in the same
            // window.
            const bool links = ! pingPong || n % 2 == 1;
            const double l = energie (b, 0, n * d - 5, n * d + 5);
            const double r = energie (b, 1, n * d - 5, n * d + 5);
            EXPECT_GT (links ? l : r, 1e-3) << "echo " << n << (pingPong ? " ping-pong" : "");
            EXPECT_LT (links ? r : l, 1e-12) << "echo " << n << (pingPong ? " ping-pong" : "");
        }
    }
}

// Feedback settings outside 0..0.98 behave exactly like the nearest limit.
TEST (Echo, RueckkopplungWirdAufIhrenBereichBegrenzt)
{
    const std::pair<float, float> faelle[] = { { 1.0f, 0.98f }, { 5.0f, 0.98f }, { -0.5f, 0.0f } };
    const auto quelle = testhilfe::rauschen (21, 24000);
    for (const auto& [draussen, grenze] : faelle)
    {
        auto a = eingeschwungen (60.0, draussen, 0.7f);
        auto b = eingeschwungen (60.0, grenze, 0.7f);
        // Both echoes get the same noise. Half a second is about eight passes through the 60 ms
        // loop, so even a slight difference in feedback would show in the compared bytes.
        auto x = quelle, y = quelle;
        inBloecken (a, x, 60.0);
        inBloecken (b, y, 60.0);
        EXPECT_EQ (0, std::memcmp (x.getReadPointer (0), y.getReadPointer (0), 24000 * sizeof (float))) << draussen;
    }
}

TEST (Echo, HoheRueckkopplungBleibtBeschraenkt)
{
    // The requested feedback of 1.0 is held at 0.98. The 19 s before the final check are about 633
    // passes of 30 ms, and 0.98 to that power is roughly 3e-6, so a loop that really decays is far
    // below 0.01 by then.
    auto e = eingeschwungen (30.0, 1.0f, 1.0f, true);
    auto laut = testhilfe::rauschen (22, static_cast<int> (2.0 * rate), 1.0f);
    inBloecken (e, laut, 30.0);
    auto still = testhilfe::stille (static_cast<int> (20.0 * rate));
    inBloecken (e, still, 30.0);
    EXPECT_TRUE (testhilfe::alleEndlich (still));
    EXPECT_LE (testhilfe::spitze (still), 4.0f);
    // It dies away instead of ringing on at the clipper's ceiling.
    EXPECT_LT (testhilfe::rms (still, -1, static_cast<int> (19.0 * rate)), 0.01f);
}

// The blocker in the loop keeps a constant input from piling up.
TEST (Echo, GleichspannungBautSichNichtAuf)
{
    // Without the blocker, feedback of 0.98 would drive a constant 0.5 towards 0.5 / (1 - 0.98) =
    // 25, until the clipper stopped it. With it, dry 0.5 plus one echo of 0.5 gives the 1.0
    // checked below.
    auto e = eingeschwungen (100.0, 0.98f, 1.0f);
    auto b = testhilfe::gleichspannung (static_cast<int> (10.0 * rate), 0.5f);
    inBloecken (e, b, 100.0);
    // The level settles at input plus one echo of it; only the edge of the start keeps circling
    // (and dies away with the feedback), so the mean of the last second shows the level.
    const int letzteSekunde = static_cast<int> (9.0 * rate);
    for (int kanal = 0; kanal < 2; ++kanal)
    {
        double summe = 0.0;
        for (int i = letzteSekunde; i < b.getNumSamples(); ++i)
            summe += b.getSample (kanal, i);
        EXPECT_NEAR (summe / (b.getNumSamples() - letzteSekunde), 1.0, 0.01) << kanal;
    }
    // The mean alone would hide a large swing around the right level, so the peak is limited as
    // well.
    EXPECT_LT (testhilfe::spitze (b, -1, letzteSekunde), 1.1f);
}

TEST (Echo, NimmtBeiAbgeschaltetemMixWeiterAuf)
{
    auto e = eingeschwungen (100.0, 0.0f, 0.0f);
    auto b = testhilfe::impuls (6000);
    // This buffer refers to the first 100 samples of b without copying them, so the echo writes
    // straight into b. `rest` does the same from sample 100 on.
    juce::AudioBuffer<float> anfang (b.getArrayOfWritePointers(), 2, 0, 100);
    e.verarbeite (anfang, 100.0);
    // Sample 0 is the dry impulse; after it nothing may sound while the mix is off.
    EXPECT_EQ (testhilfe::spitze (anfang, -1, 1), 0.0f);
    e.setMixZiel (1.0f);
    juce::AudioBuffer<float> rest (b.getArrayOfWritePointers(), 2, 100, 5900);
    e.verarbeite (rest, 100.0);
    // The impulse went in at sample 0 with the mix at zero, yet its echo arrives 100 ms later at
    // full level. So recording does not depend on the mix, and the mix has reached 1 by then.
    EXPECT_NEAR (b.getSample (0, 4800), 1.0f, 1e-6f);
    EXPECT_NEAR (b.getSample (1, 4800), 1.0f, 1e-6f);
}

TEST (Echo, VerzoegerungGleitetZumNeuenWert)
{
    auto e = eingeschwungen (100.0, 0.3f, 0.5f);
    // 2400 samples are 50 ms, one time constant, so the delay should end near 4800 + 0.632 * 9600,
    // about 10868 samples.
    auto b = testhilfe::rauschen (23, 2400);
    inBloecken (e, b, 300.0);
    // 50 ms time constant: after 50 ms about 63 % of the way from 4800 to 14400 samples.
    EXPECT_NEAR ((e.verzoegerungAktuell() - 4800.0) / 9600.0, 1.0 - std::exp (-1.0), 0.01);
}

TEST (Echo, MonoPufferLaeuftWieGleicheKanaele)
{
    const auto quelle = testhilfe::rauschen (24, 12000, 0.8f, 1);
    juce::AudioBuffer<float> zwei (2, 12000);
    zwei.copyFrom (0, 0, quelle, 0, 0, 12000);
    zwei.copyFrom (1, 0, quelle, 0, 0, 12000);
    auto mono = quelle;
    auto a = eingeschwungen (40.0, 0.8f, 0.6f);
    auto b = eingeschwungen (40.0, 0.8f, 0.6f);
    inBloecken (a, zwei, 40.0);
    inBloecken (b, mono, 40.0);
    EXPECT_EQ (0, std::memcmp (mono.getReadPointer (0), zwei.getReadPointer (0), 12000 * sizeof (float)));
}

TEST (Echo, NichtEndlichesGelangtNichtInDenSpeicher)
{
    auto e = eingeschwungen (20.0, 0.9f, 1.0f);
    auto b = testhilfe::mitNichtEndlichen (testhilfe::rauschen (25, 4096));
    inBloecken (e, b, 20.0);
    e.verarbeite (b, std::numeric_limits<double>::quiet_NaN());
    e.verarbeite (b, std::numeric_limits<double>::infinity());
    // The unusable times are ignored and the delay stays at 20 ms * 48 = 960 samples.
    EXPECT_NEAR (e.verzoegerungAktuell(), 960.0, 1e-6);
    auto danach = testhilfe::stille (static_cast<int> (rate));
    inBloecken (e, danach, 20.0);
    EXPECT_TRUE (testhilfe::alleEndlich (danach));
    // The echo must still ring after the bad input: an emptied memory would also be finite, but
    // silent.
    EXPECT_GT (testhilfe::rms (danach), 0.0f);
}

TEST (Echo, AudiopfadIstEchtzeitsicher)
{
    auto e = eingeschwungen (250.0, 0.5f, 0.5f);
    auto b = testhilfe::rauschen (26, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 40; ++i)
        {
            e.setRueckkopplungZiel (i < 20 ? 0.9f : 0.2f);
            e.setMixZiel (i < 30 ? 0.6f : 0.0f);
            e.setPingPong (i % 2 == 0);
            // The time moves from 100 to 880 ms in steps of 20, so the delay has a new target in
            // every block, while ping-pong flips each time and feedback and mix change on the way.
            e.verarbeite (b, 100.0 + 20.0 * i);
        }
        e.leere();
    });
}

// A delay a hair above a whole number of samples (119.99999999999999 BPM at 48 kHz gives
// 24000.000000000004) once wrapped its read position onto the ring length itself and read one
// float past the channel. The channels lie back to back in one block, so the sanitizer cannot see
// that read: the left channel, silent, would pick up the right channel's first sample instead.
TEST (Echo, VerzoegerungKnappUeberGanzenSamplesLiestImRing)
{
    struct Fall
    {
        double rate;
        int notenwert;
        double bpm;
    };
    // Each tempo lies just below a round one, which makes the beat, and with it the delay,
    // slightly longer than a whole number of samples.
    const Fall faelle[] = {
        { 48000.0, 2, 119.99999999999999 },
        { 48000.0, 1, std::nextafter (120.0, 0.0) },
        { 44100.0, 2, std::nextafter (90.0, 0.0) },
        { 96000.0, 2, std::nextafter (60.0, 0.0) },
        { 8000.0, 0, std::nextafter (150.0, 0.0) },
    };
    for (const auto& f : faelle)
    {
        const double ms = Echo::zeitMs (f.notenwert, f.bpm);
        const double samples = ms / 1000.0 * f.rate;
        // Rounding could turn a row into an exact whole number, and the test would then pass
        // without reaching the case it is for.
        ASSERT_GT (samples, std::round (samples)) << f.bpm << " BPM is not above a whole sample";

        Echo e;
        e.setRueckkopplungZiel (0.0f);
        e.setMixZiel (1.0f);
        e.bereite (f.rate, 2);
        auto leer = testhilfe::stille (16);
        // Same settling as in eingeschwungen, written out because the rate differs from row to
        // row.
        e.verarbeite (leer, ms);
        e.leere();

        // Four seconds are twice the longest time zeitMs returns, so the delay is read for a long
        // stretch after the memory has filled.
        const int frames = static_cast<int> (4.0 * f.rate) + 64;
        juce::AudioBuffer<float> b (2, frames);
        b.clear (0, 0, frames);
        // The right channel is a constant 0.5 from its first sample on, so a single value picked
        // up from it makes the peak of the left channel non-zero.
        for (int i = 0; i < frames; ++i)
            b.setSample (1, i, 0.5f);
        inBloecken (e, b, ms);
        EXPECT_EQ (testhilfe::spitze (b, 0), 0.0f) << f.rate << " Hz, " << f.bpm << " BPM";
    }
}

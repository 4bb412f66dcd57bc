// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Begrenzer.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using kvo::Begrenzer;

// Runs the limiter over the input in blocks of 512 frames, like the layer renderer.
juce::AudioBuffer<float> begrenze (Begrenzer& b, const juce::AudioBuffer<float>& ein, int block = 512)
{
    // The limiter is passed by reference and keeps its state after the run, so a test can read its
    // gain and counters or feed it a second signal.
    return testhilfe::durchEinheit (b, ein, block);
}

TEST (Begrenzer, VerzoegerungJeRate)
{
    struct Fall
    {
        double rate;
        int verzoegerung;
    };
    // The delays fit 3 ms plus one frame: 48000 Hz gives 144 + 1 = 145, 44100 Hz gives 132 + 1 =
    // 133. By that sum 1000 Hz would give 4, but 5 is expected, so very low rates have a minimum.
    // A rate of 0 is treated like 48 kHz.
    const Fall faelle[] = { { 48000.0, 145 }, { 1000.0, 5 }, { 44100.0, 133 }, { 96000.0, 289 }, { 0.0, 145 } };
    for (const auto& f : faelle)
    {
        Begrenzer b;
        b.bereite (f.rate, 2);
        EXPECT_EQ (b.getVerzoegerung(), f.verzoegerung) << f.rate;
        // An impulse of 0.5 lies below the knee, so it must come out unscaled, at exactly one
        // frame and in both channels.
        const auto aus = begrenze (b, testhilfe::impuls (1000, 0, 0.5f));
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (aus.getSample (k, i), i == f.verzoegerung ? 0.5f : 0.0f) << f.rate << " frame " << i;
    }
}

TEST (Begrenzer, DeckeWirdNieUeberschritten)
{
    constexpr double rate = 48000.0;
    std::vector<std::pair<std::string, juce::AudioBuffer<float>>> faelle;
    faelle.emplace_back ("noise 8", testhilfe::rauschen (17, 48000, 8.0f));
    for (double f : { 30.0, 200.0, 1000.0, 5000.0, 12000.0, 20000.0 })
        faelle.emplace_back ("sine " + std::to_string (f), testhilfe::sinus (f, rate, 48000, 2.0f));
    auto impulse = testhilfe::stille (48000);
    // The odd spacing flips the parity of i each time, so the sign alternates: frame 100 gets
    // -100, frame 4101 gets +100. Both polarities meet the ceiling.
    for (int i = 100; i < 48000; i += 4001)
        for (int k = 0; k < 2; ++k)
            impulse.setSample (k, i, (i % 2 ? 1.0f : -1.0f) * 100.0f);
    faelle.emplace_back ("impulses", impulse);
    faelle.emplace_back ("non-finite bursts", testhilfe::mitNichtEndlichen (testhilfe::rauschen (3, 48000, 8.0f)));
    auto stoss = testhilfe::sinus (440.0, rate, 48000, 0.3f);
    // Each frame damages one channel only, while the other keeps its sine. Frame 20000 puts
    // infinity into channel 0 (20000 % 3 is 2), frame 20001 puts NaN into channel 1 (20001 % 3 is
    // 0).
    for (int i = 20000; i < 20100; ++i)
        stoss.setSample (i % 2, i, i % 3 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN());
    faelle.emplace_back ("burst in a quiet sine", stoss);

    for (const auto& [name, ein] : faelle)
    {
        Begrenzer b;
        b.bereite (rate, 2);
        const auto aus = begrenze (b, ein);
        // Checked apart from the peak, because comparisons with NaN are false and a search for the
        // maximum can pass over one.
        EXPECT_TRUE (testhilfe::alleEndlich (aus)) << name;
        EXPECT_LE (testhilfe::spitze (aus), Begrenzer::decke) << name;
    }
}

TEST (Begrenzer, LeiseSignalePassierenUnveraendert)
{
    // Below the knee (and the knee itself) nothing but the delay touches the signal.
    Begrenzer b;
    b.bereite (48000.0, 2);
    auto ein = testhilfe::sinus (300.0, 48000.0, 4800, 0.6f);
    // One sample sits exactly on the knee in each polarity, so the limit has to be inclusive and
    // go by magnitude.
    ein.setSample (0, 2000, Begrenzer::knie);
    ein.setSample (1, 3000, -Begrenzer::knie);
    const auto aus = begrenze (b, ein);
    const int d = b.getVerzoegerung();
    // Starts at d because the frames before it come from the empty delay line and have no input to
    // match.
    for (int k = 0; k < 2; ++k)
        for (int i = d; i < 4800; ++i)
            ASSERT_EQ (aus.getSample (k, i), ein.getSample (k, i - d)) << "frame " << i;
    EXPECT_EQ (b.getKleinsteVerstaerkung(), 1.0f);
}

TEST (Begrenzer, NaNWirdNullUndStoertDenDetektorNicht)
{
    Begrenzer b;
    b.bereite (48000.0, 2);
    auto ein = testhilfe::sinus (300.0, 48000.0, 4800, 0.5f);
    ein.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    const auto aus = begrenze (b, ein);
    const int d = b.getVerzoegerung();
    // The repaired sample leaves the delay line at 1000 + 145 = 1145.
    EXPECT_EQ (aus.getSample (0, 1000 + d), 0.0f);
    // A NaN that reached the detector could pull the gain away from 1, and the neighbouring
    // samples would no longer match bit for bit below.
    EXPECT_EQ (b.getKleinsteVerstaerkung(), 1.0f);
    // The owner's check after the limiter learns of the repaired sample only through this count.
    EXPECT_EQ (b.getErsetzteNichtEndliche(), 1u);
    for (int i = d; i < 4800; ++i)
    {
        if (i != 1000 + d)
        {
            ASSERT_EQ (aus.getSample (0, i), ein.getSample (0, i - d)) << "frame " << i;
        }
    }
}

TEST (Begrenzer, LautesSignalSenktDieVerstaerkung)
{
    Begrenzer b;
    b.bereite (48000.0, 2);
    const auto aus = begrenze (b, testhilfe::sinus (1000.0, 48000.0, 48000, 2.0f));
    // A gain under 0.5 is what it takes to bring peaks of 2.0 below 1.0.
    EXPECT_LT (b.getKleinsteVerstaerkung(), 0.5f);
    // Settled: the limiter gain brings the peaks to the ceiling, the soft clip rounds them off.
    EXPECT_GT (testhilfe::spitze (aus, 0, 24000), 0.8f);

    b.leere();
    // The output is dropped; the block is run only to refresh the gain reading. Without the reset
    // the limiter would still be recovering from the loud sine here.
    begrenze (b, testhilfe::stille (512));
    EXPECT_EQ (b.getKleinsteVerstaerkung(), 1.0f) << "silent block after leere";
}

TEST (Begrenzer, KompressorSchwelleUndVerhaeltnis)
{
    const auto ein = testhilfe::sinus (200.0, 48000.0, 48000, 0.5f);
    // Each run gets a fresh limiter, so no envelope carries over from one ratio to the next.
    auto lauf = [&] (float verhaeltnis)
    {
        Begrenzer b;
        b.bereite (48000.0, 2);
        b.schwelle = 0.25f;
        b.verhaeltnis = verhaeltnis;
        return begrenze (b, ein);
    };
    const auto aus1 = lauf (1.0f);
    const auto aus1001 = lauf (1.001f);
    // The compressor counts as off up to and including a ratio of 1.001, giving the very same bits
    // as 1.0. The next step, 1.002, must already change the signal.
    EXPECT_EQ (std::memcmp (aus1.getReadPointer (0), aus1001.getReadPointer (0), sizeof (float) * 48000), 0);
    const auto aus1002 = lauf (1.002f);
    EXPECT_NE (std::memcmp (aus1.getReadPointer (0), aus1002.getReadPointer (0), sizeof (float) * 48000), 0);

    // 4:1 above 0.25: a steady peak of 0.5 comes out at 0.25 * 2^(1/4) (about 0.297).
    const float settled = testhilfe::spitze (lauf (4.0f), 0, 24000);
    EXPECT_NEAR (settled, 0.25f * std::pow (2.0f, 0.25f), 0.015f);
}

TEST (Begrenzer, KompressorErholtSichVonUnendlich)
{
    Begrenzer b;
    b.bereite (48000.0, 2);
    b.schwelle = 0.25f;
    b.verhaeltnis = 4.0f;
    auto ein = testhilfe::sinus (200.0, 48000.0, 24000, 0.5f);
    // An envelope that takes in infinity cannot decay by multiplication, since infinity times any
    // positive factor stays infinity, and the gain derived from it would hold the output at zero.
    ein.setSample (0, 100, std::numeric_limits<float>::infinity());
    const auto aus = begrenze (b, ein);
    EXPECT_TRUE (testhilfe::alleEndlich (aus));
    // Looks from frame 12000 on, about a quarter of a second after the fault. The settled peak for
    // this signal and ratio is near 0.297, so 0.2 asks for most of it back.
    EXPECT_GT (testhilfe::spitze (aus, 0, 12000), 0.2f) << "the envelope stuck at infinity";
}

TEST (Begrenzer, AusgangsPegelRampe)
{
    Begrenzer b;
    b.bereite (48000.0, 1);
    b.setAusgangsPegel (0.5f);
    // A constant 0.4 stays below the knee, so the output shows the level ramp and nothing else.
    const auto ein = testhilfe::gleichspannung (4000, 0.4f, 1);
    const auto aus = begrenze (b, ein);
    const int d = b.getVerzoegerung();
    // 20 ms ramp: 960 frames from 1.0 down to 0.5, then steady.
    EXPECT_NEAR (aus.getSample (0, d + 479), 0.4f * 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ (aus.getSample (0, d + 959), 0.2f);
    EXPECT_FLOAT_EQ (aus.getSample (0, 3999), 0.2f);

    // A target equal within float tolerance does not restart the ramp; leere lands on the target.
    b.setAusgangsPegel (0.5f + 1e-9f);
    b.setAusgangsPegel (0.25f);
    // Without this call the first frame would start near the old level, 0.4 * 0.5 = 0.2. The
    // expected 0.1 is 0.4 * 0.25, the new target at once.
    b.leere();
    const auto danach = begrenze (b, ein);
    EXPECT_FLOAT_EQ (danach.getSample (0, d), 0.1f);
}

TEST (Begrenzer, LeereKanaeleUndBloecke)
{
    Begrenzer b;
    b.bereite (48000.0, 2);
    juce::AudioBuffer<float> leer (0, 128);
    // No channels, and below no frames: both calls must return without touching sample data.
    b.verarbeite (leer);
    juce::AudioBuffer<float> ohneFrames (2, 0);
    b.verarbeite (ohneFrames);
    Begrenzer unvorbereitet;
    auto x = testhilfe::gleichspannung (64, 0.3f);
    unvorbereitet.verarbeite (x);
    // An unprepared limiter passes the block without delay. With the 145 frames used at 48 kHz, a
    // block of 64 would still be silent at its end.
    EXPECT_EQ (x.getSample (0, 63), 0.3f);
}

TEST (Begrenzer, EchtzeitSicher)
{
    Begrenzer b;
    b.bereite (48000.0, 2);
    b.verhaeltnis = 3.0f;
    auto puffer = testhilfe::rauschen (12, 512, 4.0f);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 20; ++i)
        {
            // The target changes every 512 frames while a ramp needs 960, so each change after the
            // first meets a ramp still running. The noise at 4.0 keeps compressor and limiter busy
            // too.
            b.setAusgangsPegel (i % 2 ? 0.7f : 1.0f);
            b.verarbeite (puffer);
        }
        b.leere();
    });
}
} // namespace

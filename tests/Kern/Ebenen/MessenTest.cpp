// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Messen.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace kvo::rek;

// Rate for most of the tests. One millisecond is 48 samples, and one bin of the 4096-point
// spectrum is 11.72 Hz.
constexpr double rate48 = 48000.0;

// Pieces of constant value, one after the other, on every channel: a level per piece that
// the window measures can be checked against exactly.
juce::AudioBuffer<float> stufen (std::initializer_list<std::pair<int, float>> stuecke, int kanaele = 2)
{
    int n = 0;
    for (const auto& s : stuecke)
        n += s.first;
    juce::AudioBuffer<float> b (kanaele, n);
    int i = 0;
    for (const auto& s : stuecke)
    {
        for (int k = 0; k < kanaele; ++k)
            juce::FloatVectorOperations::fill (b.getWritePointer (k, i), s.second, s.first);
        i += s.first;
    }
    return b;
}

// One second of a 200 Hz sine at 0.3 with single samples raised by 0.6, so no sample exceeds 0.9.
// Each position must lie within the second, from 0 to rate - 1.
juce::AudioBuffer<float> mitKlicks (double rate, std::initializer_list<int> stellen)
{
    const int n = static_cast<int> (rate);
    auto b = testhilfe::sinus (200.0, rate, n, 0.3f);
    for (const int s : stellen)
        for (int k = 0; k < b.getNumChannels(); ++k)
            b.setSample (k, s, b.getSample (k, s) + 0.6f);
    return b;
}

// Through rahmen the caller gets the number of frames that were summed. The spectrum is a sum and
// not a mean, so the measures that take it need this count as well.
std::vector<double> spektrumVon (const juce::AudioBuffer<float>& b, int& rahmen)
{
    return mess::leistungsSpektrum (b, rahmen);
}
} // namespace

TEST (Messen, AktivIstNurUeberEinemHundertstelDerSpitze)
{
    // The peak is 0.5, so the limit is 0.005. The sample there must not count, while the next
    // larger float must, with either sign.
    const float genau = 0.005f;
    const float knappDarueber = std::nextafter (genau, 1.0f);
    const struct
    {
        float wert;
        int erwarteterLetzter;
    } faelle[] { { genau, 10 }, { knappDarueber, 50 }, { -knappDarueber, 50 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.wert);
        auto b = testhilfe::stille (100);
        b.setSample (1, 10, 0.5f); // the peak lies on the second channel only
        b.setSample (0, 50, f.wert);
        int erster = -1, letzter = -1;
        ASSERT_TRUE (mess::aktiverBereich (b, erster, letzter));
        EXPECT_EQ (10, erster);
        EXPECT_EQ (f.erwarteterLetzter, letzter);
        // The duration is the distance between the first and the last active sample, not their
        // count: 10 and 50 at 1000 Hz give 0.04 s.
        EXPECT_DOUBLE_EQ ((f.erwarteterLetzter - 10) / 1000.0, mess::aktiveDauer (b, 1000.0));
    }

    int erster = -1, letzter = -1;
    EXPECT_FALSE (mess::aktiverBereich (testhilfe::stille (100), erster, letzter));
    // On silence both indices are set to 0, so the -1 they held before must be gone.
    EXPECT_EQ (0, erster);
    EXPECT_EQ (0, letzter);
    EXPECT_DOUBLE_EQ (0.0, mess::aktiveDauer (testhilfe::stille (100), rate48));
}

TEST (Messen, AktiverBereichUndSpitzeWieIhreDefinition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float unendlich = std::numeric_limits<float>::infinity();
    // The fixed seed gives the same buffers on every run, so a failure can be repeated from the
    // trace text.
    std::mt19937 zufall (5);
    std::uniform_int_distribution<int> stelle (0, 1 << 20);
    // Small sizes on purpose: lengths 1 to 41 include those that are no multiple of 4 or 8, so
    // leftover samples at the end of a block are covered.
    for (int kanaele = 1; kanaele <= 3; ++kanaele)
        for (int n = 1; n <= 41; ++n)
            for (int fall = 0; fall < 6; ++fall)
            {
                SCOPED_TRACE (testing::Message() << kanaele << " Kanaele, " << n << " Samples, Fall " << fall);
                // Quiet noise, a peak, samples either side of 1 % of it, on any channel and at
                // any place, and now and then a value that is not finite.
                juce::AudioBuffer<float> b (kanaele, n);
                std::uniform_real_distribution<float> leise (-0.004f, 0.004f);
                for (int k = 0; k < kanaele; ++k)
                    for (int i = 0; i < n; ++i)
                        b.setSample (k, i, leise (zufall));
                // Each call picks its own random place and may overwrite an earlier value, even
                // the peak. The expected values are therefore worked out from the finished buffer
                // and not from what was placed.
                const auto setze = [&] (float wert) { b.setSample (stelle (zufall) % kanaele, stelle (zufall) % n, wert); };
                setze (fall % 2 == 0 ? 0.5f : -0.5f);
                setze (std::nextafter (0.005f, 1.0f));
                setze (0.005f);
                if (fall >= 4)
                    setze (fall == 4 ? nan : -unendlich);

                // By the definitions: the peak skips NaN; the range reads non-finite samples as 0.
                float spitze = 0.0f, endlicheSpitze = 0.0f;
                for (int k = 0; k < kanaele; ++k)
                    for (int i = 0; i < n; ++i)
                    {
                        const float x = std::abs (b.getSample (k, i));
                        // The order of the arguments matters: std::max returns its first argument
                        // when the comparison with NaN is false, so NaN never replaces the peak.
                        spitze = std::max (spitze, x);
                        if (std::isfinite (x))
                            endlicheSpitze = std::max (endlicheSpitze, x);
                    }
                int von = -1, bis = -1;
                // Time is the outer loop, so von becomes the earliest active sample on any channel
                // and bis the latest.
                for (int i = 0; i < n; ++i)
                    for (int k = 0; k < kanaele; ++k)
                    {
                        const float x = b.getSample (k, i);
                        // The threshold is formed in double. Rounded to float it could fall on the
                        // other side of the samples placed right beside 1 %.
                        if (std::isfinite (x) && static_cast<double> (std::abs (x)) > 0.01 * endlicheSpitze)
                        {
                            von = von < 0 ? i : von;
                            bis = i;
                        }
                    }

                EXPECT_EQ (mess::spitzenwert (b), spitze);
                int erster = -1, letzter = -1;
                EXPECT_EQ (mess::aktiverBereich (b, erster, letzter), von >= 0);
                // With no active sample von stays -1, while the function reports 0; the maximum
                // joins the two.
                EXPECT_EQ (erster, std::max (von, 0));
                EXPECT_EQ (letzter, std::max (bis, 0));
                const mess::Klangsicht sicht (b);
                EXPECT_EQ (sicht.spitze(), endlicheSpitze);
            }
}

TEST (Messen, EinPufferAlsGeleertMarkiertIstStill)
{
    auto b = testhilfe::sinus (440.0, rate48, 4800);
    // The pointer has to be fetched before clear(), because getWritePointer takes the cleared mark
    // off again.
    float* roh = b.getWritePointer (0);
    b.clear();
    roh[100] = 0.9f; // written behind the flag's back
    // Confirms that the write through the old pointer left the mark in place, which is the state
    // this test is about.
    ASSERT_TRUE (b.hasBeenCleared());
    int erster = -1, letzter = -1;
    EXPECT_FALSE (mess::aktiverBereich (b, erster, letzter));
    EXPECT_EQ (-1, mess::einsatzIndex (b, rate48, -20.0));
}

TEST (Messen, EinsatzIndexGehtInMillisekundenfenstern)
{
    // At 48 kHz the windows are 48 samples long, so the step at 1000 falls into window 20, which
    // starts at 960. Its eight loud samples pass even a threshold of -1 dB, which fits a peak per
    // window and not a mean.
    const auto schritt = stufen ({ { 1000, 0.0f }, { 2000, 0.5f } });
    // The quiet lead at 0.004 lies about 42 dB below 0.5. A threshold of -20 skips it and finds
    // 1056, the first loud window; one held at -80 finds the lead at 960.
    const auto leiseVorlauf = stufen ({ { 960, 0.0f }, { 96, 0.004f }, { 2000, 0.5f } });
    const struct
    {
        const char* name;
        const juce::AudioBuffer<float>* puffer;
        double rate;
        double schwelle;
        // The result is always the start of a window. At a rate of 1000 a millisecond would be one
        // sample, but the minimum of 8 applies, and 1000 is a multiple of 8.
        int erwartet;
    } faelle[] {
        { "Stufe", &schritt, rate48, -20.0, 960 },
        { "Fenster mindestens 8", &schritt, 1000.0, -20.0, 1000 },
        { "leiser Vorlauf unter -20 dB", &leiseVorlauf, rate48, -20.0, 1056 },
        { "unter -80 gilt -80", &leiseVorlauf, rate48, -200.0, 960 },
        { "ueber -1 gilt -1", &schritt, rate48, 6.0, 960 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        EXPECT_EQ (f.erwartet, mess::einsatzIndex (*f.puffer, f.rate, f.schwelle));
    }
    EXPECT_EQ (-1, mess::einsatzIndex (testhilfe::stille (4800), rate48, -20.0));
    // 15 samples do not fill one window of 48, so there is nothing to measure.
    EXPECT_EQ (-1, mess::einsatzIndex (stufen ({ { 15, 0.5f } }), rate48, -20.0));
    // The last, incomplete window is not looked at.
    EXPECT_EQ (-1, mess::einsatzIndex (stufen ({ { 96, 0.0f }, { 1, 0.5f } }), rate48, -20.0));
}

TEST (Messen, LeistungsSpektrumStimmtMitEinerDirektenDftUeberein)
{
    // One sample short of a second frame, so the spectrum holds exactly one frame and can be
    // compared with a single transform.
    const auto b = testhilfe::rauschen (7, 4096 + 2047, 0.5f);
    int rahmen = 0;
    const auto s = spektrumVon (b, rahmen);
    ASSERT_EQ (1, rahmen);
    ASSERT_EQ (2048u, s.size());
    // The first bin, the last one and three between them are enough to expose a wrong scale, a
    // shifted bin or a missing end.
    for (const int bin : { 0, 1, 100, 1234, 2047 })
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < 4096; ++i)
        {
            // A Hann window with a period of 4096: the divisor is 4096 and not 4095. The other
            // form would change the values slightly.
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / 4096.0);
            // The reference takes the mean of both channels, so the measure has to mix down before
            // it transforms.
            const double x = 0.5 * (b.getSample (0, i) + b.getSample (1, i)) * w;
            const double phi = -2.0 * juce::MathConstants<double>::pi * bin * i / 4096.0;
            re += x * std::cos (phi);
            im += x * std::sin (phi);
        }
        // The tolerance is relative, with a small fixed part for bins whose power is close to 0.
        EXPECT_NEAR (re * re + im * im, s[static_cast<std::size_t> (bin)], 1e-3 * (re * re + im * im) + 1e-6) << bin;
    }

    // Frames advance by 2048 while a whole frame fits; the sums are not divided.
    for (const auto& [n, erwartet] : { std::pair { 4095, 0 }, { 4096, 1 }, { 6143, 1 }, { 6144, 2 } })
    {
        int r = -1;
        const auto sp = spektrumVon (testhilfe::rauschen (1, n), r);
        EXPECT_EQ (erwartet, r) << n;
        EXPECT_EQ (2048u, sp.size());
    }
}

TEST (Messen, FlachheitVonRauschenSinusUndKurzemKlang)
{
    // With no complete frame the result is 1.0, the value for noise. Callers cannot tell a sound
    // that is too short, or silent, from real noise by this number.
    EXPECT_DOUBLE_EQ (1.0, mess::spektralWerte (testhilfe::sinus (1000.0, rate48, 4095), rate48));
    EXPECT_DOUBLE_EQ (1.0, mess::spektralWerte (testhilfe::stille (48000), rate48));
    EXPECT_LT (mess::spektralWerte (testhilfe::sinus (1000.0, rate48, 48000), rate48), 0.01);
    EXPECT_GT (mess::spektralWerte (testhilfe::rauschen (3, 48000), rate48), 0.8);

    // Only the active range counts: silence around a short tone leaves it "like noise".
    auto kurz = testhilfe::stille (48000);
    // 3000 samples are less than one frame of 4096. Although the whole buffer would hold many
    // frames, the active range does not hold one.
    const auto ton = testhilfe::sinus (1000.0, rate48, 3000);
    for (int k = 0; k < 2; ++k)
        kurz.copyFrom (k, 20000, ton, k, 0, 3000);
    EXPECT_DOUBLE_EQ (1.0, mess::spektralWerte (kurz, rate48));
}

TEST (Messen, BaenderZehnPegelMitBoden)
{
    int rahmen = -1;
    const auto kurzesSpektrum = spektrumVon (testhilfe::rauschen (1, 3000), rahmen);
    // 3000 samples give a spectrum with no frames, and then all ten bands read the floor of -120.
    const auto kurz = mess::baender (kurzesSpektrum, rahmen, rate48);
    ASSERT_EQ (10u, kurz.size());
    for (const double p : kurz)
        EXPECT_EQ (-120.0, p);
    EXPECT_EQ (kurz, mess::baenderVon (testhilfe::rauschen (1, 3000), rate48));
    // A spectrum of 2047 bins has the wrong size and is refused with the same floor, even though
    // its frame count is valid.
    EXPECT_EQ (kurz, mess::baender (std::vector<double> (2047, 1.0), 3, rate48));

    // A 1 kHz tone is loudest in the band 630..1250 Hz.
    const auto b = mess::baenderVon (testhilfe::sinus (1000.0, rate48, 48000), rate48);
    ASSERT_EQ (10u, b.size());
    EXPECT_EQ (4, std::max_element (b.begin(), b.end()) - b.begin());

    // Each band sums its bins over the frames: flat 1.0 per bin and frame.
    const std::vector<double> flach (2048, 2.0);
    const auto f = mess::baender (flach, 2, 4096.0); // 1 Hz per bin
    // band 0 holds bins 40..80 (41 bins), the last one bins 2047..2047 (clamped)
    EXPECT_NEAR (10.0 * std::log10 (41.0 + 1e-18), f[0], 1e-9);
    EXPECT_NEAR (10.0 * std::log10 (1.0 + 1e-18), f[9], 1e-9);
}

TEST (Messen, FormAbstand)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The mean difference is taken out first, so only the shape counts. For 0, 1, 2 against zeros
    // the mean is 1, the remainders are -1, 0 and 1, and their mean size is 2/3. Unequal lengths,
    // empty lists and a NaN give 0.
    const struct
    {
        std::vector<double> a, b;
        double erwartet;
    } faelle[] {
        { { 0, 0, 0 }, { 5, 5, 5 }, 0.0 },
        { { 0, 0, 0 }, { 5, 5 }, 0.0 },
        { {}, {}, 0.0 },
        { { 0, 1, 2 }, { 0, 0, 0 }, 2.0 / 3.0 },
        { { -10, 0, -10, 0 }, { 0, 0, 0, 0 }, 5.0 },
        { { 0, nan, 0 }, { 0, 0, 0 }, 0.0 },
    };
    for (const auto& f : faelle)
        EXPECT_NEAR (f.erwartet, mess::formAbstand (f.a, f.b), 1e-12);
}

TEST (Messen, KontrastAusDemNeunzigUndZehntenPerzentil)
{
    // 20 ms windows at 48 kHz hold 960 samples. Eleven windows from 0 to -20 dB in steps of 2 dB,
    // one silent window that lies more than 50 dB down: p90 = -2, p10 = -18.
    std::vector<std::pair<int, float>> stuecke;
    // Amplitude from decibels: i = 10 is -20 dB, or 0.1. Both ends of the list lie outside the two
    // percentiles, so a plain maximum minus minimum would give 20 and not 16.
    for (int i = 0; i <= 10; ++i)
        stuecke.push_back ({ 960, static_cast<float> (std::pow (10.0, -2.0 * i / 20.0)) });
    stuecke.push_back ({ 960, 0.0f });
    juce::AudioBuffer<float> b (2, 12 * 960);
    int i = 0;
    for (const auto& s : stuecke)
    {
        for (int k = 0; k < 2; ++k)
            juce::FloatVectorOperations::fill (b.getWritePointer (k, i), s.second, s.first);
        i += s.first;
    }
    EXPECT_NEAR (16.0, mess::kontrast (b, rate48), 1e-5);

    // One sample short of four windows, the least this measure works with.
    EXPECT_EQ (0.0, mess::kontrast (testhilfe::rauschen (1, 4 * 960 - 1), rate48));
    EXPECT_NEAR (0.0, mess::kontrast (stufen ({ { 4 * 960, 0.5f } }), rate48), 1e-9);
    // Fewer than four windows within 50 dB of the loudest.
    EXPECT_EQ (0.0, mess::kontrast (stufen ({ { 3 * 960, 0.5f }, { 5 * 960, 0.0f } }), rate48));
    // No rate: windows of 16 samples.
    EXPECT_NEAR (0.0, mess::kontrast (stufen ({ { 64, 0.5f } }), 0.0), 1e-9);
}

TEST (Messen, KlarheitUndCentEinesStetigenTons)
{
    const auto ton = testhilfe::sinus (440.0, rate48, 48000);
    // Each call of spektrumVon overwrites this count. It still fits every spectrum below, because
    // all the buffers measured are 48000 samples long and give 22 frames.
    int rahmen = 0;
    const auto s = spektrumVon (ton, rahmen);
    EXPECT_GT (mess::klarheit (ton, rate48), 0.99);
    EXPECT_LE (mess::klarheit (ton, rate48), 1.0);
    // The parabola through three power bins leans a few cents toward the nearer bin centre.
    EXPECT_LT (mess::centDaneben (ton, rate48, 440.0, s, rahmen), 4.0);
    // Without a root it is estimated from the period (lag 109: 440.4 Hz).
    EXPECT_LT (mess::centDaneben (ton, rate48, 0.0, s, rahmen), 4.0);
    // On a bin centre (32 bins of 11.72 Hz) nothing leans.
    const auto mitte = testhilfe::sinus (375.0, rate48, 48000);
    const auto sm = spektrumVon (mitte, rahmen);
    EXPECT_LT (mess::centDaneben (mitte, rate48, 375.0, sm, rahmen), 0.05);

    // 50 cents off the grid of A 440.
    const auto schief = testhilfe::sinus (440.0 * std::pow (2.0, 50.0 / 1200.0), rate48, 48000);
    const auto ss = spektrumVon (schief, rahmen);
    // 50 cents is the farthest a pitch can lie from a grid of semitones. The wider tolerance
    // allows for the leaning of the parabola.
    EXPECT_NEAR (50.0, mess::centDaneben (schief, rate48, 440.0, ss, rahmen), 8.0);
    // One octave up is on the grid again.
    const auto oktave = testhilfe::sinus (880.0, rate48, 48000);
    const auto so = spektrumVon (oktave, rahmen);
    EXPECT_LT (mess::centDaneben (oktave, rate48, 440.0, so, rahmen), 4.0);

    const auto rauschen = testhilfe::rauschen (5, 48000);
    EXPECT_LT (mess::klarheit (rauschen, rate48), 0.3);
    EXPECT_EQ (0.0, mess::klarheit (testhilfe::stille (48000), rate48));
    // The stretch must reach 2048 samples behind its start.
    EXPECT_EQ (0.0, mess::klarheit (testhilfe::sinus (440.0, rate48, 2048), rate48));
    // Without a spectrum there is nothing to search, and 0 comes back, the same as for a tone
    // exactly in tune.
    EXPECT_EQ (0.0, mess::centDaneben (ton, rate48, 440.0, {}, 0));
    // Here the spectrum is valid, but the buffer handed in with it is too short, and that alone
    // gives 0.
    EXPECT_EQ (0.0, mess::centDaneben (testhilfe::sinus (440.0, rate48, 4096), rate48, 440.0, s, rahmen));
}

TEST (Messen, CentDanebenAmOberenRandDesSpektrums)
{
    // A root near the rate puts the search at the top bin, which has no upper neighbour.
    const auto ton = testhilfe::sinus (440.0, rate48, 48000);
    // A spectrum made by hand, flat but for its last bin, so the highest value sits where the
    // parabola would need bin 2048.
    std::vector<double> spitzeOben (2048, 1.0);
    spitzeOben[2047] = 100.0;
    const double c = mess::centDaneben (ton, rate48, 48000.0, spitzeOben, 1);
    // Only a finite result that is not negative is asked for; the size of the deviation has no
    // meaning at this edge.
    EXPECT_TRUE (std::isfinite (c));
    EXPECT_GE (c, 0.0);
}

TEST (Messen, AnstiegZwischenMinusVierzigUndMinusDreiDezibel)
{
    // A linear fade-in over 100 ms crosses -40 dB at 1 ms and -3 dB at 70.8 ms.
    auto rampe = stufen ({ { 4800, 0.0f }, { 91200, 1.0f } });
    // Replaces the silent first 100 ms by a line from 0 up to the level of 1.0 that follows, so
    // there is no step at sample 4800.
    for (int i = 0; i < 4800; ++i)
        for (int k = 0; k < 2; ++k)
            rampe.setSample (k, i, static_cast<float> (i / 4800.0));
    // -40 dB is 0.01 and -3 dB is about 0.708 of the full level, so the line crosses them at 1 and
    // 70.8 ms. The difference is near 70.
    EXPECT_NEAR (70.0, mess::anstieg (rampe, rate48), 2.0);

    // Within 40 dB of the loudest for only 500 steps.
    const auto halb = stufen ({ { 24000, 0.5f }, { 48000, 0.0f } });
    EXPECT_EQ (-1.0, mess::anstieg (halb, rate48));
    // -1 means no value, which keeps it apart from a very short rise. 47999 samples are one short
    // of a full second.
    EXPECT_EQ (-1.0, mess::anstieg (stufen ({ { 47999, 0.5f } }), rate48));
    EXPECT_EQ (-1.0, mess::anstieg (stufen ({ { 96000, 0.0001f } }), rate48)); // -80 dB
    // A rate below 1000 would leave less than one sample per millisecond step.
    EXPECT_EQ (-1.0, mess::anstieg (stufen ({ { 96000, 0.5f } }), 999.0));
    // The first window holds only its upper half: 3 dB down, just under the -3 dB line.
    EXPECT_EQ (1.0, mess::anstieg (stufen ({ { 96000, 0.5f } }), rate48));
}

TEST (Messen, KnacksInnerhalbVonFuenfzigMillisekundenVerschmelzen)
{
    const double rate = 44100.0;
    // The bare sine has to stay without a hit; otherwise the counts below would not be due to the
    // added clicks.
    EXPECT_TRUE (mess::knackser (mitKlicks (rate, {}), rate, 30.0, -30.0).empty());

    const auto einer = mess::knackser (mitKlicks (rate, { 10000 }), rate, 30.0, -30.0);
    ASSERT_EQ (1u, einer.size());
    // The index is the start of a millisecond window and not the click itself. At 44100 Hz a
    // window has 44 samples, so 10000 / 44 gives 227, and 227 * 44 is 9988.
    EXPECT_EQ (10000 / 44 * 44, einer[0].index);
    EXPECT_GT (einer[0].ueberUmgebungDb, 30.0f);
    EXPECT_LE (einer[0].unterSpitzeDb, 0.0f);

    // 30 ms is less than the merge distance of 2205 samples, 60 ms is more.
    const auto nah = mess::knackser (mitKlicks (rate, { 10000, 10000 + 1323 }), rate, 30.0, -30.0);
    ASSERT_EQ (1u, nah.size());
    // When two clicks merge, the index of the first one is kept.
    EXPECT_EQ (einer[0].index, nah[0].index);
    const auto weit = mess::knackser (mitKlicks (rate, { 10000, 10000 + 2646 }), rate, 30.0, -30.0);
    ASSERT_EQ (2u, weit.size());
    EXPECT_EQ ((10000 + 2646) / 44 * 44, weit[1].index);

    // A click below the absolute floor under the peak does not count.
    auto leise = testhilfe::sinus (200.0, rate, 44100, 0.9f);
    // The step of 0.001 lies about 59 dB below the sine's peak of 0.9, far under the floor of -20
    // dB that this call asks for.
    for (int k = 0; k < 2; ++k)
        leise.setSample (k, 10000, leise.getSample (k, 10000) + 0.001f);
    EXPECT_TRUE (mess::knackser (leise, rate, 30.0, -20.0).empty());
    // No click can stand 300 dB above its surroundings, so the first threshold alone is enough to
    // reject it.
    EXPECT_TRUE (mess::knackser (mitKlicks (rate, { 10000 }), rate, 300.0, -30.0).empty());
    EXPECT_TRUE (mess::knackser (testhilfe::sinus (200.0, rate, 1023), rate, 30.0, -30.0).empty());
}

TEST (Messen, ObenAnteil)
{
    // -1 means that no share could be measured, unlike 0, which is a real result. A low rate, a
    // root just under 20 Hz, 1023 samples and silence each lead to it.
    EXPECT_EQ (-1.0, mess::obenAnteil (testhilfe::rauschen (1, 8000), 4000.0, 440.0));
    EXPECT_EQ (-1.0, mess::obenAnteil (testhilfe::rauschen (1, 8000), rate48, 19.9));
    EXPECT_EQ (-1.0, mess::obenAnteil (testhilfe::rauschen (1, 1023), rate48, 440.0));
    EXPECT_EQ (-1.0, mess::obenAnteil (testhilfe::stille (48000), rate48, 440.0));
    EXPECT_LT (mess::obenAnteil (testhilfe::sinus (200.0, rate48, 48000), rate48, 440.0), 0.01);
    EXPECT_NEAR (1.0, mess::obenAnteil (testhilfe::sinus (4000.0, rate48, 48000), rate48, 440.0), 0.02);
    // At the cut-off 2 * root two Butterworth sections give -6 dB.
    EXPECT_NEAR (0.5, mess::obenAnteil (testhilfe::sinus (880.0, rate48, 48000), rate48, 440.0), 0.02);
}

TEST (Messen, ResonanzInSechstelOktaven)
{
    int rahmen = 0;
    const auto rauschen = spektrumVon (testhilfe::rauschen (9, 96000), rahmen);
    const auto baender = mess::sechstelOktaven (rauschen, rahmen, rate48);
    ASSERT_EQ (51u, baender.size());
    // The number of bands is the same at both rates, so results taken at 44.1 and 48 kHz can be
    // compared band by band.
    EXPECT_EQ (51u, mess::sechstelOktaven (rauschen, rahmen, 44100.0).size());
    EXPECT_LT (mess::resonanz (rauschen, rahmen, rate48), 6.0);

    const auto ton = spektrumVon (testhilfe::sinus (1000.0, rate48, 96000), rahmen);
    EXPECT_GT (mess::resonanz (ton, rahmen, rate48), 30.0);
    // Without frames the result is 0, while a rate of 0 gives no bands at all. Code that indexes
    // the bands must expect an empty list.
    EXPECT_EQ (0.0, mess::resonanz (ton, 0, rate48));
    EXPECT_TRUE (mess::sechstelOktaven (ton, rahmen, 0.0).empty());
}

TEST (Messen, SenkeVorDerHauptspitze)
{
    // 10 ms windows: -6 dB for 100 ms, -46 dB for 200 ms, then the peak at window 30.
    const auto mitSenke = stufen ({ { 4800, 0.5f }, { 9600, 0.005f }, { 4800, 1.0f }, { 9600, 0.3f } });
    EXPECT_DOUBLE_EQ (290.0, mess::senke (mitSenke, rate48, 10.0, 25.0));
    // The dip must be as deep as asked, from both sides.
    EXPECT_EQ (0.0, mess::senke (mitSenke, rate48, 41.0, 25.0));
    // The early part must lie within the window below the peak.
    EXPECT_EQ (0.0, mess::senke (mitSenke, rate48, 10.0, 5.0));

    // The same kind of rise with no quiet stretch between the two levels, so a step up alone does
    // not count as a dip.
    const auto ohne = stufen ({ { 4800, 0.5f }, { 4800, 1.0f }, { 9600, 0.3f } });
    EXPECT_EQ (0.0, mess::senke (ohne, rate48, 10.0, 25.0));
    EXPECT_EQ (0.0, mess::senke (stufen ({ { 9599, 0.5f } }), rate48, 10.0, 25.0)); // 19 windows
    EXPECT_EQ (0.0, mess::senke (mitSenke, 999.0, 10.0, 25.0));
}

TEST (Messen, AnschlagUeberhang)
{
    // 40 ms at full level, then a tenth of it. The body from 100 to 400 ms lies wholly in the
    // quiet part, which gives 20 dB.
    const auto b = stufen ({ { 1920, 1.0f }, { 48000, 0.1f } });
    EXPECT_NEAR (20.0, mess::anschlagUeberhang (b, rate48), 1e-5);
    EXPECT_EQ (0.0, mess::anschlagUeberhang (stufen ({ { 63, 1.0f } }), rate48));
    // The body 100..400 ms needs more than 63 samples.
    EXPECT_EQ (0.0, mess::anschlagUeberhang (stufen ({ { 4863, 1.0f } }), rate48));
    // A silent body would put 0 under the fraction; the result is defined as 0 instead of
    // infinity.
    EXPECT_EQ (0.0, mess::anschlagUeberhang (stufen ({ { 1920, 1.0f }, { 48000, 0.0f } }), rate48));
}

// Every measure on every hostile buffer and rate: no crash, finite results in their ranges, and
// NaN or infinite samples read as 0.
TEST (Messen, FeindlicheEingabenGebenDefinierteWerte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<std::string, juce::AudioBuffer<float>>> puffer;
    puffer.emplace_back ("ohne Kanaele", juce::AudioBuffer<float>());
    // A buffer may have a length and still no channel, so checking the number of samples alone
    // does not protect a read of channel 0.
    puffer.emplace_back ("ohne Kanaele mit Laenge", juce::AudioBuffer<float> (0, 5000));
    puffer.emplace_back ("ohne Proben", juce::AudioBuffer<float> (2, 0));
    puffer.emplace_back ("eine Probe", stufen ({ { 1, 0.5f } }));
    puffer.emplace_back ("Ton mit NaN und Inf", testhilfe::mitNichtEndlichen (testhilfe::sinus (440.0, rate48, 48000)));
    puffer.emplace_back ("nur NaN", stufen ({ { 48000, nan } }));
    puffer.emplace_back ("nur Inf", stufen ({ { 48000, inf } }, 1));
    // Close to the largest float, so adding two channels or squaring a sample in single precision
    // would overflow to infinity.
    puffer.emplace_back ("riesig", testhilfe::rauschen (2, 48000, 3.0e38f));
    puffer.emplace_back ("acht Kanaele", testhilfe::rauschen (3, 20000, 0.5f, 8));

    // The list covers a rate of zero, a negative one, values that are not finite, one whose window
    // lengths do not fit an int, and one that makes windows shorter than a sample.
    const double raten[] { rate48, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), inf, 1e300, 1.0 };
    const auto endlich = [] (double x) { return std::isfinite (x); };
    for (const auto& [name, b] : puffer)
        for (const double rate : raten)
        {
            SCOPED_TRACE (name + " bei " + std::to_string (rate));
            int erster = -1, letzter = -1;
            const bool aktiv = mess::aktiverBereich (b, erster, letzter);
            // An active result must give ordered indices inside the buffer; an inactive one must
            // give 0 for both.
            EXPECT_TRUE (aktiv ? (erster >= 0 && erster <= letzter && letzter < b.getNumSamples())
                               : (erster == 0 && letzter == 0));
            EXPECT_TRUE (endlich (mess::aktiveDauer (b, rate)));
            const int einsatz = mess::einsatzIndex (b, rate, -20.0);
            // The maximum with 1 keeps the bound usable for empty buffers, where the number of
            // samples is 0.
            EXPECT_TRUE (einsatz >= -1 && einsatz < std::max (b.getNumSamples(), 1));
            const double flach = mess::spektralWerte (b, rate);
            EXPECT_TRUE (flach >= 0.0 && flach <= 1.0);
            int rahmen = -1;
            const auto s = mess::leistungsSpektrum (b, rahmen);
            EXPECT_EQ (2048u, s.size());
            EXPECT_GE (rahmen, 0);
            // Only NaN is ruled out here, which asks less of the band levels than the finite
            // results wanted from the other measures.
            for (const double p : mess::baender (s, rahmen, rate))
                EXPECT_FALSE (std::isnan (p));
            EXPECT_TRUE (endlich (mess::kontrast (b, rate)));
            const double klar = mess::klarheit (b, rate);
            EXPECT_TRUE (klar >= 0.0 && klar <= 1.0);
            EXPECT_TRUE (endlich (mess::resonanz (s, rahmen, rate)));
            EXPECT_TRUE (endlich (mess::centDaneben (b, rate, 440.0, s, rahmen)));
            EXPECT_TRUE (endlich (mess::centDaneben (b, rate, std::nan (""), s, rahmen)));
            for (const auto& k : mess::knackser (b, rate, 30.0, -30.0))
                EXPECT_TRUE (k.index >= 0 && endlich (k.ueberUmgebungDb) && endlich (k.unterSpitzeDb));
            // NaN thresholds must find nothing, and not let every window pass because a comparison
            // came out false.
            EXPECT_TRUE (mess::knackser (b, rate, std::nan (""), std::nan ("")).empty());
            EXPECT_TRUE (endlich (mess::anstieg (b, rate)));
            const double oben = mess::obenAnteil (b, rate, 440.0);
            EXPECT_TRUE (oben == -1.0 || (oben >= 0.0 && endlich (oben)));
            EXPECT_EQ (-1.0, mess::obenAnteil (b, rate, std::nan ("")));
            EXPECT_TRUE (endlich (mess::senke (b, rate, 10.0, 25.0)));
            EXPECT_TRUE (endlich (mess::anschlagUeberhang (b, rate)));
        }

    // Non-finite samples measure as zeros.
    const auto ton = testhilfe::sinus (440.0, rate48, 48000);
    const auto kaputt = testhilfe::mitNichtEndlichen (ton);
    // The same damaged sine, with each bad sample set to 0 by hand. The comparisons below are
    // exact, so skipping such a sample instead of counting it as 0 would show.
    auto genullt = kaputt;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < genullt.getNumSamples(); ++i)
            if (! std::isfinite (genullt.getSample (k, i)))
                genullt.setSample (k, i, 0.0f);
    EXPECT_EQ (mess::kontrast (genullt, rate48), mess::kontrast (kaputt, rate48));
    EXPECT_EQ (mess::klarheit (genullt, rate48), mess::klarheit (kaputt, rate48));
    EXPECT_EQ (mess::baenderVon (genullt, rate48), mess::baenderVon (kaputt, rate48));
    EXPECT_EQ (mess::knackser (genullt, rate48, 30.0, -30.0).size(), mess::knackser (kaputt, rate48, 30.0, -30.0).size());
}

// Nothing is shared between calls: measures running at once give what one alone gives.
TEST (Messen, GleichzeitigWieEinzeln)
{
    auto b = testhilfe::sinus (220.0, rate48, 96000, 0.4f);
    for (int k = 0; k < 2; ++k)
        b.setSample (k, 50000, 0.9f);
    const auto baender = mess::baenderVon (b, rate48);
    const double klar = mess::klarheit (b, rate48);
    const auto klicks = mess::knackser (b, rate48, 30.0, -30.0).size();
    ASSERT_EQ (1u, klicks);

    // Also one reading shared by every thread, which computes its parts on first use.
    const mess::Klangsicht sicht (b);
    // One int per thread: neighbouring ints are separate objects and may be written at the same
    // time, while the packed bits of a vector of bool may not.
    std::vector<int> richtig (4, 0);
    std::vector<std::thread> faeden;
    // The thread number is captured by value because the loop goes on changing it. Everything else
    // is captured by reference and must outlive the threads, which the joins below ensure.
    for (int t = 0; t < 4; ++t)
        faeden.emplace_back ([&, t] {
            bool gleich = true;
            // Repeated so that later rounds read what the shared reading has already computed,
            // while the first may meet other threads still computing it.
            for (int r = 0; r < 3; ++r)
            {
                int k = 0;
                const auto spektrum = mess::leistungsSpektrum (sicht, k);
                gleich = gleich && mess::baender (spektrum, k, rate48) == baender
                         && mess::klarheit (sicht, rate48) == klar
                         && mess::knackser (sicht, rate48, 30.0, -30.0).size() == klicks;
                gleich = gleich && mess::baenderVon (b, rate48) == baender && mess::klarheit (b, rate48) == klar
                         && mess::knackser (b, rate48, 30.0, -30.0).size() == klicks;
            }
            richtig[static_cast<std::size_t> (t)] = gleich ? 1 : 0;
        });
    // All the joins must come before richtig is read, as they are what makes the threads' writes
    // visible here.
    for (auto& f : faeden)
        f.join();
    EXPECT_EQ (std::vector<int> (4, 1), richtig);
}

namespace
{
// The period search as first written: one lag after another, four partial sums per sum.
double klarheitVonHand (const std::vector<float>& x, double rate)
{
    const int n = static_cast<int> (x.size());
    // The lags cover periods from 1000 Hz down to 50 Hz, which is 48 to 960 samples at 48 kHz. The
    // upper end is also held to half the stretch, so at least half of it always overlaps its
    // shifted copy.
    const int lagVon = std::max (static_cast<int> (rate / 1000.0), 2);
    const int lagBis = std::min (static_cast<int> (rate / 50.0), n / 2);
    double staerke = 0.0;
    for (int lag = lagVon; lag <= lagBis; ++lag)
    {
        // Floating-point addition depends on its order. For a result equal to the last bit, the
        // four partial sums and the way they are joined must match the measured code, so this must
        // not be simplified to one running sum.
        double kreuz[4] {}, vorn[4] {}, hinten[4] {};
        int k = 0;
        for (; k + 4 <= n - lag; k += 4)
            for (int j = 0; j < 4; ++j)
            {
                const double a = x[static_cast<std::size_t> (k + j)], b = x[static_cast<std::size_t> (k + j + lag)];
                kreuz[j] += a * b;
                vorn[j] += a * a;
                hinten[j] += b * b;
            }
        // The one to three samples left over go into the first partial sum. Adding them anywhere
        // else could change the last bit.
        for (; k < n - lag; ++k)
        {
            const double a = x[static_cast<std::size_t> (k)], b = x[static_cast<std::size_t> (k + lag)];
            kreuz[0] += a * b;
            vorn[0] += a * a;
            hinten[0] += b * b;
        }
        const double wurzel = std::sqrt (((hinten[0] + hinten[1]) + (hinten[2] + hinten[3]))
                                         * ((vorn[0] + vorn[1]) + (vorn[2] + vorn[3])));
        // Skips lags where almost no energy overlaps, so silence gives 0 and never a division by
        // 0.
        if (wurzel > 1e-12)
            staerke = std::max (staerke, ((kreuz[0] + kreuz[1]) + (kreuz[2] + kreuz[3])) / wurzel);
    }
    // Rounding can push a perfect match slightly above 1, so the result is held to the range the
    // measure promises.
    return std::clamp (staerke, 0.0, 1.0);
}
} // namespace

TEST (Messen, KlarheitAufDasBitWieVonHand)
{
    // Every sample above 1 % of the peak: the stretch starts 30 ms in and runs to the last sample,
    // so its length (and the tails of the sums) follows the buffer's.
    struct Fall
    {
        double rate;
        int stueck;
    };
    // The lengths 4000 to 4003 cover each remainder of a division by 4. The other rates change the
    // range of lags as well.
    for (const auto& f : { Fall { 48000.0, 4000 }, Fall { 48000.0, 4001 }, Fall { 48000.0, 4002 },
                           Fall { 48000.0, 4003 }, Fall { 48000.0, 19200 }, Fall { 44100.0, 5001 },
                           Fall { 22050.0, 3002 }, Fall { 96000.0, 7003 } })
    {
        const int anfang = static_cast<int> (0.03 * f.rate);
        // One sample more than the stretch needs, because the range runs up to the last active
        // index without including it.
        const int laenge = anfang + f.stueck + 1;
        auto b = testhilfe::sinus (233.0, f.rate, laenge, 0.3f);
        const auto zusatz = testhilfe::rauschen (11, laenge, 0.05f);
        // The offset of 0.5 outweighs the sine at 0.3 and the noise at 0.05, so no sample comes
        // near 0 and the whole buffer is active. Both channels get the same noise, so their mean
        // equals channel 0, which the reference reads.
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < laenge; ++i)
                b.setSample (k, i, 0.5f + b.getSample (k, i) + zusatz.getSample (0, i));
        const std::vector<float> stueck (b.getReadPointer (0) + anfang, b.getReadPointer (0) + anfang + f.stueck);
        const double erwartet = klarheitVonHand (stueck, f.rate);
        for (const bool avx : { true, false })
        {
            // This switch applies to the whole process. Both settings must give the same bits as
            // the reference, so results do not depend on the processor.
            mess::avxErlauben (avx);
            EXPECT_EQ (erwartet, mess::klarheit (b, f.rate)) << f.rate << " " << f.stueck << (avx ? " AVX" : "");
        }
    }
    // Sets the switch back for the tests that follow. The checks in the loop use EXPECT and not
    // ASSERT, so a failure there does not return before this line.
    mess::avxErlauben (true);
}

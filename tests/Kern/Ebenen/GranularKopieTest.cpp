// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/GranularKopie.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kvo::rek;

// Renders noise through granularKopie and judges the grain copy by what comes out: silence or
// sound, bit equality, level and finiteness. The helpers fix the sample rate, the note, the first
// seed and a base recipe, so a bit difference between two renders comes from the input a test has
// changed. Two tests also ask wz::granularVerlauf directly how many source samples count as
// usable. The last test feeds extreme numbers through the same path.
constexpr double rate = 48000.0;

Rechenkontext kontext()
{
    Rechenkontext k;
    k.rate = rate;
    return k;
}

// Fields not set here keep the KopieRezept defaults, so a test that alters one field compares
// against the same base cloud.
KopieRezept wolke()
{
    KopieRezept r;
    r.aufgabe = 3;
    r.kornMs = 80.0f;
    r.dichte = 6.0f;
    return r;
}

// werte may be null, which the shortest-source test uses on purpose. The second seed is a
// parameter so that the seed test can change it alone; 24000 samples are half a second.
juce::AudioBuffer<float> rendere (const juce::AudioBuffer<float>& quelle, const KopieRezept& rezept,
                                  const MotorWerte* werte, int laenge = 24000, std::uint32_t saatB = 7u)
{
    juce::AudioBuffer<float> aus (2, laenge);
    granularKopie (kontext(), quelle, rezept, 12345u, saatB, 60, aus, werte);
    return aus;
}

// Noise for ton seconds, then silence up to the length; at the end of the sound a quiet tail of
// schwanzS seconds at schwanzPegel.
juce::AudioBuffer<float> tonDannStille (double tonS, double laengeS, double schwanzS = 0.0, float schwanzPegel = 0.0f)
{
    // Noise first fills the whole length, then everything from ton on is overwritten. With tonS 2
    // and schwanzS 1, samples 96000 to 143999 hold the tail level and the rest is zero.
    auto b = testhilfe::rauschen (5u, static_cast<int> (laengeS * rate), 0.5f);
    const int ton = static_cast<int> (tonS * rate);
    const int schwanz = static_cast<int> ((tonS + schwanzS) * rate);
    for (int c = 0; c < 2; ++c)
        for (int i = ton; i < b.getNumSamples(); ++i)
            b.setSample (c, i, i < schwanz ? schwanzPegel : 0.0f);
    b.setSample (0, 100, 0.5f); // a known peak
    return b;
}

// Eight samples of the source do not count as usable and the engine needs at least 64. So 72
// samples give exactly 64 and sound, while 71 stay below the minimum and must give silence, with
// or without MotorWerte.
TEST (GranularKopie, KuerzesteQuelle)
{
    const MotorWerte werte;
    for (const int laenge : { 71, 72 })
        for (const bool mitWerten : { true, false })
        {
            const auto quelle = testhilfe::rauschen (3u, laenge);
            const int n = wz::granularVerlauf (quelle, mitWerten ? &werte : nullptr, rate);
            const auto aus = rendere (quelle, wolke(), mitWerten ? &werte : nullptr);
            if (laenge == 71)
            {
                EXPECT_LT (n, 64);
                EXPECT_EQ (testhilfe::spitze (aus), 0.0f) << mitWerten;
            }
            else
            {
                EXPECT_EQ (n, 64);
                EXPECT_GT (testhilfe::spitze (aus), 0.0f) << mitWerten;
            }
        }
}

// The threshold is relative to the peak: -41 dB of 0.5 is about 0.00446, below the tail, so the
// end moves to 3 s (144000). At -39.4 dB it is about 0.00536, above the tail, and the end falls
// back to 2 s (96000).
TEST (GranularKopie, VerlaufBisZumHoerbarenEnde)
{
    struct Fall
    {
        const char* was;
        double tonS, laengeS, schwanzS;
        float schwanzPegel, schwelleDb, mindestS, an;
        // Bounds in samples. They are a range where the last noise samples may themselves lie
        // under the threshold, and equal where a limit decides, as with 0.25 s * 48000 = 12000.
        int lo, hi;
    };
    // The tail at 0.00475 lies between 1 % (-40 dB) and -41 dB of the 0.5 peak.
    const Fall faelle[] = {
        { "-40 dB: active range, tail below 1 %", 2.0, 6.0, 1.0, 0.00475f, -40.0f, 0.25f, 1.0f, 95000, 96000 },
        { "-41 dB: backward scan keeps the tail", 2.0, 6.0, 1.0, 0.00475f, -41.0f, 0.25f, 1.0f, 143900, 144000 },
        { "-39.4 dB: backward scan without the tail", 2.0, 6.0, 1.0, 0.00475f, -39.4f, 0.25f, 1.0f, 95000, 96000 },
        { "floor granAktivMinS", 0.1, 6.0, 0.0, 0.0f, -40.0f, 0.25f, 1.0f, 12000, 12000 },
        { "trim off: all but 8", 2.0, 6.0, 0.0, 0.0f, -40.0f, 0.25f, 0.0f, 287992, 287992 },
        { "at most 7.5 s", 9.0, 9.0, 0.0, 0.0f, -40.0f, 0.25f, 0.0f, 360000, 360000 },
    };
    for (const auto& f : faelle)
    {
        MotorWerte werte;
        werte.granAktivAn = f.an;
        werte.granAktivDb = f.schwelleDb;
        werte.granAktivMinS = f.mindestS;
        const auto quelle = tonDannStille (f.tonS, f.laengeS, f.schwanzS, f.schwanzPegel);
        const int n = wz::granularVerlauf (quelle, &werte, rate);
        EXPECT_GE (n, f.lo) << f.was;
        EXPECT_LE (n, f.hi) << f.was;
    }
}

// With a switch at 0 the recipe field must leave the render bit-identical; with it at 1 the same
// field must change the bits.
TEST (GranularKopie, FormUndUnisonNurMitSchalter)
{
    const auto quelle = testhilfe::rauschen (9u, 48000);
    struct Fall
    {
        float formAn, unisonAn;
        bool formWirkt, unisonWirkt;
    };
    for (const Fall f : { Fall { 0.0f, 0.0f, false, false }, Fall { 1.0f, 1.0f, true, true } })
    {
        MotorWerte werte;
        werte.kornFormAn = f.formAn;
        werte.kornUnisonAn = f.unisonAn;
        auto rezept = wolke();
        const auto grund = rendere (quelle, rezept, &werte);
        rezept.kornForm = 2;
        EXPECT_EQ (! testhilfe::bitgleich (grund, rendere (quelle, rezept, &werte)), f.formWirkt) << f.formAn;
        // Form goes back to 0 before unison is raised, so form 2 cannot account for the second
        // difference.
        rezept.kornForm = 0;
        rezept.unison = 4;
        EXPECT_EQ (! testhilfe::bitgleich (grund, rendere (quelle, rezept, &werte)), f.unisonWirkt) << f.unisonAn;
    }
}

// A mono source must sound exactly like a stereo one with the same signal in both channels.
TEST (GranularKopie, MonoFuelltBeideKanaele)
{
    const auto stereo = testhilfe::rauschen (4u, 30000, 0.5f, 2);
    juce::AudioBuffer<float> gleich (2, 30000), mono (1, 30000);
    for (int c = 0; c < 2; ++c)
        gleich.copyFrom (c, 0, stereo, 0, 0, 30000);
    mono.copyFrom (0, 0, stereo, 0, 0, 30000);
    const MotorWerte werte;
    auto rezept = wolke();
    rezept.streuung = 0.8f; // panned grains: each channel reads its own history channel
    EXPECT_TRUE (testhilfe::bitgleich (rendere (gleich, rezept, &werte), rendere (mono, rezept, &werte)));
    // The counter-check: if the second channel were ignored, real stereo would match mono too, and
    // the equality above would prove nothing.
    EXPECT_FALSE (testhilfe::bitgleich (rendere (stereo, rezept, &werte), rendere (mono, rezept, &werte)));
}

TEST (GranularKopie, GleicheSaatGleicheBits)
{
    const auto quelle = testhilfe::rauschen (6u, 40000);
    const MotorWerte werte;
    const auto a = rendere (quelle, wolke(), &werte);
    EXPECT_TRUE (testhilfe::bitgleich (a, rendere (quelle, wolke(), &werte)));
    // Only the second seed differs here, 8 instead of 7, and that alone has to change the grains.
    EXPECT_FALSE (testhilfe::bitgleich (a, rendere (quelle, wolke(), &werte, 24000, 8u)));
    EXPECT_GT (testhilfe::rms (a), 0.01f);
}

TEST (GranularKopie, FeindlicheFelderBleibenEndlich)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr int gross = std::numeric_limits<int>::max();
    constexpr int klein = std::numeric_limits<int>::min();
    const auto quelle = testhilfe::rauschen (2u, 20000);
    for (const float x : { nan, inf, -inf, 1e30f, -1e30f })
    {
        auto rezept = wolke();
        // One bad value goes into all these fields at once, so the loop shows that the result
        // stays finite but not which field broke it.
        rezept.kornMs = rezept.dichte = rezept.streuung = rezept.scan = rezept.pos = x;
        rezept.kante = rezept.kornRueck = rezept.kornAusgleich = x;
        MotorWerte werte;
        werte.granAktivDb = werte.granAktivMinS = werte.kornUnisonDrift = x;
        const auto aus = rendere (quelle, rezept, &werte, 12000);
        EXPECT_TRUE (testhilfe::alleEndlich (aus)) << x;
    }
    for (const int i : { gross, klein })
    {
        auto rezept = wolke();
        rezept.kornNote = rezept.kornForm = rezept.unison = rezept.kornEnde = i;
        const MotorWerte werte;
        juce::AudioBuffer<float> aus (2, 12000);
        // The extreme integer is also passed in the place of the note, where rendere uses 60.
        granularKopie (kontext(), quelle, rezept, 1u, 2u, i, aus, &werte);
        EXPECT_TRUE (testhilfe::alleEndlich (aus)) << i;
    }
    for (const double r : { 0.0, -1.0, 1e30, static_cast<double> (nan) })
    {
        Rechenkontext k;
        k.rate = r;
        // JUCE leaves a new buffer's samples undefined, so a peak of exactly 0 requires
        // granularKopie to write silence even when it rejects the rate.
        juce::AudioBuffer<float> aus (2, 4000);
        granularKopie (k, quelle, wolke(), 1u, 2u, 60, aus, nullptr);
        EXPECT_EQ (testhilfe::spitze (aus), 0.0f) << r;
    }
}
} // namespace

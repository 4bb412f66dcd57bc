// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Butterworth4.h"
#include "Kern/Effekte/SpitzenPegel.h"
#include "Kern/Effekte/Zustandsfilter.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kvo::Butterworth4;
using kvo::spitzenPegel;
using kvo::Zustandsfilter;

TEST (SpitzenPegel, LeereUndGewoehnlichePuffer)
{
    EXPECT_EQ (spitzenPegel (juce::AudioBuffer<float> (0, 64)), 0.0f);
    EXPECT_EQ (spitzenPegel (juce::AudioBuffer<float> (2, 0)), 0.0f);

    // The largest magnitude is negative and sits on the second channel, so 0.8 comes out only if
    // both channels are scanned and absolute values are compared. A signed maximum, or a scan of
    // channel 0 alone, would give 0.25.
    auto b = testhilfe::stille (100);
    b.setSample (1, 57, -0.8f);
    b.setSample (0, 3, 0.25f);
    EXPECT_EQ (spitzenPegel (b), 0.8f);
}

TEST (SpitzenPegel, NichtEndlichZaehltAlsVollausschlag)
{
    const float schlecht[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() };
    for (float s : schlecht)
    {
        // A NaN compares false with everything, so a plain running maximum could step over it and
        // report 5.0. Expecting exactly 1.0 shows that a single non-finite sample overrides the
        // finite ones around it.
        auto b = testhilfe::gleichspannung (200, 5.0f);   // larger samples than the reported peak
        b.setSample (1, 150, s);
        EXPECT_EQ (spitzenPegel (b), 1.0f) << s;
    }
}

TEST (Butterworth4, GrenzfrequenzRegeln)
{
    struct Fall
    {
        float hz;
        bool aktiv;
        float gespeichert;
        double arbeit;   // working cutoff, 0 when inactive
    };
    // The stored value and the working cutoff differ. 30000 Hz is stored as requested but works at
    // 21600 Hz, which is 0.45 × 48000, and 0.6 Hz works at 1 Hz. 0.5 Hz is still inactive although
    // it is stored, while negative and NaN requests are stored as 0.
    const Fall faelle[] = {
        { 0.5f, false, 0.5f, 0.0 },       { 0.6f, true, 0.6f, 1.0 },   { 30000.0f, true, 30000.0f, 21600.0 },
        { -20.0f, false, 0.0f, 0.0 },     { 1000.0f, true, 1000.0f, 1000.0 },
        { std::numeric_limits<float>::quiet_NaN(), false, 0.0f, 0.0 },
    };
    for (const auto& f : faelle)
    {
        Butterworth4 b;
        // The rate is a plain field, so assigning it recomputes nothing. It has to be in place
        // before setGrenzfrequenz derives g from it.
        b.rate = 48000.0;
        b.setGrenzfrequenz (f.hz);
        EXPECT_EQ (b.aktiv, f.aktiv) << f.hz;
        EXPECT_EQ (b.grenzfrequenz, f.gespeichert) << f.hz;
        EXPECT_EQ (b.stufe1.modus, 2);
        if (f.aktiv)
        {
            const float g = static_cast<float> (std::tan (f.arbeit * juce::MathConstants<double>::pi / 48000.0));
            EXPECT_FLOAT_EQ (b.stufe1.g, g) << f.hz;
            EXPECT_FLOAT_EQ (b.stufe2.g, g) << f.hz;
            // These are the reciprocals of the stage Qs 0.5412 and 1.30656. The exact Butterworth
            // value 2 cos(pi/8) = 1.847759 differs from the first by 1.3e-5 and would miss the
            // 1e-6 tolerance.
            EXPECT_NEAR (b.stufe1.k, 1.8477458f, 1e-6f);
            EXPECT_NEAR (b.stufe2.k, 0.7653686f, 1e-6f);
        }
        else
        {
            EXPECT_EQ (b.stufe1.g, 0.0f) << "inactive filter keeps its coefficients";
        }
    }
}

TEST (Butterworth4, GemesseneAntwortFolgtDemEntwurf)
{
    // Bilinear design with prewarped cutoff: |H| at f equals the analogue high-pass at
    // tan(pi f / rate) / tan(pi fc / rate).
    constexpr double rate = 48000.0;
    struct Fall
    {
        float fc;
        double f;
    };
    const Fall faelle[] = { { 100.0f, 25.0 }, { 100.0f, 50.0 }, { 100.0f, 100.0 }, { 100.0f, 400.0 },
                            { 1000.0f, 500.0 }, { 1000.0f, 1000.0 }, { 1000.0f, 5000.0 }, { 8000.0f, 4000.0 } };
    for (const auto& f : faelle)
    {
        Butterworth4 b;
        b.rate = rate;
        b.setGrenzfrequenz (f.fc);
        const auto ein = testhilfe::sinus (f.f, rate, 48000, 0.5f, 1);
        auto aus = ein;
        float* x = aus.getWritePointer (0);
        for (int i = 0; i < aus.getNumSamples(); ++i)
            x[i] = b.schritt (x[i]);

        // At f = fc the ratio v is 1 and the result is -10 log10(2) = -3.01 dB. One octave below a
        // 100 Hz cutoff v is about 2, so v^8 = 256 gives about -24.1 dB.
        const double v = std::tan (juce::MathConstants<double>::pi * f.fc / rate)
                         / std::tan (juce::MathConstants<double>::pi * f.f / rate);
        const double erwartetDb = -10.0 * std::log10 (1.0 + std::pow (v, 8.0));
        EXPECT_NEAR (testhilfe::pegelDb (ein, aus, 24000), erwartetDb, 0.1) << f.fc << " Hz at " << f.f;
    }
}

TEST (Butterworth4, UntaetigLaesstSamplesUnveraendert)
{
    Butterworth4 b;
    b.rate = 48000.0;
    const auto ein = testhilfe::rauschen (7, 4096, 0.9f, 1);

    // The lambda captures the filter by reference, so the second call tests it in its switched-off
    // state. ASSERT_EQ returns from the lambda only, so a mismatch ends this scan while the test
    // goes on.
    auto pruefe = [&] (const char* was)
    {
        const float* x = ein.getReadPointer (0);
        for (int i = 0; i < ein.getNumSamples(); ++i)
            ASSERT_EQ (b.schritt (x[i]), x[i]) << was << " sample " << i;
    };
    pruefe ("fresh filter");

    b.setGrenzfrequenz (200.0f);
    // Running a constant through the active filter charges its states, so the comparison further
    // down works with real values and not with those of a fresh filter.
    for (int i = 0; i < 100; ++i)
        b.schritt (1.0f);
    // The snapshot is taken before switching off, so it covers both the setter and the 4096 noise
    // samples that follow: neither may advance the stage states or recompute h.
    const auto vorher = b;
    b.setGrenzfrequenz (0.3f);
    pruefe ("switched back off");
    EXPECT_EQ (b.stufe1.s1, vorher.stufe1.s1);
    EXPECT_EQ (b.stufe2.s2, vorher.stufe2.s2);
    EXPECT_EQ (b.stufe1.h, vorher.stufe1.h);
}

TEST (Zustandsfilter, SprungantwortJeModus)
{
    // A constant input: the low-pass settles on it, band-pass and high-pass rise and decay to 0.
    struct Fall
    {
        int modus;
        float ende;
    };
    const Fall faelle[] = { { 0, 1.0f }, { 1, 0.0f }, { 2, 0.0f } };
    for (const auto& f : faelle)
    {
        Zustandsfilter z;
        z.modus = f.modus;
        z.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * 200.0 / 48000.0));
        z.k = 1.0f / 0.7071f;
        // h is derived from g and k and has to be computed last. Here g = 0.01309 and k = 1.4142
        // give h = 0.9817.
        z.h = 1.0f / (1.0f + z.g * z.k + z.g * z.g);
        float groesste = 0.0f, letzte = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            letzte = z.schritt (1.0f);
            groesste = std::max (groesste, std::abs (letzte));
        }
        EXPECT_NEAR (letzte, f.ende, 1e-4f) << "modus " << f.modus;
        // Without this check a stage that outputs nothing but zeros would pass the two cases that
        // end at 0.
        EXPECT_GT (groesste, 0.1f) << "modus " << f.modus;
    }
}

TEST (Butterworth4, EchtzeitSicher)
{
    Butterworth4 b;
    auto puffer = testhilfe::rauschen (3, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        b.setGrenzfrequenz (80.0f);
        float* x = puffer.getWritePointer (0);
        for (int i = 0; i < 512; ++i)
            x[i] = b.schritt (x[i]);
        EXPECT_LE (spitzenPegel (puffer), 1.0f);
    });
}
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/TonProben.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mess = kvo::rek::mess;

namespace
{
// Checks two tone measurements, a level in dB and the share of sound that belongs to a root,
// against ranges. Each case carries its own buffer and frequency, and pruefe passes them to
// whichever measurement the test names. Where both limits are equal, the case expects one fixed
// answer, such as -200 dB for silence or a share of 1 when nothing can be measured.
constexpr double rate = 48000.0;

// Shifts f by c cents, 1200 to the octave: 1000 Hz becomes 1014.5 Hz at 25 cents and 1047.3 Hz at
// 80.
double cent (double f, double c) { return f * std::pow (2.0, c / 1200.0); }

// One measurement per case, expected within [von, bis].
struct Fall
{
    const char* was;
    juce::AudioBuffer<float> puffer;
    double hz;
    double von, bis;
};

// A NaN fails both comparisons, so it cannot slip through as being within range.
template <typename Messung>
void pruefe (std::initializer_list<Fall> faelle, Messung messung)
{
    for (const auto& f : faelle)
    {
        const double wert = messung (f.puffer, f.hz, rate);
        EXPECT_GE (wert, f.von) << f.was;
        EXPECT_LE (wert, f.bis) << f.was;
    }
}

juce::AudioBuffer<float> summe (std::initializer_list<juce::AudioBuffer<float>> teile)
{
    // The first part sets the size, so the list must not be empty and the others need at least as
    // many channels and samples.
    juce::AudioBuffer<float> b (teile.begin()->getNumChannels(), teile.begin()->getNumSamples());
    b.clear();
    for (const auto& t : teile)
        for (int k = 0; k < b.getNumChannels(); ++k)
            b.addFrom (k, 0, t, k, 0, b.getNumSamples());
    return b;
}
} // namespace

TEST (TonProben, TonPegel)
{
    const double f = 1000.0;
    // Two equal channels double the power, and 10 * log10 (2) = 3.01 dB is the middle of the range
    // 2.7 to 3.3.
    pruefe ({
        { "63 Samples", testhilfe::sinus (f, rate, 63, 1.0f, 1), f, -200.0, -200.0 },
        { "0 Hz", testhilfe::sinus (f, rate, 2048, 1.0f, 1), 0.0, -200.0, -200.0 },
        { "Nyquist", testhilfe::sinus (f, rate, 2048, 1.0f, 1), rate / 2.0, -200.0, -200.0 },
        { "voll ausgesteuert, ein Kanal", testhilfe::sinus (f, rate, 2048, 1.0f, 1), f, -0.3, 0.3 },
        // Every channel adds its power.
        { "voll ausgesteuert, zwei Kanaele", testhilfe::sinus (f, rate, 2048, 1.0f, 2), f, 2.7, 3.3 },
        { "25 Cent daneben traegt die Probe", testhilfe::sinus (cent (f, 25.0), rate, 2048, 1.0f, 1), f, -0.5, 0.3 },
        { "80 Cent daneben nicht mehr", testhilfe::sinus (cent (f, 80.0), rate, 2048, 1.0f, 1), f, -60.0, -3.0 },
        { "still", testhilfe::stille (2048, 1), f, -200.0, -200.0 },
    }, mess::tonPegel);
}

TEST (TonProben, GrundtonAnteil)
{
    // 1500 Hz sits on an FFT bin at 48 kHz, so its leakage stays in its own pitch class.
    const double f0 = 1500.0;
    const int n = 2 * 48000;
    const auto sinus = [&] (double f, float pegel = 0.5f) { return testhilfe::sinus (f, rate, n, pegel); };
    pruefe ({
        { "ein Rahmen: nicht messbar", testhilfe::sinus (1.5 * f0, rate, 8191), f0, 1.0, 1.0 },
        { "ohne Grundton", sinus (1.5 * f0), 0.0, 1.0, 1.0 },
        { "still", testhilfe::stille (n), f0, 1.0, 1.0 },
        { "Grundton", sinus (f0), f0, 0.99, 1.0 },
        { "Oktave zaehlt voll", sinus (2.0 * f0), f0, 0.99, 1.0 },
        { "Quinte zaehlt nicht", sinus (1.5 * f0), f0, 0.0, 0.01 },
        { "Grundton und Quinte gleich laut", summe ({ sinus (f0, 0.3f), sinus (1.5 * f0, 0.3f) }), f0, 0.45, 0.55 },
        { "ueber 5 kHz zaehlt nichts", summe ({ sinus (f0 / 2.0, 0.3f), sinus (6000.0, 0.3f) }), f0 / 2.0, 0.99, 1.0 },
    }, mess::grundtonAnteil);
}

TEST (TonProben, LeiseRahmenZaehlenNicht)
{
    // A loud fifth followed by a root 40 dB lower: only the loud frames count.
    const double f0 = 1500.0;
    auto b = testhilfe::sinus (1.5 * f0, rate, 8 * 4096, 0.5f);
    const auto leise = testhilfe::sinus (f0, rate, 8 * 4096, 0.005f);
    for (int k = 0; k < 2; ++k)
        b.copyFrom (k, 4 * 4096, leise, k, 4 * 4096, 4 * 4096);
    // Frames weighted alike regardless of loudness would lift the share to about 0.5, because the
    // quiet half holds nothing but the root.
    EXPECT_LT (mess::grundtonAnteil (b, f0, rate), 0.01);
}

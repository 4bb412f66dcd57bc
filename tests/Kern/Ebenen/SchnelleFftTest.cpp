// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/SchnelleFft.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using kvo::rek::SchnelleFft;

// Checks that SchnelleFft reproduces the JUCE FFT bit for bit, for orders 3 to 13 (8 to 8192
// points) and five kinds of input. Both transforms are built once per order and reused for all
// inputs; the in-place calls get fresh copies of the same input each time. The comparison works on
// bytes, not within a tolerance, so 0.0 against -0.0 already fails, while equal NaN bits pass. One
// generator with a fixed seed runs through all cases in order, so an added random case shifts the
// values of those after it.
bool gleicheBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Inputs of every kind a measure hands over: noise, a windowed tone, silence with one impulse,
// very small and very large values.
std::vector<float> eingabe (int art, int n, std::mt19937& zufall)
{
    std::uniform_real_distribution<float> gleich (-1.0f, 1.0f);
    // Twice n floats, since JUCE's real-only transforms need that much room in place, and the
    // complex call reads the same memory as n pairs.
    std::vector<float> x (static_cast<std::size_t> (2 * n), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        switch (art)
        {
            case 0: x[k] = gleich (zufall); break;
            case 1: x[k] = std::sin (0.05f * i) * (0.5f - 0.5f * std::cos (6.2831853f * i / n)); break;
            case 2: x[k] = i == 7 ? 1.0f : 0.0f; break;
            case 3: x[k] = 1e-30f * gleich (zufall); break;
            // A bin reaches at most 8192 * 1e15 = 8.2e18, whose square of 6.7e37 still fits into a
            // float; nothing turns infinite.
            default: x[k] = 1e15f * gleich (zufall); break;
        }
    }
    // The inverse reads a spectrum: give it one in the upper half as well.
    for (int i = n; i < 2 * n; ++i)
        x[static_cast<std::size_t> (i)] = art == 0 ? gleich (zufall) : 0.0f;
    return x;
}

TEST (SchnelleFft, GleicheBitsWieJuce)
{
    std::mt19937 zufall (17);
    for (int ordnung = 3; ordnung <= 13; ++ordnung)
    {
        juce::dsp::FFT juce (ordnung);
        SchnelleFft wir (ordnung);
        const int n = 1 << ordnung;
        for (int art = 0; art < 5; ++art)
        {
            SCOPED_TRACE (testing::Message() << "Ordnung " << ordnung << ", Art " << art);
            const auto x = eingabe (art, n, zufall);

            auto a = x, b = x;
            juce.performRealOnlyForwardTransform (a.data());
            wir.reellVorwaerts (b.data());
            EXPECT_TRUE (gleicheBits (a, b)) << "vorwaerts";

            for (const bool ohneNegative : { true, false })
            {
                a = x;
                b = x;
                juce.performFrequencyOnlyForwardTransform (a.data(), ohneNegative);
                wir.nurBetraege (b.data(), ohneNegative);
                EXPECT_TRUE (gleicheBits (a, b)) << "Betraege " << ohneNegative;
            }

            a = x;
            b = x;
            juce.performRealOnlyInverseTransform (a.data());
            wir.reellRueckwaerts (b.data());
            EXPECT_TRUE (gleicheBits (a, b)) << "rueckwaerts";

            for (const bool invers : { false, true })
            {
                // Out of place: x is read as n interleaved real and imaginary values and stays
                // untouched, so no copy is needed here.
                const auto* ein = reinterpret_cast<const juce::dsp::Complex<float>*> (x.data());
                std::vector<float> ja (x.size()), wa (x.size());
                juce.perform (ein, reinterpret_cast<juce::dsp::Complex<float>*> (ja.data()), invers);
                wir.komplex (ein, reinterpret_cast<SchnelleFft::Komplex*> (wa.data()), invers);
                EXPECT_TRUE (gleicheBits (ja, wa)) << "komplex " << invers;
            }
        }
    }
}
} // namespace

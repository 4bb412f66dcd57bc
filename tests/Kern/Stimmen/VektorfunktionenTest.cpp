// The own polynomial forms against the double-precision library functions, densely over their
// ranges, and at the values where approximations tend to break: zero and its sign, the seam between
// the two tanh pieces, saturation, infinities and NaN.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Vektorfunktionen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
float erste (kvo::Vier v)
{
    float x[4];
    kvo::sichereVier (x, v);
    return x[0];
}

float tanhS (float x) { return erste (kvo::tanhVier (kvo::vier (x))); }
float hannS (float x) { return erste (kvo::hannVier (kvo::vier (x))); }
} // namespace

TEST (Vektorfunktionen, TanhLiegtNahAmGenauenWert)
{
    double groesste = 0.0, groessteRelativ = 0.0;
    for (int i = -2000000; i <= 2000000; ++i)
    {
        const float x = static_cast<float> (i) * 6.0e-6f;
        const double soll = std::tanh (static_cast<double> (x));
        const double d = std::abs (static_cast<double> (tanhS (x)) - soll);
        groesste = std::max (groesste, d);
        if (soll != 0.0)
            groessteRelativ = std::max (groessteRelativ, d / std::abs (soll));
    }
    EXPECT_LT (groesste, 2.0e-7);
    EXPECT_LT (groessteRelativ, 4.0e-7); // a few units in the last place, near zero as well
}

TEST (Vektorfunktionen, TanhAnDenRaendern)
{
    EXPECT_EQ (tanhS (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (tanhS (-0.0f)));
    EXPECT_FLOAT_EQ (tanhS (1.0e-30f), 1.0e-30f);
    // either side of the seam at 0.625
    for (const float x : { 0.62499994f, 0.625f, 0.62500006f })
        EXPECT_NEAR (tanhS (x), std::tanh (static_cast<double> (x)), 1.5e-7) << x;
    EXPECT_EQ (tanhS (10.0f), 1.0f);
    EXPECT_EQ (tanhS (-50.0f), -1.0f);
    EXPECT_EQ (tanhS (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (tanhS (-std::numeric_limits<float>::max()), -1.0f);
    EXPECT_TRUE (std::isnan (tanhS (std::numeric_limits<float>::quiet_NaN())));
}

TEST (Vektorfunktionen, HannLiegtNahAmGenauenWert)
{
    constexpr double pi = 3.14159265358979323846;
    double groesste = 0.0;
    for (int i = 0; i <= 1000000; ++i)
    {
        const float x = static_cast<float> (pi * i / 1000000.0);
        const double soll = 0.5 - 0.5 * std::cos (static_cast<double> (x));
        groesste = std::max (groesste, std::abs (static_cast<double> (hannS (x)) - soll));
    }
    EXPECT_LT (groesste, 1.5e-7);
    EXPECT_NEAR (hannS (0.0f), 0.0f, 1.0e-7f);
    EXPECT_NEAR (hannS (static_cast<float> (pi)), 1.0f, 1.0e-7f);
}

// Every lane computes alone: the value does not depend on its neighbours or its place.
TEST (Vektorfunktionen, JedeSpurFuerSich)
{
    float x[7] = { -3.0f, -0.3f, 0.0f, 0.2f, 0.7f, 2.5f, 12.0f };
    float y[7];
    std::copy (x, x + 7, y);
    kvo::aufStrecke (y, 7, kvo::tanhVier);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (y[i], tanhS (x[i])) << i;
}

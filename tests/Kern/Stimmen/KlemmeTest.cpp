// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Klemme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double keineZahl = std::numeric_limits<double>::quiet_NaN();
constexpr double unendlich = std::numeric_limits<double>::infinity();
} // namespace

TEST (Klemme, NichtEndlichesWirdZurGrenzeOderZumErsatz)
{
    struct Fall
    {
        double x, erwartet, erwartetOder;
    };
    const Fall faelle[] = {
        { keineZahl, -1.0, 0.25 }, { unendlich, 2.0, 2.0 },   { -unendlich, -1.0, -1.0 }, { 1.0e300, 2.0, 2.0 },
        { -1.0e300, -1.0, -1.0 }, { 0.5, 0.5, 0.5 }, { -1.0, -1.0, -1.0 }, { 2.0, 2.0, 2.0 },
    };
    for (const auto& f : faelle)
    {
        EXPECT_EQ (kvo::klemme (f.x, -1.0, 2.0), f.erwartet) << f.x;
        EXPECT_EQ (kvo::klemmeOder (f.x, -1.0, 2.0, 0.25), f.erwartetOder) << f.x;
    }
}

TEST (Klemme, UnterNyquistAendertNurWasDarueberLiegt)
{
    EXPECT_EQ (kvo::unterNyquist (24000.0, 96000.0), 24000.0);
    EXPECT_EQ (kvo::unterNyquist (24000.0, 16000.0), 7200.0);
    EXPECT_EQ (kvo::unterNyquist (9000.0, 20000.0), 9000.0);
    EXPECT_EQ (kvo::unterNyquist (9000.0, 19999.0), 0.45 * 19999.0);
}

// The fast remainder against the library's exact one: within rounding of x for ordinary distances,
// exact for absurd ones, always inside [0, n), and NaN for non-finite input.
TEST (Klemme, SchnellerRestStimmtMitFmodUeberein)
{
    std::mt19937_64 zufall (7);
    std::uniform_real_distribution<double> laenge (16.0, 5000.0), exponent (-3.0, 17.0);
    for (int i = 0; i < 20000; ++i)
    {
        const double n = std::floor (laenge (zufall));
        const double x = (i % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, exponent (zufall));
        const double r = kvo::schnellerRest (x, n, 1.0 / n);
        ASSERT_GE (r, 0.0) << x << " mod " << n;
        ASSERT_LT (r, n) << x << " mod " << n;
        double genau = std::fmod (x, n);
        if (genau < 0.0)
            genau += n;
        // Near a multiple both ends of the range stand for the same position.
        const double abstand = std::min (std::abs (r - genau), n - std::abs (r - genau));
        ASSERT_LE (abstand, std::abs (x) * 1.0e-15 + 1.0e-12) << x << " mod " << n;
    }
    for (const double x : { keineZahl, unendlich, -unendlich })
        EXPECT_TRUE (std::isnan (kvo::schnellerRest (x, 100.0, 0.01))) << x;
    // Just below a multiple the sum rounds onto the end: it comes back as 0.
    EXPECT_LT (kvo::schnellerRest (std::nextafter (300.0, 0.0), 100.0, 0.01), 100.0);
    EXPECT_LT (kvo::schnellerRest (-std::numeric_limits<double>::denorm_min(), 100.0, 0.01), 100.0);
}

TEST (Klemme, UmlaufBleibtImRing)
{
    const double n = 192004.0;
    const double faelle[] = { -3.6e-12, -1.0e-300, std::nextafter (n, 0.0), n, 3.5 * n, -7.25 * n, 0.0 };
    for (const double x : faelle)
    {
        const double u = kvo::umlauf (x, n);
        EXPECT_GE (u, 0.0) << x;
        EXPECT_LT (u, n) << x;
    }
    for (const double x : { keineZahl, unendlich, -unendlich })
        EXPECT_EQ (kvo::umlauf (x, n), 0.0) << x;
}

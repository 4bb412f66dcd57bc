// The analysis helpers against slow, obvious references and their documented edge cases.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Signalanalyse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <tuple>

namespace
{
using namespace kvo::rek::mk;
// Compares the signal helpers with slow direct computations, closed-form values and edge cases.
// zufallsWerte supplies repeatable input from a seed; dft sums a transform term by term and serves
// both the FFT test and the hand-written Welch spectrum; yinVonHand recomputes a whole pitch track
// from plain sums. Numeric comparisons allow for rounding, whereas the run with AVX switched off
// must match exactly. That test changes a setting outside its own scope and restores it before it
// compares.
constexpr double pi = std::numbers::pi;

std::vector<double> zufallsWerte (std::size_t n, unsigned saat)
{
    std::mt19937 g (saat);
    std::uniform_real_distribution<double> v (-1.0, 1.0);
    std::vector<double> x (n);
    for (auto& w : x)
        w = v (g);
    return x;
}

// Direct transform with n * n terms: vorzeichen -1 is the forward direction, +1 an inverse without
// the division by n.
std::vector<Komplex> dft (const std::vector<Komplex>& x, double vorzeichen)
{
    const std::size_t n = x.size();
    std::vector<Komplex> y (n);
    // The index product is reduced modulo n before it becomes an angle. The phase repeats after n
    // anyway, and small angles keep sine and cosine accurate: for n = 8, j = 5, k = 7 the product
    // 35 becomes 3.
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j)
            y[k] += x[j] * std::polar (1.0, vorzeichen * 2.0 * pi * static_cast<double> ((j * k) % n) / static_cast<double> (n));
    return y;
}

TEST (Signalanalyse, FftStimmtMitDirekterSummeUndUmkehrGibtEingabeZurueck)
{
    for (std::size_t n : { 2u, 8u, 256u, 4096u })
    {
        const auto re = zufallsWerte (n, 1), im = zufallsWerte (n, 2);
        std::vector<Komplex> x (n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = Komplex (re[i], im[i]);
        auto y = x;
        fftInPlace (y, false);
        // The direct sum grows with n squared, about 16.8 million terms at 4096, so that size is
        // checked through the round trip alone.
        if (n <= 256)
        {
            const auto ref = dft (x, -1.0);
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_LT (std::abs (y[k] - ref[k]), 1e-11) << "n " << n << " bin " << k;
        }
        // The result is compared with x without any division here, so the inverse itself has to
        // scale by 1/n.
        fftInPlace (y, true);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_LT (std::abs (y[i] - x[i]), 1e-12) << "n " << n << " index " << i;
    }
    // Forward sign: e^(+2 pi i 3 j / N) lands in bin 3, not in bin N - 3.
    std::vector<Komplex> x (16);
    for (std::size_t j = 0; j < 16; ++j)
        x[j] = std::polar (1.0, 2.0 * pi * 3.0 * static_cast<double> (j) / 16.0);
    fftInPlace (x, false);
    // Sixteen terms of magnitude 1 add up in phase, which gives 16 and also pins the forward
    // transform as unscaled.
    EXPECT_NEAR (std::abs (x[3]), 16.0, 1e-12);
    EXPECT_NEAR (std::abs (x[13]), 0.0, 1e-12);
}

TEST (Signalanalyse, AvxUndSse2GebenDieselbenBits)
{
    std::vector<double> x (20000);
    const auto r = zufallsWerte (x.size(), 4);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin (0.05 * static_cast<double> (i)) + 0.2 * r[i];
    std::vector<Komplex> z (8192);
    // The imaginary part is the same signal seven values later; the highest index, 8191 + 7, stays
    // well inside the 20000 values.
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = Komplex (x[i], x[i + 7]);

    // Recomputes everything from the same x and z on each call, so the AVX setting is the one
    // thing that differs between the two runs.
    auto rechne = [&]
    {
        auto vor = z;
        fftInPlace (vor, false);
        auto zurueck = vor;
        fftInPlace (zurueck, true);
        return std::make_tuple (vor, zurueck, tonhoehenSpur (x, 48000.0).klarheit, welchSpektrum (x, 48000.0, 4096).dichte);
    };
    const auto mitAvx = rechne();
    fftAvxErlauben (false);
    const auto ohne = rechne();
    // Switched on again before the comparisons, so the tests that follow get the setting back
    // whatever these find.
    fftAvxErlauben (true);
    EXPECT_TRUE (std::get<0> (mitAvx) == std::get<0> (ohne));
    EXPECT_TRUE (std::get<1> (mitAvx) == std::get<1> (ohne));
    EXPECT_TRUE (std::get<2> (mitAvx) == std::get<2> (ohne));
    EXPECT_TRUE (std::get<3> (mitAvx) == std::get<3> (ohne));
}

// Periodic means dividing by n, not by n - 1: 0.5 - 0.5 * cos (2 pi i / 4) gives 0, 0.5, 1, 0.5. A
// symmetric window of four would read 0, 0.75, 0.75, 0.
TEST (Signalanalyse, HannFensterIstPeriodisch)
{
    const auto w = hannFenster (4);
    ASSERT_EQ (w.size(), 4u);
    EXPECT_DOUBLE_EQ (w[0], 0.0);
    EXPECT_NEAR (w[1], 0.5, 1e-15);
    EXPECT_DOUBLE_EQ (w[2], 1.0);
    EXPECT_NEAR (w[3], 0.5, 1e-15);
}

// Welch by the book: every segment by direct summation.
Spektrum welchVonHand (const std::vector<double>& x, double rate, std::size_t segment)
{
    // A segment longer than the input shrinks to it, and neighbours overlap by half. For 1300
    // values and n = 512 the hop is 256 and the segments start at 0, 256, 512 and 768; the next
    // would end at 1536, past the input.
    const std::size_t n = std::min (segment, x.size()), h = n / 2, hop = n - h;
    const auto w = hannFenster (static_cast<int> (n));
    double s = 0.0;
    for (double v : w)
        s += v * v;
    Spektrum sp;
    sp.dichte.assign (h + 1, 0.0);
    for (std::size_t k = 0; k <= h; ++k)
        sp.frequenzen.push_back (static_cast<double> (k) * rate / static_cast<double> (n));
    int segmente = 0;
    for (std::size_t st = 0; st + n <= x.size(); st += hop, ++segmente)
    {
        // The mean goes before the window is applied. Afterwards it would already have leaked into
        // the bins next to 0 Hz.
        double m = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            m += x[st + j];
        m /= static_cast<double> (n);
        std::vector<Komplex> seg (n);
        for (std::size_t j = 0; j < n; ++j)
            seg[j] = (x[st + j] - m) * w[j];
        const auto y = dft (seg, -1.0);
        for (std::size_t k = 0; k <= h; ++k)
            sp.dichte[k] += std::norm (y[k]);
    }
    // One-sided density: the inner bins count twice for their mirrored negative frequencies. Bin 0
    // and, for the even n used here, bin n / 2 have no mirror. Dividing by rate and by the sum of
    // squared window values makes the result independent of the window's gain.
    for (std::size_t k = 0; k <= h; ++k)
        sp.dichte[k] *= (k == 0 || k == h ? 1.0 : 2.0) / (std::max (segmente, 1) * rate * s);
    return sp;
}

TEST (Signalanalyse, WelchStimmtMitHandrechnung)
{
    // 1000 values: one segment of 1000 (direct transform); the others one to four power-of-two
    // segments of 512, an odd and an even count.
    struct Fall
    {
        std::size_t laenge, segment, bins;
    };
    // The bins follow from the shortened segment: 1000 values with a wish for 1024 give 1000 / 2 +
    // 1 = 501, a full 512 gives 257.
    for (const Fall f : { Fall { 1000, 1024, 501 }, Fall { 512, 512, 257 }, Fall { 1300, 512, 257 },
                          Fall { 1600, 512, 257 } })
    {
        auto x = zufallsWerte (f.laenge, 7);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += 0.3; // a mean each segment must lose
        const auto sp = welchSpektrum (x, 500.0, static_cast<int> (f.segment));
        const auto ref = welchVonHand (x, 500.0, f.segment);
        ASSERT_EQ (sp.dichte.size(), f.bins);
        for (std::size_t k = 0; k < f.bins; ++k)
        {
            ASSERT_DOUBLE_EQ (sp.frequenzen[k], ref.frequenzen[k]);
            ASSERT_NEAR (sp.dichte[k], ref.dichte[k], 1e-12 * (1.0 + ref.dichte[k])) << f.laenge << " bin " << k;
        }
    }
}

// Exact equality is meant here: windows of 1 and 2 smooth nothing, and a window of 5 is longer
// than the four values.
TEST (Signalanalyse, SavGolGibtKurzeOderUngeglaetteteEingabeUnveraendertZurueck)
{
    const std::vector<double> x { 1.0, 5.0, -2.0, 7.0 };
    EXPECT_EQ (glaetteSavGol (x, 1), x);
    EXPECT_EQ (glaetteSavGol (x, 2), x);
    EXPECT_EQ (glaetteSavGol (x, 5), x);
}

// A local fit of at least second degree reproduces a parabola exactly. Asking for this at the
// first and last values too rules out padding with zeros or repeated values, which would bend the
// ends.
TEST (Signalanalyse, SavGolErhaeltQuadratischeVerlaeufeBisInDieRaender)
{
    std::vector<double> x (40);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i);
        x[i] = 3.0 - 0.5 * t + 0.25 * t * t;
    }
    for (int fenster : { 3, 7, 21 })
    {
        const auto y = glaetteSavGol (x, fenster);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], x[i], 1e-9) << "fenster " << fenster << " index " << i;
    }
    // Noise is smoothed: a 21-point window takes most of its spread away.
    const auto r = zufallsWerte (400, 3);
    const auto g = glaetteSavGol (r, 21);
    // A quadratic fit over 21 points leaves inner white noise about 0.33 of its spread, so the
    // limit of 0.5 has room for the edges and for chance.
    EXPECT_LT (standardabweichung (g), 0.5 * standardabweichung (r));
}

TEST (Signalanalyse, PegelVerlaufZentriertUndStilleBeiMinus200)
{
    const auto still = pegelVerlaufDb (std::vector<double> (1000, 0.0), 48);
    ASSERT_EQ (still.size(), 21u); // one per 48 values, the last one partial
    for (double v : still)
        EXPECT_DOUBLE_EQ (v, -200.0);

    // Constant 0.5: inner windows are full (-6.02 dB); the first covers only [0, 24) of its 48.
    const auto halb = pegelVerlaufDb (std::vector<double> (960, 0.5), 48);
    ASSERT_EQ (halb.size(), 20u);
    // The missing half still counts in the divisor: 0.25 * 24 / 48 = 0.125, or -9.03 dB, 3 dB
    // below a full window.
    EXPECT_NEAR (halb[0], 10.0 * std::log10 (0.25 * 24.0 / 48.0), 1e-9);
    EXPECT_NEAR (halb[10], 10.0 * std::log10 (0.25), 1e-9);
    // A step of zero gives an empty result, not a division by zero.
    EXPECT_TRUE (pegelVerlaufDb (std::vector<double> (10, 1.0), 0).empty());
}

TEST (Signalanalyse, MedianUndStandardabweichung)
{
    struct Fall
    {
        std::vector<double> v;
        double median, streuung;
    };
    // An even count takes the middle of the two inner values: 1, 2, 4, 10 gives 3. The spread
    // divides by n, not n - 1: around the mean 4.25 the squares sum to 48.75, and 48.75 / 4 =
    // 12.1875. An empty list gives 0 for both.
    const Fall faelle[] = {
        { {}, 0.0, 0.0 },
        { { 4.0 }, 4.0, 0.0 },
        { { 3.0, 1.0, 2.0 }, 2.0, std::sqrt (2.0 / 3.0) },
        { { 10.0, 1.0, 4.0, 2.0 }, 3.0, std::sqrt (12.1875) },
    };
    for (const auto& f : faelle)
    {
        EXPECT_DOUBLE_EQ (median (f.v), f.median);
        EXPECT_NEAR (standardabweichung (f.v), f.streuung, 1e-12);
    }
}

// Sends one second of a sine through the 3000 Hz high-pass and compares energies over the second
// half alone, when the filter's start-up has died away.
double sinusGewinnDb (double frequenz, double rate)
{
    std::vector<double> x (static_cast<std::size_t> (rate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin (2.0 * pi * frequenz * static_cast<double> (i) / rate);
    const auto y = hochpass4 (x, 3000.0, rate);
    double ex = 0.0, ey = 0.0;
    for (std::size_t i = x.size() / 2; i < x.size(); ++i)
    {
        ex += x[i] * x[i];
        ey += y[i] * y[i];
    }
    return 10.0 * std::log10 (ey / ex);
}

TEST (Signalanalyse, HochpassIstButterworthVierterOrdnung)
{
    // At its cutoff a Butterworth filter passes half the power, and 10 * log10 (0.5) = -3.01 dB.
    EXPECT_NEAR (sinusGewinnDb (3000.0, 48000.0), -3.01, 0.05);
    EXPECT_NEAR (sinusGewinnDb (12000.0, 48000.0), 0.0, 0.05);
    // Four poles: 24 dB per octave, so two octaves down lie near -48 dB.
    EXPECT_NEAR (sinusGewinnDb (750.0, 48000.0), -48.2, 0.5);
}

// YIN by the book with the table's sizes: direct autocorrelation, no transform.
TonhoehenSpur yinVonHand (const std::vector<double>& x, double rate, int w, int hop, int maxLag, int minLag)
{
    TonhoehenSpur t;
    // A frame needs w + maxLag values after its start, and the strict comparison asks for one
    // more. An input of exactly that length therefore gives no frame.
    for (long long p = 0; p < static_cast<long long> (x.size()) - maxLag - w; p += hop)
    {
        std::vector<double> d (static_cast<std::size_t> (maxLag) + 1), dd (d.size());
        for (int tau = 0; tau <= maxLag; ++tau)
            for (int j = 0; j < w; ++j)
            {
                const double diff = x[static_cast<std::size_t> (p + j)] - x[static_cast<std::size_t> (p + j + tau)];
                d[static_cast<std::size_t> (tau)] += diff * diff;
            }
        // Each difference is divided by the mean of those up to its lag, so short lags no longer
        // win just by being short. Lag 0 is set to 1 because its own difference is zero; the floor
        // of 1e-20 turns a constant signal into 0 instead of NaN.
        dd[0] = 1.0;
        double s = 0.0;
        for (int tau = 1; tau <= maxLag; ++tau)
        {
            s += d[static_cast<std::size_t> (tau)];
            dd[static_cast<std::size_t> (tau)] = tau * d[static_cast<std::size_t> (tau)] / std::max (s, 1e-20);
        }
        double e = 0.0;
        for (int j = 0; j < w; ++j)
            e += x[static_cast<std::size_t> (p + j)] * x[static_cast<std::size_t> (p + j)];
        // The first lag under 0.15 wins, then the search walks down to the bottom of that dip.
        // Taking the overall minimum at once could land on twice the period, an octave too low.
        // That minimum is the fallback when no lag gets under the threshold.
        int tau = -1;
        for (int k = minLag; k < maxLag && tau < 0; ++k)
            if (dd[static_cast<std::size_t> (k)] < 0.15)
                tau = k;
        if (tau < 0)
        {
            tau = minLag;
            for (int k = minLag; k < maxLag; ++k)
                if (dd[static_cast<std::size_t> (k)] < dd[static_cast<std::size_t> (tau)])
                    tau = k;
        }
        else
            while (tau + 1 < maxLag && dd[static_cast<std::size_t> (tau + 1)] < dd[static_cast<std::size_t> (tau)])
                ++tau;
        // A parabola through the three points places the minimum between whole lags: 0.3, 0.1, 0.2
        // gives 0.5 * 0.1 / 0.3 = 0.17 towards the lower neighbour. Since tau stays in [minLag,
        // maxLag - 1], both neighbours exist as long as minLag is at least 1; an almost flat curve
        // gets no shift.
        const double a = dd[static_cast<std::size_t> (tau - 1)], b = dd[static_cast<std::size_t> (tau)],
                     c = dd[static_cast<std::size_t> (tau + 1)];
        const double den = a - 2.0 * b + c;
        const double delta = std::abs (den) > 1e-12 ? 0.5 * (a - c) / den : 0.0;
        t.frequenz.push_back (rate / (tau + delta));
        t.klarheit.push_back (1.0 - b);
        t.pegel.push_back (10.0 * std::log10 (e / w + 1e-20));
    }
    return t;
}

// A sample rate with the sizes, in samples, that the pitch track should use at it. At 48000 Hz the
// hop of 480 is 10 ms, and lags 24 to 960 span 2000 down to 50 Hz.
struct SpurGroessen
{
    double rate;
    int fenster, hop, maxLag, minLag;
};

class TonhoehenSpurGroessen : public ::testing::TestWithParam<SpurGroessen>
{
};

TEST_P (TonhoehenSpurGroessen, StimmtMitDirekterRechnungUndZaehltDieFrames)
{
    const auto g = GetParam();
    const int ohneFrame = g.fenster + g.maxLag;
    // Counts the frames for a constant signal of the given length. The four checks below sit on
    // both sides of each step: a second frame needs more than one full hop beyond the first limit.
    auto frames = [&] (int laenge) { return tonhoehenSpur (std::vector<double> (static_cast<std::size_t> (laenge), 0.1), g.rate).frequenz.size(); };
    EXPECT_EQ (frames (ohneFrame), 0u);
    EXPECT_EQ (frames (ohneFrame + 1), 1u);
    EXPECT_EQ (frames (ohneFrame + g.hop), 1u);
    EXPECT_EQ (frames (ohneFrame + g.hop + 1), 2u);

    // Tones with noise, seven frames (an odd count), against the direct sums: one wandering up
    // from 180 Hz, one steady at 50.2 Hz whose period lies at the longest lags.
    for (const double grund : { 180.0, 50.2 })
    {
        // The frequency grows with the sample index: at 48000 Hz the signal has 6049 values, so
        // the tone climbs from 180 to about 202 Hz. The low tone's period is 956.2 samples there,
        // just under the 960 limit.
        const double wandern = grund > 100.0 ? 0.00002 : 0.0;
        const auto rauschen = zufallsWerte (static_cast<std::size_t> (ohneFrame + 6 * g.hop + 1), 11);
        std::vector<double> x (rauschen.size());
        double phase = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            phase += 2.0 * pi * grund * (1.0 + wandern * static_cast<double> (i)) / g.rate;
            x[i] = 0.6 * std::sin (phase) + 0.3 * std::sin (2.0 * phase) + 0.05 * rauschen[i];
        }
        const auto t = tonhoehenSpur (x, g.rate);
        const auto ref = yinVonHand (x, g.rate, g.fenster, g.hop, g.maxLag, g.minLag);
        EXPECT_DOUBLE_EQ (t.schritt, 0.01);
        ASSERT_EQ (t.frequenz.size(), 7u);
        ASSERT_EQ (ref.frequenz.size(), 7u);
        for (std::size_t i = 0; i < t.frequenz.size(); ++i)
        {
            EXPECT_NEAR (t.frequenz[i], ref.frequenz[i], 1e-6) << grund << " Hz, frame " << i;
            EXPECT_NEAR (t.klarheit[i], ref.klarheit[i], 1e-9) << grund << " Hz, frame " << i;
            EXPECT_NEAR (t.pegel[i], ref.pegel[i], 1e-9) << grund << " Hz, frame " << i;
        }
        if (grund < 100.0)
        {
            EXPECT_GT (ref.klarheit[3], 0.9); // the period is found, at the lags that wrap around
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Signalanalyse, TonhoehenSpurGroessen,
                          ::testing::Values (SpurGroessen { 44100.0, 2028, 441, 882, 22 },
                                             SpurGroessen { 48000.0, 2208, 480, 960, 24 }));

// The period is 109.09 samples. Lag 110 would already read 436.4 Hz, and twice the period 220 Hz,
// so half a hertz of tolerance catches both.
TEST (Signalanalyse, SinusVon440HzIstKlar)
{
    const double rate = 48000.0;
    std::vector<double> x (24000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin (2.0 * pi * 440.0 * static_cast<double> (i) / rate);
    const auto t = tonhoehenSpur (x, rate);
    // Without this check an empty track would pass, since the loop would test nothing.
    ASSERT_FALSE (t.frequenz.empty());
    for (std::size_t i = 0; i < t.frequenz.size(); ++i)
    {
        EXPECT_NEAR (t.frequenz[i], 440.0, 0.5) << i;
        EXPECT_GT (t.klarheit[i], 0.99) << i;
    }
}

TEST (Signalanalyse, BandEffektivZaehltUntereGrenzeMitObereNicht)
{
    const std::vector<double> f { 0.0, 1.0, 2.0, 3.0, 4.0 }, p { 1.0, 2.0, 3.0, 4.0, 5.0 };
    // The bins at 1 and 2 Hz count, the one at 3 Hz does not: (2 + 3) * 0.5 = 2.5, then the root.
    // The bin width is the argument 0.5, not the spacing of f.
    EXPECT_DOUBLE_EQ (bandEffektiv (f, p, 0.5, 1.0, 3.0), std::sqrt (0.5 * 5.0));
    EXPECT_DOUBLE_EQ (bandEffektiv (f, p, 0.5, 10.0, 20.0), 0.0);
}
} // namespace

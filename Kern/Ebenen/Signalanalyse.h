// Numerical building blocks of the sound measurement, on vectors of doubles. Their exact
// definitions fix the measured values. Free functions without state: any thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <vector>

namespace kvo::rek::mk
{
using Komplex = std::complex<double>;

// Radix-2 transform in place; the length must be a power of two. Forward uses e^(-i...), the
// inverse e^(+i...) and divides by the length.
void fftInPlace (std::vector<Komplex>& x, bool invers);

// Where the processor has AVX the transforms use it; false keeps them on SSE2 (for tests: both
// give the same bits).
void fftAvxErlauben (bool ja) noexcept;

// Periodic Hann window: w[0] = 0, no final zero.
std::vector<double> hannFenster (int n);

// One-sided power spectral density; dichte[k] belongs to frequenzen[k] = k * rate / segment length.
struct Spektrum
{
    std::vector<double> frequenzen;
    std::vector<double> dichte;
};

// Welch's method with Hann-windowed segments of `segment` values (fewer when x is shorter),
// half overlap, each segment's mean removed.
Spektrum welchSpektrum (const std::vector<double>& x, double rate, int segment);

// Quadratic Savitzky-Golay smoothing; edges from least-squares fits to the first and last window.
// A window below 3 or longer than x gives x back unchanged. `fenster` is odd.
std::vector<double> glaetteSavGol (const std::vector<double>& x, int fenster);

// One level in dB per `laenge` samples, each a window of `laenge` centred on its start;
// silence gives -200. Empty for `laenge` below 1.
std::vector<double> pegelVerlaufDb (const std::vector<double>& x, int laenge);

double median (std::vector<double> v);                  // empty: 0
double standardabweichung (const std::vector<double>& v); // population form; empty: 0

// Fourth-order Butterworth high-pass: two cookbook biquads in series, states from zero.
std::vector<double> hochpass4 (const std::vector<double>& x, double fc, double rate);

struct TonhoehenSpur
{
    std::vector<double> frequenz; // Hz
    std::vector<double> klarheit; // 0..1
    std::vector<double> pegel;    // dB
    double schritt = 0.0;         // frame step in s
};

// YIN pitch tracker: 46-ms window, 10-ms step, 50 Hz to 2 kHz.
TonhoehenSpur tonhoehenSpur (const std::vector<double>& x, double rate);

// RMS of the spectral band von <= f < bis.
double bandEffektiv (const std::vector<double>& frequenzen, const std::vector<double>& dichte, double df,
                     double von, double bis);

// Transforms two real signals held in the real and imaginary parts of z (power-of-two length N)
// and calls f(k, X1[k], X2[k]) for k = 0 ... N/2. Half the work of two transforms.
template <typename F>
void zweiReelleTransformieren (std::vector<Komplex>& z, F&& f)
{
    fftInPlace (z, false);
    const std::size_t n = z.size();
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        const Komplex a = z[k];
        const Komplex b = std::conj (z[(n - k) & (n - 1)]);
        const Komplex x1 ((a.real() + b.real()) * 0.5, (a.imag() + b.imag()) * 0.5);
        // (a - b) / 2i
        const Komplex x2 ((a.imag() - b.imag()) * 0.5, -(a.real() - b.real()) * 0.5);
        f (k, x1, x2);
    }
}
} // namespace kvo::rek::mk

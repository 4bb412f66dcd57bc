// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Signalanalyse.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
#endif

namespace kvo::rek::mk
{
namespace
{
constexpr double zweiPi = 2.0 * std::numbers::pi;

// Twiddles e^(-2 pi i k / s) for k < s/2, every span s = 2, 4, ... one after another: each pass
// reads its own run in order. Exact sines instead of a running product keep the error flat.
// Longer transforms than the measurement's (8192) compute their own.
constexpr int tafelGroesstes = 1 << 14;

const std::vector<Komplex>& drehfaktoren()
{
    static const std::vector<Komplex> tafel = []
    {
        std::vector<Komplex> t;
        t.reserve (static_cast<std::size_t> (tafelGroesstes));
        for (int s = 2; s <= tafelGroesstes; s *= 2)
            for (int k = 0; k < s / 2; ++k)
            {
                const double w = -zweiPi * k / s;
                t.emplace_back (std::cos (w), std::sin (w));
            }
        return t;
    }();
    return tafel;
}

// e^(-2 pi i 3k / S) for k < S/4, every span S = 4, 8, ... one after another (run of S at S/4 - 1):
// the third twiddle of a radix-4 step, so that it needs three multiplies instead of four.
const std::vector<Komplex>& dreifachDrehfaktoren()
{
    static const std::vector<Komplex> tafel = []
    {
        std::vector<Komplex> t;
        t.reserve (static_cast<std::size_t> (tafelGroesstes / 2));
        for (int s = 4; s <= tafelGroesstes; s *= 2)
            for (int k = 0; k < s / 4; ++k)
            {
                const double w = -zweiPi * (3.0 * k) / s;
                t.emplace_back (std::cos (w), std::sin (w));
            }
        return t;
    }();
    return tafel;
}

// One complex number in a register (SSE2 is part of every x86-64), with plain doubles elsewhere.
// Both give the same bits: every operation is one IEEE multiply or add per component.
#if defined(__SSE2__)
struct K
{
    __m128d v;
};
inline K lade (const double* p) { return { _mm_loadu_pd (p) }; }
inline void lege (double* p, K a) { _mm_storeu_pd (p, a.v); }
inline K plus (K a, K b) { return { _mm_add_pd (a.v, b.v) }; }
inline K minus (K a, K b) { return { _mm_sub_pd (a.v, b.v) }; }
inline K lade2 (double f) { return { _mm_set1_pd (f) }; }
inline K malReell (K a, K f) { return { _mm_mul_pd (a.v, f.v) }; }
// (ar wr - ai wi, ai wr + ar wi)
inline K mal (K a, K w)
{
    const __m128d t1 = _mm_mul_pd (a.v, _mm_unpacklo_pd (w.v, w.v));
    const __m128d t2 = _mm_mul_pd (_mm_shuffle_pd (a.v, a.v, 1), _mm_unpackhi_pd (w.v, w.v));
    return { _mm_add_pd (t1, _mm_xor_pd (t2, _mm_set_pd (0.0, -0.0))) };
}
// The twiddle, conjugated for the inverse.
inline K drehfaktor (const double* w, bool konjugiert)
{
    const __m128d v = _mm_loadu_pd (w);
    return { konjugiert ? _mm_xor_pd (v, _mm_set_pd (-0.0, 0.0)) : v };
}
// -i a = (ai, -ar); for the inverse +i a = (-ai, ar).
inline K vierteldrehung (K a, bool invers)
{
    const __m128d t = _mm_shuffle_pd (a.v, a.v, 1);
    return { _mm_xor_pd (t, invers ? _mm_set_pd (0.0, -0.0) : _mm_set_pd (-0.0, 0.0)) };
}
#else
struct K
{
    double r, i;
};
inline K lade (const double* p) { return { p[0], p[1] }; }
inline void lege (double* p, K a)
{
    p[0] = a.r;
    p[1] = a.i;
}
inline K plus (K a, K b) { return { a.r + b.r, a.i + b.i }; }
inline K minus (K a, K b) { return { a.r - b.r, a.i - b.i }; }
inline K lade2 (double f) { return { f, f }; }
inline K malReell (K a, K f) { return { a.r * f.r, a.i * f.i }; }
inline K mal (K a, K w) { return { a.r * w.r + -(a.i * w.i), a.i * w.r + a.r * w.i }; }
inline K drehfaktor (const double* w, bool konjugiert) { return { w[0], konjugiert ? -w[1] : w[1] }; }
inline K vierteldrehung (K a, bool invers) { return invers ? K { -a.i, a.r } : K { a.i, -a.r }; }
#endif

void tausche (double* d, std::size_t i, std::size_t j)
{
    const K a = lade (d + 2 * i), b = lade (d + 2 * j);
    lege (d + 2 * i, b);
    lege (d + 2 * j, a);
}

// The index pairs (i < j, j = i bit-reversed) that a bit-reversal permutation swaps, per
// power of two up to 2^14: a swap loop that tests i < j mispredicts half the time.
constexpr int tauschGroesstesStufen = 14;

const std::vector<std::uint32_t>& tauschPaare (int stufen)
{
    static const std::array<std::vector<std::uint32_t>, tauschGroesstesStufen + 1> tafel = []
    {
        std::array<std::vector<std::uint32_t>, tauschGroesstesStufen + 1> t;
        for (int l = 1; l <= tauschGroesstesStufen; ++l)
        {
            const std::uint32_t n = 1u << l;
            for (std::uint32_t i = 0; i < n; ++i)
            {
                std::uint32_t j = 0;
                for (int b = 0; b < l; ++b)
                    j |= ((i >> b) & 1u) << (l - 1 - b);
                if (i < j)
                    t[static_cast<std::size_t> (l)].push_back (i | (j << 16));
            }
        }
        return t;
    }();
    return tafel[static_cast<std::size_t> (stufen)];
}

// Bit-reversal permutation, times `faktor` (a power of two: exact, so the 1/N of the inverse
// gives the same bits here as at the end).
void bitUmkehr (double* d, std::size_t n, double faktor)
{
    const int stufen = std::countr_zero (n);
    if (stufen <= tauschGroesstesStufen)
        for (const std::uint32_t paar : tauschPaare (stufen))
            tausche (d, paar & 0xFFFFu, paar >> 16);
    else
        for (std::size_t i = 1, j = 0; i < n; ++i)
        {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                tausche (d, i, j);
        }
    if (faktor != 1.0)
    {
        const K f = lade2 (faktor);
        for (std::size_t i = 0; i < n; ++i)
            lege (d + 2 * i, malReell (lade (d + 2 * i), f));
    }
}

// Discrete Fourier transform by direct summation, bins 0 ... bins-1 of a real signal.
void direkteDft (const std::vector<double>& x, std::size_t bins, std::vector<double>& leistung)
{
    const std::size_t n = x.size();
    std::vector<double> c (n), s (n);
    for (std::size_t j = 0; j < n; ++j)
    {
        const double w = -zweiPi * static_cast<double> (j) / static_cast<double> (n);
        c[j] = std::cos (w);
        s[j] = std::sin (w);
    }
    for (std::size_t k = 0; k < bins; ++k)
    {
        double re = 0.0, im = 0.0;
        std::size_t idx = 0;
        for (std::size_t j = 0; j < n; ++j)
        {
            re += x[j] * c[idx];
            im += x[j] * s[idx];
            idx += k;
            if (idx >= n)
                idx -= n;
        }
        leistung[k] += re * re + im * im;
    }
}

bool istZweierpotenz (std::size_t n) { return n > 0 && (n & (n - 1)) == 0; }
} // namespace

namespace
{
// Two radix-2 stages in one pass, as one radix-4 step. Decimation in time (`zeit`): spans s and
// 2s (s >= 2) on bit-reversed data, the result in natural order. Decimation in frequency: spans
// 2s then s on natural-order data, the result bit-reversed. With w = e^(-2 pi i k / 2s) the
// twiddles are w^2 (w1), w (w2) and w^3 (w3), k < s/2; the rest is -i (inverse: +i).
void zweiStufenSse (double* d, std::size_t n, std::size_t s, const double* w1, const double* w2, const double* w3,
                    bool invers, bool zeit)
{
    const std::size_t h = s / 2;
    for (std::size_t start = 0; start < n; start += 2 * s)
    {
        double* p = d + 2 * start;
        for (std::size_t k = 0; k < h; ++k)
        {
            const K t1w = drehfaktor (w1 + 2 * k, invers);
            const K t2w = drehfaktor (w2 + 2 * k, invers);
            const K t3w = drehfaktor (w3 + 2 * k, invers);
            double* p0 = p + 2 * k;
            double* p1 = p0 + 2 * h;
            double* p2 = p0 + 2 * s;
            double* p3 = p2 + 2 * h;
            const K x0 = lade (p0), x1 = lade (p1), x2 = lade (p2), x3 = lade (p3);
            if (zeit)
            {
                const K y1 = mal (x1, t1w), y2 = mal (x2, t2w), y3 = mal (x3, t3w);
                const K a0 = plus (x0, y1), a1 = minus (x0, y1);
                const K a2 = plus (y2, y3), a3 = vierteldrehung (minus (y2, y3), invers);
                lege (p0, plus (a0, a2));
                lege (p2, minus (a0, a2));
                lege (p1, plus (a1, a3));
                lege (p3, minus (a1, a3));
            }
            else
            {
                const K a0 = plus (x0, x2), a2 = minus (x0, x2), a1 = plus (x1, x3);
                const K a3 = vierteldrehung (minus (x1, x3), invers);
                lege (p0, plus (a0, a1));
                lege (p1, mal (minus (a0, a1), t1w));
                lege (p2, mal (plus (a2, a3), t2w));
                lege (p3, mal (minus (a2, a3), t3w));
            }
        }
    }
}

// A single radix-2 stage of span 2 (twiddle 1), when the number of stages is odd.
void einzelStufe (double* d, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 2)
    {
        const K a = lade (d + 2 * i), b = lade (d + 2 * i + 2);
        lege (d + 2 * i, plus (a, b));
        lege (d + 2 * i + 2, minus (a, b));
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
 #define VORNA_MIT_AVX 1
// The same passes two complex numbers at a time (s >= 4). Plain multiplies and adds, no fused
// multiply-add, so the bits equal those of the passes above; chosen at run time.
// (ar wr - ai wi, ai wr + ar wi) for both numbers; a macro, since a helper function would pass
// AVX registers across a boundary the rest of the file compiles without AVX.
 #define VORNA_AVX_MAL(a, w)                                                                                  \
     _mm256_addsub_pd (_mm256_mul_pd ((a), _mm256_movedup_pd (w)),                                            \
                       _mm256_mul_pd (_mm256_permute_pd ((a), 0x5), _mm256_permute_pd ((w), 0xF)))

__attribute__ ((target ("avx"))) void stufeAvx (double* d, std::size_t n, std::size_t s, const double* w1,
                                                 const double* w2, const double* w3, bool invers, bool zeit)
{
    const std::size_t h = s / 2;
    const __m256d konj = invers ? _mm256_set_pd (-0.0, 0.0, -0.0, 0.0) : _mm256_setzero_pd();
    // -i a = (ai, -ar); +i a = (-ai, ar)
    const __m256d viertel = invers ? _mm256_set_pd (0.0, -0.0, 0.0, -0.0) : _mm256_set_pd (-0.0, 0.0, -0.0, 0.0);
    for (std::size_t start = 0; start < n; start += 2 * s)
    {
        double* p = d + 2 * start;
        for (std::size_t k = 0; k < h; k += 2)
        {
            const __m256d t1w = _mm256_xor_pd (_mm256_loadu_pd (w1 + 2 * k), konj);
            const __m256d t2w = _mm256_xor_pd (_mm256_loadu_pd (w2 + 2 * k), konj);
            const __m256d t3w = _mm256_xor_pd (_mm256_loadu_pd (w3 + 2 * k), konj);
            double* p0 = p + 2 * k;
            double* p1 = p0 + 2 * h;
            double* p2 = p0 + 2 * s;
            double* p3 = p2 + 2 * h;
            const __m256d x0 = _mm256_loadu_pd (p0), x1 = _mm256_loadu_pd (p1);
            const __m256d x2 = _mm256_loadu_pd (p2), x3 = _mm256_loadu_pd (p3);
            if (zeit)
            {
                const __m256d y1 = VORNA_AVX_MAL (x1, t1w), y2 = VORNA_AVX_MAL (x2, t2w), y3 = VORNA_AVX_MAL (x3, t3w);
                const __m256d a0 = _mm256_add_pd (x0, y1), a1 = _mm256_sub_pd (x0, y1);
                const __m256d a2 = _mm256_add_pd (y2, y3), d23 = _mm256_sub_pd (y2, y3);
                const __m256d a3 = _mm256_xor_pd (_mm256_permute_pd (d23, 0x5), viertel);
                _mm256_storeu_pd (p0, _mm256_add_pd (a0, a2));
                _mm256_storeu_pd (p2, _mm256_sub_pd (a0, a2));
                _mm256_storeu_pd (p1, _mm256_add_pd (a1, a3));
                _mm256_storeu_pd (p3, _mm256_sub_pd (a1, a3));
            }
            else
            {
                const __m256d a0 = _mm256_add_pd (x0, x2), a2 = _mm256_sub_pd (x0, x2);
                const __m256d a1 = _mm256_add_pd (x1, x3), d13 = _mm256_sub_pd (x1, x3);
                const __m256d a3 = _mm256_xor_pd (_mm256_permute_pd (d13, 0x5), viertel);
                const __m256d e01 = _mm256_sub_pd (a0, a1), s23 = _mm256_add_pd (a2, a3), e23 = _mm256_sub_pd (a2, a3);
                _mm256_storeu_pd (p0, _mm256_add_pd (a0, a1));
                _mm256_storeu_pd (p1, VORNA_AVX_MAL (e01, t1w));
                _mm256_storeu_pd (p2, VORNA_AVX_MAL (s23, t2w));
                _mm256_storeu_pd (p3, VORNA_AVX_MAL (e23, t3w));
            }
        }
    }
}
 #undef VORNA_AVX_MAL

std::atomic<bool> avxErlaubt { true };

bool avxDa()
{
    static const bool da = __builtin_cpu_supports ("avx");
    return da && avxErlaubt.load (std::memory_order_relaxed);
}
#endif

// Twiddles of span s (k < s/2): their run in the table (which starts at s/2 - 1), or computed
// into `eigene` for spans beyond it.
const double* drehungen (std::size_t s, std::vector<Komplex>& eigene)
{
    if (s <= static_cast<std::size_t> (tafelGroesstes))
        return reinterpret_cast<const double*> (drehfaktoren().data() + (s / 2 - 1));
    eigene.resize (s / 2);
    for (std::size_t k = 0; k < s / 2; ++k)
        eigene[k] = std::polar (1.0, -zweiPi * static_cast<double> (k) / static_cast<double> (s));
    return reinterpret_cast<const double*> (eigene.data());
}

// e^(-2 pi i 3k / s) for k < s/4, the same way.
const double* dreifachDrehungen (std::size_t s, std::vector<Komplex>& eigene)
{
    if (s <= static_cast<std::size_t> (tafelGroesstes))
        return reinterpret_cast<const double*> (dreifachDrehfaktoren().data() + (s / 4 - 1));
    eigene.resize (s / 4);
    for (std::size_t k = 0; k < s / 4; ++k)
        eigene[k] = std::polar (1.0, -zweiPi * (3.0 * static_cast<double> (k)) / static_cast<double> (s));
    return reinterpret_cast<const double*> (eigene.data());
}

// Spans 2 and 4 together: every twiddle is 1 or -i (inverse: +i), so only additions remain.
void vierPunkte (double* d, std::size_t n, bool invers, bool zeit)
{
    for (std::size_t g = 0; g < n; g += 4)
    {
        double* p = d + 2 * g;
        const K x0 = lade (p), x1 = lade (p + 2), x2 = lade (p + 4), x3 = lade (p + 6);
        if (zeit)
        {
            const K a0 = plus (x0, x1), a1 = minus (x0, x1), a2 = plus (x2, x3);
            const K v = vierteldrehung (minus (x2, x3), invers);
            lege (p, plus (a0, a2));
            lege (p + 4, minus (a0, a2));
            lege (p + 2, plus (a1, v));
            lege (p + 6, minus (a1, v));
        }
        else
        {
            const K a0 = plus (x0, x2), a2 = minus (x0, x2), a1 = plus (x1, x3);
            const K a3 = vierteldrehung (minus (x1, x3), invers);
            lege (p, plus (a0, a1));
            lege (p + 2, minus (a0, a1));
            lege (p + 4, plus (a2, a3));
            lege (p + 6, minus (a2, a3));
        }
    }
}

void zweiStufen (double* d, std::size_t n, std::size_t s, bool invers, bool zeit)
{
    if (s == 2)
    {
        vierPunkte (d, n, invers, zeit);
        return;
    }
    std::vector<Komplex> eigene1, eigene2, eigene3;
    const double* w1 = drehungen (s, eigene1);
    const double* w2 = drehungen (2 * s, eigene2);
    const double* w3 = dreifachDrehungen (2 * s, eigene3);
#if VORNA_MIT_AVX
    if (s >= 4 && avxDa())
    {
        stufeAvx (d, n, s, w1, w2, w3, invers, zeit);
        return;
    }
#endif
    zweiStufenSse (d, n, s, w1, w2, w3, invers, zeit);
}

// Transform of bit-reversed data into natural order, without the 1/N.
void zeitTransformation (double* d, std::size_t n, bool invers)
{
    std::size_t s = 2;
    if ((std::countr_zero (n) & 1) != 0)
    {
        einzelStufe (d, n);
        s = 4;
    }
    for (; s <= n / 2; s *= 4)
        zweiStufen (d, n, s, invers, true);
}

// Transform of natural-order data into bit-reversed order, without the 1/N.
void frequenzTransformation (double* d, std::size_t n, bool invers)
{
    std::size_t s = n / 2;
    for (; s >= 2; s /= 4)
        zweiStufen (d, n, s, invers, false);
    if ((std::countr_zero (n) & 1) != 0)
        einzelStufe (d, n);
}
} // namespace

void fftAvxErlauben (bool ja) noexcept
{
#if VORNA_MIT_AVX
    avxErlaubt.store (ja, std::memory_order_relaxed);
#else
    (void) ja;
#endif
}

void fftInPlace (std::vector<Komplex>& x, bool invers)
{
    const std::size_t n = x.size();
    if (n < 2)
        return;
    // std::complex is laid out as two doubles.
    double* d = reinterpret_cast<double*> (x.data());
    bitUmkehr (d, n, invers ? 1.0 / static_cast<double> (n) : 1.0);
    zeitTransformation (d, n, invers);
}

std::vector<double> hannFenster (int n)
{
    std::vector<double> w (static_cast<std::size_t> (std::max (n, 0)));
    for (int i = 0; i < n; ++i)
        w[static_cast<std::size_t> (i)] = 0.5 - 0.5 * std::cos (zweiPi * i / n);
    return w;
}

Spektrum welchSpektrum (const std::vector<double>& x, double rate, int segment)
{
    Spektrum sp;
    const std::size_t n = std::min (static_cast<std::size_t> (std::max (segment, 0)), x.size());
    if (n < 1)
        return sp;
    const auto w = hannFenster (static_cast<int> (n));
    double summeW2 = 0.0;
    for (double v : w)
        summeW2 += v * v;
    const std::size_t h = n / 2;
    const std::size_t hop = n - h;
    sp.frequenzen.resize (h + 1);
    sp.dichte.assign (h + 1, 0.0);
    for (std::size_t k = 0; k <= h; ++k)
        sp.frequenzen[k] = static_cast<double> (k) * rate / static_cast<double> (n);

    std::vector<std::size_t> starts;
    for (std::size_t s = 0; s + n <= x.size(); s += hop)
        starts.push_back (s);

    // One windowed, mean-free segment.
    auto segmentWerte = [&] (std::size_t s, auto&& schreibe)
    {
        double mittel = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            mittel += x[s + j];
        mittel /= static_cast<double> (n);
        for (std::size_t j = 0; j < n; ++j)
            schreibe (j, (x[s + j] - mittel) * w[j]);
    };

    if (istZweierpotenz (n))
    {
        // Two segments per transform, one in the real and one in the imaginary part.
        std::vector<Komplex> z (n);
        for (std::size_t i = 0; i < starts.size(); i += 2)
        {
            const bool paar = i + 1 < starts.size();
            segmentWerte (starts[i], [&] (std::size_t j, double v) { z[j] = Komplex (v, 0.0); });
            if (paar)
                segmentWerte (starts[i + 1], [&] (std::size_t j, double v) { z[j].imag (v); });
            zweiReelleTransformieren (z,
                                      [&] (std::size_t k, Komplex a, Komplex b)
                                      {
                                          sp.dichte[k] += std::norm (a);
                                          if (paar)
                                              sp.dichte[k] += std::norm (b);
                                      });
        }
    }
    else
    {
        std::vector<double> seg (n);
        for (std::size_t s : starts)
        {
            segmentWerte (s, [&] (std::size_t j, double v) { seg[j] = v; });
            direkteDft (seg, h + 1, sp.dichte);
        }
    }

    const double teiler = static_cast<double> (std::max<std::size_t> (starts.size(), 1)) * rate * summeW2;
    for (std::size_t k = 0; k <= h; ++k)
    {
        if (teiler > 0.0)
            sp.dichte[k] /= teiler;
        if (k != 0 && ! (n % 2 == 0 && k == h))
            sp.dichte[k] *= 2.0;
    }
    return sp;
}

namespace
{
// Least-squares quadratic through fenster points at t = -h ... h, evaluated at t.
struct Quadratik
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    double bei (double t) const { return a0 + a1 * t + a2 * t * t; }
};

Quadratik passeQuadratik (const double* y, int fenster)
{
    const int h = fenster / 2;
    double m[3][4] {};
    double st[5] {};
    double sy[3] {};
    for (int i = 0; i < fenster; ++i)
    {
        const double t = i - h;
        double p = 1.0;
        for (int e = 0; e < 5; ++e)
        {
            st[e] += p;
            if (e < 3)
                sy[e] += p * y[i];
            p *= t;
        }
    }
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[r][c] = st[r + c];
        m[r][3] = sy[r];
    }
    // Gauss-Jordan with partial pivoting.
    for (int c = 0; c < 3; ++c)
    {
        int piv = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::abs (m[r][c]) > std::abs (m[piv][c]))
                piv = r;
        if (piv != c)
            for (int k = 0; k < 4; ++k)
                std::swap (m[c][k], m[piv][k]);
        const double p = m[c][c];
        if (p == 0.0)
            continue;
        for (int k = 0; k < 4; ++k)
            m[c][k] /= p;
        for (int r = 0; r < 3; ++r)
            if (r != c)
            {
                const double f = m[r][c];
                for (int k = 0; k < 4; ++k)
                    m[r][k] -= f * m[c][k];
            }
    }
    return { m[0][3], m[1][3], m[2][3] };
}
} // namespace

std::vector<double> glaetteSavGol (const std::vector<double>& x, int fenster)
{
    const int laenge = static_cast<int> (x.size());
    if (fenster < 3 || laenge < fenster)
        return x;
    const int h = fenster / 2;
    double s2 = 0.0, s4 = 0.0;
    for (int j = -h; j <= h; ++j)
    {
        s2 += static_cast<double> (j) * j;
        s4 += static_cast<double> (j) * j * j * j;
    }
    const double nenner = fenster * s4 - s2 * s2;
    std::vector<double> c (static_cast<std::size_t> (2 * h + 1));
    for (int j = -h; j <= h; ++j)
        c[static_cast<std::size_t> (j + h)] = (s4 - static_cast<double> (j) * j * s2) / nenner;

    std::vector<double> y (x.size());
    for (int k = h; k < laenge - h; ++k)
    {
        double summe = 0.0;
        const double* p = x.data() + (k - h);
        for (int j = 0; j <= 2 * h; ++j)
            summe += c[static_cast<std::size_t> (j)] * p[j];
        y[static_cast<std::size_t> (k)] = summe;
    }
    const Quadratik anfang = passeQuadratik (x.data(), fenster);
    for (int k = 0; k < h; ++k)
        y[static_cast<std::size_t> (k)] = anfang.bei (k - h);
    const int start = laenge - fenster;
    const Quadratik ende = passeQuadratik (x.data() + start, fenster);
    for (int k = std::max (laenge - h, h); k < laenge; ++k)
        y[static_cast<std::size_t> (k)] = ende.bei (k - h - start);
    return y;
}

std::vector<double> pegelVerlaufDb (const std::vector<double>& x, int laenge)
{
    std::vector<double> aus;
    if (laenge < 1)
        return aus;
    const long long n = static_cast<long long> (x.size());
    std::vector<double> q (x.size() + 1, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        q[i + 1] = q[i] + x[i] * x[i];
    const long long b = (laenge - 1) / 2 + 1;
    aus.reserve (static_cast<std::size_t> ((n + laenge - 1) / laenge));
    for (long long pos = 0; pos < n; pos += laenge)
    {
        const long long a0 = std::clamp (pos + b - laenge, 0LL, n);
        const long long a1 = std::clamp (pos + b, 0LL, n);
        const double mittel = (q[static_cast<std::size_t> (a1)] - q[static_cast<std::size_t> (a0)]) / laenge;
        aus.push_back (10.0 * std::log10 (std::max (mittel, 0.0) + 1e-20));
    }
    return aus;
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

double standardabweichung (const std::vector<double>& v)
{
    if (v.empty())
        return 0.0;
    double mittel = 0.0;
    for (double w : v)
        mittel += w;
    mittel /= static_cast<double> (v.size());
    double q = 0.0;
    for (double w : v)
        q += (w - mittel) * (w - mittel);
    return std::sqrt (q / static_cast<double> (v.size()));
}

std::vector<double> hochpass4 (const std::vector<double>& x, double fc, double rate)
{
    struct Abschnitt
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
        double schritt (double ein)
        {
            const double aus = b0 * ein + s1;
            s1 = b1 * ein - a1 * aus + s2;
            s2 = b2 * ein - a2 * aus;
            return aus;
        }
    };
    const double omega = zweiPi * fc / rate;
    const double cw = std::cos (omega);
    auto abschnitt = [&] (double q)
    {
        const double alpha = std::sin (omega) / (2.0 * q);
        const double b0 = (1.0 + cw) / (2.0 * (1.0 + alpha));
        return Abschnitt { b0, -(1.0 + cw) / (1.0 + alpha), b0, -2.0 * cw / (1.0 + alpha), (1.0 - alpha) / (1.0 + alpha) };
    };
    Abschnitt erster = abschnitt (0.5411961), zweiter = abschnitt (1.3065630);
    // Both sections in one loop: the second works on sample i while the first starts on i + 1.
    std::vector<double> y (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = zweiter.schritt (erster.schritt (x[i]));
    return y;
}

TonhoehenSpur tonhoehenSpur (const std::vector<double>& x, double rate)
{
    TonhoehenSpur spur;
    const int fenster = static_cast<int> (0.046 * rate);
    const int hop = static_cast<int> (0.01 * rate);
    const int maxLag = static_cast<int> (rate / 50.0);
    const int minLag = std::max (2, static_cast<int> (rate / 2000.0));
    spur.schritt = hop / rate;
    // Below about 100 Hz the lag range is empty; there is nothing to track.
    if (hop < 1 || fenster < 1 || minLag > maxLag)
        return spur;
    const int lang = fenster + maxLag;
    std::size_t n = 1;
    while (n < static_cast<std::size_t> (lang))
        n *= 2;

    const long long grenze = static_cast<long long> (x.size()) - maxLag - fenster;
    std::vector<long long> starts;
    for (long long p = 0; p < grenze; p += hop)
        starts.push_back (p);
    const std::size_t frames = starts.size();
    spur.frequenz.resize (frames);
    spur.klarheit.resize (frames);
    spur.pegel.resize (frames);

    // r(tau) = sum_j b[j] a[j + tau] with b = x[p ... p+W) and a = x[p ... p+W+maxLag). Split in
    // two halves of b, each correlation fits a transform of half the size (at 44.1 kHz exactly; at
    // 48 kHz its last 16 values of a wrap around, which a few direct terms put right). The half
    // size keeps a transform in the first-level cache and costs less than the whole one.
    struct Teil
    {
        int von, bLaenge, aLaenge; // a and b start at p + von; a holds at most the transform size
    };
    std::vector<Teil> teile;
    std::size_t nt = n;
    {
        const int erste = (fenster + 1) / 2;
        const std::size_t halb = n / 2;
        const long long ueber = static_cast<long long> (erste) + maxLag - static_cast<long long> (halb);
        if (halb >= 2 && fenster >= 2 && ueber <= 64)
        {
            nt = halb;
            for (const auto& [von, laenge] : { std::pair { 0, erste }, std::pair { erste, fenster - erste } })
                teile.push_back ({ von, laenge, std::min (laenge + maxLag, static_cast<int> (halb)) });
        }
        else
            teile.push_back ({ 0, fenster, lang });
    }

    std::vector<Komplex> z (nt), produkt (nt);
    std::vector<double> q (static_cast<std::size_t> (lang) + 1);
    std::vector<double> dd (static_cast<std::size_t> (maxLag) + 1);

    // The autocorrelation of a frame is real: two frames share one inverse transform, one in the
    // real and one in the imaginary part. A part's a and b share one forward transform as well,
    // and the parts add up in the spectrum. The spectra stay bit-reversed between the forward
    // transform (decimation in frequency) and the inverse (decimation in time), so neither needs
    // a permutation. In bit-reversed order, bin N-k of the bin at position i (within
    // [2^m, 2^(m+1))) sits at 3 * 2^m - 1 - i.
    const double skala = 1.0 / static_cast<double> (nt); // exact: a power of two
    double* zd = reinterpret_cast<double*> (z.data());
    double* pd = reinterpret_cast<double*> (produkt.data());
    auto kreuzspektrum = [&] (long long p, auto imaginaer)
    {
        for (const Teil& t : teile)
        {
            const double* s = x.data() + p + t.von;
            for (int j = 0; j < t.bLaenge; ++j)
                z[static_cast<std::size_t> (j)] = Komplex (s[j], s[j]);
            for (int j = t.bLaenge; j < t.aLaenge; ++j)
                z[static_cast<std::size_t> (j)] = Komplex (s[j], 0.0);
            for (std::size_t j = static_cast<std::size_t> (t.aLaenge); j < nt; ++j)
                z[j] = Komplex();
            frequenzTransformation (zd, nt, false);
            // Bins k and N-k at positions i and j: A = (Z_k + conj Z_N-k) / 2, B = (Z_k - conj Z_N-k) / 2i,
            // P_k = A conj(B) / N, and P_N-k = conj(P_k); added as they are, or times i.
            auto paar = [&] (std::size_t i, std::size_t j)
            {
                const double zr = zd[2 * i], zi = zd[2 * i + 1], nr = zd[2 * j], ni = -zd[2 * j + 1];
                const double ar = (zr + nr) * 0.5, ai = (zi + ni) * 0.5;
                const double br = (zi - ni) * 0.5, bi = -(zr - nr) * 0.5;
                const double pr = (ar * br + ai * bi) * skala, pi = (ai * br - ar * bi) * skala;
                if constexpr (! decltype (imaginaer)::value)
                {
                    pd[2 * i] += pr;
                    pd[2 * i + 1] += pi;
                    if (i != j)
                    {
                        pd[2 * j] += pr;
                        pd[2 * j + 1] -= pi;
                    }
                }
                else
                {
                    pd[2 * i] -= pi;
                    pd[2 * i + 1] += pr;
                    if (i != j)
                    {
                        pd[2 * j] += pi;
                        pd[2 * j + 1] += pr;
                    }
                }
            };
            paar (0, 0);
            if (nt > 1)
                paar (1, 1);
            for (std::size_t block = 2; block < nt; block *= 2)
                for (std::size_t i = block; i < block + block / 2; ++i)
                    paar (i, 3 * block - 1 - i);
        }
    };

    // What the wrap-around took from r(tau): a part whose a is longer than the transform read
    // a[j + tau - N] where a[j + tau] belongs, for j + tau >= N.
    auto umlauf = [&] (long long p, int tau)
    {
        double k = 0.0;
        const int ntInt = static_cast<int> (nt);
        for (const Teil& t : teile)
        {
            if (t.bLaenge + maxLag <= ntInt)
                continue;
            const double* s = x.data() + p + t.von;
            for (int j = std::max (0, ntInt - tau); j < t.bLaenge; ++j)
                k += s[j] * (s[j + tau] - s[j + tau - ntInt]);
        }
        return k;
    };
    int umlaufAb = maxLag + 1; // first lag with a wrap-around
    for (const Teil& t : teile)
        if (t.bLaenge + maxLag > static_cast<int> (nt))
            umlaufAb = std::min (umlaufAb, static_cast<int> (nt) - t.bLaenge + 1);

    auto werteAus = [&] (std::size_t f, long long p, bool imaginaer)
    {
        const double* s = x.data() + p;
        q[0] = 0.0;
        for (int j = 0; j < lang; ++j)
            q[static_cast<std::size_t> (j) + 1] = q[static_cast<std::size_t> (j)] + s[j] * s[j];
        const double e = q[static_cast<std::size_t> (fenster)];
        dd[0] = 1.0;
        double summe = 0.0;
        for (int tau = 1; tau <= maxLag; ++tau)
        {
            double r = imaginaer ? produkt[static_cast<std::size_t> (tau)].imag()
                                 : produkt[static_cast<std::size_t> (tau)].real();
            if (tau >= umlaufAb)
                r += umlauf (p, tau);
            const double d = std::max (0.0, q[static_cast<std::size_t> (fenster + tau)] - q[static_cast<std::size_t> (tau)]
                                                + e - 2.0 * r);
            summe += d;
            dd[static_cast<std::size_t> (tau)] = tau * d / std::max (summe, 1e-20);
        }
        spur.pegel[f] = 10.0 * std::log10 (e / fenster + 1e-20);

        int tau = -1;
        if (minLag >= maxLag)
            tau = minLag;
        else
        {
            for (int t = minLag; t < maxLag; ++t)
                if (dd[static_cast<std::size_t> (t)] < 0.15)
                {
                    tau = t;
                    break;
                }
            if (tau >= 0)
                while (tau + 1 < maxLag && dd[static_cast<std::size_t> (tau + 1)] < dd[static_cast<std::size_t> (tau)])
                    ++tau;
            else
            {
                tau = minLag;
                for (int t = minLag + 1; t < maxLag; ++t)
                    if (dd[static_cast<std::size_t> (t)] < dd[static_cast<std::size_t> (tau)])
                        tau = t;
            }
        }
        double delta = 0.0;
        if (tau > 0 && tau < maxLag)
        {
            const double dm = dd[static_cast<std::size_t> (tau - 1)], d0 = dd[static_cast<std::size_t> (tau)],
                         dp = dd[static_cast<std::size_t> (tau + 1)];
            const double den = dm - 2.0 * d0 + dp;
            if (std::abs (den) > 1e-12)
                delta = 0.5 * (dm - dp) / den;
        }
        spur.frequenz[f] = rate / (tau + delta);
        spur.klarheit[f] = 1.0 - dd[static_cast<std::size_t> (tau)];
    };

    for (std::size_t f = 0; f < frames; f += 2)
    {
        const bool paar = f + 1 < frames;
        std::fill (produkt.begin(), produkt.end(), Komplex());
        kreuzspektrum (starts[f], std::false_type());
        if (paar)
            kreuzspektrum (starts[f + 1], std::true_type());
        zeitTransformation (pd, nt, true);
        werteAus (f, starts[f], false);
        if (paar)
            werteAus (f + 1, starts[f + 1], true);
    }
    return spur;
}

double bandEffektiv (const std::vector<double>& frequenzen, const std::vector<double>& dichte, double df,
                     double von, double bis)
{
    double summe = 0.0;
    const std::size_t n = std::min (frequenzen.size(), dichte.size());
    for (std::size_t k = 0; k < n; ++k)
        if (von <= frequenzen[k] && frequenzen[k] < bis)
            summe += dichte[k];
    return std::sqrt (df * summe);
}
} // namespace kvo::rek::mk

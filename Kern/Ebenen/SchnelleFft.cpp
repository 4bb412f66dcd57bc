// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/SchnelleFft.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>

#include <emmintrin.h>

namespace kvo::rek
{
namespace
{
using Komplex = SchnelleFft::Komplex;

// The engine's product (a + bi)(c + di): real a c - b d, imaginary a d + b c, each product and
// sum rounded to float. Its fallback for two NaN parts never runs on finite input.
inline Komplex mal (Komplex x, Komplex w) noexcept
{
    const float a = x.real(), b = x.imag(), c = w.real(), d = w.imag();
    return { a * c - b * d, a * d + b * c };
}

// |x| as the C library's hypotf gives it for finite parts: the root of the sum of the squares in
// double, rounded once to float (the squares of floats are exact in double, so a fused form
// would give the same). Other parts go to the library.
inline float betrag (Komplex x) noexcept
{
    const float a = x.real(), b = x.imag();
    if (! std::isfinite (a) || ! std::isfinite (b))
        return std::abs (x);
    // Squaring in float would overflow early: parts of 3e20 and 4e20 give 5e20 here, though their
    // squares lie beyond the float range.
    const double da = a, db = b;
    return static_cast<float> (std::sqrt (da * da + db * db));
}

// Two complex values per register. x - y is x + (-y) in IEEE arithmetic, bit for bit.
inline __m128 malSse (__m128 x, __m128 w) noexcept
{
    // _mm_set_epi32 lists the highest lane first, so the sign bits land in lanes 0 and 2, the real
    // parts. The sum below is then a c - b d in the real lanes and a d + b c in the imaginary
    // ones.
    const __m128 vorzeichen = _mm_castsi128_ps (_mm_set_epi32 (0, static_cast<int> (0x80000000u), 0,
                                                               static_cast<int> (0x80000000u)));
    const __m128 rr = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0));
    const __m128 ii = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1));
    const __m128 wg = _mm_shuffle_ps (w, w, _MM_SHUFFLE (2, 3, 0, 1));
    return _mm_add_ps (_mm_mul_ps (rr, w), _mm_xor_ps (_mm_mul_ps (ii, wg), vorzeichen));
}

// (r + i_, i - r_) of s5 and s4 (plusImag true: the forward engine's d[L]), or (r - i_, i + r_).
inline __m128 drehe (__m128 s5, __m128 s4, bool plusImag) noexcept
{
    // Swapping the real and imaginary parts of s4 and flipping one sign multiplies it by -i or i
    // without a real multiplication: plusImag gives s5 - i s4, otherwise s5 + i s4.
    const __m128 getauscht = _mm_shuffle_ps (s4, s4, _MM_SHUFFLE (2, 3, 0, 1));
    const int hoch = static_cast<int> (0x80000000u);
    const __m128 vorzeichen = plusImag ? _mm_castsi128_ps (_mm_set_epi32 (hoch, 0, hoch, 0))
                                       : _mm_castsi128_ps (_mm_set_epi32 (0, hoch, 0, hoch));
    return _mm_add_ps (s5, _mm_xor_ps (getauscht, vorzeichen));
}

// The unaligned forms are needed because neither the vectors nor the caller's buffer promise
// 16-byte alignment. std::complex<float> is laid out as two floats, which allows the cast.
inline __m128 lade (const Komplex* p) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (p)); }
inline void lege (Komplex* p, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (p), x); }
} // namespace

// Everything a transform needs that depends only on its size and direction: the input order and,
// per stage, the twiddles. It is built once, then only read, so many SchnelleFft objects can share
// one.
struct SchnelleFft::Tafeln
{
    struct Stufe
    {
        // A stage joins radix finished transforms of length laenge into one of radix * laenge;
        // schritt is its stride through the twiddle table.
        int radix = 0, laenge = 0, schritt = 0;
        std::vector<Komplex> w1, w2, w3; // twiddles of element i, one after another
    };

    int n = 0;
    bool invers = false;
    std::vector<Komplex> tafel;
    std::vector<std::uint32_t> folge; // output position -> input index
    std::vector<Stufe> stufen;        // in the order they run: innermost first

    Tafeln (int groesse, bool rueckwaerts) : n (groesse), invers (rueckwaerts), tafel (static_cast<std::size_t> (groesse))
    {
        // The engine's twiddle table, value for value.
        const double faktor = (invers ? 2.0 : -2.0) * std::numbers::pi / static_cast<double> (n);
        // Only the first quarter comes from cos and sin. The second is the first turned by a
        // quarter, which swaps the parts and flips one sign, so related entries agree exactly
        // instead of being rounded separately.
        for (int i = 0; i < n / 4; ++i)
        {
            const double phase = i * faktor;
            tafel[static_cast<std::size_t> (i)] = { static_cast<float> (std::cos (phase)), static_cast<float> (std::sin (phase)) };
        }
        for (int i = n / 4; i < n / 2; ++i)
        {
            const auto andere = tafel[static_cast<std::size_t> (i - n / 4)];
            tafel[static_cast<std::size_t> (i)] = { invers ? -andere.imag() : andere.imag(),
                                                    invers ? andere.real() : -andere.real() };
        }
        tafel[static_cast<std::size_t> (n / 2)] = { -1.0f, 0.0f };
        // Entry i is the conjugate of entry n - i: for n = 16, entry 9 comes from entry 7. The
        // loop must follow the two quarters it mirrors.
        for (int i = n / 2; i < n; ++i)
            tafel[static_cast<std::size_t> (i)] = std::conj (tafel[static_cast<std::size_t> (n / 2 - (i - n / 2))]);

        // Its factors: fours while they divide, then a two.
        std::vector<std::array<int, 2>> faktoren; // radix, length
        // For n = 32 this yields (4, 8), (4, 2), (2, 1). A two can therefore only come last, with
        // length 1.
        for (int rest = n; rest > 1;)
        {
            const int radix = rest % 4 == 0 ? 4 : 2;
            rest /= radix;
            faktoren.push_back ({ radix, rest });
        }
        // The recursion reads input i0 s0 + i1 s1 + ... into output i0 L0 + i1 L1 + ...
        folge.assign (static_cast<std::size_t> (n), 0u);
        int schritt = 1;
        std::vector<int> schritte;
        for (const auto& [radix, laenge] : faktoren)
        {
            schritte.push_back (schritt);
            schritt *= radix;
        }
        // Splits p into its digits along the lengths and weighs each with its stride. For n = 32
        // the strides are 1, 4, 16; p = 13 has the digits 1, 2, 1 and so reads input 1 + 8 + 16 =
        // 25.
        for (int p = 0; p < n; ++p)
        {
            int rest = p, ein = 0;
            for (std::size_t f = 0; f < faktoren.size(); ++f)
            {
                ein += (rest / faktoren[f][1]) * schritte[f];
                rest %= faktoren[f][1];
            }
            folge[static_cast<std::size_t> (p)] = static_cast<std::uint32_t> (ein);
        }
        // Backwards, because a stage needs the shorter transforms inside it finished: for n = 32
        // the lengths run 1, 2, 8.
        for (auto f = faktoren.size(); f-- > 0;)
        {
            Stufe s;
            s.radix = faktoren[f][0];
            s.laenge = faktoren[f][1];
            s.schritt = schritte[f];
            for (int i = 0; i < s.laenge; ++i)
            {
                // k stays below n / radix, so even 3 * k remains inside the table and needs no
                // wrap. The copies lie side by side so that rechne can load two neighbours at
                // once.
                const auto k = static_cast<std::size_t> (s.schritt) * static_cast<std::size_t> (i);
                s.w1.push_back (tafel[k]);
                if (s.radix == 4)
                {
                    s.w2.push_back (tafel[2 * k]);
                    s.w3.push_back (tafel[3 * k]);
                }
            }
            stufen.push_back (std::move (s));
        }
    }

    // Builds a table on first demand and keeps it until the program ends, so the references handed
    // out stay valid. The lock also covers the building, so a second thread asking meanwhile waits
    // instead of building its own. ordnung indexes the array directly and must lie in 0 to 16.
    static const Tafeln& fuer (int ordnung, bool rueckwaerts)
    {
        static std::mutex m;
        static std::array<std::array<std::unique_ptr<const Tafeln>, 2>, 17> alle;
        const std::lock_guard<std::mutex> sperre (m);
        auto& t = alle[static_cast<std::size_t> (ordnung)][rueckwaerts ? 1 : 0];
        if (t == nullptr)
            t = std::make_unique<const Tafeln> (1 << ordnung, rueckwaerts);
        return *t;
    }
};

// The work buffers get their full size here, so the transforms themselves neither allocate nor
// lock. The real transforms write to these buffers, so one object must not run them on two threads
// at once.
SchnelleFft::SchnelleFft (int ordnung)
    : n (1 << ordnung), vor (Tafeln::fuer (ordnung, false)), rueck (Tafeln::fuer (ordnung, true)),
      reell (static_cast<std::size_t> (n)), arbeit (static_cast<std::size_t> (n))
{
    assert (ordnung >= 3 && ordnung <= 16);
}

// Works in place on values already put into the order of folge, and does not scale; both are left
// to the callers.
void SchnelleFft::rechne (const Tafeln& t, Komplex* d) noexcept
{
    const bool vorwaerts = ! t.invers;
    for (const auto& s : t.stufen)
    {
        const int L = s.laenge, block = s.radix * L;
        for (int b = 0; b < n; b += block)
        {
            Komplex* x = d + b;
            if (s.radix == 2)
            {
                int i = 0;
                for (; i + 2 <= L; i += 2)
                {
                    const __m128 z = malSse (lade (x + L + i), lade (s.w1.data() + i));
                    const __m128 a = lade (x + i);
                    lege (x + L + i, _mm_sub_ps (a, z));
                    lege (x + i, _mm_add_ps (a, z));
                }
                for (; i < L; ++i)
                {
                    const Komplex z = mal (x[L + i], s.w1[static_cast<std::size_t> (i)]);
                    x[L + i] = x[i] - z;
                    x[i] += z;
                }
                continue;
            }
            int i = 0;
            // Lengths are powers of two, so the pairs cover a stage completely unless its length
            // is 1; that one falls to the scalar loop below.
            for (; i + 2 <= L; i += 2)
            {
                // The second, third and fourth quarters get w1, w2 and w3. All four inputs are
                // read before the first store, which is what makes working in place possible.
                const __m128 s0 = malSse (lade (x + L + i), lade (s.w1.data() + i));
                const __m128 s1 = malSse (lade (x + 2 * L + i), lade (s.w2.data() + i));
                const __m128 s2 = malSse (lade (x + 3 * L + i), lade (s.w3.data() + i));
                const __m128 s3 = _mm_add_ps (s0, s2);
                const __m128 s4 = _mm_sub_ps (s0, s2);
                const __m128 a = lade (x + i);
                const __m128 s5 = _mm_sub_ps (a, s1);
                const __m128 a1 = _mm_add_ps (a, s1);
                lege (x + 2 * L + i, _mm_sub_ps (a1, s3));
                lege (x + i, _mm_add_ps (a1, s3));
                // The two directions differ here only in which of these outputs gets the turn by
                // -i. Forward with L = 1 and x = 0, 1, 0, 0, s4 is 1 and s5 is 0, so the outputs
                // are 1, -i, -1, i.
                lege (x + L + i, drehe (s5, s4, vorwaerts));
                lege (x + 3 * L + i, drehe (s5, s4, ! vorwaerts));
            }
            for (; i < L; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                const Komplex s0 = mal (x[L + i], s.w1[k]);
                const Komplex s1 = mal (x[2 * L + i], s.w2[k]);
                const Komplex s2 = mal (x[3 * L + i], s.w3[k]);
                const Komplex s3 = s0 + s2, s4 = s0 - s2, s5 = x[i] - s1;
                const Komplex a1 = x[i] + s1;
                x[2 * L + i] = a1 - s3;
                x[i] = a1 + s3;
                const Komplex plus { s5.real() + s4.imag(), s5.imag() - s4.real() };
                const Komplex minus { s5.real() - s4.imag(), s5.imag() + s4.real() };
                x[L + i] = vorwaerts ? plus : minus;
                x[3 * L + i] = vorwaerts ? minus : plus;
            }
        }
    }
}

// ein and aus must not overlap, since the reordering reads ein while it fills aus. Only the
// inverse is scaled, by 1 / n, so forward followed by inverse gives the input back up to rounding.
void SchnelleFft::komplex (const Komplex* ein, Komplex* aus, bool invers) noexcept
{
    const auto& t = invers ? rueck : vor;
    for (int p = 0; p < n; ++p)
        aus[p] = ein[t.folge[static_cast<std::size_t> (p)]];
    rechne (t, aus);
    if (invers)
    {
        const float skala = 1.0f / static_cast<float> (n);
        for (int i = 0; i < n; ++i)
            aus[i] *= skala;
    }
}

// d holds n real samples on entry and n complex bins on return, so it needs room for 2 n floats.
// The samples are copied out first because the bins overwrite them.
void SchnelleFft::reellVorwaerts (float* d) noexcept
{
    std::copy (d, d + n, reell.begin());
    auto* aus = reinterpret_cast<Komplex*> (d);
    for (int p = 0; p < n; ++p)
        aus[p] = { reell[vor.folge[static_cast<std::size_t> (p)]], 0.0f };
    rechne (vor, aus);
}

void SchnelleFft::reellRueckwaerts (float* d) noexcept
{
    auto* ein = reinterpret_cast<Komplex*> (d);
    // Only the bins 0 to n / 2 are taken from the caller; whatever stands above them is replaced
    // by the mirrored conjugates of a real signal's spectrum.
    for (int i = n / 2; i < n; ++i)
        ein[i] = std::conj (ein[n - i]);
    komplex (ein, arbeit.data(), true);
    for (int i = 0; i < n; ++i)
    {
        // The result is not interleaved: the real parts fill the first n floats and the imaginary
        // parts the next n.
        d[i] = arbeit[static_cast<std::size_t> (i)].real();
        d[i + n] = arbeit[static_cast<std::size_t> (i)].imag();
    }
}

void SchnelleFft::nurBetraege (float* d, bool ohneNegative) noexcept
{
    reellVorwaerts (d);
    const auto* aus = reinterpret_cast<const Komplex*> (d);
    // With n = 16 and ohneNegative, 9 magnitudes are kept and the other 23 floats of d are
    // cleared.
    const int grenze = ohneNegative ? n / 2 + 1 : n;
    // Must run upwards: the magnitudes go into the same memory as the bins, and writing float i
    // only touches bin i / 2, which has been read by then.
    for (int i = 0; i < grenze; ++i)
        d[i] = betrag (aus[i]);
    std::fill (d + grenze, d + 2 * n, 0.0f);
}
} // namespace kvo::rek

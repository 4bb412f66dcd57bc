// Own polynomial forms of the transcendental functions that per-sample loops need, four lanes at a
// time. Plain single-precision operations in a fixed order (no fused multiply-add, no library
// call), so every lane and every caller gets the same bits; within a few units in the last place
// of the library's results, and much cheaper.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace kvo
{
#if defined(__SSE2__)
struct Vier
{
    __m128 w;
};
inline Vier vier (float x) noexcept { return { _mm_set1_ps (x) }; }
inline Vier operator+ (Vier a, Vier b) noexcept { return { _mm_add_ps (a.w, b.w) }; }
inline Vier operator- (Vier a, Vier b) noexcept { return { _mm_sub_ps (a.w, b.w) }; }
inline Vier operator* (Vier a, Vier b) noexcept { return { _mm_mul_ps (a.w, b.w) }; }
inline Vier operator/ (Vier a, Vier b) noexcept { return { _mm_div_ps (a.w, b.w) }; }
inline Vier betrag (Vier a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.w) }; }
inline Vier vorzeichen (Vier a) noexcept { return { _mm_and_ps (_mm_set1_ps (-0.0f), a.w) }; }
inline Vier oder (Vier a, Vier b) noexcept { return { _mm_or_ps (a.w, b.w) }; }
// a < b ? a : b lane by lane, so a NaN in b stays
inline Vier kleiner (Vier a, Vier b) noexcept { return { _mm_min_ps (a.w, b.w) }; }
// Lane by lane: a < b ? ja : nein.
inline Vier unter (Vier a, Vier b, Vier ja, Vier nein) noexcept
{
    const __m128 m = _mm_cmplt_ps (a.w, b.w);
    return { _mm_or_ps (_mm_and_ps (m, ja.w), _mm_andnot_ps (m, nein.w)) };
}
inline Vier ladeVier (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
inline float ersteSpur (Vier a) noexcept { return _mm_cvtss_f32 (a.w); }
// The integers a, a + 1, a + 2, a + 3 as floats.
inline Vier folge (std::int32_t a) noexcept
{
    return { _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (a), _mm_setr_epi32 (0, 1, 2, 3))) };
}
inline void sichereVier (float* p, Vier a) noexcept { _mm_storeu_ps (p, a.w); }
// Nearest integer (ties to even) as a float, and 2 to that power; |x| stays far below 126.
inline void ganzUndPotenz (Vier x, Vier& ganz, Vier& potenz) noexcept
{
    const __m128i n = _mm_cvtps_epi32 (x.w);
    ganz.w = _mm_cvtepi32_ps (n);
    potenz.w = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
}
#else
struct Vier
{
    float w[4];
};
template <typename F>
inline Vier jede (Vier a, Vier b, F f) noexcept
{
    Vier r;
    for (int i = 0; i < 4; ++i)
        r.w[i] = f (a.w[i], b.w[i]);
    return r;
}
inline Vier vier (float x) noexcept { return { { x, x, x, x } }; }
inline Vier operator+ (Vier a, Vier b) noexcept { return jede (a, b, [] (float x, float y) { return x + y; }); }
inline Vier operator- (Vier a, Vier b) noexcept { return jede (a, b, [] (float x, float y) { return x - y; }); }
inline Vier operator* (Vier a, Vier b) noexcept { return jede (a, b, [] (float x, float y) { return x * y; }); }
inline Vier operator/ (Vier a, Vier b) noexcept { return jede (a, b, [] (float x, float y) { return x / y; }); }
inline Vier betrag (Vier a) noexcept { return jede (a, a, [] (float x, float) { return std::abs (x); }); }
inline Vier vorzeichen (Vier a) noexcept { return jede (a, a, [] (float x, float) { return std::signbit (x) ? -0.0f : 0.0f; }); }
inline Vier oder (Vier a, Vier b) noexcept
{
    return jede (a, b, [] (float x, float y) {
        std::uint32_t u, v;
        std::memcpy (&u, &x, 4);
        std::memcpy (&v, &y, 4);
        u |= v;
        std::memcpy (&x, &u, 4);
        return x;
    });
}
inline Vier kleiner (Vier a, Vier b) noexcept { return jede (a, b, [] (float x, float y) { return x < y ? x : y; }); }
inline Vier unter (Vier a, Vier b, Vier ja, Vier nein) noexcept
{
    Vier r;
    for (int i = 0; i < 4; ++i)
        r.w[i] = a.w[i] < b.w[i] ? ja.w[i] : nein.w[i];
    return r;
}
inline Vier ladeVier (const float* p) noexcept
{
    Vier a;
    std::memcpy (a.w, p, sizeof a.w);
    return a;
}
inline void sichereVier (float* p, Vier a) noexcept { std::memcpy (p, a.w, sizeof a.w); }
inline float ersteSpur (Vier a) noexcept { return a.w[0]; }
inline Vier folge (std::int32_t a) noexcept
{
    return { { static_cast<float> (a), static_cast<float> (a + 1), static_cast<float> (a + 2), static_cast<float> (a + 3) } };
}
inline void ganzUndPotenz (Vier x, Vier& ganz, Vier& potenz) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        ganz.w[i] = std::nearbyint (x.w[i]);
        potenz.w[i] = std::ldexp (1.0f, static_cast<int> (ganz.w[i]));
    }
}
#endif

// tanh of every lane: x P(x^2) below |x| = 0.625, 1 - 2 / (2^(2 |x| / ln 2) + 1) above with the
// power of two split into 2^n and a polynomial on [-1/2, 1/2]; the sign put back. A NaN stays NaN.
inline Vier tanhVier (Vier x) noexcept
{
    const Vier a = betrag (x);
    const Vier a2 = a * a;
    Vier p = vier (-0.0056571351843803915f) * a2 + vier (0.020588191454586372f);
    p = p * a2 + vier (-0.053720107656628939f);
    p = p * a2 + vier (0.13331114055689769f);
    p = p * a2 + vier (-0.33333259862947528f);
    p = p * a2 + vier (0.99999999602272174f);
    const Vier klein = a * p;

    // from 10 on tanh is 1 in float
    const Vier t = kleiner (vier (10.0f), a) * vier (2.8853900817779268f);
    Vier n, potenz;
    ganzUndPotenz (t, n, potenz);
    const Vier f = t - n;
    Vier e = vier (0.00015461444698569129f) * f + vier (0.0013400428177615838f);
    e = e * f + vier (0.0096180566785246381f);
    e = e * f + vier (0.055503272266703021f);
    e = e * f + vier (0.24022650922288758f);
    e = e * f + vier (0.6931472067028326f);
    e = e * f + vier (1.0f);
    const Vier gross = vier (1.0f) - vier (2.0f) / (e * potenz + vier (1.0f));
    return oder (unter (a, vier (0.625f), klein, gross), vorzeichen (x));
}

// 0.5 - 0.5 cos x of every lane for x in [0, pi]: 0.5 + 0.5 sin (x - pi/2) with an odd
// polynomial for the sine.
inline Vier hannVier (Vier x) noexcept
{
    const Vier y = x - vier (1.57079632679489662f);
    const Vier y2 = y * y;
    Vier s = vier (2.6051076353347881e-6f) * y2 + vier (-0.00019809017408678004f);
    s = s * y2 + vier (0.0083330501706717732f);
    s = s * y2 + vier (-0.16666657947846011f);
    s = s * y2 + vier (0.99999999569880902f);
    return vier (0.5f) + vier (0.5f) * (y * s);
}
// f over x[0 .. n) in place, four at a time; the rest padded, so each value gets the same bits
// wherever it stands.
template <typename F>
inline void aufStrecke (float* x, int n, F f) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        sichereVier (x + i, f (ladeVier (x + i)));
    if (i < n)
    {
        float rest[4] = {};
        std::memcpy (rest, x + i, sizeof (float) * static_cast<size_t> (n - i));
        sichereVier (rest, f (ladeVier (rest)));
        std::memcpy (x + i, rest, sizeof (float) * static_cast<size_t> (n - i));
    }
}
} // namespace kvo

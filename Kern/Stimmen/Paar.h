// Two channels side by side. Each lane does exactly the single-precision operations a scalar
// float would, so the results do not change; with SSE2 a pair costs one instruction per step.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace kvo
{
#if defined(__SSE2__)
struct Paar
{
    __m128 w;
    float links() const noexcept { return _mm_cvtss_f32 (w); }
    float rechts() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (w, w, _MM_SHUFFLE (1, 1, 1, 1))); }
};
inline Paar paar (float x) noexcept { return { _mm_set1_ps (x) }; }
inline Paar paar (float l, float r) noexcept { return { _mm_setr_ps (l, r, 0.0f, 0.0f) }; }
inline Paar operator+ (Paar a, Paar b) noexcept { return { _mm_add_ps (a.w, b.w) }; }
inline Paar operator- (Paar a, Paar b) noexcept { return { _mm_sub_ps (a.w, b.w) }; }
inline Paar operator* (Paar a, Paar b) noexcept { return { _mm_mul_ps (a.w, b.w) }; }
// p[0] += a.links(), p[1] += a.rechts() in one step.
inline void addiereAuf (float* p, Paar a) noexcept
{
    double x;
    std::memcpy (&x, p, sizeof (x));
    _mm_store_sd (&x, _mm_castps_pd (_mm_add_ps (_mm_castpd_ps (_mm_set_sd (x)), a.w)));
    std::memcpy (p, &x, sizeof (x));
}
#else
struct Paar
{
    float l, r;
    float links() const noexcept { return l; }
    float rechts() const noexcept { return r; }
};
inline Paar paar (float x) noexcept { return { x, x }; }
inline Paar paar (float l, float r) noexcept { return { l, r }; }
inline Paar operator+ (Paar a, Paar b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline Paar operator- (Paar a, Paar b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline Paar operator* (Paar a, Paar b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline void addiereAuf (float* p, Paar a) noexcept
{
    p[0] += a.l;
    p[1] += a.r;
}
#endif
} // namespace kvo

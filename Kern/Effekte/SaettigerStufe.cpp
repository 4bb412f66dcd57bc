// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/SaettigerStufe.h"

#include "Kern/Effekte/SpitzenPegel.h"
#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Paar.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/Vektorfunktionen.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace kvo
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

inline double langevin (double x) noexcept
{
    if (std::abs (x) <= 1.0e-4)
        return x / 3.0;
    return 1.0 / std::tanh (x) - 1.0 / x;
}

inline float kubisch (float x) noexcept
{
    const float y = juce::jlimit (-1.0f, 1.0f, x);
    return y - y * y * y / 3.0f;
}

// Two doubles side by side, one lane per channel. Each lane does exactly the operations the
// scalar code would (no fused multiply-add, selections instead of branches), so the bits stay.
#if defined(__SSE2__)
struct Zwei
{
    __m128d w;
};
struct Maske
{
    __m128d w;
};
forcedinline Zwei zwei (double x) noexcept { return { _mm_set1_pd (x) }; }
forcedinline Zwei zwei (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
forcedinline double links (Zwei a) noexcept { return _mm_cvtsd_f64 (a.w); }
forcedinline double rechts (Zwei a) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (a.w, a.w)); }
forcedinline Zwei operator+ (Zwei a, Zwei b) noexcept { return { _mm_add_pd (a.w, b.w) }; }
forcedinline Zwei operator- (Zwei a, Zwei b) noexcept { return { _mm_sub_pd (a.w, b.w) }; }
forcedinline Zwei operator* (Zwei a, Zwei b) noexcept { return { _mm_mul_pd (a.w, b.w) }; }
forcedinline Zwei operator/ (Zwei a, Zwei b) noexcept { return { _mm_div_pd (a.w, b.w) }; }
forcedinline Zwei betrag (Zwei a) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.w) }; }
forcedinline Maske operator< (Zwei a, Zwei b) noexcept { return { _mm_cmplt_pd (a.w, b.w) }; }
forcedinline Maske operator<= (Zwei a, Zwei b) noexcept { return { _mm_cmple_pd (a.w, b.w) }; }
forcedinline Maske operator> (Zwei a, Zwei b) noexcept { return { _mm_cmpgt_pd (a.w, b.w) }; }
forcedinline Maske operator>= (Zwei a, Zwei b) noexcept { return { _mm_cmpge_pd (a.w, b.w) }; }
forcedinline Maske operator| (Maske a, Maske b) noexcept { return { _mm_or_pd (a.w, b.w) }; }
forcedinline bool irgendeine (Maske m) noexcept { return _mm_movemask_pd (m.w) != 0; }
// Lane by lane: m ? ja : nein.
forcedinline Zwei waehle (Maske m, Zwei ja, Zwei nein) noexcept
{
    return { _mm_or_pd (_mm_and_pd (m.w, ja.w), _mm_andnot_pd (m.w, nein.w)) };
}
// a, but at least b: a > b ? a : b, which is std::max (b, a) also for a NaN in a.
forcedinline Zwei mindestens (Zwei a, Zwei b) noexcept { return { _mm_max_pd (a.w, b.w) }; }
// x where m is set, -x elsewhere.
forcedinline Zwei mitVorzeichen (Zwei x, Maske m) noexcept { return { _mm_xor_pd (x.w, _mm_andnot_pd (m.w, _mm_set1_pd (-0.0))) }; }
// x times the sign of y (x * sign y for y != 0; the sign bit of y flips the one of x).
forcedinline Zwei malVorzeichen (Zwei x, Zwei y) noexcept { return { _mm_xor_pd (x.w, _mm_and_pd (y.w, _mm_set1_pd (-0.0))) }; }
// a, but at most b: a < b ? a : b.
forcedinline Zwei hoechstens (Zwei a, Zwei b) noexcept { return { _mm_min_pd (a.w, b.w) }; }
// The lanes that are finite, the others 0.
forcedinline Zwei endlichOderNull (Zwei x) noexcept
{
    return { _mm_and_pd (_mm_cmpeq_pd (_mm_mul_pd (x.w, _mm_setzero_pd()), _mm_setzero_pd()), x.w) };
}
#else
struct Zwei
{
    double l, r;
};
struct Maske
{
    bool l, r;
};
inline Zwei zwei (double x) noexcept { return { x, x }; }
inline Zwei zwei (double a, double b) noexcept { return { a, b }; }
inline double links (Zwei a) noexcept { return a.l; }
inline double rechts (Zwei a) noexcept { return a.r; }
inline Zwei operator+ (Zwei a, Zwei b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline Zwei operator- (Zwei a, Zwei b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline Zwei operator* (Zwei a, Zwei b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline Zwei operator/ (Zwei a, Zwei b) noexcept { return { a.l / b.l, a.r / b.r }; }
inline Zwei betrag (Zwei a) noexcept { return { std::abs (a.l), std::abs (a.r) }; }
inline Maske operator< (Zwei a, Zwei b) noexcept { return { a.l < b.l, a.r < b.r }; }
inline Maske operator<= (Zwei a, Zwei b) noexcept { return { a.l <= b.l, a.r <= b.r }; }
inline Maske operator> (Zwei a, Zwei b) noexcept { return { a.l > b.l, a.r > b.r }; }
inline Maske operator>= (Zwei a, Zwei b) noexcept { return { a.l >= b.l, a.r >= b.r }; }
inline Maske operator| (Maske a, Maske b) noexcept { return { a.l || b.l, a.r || b.r }; }
inline bool irgendeine (Maske m) noexcept { return m.l || m.r; }
inline Zwei waehle (Maske m, Zwei ja, Zwei nein) noexcept { return { m.l ? ja.l : nein.l, m.r ? ja.r : nein.r }; }
inline Zwei mindestens (Zwei a, Zwei b) noexcept { return { a.l > b.l ? a.l : b.l, a.r > b.r ? a.r : b.r }; }
inline Zwei mitVorzeichen (Zwei x, Maske m) noexcept { return { m.l ? x.l : -x.l, m.r ? x.r : -x.r }; }
inline Zwei malVorzeichen (Zwei x, Zwei y) noexcept
{
    return { std::signbit (y.l) ? -x.l : x.l, std::signbit (y.r) ? -x.r : x.r };
}
inline Zwei hoechstens (Zwei a, Zwei b) noexcept { return { a.l < b.l ? a.l : b.l, a.r < b.r ? a.r : b.r }; }
inline Zwei endlichOderNull (Zwei x) noexcept { return { std::isfinite (x.l) ? x.l : 0.0, std::isfinite (x.r) ? x.r : 0.0 }; }
#endif

// Rational tanh, exact enough for the hysteresis model and much cheaper than std::tanh. Here
// |x| stays far below where the powers could overflow, so the lanes past the bounds compute the
// fraction too and only then take their bound.
forcedinline Zwei tanhNaeherung (Zwei x) noexcept
{
    const Zwei x2 = x * x;
    const Zwei x4 = x2 * x2;
    const Zwei x6 = x4 * x2;
    const Zwei t = x * (x6 + zwei (378.0) * x4 + zwei (17325.0) * x2 + zwei (135135.0))
                   / (zwei (28.0) * x6 + zwei (3150.0) * x4 + zwei (62370.0) * x2 + zwei (135135.0));
    // The bounds are chosen from x while the fraction still divides: one selection after it.
    const Maske oben = x > zwei (4.6), unten = x < zwei (-4.6);
    const Zwei grenze = waehle (oben, zwei (1.0), waehle (unten, zwei (-1.0), zwei (0.0)));
    return waehle (oben | unten, grenze, t);
}

// dM/dt of the Jiles-Atherton model (Ms 350000, a 22000, alpha 0.0016, k 3000, c 0.17) for both
// channels. It runs four times in a row per oversampled sample and its latency is the stage's
// cost, so the divisions are folded (coth and 1/Q share one reciprocal, the two quotients of the
// result one denominator) and products with +-1 or a power of two are done exactly the cheaper
// way. Lanes outside a case compute it on a harmless stand-in and are then overwritten.
forcedinline Zwei hystereseAbleitung (Zwei m, Zwei h, Zwei dh) noexcept
{
    constexpr double ms = 350000.0, alpha = 0.0016, k = 3000.0;
    constexpr double durchA = 1.0 / 22000.0;
    constexpr double cMsA = 0.17 * 350000.0 / 22000.0;
    constexpr double cAlphaMsA = 0.17 * 0.0016 * 350000.0 / 22000.0;

    const Zwei q = (h + zwei (alpha) * m) * zwei (durchA);
    const Zwei aq = betrag (q);
    const Maske klein = aq <= zwei (1.0e-4);
    const Maske gross = aq > zwei (4.6);
    // A tiny Q is rare; its powers would underflow.
    const bool mitKlein = irgendeine (klein);
    const Zwei qm = mitKlein ? waehle (klein, zwei (1.0), q) : q;

    // |q| > 4.6: coth = sign q and 1/q; in between: tanh(q) ~ q P / R, so coth = R / (q P) and
    // 1/q = P / (q P).
    const Zwei q2 = qm * qm, q4 = q2 * q2, q6 = q4 * q2;
    const Zwei p = q6 + zwei (378.0) * q4 + zwei (17325.0) * q2 + zwei (135135.0);
    const Zwei r = zwei (28.0) * q6 + zwei (3150.0) * q4 + zwei (62370.0) * q2 + zwei (135135.0);
    const Zwei inv = zwei (1.0) / waehle (gross, q, qm * p);
    const Zwei coth = waehle (gross, waehle (q > zwei (0.0), zwei (1.0), zwei (-1.0)), r * inv);
    const Zwei durchQ = waehle (gross, inv, p * inv);
    Zwei l = coth - durchQ;
    Zwei ls = durchQ * durchQ - coth * coth + zwei (1.0);
    if (mitKlein)
    {
        l = waehle (klein, q / zwei (3.0), l);
        ls = waehle (klein, zwei (1.0 / 3.0), ls);
    }

    // delta * x for delta = +-1 is x with its sign bit flipped where dh < 0.
    const Maske vorwaerts = dh >= zwei (0.0);
    const Zwei dm = zwei (ms) * l - m;
    const Zwei tanhWert = tanhNaeherung (mitVorzeichen (dm, vorwaerts) * zwei (1.0 / 3500.0));
    // (t + 1) * 0.5 * 0.83 == (t + 1) * 0.415: the halving is exact.
    constexpr double schalterFaktor = 0.5 * 0.83;
    Zwei e = waehle (vorwaerts, zwei (0.83 * k), zwei (-(0.83 * k))) - zwei (alpha) * dm;
    e = waehle (betrag (e) < zwei (124.5), waehle (e >= zwei (0.0), zwei (124.5), zwei (-124.5)), e);
    const Zwei nenner = mindestens (zwei (1.0) - zwei (cAlphaMsA) * ls, zwei (0.01));
    return dh * ((tanhWert + zwei (1.0)) * zwei (schalterFaktor) * dm + zwei (cMsA) * ls * e) / (e * nenner);
}

// The same derivative in the fast form: tau dh times f(m, h, dh), with q = (h + alpha m) / a
// handed in. Its latency is the stage's cost, so the three divisions of the exact form become one:
// L, L' and the switch's tanh stay numerator over denominator, scaled by Q P and its powers, until
// the end (dm = n0 / (Q P), ls = LS / (Q P)^2, e = E / (Q P), the tanh of dm / 3500 a rational
// function homogeneous in n0 and 3500 Q P), and the Pade polynomials are evaluated in factored
// form: their roots in Q^2 are all negative, so no factor cancels. `mitGross` adds lanes past
// |Q| > 4.6 (coth = sign Q). The caller keeps out what the exact form handles apart: a tiny Q and
// a magnetisation so far out that e reaches its clamp.
template <bool mitGross>
forcedinline Zwei hystereseSchritt (Zwei m, Zwei q, Zwei tauDh, Maske vorwaerts) noexcept
{
    constexpr double ms = 350000.0, alpha = 0.0016;
    constexpr double cMsA = 0.17 * 350000.0 / 22000.0;
    constexpr double cAlphaMsA = 0.17 * 0.0016 * 350000.0 / 22000.0;
    // Minus the roots in Q^2 of P = Q^6 + 378 Q^4 + 17325 Q^2 + 135135 (the tanh's numerator over
    // Q), of R = 28 Q^6 + 3150 Q^4 + 62370 Q^2 + 135135 (its denominator) and of (R - P) / Q^2 =
    // 27 Q^4 + 2772 Q^2 + 45045.
    constexpr double p1 = 326.150767117503618804551647664938, p2 = 41.9792985217543036946228681822994,
                     p3 = 9.8699343607420775008254841527529;
    constexpr double r1 = 87.7391929789530785723134282942709, r2 = 22.293405912300319516817293291606,
                     r3 = 2.4674011087466019108692784141254;
    constexpr double d1 = 82.4263836465106781048775932181425, d2 = 20.240283020155988561789073448519;

    const Zwei q2 = q * q;
    const Zwei mq = m * q;
    const Zwei pa = q2 + zwei (p1), pb = (q2 + zwei (p2)) * (q2 + zwei (p3));
    const Zwei de = (q2 + zwei (d1)) * (q2 + zwei (d2));
    Zwei p = pa * pb;
    Zwei mqp = (mq * pa) * pb;
    Zwei rmp = (zwei (27.0) * q2) * de; // R - P
    Zwei rmpMs = (zwei (27.0 * ms) * q2) * de;
    Maske gross {};
    if constexpr (mitGross)
    {
        // coth = sign Q and 1/Q: P = 1, R = |Q|
        const Zwei aq = betrag (q);
        gross = aq > zwei (4.6);
        p = waehle (gross, zwei (1.0), p);
        mqp = waehle (gross, mq, mqp);
        rmp = waehle (gross, aq - zwei (1.0), rmp);
        rmpMs = waehle (gross, zwei (ms) * aq - zwei (ms), rmpMs);
    }
    const Zwei n0 = rmpMs - mqp; // dm Q P
    const Zwei qp = q * p;
    const Zwei v = (zwei (3500.0) * q) * p; // the tanh's argument is +-n0 / v
    const Zwei a = n0 * n0, b = v * v;
    const Zwei fz = ((a + zwei (p1) * b) * (a + zwei (p2) * b)) * (a + zwei (p3) * b);
    const Zwei fn = ((a + zwei (r1) * b) * (a + zwei (r2) * b)) * (a + zwei (r3) * b);
    const Zwei qp2 = qp * qp;
    // L' (Q P)^2 and the denominator's max (1 - c alpha Ms/a L', 0.01), times (Q P)^2; the latter
    // straight from the polynomials where it can, so it waits on fewer steps.
    const Zwei pp = (p + p + rmp);
    Zwei ls, nenner;
    if constexpr (mitGross)
    {
        ls = waehle (gross, zwei (1.0), qp2 - rmp * pp);
        nenner = mindestens (qp2 - zwei (cAlphaMsA) * ls, zwei (0.01) * qp2);
    }
    else
    {
        ls = qp2 - rmp * pp;
        nenner = mindestens (zwei (1.0 - cAlphaMsA) * qp2 + (zwei (cAlphaMsA) * rmp) * pp, zwei (0.01) * qp2);
    }
    // e Q P, and the same times tau dh cMsA
    const Zwei plusMinusK = waehle (vorwaerts, zwei (0.83 * 3000.0), zwei (-(0.83 * 3000.0)));
    const Zwei e = plusMinusK * qp - zwei (alpha) * n0;
    const Zwei tauC = tauDh * zwei (cMsA);
    const Zwei eC = (plusMinusK * tauC) * qp - (zwei (alpha) * tauC) * n0;
    // f = dh (S 0.83 dm + cMsA L' e) / (e nenner) with S 0.83 = (1 + tanh) 0.415; numerator and
    // denominator times (Q P)^3 and the tanh's denominator
    const Zwei tau415 = tauDh * zwei (0.415);
    const Zwei nx = (tau415 * n0) * qp2;
    const Zwei y = ls * eC;
    const Zwei v28 = zwei (28.0) * v;
    const Zwei oben = mitVorzeichen (a * (tau415 * qp2), vorwaerts) * fz + (v28 * (nx + y)) * fn;
    const Zwei unten = ((v28 * e) * nenner) * fn;
    // tanh = +-1 where |n0 / v| > 4.6: rare, as the switch saturates only far from L
    const Zwei uv = malVorzeichen (mitVorzeichen (n0, vorwaerts), v), av = betrag (v);
    const Maske drueber = uv > zwei (4.6) * av, drunter = uv < zwei (-4.6) * av;
    const Maske draussen = drueber | drunter;
    if (irgendeine (draussen))
        return waehle (draussen, waehle (drueber, nx + nx + y, y), oben) / waehle (draussen, e * nenner, unten);
    return oben / unten;
}

// One Runge-Kutta stage in the fast form: tau times f(m0 + r, h, dh), with c = (h + alpha m0) / a.
// A tiny |Q| (where L = Q/3), an absurd one and a magnetisation that far out that e could reach its
// clamp take the exact form; a lane past |Q| > 4.6 the wider fast one.
forcedinline Zwei rkStufe (Zwei m0, Zwei r, Zwei c, Zwei h, Zwei dh, Zwei tau, Zwei tauDh, Maske vorwaerts) noexcept
{
    constexpr double alphaDurchA = 0.0016 / 22000.0;
    const Zwei m = m0 + r;
    const Zwei q = c + zwei (alphaDurchA) * r;
    const Zwei aq = betrag (q);
    // |e| = |2490 -+ 0.0016 dm| >= 2490 - 0.0016 (350000 + |m|) stays above 124.5 below this |m|
    constexpr double mGrenze = 1.0e6;
    const Maske selten = (aq <= zwei (1.0e-4)) | (aq > zwei (1.0e6)) | (betrag (m) > zwei (mGrenze));
    if (irgendeine (selten))
        return tau * hystereseAbleitung (m, h, dh);
    if (irgendeine (aq > zwei (4.6)))
        return hystereseSchritt<true> (m, q, tauDh, vorwaerts);
    return hystereseSchritt<false> (m, q, tauDh, vorwaerts);
}

// One Runge-Kutta step of the tape model for both lanes: from (m0, h0, d0) to the field h1 with
// derivative d1 over the period t.
template <kvo::Rechenart form>
forcedinline Zwei rungeKutta (Zwei vm0, Zwei vh0, Zwei vd0, Zwei vh1, Zwei vd1, double periode) noexcept
{
    const Zwei t = zwei (periode);
    const Zwei hm = (vh0 + vh1) / zwei (2.0);
    const Zwei dm = (vd0 + vd1) / zwei (2.0);
    // (t * f) / 2 is f * (t / 2) to the bit, as halving is exact: one product less on the chain
    // from one step's derivative to the next.
    const Zwei halbT = zwei (periode * 0.5);
    if constexpr (form == kvo::Rechenart::genau)
    {
        const Zwei f1 = hystereseAbleitung (vm0, vh0, vd0);
        const Zwei f2 = hystereseAbleitung (vm0 + f1 * halbT, hm, dm);
        const Zwei f3 = hystereseAbleitung (vm0 + f2 * halbT, hm, dm);
        const Zwei k3 = t * f3;
        const Zwei k4 = t * hystereseAbleitung (vm0 + k3, vh1, vd1);
        const Zwei k1 = t * f1, k2 = t * f2;
        return vm0 + k1 / zwei (6.0) + k2 / zwei (3.0) + k3 / zwei (3.0) + k4 / zwei (6.0);
    }
    else
    {
        // Each stage hands on tau f, its step already in: k1/2, k2/2, k3 and k4/6.
        constexpr double durchA = 1.0 / 22000.0, alphaDurchA = 0.0016 / 22000.0;
        const Zwei am0 = zwei (alphaDurchA) * vm0;
        const Zwei c0 = vh0 * zwei (durchA) + am0, cm = hm * zwei (durchA) + am0, c1 = vh1 * zwei (durchA) + am0;
        const Maske v0 = vd0 >= zwei (0.0), vm = dm >= zwei (0.0), v1 = vd1 >= zwei (0.0);
        const Zwei sechstelT = zwei (periode / 6.0);
        const Zwei r1 = rkStufe (vm0, zwei (0.0), c0, vh0, vd0, halbT, halbT * vd0, v0);
        const Zwei r2 = rkStufe (vm0, r1, cm, hm, dm, halbT, halbT * dm, vm);
        const Zwei r3 = rkStufe (vm0, r2, cm, hm, dm, t, t * dm, vm);
        const Zwei bisher = vm0 + r1 * zwei (1.0 / 3.0) + r2 * zwei (2.0 / 3.0) + r3 * zwei (1.0 / 3.0);
        return bisher + rkStufe (vm0, r3, c1, vh1, vd1, sechstelT, sechstelT * vd1, v1);
    }
}

inline float einpolKoeffizient (double f, double fOver) noexcept
{
    return static_cast<float> (1.0 - std::exp (-2.0 * pi * std::min (f, 0.45 * fOver) / fOver));
}

inline bool endlich (double x) noexcept { return std::isfinite (x); }

// The filter chains around the tape model run on one channel (float, double) or on both side by
// side (a Paar and a Zwei, one lane per channel). Each lane does the scalar operations in the same
// order, so the bits do not depend on it; side by side the two chains' states fit the registers
// and no recurrence waits on a spilled value.
struct EinKanal
{
    using F = float;
    using D = double;
    int k = 0;
    static F f (float x) noexcept { return x; }
    static D d (double x) noexcept { return x; }
    static D doppelt (F x) noexcept { return static_cast<double> (x); }
    static F einfach (D x) noexcept { return static_cast<float> (x); }
    template <typename T>
    T lies (T* const* x, int j) const noexcept { return x[k][j]; }
    template <typename T>
    void schreibe (T* const* x, int j, T v) const noexcept { x[k][j] = v; }
    // A value kept per channel, reached through `wo (channel)`.
    template <typename Wo>
    auto lade (Wo wo) const noexcept { return wo (k); }
    template <typename Wo, typename T>
    void sichere (Wo wo, T v) const noexcept { wo (k) = v; }
};

struct BeideKanaele
{
    using F = kvo::Paar;
    using D = Zwei;
    static F f (float x) noexcept { return kvo::paar (x); }
    static D d (double x) noexcept { return zwei (x); }
#if defined(__SSE2__)
    static D doppelt (F x) noexcept { return { _mm_cvtps_pd (x.w) }; }
    static F einfach (D x) noexcept { return { _mm_cvtpd_ps (x.w) }; }
#else
    static D doppelt (F x) noexcept { return { x.l, x.r }; }
    static F einfach (D x) noexcept { return { static_cast<float> (x.l), static_cast<float> (x.r) }; }
#endif
    static F lies (float* const* x, int j) noexcept { return kvo::paar (x[0][j], x[1][j]); }
    static D lies (double* const* x, int j) noexcept { return zwei (x[0][j], x[1][j]); }
    static void schreibe (float* const* x, int j, F v) noexcept
    {
        x[0][j] = v.links();
        x[1][j] = v.rechts();
    }
    static void schreibe (double* const* x, int j, D v) noexcept
    {
        x[0][j] = links (v);
        x[1][j] = rechts (v);
    }
    template <typename Wo>
    static auto lade (Wo wo) noexcept
    {
        if constexpr (std::is_same_v<std::decay_t<decltype (wo (0))>, float>)
            return kvo::paar (wo (0), wo (1));
        else
            return zwei (wo (0), wo (1));
    }
    template <typename Wo>
    static void sichere (Wo wo, F v) noexcept
    {
        wo (0) = v.links();
        wo (1) = v.rechts();
    }
    template <typename Wo>
    static void sichere (Wo wo, D v) noexcept
    {
        wo (0) = links (v);
        wo (1) = rechts (v);
    }
};

// A biquad section (transposed direct form II) on one or both channels: Biquad::schritt lane by lane.
template <typename D>
struct BiquadSpur
{
    D b0, b1, b2, a1, a2, s1, s2;

    forcedinline D schritt (D x) noexcept
    {
        const D y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

// The section `wo (channel)` of one or both channels, and its states back.
template <typename S, typename Wo>
forcedinline BiquadSpur<typename S::D> ladeBiquad (const S& spur, Wo wo) noexcept
{
    using B = std::decay_t<decltype (wo (0))>;
    const auto feld = [&] (double B::*m) { return spur.lade ([&] (int k) -> double& { return wo (k).*m; }); };
    return { feld (&B::b0), feld (&B::b1), feld (&B::b2), feld (&B::a1), feld (&B::a2), feld (&B::s1), feld (&B::s2) };
}

template <typename S, typename Wo>
forcedinline void sichereBiquad (const S& spur, Wo wo, const BiquadSpur<typename S::D>& z) noexcept
{
    spur.sichere ([&] (int k) -> double& { return wo (k).s1; }, z.s1);
    spur.sichere ([&] (int k) -> double& { return wo (k).s2; }, z.s2);
}
} // namespace

void SaettigerStufe::DoppelRampe::setZiel (double t) noexcept
{
    if (springen || laenge < 1)
    {
        start = ziel = t;
        schritt = 0.0;
        position = laenge;
        springen = false;
        return;
    }
    if (t == ziel)
        return;
    start = aktuell();
    ziel = t;
    position = 0;
    schritt = (ziel - start) / laenge;
}

SaettigerStufe::SaettigerStufe() = default;
SaettigerStufe::~SaettigerStufe() = default;

void SaettigerStufe::bereite (double neueRate, int neuerBlock, int neueKanaele)
{
    ruhe.gueltig = false;
    rate = neueRate > 0.0 ? neueRate : 44100.0;
    kanaele = juce::jlimit (1, 2, neueKanaele);
    maximalerBlock = std::max (16, neuerBlock);

    const bool behalten = ueber[0] != nullptr && ueberKanaele == kanaele && ueberBlock == maximalerBlock;
    for (int i = 0; i < 3; ++i)
    {
        if (behalten)
        {
            ueber[(size_t) i]->reset();
            continue;
        }
        ueber[(size_t) i] = std::make_unique<juce::dsp::Oversampling<float>> (
            static_cast<size_t> (kanaele), static_cast<size_t> (i + 1),
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, i == 2, true);
        ueber[(size_t) i]->initProcessing (static_cast<size_t> (maximalerBlock));
        ueberLatenz[(size_t) i] = static_cast<std::int32_t> (std::lround (ueber[(size_t) i]->getLatencyInSamples()));
    }
    ueberKanaele = kanaele;
    ueberBlock = maximalerBlock;
    latenz = ueberLatenz[2];

    const juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (maximalerBlock),
                                        static_cast<juce::uint32> (kanaele) };
    for (auto* linie : { &trockenLinie, &auffuellLinie })
    {
        linie->prepare (spec);
        linie->setMaximumDelayInSamples (std::max (1, latenz + 4));
        linie->reset();
    }
    trockenLinie.setDelay (static_cast<float> (latenz));
    auffuellLinie.setDelay (0.0f);

    ueberblendSchritte = static_cast<int> (std::floor (0.002 * rate));
    ueberblend.reset (ueberblendSchritte);
    ueberblend.setCurrentAndTargetValue (1.0f);
    ersterAufruf = true;
    trockenKopie.setSize (kanaele, maximalerBlock, false, true, false);
    ersatzKanal.setSize (1, maximalerBlock, false, true, false);
    feldWerte.assign ((size_t) maximalerBlock, 0.0);
    bandFeld.assign ((size_t) (2 * 8 * maximalerBlock), 0.0);
    kurvenWerte.assign ((size_t) (8 * maximalerBlock), 0.0f);
    antriebWerte.assign ((size_t) maximalerBlock, 0.0f);
    ausgleichWerte.assign ((size_t) maximalerBlock, 0.0f);
    nass.reset (static_cast<int> (std::floor (0.02 * rate)));
    nass.setCurrentAndTargetValue (0.0f);

    const int rampe = static_cast<int> (std::floor (0.02 * rate));
    for (auto* r : { &feldRampe, &antriebRampe, &ausgleichRampe })
        *r = DoppelRampe { 0.0, 0.0, 0.0, rampe, rampe, true };

    faktorIndex = -1;
    setFaktor (2);

    gleichlauf.bereite (rate, maximalerBlock, kanaele);
    rauschen.bereite (rate, kanaele);

    schlafLaenge = std::max (64, static_cast<int> (std::lround (0.3 * rate)));
    stilleFrames = 0;
    eingeschlafen = false;
    resetAnstehend = false;
    wachenResets = 0;
    ersetzteNichtEndliche = 0;

    leere (true);
}

void SaettigerStufe::setFaktor (int index) noexcept
{
    const int i = juce::jlimit (0, 2, index);
    if (i == faktorIndex)
        return;
    faktorIndex = i;

    const double f = static_cast<double> (1 << (i + 1)) * rate;
    constexpr double bandMindestRate = 88200.0;
    bandTeilschritte = f < bandMindestRate ? static_cast<std::int32_t> (std::ceil (bandMindestRate / f)) : 1;
    const double fBand = f * bandTeilschritte;
    // At longer steps the solver amplifies the last bit of rounding on hot signals (at 96 kHz a
    // change of one unit in the last place per step already moves the output by -75 dB): there
    // the model keeps its exact arithmetic whatever the stage's form.
    constexpr double bandSchnellAb = 176400.0;
    bandSchnellMoeglich = fBand >= bandSchnellAb;
    for (auto& b : bandZustand)
    {
        b.periode = 1.0 / fBand;
        b.abtastRate = fBand;
    }

    // Anti-alias low-pass at 24 kHz: two RBJ sections with Butterworth Qs.
    // Low host rates put 24 kHz near or past the oversampled Nyquist frequency.
    const double w0 = 2.0 * pi * unterNyquist (24000.0, f) / f;
    const double cw = std::cos (w0), sw = std::sin (w0);
    const double qs[2] = { 0.5412, 1.3066 };
    for (int s = 0; s < 2; ++s)
    {
        const double alpha = sw / (2.0 * qs[s]);
        const double a0 = 1.0 + alpha;
        Biquad bq;
        bq.b0 = (1.0 - cw) / 2.0 / a0;
        bq.b1 = (1.0 - cw) / a0;
        bq.b2 = bq.b0;
        bq.a1 = -2.0 * cw / a0;
        bq.a2 = (1.0 - alpha) / a0;
        for (auto& kanal : antiAlias)
        {
            auto& z = kanal[(size_t) s];
            z.b0 = bq.b0;
            z.b1 = bq.b1;
            z.b2 = bq.b2;
            z.a1 = bq.a1;
            z.a2 = bq.a2;
        }
    }

    // Presence peak: +2.1 dB at 9 kHz, Q 0.8.
    const double wp = 2.0 * pi * unterNyquist (9000.0, f) / f;
    const double a = std::pow (10.0, 2.1 / 40.0);
    const double alpha = std::sin (wp) / 1.6;
    const double cp = std::cos (wp);
    const double a0 = 1.0 + alpha / a;
    for (auto& z : praesenz)
    {
        z.b0 = (1.0 + alpha * a) / a0;
        z.b1 = -2.0 * cp / a0;
        z.b2 = (1.0 - alpha * a) / a0;
        z.a1 = -2.0 * cp / a0;
        z.a2 = (1.0 - alpha / a) / a0;
    }
}

void SaettigerStufe::feldVerlaufLeeren() noexcept
{
    for (auto& b : bandZustand)
        b.h = b.d = b.s = b.hVor = 0.0;
    letzterFeldAntrieb = {};
}

void SaettigerStufe::leere (bool voll) noexcept
{
    for (auto* r : { &feldRampe, &antriebRampe, &ausgleichRampe })
        r->springen = true;
    gleichlauf.leere();
    if (! voll)
        return;

    for (auto& k : einpol)
        k.fill (0.0f);
    bandDc = {};
    for (auto& b : bandZustand)
    {
        const double periode = b.periode, abtastRate = b.abtastRate;
        b = BandModell {};
        b.periode = periode;
        b.abtastRate = abtastRate;
    }
    for (auto& kanal : antiAlias)
        for (auto& z : kanal)
            z.s1 = z.s2 = 0.0;
    for (auto& z : praesenz)
        z.s1 = z.s2 = 0.0;
    letzterFeldAntrieb = {};
    for (auto& u : ueber)
        if (u != nullptr)
            u->reset();
    leerlaufResetErledigt = true;
}

void SaettigerStufe::wecke() noexcept
{
    stilleFrames = 0;
    eingeschlafen = false;
    resetAnstehend = false;
}

void SaettigerStufe::saeubereEinstellungen() noexcept
{
    auto& e = einstellungen;
    const auto endlich = [] (float& x, float lo, float hi, float ersatz)
    {
        if (! std::isfinite (x))
            x = klemmeOder (x, lo, hi, ersatz);
    };
    const Einstellungen standard;
    endlich (e.antrieb, 0.0f, 1.0f, 0.0f);
    endlich (e.vorspannung, 0.0f, 1.0f, standard.vorspannung);
    endlich (e.mischung, 0.0f, 1.0f, 0.0f);
    endlich (e.ausgangDb, -12.0f, 12.0f, 0.0f);
    endlich (e.tiefTrennung, 0.0f, 1.0e6f, 0.0f);
    endlich (e.ton, 0.0f, 1.0e6f, standard.ton);
    endlich (e.bandMenge, 0.0f, 1.0f, 0.0f);
    endlich (e.wow, 0.0f, 1.0f, 0.0f);
    endlich (e.flattern, 0.0f, 1.0f, 0.0f);
    endlich (e.tempo, 0.25f, 3.0f, standard.tempo);
    endlich (e.hiss, 0.0f, 1.0f, 0.0f);
    endlich (e.crackle, 0.0f, 1.0f, 0.0f);
}

bool SaettigerStufe::kurveHatArbeit() const noexcept
{
    const auto& e = einstellungen;
    return (e.an && e.mischung > 1.0e-4f && e.antrieb > 1.0e-4f) || nass.getCurrentValue() > 1.0e-6f;
}

void SaettigerStufe::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = std::min (puffer.getNumChannels(), static_cast<int> (kanaele));
    const int frames = puffer.getNumSamples();
    if (n < 1 || frames < 1 || ueber[0] == nullptr)
        return;
    saeubereEinstellungen();

    float* const* daten = puffer.getArrayOfWritePointers();
    for (int start = 0; start < frames;)
    {
        int laenge = std::min (frames - start, static_cast<int> (maximalerBlock));
        // A pending factor change ends its piece where the fade-out reaches silence, so the
        // switch follows at once instead of waiting for the next block.
        if (! ersterAufruf && wunschIndex() != faktorIndex && ueberblend.getCurrentValue() > 1.0e-4f
            && kurveHatArbeit())
        {
            const int rest = ueberblend.getTargetValue() < 0.5f ? ueberblend.rest() : ueberblendSchritte;
            laenge = std::min (laenge, std::max (1, rest));
        }
        juce::AudioBuffer<float> stueck (daten, n, start, laenge);
        verarbeiteStueck (stueck, n, laenge);
        start += laenge;
    }
}

void SaettigerStufe::durchTrockenLinie (juce::AudioBuffer<float>& puffer, int n, int frames) noexcept
{
    // Silence through a line full of +0 comes out as it went in; where the line stands does not
    // matter while it holds nothing else.
    const bool still = n == kanaele && stillAuslassbar (puffer, n, frames);
    if (still && trockenNullen > trockenLinie.getMaximumDelayInSamples())
        return;
    trockenNullen = still ? trockenNullen + frames : 0;
    for (int k = 0; k < n; ++k)
    {
        float* x = puffer.getWritePointer (k);
        for (int i = 0; i < frames; ++i)
        {
            trockenLinie.pushSample (k, x[i]);
            x[i] = trockenLinie.popSample (k);
        }
    }
}

void SaettigerStufe::verarbeiteStueck (juce::AudioBuffer<float>& puffer, int n, int frames) noexcept
{
    auto& e = einstellungen;

    // 1. Non-finite input samples become 0 (counted).
    for (int k = 0; k < n; ++k)
    {
        float* x = puffer.getWritePointer (k);
        float summe = 0.0f;
        for (int i = 0; i < frames; ++i)
            summe += x[i] * 0.0f;
        if (! std::isnan (summe))
            continue;
        for (int i = 0; i < frames; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof bits);
            if ((bits & 0x7f800000u) == 0x7f800000u)
            {
                x[i] = 0.0f;
                ++ersetzteNichtEndliche;
            }
        }
    }

    // 2. Factor: a change fades the wet path out, switches, and fades back in.
    const int wunsch = wunschIndex();
    if (ersterAufruf)
    {
        setFaktor (wunsch);
        ueberblend.setCurrentAndTargetValue (1.0f);
        ersterAufruf = false;
    }
    else if (wunsch != faktorIndex)
    {
        ueberblend.setTargetValue (0.0f);
        if (ueberblend.getCurrentValue() <= 1.0e-4f)
        {
            setFaktor (wunsch);
            ueber[(size_t) faktorIndex]->reset();
            auffuellLinie.reset();
            feldVerlaufLeeren();
            for (int k = 0; k < 2; ++k)
            {
                for (auto& z : antiAlias[(size_t) k])
                    z.s1 = z.s2 = 0.0;
                einpol[(size_t) k][epTrennung] = 0.0f;
                einpol[(size_t) k][epTrafoVor] = 0.0f;
                einpol[(size_t) k][epBandVor] = 0.0f;
            }
            ueberblend.setTargetValue (1.0f);
        }
    }
    else if (ueberblend.getTargetValue() < 0.5f)
    {
        ueberblend.setTargetValue (1.0f);
    }

    // 3. Activity and the tape units' settings.
    const bool kurveAktiv = e.an && e.mischung > 1.0e-4f && e.antrieb > 1.0e-4f;
    nass.setTargetValue (kurveAktiv ? 1.0f : 0.0f);
    const float a = e.an ? juce::jlimit (0.0f, 1.0f, e.bandMenge) : 0.0f;
    gleichlauf.setWerte (a, e.wow, e.flattern, e.tempo);
    rauschen.setWerte (e.an, e.hiss, e.crackle);

    // 4. Idle: only the latency holds.
    const bool kurveArbeit = kurveAktiv || nass.getCurrentValue() > 1.0e-6f;
    if (! kurveArbeit && ! gleichlauf.hatArbeit() && ! rauschen.hatArbeit())
    {
        if (! leerlaufResetErledigt)
            leere (true);
        nass.skip (frames);
        ueberblend.skip (frames);
        rauschen.ueberspringe (frames);
        durchTrockenLinie (puffer, n, frames);
        return;
    }

    // 5. Sleep after a long silence; the first sound wakes the stage.
    leerlaufResetErledigt = false;
    resetAnstehend = false;
    if (spitzenPegel (puffer) > 1.0e-5f)
    {
        stilleFrames = 0;
        eingeschlafen = false;
    }
    else if (eingeschlafen)
    {
        gleichlauf.verarbeite (puffer);
        rauschen.ueberspringe (frames);
        return;
    }

    // 6. / 7. Curve path, or only the dry delay while the tape units are busy.
    if (kurveArbeit)
    {
        kurvenPfad (puffer, n, frames);
    }
    else
    {
        for (auto* r : { &feldRampe, &antriebRampe, &ausgleichRampe })
            r->springen = true;
        feldVerlaufLeeren();
        durchTrockenLinie (puffer, n, frames);
    }

    // 8. Wow and flutter, then hiss and crackle.
    gleichlauf.verarbeite (puffer);
    rauschen.verarbeite (puffer);

    // 9. State guard.
    bool kaputt = false;
    for (int k = 0; k < 2; ++k)
    {
        const auto& b = bandZustand[(size_t) k];
        kaputt = kaputt || ! endlich (b.m) || ! endlich (b.h);
        for (const auto& z : antiAlias[(size_t) k])
            kaputt = kaputt || ! endlich (z.s1) || ! endlich (z.s2);
        kaputt = kaputt || ! endlich (praesenz[(size_t) k].s1) || ! endlich (praesenz[(size_t) k].s2);
    }
    if (kaputt)
    {
        leere (true);
        ++wachenResets;
    }

    // 10. Sleep bookkeeping.
    if (! eingeschlafen)
    {
        if (spitzenPegel (puffer) > 1.0e-5f)
        {
            stilleFrames = 0;
        }
        else
        {
            stilleFrames += frames;
            if (stilleFrames >= schlafLaenge)
            {
                eingeschlafen = true;
                resetAnstehend = true;
            }
        }
    }
    if (resetAnstehend)
    {
        leere (vollerResetBeimSchlaf);
        resetAnstehend = false;
        if (! vollerResetBeimSchlaf)
            merkeRuhe();
    }
}

void SaettigerStufe::merkeRuhe() noexcept
{
    ruhe.gueltig = true;
    ruhe.faktor = faktorIndex;
    ruhe.einpol = einpol;
    ruhe.bandDc = bandDc;
    ruhe.band = bandZustand;
    ruhe.antiAlias = antiAlias;
    ruhe.praesenz = praesenz;
    ruhe.letzterFeldAntrieb = letzterFeldAntrieb;
}

void SaettigerStufe::zurRuhe() noexcept
{
    leere (true);
    if (! ruhe.gueltig || ruhe.faktor != faktorIndex)
    {
        wecke();
        return;
    }
    einpol = ruhe.einpol;
    bandDc = ruhe.bandDc;
    bandZustand = ruhe.band;
    antiAlias = ruhe.antiAlias;
    praesenz = ruhe.praesenz;
    letzterFeldAntrieb = ruhe.letzterFeldAntrieb;
    eingeschlafen = true;
    stilleFrames = schlafLaenge;
    resetAnstehend = false;
    // The restored state is not the idle one: going idle must still reset it.
    leerlaufResetErledigt = false;
}

void SaettigerStufe::feldAntriebFolgen (int n, double antriebFeld, double vorFeld) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        auto& b = bandZustand[(size_t) k];
        double& gespeichert = letzterFeldAntrieb[(size_t) k];
        // A moving drive rescales the history so the field does not jump.
        if (antriebFeld != gespeichert)
        {
            if (gespeichert > 0.0)
            {
                const double q = antriebFeld / gespeichert;
                const double zuwachs = (q - 1.0) * (b.h - b.hVor) * b.abtastRate;
                b.d += zuwachs;
                b.s += zuwachs;
                b.h = (b.h - vorFeld) * q + vorFeld;
                b.hVor = (b.hVor - vorFeld) * q + vorFeld;
            }
            gespeichert = antriebFeld;
        }
    }
}

template <Rechenart form>
void SaettigerStufe::bandProbe (int n, const double* feld, double antriebFeld, double vorFeld, double* aus) noexcept
{
    if (bandTeilschritte <= 1)
    {
        bandSchritte<form> (n, feld, antriebFeld, vorFeld, aus);
        return;
    }
    // The field moves in a straight line from the last sample's to this one.
    feldAntriebFolgen (n, antriebFeld, vorFeld);
    double von[2] = {}, zwischen[2] = {};
    for (int k = 0; k < n; ++k)
        von[k] = bandZustand[(size_t) k].h;
    const double schritt = 1.0 / bandTeilschritte;
    for (int t = 1; t <= bandTeilschritte; ++t)
    {
        for (int k = 0; k < n; ++k)
            zwischen[k] = t == bandTeilschritte ? feld[k] : von[k] + (feld[k] - von[k]) * (t * schritt);
        bandSchritte<form> (n, zwischen, antriebFeld, vorFeld, aus);
    }
}

template <Rechenart form>
void SaettigerStufe::bandSchritte (int n, const double* feld, double antriebFeld, double vorFeld, double* aus) noexcept
{
    feldAntriebFolgen (n, antriebFeld, vorFeld);
    // Everything before and after the Runge-Kutta steps is per channel; the four derivative
    // evaluations run for both channels in the two lanes of one register.
    double h0[2], d0[2], m0[2], h1[2], d1[2], s1[2];
    bool gueltig[2] = { false, false };
    for (int k = 0; k < n; ++k)
    {
        auto& b = bandZustand[(size_t) k];
        const double t = b.periode;
        const double durchT = b.abtastRate;

        if (! endlich (feld[k]))
        {
            b.h = b.d = b.s = b.hVor = 0.0;
            aus[k] = b.m;
            continue;
        }

        // Slew limit on the derivative.
        const double sprung = (b.d - b.s) * t;
        b.groessterSprung = std::max (b.groessterSprung, std::abs (sprung));
        if (std::abs (sprung) > 17600.0)
        {
            b.d = b.s + 17600.0 * (sprung > 0.0 ? 1.0 : -1.0) * durchT;
            ++b.begrenzungen;
        }

        const double dh = (feld[k] - b.h) * durchT;
        gueltig[k] = true;
        h0[k] = b.h;
        d0[k] = b.d;
        m0[k] = b.m;
        h1[k] = feld[k];
        d1[k] = 2.0 * dh - b.d;
        s1[k] = 1.99 * dh - 0.99 * b.s;
    }

    // The lane of an invalid channel runs on zeros, that of a missing one on a copy of the first;
    // both are thrown away.
    for (int k = 0; k < 2; ++k)
    {
        if (k < n && gueltig[k])
            continue;
        const bool kopie = k >= n && gueltig[0];
        h0[k] = kopie ? h0[0] : 0.0;
        d0[k] = kopie ? d0[0] : 0.0;
        m0[k] = kopie ? m0[0] : 0.0;
        h1[k] = kopie ? h1[0] : 0.0;
        d1[k] = kopie ? d1[0] : 0.0;
        s1[k] = kopie ? s1[0] : 0.0;
    }
    const Zwei mNeu = rungeKutta<form> (zwei (m0[0], m0[1]), zwei (h0[0], h0[1]), zwei (d0[0], d0[1]), zwei (h1[0], h1[1]),
                                        zwei (d1[0], d1[1]), bandZustand[0].periode);
    const double mKanal[2] = { links (mNeu), rechts (mNeu) };

    for (int k = 0; k < n; ++k)
    {
        if (! gueltig[k])
            continue;
        double m = mKanal[k];
        if (! endlich (m))
            m = 0.0;
        m = juce::jlimit (-367500.0, 367500.0, m);
        auto& b = bandZustand[(size_t) k];
        b.m = m;
        b.s = s1[k];
        b.d = d1[k];
        b.hVor = b.h;
        b.h = h1[k];
        aus[k] = m;
    }
}

void SaettigerStufe::bandStreckeSchnell (int n, double* const* feldKanal, int proben, const double* feldAntriebe,
                                         bool feldBewegt, double feldFest, int verschiebung, double feldVor) noexcept
{
    // bandSchritte<schnell> sample by sample, its state in the lanes of registers for the whole
    // piece instead of going through memory every sample; a missing second channel runs as a copy
    // of the first. What is rare (a moving drive, a non-finite field) goes through the state kept.
    const int zweiter = n > 1 ? 1 : 0;
    auto& b0 = bandZustand[0];
    auto& b1 = bandZustand[(size_t) zweiter];
    const double periode = b0.periode;
    const Zwei t = zwei (periode), durchT = zwei (b0.abtastRate);
    Zwei m, h, d, s, groesster;
    const auto laden = [&] {
        m = zwei (b0.m, b1.m);
        h = zwei (b0.h, b1.h);
        d = zwei (b0.d, b1.d);
        s = zwei (b0.s, b1.s);
        groesster = zwei (b0.groessterSprung, b1.groessterSprung);
    };
    const auto sichern = [&] (Zwei hVor) {
        for (int k = 0; k < n; ++k)
        {
            auto& b = bandZustand[(size_t) k];
            const auto spur = [k] (Zwei x) { return k == 0 ? links (x) : rechts (x); };
            b.m = spur (m);
            b.h = spur (h);
            b.d = spur (d);
            b.s = spur (s);
            b.hVor = spur (hVor);
            b.groessterSprung = spur (groesster);
        }
    };
    laden();
    Zwei hVor = zwei (b0.hVor, b1.hVor);
    for (int j = 0; j < proben; ++j)
    {
        const double fd = feldBewegt ? feldAntriebe[j >> verschiebung] : feldFest;
        const double f0 = feldKanal[0][j], f1 = feldKanal[zweiter][j];
        if (fd != letzterFeldAntrieb[0] || fd != letzterFeldAntrieb[(size_t) zweiter] || ! endlich (f0) || ! endlich (f1))
        {
            sichern (hVor);
            double feld[2] = { f0, f1 }, mag[2] = {};
            bandSchritte<Rechenart::schnell> (n, feld, fd, feldVor, mag);
            laden();
            hVor = zwei (b0.hVor, b1.hVor);
            for (int k = 0; k < n; ++k)
                feldKanal[k][j] = mag[k];
            continue;
        }
        const Zwei feld = zwei (f0, f1);

        // Slew limit on the derivative.
        const Zwei sprung = (d - s) * t;
        groesster = mindestens (betrag (sprung), groesster);
        const Maske begrenzt = betrag (sprung) > zwei (17600.0);
        if (irgendeine (begrenzt))
        {
            d = waehle (begrenzt, s + waehle (sprung > zwei (0.0), zwei (17600.0), zwei (-17600.0)) * durchT, d);
            for (int k = 0; k < n; ++k)
                if (k == 0 ? links (betrag (sprung)) > 17600.0 : rechts (betrag (sprung)) > 17600.0)
                    ++bandZustand[(size_t) k].begrenzungen;
        }

        const Zwei dh = (feld - h) * durchT;
        const Zwei d1 = zwei (2.0) * dh - d;
        const Zwei s1 = zwei (1.99) * dh - zwei (0.99) * s;
        const Zwei mNeu = rungeKutta<Rechenart::schnell> (m, h, d, feld, d1, periode);
        m = hoechstens (mindestens (endlichOderNull (mNeu), zwei (-367500.0)), zwei (367500.0));
        s = s1;
        d = d1;
        hVor = h;
        h = feld;
        feldKanal[0][j] = links (m);
        if (n > 1)
            feldKanal[1][j] = rechts (m);
    }
    sichern (hVor);
}

void SaettigerStufe::kurvenPfad (juce::AudioBuffer<float>& puffer, int n, int frames) noexcept
{
    const auto& e = einstellungen;

    // 6.1 Dry copy.
    for (int k = 0; k < n; ++k)
        trockenKopie.copyFrom (k, 0, puffer, k, 0, frames);

    // 6.2 - 6.5 Curve constants.
    const double g = std::pow (10.0, static_cast<double> (juce::jlimit (0.0f, 1.0f, e.antrieb)) * 18.0 / 20.0);
    const double b = juce::jlimit (0.0f, 1.0f, e.vorspannung);
    const int kurve = juce::jlimit (0, 2, static_cast<int> (e.kurve));
    const double m = std::min (5.6, g);
    const double o = kurve == roehre ? 0.7 * b : 0.0;
    const double r = kurve == trafo ? 0.0 : std::tanh (o);
    double s;
    if (kurve == band)
        s = std::abs (langevin (0.9 * m));
    else if (kurve == roehre)
        s = std::abs (std::tanh (0.3 * g + o) - std::tanh (o));
    else
        s = std::abs (kubisch (static_cast<float> (0.3 * g)));
    const double ausgleich = juce::jlimit (0.25, 4.0, 0.3 / std::max (s, 1.0e-6));
    const float ausgang = std::pow (10.0f, juce::jlimit (-12.0f, 12.0f, e.ausgangDb) / 20.0f);
    const double feldVor = 19800.0 * b;

    // 6.6 Ramps.
    feldRampe.setZiel (66000.0 * m);
    antriebRampe.setZiel (g);
    ausgleichRampe.setZiel (ausgleich);
    const bool feldBewegt = feldRampe.bewegt();
    const bool antriebBewegt = antriebRampe.bewegt();
    const bool ausgleichBewegt = ausgleichRampe.bewegt();
    for (int i = 0; i < frames; ++i)
    {
        if (feldBewegt)
            feldWerte[(size_t) i] = feldRampe.wertBei (i);
        if (antriebBewegt)
            antriebWerte[(size_t) i] = static_cast<float> (antriebRampe.wertBei (i));
        if (ausgleichBewegt)
            ausgleichWerte[(size_t) i] = static_cast<float> (ausgleichRampe.wertBei (i));
    }
    const double feldFest = feldRampe.aktuell();
    const float antriebFest = static_cast<float> (antriebRampe.aktuell());
    const float ausgleichFest = static_cast<float> (ausgleichRampe.aktuell());

    // 6.7 Coefficients at the oversampled rate.
    const int verschiebung = faktorIndex + 1;
    const double fo = static_cast<double> (1 << verschiebung) * rate;
    const bool trennungAn = e.tiefTrennung > 1.0f;
    const bool tonAn = e.ton < 19500.0f;
    const float cTrennung = einpolKoeffizient (juce::jlimit (1.0, 0.45 * fo, static_cast<double> (e.tiefTrennung)), fo);
    const float cTon = einpolKoeffizient (juce::jlimit (1.0, 0.45 * fo, static_cast<double> (e.ton)), fo);
    const float c120 = einpolKoeffizient (120.0, fo);
    const float c3000 = einpolKoeffizient (3000.0, fo);
    const double c8 = 1.0 - std::exp (-2.0 * pi * 8.0 / fo);
    const float of = static_cast<float> (o);
    const float rf = static_cast<float> (r);
    // The band below the split: taken out of v and handed back, so the curve leaves it clean.
    const auto abtrennen = [trennungAn, cTrennung] (auto& ep, float& v) noexcept {
        if (! trennungAn)
            return 0.0f;
        ep[epTrennung] += cTrennung * (v - ep[epTrennung]);
        v -= ep[epTrennung];
        return ep[epTrennung];
    };

    // 6.8 Up.
    auto& os = *ueber[(size_t) faktorIndex];
    // The oversampler always sees its prepared channel count; a missing second channel is silence.
    float* kanaeleOs[2] = { puffer.getWritePointer (0), n > 1 ? puffer.getWritePointer (1) : ersatzKanal.getWritePointer (0) };
    if (n < kanaele)
        ersatzKanal.clear (0, 0, frames);
    juce::dsp::AudioBlock<float> block (kanaeleOs, static_cast<size_t> (kanaele), static_cast<size_t> (frames));
    auto hoch = os.processSamplesUp (block);
    const int proben = static_cast<int> (hoch.getNumSamples());

    // 6.9 The curve at the oversampled rate.
    float* kanal[2] = { hoch.getChannelPointer (0), n > 1 ? hoch.getChannelPointer (1) : nullptr };
    if (kurve == band)
    {
        // Three passes: the field, the tape model, the filters after it. The model's chain of
        // divisions leaves the core waiting; with the filters in their own loops they no longer
        // queue behind it. Each channel's filters see the same values in the same order.
        double* feldKanal[2] = { bandFeld.data(), bandFeld.data() + (size_t) proben };
        const double* fw = feldWerte.data();
        const auto vorPass = [&] (auto spur) __attribute__ ((always_inline)) {
            using S = decltype (spur);
            using F = typename S::F;
            using D = typename S::D;
            const auto ep = [this] (int welcher) { return [this, welcher] (int k) -> float& { return einpol[(size_t) k][(size_t) welcher]; }; };
            F trennung = spur.lade (ep (epTrennung)), bandVor = spur.lade (ep (epBandVor));
            auto aa1 = ladeBiquad (spur, [this] (int k) -> Biquad& { return antiAlias[(size_t) k][0]; });
            auto aa2 = ladeBiquad (spur, [this] (int k) -> Biquad& { return antiAlias[(size_t) k][1]; });
            const F ct = S::f (cTrennung), c3 = S::f (c3000), betonung = S::f (0.45f), null = S::f (0.0f);
            const D vorFeld = S::d (feldVor);
            for (int j = 0; j < proben; ++j)
            {
                const D fd = S::d (feldBewegt ? fw[j >> verschiebung] : feldFest);
                F v = spur.lies (kanal, j);
                F z = null;
                if (trennungAn)
                {
                    trennung = trennung + ct * (v - trennung);
                    z = trennung;
                    v = v - z;
                }
                bandVor = bandVor + c3 * (v - bandVor);
                const F betont = v + betonung * (v - bandVor);
                spur.schreibe (feldKanal, j, aa2.schritt (aa1.schritt (S::doppelt (betont))) * fd + vorFeld);
                spur.schreibe (kanal, j, z); // the band below the split, added back at the end
            }
            spur.sichere (ep (epTrennung), trennung);
            spur.sichere (ep (epBandVor), bandVor);
            sichereBiquad (spur, [this] (int k) -> Biquad& { return antiAlias[(size_t) k][0]; }, aa1);
            sichereBiquad (spur, [this] (int k) -> Biquad& { return antiAlias[(size_t) k][1]; }, aa2);
        };
        if (n > 1)
            vorPass (BeideKanaele {});
        else
            vorPass (EinKanal {});

        // Sample by sample across the channels, so the two tape chains share one register.
        if (rechenart == Rechenart::schnell && bandSchnellMoeglich)
        {
            bandStreckeSchnell (n, feldKanal, proben, feldWerte.data(), feldBewegt, feldFest, verschiebung, feldVor);
        }
        else
        {
            for (int j = 0; j < proben; ++j)
            {
                const double fd = feldBewegt ? feldWerte[(size_t) (j >> verschiebung)] : feldFest;
                double feld[2] = {}, mag[2] = {};
                for (int k = 0; k < n; ++k)
                    feld[k] = feldKanal[k][j];
                bandProbe<Rechenart::genau> (n, feld, fd, feldVor, mag);
                for (int k = 0; k < n; ++k)
                    feldKanal[k][j] = mag[k];
            }
        }

        const float* aw = ausgleichWerte.data();
        const auto nachPass = [&] (auto spur) __attribute__ ((always_inline)) {
            using S = decltype (spur);
            using F = typename S::F;
            using D = typename S::D;
            const auto ep = [this] (int welcher) { return [this, welcher] (int k) -> float& { return einpol[(size_t) k][(size_t) welcher]; }; };
            F bandNach = spur.lade (ep (epBandNach)), bandBauch = spur.lade (ep (epBandBauch)), ton = spur.lade (ep (epTon));
            D dc = spur.lade ([this] (int k) -> double& { return bandDc[(size_t) k]; });
            auto pr = ladeBiquad (spur, [this] (int k) -> Biquad& { return praesenz[(size_t) k]; });
            const F c3 = S::f (c3000), c120f = S::f (c120), ct = S::f (cTon), entbetonung = S::f (0.31034482f),
                    bauch = S::f (0.16f);
            const D c8d = S::d (c8), ms = S::d (350000.0);
            for (int j = 0; j < proben; ++j)
            {
                const F mk = S::f (ausgleichBewegt ? aw[j >> verschiebung] : ausgleichFest);
                F w = S::einfach (spur.lies (feldKanal, j) / ms);
                bandNach = bandNach + c3 * (w - bandNach);
                w = w - entbetonung * (w - bandNach);
                dc = dc + c8d * (S::doppelt (w) - dc);
                w = S::einfach (S::doppelt (w) - dc);
                w = S::einfach (pr.schritt (S::doppelt (w)));
                bandBauch = bandBauch + c120f * (w - bandBauch);
                F y = (w + bauch * bandBauch) * mk;
                if (tonAn)
                {
                    ton = ton + ct * (y - ton);
                    y = ton;
                }
                spur.schreibe (kanal, j, y + spur.lies (kanal, j));
            }
            spur.sichere (ep (epBandNach), bandNach);
            spur.sichere (ep (epBandBauch), bandBauch);
            spur.sichere (ep (epTon), ton);
            spur.sichere ([this] (int k) -> double& { return bandDc[(size_t) k]; }, dc);
            sichereBiquad (spur, [this] (int k) -> Biquad& { return praesenz[(size_t) k]; }, pr);
        };
        if (n > 1)
            nachPass (BeideKanaele {});
        else
            nachPass (EinKanal {});
    }
    else if (kurve == roehre)
    {
        // Per channel three passes: the split and the drive, the curve over the whole piece (four
        // lanes at a time in the fast form), the make-up and the tone.
        float* u = kurvenWerte.data();
        for (int k = 0; k < n; ++k)
        {
            float* x = kanal[k];
            auto& ep = einpol[(size_t) k];
            for (int j = 0; j < proben; ++j)
            {
                const float gd = antriebBewegt ? antriebWerte[(size_t) (j >> verschiebung)] : antriebFest;
                float v = x[j];
                const float z = abtrennen (ep, v);
                u[j] = gd * v + of;
                x[j] = z; // the band below the split, added back at the end
            }
            if (rechenart == Rechenart::schnell)
                aufStrecke (u, proben, tanhVier);
            else
                for (int j = 0; j < proben; ++j)
                    u[j] = std::tanh (u[j]);
            for (int j = 0; j < proben; ++j)
            {
                const float mk = ausgleichBewegt ? ausgleichWerte[(size_t) (j >> verschiebung)] : ausgleichFest;
                float y = (u[j] - rf) * mk;
                if (tonAn)
                {
                    ep[epTon] += cTon * (y - ep[epTon]);
                    y = ep[epTon];
                }
                x[j] = y + x[j];
            }
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
        {
            float* x = kanal[k];
            auto& ep = einpol[(size_t) k];
            for (int j = 0; j < proben; ++j)
            {
                const int basis = j >> verschiebung;
                const float mk = ausgleichBewegt ? ausgleichWerte[(size_t) basis] : ausgleichFest;
                const float gd = antriebBewegt ? antriebWerte[(size_t) basis] : antriebFest;
                float v = x[j];
                const float z = abtrennen (ep, v);
                ep[epTrafoVor] += c120 * (v - ep[epTrafoVor]);
                const float u = gd * (v + 0.68f * ep[epTrafoVor]) + of;
                float y = (kubisch (u) - rf) * mk;
                ep[epTrafoNach] += c120 * (y - ep[epTrafoNach]);
                y -= 0.40476188f * ep[epTrafoNach];
                if (tonAn)
                {
                    ep[epTon] += cTon * (y - ep[epTon]);
                    y = ep[epTon];
                }
                x[j] = y + z;
            }
        }
    }

    // 6.10 Down.
    os.processSamplesDown (block);
    feldRampe.weiter (frames);
    antriebRampe.weiter (frames);
    ausgleichRampe.weiter (frames);

    // 6.11 Smaller factors are topped up to the common latency.
    const int fehlend = latenz - ueberLatenz[(size_t) faktorIndex];
    if (fehlend > 0)
    {
        for (int k = 0; k < n; ++k)
        {
            float* x = puffer.getWritePointer (k);
            for (int i = 0; i < frames; ++i)
            {
                auffuellLinie.pushSample (k, x[i]);
                x[i] = auffuellLinie.popSample (k, static_cast<float> (fehlend));
            }
        }
    }

    // 6.12 Factor cross-fade.
    if (ueberblend.isSmoothing() || ueberblend.getCurrentValue() < 0.999f)
    {
        float* const* x = puffer.getArrayOfWritePointers();
        for (int i = 0; i < frames; ++i)
        {
            const float v = ueberblend.getNextValue();
            for (int k = 0; k < n; ++k)
                x[k][i] *= v;
        }
    }

    // 6.13 Mix with the latency-aligned dry path.
    const float mischung = juce::jlimit (0.0f, 1.0f, e.mischung);
    float* const* x = puffer.getArrayOfWritePointers();
    trockenNullen = 0;
    for (int i = 0; i < frames; ++i)
    {
        const float w = nass.getNextValue() * mischung;
        for (int k = 0; k < n; ++k)
        {
            trockenLinie.pushSample (k, trockenKopie.getSample (k, i));
            const float trocken = trockenLinie.popSample (k);
            float aus = (trocken + (x[k][i] - trocken) * w) * ausgang;
            if (! std::isfinite (aus))
                aus = 0.0f;
            x[k][i] = aus;
        }
    }
}
} // namespace kvo

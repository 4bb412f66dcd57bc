// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace kvo
{
namespace
{
// Scans float buffers to classify, repair, measure, hash and quantise them, keeping no state of
// its own and reading one shared flag, stilleAuslassen. Two helpers carry the low-level work: one
// copies a float's bits out, the other tests a whole channel for NaN and infinity. The repair uses
// both, so channels that are already finite cost only a read. Only the repair and the 24-bit
// rounding write to the buffer. pruefeKlang and aktiverPegel pool all channels into one result.
std::uint32_t bitsVon (float x) noexcept
{
    std::uint32_t w;
    std::memcpy (&w, &x, sizeof w);
    return w;
}

// x * 0 is 0 for finite x and NaN otherwise; eight partial sums keep the loop short.
bool kanalEndlich (const float* d, int n) noexcept
{
    float s[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            s[k] += d[i + k] * 0.0f;
    for (; i < n; ++i)
        s[0] += d[i] * 0.0f;
    float summe = 0.0f;
    for (float t : s)
        summe += t;
    // NaN survives every addition, so one bad sample anywhere reaches this test. It rests on IEEE
    // arithmetic: a build that lets the compiler assume finite math could fold the answer to true.
    return ! std::isnan (summe);
}
} // namespace

const char* KlangBefund::wort() const noexcept
{
    switch (zustand)
    {
        case still: return "still";
        case gleichspannung: return "Gleichspannung";
        case nichtEndlichZustand: return "nicht endlich";
        // zustand is a plain int, so a value outside the enum lands here too.
        default: return "ok";
    }
}

KlangBefund pruefeKlang (const juce::AudioBuffer<float>& puffer, double rate)
{
    KlangBefund b;
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (n < 1 || kanaele < 1)
    {
        b.zustand = KlangBefund::still;
        return b;
    }

    // One-pole coefficient for 20 Hz: at 48000 Hz it is about 0.9974, so the tracker moves about
    // 0.26 % of the way to each sample.
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / std::max (rate, 1000.0));
    double wechselSumme = 0.0, gesamtSumme = 0.0;
    long long endliche = 0;

    for (int k = 0; k < kanaele; ++k)
    {
        const float* d = puffer.getReadPointer (k);
        // The tracker starts at the channel's first finite sample. Started from 0, a constant 0.5
        // would show a deviation of almost 0.5 and miss the DC verdict.
        double dc = 0.0;
        for (int i = 0; i < n; ++i)
            if (std::isfinite (d[i]))
            {
                dc = d[i];
                break;
            }

        for (int i = 0; i < n; ++i)
        {
            const double x = d[i];
            if (! std::isfinite (x))
            {
                // Skipped before it touches the tracker: one NaN in dc would spoil every later
                // deviation of the channel.
                ++b.nichtEndlich;
                continue;
            }
            dc += (x - dc) * (1.0 - a);
            const double abw = x - dc;
            b.spitzeAbweichung = std::max (b.spitzeAbweichung, std::abs (abw));
            wechselSumme += abw * abw;
            gesamtSumme += x * x;
            ++endliche;
        }
    }

    const double teiler = endliche < 2 ? 1.0 : static_cast<double> (endliche);
    b.wechselRms = std::sqrt (wechselSumme / teiler);
    b.gesamtRms = std::sqrt (gesamtSumme / teiler);

    // Tested first, because the levels below describe finite samples only. With 2 channels of 1000
    // samples, 20 bad ones still go on to the level tests and 21 do not.
    if (b.nichtEndlich > 0.01 * static_cast<double> (n) * kanaele)
        b.zustand = KlangBefund::nichtEndlichZustand;
    else if (b.spitzeAbweichung < 0.01 && b.wechselRms < 0.002)
        b.zustand = b.gesamtRms > 0.05 ? KlangBefund::gleichspannung : KlangBefund::still;
    else
        b.zustand = KlangBefund::ok;
    return b;
}

bool alleEndlich (const juce::AudioBuffer<float>& puffer) noexcept
{
    for (int k = 0; k < puffer.getNumChannels(); ++k)
        if (! kanalEndlich (puffer.getReadPointer (k), puffer.getNumSamples()))
            return false;
    return true;
}

bool stillAuslassbar (const juce::AudioBuffer<float>& puffer, int kanaele, int frames) noexcept
{
    if (! stilleAuslassen.load (std::memory_order_relaxed))
        return false;
    kanaele = std::min (kanaele, puffer.getNumChannels());
    frames = std::min (frames, puffer.getNumSamples());
    for (int k = 0; k < kanaele; ++k)
    {
        const float* x = puffer.getReadPointer (k);
        __m128i oder4 = _mm_setzero_si128();
        int i = 0;
        for (; i + 4 <= frames; i += 4)
            oder4 = _mm_or_si128 (oder4, _mm_castps_si128 (_mm_loadu_ps (x + i)));
        // A zero lane compares as all ones, so four zero lanes give 0xffff and the XOR turns that
        // into 0. A -0 in lane 0 gives 0xfff0 and hence 0x000f. The compare is on integers because
        // a float compare would take -0 for 0.
        std::uint32_t oder = static_cast<std::uint32_t> (_mm_movemask_epi8 (_mm_cmpeq_epi32 (oder4, _mm_setzero_si128()))) ^ 0xffffu;
        for (; i < frames; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof bits);
            oder |= bits;
        }
        if (oder != 0)
            return false;
    }
    return true;
}

int ersetzeNichtEndliche (juce::AudioBuffer<float>& puffer) noexcept
{
    int geaendert = 0;
    const int n = puffer.getNumSamples();
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        // A clean channel is only read, never written.
        if (kanalEndlich (puffer.getReadPointer (k), n))
            continue;
        float* d = puffer.getWritePointer (k);
        // All exponent bits set means infinity or NaN: 0x7f800000 and 0x7fc00000 match, 1.0f
        // (0x3f800000) does not.
        for (int i = 0; i < n; ++i)
            if ((bitsVon (d[i]) & 0x7f800000u) == 0x7f800000u)
            {
                d[i] = 0.0f;
                ++geaendert;
            }
    }
    puffer.setNotClear();
    return geaendert;
}

double aktiverPegel (const juce::AudioBuffer<float>& puffer, double rate) noexcept
{
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (n < 1 || kanaele < 1)
        return 0.0;

    const int L = std::max (static_cast<int> (std::floor (std::max (rate, 1000.0) * 0.05)), 16);
    // Rounded up so that a short last block counts: 5000 samples at 48000 Hz make blocks of 2400,
    // 2400 and 200. Each mean reads every fourth sample.
    const int bloecke = (n + L - 1) / L;

    // Two passes over the block means instead of storing them: no allocation.
    auto blockMittel = [&] (int block) {
        const int von = block * L;
        const int bis = std::min (von + L, n);
        double summe = 0.0;
        int genommen = 0;
        for (int k = 0; k < kanaele; ++k)
        {
            const float* d = puffer.getReadPointer (k);
            for (int i = von; i < bis; i += 4)
            {
                summe += static_cast<double> (d[i]) * d[i];
                ++genommen;
            }
        }
        return summe / (genommen < 2 ? 1 : genommen);
    };

    // A block whose mean is NaN loses both this comparison and the one in the second pass, so it
    // neither sets M nor counts.
    double M = 0.0;
    for (int b = 0; b < bloecke; ++b)
        M = std::max (M, blockMittel (b));
    if (! (M > 0.0))
        return 0.0;

    double summe = 0.0;
    int zahl = 0;
    for (int b = 0; b < bloecke; ++b)
    {
        const double m = blockMittel (b);
        // One percent in mean square is a tenth in amplitude, so long pauses do not pull the
        // result down. The loudest block itself always passes, which keeps zahl above 0 for the
        // division.
        if (m >= 0.01 * M)
        {
            summe += m;
            ++zahl;
        }
    }
    return std::sqrt (summe / zahl);
}

std::uint32_t audioPruefwert (const juce::AudioBuffer<float>& puffer) noexcept
{
    std::uint32_t h = 0x811c9dc5u;
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        const float* d = puffer.getReadPointer (k);
        for (int i = 0; i < puffer.getNumSamples(); ++i)
        {
            const std::uint32_t w = bitsVon (d[i]);
            for (int byte = 0; byte < 4; ++byte)
            {
                // Shifting the value instead of reading memory gives the same hash on any byte
                // order. The bits count, not the number: +0 and -0 hash differently.
                h ^= (w >> (8 * byte)) & 0xffu;
                h *= 16777619u;
            }
        }
    }
    return h;
}

void aufVierundzwanzigBit (juce::AudioBuffer<float>& puffer) noexcept
{
    constexpr double skala = 8388608.0;
    constexpr float oben = static_cast<float> (8388607.0 / 8388608.0);
    const auto eins = [] (float& y) noexcept {
        const float x = y;
        // NaN must leave here, since it would pass both range tests below and reach the integer
        // cast.
        if (x == 0.0f || std::isnan (x))
        {
            y = 0.0f;
            return;
        }
        const double v = static_cast<double> (x) * skala;
        if (v > skala)
            y = oben;
        else if (v < -skala)
            y = -1.0f;
        else
        {
            // Half away from zero without a library call: with |v| <= 2^23 and 24 significant
            // bits, v +- 0.5 is exact (or, far below 0.5, stays short of 1); the cast truncates.
            const auto r = static_cast<double> (static_cast<std::int64_t> (v + std::copysign (0.5, v)));
            // Reached from just below 1 as well: 1 - 2^-24 scales to 8388607.5 and rounds to
            // 8388608, one more than a signed 24-bit integer holds.
            if (r >= skala)
                y = oben;
            else
                y = r == 0.0 ? 0.0f : static_cast<float> (r / skala);
        }
    };
    const __m128d skala2 = _mm_set1_pd (skala), minusSkala = _mm_set1_pd (-skala);
    const __m128d halb = _mm_set1_pd (0.5), vorzeichen = _mm_set1_pd (-0.0);
    const int n = puffer.getNumSamples();
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        float* d = puffer.getWritePointer (k);
        // Two samples at a time in double lanes through the same steps; zeros come out as +0
        // there too (the truncation gives an integer zero). NaN, the ends of the range and a
        // rounding up to full scale take the plain way.
        int i = 0;
        for (; i + 2 <= n; i += 2)
        {
            // Two floats need not be aligned as a double: the 64-bit integer load and store take any address.
            const __m128 x2 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d + i)));
            const __m128d v = _mm_mul_pd (_mm_cvtps_pd (x2), skala2);
            const __m128d imBereich = _mm_and_pd (_mm_cmple_pd (v, skala2), _mm_cmpge_pd (v, minusSkala));
            const __m128d plusHalb = _mm_add_pd (v, _mm_or_pd (halb, _mm_and_pd (v, vorzeichen)));
            // Lanes out of range are masked to 0 before the conversion; those in range fit a
            // 32-bit integer easily. As an example, 2.5 becomes 3 and -2.5 becomes -3.
            const __m128d r = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (_mm_and_pd (plusHalb, imBereich)));
            // Both lanes must be in range and below full scale. Otherwise the pair, still
            // unwritten, is redone one by one from its original values.
            if (_mm_movemask_pd (_mm_andnot_pd (_mm_cmpge_pd (r, skala2), imBereich)) != 3)
            {
                eins (d[i]);
                eins (d[i + 1]);
                continue;
            }
            const __m128 f = _mm_cvtpd_ps (_mm_div_pd (r, skala2));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (d + i), _mm_castps_si128 (f));
        }
        for (; i < n; ++i)
            eins (d[i]);
    }
    puffer.setNotClear();
}
} // namespace kvo

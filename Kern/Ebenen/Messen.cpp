// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Messen.h"

#include <juce_dsp/juce_dsp.h>

#include "Kern/Ebenen/SchnelleFft.h"
#include "Kern/Effekte/Filterpaar.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
#endif

namespace kvo::rek::mess
{
namespace
{
// A frame holds 1 << 12 = 4096 samples and the next one starts 2048 samples later, so neighbouring
// frames overlap by half. At 48000 Hz one bin is 48000 / 4096 = 11.72 Hz wide, and a sound under
// 4096 samples (85 ms) yields no frame at all.
constexpr int fftOrdnung = 12;
constexpr int fftLaenge = 1 << fftOrdnung;
constexpr int rahmenSchritt = fftLaenge / 2;

// Beyond this a rate is no sample rate, and windows in samples would overflow an int.
constexpr double hoechsteRate = 1.0e7;

// Every unusable rate, NaN included, collapses to 0, so a measure has one value to test for. The
// measures pass their rate through here before they turn seconds into samples; 0.4 s at the
// highest rate is 4 million samples, well inside an int.
double gueltigeRate (double rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0 && rate <= hoechsteRate ? rate : 0.0;
}

// Truncates toward zero. A double outside the int range, or NaN, makes this cast undefined, so
// callers clamp the value first or derive it from a rate that went through gueltigeRate.
int alsInt (double x) noexcept { return static_cast<int> (x); }

// Largest magnitude of any channel at sample i.
float groesste (const Klangsicht& l, int i) noexcept
{
    float d = 0.0f;
    for (int k = 0; k < l.kanaele(); ++k)
        d = std::max (d, std::abs (l.kanal (k)[i]));
    return d;
}

// The largest float not above x (for a positive x in the float range): a float f exceeds x
// exactly when it exceeds this float, so comparisons with x can run on floats.
float unterDouble (double x) noexcept
{
    // The cast rounds to the nearest float, which may lie above x, and then one step down is
    // taken. For x = 0.1 the cast gives 0.1000000015, so 0.0999999940 is returned; no float lies
    // between the two, hence "above x" and "above the result" agree for every float.
    const auto f = static_cast<float> (x);
    return static_cast<double> (f) > x ? std::nextafter (f, 0.0f) : f;
}

// Whether some channel's magnitude at samples i..i+3 exceeds t, as a bit per sample.
int ueberMaske (const Klangsicht& l, int i, __m128 t) noexcept
{
    // Clearing the sign bit gives the magnitude. Samples i to i + 3 must exist in every channel;
    // the loads need no alignment. Bit 0 of the result belongs to sample i, bit 3 to sample i + 3.
    const __m128 ohneVorzeichen = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 m = _mm_setzero_ps();
    for (int k = 0; k < l.kanaele(); ++k)
        m = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (l.kanal (k) + i), ohneVorzeichen), m);
    return _mm_movemask_ps (_mm_cmpgt_ps (m, t));
}

// First sample whose largest channel magnitude exceeds t; -1 when none.
int ersterUeber (const Klangsicht& l, float t) noexcept
{
    // Four samples are tested at once, and the lowest set bit is the earliest hit: mask 0b0100 at
    // i = 8 gives sample 10. The second loop takes the up to three samples that fill no block of
    // four.
    const __m128 t4 = _mm_set1_ps (t);
    int i = 0;
    for (; i + 4 <= l.proben(); i += 4)
        if (const int maske = ueberMaske (l, i, t4))
            return i + std::countr_zero (static_cast<unsigned> (maske));
    for (; i < l.proben(); ++i)
        if (groesste (l, i) > t)
            return i;
    return -1;
}

// Last sample after `nach` whose largest channel magnitude exceeds t; -1 when none.
int letzterUeber (const Klangsicht& l, float t, int nach) noexcept
{
    // Walks backwards in blocks i - 3 to i that lie wholly after `nach`, and the highest set bit
    // is the latest hit: mask 0b0100 has 29 leading zeros, so the offset is 31 - 29 = 2 and the
    // result i - 1. What remains next to `nach` is tested sample by sample.
    const __m128 t4 = _mm_set1_ps (t);
    int i = l.proben() - 1;
    for (; i - 3 > nach; i -= 4)
        if (const int maske = ueberMaske (l, i - 3, t4))
            return i - 3 + (31 - std::countl_zero (static_cast<unsigned> (maske)));
    for (; i > nach; --i)
        if (groesste (l, i) > t)
            return i;
    return -1;
}

// Sums the squared bin magnitudes of Hann frames; FFT, window and work frame are made once.
class Spektralrechner
{
public:
    // The window divides by the length, not by the length minus one: it is 0 at i = 0 and 1 at i =
    // 2048, and two windows half a frame apart add up to 1 at each sample. The work frame has
    // twice the frame length, with the samples in its first half.
    Spektralrechner()
        : fft (fftOrdnung), fenster (fftLaenge), rahmen (2 * fftLaenge),
          summen (static_cast<std::size_t> (spektrumBins), 0.0)
    {
        for (int i = 0; i < fftLaenge; ++i)
            fenster[static_cast<std::size_t> (i)] = static_cast<float> (
                0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / fftLaenge));
    }

    // Adds the power of one frame to the running sums. The caller must guarantee that mono holds
    // start to start + 4095, since nothing is checked here. The object keeps its work frame
    // between calls, so one instance serves one thread at a time.
    void addiere (const float* mono, int start)
    {
        float groesste = 0.0f;
        for (int i = 0; i < fftLaenge; ++i)
        {
            const float x = mono[start + i] * fenster[static_cast<std::size_t> (i)];
            rahmen[static_cast<std::size_t> (i)] = x;
            groesste = std::max (groesste, std::abs (x));
        }
        // The transform leaves its result in this same buffer, so the second half is cleared
        // before each frame; otherwise values of the previous frame could remain in it.
        std::fill (rahmen.begin() + fftLaenge, rahmen.end(), 0.0f);

        // A frame near the float range would overflow inside the transform. Scaling by a power
        // of two is exact, so such a frame gives the same power as an unlimited transform would.
        double zurueck = 1.0;
        if (groesste > grosserRahmen)
        {
            juce::FloatVectorOperations::multiply (rahmen.data(), 0x1p-64f, fftLaenge);
            // The samples shrank by 2^64, so the magnitudes did too, and their squares by 2^128.
            // The factor is applied in double, where it fits, while 2^128 is already beyond the
            // float range.
            zurueck = 0x1p128;
        }
        fft.nurBetraege (rahmen.data(), true);
        for (std::size_t b = 0; b < summen.size(); ++b)
        {
            const auto m = static_cast<double> (rahmen[b]);
            summen[b] += m * m * zurueck;
        }
        ++rahmenZahl;
    }

    // Compared with the largest windowed sample. A bin adds up to 4096 such terms, so at this
    // limit a sum reaches about 4.1e21, while terms near the float maximum of 3.4e38 would leave
    // the range.
    static constexpr float grosserRahmen = 1.0e18f;

    SchnelleFft fft;
    std::vector<float> fenster;
    std::vector<float> rahmen;
    // Sums over the frames, not means: readers divide by rahmenZahl, and have to make sure first
    // that it is not 0.
    std::vector<double> summen;
    int rahmenZahl = 0;
};

// Spectra come in from callers together with their frame count. This check has to pass before
// bandPegel or the peak search in centDaneben, because both index up to bin 2047 and bandPegel
// divides by the count.
bool spektrumBrauchbar (const std::vector<double>& spektrum, int rahmenZahl) noexcept
{
    return rahmenZahl > 0 && spektrum.size() >= static_cast<std::size_t> (spektrumBins);
}

// Level of the bins from floor(lo / width) to ceil(hi / width), both held within 1..2047.
double bandPegel (const std::vector<double>& spektrum, int rahmenZahl, double binBreite, double loHz, double hiHz)
{
    // Rounding outwards lets neighbouring bands share bins at their common edge. At 48000 Hz the
    // band 40 to 80 Hz covers bins 3 to 7 and the band 80 to 160 Hz bins 6 to 14, so bins 6 and 7
    // count in both. Bin 0, the constant part, stays out.
    const int a = alsInt (std::clamp (std::floor (loHz / binBreite), 1.0, spektrumBins - 1.0));
    const int b = alsInt (std::clamp (std::ceil (hiHz / binBreite), 1.0, spektrumBins - 1.0));
    double summe = 0.0;
    for (int k = a; k <= b; ++k)
        summe += spektrum[static_cast<std::size_t> (k)];
    // The mean power per frame, summed over the bins and not averaged over them, so a wider band
    // reads higher for the same noise. The added 1e-18 keeps the logarithm finite and puts an
    // empty band at -180 dB.
    return 10.0 * std::log10 (summe / rahmenZahl + 1e-18);
}

struct Periode
{
    double staerke = 0.0; // largest correlation, from 0
    int abstand = -1;     // first lag with the strictly largest correlation, -1 none
};

// A switch on top of what the processor can do. Relaxed order is enough, because no other data is
// published through this flag.
std::atomic<bool> avxErlaubt { true };

bool avxDa() noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    // The processor is asked once and the answer kept. Running the AVX loop on a processor without
    // these instructions would end the process, so the switch can turn the path off but cannot
    // force it on.
    static const bool da = __builtin_cpu_supports ("avx");
    return da && avxErlaubt.load (std::memory_order_relaxed);
#else
    return false;
#endif
}

// Four partial sums, lane j over the terms k = j, j + 4, ...: kreuz of a[k] b[k] and hinten of
// b[k]^2 over `bloecke` blocks of four, for vier lags at once (b, b + 1, ...), so the adds of one
// lag do not wait on each other. Every lane adds its products in the order of the plain loop.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__ ((target ("avx"))) void kreuzUndHintenAvx (const double* a, const double* b, int bloecke, int lags,
                                                        double (*kreuz)[4], double (*hinten)[4])
{
    // With four lags the eight sums live in local registers, start at zero and overwrite the
    // output arrays. The loop for fewer lags adds to what the arrays hold. Both agree only because
    // periodenSuche passes arrays that are still zero.
    if (lags == 4)
    {
        __m256d k0 = _mm256_setzero_pd(), k1 = k0, k2 = k0, k3 = k0, h0 = k0, h1 = k0, h2 = k0, h3 = k0;
        for (int i = 0; i < bloecke; ++i)
        {
            const __m256d va = _mm256_loadu_pd (a + 4 * i);
            const __m256d b0 = _mm256_loadu_pd (b + 4 * i), b1 = _mm256_loadu_pd (b + 4 * i + 1);
            const __m256d b2 = _mm256_loadu_pd (b + 4 * i + 2), b3 = _mm256_loadu_pd (b + 4 * i + 3);
            k0 = _mm256_add_pd (k0, _mm256_mul_pd (va, b0));
            k1 = _mm256_add_pd (k1, _mm256_mul_pd (va, b1));
            k2 = _mm256_add_pd (k2, _mm256_mul_pd (va, b2));
            k3 = _mm256_add_pd (k3, _mm256_mul_pd (va, b3));
            h0 = _mm256_add_pd (h0, _mm256_mul_pd (b0, b0));
            h1 = _mm256_add_pd (h1, _mm256_mul_pd (b1, b1));
            h2 = _mm256_add_pd (h2, _mm256_mul_pd (b2, b2));
            h3 = _mm256_add_pd (h3, _mm256_mul_pd (b3, b3));
        }
        _mm256_storeu_pd (kreuz[0], k0);
        _mm256_storeu_pd (kreuz[1], k1);
        _mm256_storeu_pd (kreuz[2], k2);
        _mm256_storeu_pd (kreuz[3], k3);
        _mm256_storeu_pd (hinten[0], h0);
        _mm256_storeu_pd (hinten[1], h1);
        _mm256_storeu_pd (hinten[2], h2);
        _mm256_storeu_pd (hinten[3], h3);
        return;
    }
    for (int l = 0; l < lags; ++l)
    {
        __m256d k = _mm256_loadu_pd (kreuz[l]), h = _mm256_loadu_pd (hinten[l]);
        for (int i = 0; i < bloecke; ++i)
        {
            const __m256d va = _mm256_loadu_pd (a + 4 * i), vb = _mm256_loadu_pd (b + l + 4 * i);
            k = _mm256_add_pd (k, _mm256_mul_pd (va, vb));
            h = _mm256_add_pd (h, _mm256_mul_pd (vb, vb));
        }
        _mm256_storeu_pd (kreuz[l], k);
        _mm256_storeu_pd (hinten[l], h);
    }
}
#endif

// Adds the blocks von to bis - 1 to sums that may already hold earlier blocks. So it serves both
// as the whole loop without AVX and as the continuation after the common blocks, and the lanes get
// their terms in ascending order either way.
void kreuzUndHintenEinfach (const double* a, const double* b, int von, int bis, double* kreuz, double* hinten)
{
    for (int i = von; i < bis; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const double x = a[4 * i + j], y = b[4 * i + j];
            kreuz[j] += x * y;
            hinten[j] += y * y;
        }
}

// Normalised autocorrelation over the lags of 50 Hz..1 kHz. The three sums run in four partial
// sums each: the order is free, the cancellation-free direct form is not. The partial sums of
// a^2 depend on the lag only through the count, so they are summed once and read per lag.
Periode periodenSuche (const float* x, int n, double rate)
{
    Periode p;
    // At 48000 Hz the lags run from 48 to 960. Capping at n / 2 leaves at least half the stretch
    // overlapping with its shifted copy. A rate of 0 gives an empty range, and the result then
    // keeps strength 0 and lag -1.
    const int lagVon = std::max (alsInt (rate / 1000.0), 2);
    const int lagBis = std::min (alsInt (rate / 50.0), n / 2);
    if (lagVon >= lagBis)
        return p;
    const std::vector<double> d (x, x + n);
    // Entry q holds the lane sums of a^2 over the first q blocks, entry 0 being zero. A lag that
    // uses q whole blocks reads its front energy here instead of summing it again.
    std::vector<std::array<double, 4>> vornBis (static_cast<std::size_t> (n / 4 + 1));
    for (int q = 0; q < n / 4; ++q)
        for (int j = 0; j < 4; ++j)
        {
            const double a = d[static_cast<std::size_t> (4 * q + j)];
            vornBis[static_cast<std::size_t> (q + 1)][static_cast<std::size_t> (j)]
                = vornBis[static_cast<std::size_t> (q)][static_cast<std::size_t> (j)] + a * a;
        }

    // Asked once per search, so a switch thrown meanwhile cannot change the path between two lags.
    const bool avx = avxDa();
    for (int lag0 = lagVon; lag0 <= lagBis; lag0 += 4)
    {
        const int lags = std::min (4, lagBis - lag0 + 1);
        double kreuz[4][4] {}, hinten[4][4] {};
        // The largest lag has the fewest blocks; the others add theirs after the common ones.
        const int gemeinsam = (n - (lag0 + lags - 1)) / 4;
#if defined(__x86_64__) && defined(__GNUC__)
        if (avx)
            kreuzUndHintenAvx (d.data(), d.data() + lag0, gemeinsam, lags, kreuz, hinten);
        else
#endif
            for (int l = 0; l < lags; ++l)
                kreuzUndHintenEinfach (d.data(), d.data() + lag0 + l, 0, gemeinsam, kreuz[l], hinten[l]);
        for (int l = 0; l < lags; ++l)
        {
            const int lag = lag0 + l;
            const int m = n - lag;
            const int bloecke = m / 4;
            // Adds the blocks a shorter lag has beyond the common ones. With n = 19200 and lags 48
            // to 51 the common count is 19149 / 4 = 4787; lag 48 has 19152 / 4 = 4788 and gets one
            // more block here, the other three get none.
            kreuzUndHintenEinfach (d.data(), d.data() + lag, gemeinsam, bloecke, kreuz[l], hinten[l]);
            double vorn[4];
            for (int j = 0; j < 4; ++j)
                vorn[j] = vornBis[static_cast<std::size_t> (bloecke)][static_cast<std::size_t> (j)];
            // The up to three terms after the last whole block go into lane 0. The front sums were
            // copied to `vorn` for this, since the table entry may serve another lag with the same
            // block count.
            for (int k = 4 * bloecke; k < m; ++k)
            {
                const double a = d[static_cast<std::size_t> (k)];
                const double b = d[static_cast<std::size_t> (k + lag)];
                kreuz[l][0] += a * b;
                vorn[0] += a * a;
                hinten[l][0] += b * b;
            }
            const double summeKreuz = (kreuz[l][0] + kreuz[l][1]) + (kreuz[l][2] + kreuz[l][3]);
            const double summeVorn = (vorn[0] + vorn[1]) + (vorn[2] + vorn[3]);
            const double summeHinten = (hinten[l][0] + hinten[l][1]) + (hinten[l][2] + hinten[l][3]);
            const double wurzel = std::sqrt (summeHinten * summeVorn);
            // Written as a negation so that NaN is skipped along with near silence; dividing by
            // such a root would give a meaningless correlation.
            if (! (wurzel > 1e-12))
                continue;
            const double r = summeKreuz / wurzel;
            // A tie keeps the earlier, shorter lag. A periodic signal also correlates at multiples
            // of its period, and among equal values the period itself should win over its double.
            if (r > p.staerke)
            {
                p.staerke = r;
                p.abstand = lag;
            }
        }
    }
    return p;
}

// Start of the analysed stretch: near the end of the sound, but not later than 30 ms into it.
int stueckAnfang (int erster, int letzter, int mindestLaenge, double rate) noexcept
{
    // With erster = 1000 and a least length of 2048 at 48000 Hz, a sound ending at 40000 starts at
    // min (37952, 2440) = 2440. One ending at 2500 starts at 452, before its first loud sample, so
    // that the least length still fits.
    const int vomEnde = letzter >= mindestLaenge ? letzter - mindestLaenge : 0;
    return std::min (vomEnde, erster + alsInt (0.03 * rate));
}

// Median as the element at index size / 2 after partial ordering.
template <typename T>
T mittelElement (std::vector<T>& werte)
{
    // The vector must not be empty, and its order is lost. For an even count this is the upper of
    // the two middle values: index 25 of 50.
    const auto mitte = werte.begin() + static_cast<std::ptrdiff_t> (werte.size() / 2);
    std::nth_element (werte.begin(), mitte, werte.end());
    return *mitte;
}

// Cookbook high-pass biquad (Q 1/sqrt 2) in transposed direct form II, starting at rest.
Filterpaar::Sektion hochpass (double fc, double rate) noexcept
{
    // Needs 0 < fc < rate / 2. All coefficients are divided by a0, so a0 itself is not kept. b1 is
    // -2 b0, hence b0 + b1 + b2 = 0 and a constant input is removed entirely.
    const double w = 2.0 * juce::MathConstants<double>::pi * fc / rate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.41421356;
    const double a0 = 1.0 + alpha;
    Filterpaar::Sektion h;
    h.b0 = (1.0 + c) / 2.0 / a0;
    h.b1 = -(1.0 + c) / a0;
    h.b2 = h.b0;
    h.a1 = -2.0 * c / a0;
    h.a2 = (1.0 - alpha) / a0;
    return h;
}

// The values within radius of index i, without i itself.
template <typename T>
void nachbarnVon (const std::vector<T>& werte, int i, int radius, std::vector<T>& aus)
{
    // The output vector is reused from call to call, so it is emptied first. Near the ends the
    // neighbourhood is cut off, not mirrored: index 0 with radius 6 gets at most 6 values, an
    // inner index 12.
    aus.clear();
    const int n = static_cast<int> (werte.size());
    for (int j = std::max (i - radius, 0); j <= std::min (i + radius, n - 1); ++j)
        if (j != i)
            aus.push_back (werte[static_cast<std::size_t> (j)]);
}

// One trapezoidal state-variable high-pass section of the click detector, in single precision;
// the division stays a division, as the detector was tuned with it.
struct KnackStufe
{
    // g is the tangent of pi fc / rate and sets the cutoff, zweiR is the damping 1 / Q. The two
    // states carry over from sample to sample, so one object filters one continuous signal.
    float g, zweiR;
    float s1 = 0.0f, s2 = 0.0f;

    float schritt (float x) noexcept
    {
        // The high-pass output is solved from both old states, so it has to come before either is
        // changed. bp in turn needs the old s1, and s2 needs that bp; swapping these lines changes
        // the filter.
        const float hp = (x - (zweiR + g) * s1 - s2) / (1.0f + zweiR * g + g * g);
        const float bp = s1 + g * hp;
        s1 = bp + g * hp;
        s2 = s2 + 2.0f * g * bp;
        return hp;
    }
};

double dbMitBoden (double x, double boden) noexcept
{
    // Catches zero, negative values and NaN before the logarithm. 0.5 gives -6.02 dB; a ratio
    // below the floor gives the floor.
    if (! (x > 0.0))
        return boden;
    return std::max (20.0 * std::log10 (x), boden);
}
} // namespace

// Takes effect with the next period search; one already running keeps the path it chose.
void avxErlauben (bool ja) noexcept
{
    avxErlaubt.store (ja, std::memory_order_relaxed);
}

// The view copies samples only when it has to replace them. Otherwise its pointers lead into the
// caller's buffer, which must outlive the view and keep its samples, because peak, mono track and
// active range are computed on first use and then kept.
Klangsicht::Klangsicht (const juce::AudioBuffer<float>& puffer) : endlichePuffer (&puffer)
{
    const juce::AudioBuffer<float>* quelle = &puffer;
    if (puffer.getNumChannels() > 0 && puffer.getNumSamples() > 0)
    {
        if (! kvo::alleEndlich (puffer))
        {
            // The caller's buffer is left untouched: the copy is repaired and becomes both the
            // finite buffer and the source of the channel pointers.
            repariert.makeCopyOf (puffer);
            kvo::ersetzeNichtEndliche (repariert);
            endlichePuffer = &repariert;
            quelle = &repariert;
        }
        // Flagged clear, the samples count as zeros whatever the memory holds.
        if (puffer.hasBeenCleared())
        {
            // setSize alone promises no contents, hence the clear. Only the source of the pointers
            // changes here; endlichePuffer keeps what was chosen above.
            stille.setSize (puffer.getNumChannels(), puffer.getNumSamples());
            stille.clear();
            quelle = &stille;
        }
    }
    kanalZahl = quelle->getNumChannels();
    probenZahl = quelle->getNumSamples();
    zeiger = quelle->getArrayOfReadPointers();
}

const float* Klangsicht::mono() const
{
    // The first caller builds the track and concurrent callers wait for it, so threads can share
    // one view. Peak and active range have flags of their own, which lets aktiverBereich call
    // spitze inside its own block without waiting on itself.
    std::call_once (monoGemacht, [this] {
        if (kanalZahl == 1)
        {
            // A single channel is its own mono track, so its pointer is handed out and nothing is
            // copied.
            monoZeiger = zeiger[0];
            return;
        }
        monoSpur.assign (static_cast<std::size_t> (probenZahl), 0.0f);
        if (kanalZahl == 2)
        {
            const float* a = zeiger[0];
            const float* b = zeiger[1];
            // The sum starts from 0.0 as for any channel count: so even the sign of a zero holds.
            for (int i = 0; i < probenZahl; ++i)
                monoSpur[static_cast<std::size_t> (i)] = static_cast<float> (
                    ((0.0 + static_cast<double> (a[i])) + static_cast<double> (b[i])) / 2.0);
        }
        else if (kanalZahl > 2)
            for (int i = 0; i < probenZahl; ++i)
            {
                // Summed in double and rounded to float once, after the division, so loud channels
                // cannot overflow on the way.
                double summe = 0.0;
                for (int k = 0; k < kanalZahl; ++k)
                    summe += static_cast<double> (zeiger[k][i]);
                monoSpur[static_cast<std::size_t> (i)] = static_cast<float> (summe / kanalZahl);
            }
        monoZeiger = monoSpur.data();
    });
    return monoZeiger;
}

float Klangsicht::spitze() const
{
    // The larger magnitude of the lowest and the highest sample, over all channels. Without
    // channels the peak stays 0, which the measures treat as silence.
    std::call_once (spitzeGemacht, [this] {
        float s = 0.0f;
        for (int k = 0; k < kanalZahl; ++k)
        {
            const auto bereich = juce::FloatVectorOperations::findMinAndMax (zeiger[k], probenZahl);
            s = std::max ({ s, std::abs (bereich.getStart()), std::abs (bereich.getEnd()) });
        }
        spitzeWert = s;
    });
    return spitzeWert;
}

bool Klangsicht::aktiverBereich (int& erster, int& letzter) const
{
    std::call_once (bereichGemacht, [this] {
        if (probenZahl <= 0)
            return;
        const float s = spitze();
        if (s < 1e-7f)
            return;
        // One hundredth of the peak, 40 dB below it: a peak of 0.5 puts the limit at 0.005. A peak
        // under 1e-7 was already turned away as silence, so the threshold is positive, as
        // unterDouble requires.
        const float schwelle = unterDouble (0.01 * static_cast<double> (s));
        const int a = ersterUeber (*this, schwelle);
        if (a < 0)
            return;
        // letzterUeber looks after a only and gives -1 when nothing follows; the maximum then
        // makes a range of one sample, with both ends at a.
        const int e = std::max (letzterUeber (*this, schwelle, a), a);
        bereichDa = true;
        bereichVon = a;
        bereichBis = e;
    });
    erster = bereichDa ? bereichVon : 0;
    letzter = bereichDa ? bereichBis : 0;
    return bereichDa;
}

// Builds a view for this one call, as the other buffer overloads do, and throws its results away.
// Several measures of one sound are cheaper through one shared Klangsicht, which finds the peak,
// the mono track and the active range once.
bool aktiverBereich (const juce::AudioBuffer<float>& puffer, int& erster, int& letzter)
{
    return Klangsicht (puffer).aktiverBereich (erster, letzter);
}

double aktiveDauer (const juce::AudioBuffer<float>& puffer, double rate)
{
    return aktiveDauer (Klangsicht (puffer), rate);
}

double aktiveDauer (const Klangsicht& sicht, double rate)
{
    int erster = 0, letzter = 0;
    if (! sicht.aktiverBereich (erster, letzter))
        return 0.0;
    // Distance between the first and the last loud sample, so a single loud sample lasts 0. 24000
    // samples apart at 48000 Hz give 0.5 s. With an unusable rate the divisor is 1 and the result
    // is the distance in samples.
    return (letzter - erster) / std::max (gueltigeRate (rate), 1.0);
}

int einsatzIndex (const juce::AudioBuffer<float>& puffer, double rate, double schwelleDb)
{
    return einsatzIndex (Klangsicht (puffer), rate, schwelleDb);
}

int einsatzIndex (const Klangsicht& l, double rate, double schwelleDb)
{
    if (l.proben() <= 15 || l.kanaele() < 1)
        return -1;
    const float spitze = l.spitze();
    if (spitze < 1e-7f)
        return -1;
    rate = gueltigeRate (rate);

    // Not a number counts as the lowest threshold.
    const double t = ! (schwelleDb >= -80.0) ? -80.0 : std::min (schwelleDb, -1.0);
    // The gate is relative to the sound's own peak: -20 dB under a peak of 0.5 is 0.05.
    const double tor = std::pow (10.0, t / 20.0) * static_cast<double> (spitze);

    // Blocks of one millisecond, 48 samples at 48000 Hz, and never under 8. The result is the
    // start of a block, so it can lie up to w - 1 samples before the sample that reached the gate.
    // A remainder shorter than a block is not searched.
    const int w = std::max (alsInt (static_cast<double> (std::lround (0.001 * rate))), 8);
    if (l.proben() < w)
        return -1;
    for (int start = 0; start + w <= l.proben(); start += w)
    {
        float groesste = 0.0f;
        for (int k = 0; k < l.kanaele(); ++k)
        {
            const auto bereich = juce::FloatVectorOperations::findMinAndMax (l.kanal (k) + start, w);
            groesste = std::max ({ groesste, std::abs (bereich.getStart()), std::abs (bereich.getEnd()) });
        }
        if (static_cast<double> (groesste) >= tor)
            return start;
    }
    return -1;
}

double spektralWerte (const juce::AudioBuffer<float>& puffer, double rate)
{
    return spektralWerte (Klangsicht (puffer), rate);
}

double spektralWerte (const Klangsicht& l, double rate)
{
    int erster = 0, letzter = 0;
    // 1.0, the flatness of noise, is the answer wherever nothing can be measured. From here on the
    // active range holds at least one full frame, so the frame count used as a divisor below is at
    // least 1.
    if (! l.aktiverBereich (erster, letzter) || letzter - erster + 1 < fftLaenge)
        return 1.0;
    rate = gueltigeRate (rate);
    if (rate <= 0.0)
        return 1.0;

    const double binBreite = rate / fftLaenge;
    // At 48000 Hz this gives bins 17 to 683. At very low rates the lower bin can lie above the
    // upper one, and then there is no range to measure.
    const double lo = std::max (std::floor (200.0 / binBreite), 1.0);
    const double hi = std::min (std::ceil (8000.0 / binBreite), spektrumBins - 1.0);
    if (hi <= lo)
        return 1.0;

    Spektralrechner s;
    for (int start = erster; start + fftLaenge <= letzter + 1; start += rahmenSchritt)
        s.addiere (l.mono(), start);

    double summeLn = 0.0, summe = 0.0;
    const int a = alsInt (lo), b = alsInt (hi);
    for (int k = a; k <= b; ++k)
    {
        // The small addend keeps the logarithm of an empty bin finite; a single zero would
        // otherwise pull the geometric mean to 0.
        const double p = s.summen[static_cast<std::size_t> (k)] / s.rahmenZahl + 1e-20;
        summeLn += std::log (p);
        summe += p;
    }
    const double zahl = b - a + 1;
    const double mittel = summe / zahl;
    if (! (mittel > 0.0))
        return 1.0;
    // Geometric mean over arithmetic mean. Powers 1 and 4 give 2 / 2.5 = 0.8, equal powers give 1,
    // and a single strong line comes close to 0.
    const double flachheit = std::exp (summeLn / zahl) / mittel;
    // A spectrum that gives no number reads like noise, as a sound too short to tell.
    if (! std::isfinite (flachheit))
        return 1.0;
    return std::clamp (flachheit, 0.0, 1.0);
}

std::vector<double> leistungsSpektrum (const juce::AudioBuffer<float>& puffer, int& rahmenZahl)
{
    return leistungsSpektrum (Klangsicht (puffer), rahmenZahl);
}

std::vector<double> leistungsSpektrum (const Klangsicht& l, int& rahmenZahl)
{
    // Frames run over the whole sound here, not over the active range. A sound under one frame
    // gives a full-length spectrum of zeros with count 0, which spektrumBrauchbar then rejects.
    rahmenZahl = 0;
    if (l.proben() < fftLaenge)
        return std::vector<double> (static_cast<std::size_t> (spektrumBins), 0.0);
    Spektralrechner s;
    for (int start = 0; start + fftLaenge <= l.proben(); start += rahmenSchritt)
        s.addiere (l.mono(), start);
    rahmenZahl = s.rahmenZahl;
    // Returning a member of a local object would copy it; the move hands the sums over.
    return std::move (s.summen);
}

std::vector<double> baender (const std::vector<double>& spektrum, int rahmenZahl, double rate)
{
    // Band b runs from entry b to entry b + 1, which is why there is one edge more than there are
    // bands.
    static constexpr double kanten[anzahlBaender + 1] { 40.0,   80.0,   160.0,  315.0,   630.0,  1250.0,
                                                        2500.0, 5000.0, 8000.0, 12000.0, 20000.0 };
    // The preset is what callers get for an unusable spectrum or rate. It does not mark an empty
    // band: a measured one can go down to -180 dB.
    std::vector<double> pegel (static_cast<std::size_t> (anzahlBaender), -120.0);
    rate = gueltigeRate (rate);
    if (! spektrumBrauchbar (spektrum, rahmenZahl) || rate <= 0.0)
        return pegel;
    const double binBreite = rate / fftLaenge;
    for (int b = 0; b < anzahlBaender; ++b)
        pegel[static_cast<std::size_t> (b)] = bandPegel (spektrum, rahmenZahl, binBreite, kanten[b], kanten[b + 1]);
    return pegel;
}

std::vector<double> baenderVon (const juce::AudioBuffer<float>& puffer, double rate)
{
    int rahmenZahl = 0;
    const auto spektrum = leistungsSpektrum (puffer, rahmenZahl);
    return baender (spektrum, rahmenZahl, rate);
}

double formAbstand (const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    const auto n = static_cast<double> (a.size());
    double ma = 0.0, mb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        ma += a[i];
        mb += b[i];
    }
    // Taking each mean away leaves the shape, so a pure level difference counts as 0: {-10, -20}
    // against {-30, -40} gives 0. Against {-30, -50} the deviations are 5, -5 and 10, -10, and the
    // result is 5 dB. Lists of unequal length also give 0, the same as equal shapes.
    ma /= n;
    mb /= n;
    double summe = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        summe += std::abs ((a[i] - ma) - (b[i] - mb));
    const double abstand = summe / n;
    return std::isfinite (abstand) ? abstand : 0.0;
}

double kontrast (const juce::AudioBuffer<float>& puffer, double rate)
{
    return kontrast (Klangsicht (puffer), rate);
}

double kontrast (const Klangsicht& l, double rate)
{
    rate = gueltigeRate (rate);
    // Windows of 20 ms, 960 samples at 48000 Hz. The lower limit of 16 also covers a rate of 0, so
    // the step of the loop below cannot become 0.
    const int w = std::max (alsInt (static_cast<double> (std::lround (0.02 * rate))), 16);
    if (l.proben() < 4 * w)
        return 0.0;

    const double teiler = static_cast<double> (w) * std::max (l.kanaele(), 1);
    std::vector<double> pegel;
    pegel.reserve (static_cast<std::size_t> (l.proben() / w));
    for (int start = 0; start + w <= l.proben(); start += w)
    {
        double summe = 0.0;
        for (int k = 0; k < l.kanaele(); ++k)
        {
            const float* d = l.kanal (k) + start;
            for (int i = 0; i < w; ++i)
                summe += static_cast<double> (d[i]) * static_cast<double> (d[i]);
        }
        pegel.push_back (10.0 * std::log10 (summe / teiler + 1e-12));
    }

    // Windows more than 50 dB under the loudest one count as pauses and are dropped, so silence
    // around the sound does not stretch the contrast.
    const double lautester = *std::max_element (pegel.begin(), pegel.end());
    std::vector<double> behalten;
    behalten.reserve (pegel.size());
    for (const double p : pegel)
        if (p > lautester - 50.0)
            behalten.push_back (p);
    if (behalten.size() < 4)
        return 0.0;
    std::sort (behalten.begin(), behalten.end());
    // Percentiles as rounded positions in the sorted list: with 11 kept windows the last index is
    // 10, so p90 is element 9 and p10 element 1.
    const double letzter = static_cast<double> (behalten.size() - 1);
    const auto p90 = behalten[static_cast<std::size_t> (std::lround (letzter * 0.9))];
    const auto p10 = behalten[static_cast<std::size_t> (std::lround (letzter * 0.1))];
    return p90 - p10;
}

double klarheit (const juce::AudioBuffer<float>& puffer, double rate)
{
    return klarheit (Klangsicht (puffer), rate);
}

double klarheit (const Klangsicht& l, double rate)
{
    int erster = 0, letzter = 0;
    if (! l.aktiverBereich (erster, letzter))
        return 0.0;
    rate = gueltigeRate (rate);
    const int s = stueckAnfang (erster, letzter, 2048, rate);
    // At most 0.4 s is searched, 19200 samples at 48000 Hz. Under 2048 samples the answer is 0,
    // and that also covers a rate of 0, which makes the length 0.
    const int n = std::min (alsInt (0.4 * rate), letzter - s);
    if (n < 2048)
        return 0.0;
    const auto p = periodenSuche (l.mono() + s, n, rate);
    return std::clamp (p.staerke, 0.0, 1.0);
}

std::vector<double> sechstelOktaven (const std::vector<double>& spektrum, int rahmenZahl, double rate)
{
    std::vector<double> pegel;
    rate = gueltigeRate (rate);
    if (! spektrumBrauchbar (spektrum, rahmenZahl) || rate <= 0.0)
        return pegel;
    const double binBreite = rate / fftLaenge;
    // Each band starts where the last one ended, a factor of 1.1225 apart. From 40 Hz, 51 whole
    // bands fit below 16000 Hz; a band reaching past that is left out.
    const double schritt = std::pow (2.0, 1.0 / 6.0);
    for (double unten = 40.0, oben = unten * schritt; oben <= 16000.0; unten = oben, oben = unten * schritt)
        pegel.push_back (bandPegel (spektrum, rahmenZahl, binBreite, unten, oben));
    return pegel;
}

double resonanz (const std::vector<double>& spektrum, int rahmenZahl, double rate)
{
    const auto pegel = sechstelOktaven (spektrum, rahmenZahl, rate);
    const int n = static_cast<int> (pegel.size());
    if (n < 14)
        return 0.0;
    const double lautester = *std::max_element (pegel.begin(), pegel.end());
    double groesste = 0.0;
    std::vector<double> nachbarn;
    nachbarn.reserve (12);
    for (int i = 0; i < n; ++i)
    {
        // Only bands within 20 dB of the loudest can count as a resonance, so a bump in a nearly
        // empty region is ignored. The negated test skips NaN as well.
        if (! (pegel[static_cast<std::size_t> (i)] >= lautester - 20.0))
            continue;
        nachbarnVon (pegel, i, 6, nachbarn);
        if (nachbarn.size() < 4)
            continue;
        std::sort (nachbarn.begin(), nachbarn.end());
        // How far the band stands above the median of up to six bands on each side: -20 dB among
        // neighbours around -32 dB gives 12. The median keeps one loud neighbour from hiding the
        // peak.
        const double kandidat = pegel[static_cast<std::size_t> (i)] - nachbarn[nachbarn.size() / 2];
        groesste = std::max (groesste, kandidat);
    }
    return std::isfinite (groesste) ? groesste : 0.0;
}

double centDaneben (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz,
                    const std::vector<double>& spektrum, int rahmenZahl)
{
    return centDaneben (Klangsicht (puffer), rate, grundtonHz, spektrum, rahmenZahl);
}

double centDaneben (const Klangsicht& l, double rate, double grundtonHz,
                    const std::vector<double>& spektrum, int rahmenZahl)
{
    int erster = 0, letzter = 0;
    if (! l.aktiverBereich (erster, letzter))
        return 0.0;
    rate = gueltigeRate (rate);
    if (rate <= 0.0)
        return 0.0;
    const int start = stueckAnfang (erster, letzter, fftLaenge, rate);
    const int laenge = std::min (alsInt (0.4 * rate), letzter - start);
    if (laenge < fftLaenge)
        return 0.0;

    double f0 = grundtonHz;
    // A root that is not a number is as good as none given.
    if (! (grundtonHz > 1.0) || ! std::isfinite (grundtonHz))
    {
        const auto p = periodenSuche (l.mono() + start, laenge, rate);
        // Without a given root the period search has to supply one, and a correlation under 0.3 is
        // too weak to name a pitch. A lag of 109 at 48000 Hz stands for 440.4 Hz.
        if (p.abstand < 0 || p.staerke < 0.3)
            return 0.0;
        f0 = rate / p.abstand;
    }

    if (! spektrumBrauchbar (spektrum, rahmenZahl))
        return 0.0;
    const double binBreite = rate / fftLaenge;
    // The search starts at half the root: for 440 Hz at 48000 Hz that is bin 18. The lower limit
    // of 2 keeps the neighbour t - 1 off bin 0, the upper one leaves room for k0 + 1.
    const int k0 = alsInt (std::clamp (std::trunc (0.5 * f0 / binBreite), 2.0, spektrumBins - 2.0));
    const int k1 = alsInt (std::min (std::trunc (8000.0 / binBreite), static_cast<double> (spektrumBins)));
    // When the upper end falls under the start, one bin above k0 is still compared, so t ends up
    // as k0 or k0 + 1.
    const int bis = k1 >= k0 + 1 ? std::min (k1, spektrumBins - 2) : k0 + 1;

    const auto P = [&spektrum] (int k) { return spektrum[static_cast<std::size_t> (k)]; };
    int t = k0;
    for (int k = k0 + 1; k <= bis; ++k)
        if (P (k) > P (t))
            t = k;
    if (! (P (t) > 0.0))
        return 0.0;

    // The top bin 2047 has no upper neighbour in a 2048-bin spectrum: no refinement there.
    double delta = 0.0;
    if (static_cast<std::size_t> (t + 1) < spektrum.size())
    {
        const double a = P (t - 1), b = P (t), c = P (t + 1);
        // Vertex of the parabola through the peak bin and its two neighbours. Powers 1, 4, 3 give
        // a denominator of -4 and an offset of 0.5 * (1 - 3) / -4 = 0.25 bins. An almost flat top
        // has a denominator near 0 and stays unrefined.
        const double nenner = a - 2.0 * b + c;
        if (b > 0.0 && std::abs (nenner) > 1e-20)
            delta = std::clamp (0.5 * (a - c) / nenner, -0.5, 0.5);
    }
    const double f = (t + delta) * binBreite;
    if (f < 1.0)
        return 0.0;
    // The peak may be an overtone, so it is compared with the nearest multiple of the root, at
    // least the first. A peak at 884 Hz over a root of 440 Hz has h = 2 and lies 7.85 cents off
    // 880 Hz.
    const double h = std::max (std::round (f / f0), 1.0);
    const double cent = std::abs (1200.0 * std::log2 (f / (h * f0)));
    return std::isfinite (cent) ? cent : 0.0;
}

std::vector<Knack> knackser (const juce::AudioBuffer<float>& puffer, double rate, double staerkeDb, double bodenDb)
{
    return knackser (Klangsicht (puffer), rate, staerkeDb, bodenDb);
}

std::vector<Knack> knackser (const Klangsicht& l, double rate, double staerkeDb, double bodenDb)
{
    std::vector<Knack> liste;
    const int n = l.proben();
    if (n <= 1023 || l.kanaele() < 1)
        return liste;
    const float spitze = l.spitze();
    if (spitze < 1e-7f)
        return liste;
    rate = gueltigeRate (rate);
    if (rate <= 0.0)
        return liste;

    const double boden = std::clamp (bodenDb, -120.0, 0.0);
    // A floor of -100 dB or less switches the gate off; above that it is a fraction of the peak,
    // -60 dB being 0.001.
    const double tor = boden > -100.0 ? std::pow (10.0, boden / 20.0) : 0.0;

    // The filter runs in single precision: very loud input runs scaled by an exact power of two,
    // which the ratios and the levels against the peak do not see.
    const float skala = spitze > 1.0e18f ? 0x1p-64f : 1.0f;
    const float spitzeSkaliert = spitze * skala;
    const double torPegel = tor * static_cast<double> (spitzeSkaliert);

    // The cutoff is 4000 Hz, or less at low rates: it has to stay under half the rate, where the
    // tangent in the next line runs to infinity.
    const auto fc = static_cast<float> (std::min (0.45 * rate, 4000.0));
    const float g = std::tan (juce::MathConstants<float>::pi * fc / static_cast<float> (rate));
    // The dampings 1.8477 and 0.7654 are those of a fourth-order Butterworth high-pass, split into
    // two sections that run one after the other.
    KnackStufe erste { g, 1.8477458f };
    KnackStufe zweite { g, 0.7653686f };

    const int w = std::max (alsInt (static_cast<double> (std::lround (0.001 * rate))), 8);
    const int bloecke = n / w;
    if (bloecke < 16)
        return liste;

    const float* mono = l.mono();
    std::vector<float> hoch (static_cast<std::size_t> (bloecke), 0.0f);
    std::vector<float> verhaeltnis (static_cast<std::size_t> (bloecke), 0.0f);
    // Each block keeps its highest high-passed magnitude and the ratio of that to its full
    // magnitude. The filter is not reset between blocks, so block borders cause no jumps of their
    // own.
    for (int m = 0; m < bloecke; ++m)
    {
        float hp = 0.0f, voll = 0.0f;
        for (int i = m * w; i < (m + 1) * w; ++i)
        {
            const float x = mono[i] * skala;
            hp = std::max (hp, std::abs (zweite.schritt (erste.schritt (x))));
            voll = std::max (voll, std::abs (x));
        }
        // Kept finite whatever happens: the median's partial ordering needs comparable values.
        const float r = hp / std::max (voll, 1e-7f);
        hoch[static_cast<std::size_t> (m)] = std::isfinite (hp) ? hp : 0.0f;
        verhaeltnis[static_cast<std::size_t> (m)] = std::isfinite (r) ? r : 0.0f;
    }

    std::vector<float> nachbarn;
    nachbarn.reserve (50);
    for (int m = 0; m < bloecke; ++m)
    {
        // Up to 25 blocks before and after, about 25 ms each way, without the block itself, so a
        // click does not raise the median it is measured against.
        nachbarnVon (verhaeltnis, m, 25, nachbarn);
        if (nachbarn.size() < 8)
            continue;
        const auto median = static_cast<double> (mittelElement (nachbarn));
        const auto hp = static_cast<double> (hoch[static_cast<std::size_t> (m)]);
        if (median < 1e-6 || hp < torPegel)
            continue;
        // The block's ratio against the usual ratio around it: 0.8 where the neighbours have 0.1
        // is 18 dB. A sound that is bright throughout has a high median and so does not read as a
        // row of clicks.
        const double staerke = dbMitBoden (static_cast<double> (verhaeltnis[static_cast<std::size_t> (m)]) / median, -100.0);
        if (staerke >= staerkeDb)
            liste.push_back ({ m * w, static_cast<float> (staerke),
                               static_cast<float> (dbMitBoden (hp / static_cast<double> (spitzeSkaliert), -100.0)) });
    }

    const long abstand = std::max (std::lround (0.05 * rate), 1L);
    std::vector<Knack> zusammen;
    for (const auto& k : liste)
    {
        // The distance counts from the first click of a group, whose index stays. At 48000 Hz the
        // limit is 2400 samples: of clicks at 0, 1440 and 2880 the second joins the first, the
        // third opens a new group. The two levels are maxima taken separately and may stem from
        // different clicks.
        if (! zusammen.empty() && k.index - zusammen.back().index < abstand)
        {
            auto& alt = zusammen.back();
            alt.ueberUmgebungDb = std::max (alt.ueberUmgebungDb, k.ueberUmgebungDb);
            alt.unterSpitzeDb = std::max (alt.unterSpitzeDb, k.unterSpitzeDb);
        }
        else
            zusammen.push_back (k);
    }
    return zusammen;
}

double anstieg (const juce::AudioBuffer<float>& puffer, double rate)
{
    return anstieg (Klangsicht (puffer), rate);
}

double anstieg (const Klangsicht& l, double rate)
{
    rate = gueltigeRate (rate);
    if (l.kanaele() < 1 || rate < 1000.0)
        return -1.0;
    // Only the first 8 s are looked at, and less than 1 s gives -1, the answer for "no rise to
    // tell". 0 is a real result, so callers must keep the two apart.
    const int n = std::min (alsInt (8.0 * rate), l.proben());
    if (n < alsInt (rate))
        return -1.0;

    const float* links = l.kanal (0);
    // One channel stands in for both sides, which leaves the average equal to it. Channels beyond
    // the second are not read.
    const float* rechts = l.kanaele() > 1 ? l.kanal (1) : links;
    std::vector<double> quadrat (static_cast<std::size_t> (n));
    double summe = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = (static_cast<double> (links[i]) + static_cast<double> (rechts[i])) / 2.0;
        quadrat[static_cast<std::size_t> (i)] = x * x;
        summe += x * x;
    }
    if (20.0 * std::log10 (std::sqrt (summe / n) + 1e-20) < -70.0)
        return -1.0;

    const int msProben = alsInt (0.001 * rate);
    const int d = std::max (msProben, 1);
    // Shifts the window so that it sits around t instead of ending there: with 48 samples mitte is
    // 23 and the window covers t - 24 to t + 23. At the edges fewer samples are summed but still
    // divided by d, so those levels read lower.
    const int mitte = msProben < 2 ? 0 : (msProben - 1) / 2;
    std::vector<double> pegel;
    pegel.reserve (static_cast<std::size_t> (n / d + 1));
    for (int t = 0; t < n; t += d)
    {
        double s = 0.0;
        for (int i = std::max (mitte + t - d + 1, 0); i < std::min (mitte + t + 1, n); ++i)
            s += quadrat[static_cast<std::size_t> (i)];
        pegel.push_back (10.0 * std::log10 (std::max (s / d, 0.0) + 1e-20));
    }

    const double h = *std::max_element (pegel.begin(), pegel.end());
    int erster40 = -1, zahl40 = 0, erster3 = -1;
    for (int i = 0; i < static_cast<int> (pegel.size()); ++i)
    {
        const double p = pegel[static_cast<std::size_t> (i)];
        if (p > h - 40.0)
        {
            if (erster40 < 0)
                erster40 = i;
            ++zahl40;
        }
        if (erster3 < 0 && p > h - 3.0)
            erster3 = i;
    }
    // At least 1000 steps of about 1 ms have to lie within 40 dB of the maximum; a shorter sound
    // has no slow rise worth measuring. The steps need not be adjacent.
    if (zahl40 < 1000 || erster40 < 0 || erster3 < 0)
        return -1.0;
    // Steps from the first level within 40 dB of the maximum to the first within 3 dB: 12 and 95
    // give 83. A step is one millisecond cut to whole samples, so at 44100 Hz it is 44 samples,
    // slightly less than 1 ms.
    return static_cast<double> (erster3 - erster40);
}

double obenAnteil (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz)
{
    return obenAnteil (Klangsicht (puffer), rate, grundtonHz);
}

double obenAnteil (const Klangsicht& l, double rate, double grundtonHz)
{
    rate = gueltigeRate (rate);
    if (l.proben() < 1024 || l.kanaele() < 1 || ! (grundtonHz >= 20.0) || rate < 8000.0)
        return -1.0;
    // The cutoff is an octave above the root, held under half the rate. The rate check above also
    // keeps the limits in order: at 8000 Hz the upper one is 3600.
    const double fc = std::clamp (2.0 * grundtonHz, 40.0, 0.45 * rate);

    double ein = 0.0, aus = 0.0;
    for (int k = 0; k < l.kanaele(); ++k)
    {
        // Every channel starts with fresh sections at rest, so no filter state leaks from one
        // channel into the next. Two equal sections in a row double the slope to 24 dB per octave.
        auto erste = hochpass (fc, rate), zweite = erste;
        const float* d = l.kanal (k);
        for (int i = 0; i < l.proben(); ++i)
        {
            const auto x = static_cast<double> (d[i]);
            const double y = zweite.schritt (erste.schritt (x));
            ein += x * x;
            aus += y * y;
        }
    }
    if (ein < 1e-18)
        return -1.0;
    // The square root turns the energy ratio into an amplitude ratio: a quarter of the energy
    // above the cutoff gives 0.5.
    const double anteil = std::sqrt (aus / ein);
    return std::isfinite (anteil) ? anteil : -1.0;
}

double senke (const juce::AudioBuffer<float>& puffer, double rate, double tiefeDb, double fensterUnterSpitzeDb)
{
    return senke (Klangsicht (puffer), rate, tiefeDb, fensterUnterSpitzeDb);
}

double senke (const Klangsicht& l, double rate, double tiefeDb, double fensterUnterSpitzeDb)
{
    rate = gueltigeRate (rate);
    if (l.proben() < 2048 || l.kanaele() < 1 || rate < 1000.0)
        return 0.0;
    const int w = std::max (alsInt (0.01 * rate), 1);
    std::vector<double> pegel;
    for (int start = 0; start + w <= l.proben(); start += w)
    {
        double summe = 0.0;
        long gezaehlt = 0;
        for (int k = 0; k < l.kanaele(); ++k)
        {
            const float* d = l.kanal (k) + start;
            for (int i = 0; i < w; ++i)
                summe += static_cast<double> (d[i]) * static_cast<double> (d[i]);
            gezaehlt += w;
        }
        pegel.push_back (gezaehlt > 0 ? 10.0 * std::log10 (summe / static_cast<double> (gezaehlt) + 1e-14) : -140.0);
    }
    const int fenster = static_cast<int> (pegel.size());
    if (fenster < 20)
        return 0.0;

    const auto L = [&pegel] (int i) { return pegel[static_cast<std::size_t> (i)]; };
    // The first of equally loud windows is taken as the main peak. It needs windows before it,
    // since the earlier hump is searched from window 1 on.
    const int spitzeBei = static_cast<int> (std::max_element (pegel.begin(), pegel.end()) - pegel.begin());
    if (spitzeBei <= 1)
        return 0.0;
    const double oben = L (spitzeBei);
    const double schwelle = oben - fensterUnterSpitzeDb;

    int h = -1;
    // Finds the loudest window before the main peak that is still above the threshold, the
    // earliest one on a tie.
    for (int i = 1; i < spitzeBei; ++i)
        if (L (i) > schwelle && (h < 0 || L (i) > L (h)))
            h = i;
    // At least two windows must lie between hump and peak: with the peak at 10 the hump may be at
    // 7 at most. In a steady rise the loudest earlier window is the direct neighbour of the peak,
    // so this ends with 0.
    if (! (h > 0 && h < spitzeBei - 2))
        return 0.0;

    double tal = L (h + 1);
    for (int i = h + 2; i < spitzeBei; ++i)
        tal = std::min (tal, L (i));
    if (! (L (h) - tal >= tiefeDb) || ! (oben - tal >= tiefeDb))
        return 0.0;
    // Windows last 10 ms, so a hump at window 4 and a peak at 16 give 120 ms from one to the
    // other.
    return (spitzeBei - h) * 10.0;
}

double anschlagUeberhang (const juce::AudioBuffer<float>& puffer, double rate)
{
    const Klangsicht l (puffer);
    rate = gueltigeRate (rate);
    if (l.proben() < 64 || l.kanaele() < 1 || rate < 1000.0)
        return 0.0;
    // The body of the sound is 0.1 s to 0.4 s, samples 4800 to 19199 at 48000 Hz, cut at the end
    // of the sound. At least 64 samples must remain, or the result is 0.
    const int b = std::min (alsInt (0.1 * rate), l.proben());
    const int e = std::min (alsInt (0.4 * rate), l.proben());
    if (e - b <= 63)
        return 0.0;
    const int anschlag = std::min (alsInt (0.04 * rate), l.proben());

    float spitze = 0.0f;
    double summe = 0.0;
    for (int k = 0; k < l.kanaele(); ++k)
    {
        const float* d = l.kanal (k);
        for (int i = 0; i < anschlag; ++i)
            spitze = std::max (spitze, std::abs (d[i]));
        for (int i = b; i < e; ++i)
            summe += static_cast<double> (d[i]) * static_cast<double> (d[i]);
    }
    // The peak is the highest of any channel in the first 40 ms, while this level averages the
    // body over all channels. A peak of 0.8 over 0.1 gives 18 dB; a softer start than body gives a
    // negative value.
    const double rms = std::sqrt (summe / (static_cast<double> (e - b) * l.kanaele()));
    if (rms < 1e-6 || spitze < 1e-6f)
        return 0.0;
    return 20.0 * std::log10 (static_cast<double> (spitze) / rms);
}
} // namespace kvo::rek::mess

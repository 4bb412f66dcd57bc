// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopiePuffer.h"

#include "Kern/Ebenen/Huellen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <emmintrin.h>

namespace kvo::rek
{
namespace
{
// Measures audio buffers (peak, RMS, mean, onset position) and applies simple whole-buffer
// operations: level matching, DC removal, mixing and resizing. The peak from spitzenwert comes
// first in much of this: it sets the activity threshold of effektivAktiv and the thresholds of
// findeAnschlag, and it lets angleichen leave near-silent buffers alone. angleichen then turns the
// active RMS into a gain. The measuring functions only read the buffer, and no state is kept
// between calls. JUCE's cleared flag serves as a shortcut for silence in several places.
bool leer (const juce::AudioBuffer<float>& puffer) noexcept
{
    return puffer.getNumChannels() < 1 || puffer.getNumSamples() < 1;
}
} // namespace

double dezibelMitBoden (double x, double boden) noexcept
{
    // The negated test also catches NaN, which x <= 0.0 would let through to the logarithm.
    if (! (x > 0.0))
        return boden;
    // With boden at -60, x = 0.5 gives about -6.02 dB, while x = 0.0001 would give -80 dB and
    // returns -60.
    const double db = 20.0 * std::log10 (x);
    return db > boden ? db : boden;
}

namespace mess
{
    float spitzenwert (const juce::AudioBuffer<float>& puffer) noexcept
    {
        if (puffer.hasBeenCleared())
            return 0.0f;
        // Four running maxima: a maximum is exact, so the order does not matter. maxps (a, m)
        // keeps m when a is NaN, as std::max (m, a) does.
        const __m128 ohneVorzeichen = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        // The four lanes run on across all channels and are folded together only at the end. With
        // 10 samples per channel, 8 go through the lanes and the last 2 through the scalar maximum
        // m.
        __m128 m4 = _mm_setzero_ps();
        float m = 0.0f;
        const int n = puffer.getNumSamples();
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            const float* d = puffer.getReadPointer (k);
            int i = 0;
            for (; i + 4 <= n; i += 4)
                m4 = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (d + i), ohneVorzeichen), m4);
            for (; i < n; ++i)
                m = std::max (m, std::abs (d[i]));
        }
        alignas (16) float teile[4];
        _mm_store_ps (teile, m4);
        for (const float t : teile)
            m = std::max (m, t);
        return m;
    }

    // RMS over only those samples within 60 dB of the peak, so pauses and quiet tails do not pull
    // the value down. zahl counts samples of all channels, not frames, and is 0 whenever the
    // buffer is too quiet to measure.
    double effektivAktiv (const juce::AudioBuffer<float>& puffer, std::int64_t& zahl) noexcept
    {
        zahl = 0;
        if (leer (puffer))
            return 0.0;
        const float peak = mess::spitzenwert (puffer);
        if (! (peak >= 1e-6f))
            return 0.0;
        const float schwelle = 0.001f * peak;
        double summe = 0.0;
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            const float* d = puffer.getReadPointer (k);
            for (int i = 0; i < puffer.getNumSamples(); ++i)
                if (std::abs (d[i]) >= schwelle)
                {
                    summe += static_cast<double> (d[i]) * d[i];
                    ++zahl;
                }
        }
        return zahl > 0 ? std::sqrt (summe / static_cast<double> (zahl)) : 0.0;
    }

    // Unlike effektivAktiv this divides by every sample of every channel, so silence lowers the
    // result.
    double effektivwert (const juce::AudioBuffer<float>& puffer) noexcept
    {
        if (leer (puffer) || puffer.hasBeenCleared())
            return 0.0;
        double summe = 0.0;
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            const float* d = puffer.getReadPointer (k);
            for (int i = 0; i < puffer.getNumSamples(); ++i)
                summe += static_cast<double> (d[i]) * d[i];
        }
        return std::sqrt (summe / (static_cast<double> (puffer.getNumChannels()) * puffer.getNumSamples()));
    }

    double gleichanteil (const juce::AudioBuffer<float>& puffer) noexcept
    {
        if (leer (puffer) || puffer.hasBeenCleared())
            return 0.0;
        double summe = 0.0;
        std::int64_t zahl = 0;
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            const float* d = puffer.getReadPointer (k);
            // A NaN or infinite sample is left out of both the sum and the count, so one bad value
            // cannot spoil the mean.
            for (int i = 0; i < puffer.getNumSamples(); ++i)
                if (std::isfinite (d[i]))
                {
                    summe += d[i];
                    ++zahl;
                }
        }
        return zahl > 0 ? summe / static_cast<double> (zahl) : 0.0;
    }

    // Finds two positions: the first sample at a tenth of the peak, and the onset, searched first
    // in blocks of about 1 ms and then to the sample. The first block that passes all level tests
    // wins, even if a louder one follows later.
    AnschlagFund findeAnschlag (const juce::AudioBuffer<float>& puffer, double rate) noexcept
    {
        AnschlagFund fund;
        if (leer (puffer))
            return fund;
        const float peak = mess::spitzenwert (puffer);
        if (! (peak > 1e-7f))
            return fund;

        const int n = puffer.getNumSamples();
        const int kanaele = puffer.getNumChannels();
        const float zehntel = 0.1f * peak;
        // Samples form the outer loop, so the earliest hit on any channel counts. The loop
        // condition relies on zehntelIndex starting out negative.
        for (int i = 0; i < n && fund.zehntelIndex < 0; ++i)
            for (int k = 0; k < kanaele; ++k)
                if (std::abs (puffer.getSample (k, i)) >= zehntel)
                {
                    fund.zehntelIndex = i;
                    break;
                }

        // At 44100 Hz this gives 44 samples. The lower bound of 1 keeps the division below valid
        // for tiny or NaN rates.
        const int w = std::max (1, wz::samplesAus (0.001, rate));
        const int bloecke = n / w;
        std::vector<float> pegel (static_cast<std::size_t> (bloecke));
        float hoechster = -200.0f;
        for (int b = 0; b < bloecke; ++b)
        {
            double summe = 0.0;
            for (int k = 0; k < kanaele; ++k)
            {
                const float* d = puffer.getReadPointer (k, b * w);
                for (int i = 0; i < w; ++i)
                    summe += static_cast<double> (d[i]) * d[i];
            }
            // The added 1e-20 keeps the logarithm finite and puts digital silence at -200 dB, the
            // same value hoechster starts from.
            pegel[static_cast<std::size_t> (b)] =
                static_cast<float> (10.0 * std::log10 (summe / (static_cast<double> (w) * kanaele) + 1e-20));
            hoechster = std::max (hoechster, pegel[static_cast<std::size_t> (b)]);
        }
        const auto L = [&pegel] (int b) { return pegel[static_cast<std::size_t> (b)]; };

        for (int j = 1; j < bloecke; ++j)
        {
            // Blocks more than 30 dB below the loudest one cannot be the onset, which keeps faint
            // noise before the sound from matching.
            if (L (j) < hoechster - 30.0f)
                continue;
            float boden = L (j - 1);
            int bodenBlock = j - 1;
            for (int b = j - 2; b >= std::max (j - 10, 0); --b)
                if (L (b) < boden) // the later block wins on equal levels
                {
                    boden = L (b);
                    bodenBlock = b;
                }
            // With fewer than 10 blocks of history, silence is assumed before the buffer. This
            // lets a sound that starts at sample 0 be found: j = 1 passes the rise test, and the
            // fine search starts at block 0.
            if (j < 10)
            {
                boden = std::min (boden, -200.0f);
                bodenBlock = 0;
            }
            if (L (j) - boden < 15.0f)
                continue;
            // Looks at up to 49 further blocks. If the level still climbs by more than 12 dB
            // there, block j is only a precursor and the search moves on.
            float danach = L (j);
            for (int b = j + 1; b < std::min (j + 50, bloecke); ++b)
                danach = std::max (danach, L (b));
            if (danach - L (j) > 12.0f)
                continue;

            // Limits the floor to 90 dB below the loudest block. With hoechster at -10 and boden
            // at -200, F becomes -100.
            const float F = std::max (boden, hoechster - 90.0f);
            int t = bodenBlock;
            // Moves the start of the fine search to the last block of the quiet run before j, so
            // an earlier small click is less likely to be taken for the onset.
            if (L (t) <= F + 6.0f)
                while (t + 1 < j && L (t + 1) <= F + 6.0f)
                    ++t;

            // The sample threshold lies about 6 dB above the floor, but never lower than 80 dB
            // under the peak. For F = -100 and peak = 0.5 the candidates are 0.00002 and 0.00005,
            // so the latter applies.
            const float a = std::max (peak * 1e-4f, 2.0f * std::pow (10.0f, F / 20.0f));
            const int bis = std::min ((j + 1) * w, n);
            // Fallback if no sample exceeds the threshold: the last sample of block j.
            fund.anschlagIndex = bis - 1;
            for (int i = t * w; i < bis; ++i)
            {
                bool drueber = false;
                for (int k = 0; k < kanaele && ! drueber; ++k)
                    drueber = std::abs (puffer.getSample (k, i)) > a;
                if (drueber)
                {
                    fund.anschlagIndex = i;
                    break;
                }
            }
            fund.sprungDb = L (j) - F;
            return fund;
        }
        // No block qualified, so only zehntelIndex may have been set; the other fields keep their
        // defaults.
        return fund;
    }
} // namespace mess

namespace wz
{
    int samplesAus (double sekunden, double rate) noexcept
    {
        const double v = sekunden * rate;
        if (std::isnan (v))
            return 0;
        // Clamping before rounding keeps the result inside the range of int, also for infinite
        // input. Negative times stay negative.
        constexpr double grenze = 1.0e9;
        return static_cast<int> (std::lround (std::clamp (v, -grenze, grenze)));
    }

    // Scales the buffer so its active RMS reaches zielEffektiv and returns the gain applied; 1
    // also means the buffer was left untouched.
    float angleichen (juce::AudioBuffer<float>& puffer, float zielEffektiv, float groessteVerstaerkung) noexcept
    {
        if (leer (puffer) || ! (mess::spitzenwert (puffer) >= 1e-6f))
            return 1.0f;
        std::int64_t zahl = 0;
        const double aktiv = mess::effektivAktiv (puffer, zahl);
        // The 64 samples are counted over all channels, so 32 active stereo frames are enough.
        if (zahl < 64 || aktiv <= 1e-7)
            return 1.0f;
        double g = static_cast<double> (zielEffektiv) / aktiv;
        if (! std::isfinite (g))
            return 1.0f;
        // The gain stays between 0.02 and groessteVerstaerkung, which counts as at least 1. A
        // target of 0.1 at an active RMS of 0.001 asks for 100; with a limit of 8 it gets 8.
        if (g < 0.02)
            g = 0.02;
        else
            g = std::min (std::max (static_cast<double> (groessteVerstaerkung), 1.0), g);
        const auto gain = static_cast<float> (g);
        puffer.applyGain (gain);
        return gain;
    }

    void gleichanteilHochpass (juce::AudioBuffer<float>& puffer, float eckHz, double rate) noexcept
    {
        if (leer (puffer) || puffer.hasBeenCleared() || ! (rate > 0.0))
            return;
        const float f = std::isnan (eckHz) ? 0.1f : std::clamp (eckHz, 0.1f, 100.0f);
        // Pole of the one-pole high-pass; 20 Hz at 48000 Hz gives about 0.9974. The closer it is
        // to 1, the slower a constant offset decays.
        const float R = std::exp (-6.2831855f * f / static_cast<float> (rate));
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            float* d = puffer.getWritePointer (k);
            // Each channel starts from zero state, so its first sample passes unchanged.
            float xVor = 0.0f, yVor = 0.0f;
            for (int i = 0; i < puffer.getNumSamples(); ++i)
            {
                const float x = d[i];
                const float y = x - xVor + R * yVor;
                xVor = x;
                yVor = y;
                d[i] = y;
            }
        }
    }

    void mischeHinein (juce::AudioBuffer<float>& ziel, const juce::AudioBuffer<float>& quelle) noexcept
    {
        const int n = std::min (ziel.getNumSamples(), quelle.getNumSamples());
        if (n <= 0 || quelle.getNumChannels() < 1 || quelle.hasBeenCleared())
            return;
        // Read once before the loop, because the first copyFrom drops the flag and later channels
        // would then take the other branch.
        const bool ueberschreiben = ziel.hasBeenCleared();
        for (int c = 0; c < ziel.getNumChannels(); ++c)
        {
            // A mono source feeds every target channel; surplus source channels are ignored.
            const int q = std::min (c, quelle.getNumChannels() - 1);
            if (ueberschreiben)
                ziel.copyFrom (c, 0, quelle, q, 0, n);
            else
                ziel.addFrom (c, 0, quelle, q, 0, n);
        }
    }

    // Cuts or zero-pads the buffer to laenge. The storage is replaced unless the length already
    // matches, so channel pointers fetched earlier must not be used afterwards.
    void aufLaenge (juce::AudioBuffer<float>& puffer, int laenge, int blende)
    {
        laenge = std::max (laenge, 0);
        const int n = puffer.getNumSamples();
        if (n == laenge)
            return;
        juce::AudioBuffer<float> neu (puffer.getNumChannels(), laenge);
        neu.clear();
        if (! puffer.hasBeenCleared())
            for (int k = 0; k < puffer.getNumChannels(); ++k)
                neu.copyFrom (k, 0, puffer, k, 0, std::min (n, laenge));
        if (n > laenge)
        {
            // Only a cut needs a ramp, and it covers at most half of the result: laenge 10 with
            // blende 64 gives f = 5, starting at sample 5.
            const int f = std::min (blende, laenge / 2);
            if (f > 0)
                rampe (neu, laenge - f, f, false);
        }
        puffer = std::move (neu);
    }
} // namespace wz
} // namespace kvo::rek

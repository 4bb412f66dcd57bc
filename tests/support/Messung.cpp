// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Messung.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace testhilfe
{
namespace
{
// Reduces audio buffers to single figures or a yes/no that tests can assert on. Level, peak and
// finiteness all pass a small lambda to one shared sample walk, in which a negative channel means
// every channel and a negative count means up to the end. The pitch search works on a raw pointer,
// and its buffer overload only cuts out the stretch.
template <typename F>
void jedesSample (const juce::AudioBuffer<float>& b, int kanal, int start, int anzahl, F&& f)
{
    // With 100 samples, start 90 and anzahl 20, ende is 100 and ten samples are visited.
    const int ende = anzahl < 0 ? b.getNumSamples() : juce::jmin (b.getNumSamples(), start + anzahl);
    const int k0 = kanal < 0 ? 0 : kanal;
    const int k1 = kanal < 0 ? b.getNumChannels() : kanal + 1;
    for (int k = k0; k < k1; ++k)
        for (int i = start; i < ende; ++i)
            f (b.getSample (k, i));
}
} // namespace

float rms (const juce::AudioBuffer<float>& b, int kanal, int start, int anzahl)
{
    double summe = 0.0;
    long n = 0;
    jedesSample (b, kanal, start, anzahl, [&] (float x) { summe += double (x) * x; ++n; });
    // All visited channels share one mean; an empty range gives 0.
    return n > 0 ? static_cast<float> (std::sqrt (summe / double (n))) : 0.0f;
}

float spitze (const juce::AudioBuffer<float>& b, int kanal, int start, int anzahl)
{
    float m = 0.0f;
    // A NaN leaves the peak as it was, while an infinity becomes the peak.
    jedesSample (b, kanal, start, anzahl, [&] (float x) { m = std::isnan (x) ? m : juce::jmax (m, std::abs (x)); });
    return m;
}

bool alleEndlich (const juce::AudioBuffer<float>& b)
{
    bool ok = true;
    jedesSample (b, -1, 0, -1, [&] (float x) { ok = ok && std::isfinite (x); });
    return ok;
}

bool bitgleich (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Comparing bytes makes 0.0 and -0.0 differ.
    for (int k = 0; k < a.getNumChannels(); ++k)
        if (std::memcmp (a.getReadPointer (k), b.getReadPointer (k), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

float groessterSprung (const juce::AudioBuffer<float>& b, int kanal, int start, int anzahl)
{
    const int ende = anzahl < 0 ? b.getNumSamples() : juce::jmin (b.getNumSamples(), start + anzahl);
    float m = 0.0f;
    // A start above 0 also counts the step from the sample just before the range.
    for (int i = juce::jmax (1, start); i < ende; ++i)
        m = juce::jmax (m, std::abs (b.getSample (kanal, i) - b.getSample (kanal, i - 1)));
    return m;
}

double tonhoehe (const float* x, int n, double rate, double minHz, double maxHz)
{
    // At 48000 Hz with the default limits the lags run from 12 to 1201, if n is at least 2402.
    const int minLag = juce::jmax (2, static_cast<int> (rate / maxHz));
    const int maxLag = juce::jmin (n / 2, static_cast<int> (rate / minHz) + 1);
    if (maxLag <= minLag + 2)
        return 0.0;
    // The same window for every lag keeps x[i + tau] within n.
    const int fenster = n - maxLag;

    // Cumulative-mean-normalised difference (YIN).
    std::vector<double> d (static_cast<size_t> (maxLag + 1), 0.0);
    double laufend = 0.0;
    d[0] = 1.0;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        double s = 0.0;
        for (int i = 0; i < fenster; ++i)
        {
            const double diff = double (x[i]) - x[i + tau];
            s += diff * diff;
        }
        laufend += s;
        // Divides by the mean difference over lags 1 to tau. Silence stays at 1.0, so no lag
        // qualifies.
        d[static_cast<size_t> (tau)] = laufend > 0.0 ? s * tau / laufend : 1.0;
    }

    int best = -1;
    // The first dip wins, since multiples of the period dip too; the inner loop walks to its
    // bottom.
    for (int tau = minLag; tau < maxLag; ++tau)
        if (d[static_cast<size_t> (tau)] < 0.15)
        {
            while (tau + 1 < maxLag && d[static_cast<size_t> (tau + 1)] < d[static_cast<size_t> (tau)])
                ++tau;
            best = tau;
            break;
        }
    if (best < 0)
        return 0.0;

    const double a = d[static_cast<size_t> (best - 1)], b = d[static_cast<size_t> (best)], c = d[static_cast<size_t> (best + 1)];
    const double nenner = a - 2.0 * b + c;
    // For a = 0.3, b = 0.1, c = 0.2 the shift is 0.17 towards c, the lower neighbour.
    const double verschiebung = nenner != 0.0 ? 0.5 * (a - c) / nenner : 0.0;
    return rate / (best + verschiebung);
}

double tonhoehe (const juce::AudioBuffer<float>& b, double rate, int kanal, int start, int anzahl)
{
    const int n = anzahl < 0 ? b.getNumSamples() - start : juce::jmin (anzahl, b.getNumSamples() - start);
    return n > 0 ? tonhoehe (b.getReadPointer (kanal) + start, n, rate) : 0.0;
}

double pegelDb (const juce::AudioBuffer<float>& ein, const juce::AudioBuffer<float>& aus, int einschwingen)
{
    const float e = rms (ein, 0, einschwingen);
    const float a = rms (aus, 0, einschwingen);
    // The floor avoids log10 of 0 and division by 0; two silent buffers give 0 dB.
    return 20.0 * std::log10 (juce::jmax (1.0e-12, double (a)) / juce::jmax (1.0e-12, double (e)));
}
} // namespace testhilfe

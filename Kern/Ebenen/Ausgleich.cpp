// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Ausgleich.h"

#include "Kern/Ebenen/KopiePuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvo::rek::wz
{
namespace
{
// Evens out levels in finished buffers, over time with trage and between left and right with
// balanciere, and runs a fixed second-order filter with iirJeKanal. Both level functions measure
// the mixed buffer alone, derive gains from it and then multiply the buffer and its stems by the
// same gains; nothing is measured on a stem. Silent or too short input is turned away before any
// division by a level or a length. No state is kept between calls.
double kanalEffektiv (const juce::AudioBuffer<float>& puffer, int kanal) noexcept
{
    const float* d = puffer.getReadPointer (kanal);
    double summe = 0.0;
    for (int i = 0; i < puffer.getNumSamples(); ++i)
        summe += static_cast<double> (d[i]) * d[i];
    return std::sqrt (summe / puffer.getNumSamples());
}

bool hatSamples (const juce::AudioBuffer<float>& puffer) noexcept
{
    return puffer.getNumChannels() > 0 && puffer.getNumSamples() > 0 && ! puffer.hasBeenCleared();
}
} // namespace

TragenErgebnis trage (juce::AudioBuffer<float>& puffer, double rate, double fensterMs, double staerke,
                      double maxDb, double bodenDb, std::span<juce::AudioBuffer<float>> stems) noexcept
{
    const int h = std::max (64, samplesAus (fensterMs * 0.001, rate));
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    // The negated comparison also turns away a NaN strength, which would otherwise reach the
    // exponent.
    if (n < 3 * h || kanaele < 1 || ! (staerke > 0.0001) || puffer.hasBeenCleared())
        return {};

    const float peak = mess::spitzenwert (puffer);
    if (! (peak >= 1e-7f))
        return {};

    // Samples after the last whole window are not measured: 15000 samples with h = 4800 give 3
    // windows and 600 left over, which take the gain of the last window.
    const int fenster = n / h;
    std::vector<double> r (static_cast<std::size_t> (fenster));
    double top = 0.0;
    for (int w = 0; w < fenster; ++w)
    {
        double summe = 0.0;
        for (int k = 0; k < kanaele; ++k)
        {
            const float* d = puffer.getReadPointer (k, w * h);
            for (int i = 0; i < h; ++i)
                summe += static_cast<double> (d[i]) * d[i];
        }
        // One level over all channels together, so every channel gets the same gain and the stereo
        // balance stays as it was.
        r[static_cast<std::size_t> (w)] = std::sqrt (summe / (static_cast<double> (kanaele) * h));
        top = std::max (top, r[static_cast<std::size_t> (w)]);
    }
    if (top < 1e-7)
        return {};

    // A floor of -40 dB means 1 % of the peak; -100 dB or less switches the floor off.
    const double bodenPegel = bodenDb <= -100.0 ? 0.0 : peak * std::pow (10.0, bodenDb / 20.0);
    const double deckel = std::pow (10.0, std::max (maxDb, 0.0) / 20.0);
    const double exponent = std::clamp (staerke, 0.0, 1.0);
    std::vector<double> g (static_cast<std::size_t> (fenster), 1.0);
    TragenErgebnis ergebnis;
    for (std::size_t w = 0; w < g.size(); ++w)
    {
        // With top 0.4, a window at 0.1 and exponent 0.5 the gain is 4 ^ 0.5 = 2, about 6 dB; a
        // maxDb of 3 would hold it to 1.41.
        if (r[w] > bodenPegel && r[w] > 1e-9 && top / r[w] > 1.0)
            g[w] = std::min (deckel, std::pow (top / r[w], exponent));
        if (g[w] > 1.0001)
        {
            ++ergebnis.angehoben;
            ergebnis.groessteDb = std::max (ergebnis.groessteDb, dezibelMitBoden (g[w], -100.0));
        }
    }
    if (ergebnis.angehoben == 0)
        return ergebnis;

    // The gain of a sample depends only on its place: worked out once for every buffer and channel.
    int laenge = n;
    // The curve must reach to the end of the longest stem, since anwenden indexes it by sample
    // without a check.
    for (const auto& stem : stems)
        if (hatSamples (stem))
            laenge = std::max (laenge, stem.getNumSamples());
    std::vector<double> kurve (static_cast<std::size_t> (laenge));
    for (int j = 0; j < laenge; ++j)
    {
        // Counted in windows from the centre of the first: j = h / 2 gives 0 and plain g[0], j = h
        // gives 0.5 and the mean of g[0] and g[1]. Before the first and after the last centre both
        // clamped indices meet, so the gain stays constant.
        const double c = static_cast<double> (j) / h - 0.5;
        const double unten = std::floor (c);
        const auto kk = static_cast<int> (unten);
        const double a = g[static_cast<std::size_t> (std::clamp (kk, 0, fenster - 1))];
        const double z = g[static_cast<std::size_t> (std::clamp (kk + 1, 0, fenster - 1))];
        kurve[static_cast<std::size_t> (j)] = a + (z - a) * (c - unten);
    }
    const auto anwenden = [&kurve] (juce::AudioBuffer<float>& b) {
        for (int k = 0; k < b.getNumChannels(); ++k)
        {
            float* d = b.getWritePointer (k);
            for (int j = 0; j < b.getNumSamples(); ++j)
                d[j] = static_cast<float> (d[j] * kurve[static_cast<std::size_t> (j)]);
        }
    };
    anwenden (puffer);
    for (auto& stem : stems)
        if (hatSamples (stem))
            anwenden (stem);
    return ergebnis;
}

double balanciere (juce::AudioBuffer<float>& puffer, double toleranzDb, double maxDb,
                   std::span<juce::AudioBuffer<float>> stems) noexcept
{
    if (puffer.getNumChannels() < 2 || puffer.getNumSamples() < 64 || puffer.hasBeenCleared())
        return 0.0;
    const double links = kanalEffektiv (puffer, 0);
    const double rechts = kanalEffektiv (puffer, 1);
    if (! (links >= 1e-9) || ! (rechts >= 1e-9))
        return 0.0;
    const double d = 20.0 * std::log10 (rechts / links);
    // A negative tolerance counts as none, in both places.
    const double toleranz = std::isnan (toleranzDb) ? 0.0 : std::max (toleranzDb, 0.0);
    if (! std::isfinite (d) || toleranz >= std::abs (d))
        return 0.0;
    const double grenze = std::isnan (maxDb) ? 0.0 : std::max (maxDb, 0.0);
    // Only the part beyond the tolerance is corrected: 5 dB with tolerance 1 and limit 3 gives min
    // (4, 3) = 3 dB, with the sign of d.
    const double e = std::copysign (std::min (std::abs (d) - toleranz, grenze), d);
    if (e == 0.0)
        return 0.0;

    // Dividing by 40 instead of 20 gives each side half: e = 3 raises the left by 1.5 dB (1.189)
    // and lowers the right by as much (0.841).
    const auto linksGain = static_cast<float> (std::pow (10.0, e / 40.0));
    const auto rechtsGain = static_cast<float> (std::pow (10.0, -e / 40.0));
    const auto anwenden = [=] (juce::AudioBuffer<float>& b) {
        b.applyGain (0, 0, b.getNumSamples(), linksGain);
        b.applyGain (1, 0, b.getNumSamples(), rechtsGain);
    };
    anwenden (puffer);
    for (auto& stem : stems)
        if (stem.getNumChannels() >= 2 && hatSamples (stem))
            anwenden (stem);
    return e;
}

void iirJeKanal (double b0, double b1, double b2, double a1, double a2, juce::AudioBuffer<float>& puffer) noexcept
{
    if (puffer.getNumSamples() < 1 || puffer.hasBeenCleared())
        return;
    const juce::IIRCoefficients koeffizienten (b0, b1, b2, 1.0, a1, a2);
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        // A new filter per channel, so that the state of one channel does not ring into the next.
        juce::IIRFilter filter;
        filter.setCoefficients (koeffizienten);
        filter.processSamples (puffer.getWritePointer (k), puffer.getNumSamples());
    }
}
} // namespace kvo::rek::wz

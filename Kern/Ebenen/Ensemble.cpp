// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Ensemble.h"

#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Effekte/Zustandsfilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvo::rek::wz
{
namespace
{
    // Two effects that change a buffer in place: ensemble adds swaying delayed voices, wah moves a
    // filter corner through the sound. Both leave the buffer untouched when brauchbar refuses it,
    // and both clear non-finite samples first, since one of them would spread through
    // interpolation or filter state. The effect is computed in a separate buffer and blended in at
    // the end with the mix capped at 1. wahEckHz supplies the corner for each block of wah.
    constexpr int kleinstePuffer = 64;
    constexpr double zweiPi = 2.0 * juce::MathConstants<double>::pi;

    // A NaN mix fails its comparison and counts as off. The rate has to be positive and finite
    // because both effects divide by it.
    bool brauchbar (const juce::AudioBuffer<float>& puffer, float mix, double rate) noexcept
    {
        return puffer.getNumSamples() >= kleinstePuffer && puffer.getNumChannels() >= 1 && mix >= 0.001f
               && rate > 0.0 && std::isfinite (rate);
    }
} // namespace

void ensemble (juce::AudioBuffer<float>& puffer, int stimmen, float ms, float tiefeMs, float hz, float mix,
               float tiefpassHz, double rate)
{
    if (! brauchbar (puffer, mix, rate))
        return;
    nichtEndlicheNullen (puffer);
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    const float anteil = std::min (mix, 1.0f);
    const int v = std::clamp (stimmen, 1, 4);

    // All voices read this mono mean, so the stereo image of the chorus comes from the delays
    // alone.
    std::vector<float> mono (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        float summe = 0.0f;
        for (int k = 0; k < kanaele; ++k)
            summe += puffer.getSample (k, i);
        mono[static_cast<std::size_t> (i)] = kanaele == 1 ? summe : summe / static_cast<float> (kanaele);
    }

    juce::AudioBuffer<float> chor (2, n);
    chor.clear();
    float* links = chor.getWritePointer (0);
    float* rechts = chor.getWritePointer (1);
    const double mitte = static_cast<double> (ms);
    const double tiefe = static_cast<double> (tiefeMs);
    const double letzter = static_cast<double> (n - 1);
    // Linear interpolation between neighbours: r = 10.25 takes 0.75 of sample 10 and 0.25 of
    // sample 11. Dividing by the voice count keeps the sum of the voices from growing with it.
    const auto lies = [&] (double r) {
        // NaN and anything outside the buffer read its nearest end.
        r = r > 0.0 ? std::min (r, letzter) : 0.0;
        const int i0 = static_cast<int> (std::floor (r));
        const double frac = r - i0;
        const int i1 = std::min (i0 + 1, n - 1);
        return (mono[static_cast<std::size_t> (i0)] * (1.0 - frac) + mono[static_cast<std::size_t> (i1)] * frac) / v;
    };
    for (int j = 0; j < v; ++j)
    {
        // Spreads the voices evenly over one cycle: four voices start at 0, 90, 180 and 270
        // degrees.
        const double versatz = zweiPi * j / v;
        for (int l = 0; l < n; ++l)
        {
            const double welle = std::sin (zweiPi * hz * l / rate + versatz) * tiefe;
            // The sway has opposite signs left and right. With ms 20, a momentary welle of 5 and
            // 48000 Hz, the left side reads 25 ms (1200 samples) back and the right 15 ms (720
            // samples).
            links[l] += static_cast<float> (lies (l - (welle + mitte) / 1000.0 * rate));
            rechts[l] += static_cast<float> (lies (l - (mitte - welle) / 1000.0 * rate));
        }
    }

    // The filter has to come before the measurement, so that the gain also makes up for the level
    // it removes. The threshold avoids dividing by the level of a silent chorus.
    bandGrenze (chor, 0.0, tiefpassHz, rate);
    const double chorPegel = mess::effektivwert (chor);
    if (chorPegel > 1e-9)
        chor.applyGain (static_cast<float> (mess::effektivwert (puffer) / chorPegel));

    // The dry part falls half as fast as the chorus rises: mix 0.4 gives 0.8 dry plus 0.4 chorus,
    // and mix 1 still keeps 0.5 dry.
    const float trocken = 1.0f - anteil * 0.5f;
    for (int k = 0; k < kanaele; ++k)
    {
        // A mono buffer receives the left chorus; channels past the second receive the right one.
        float* d = puffer.getWritePointer (k);
        const float* c = chor.getReadPointer (std::min (k, 1));
        for (int i = 0; i < n; ++i)
            d[i] = trocken * d[i] + anteil * c[i];
    }
}

// The sine starts midway between the two corners, the envelope at vonHz. The envelope rises with
// tauS and, after 35 % of the duration, decays three times as slowly: for 2 s and tauS 0.1 the
// decay begins at 0.7 s with 0.3 s. A bisHz below vonHz sweeps downwards; 400 to 2400 Hz at s =
// 0.5 gives 1400 Hz.
double wahEckHz (bool sinus, float sinusHz, float tauS, float vonHz, float bisHz, double t, double dauerS,
                 double rate) noexcept
{
    const double von = gehalten (vonHz, 40.0, 18000.0);
    const double bis = gehalten (bisHz, 40.0, 18000.0);
    double s = 0.0;
    if (sinus)
        s = std::sin (zweiPi * sinusHz * t) * 0.5 + 0.5;
    else
    {
        const double tau = gehalten (tauS, 0.01, 1e30);
        const double fallTau = gehalten (3.0 * static_cast<double> (tauS), 0.05, 1e30);
        s = (1.0 - std::exp (-t / tau)) * std::exp (-std::max (t - 0.35 * dauerS, 0.0) / fallTau);
    }
    const double fc = std::max (von + (bis - von) * gehalten (s, 0.0, 1.0), 40.0);
    // Stays below half the rate, where the tangent in wah would run towards infinity; 8000 Hz
    // allows at most 3600 Hz.
    return std::min (fc, 0.45 * rate);
}

void wah (juce::AudioBuffer<float>& puffer, bool bandpass, float vonHz, float bisHz, float q, bool sinus,
          float sinusHz, float mix, float tauS, double rate)
{
    if (! brauchbar (puffer, mix, rate))
        return;
    nichtEndlicheNullen (puffer);
    const int n = puffer.getNumSamples();
    const int kanaele = std::min (puffer.getNumChannels(), 2);
    const float anteil = std::min (mix, 1.0f);
    const float k = static_cast<float> (1.0 / gehalten (q, 0.05, 1e30));
    const double dauer = n / rate;
    // The corner is held for 32 samples, which spares a tangent per sample; at 48000 Hz it still
    // moves 1500 times a second.
    constexpr int schritt = 32;

    juce::AudioBuffer<float> gefiltert;
    gefiltert.makeCopyOf (puffer);
    // One filter per channel, kept across blocks: just g and h are replaced, so the running state
    // continues over the block edges.
    kvo::Zustandsfilter filter[2];
    for (auto& f : filter)
    {
        f.modus = bandpass ? 1 : 0;
        f.k = k;
    }
    for (int start = 0; start < n; start += schritt)
    {
        const double fc = wahEckHz (sinus, sinusHz, tauS, vonHz, bisHz, start / rate, dauer, rate);
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * fc / rate));
        // Depends on both k and g, so it must be renewed with each new g; g = 1 and k = 1 give
        // 1/3.
        const float h = 1.0f / (1.0f + k * g + g * g);
        const int ende = std::min (n, start + schritt);
        for (int c = 0; c < kanaele; ++c)
        {
            filter[c].g = g;
            filter[c].h = h;
            float* x = gefiltert.getWritePointer (c);
            for (int i = start; i < ende; ++i)
                x[i] = filter[c].schritt (x[i]);
        }
    }

    // A plain crossfade, so mix 1 leaves just the filtered signal. Channels past the second stay
    // dry.
    for (int c = 0; c < kanaele; ++c)
    {
        float* d = puffer.getWritePointer (c);
        const float* f = gefiltert.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            d[i] = (1.0f - anteil) * d[i] + anteil * f[i];
    }
}
} // namespace kvo::rek::wz

// Preparation of a decoded one-shot for the engine: rate, DC, trim, fades, hiss, peak, overview.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotPlaetze.h"
#include "content/Rauschminderung.h"
#include "Kern/Stimmen/SampleBau.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo
{
namespace
{
// Builds the stereo buffer bereit and its overview from the decoded samples in roh, which stay
// unchanged so that another rate can start from the source again. Each step works on the result of
// the one before, so their order matters. The rate and hiss setting are noted only at the end, and
// a later call with the same values returns early. When no usable sound is found, bereit stays
// empty, which laden reports as an error.
float groessterBetrag (const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        d = std::max (d, b.getMagnitude (c, 0, b.getNumSamples()));
    return d;
}

} // namespace

void OneShotPlaetze::vorbereiten (OneShot& o) const
{
    const double ziel = zielRate;
    const bool mitRausch = rauschMinderung;
    if (o.roh.getNumSamples() > 0 && o.bereit.getNumSamples() > 1 && o.bereitRate == ziel
        && o.bereitMitRauschMinderung == mitRausch && ! o.minima.empty() && ! o.maxima.empty())
        return;

    // Emptied first, so that no early return below leaves a result for an old rate behind.
    o.bereit.setSize (2, 0);
    o.minima.clear();
    o.maxima.clear();
    const int n = o.roh.getNumSamples();
    if (n < 1 || o.roh.getNumChannels() < 1 || ! (ziel > 0.0))
        return;

    // Rate conversion to two channels.
    const double q = o.rate / ziel;
    // q is the number of source samples per output sample. 96000 samples at 96000 Hz going to
    // 48000 Hz give q = 2 and 48000 - 2 = 47998 samples; the two held back also drop off when the
    // rates are equal.
    const double laengeRoh = std::floor ((double) n / q) - 2.0;
    const int l = (int) std::clamp (laengeRoh, 1.0, (double) std::numeric_limits<int>::max() / 4);
    juce::AudioBuffer<float> arbeit (2, l);
    arbeit.clear();
    for (int c = 0; c < 2; ++c)
    {
        const float* quelle = o.roh.getReadPointer (std::min (c, o.roh.getNumChannels() - 1));
        float* ziel_ = arbeit.getWritePointer (c);
        if (std::abs (q - 1.0) >= 1e-12)
        {
            juce::LagrangeInterpolator interpolator;
            interpolator.reset();
            interpolator.process (q, quelle, ziel_, l, n, 0);
        }
        else
        {
            std::copy (quelle, quelle + std::min (n, l), ziel_);
        }
    }

    // DC offset.
    for (int c = 0; c < 2; ++c)
    {
        float* d = arbeit.getWritePointer (c);
        // Must precede the trim: an offset of 0.05 under a peak of 1 would pass the 0.01 threshold
        // and make silence count as sound.
        double summe = 0.0;
        for (int t = 0; t < l; ++t)
            summe += d[t];
        const double mittel = summe / l;
        if (std::abs (mittel) > 1e-7)
            for (int t = 0; t < l; ++t)
                d[t] = (float) (d[t] - mittel);
    }

    const float spitze = groessterBetrag (arbeit);
    if (spitze < 1e-6f)
        return;

    // Trim to where the sound is: starts at -40 dB, ends at -60 dB of the peak.
    const float* links = arbeit.getReadPointer (0);
    const float* rechts = arbeit.getReadPointer (1);
    const auto erreicht = [&] (int t, float schwelle) {
        return std::abs (links[t]) >= schwelle || std::abs (rechts[t]) >= schwelle;
    };
    int j = 0;
    while (j < l && ! erreicht (j, 0.01f * spitze))
        ++j;
    int k = l - 1;
    while (k > j && ! erreicht (k, 0.001f * spitze))
        --k;

    // Keeps up to 128 samples on both sides of the sound. With j = 1000, k = 5000 and a long
    // buffer, s is 872, letzte 5128 and m 4257.
    const int vorlauf = std::min (j, 128);
    const int s = j - vorlauf;
    const int letzte = std::min (k + 128, l - 1);
    int m = std::min (letzte - s + 1, (int) std::floor (ziel * 10.0));
    // Very short sounds are extended to 512 samples, or to what the buffer still holds after s.
    if (m < 512)
        m = std::min (l - s, 512);
    if (m <= 1)
        return;

    o.bereit.setSize (2, m);
    for (int c = 0; c < 2; ++c)
        o.bereit.copyFrom (c, 0, arbeit, c, s, m);

    // Fades: in over the pre-roll (none when the sound starts at sample 0), out to a zero sample.
    const int fadeIn = std::min ({ vorlauf, 128, m / 2 });
    const int fadeAus = std::min (m / 2, 128);
    for (int c = 0; c < 2; ++c)
    {
        float* d = o.bereit.getWritePointer (c);
        for (int t = 0; t < fadeIn; ++t)
            d[t] *= (float) t / (float) fadeIn;
        for (int t = 0; t < fadeAus; ++t)
            d[m - 1 - t] *= (float) t / (float) fadeAus;
    }

    if (mitRausch)
    {
        // entrauscht holds the result before the peak limit, so switching the reduction off and on
        // again at one rate does not compute it twice.
        if (o.entrauschtRate == ziel && o.entrauscht.getNumChannels() == o.bereit.getNumChannels()
            && o.entrauscht.getNumSamples() == o.bereit.getNumSamples())
        {
            o.bereit.makeCopyOf (o.entrauscht);
        }
        else
        {
            rauschMindern (o.bereit, ziel, RauschEinstellungen {});
            o.entrauscht.makeCopyOf (o.bereit);
            o.entrauschtRate = ziel;
        }
    }

    // Peak limit; dividing gives the loudest sample exactly 1.
    if (const float neueSpitze = groessterBetrag (o.bereit); neueSpitze > 1.0f)
        for (int c = 0; c < 2; ++c)
        {
            float* d = o.bereit.getWritePointer (c);
            for (int t = 0; t < m; ++t)
                d[t] /= neueSpitze;
        }

    wellenUebersicht (o.bereit, 64, o.minima, o.maxima);
    o.bereitRate = ziel;
    o.bereitMitRauschMinderung = mitRausch;
}
} // namespace kvo

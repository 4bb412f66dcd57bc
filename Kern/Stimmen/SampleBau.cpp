// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/SampleBau.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/SampleStimmen.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
namespace
{
// Turns raw audio into the finished records that the voices play. macheSampleDaten cleans a copy
// of the source in a fixed order, then derives loudness, active region, onsets, overview and
// interleaved pairs from that copy, so each later step relies on the earlier ones. baueBlendSpuren
// levels its tracks with the same loudness measure and stores pairs in the same layout, while
// baueSliceSatz needs only a length. Records are filled while still local and handed out as
// pointers to const.
float spitzeBei (const juce::AudioBuffer<float>& p, int i) noexcept
{
    float s = 0.0f;
    for (int k = 0; k < p.getNumChannels(); ++k)
        s = std::max (s, std::abs (p.getSample (k, i)));
    return s;
}

void findeBereich (SampleDaten& d, float spitzeVorher)
{
    const auto& p = d.puffer;
    const int n = p.getNumSamples();
    // One percent of the peak the buffer has after limiting: a peak of 4 was scaled to 1 and gives
    // 0.01, a peak of 0.5 gives 0.005. The lower bound keeps T above 0 for silence.
    const float T = std::max (std::min (spitzeVorher, 1.0f), 1e-5f) * 0.01f;

    int anfang = n - 1;
    for (int i = 0; i < n - 1; ++i)
        if (spitzeBei (p, i) >= T)
        {
            anfang = i;
            break;
        }
    int e = n - 1;
    while (e > anfang && spitzeBei (p, e) < T)
        --e;
    d.anfang = anfang;
    // When nothing reaches T, anfang is n - 1 and ende becomes n, so a silent sound of 100 samples
    // has the region 99 to 100.
    d.ende = std::max (anfang + 1, e);

    d.einsaetze.clear();
    d.einsaetze.push_back (anfang);
    if (anfang + 256 < e)
    {
        const float* k0 = p.getReadPointer (0);
        float r0 = 0.0f;
        int q = anfang;
        for (int pos = anfang; pos + 256 < e && d.einsaetze.size() < 8; pos += 128)
        {
            double summe = 0.0;
            for (int i = pos; i < pos + 256; ++i)
                summe += static_cast<double> (k0[i]) * k0[i];
            const float r = static_cast<float> (std::sqrt (summe / 256.0));
            // An onset needs a window over three times as loud as the one 128 samples earlier, say
            // above 0.06 after 0.02. The test on r0 rules out the first window, which has no
            // predecessor. With steps of 128, onsets lie at least 1152 samples apart.
            if (r0 > 1e-6f && r > 3.0f * r0 && r > 0.1f * spitzeVorher && pos - q > 1024)
            {
                d.einsaetze.push_back (pos);
                q = pos;
            }
            r0 = r;
        }
    }
}

void baueUebersicht (SampleDaten& d)
{
    wellenUebersicht (d.puffer, 512, d.minima, d.maxima);
}

// The first two channels side by side; a mono buffer gives its channel twice, as the voices read it.
std::vector<float> nebeneinander (const juce::AudioBuffer<float>& p)
{
    const int n = p.getNumSamples();
    if (n < 1 || p.getNumChannels() < 1)
        return {};
    // The voices use the pairs only if their count is exactly twice the sample count.
    std::vector<float> paare (2 * (size_t) n);
    const float* l = p.getReadPointer (0);
    const float* r = p.getReadPointer (std::min (1, p.getNumChannels() - 1));
    for (int i = 0; i < n; ++i)
    {
        paare[2 * (size_t) i] = l[i];
        paare[2 * (size_t) i + 1] = r[i];
    }
    return paare;
}
} // namespace

void wellenUebersicht (const juce::AudioBuffer<float>& puffer, int spalten, std::vector<float>& minima,
                       std::vector<float>& maxima)
{
    const int n = puffer.getNumSamples();
    minima.assign ((size_t) spalten, 0.0f);
    maxima.assign ((size_t) spalten, 0.0f);
    if (n <= 0 || puffer.getNumChannels() == 0)
        return;
    const float* k0 = puffer.getReadPointer (0);
    for (int j = 0; j < spalten; ++j)
    {
        // The product needs 64 bits: 10,000,000 samples times column 511 exceeds an int.
        const int a = static_cast<int> (static_cast<long long> (n) * j / spalten);
        // At least one sample per column: with 100 samples in 512 columns, columns 0 to 5 all show
        // sample 0.
        const int b = std::min (std::max (static_cast<int> (static_cast<long long> (n) * (j + 1) / spalten), a + 1), n);
        float lo = 0.0f, hi = 0.0f;
        for (int i = a; i < b; ++i)
        {
            lo = std::min (lo, k0[i]);
            hi = std::max (hi, k0[i]);
        }
        minima[(size_t) j] = lo;
        maxima[(size_t) j] = hi;
    }
}

std::shared_ptr<const SampleDaten> macheSampleDaten (const juce::AudioBuffer<float>& quelle, double rate,
                                                     const juce::String& name, const juce::String& pfad,
                                                     float verstaerkung)
{
    const int n = quelle.getNumSamples();
    const int quellKanaele = quelle.getNumChannels();
    if (n < 1 || quellKanaele < 1)
        return {};

    auto d = std::make_shared<SampleDaten>();
    d->rate = rate > 0.0 ? rate : 48000.0;
    d->grundton = 60;
    d->tiefsteNote = 0;
    d->hoechsteNote = 127;
    d->name = name;
    d->pfad = pfad;

    const int kanaele = std::min (quellKanaele, 2);
    d->puffer.setSize (kanaele, n);
    for (int j = 0; j < kanaele; ++j)
        juce::FloatVectorOperations::copyWithMultiply (d->puffer.getWritePointer (j),
                                                       quelle.getReadPointer (std::min (j, quellKanaele - 1)),
                                                       verstaerkung, n);

    // Runs after the gain, so a product that overflowed to infinity is caught too, and before the
    // mean, which a single NaN would make useless.
    ersetzeNichtEndliche (d->puffer);

    for (int j = 0; j < kanaele; ++j)
    {
        float* k = d->puffer.getWritePointer (j);
        double summe = 0.0;
        for (int i = 0; i < n; ++i)
            summe += k[i];
        const float m = static_cast<float> (summe / n);
        if (std::abs (m) > 1e-4f)
            juce::FloatVectorOperations::add (k, -m, n);
    }

    // Measured after the DC step, which can raise a peak: -0.99 with a mean of 0.02 becomes -1.01.
    // Quieter sounds are not scaled up.
    float P = 0.0f;
    for (int j = 0; j < kanaele; ++j)
        P = std::max (P, d->puffer.getMagnitude (j, 0, n));
    if (P > 1.0f)
        d->puffer.applyGain (1.0f / P);

    d->pegel = static_cast<float> (aktiverPegel (d->puffer, d->rate));
    findeBereich (*d, P);
    baueUebersicht (*d);

    float spitze = 0.0f;
    for (int j = 0; j < kanaele; ++j)
        spitze = std::max (spitze, d->puffer.getMagnitude (j, 0, n));
    d->spitze = spitze;
    // A copy of the samples, so it has to follow the last change to puffer.
    d->paare = nebeneinander (d->puffer);
    return d;
}

void baueSampleDaten (SampleStimmen& stimmen, int slot, const juce::AudioBuffer<float>& quelle, double rate,
                      const juce::String& name, const juce::String& pfad, float verstaerkung)
{
    // setSampleDaten ignores a slot out of range, so without the clamp the sound would be dropped.
    stimmen.setSampleDaten (std::clamp (slot, 0, SampleStimmen::slotZahl - 1),
                            macheSampleDaten (quelle, rate, name, pfad, verstaerkung));
}

std::shared_ptr<const BlendSpuren> baueBlendSpuren (const std::array<const juce::AudioBuffer<float>*, 5>& quellen,
                                                    double rate, const std::array<float, 5>& versatzMs)
{
    auto b = std::make_shared<BlendSpuren>();
    const double r = rate > 0.0 ? rate : 48000.0;
    b->rate = r;
    for (size_t k = 0; k < 5; ++k)
    {
        const auto* q = quellen[k];
        if (q == nullptr || q->getNumSamples() <= 1 || q->getNumChannels() < 1)
            continue;
        const double a = aktiverPegel (*q, r);
        if (a < 1e-4)
            continue;
        const int n = q->getNumSamples();
        const int o = static_cast<int> (std::lround (std::clamp (versatzMs[k], 0.0f, 500.0f) * 0.001 * r));
        // Loudness 0.25 gives a gain of 4. Below 0.01 the cap of 100 holds, so 0.001 only reaches
        // 0.1. The voices multiply the tracks by their own sound's loudness again.
        const float g = static_cast<float> (std::min (1.0 / a, 100.0));

        auto& spur = b->spuren[k];
        spur.setSize (2, o + n);
        // setSize leaves the memory undefined; clearing makes the first o samples the silent
        // delay, 480 of them for 10 ms at 48000 Hz.
        spur.clear();
        juce::FloatVectorOperations::copyWithMultiply (spur.getWritePointer (0, o), q->getReadPointer (0), g, n);
        juce::FloatVectorOperations::copyWithMultiply (spur.getWritePointer (1, o),
                                                       q->getReadPointer (std::min (1, q->getNumChannels() - 1)), g, n);
        b->paare[k] = nebeneinander (spur);
        b->vorhanden[k] = true;
    }
    return b;
}

std::shared_ptr<const SliceSatz> baueSliceSatz (int laenge)
{
    if (laenge < 1)
        return {};
    auto s = std::make_shared<SliceSatz>();
    s->laenge = laenge;
    for (int i = 0; i < 8; ++i)
    {
        const int pos = static_cast<int> (std::floor (i * static_cast<double> (laenge) * 0.125));
        // Short lengths repeat positions: a length of 3 gives 0, 0, 0, 1, 1, 1, 2, 2 and keeps 0,
        // 1, 2.
        if (s->anfaenge.empty() || pos > s->anfaenge.back())
            s->anfaenge.push_back (pos);
    }
    return s;
}
} // namespace kvo

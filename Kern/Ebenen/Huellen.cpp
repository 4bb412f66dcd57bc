// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Huellen.h"

#include "Kern/Ebenen/KopiePuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kvo::rek::wz
{
namespace
{
// Shapes the level of a buffer in place with ramps and curves. The onset-based shapes find their
// start with einsatz, two of them through nachEinsatz, which adds a time and holds the result
// inside the buffer. The gain curves all go through gewichte, which calls a small function for the
// gain of each sample, while the parts to be silenced are cleared directly. No state is kept
// between calls.
int einsatz (const juce::AudioBuffer<float>& puffer, float peak) noexcept
{
    const float schwelle = 0.01f * peak;
    int erster = puffer.getNumSamples();
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        const float* d = puffer.getReadPointer (k);
        // The search stops at the earliest hit so far, so a later channel can only move the onset
        // forward: a hit at 500 in the left leaves the right just samples 0..499 to check.
        for (int i = 0; i < erster; ++i)
            if (std::abs (d[i]) > schwelle)
            {
                erster = i;
                break;
            }
    }
    return erster < puffer.getNumSamples() ? erster : 0;
}

// Multiplies samples [von, von + anzahl) of every channel by gewicht (j), j counted from von.
template <typename Gewicht>
void gewichte (juce::AudioBuffer<float>& puffer, int von, int anzahl, Gewicht gewicht) noexcept
{
    // A cleared buffer stays silent under any finite gain, and leaving here also keeps its cleared
    // flag, which getWritePointer would drop.
    if (puffer.hasBeenCleared() || anzahl <= 0)
        return;
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        float* d = puffer.getWritePointer (k, von);
        for (int j = 0; j < anzahl; ++j)
            d[j] *= gewicht (j);
    }
}

// The sample ms after the onset (the onset itself for less than one sample), held to
// unten..oben; nothing for a buffer under 16 samples or with its peak below 1e-7.
std::optional<int> nachEinsatz (const juce::AudioBuffer<float>& puffer, double ms, double rate, int unten,
                                int oben) noexcept
{
    const float peak = mess::spitzenwert (puffer);
    if (puffer.getNumSamples() < 16 || puffer.getNumChannels() < 1 || peak < 1e-7f)
        return std::nullopt;
    // Held in 64 bits so that onset plus offset cannot overflow before the clamp. An onset at 1000
    // with 10 ms at 48 kHz gives 1480.
    const std::int64_t an = einsatz (puffer, peak);
    const int e = samplesAus (ms * 0.001, rate);
    return static_cast<int> (std::clamp<std::int64_t> (e < 1 ? an : an + e, unten, oben));
}
} // namespace

void rampe (juce::AudioBuffer<float>& puffer, int start, int laenge, bool einblenden) noexcept
{
    const int n = puffer.getNumSamples();
    if (laenge <= 0 || n <= 0 || puffer.getNumChannels() <= 0)
        return;
    // Steps of the ramp that lie before the buffer are skipped but still counted. With start -100
    // and laenge 480, 380 samples are touched and a fade-in begins at 100/480.
    const std::int64_t vorlauf = start < 0 ? -static_cast<std::int64_t> (start) : 0;
    const std::int64_t erster = start < 0 ? 0 : start;
    const auto anzahl = std::min (static_cast<std::int64_t> (n) - erster, static_cast<std::int64_t> (laenge) - vorlauf);
    if (anzahl <= 0)
        return;
    const double l = laenge;
    gewichte (puffer, static_cast<int> (erster), static_cast<int> (anzahl), [=] (int j) {
        const double p = static_cast<double> (j + vorlauf) / l;
        return static_cast<float> (einblenden ? p : 1.0 - p);
    });
}

void umkehren (juce::AudioBuffer<float>& puffer, int blende) noexcept
{
    const int n = puffer.getNumSamples();
    if (puffer.hasBeenCleared() || n <= 0)
        return;
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        float* d = puffer.getWritePointer (k);
        std::reverse (d, d + n);
    }
    // Half the length at most, so the two fades never overlap: 100 samples with blende 64 get 50
    // at each end.
    const int f = std::min (n / 2, blende);
    if (f > 0)
    {
        rampe (puffer, 0, f, true);
        rampe (puffer, n - f, f, false);
    }
}

void behalteAnschlag (juce::AudioBuffer<float>& puffer, double haltMs, double blendeMs, double rate) noexcept
{
    const int n = puffer.getNumSamples();
    // The lower limit 1 leaves room for the fade of at least one sample that ends at ende.
    const auto stelle = nachEinsatz (puffer, haltMs, rate, 1, n);
    if (! stelle)
        return;
    const int ende = *stelle;

    // With a fade under one sample g stays 1, whose single weight is 1, so the hold ends in a hard
    // cut.
    int g = 1;
    if (const int f = samplesAus (blendeMs * 0.001, rate); f >= 1)
        g = std::min (ende, f);
    gewichte (puffer, ende - g, g, [=] (int j) {
        // For g = 4 the weights are 1, 0.5625, 0.25 and 0.0625; the silence after ende continues
        // from there.
        const double t = static_cast<double> (g - j) / g; // (ende - k) / g for k = ende - g + j
        return static_cast<float> (t * t);
    });
    if (ende < n) // a hold reaching the end keeps everything
        for (int k = 0; k < puffer.getNumChannels(); ++k)
            juce::FloatVectorOperations::clear (puffer.getWritePointer (k, ende), n - ende);
}

void behalteFahne (juce::AudioBuffer<float>& puffer, double schnittMs, double blendeMs, double rate) noexcept
{
    const int n = puffer.getNumSamples();
    // The upper limit keeps at least two samples after the cut. It cannot be negative at the
    // clamp, because nachEinsatz returns first for buffers under 16 samples.
    const auto stelle = nachEinsatz (puffer, schnittMs, rate, 0, n - 2);
    if (! stelle)
        return;
    const int schnitt = *stelle;

    for (int k = 0; k < puffer.getNumChannels(); ++k)
        juce::FloatVectorOperations::clear (puffer.getWritePointer (k), schnitt);
    // Without a fade m stays 1 and only the sample at the cut is silenced, as its weight is
    // sin(0). For m = 4 the weights are 0, 0.146, 0.5 and 0.854, and full level begins at the
    // sample after the fade.
    int m = 1;
    if (const int f = samplesAus (blendeMs * 0.001, rate); f > 0)
        m = std::min (n - schnitt, f);
    gewichte (puffer, schnitt, m, [=] (int j) {
        const float s = std::sin (static_cast<float> (j) * juce::MathConstants<float>::halfPi / static_cast<float> (m));
        return s * s;
    });
}

void schwelle (juce::AudioBuffer<float>& puffer, double zeitS, double rate) noexcept
{
    const int c = samplesAus (zeitS, rate);
    const int n = puffer.getNumSamples();
    if (c < 16 || n < 32 || puffer.getNumChannels() < 1)
        return;
    const float peak = mess::spitzenwert (puffer);
    const int an = peak > 1e-7f ? einsatz (puffer, peak) : 0;
    // A swell longer than the sound after the onset is compressed into what is left, so it still
    // reaches full level.
    const int m = std::min (n - an, c);
    if (m <= 15)
        return;
    gewichte (puffer, an, m, [=] (int j) {
        // Dividing by m - 1 puts the last sample exactly at gain 1; the check above keeps the
        // divisor at 15 or more.
        const double s = std::sin (static_cast<double> (j) / (m - 1) * juce::MathConstants<double>::halfPi);
        return static_cast<float> (s * s);
    });
}

void quadratEinblende (juce::AudioBuffer<float>& puffer, double zeitS, double rate) noexcept
{
    const int c = std::clamp (samplesAus (zeitS, rate), 0, puffer.getNumSamples());
    if (c < 2)
        return;
    gewichte (puffer, 0, c, [=] (int j) {
        // For c = 4 the weights are 0, 0.0625, 0.25 and 0.5625.
        const double t = static_cast<double> (j) / c;
        return static_cast<float> (t * t);
    });
}
} // namespace kvo::rek::wz

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Kreuzen.h"

#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/SchnelleFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvo::rek::wz
{
namespace
{
    using Komplex = juce::dsp::Complex<float>;
    // The frame length is 2 to the power of this order, 2^11 = 2048, so it has to change together
    // with kreuzRahmen.
    constexpr int ordnung = 11;
    constexpr int bins = kreuzRahmen / 2 + 1;
    // Two full frames. At this length the partner still yields (4096 - 2048) / 512 + 1 = 5 frames,
    // so the searches below never meet an empty list.
    constexpr int kleinstePuffer = 4096;

    // Transform and scratch of one call.
    struct Werkbank
    {
        SchnelleFft fft { ordnung };
        std::vector<Komplex> zeit = std::vector<Komplex> (kreuzRahmen);
        std::vector<Komplex> spektrum = std::vector<Komplex> (kreuzRahmen);
        std::vector<Komplex> a = std::vector<Komplex> (kreuzRahmen);
        std::vector<Komplex> b = std::vector<Komplex> (kreuzRahmen);
        std::vector<float> fenster = std::vector<float> (kreuzRahmen);

        // Dividing by the frame length, not by one less, makes the window periodic: at a
        // quarter-frame hop its squares add up to a constant 1.5 wherever four frames overlap.
        Werkbank()
        {
            for (int i = 0; i < kreuzRahmen; ++i)
                fenster[static_cast<std::size_t> (i)] = static_cast<float> (
                    0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / kreuzRahmen));
        }

        // Transforms zeit (already windowed) into spektrum; betraege gets |X| of bins 0..1024,
        // the result is their energy.
        double betraegeVon (float* betraege)
        {
            fft.komplex (zeit.data(), spektrum.data(), false);
            double energie = 0.0;
            for (int k = 0; k < bins; ++k)
            {
                const float m = std::abs (spektrum[static_cast<std::size_t> (k)]);
                betraege[k] = m;
                energie += static_cast<double> (m) * m;
            }
            return energie;
        }

        // Spectral envelope of the magnitudes by cepstral smoothing to lifter coefficients.
        void huelle (const float* betraege, int lifter, float* huelle)
        {
            // The floor keeps the logarithm finite for empty bins.
            for (int k = 0; k < bins; ++k)
                a[static_cast<std::size_t> (k)] = { std::log (std::max (betraege[k], 1e-9f)), 0.0f };
            // Mirrors the upper half, bin 1025 taking bin 1023, so that the log spectrum is even
            // and its cepstrum is real apart from rounding.
            for (int k = bins; k < kreuzRahmen; ++k)
                a[static_cast<std::size_t> (k)] = a[static_cast<std::size_t> (kreuzRahmen - k)];
            fft.komplex (a.data(), b.data(), true);
            // Keeps the slow part of the log spectrum on both sides of the symmetric cepstrum.
            // With lifter 4, indices 0..3 and 2045..2047 survive and 4..2044 become zero. Clearing
            // one side only would break the symmetry and leave a complex envelope.
            std::fill (b.begin() + lifter, b.begin() + (kreuzRahmen - lifter + 1), Komplex {});
            fft.komplex (b.data(), a.data(), false);
            for (int k = 0; k < bins; ++k)
                huelle[k] = std::exp (a[static_cast<std::size_t> (k)].real());
        }
    };

    float endlich (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void kreuzen (juce::AudioBuffer<float>& puffer, const juce::AudioBuffer<float>& partner, float mix, int lifter,
              double /*rate*/, float deckelDb)
{
    const int n = puffer.getNumSamples();
    const int pn = partner.getNumSamples();
    // The negated comparison also turns away a NaN mix.
    if (n < kleinstePuffer || pn < kleinstePuffer || ! (mix >= 0.001f) || puffer.getNumChannels() < 1
        || partner.getNumChannels() < 1)
        return;
    const float anteil = std::min (mix, 1.0f);
    const int l = std::clamp (lifter, 4, 512);
    // Turns decibels into a linear factor: 20 dB gives 10.
    const auto deckel = static_cast<float> (std::pow (10.0, gehalten (deckelDb, 3.0, 60.0) / 20.0));

    Werkbank w;
    const float* fenster = w.fenster.data();

    // Partner frames: magnitudes and energy of the channel mean.
    const int partnerRahmen = (pn - kreuzRahmen) / kreuzSchritt + 1;
    std::vector<float> partnerBetraege (static_cast<std::size_t> (partnerRahmen) * bins);
    std::vector<double> energien (static_cast<std::size_t> (partnerRahmen));
    const int pk = partner.getNumChannels();
    for (int r = 0; r < partnerRahmen; ++r)
    {
        const int p = r * kreuzSchritt;
        for (int i = 0; i < kreuzRahmen; ++i)
        {
            float summe = 0.0f;
            // The partner is const, so bad samples are replaced while reading; the copy is cleaned
            // in place further down.
            for (int k = 0; k < pk; ++k)
                summe += endlich (partner.getSample (k, p + i));
            w.zeit[static_cast<std::size_t> (i)] = { summe / static_cast<float> (pk) * fenster[i], 0.0f };
        }
        energien[static_cast<std::size_t> (r)] = w.betraegeVon (&partnerBetraege[static_cast<std::size_t> (r) * bins]);
    }
    const double lautester = *std::max_element (energien.begin(), energien.end());
    std::vector<float> partnerHuellen;
    // A partner of pure zeros has a loudest energy of 0, and 0 > 0 fails for every frame, so no
    // envelope is collected and the copy stays as it was.
    for (int r = 0; r < partnerRahmen; ++r)
        if (energien[static_cast<std::size_t> (r)] > 0.001 * lautester)
        {
            partnerHuellen.resize (partnerHuellen.size() + bins);
            w.huelle (&partnerBetraege[static_cast<std::size_t> (r) * bins], l,
                      &partnerHuellen[partnerHuellen.size() - bins]);
        }
    const auto teilnehmer = partnerHuellen.size() / bins;
    if (teilnehmer == 0)
        return;

    // Waits until all early returns are past, so a call that does nothing leaves even the bad
    // samples alone.
    nichtEndlicheNullen (puffer);
    juce::AudioBuffer<float> gekreuzt (puffer.getNumChannels(), n);
    gekreuzt.clear();
    // Each frame is windowed before the transform and again when it is added back, so the weight
    // to divide out later is the sum of the squared window.
    std::vector<double> fensterSumme (static_cast<std::size_t> (n), 0.0);
    std::vector<float> betraege (bins), eigene (bins);
    for (int c = 0; c < puffer.getNumChannels(); ++c)
    {
        const float* x = puffer.getReadPointer (c);
        float* y = gekreuzt.getWritePointer (c);
        std::size_t f = 0;
        // The frame count f starts again for each channel, so all channels meet the same partner
        // envelope at the same time.
        for (int s = 0; s + kreuzRahmen <= n; s += kreuzSchritt, ++f)
        {
            for (int i = 0; i < kreuzRahmen; ++i)
                w.zeit[static_cast<std::size_t> (i)] = { x[s + i] * fenster[i], 0.0f };
            const double energie = w.betraegeVon (betraege.data());
            w.huelle (betraege.data(), l, eigene.data());
            // Wraps round when the copy has more frames than there are envelopes: with three of
            // them, frames 0..4 take 0, 1, 2, 0, 1.
            const float* fremde = &partnerHuellen[(f % teilnehmer) * bins];

            const float* eigen = eigene.data();
            auto* X = w.spektrum.data();
            double neueEnergie = 0.0;
            for (int k = 0; k < bins; ++k)
            {
                // Dividing by the own envelope flattens the frame, multiplying by the partner's
                // shapes it anew. The gain is real, so phases stay.
                X[k] *= std::min (fremde[k] / std::max (eigen[k], 1e-9f), deckel);
                neueEnergie += static_cast<double> (std::norm (X[k]));
            }
            // Brings the frame back to its energy before the swap: from 4 to 16 means a factor of
            // sqrt (4 / 16) = 0.5. Both sums run over the same 1025 bins, which makes them
            // comparable. A silent frame gets 0.
            const auto halten = static_cast<float> (std::sqrt (energie / std::max (neueEnergie, 1e-20)));
            for (int k = 0; k < bins; ++k)
                X[k] *= halten;
            // The upper half must be the conjugate mirror of the changed lower half, or the
            // inverse transform would not give a real signal.
            for (int k = bins; k < kreuzRahmen; ++k)
                X[k] = std::conj (X[kreuzRahmen - k]);

            w.fft.komplex (X, w.zeit.data(), true);
            for (int i = 0; i < kreuzRahmen; ++i)
                y[s + i] += fenster[i] * w.zeit[static_cast<std::size_t> (i)].real();
            // The window weights are the same for every channel, so they are summed once.
            if (c == 0)
                for (int i = 0; i < kreuzRahmen; ++i)
                    fensterSumme[static_cast<std::size_t> (s + i)] += static_cast<double> (fenster[i]) * fenster[i];
        }
    }

    for (int c = 0; c < puffer.getNumChannels(); ++c)
    {
        float* d = puffer.getWritePointer (c);
        const float* y = gekreuzt.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            // Where four frames overlap the divisor is 1.5. The floor matters at the edges: the
            // squared window is below 1e-4 for about the first 65 samples, so the wet part fades
            // in there instead of dividing by almost nothing.
            const auto nass = static_cast<float> (y[i] / std::max (fensterSumme[static_cast<std::size_t> (i)], 1e-4));
            d[i] = (1.0f - anteil) * d[i] + anteil * nass;
        }
    }
}
} // namespace kvo::rek::wz

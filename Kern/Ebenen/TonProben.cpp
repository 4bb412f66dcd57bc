// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/TonProben.h"

#include "Kern/Ebenen/SchnelleFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kvo::rek::mess
{
namespace
{
// The frame length follows from the order: 2^12 = 4096 samples, about 85 ms at 48 kHz, with bins
// 11.7 Hz apart. The transform is built from the order and the loops from the length, so change
// only the order.
constexpr int fftOrdnung = 12;
constexpr int rahmen = 1 << fftOrdnung;
constexpr int halbeRahmen = rahmen / 2;

// Runs the Goertzel recurrence over the whole buffer for each channel and adds the channels'
// powers. Opposite phases therefore do not cancel, and a full-scale sine in both of two channels
// reads about +3 dB.
double goertzelPegel (const juce::AudioBuffer<float>& puffer, double f, double rate)
{
    const int n = puffer.getNumSamples();
    // The negated comparisons also turn away NaN, which a plain f <= 0.0 would let through.
    if (n < 64 || ! (f > 0.0) || ! (f < rate / 2.0))
        return -200.0;
    const double c = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * f / rate);
    double leistung = 0.0;
    if (! puffer.hasBeenCleared())
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            const float* d = puffer.getReadPointer (k);
            double s1 = 0.0, s2 = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double s0 = d[i] + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            leistung += s1 * s1 + s2 * s2 - c * s1 * s2;
        }
    const double nn = static_cast<double> (n);
    // A sine of amplitude A has a squared magnitude near (A * n / 2)^2, so dividing by n^2 / 4
    // leaves A^2: amplitude 0.5 gives 0.25, about -6 dB. The floor of 1e-20 keeps log10 away from
    // zero and makes silence -200.
    return 10.0 * std::log10 (std::max (leistung / (nn * nn / 4.0), 1e-20));
}
} // namespace

double tonPegel (const juce::AudioBuffer<float>& puffer, double frequenz, double rate)
{
    // The probes beside an unmeasurable frequency do not stand in for it.
    if (puffer.getNumSamples() < 64 || ! (frequenz > 0.0) || ! (frequenz < rate / 2.0))
        return -200.0;
    // 30 cents are a factor of about 1.0175, so 440 Hz is probed at 432.4, 440 and 447.7 Hz. Close
    // to the Nyquist frequency the upper probe may return -200, which cannot win.
    const double weite = std::pow (2.0, 30.0 / 1200.0);
    double bester = -200.0;
    for (const double f : { frequenz / weite, frequenz, frequenz * weite })
        bester = std::max (bester, goertzelPegel (puffer, f, rate));
    return bester;
}

double grundtonAnteil (const juce::AudioBuffer<float>& puffer, double grundHz, double rate)
{
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (n < rahmen || ! (grundHz > 0.0) || ! std::isfinite (grundHz) || kanaele < 1 || ! (rate > 0.0)
        || ! std::isfinite (rate))
        return 1.0;
    // Samples after the last full frame are ignored: 10000 samples give 2 frames and leave out
    // 1808.
    const int rahmenZahl = n / rahmen;
    if (rahmenZahl < 2)
        return 1.0;

    // Unlike in goertzelPegel the channels are averaged before the analysis, so content in
    // opposite phase cancels here.
    std::vector<float> mono (static_cast<std::size_t> (n), 0.0f);
    if (! puffer.hasBeenCleared())
    {
        for (int k = 0; k < kanaele; ++k)
            juce::FloatVectorOperations::add (mono.data(), puffer.getReadPointer (k), n);
        juce::FloatVectorOperations::multiply (mono.data(), 1.0f / static_cast<float> (kanaele), n);
    }

    std::array<float, rahmen> fenster {};
    for (int i = 0; i < rahmen; ++i)
        fenster[static_cast<std::size_t> (i)] = static_cast<float> (
            0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (rahmen - 1)));

    SchnelleFft fft (fftOrdnung);
    std::vector<float> arbeit (2 * rahmen);
    std::vector<std::vector<double>> spektren (static_cast<std::size_t> (rahmenZahl),
                                               std::vector<double> (halbeRahmen + 1));
    std::vector<double> rahmenPegel (static_cast<std::size_t> (rahmenZahl));
    for (int r = 0; r < rahmenZahl; ++r)
    {
        // The transform leaves its magnitudes in this same buffer, so they must be cleared before
        // the next frame fills the first half.
        std::fill (arbeit.begin(), arbeit.end(), 0.0f);
        const float* x = mono.data() + static_cast<std::size_t> (r) * rahmen;
        for (int i = 0; i < rahmen; ++i)
            arbeit[static_cast<std::size_t> (i)] = x[i] * fenster[static_cast<std::size_t> (i)];
        fft.nurBetraege (arbeit.data(), false);
        auto& p = spektren[static_cast<std::size_t> (r)];
        double summe = 0.0;
        for (int k = 0; k <= halbeRahmen; ++k)
        {
            const double betrag = static_cast<double> (arbeit[static_cast<std::size_t> (k)]) + 1e-12;
            p[static_cast<std::size_t> (k)] = betrag * betrag;
            summe += betrag * betrag;
        }
        rahmenPegel[static_cast<std::size_t> (r)] = 10.0 * std::log10 (std::max (summe, 1e-20));
    }

    const double lautester = *std::max_element (rahmenPegel.begin(), rahmenPegel.end());
    std::vector<double> mittel (halbeRahmen + 1, 0.0);
    int gezaehlt = 0;
    // With the loudest frame at 20 dB, frames at -15 dB or lower stay out. Powers are added as
    // they are, so louder frames weigh more in the share.
    for (int r = 0; r < rahmenZahl; ++r)
        if (rahmenPegel[static_cast<std::size_t> (r)] > lautester - 35.0)
        {
            for (std::size_t k = 0; k < mittel.size(); ++k)
                mittel[k] += spektren[static_cast<std::size_t> (r)][k];
            ++gezaehlt;
        }
    // The averaging divisor cancels in the share, but keeps the sums in range.
    for (auto& m : mittel)
        m /= std::max (gezaehlt, 1);

    std::array<double, 12> klassen {};
    for (int k = 0; k <= halbeRahmen; ++k)
    {
        const double fk = k * rate / rahmen;
        if (! (fk > 60.0 && fk < 5000.0))
            continue;
        // Nearest semitone distance from the root: with a root of 110 Hz, 222.7 Hz gives 12 and so
        // class 0, while 82 Hz gives -5. The remainder of a negative number is negative in C++, so
        // 12 is added and -5 becomes class 7.
        const auto stufe = static_cast<long> (std::nearbyint (12.0 * std::log2 (fk / grundHz)));
        auto klasse = stufe % 12;
        if (klasse < 0)
            klasse += 12;
        klassen[static_cast<std::size_t> (klasse)] += mittel[static_cast<std::size_t> (k)];
    }
    double gesamt = 0.0;
    for (const double s : klassen)
        gesamt += s;
    // Written this way round so that a NaN sum also counts as not measurable.
    if (! (gesamt >= 1e-20))
        return 1.0;
    return std::clamp (klassen[0] / gesamt, 0.0, 1.0);
}
} // namespace kvo::rek::mess

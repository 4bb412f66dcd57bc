// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Gleichlauf.h"

#include "Kern/Stimmen/Klemme.h"

#include <cmath>

namespace kvo
{
namespace
{
// Delays the signal by a length that six sines keep changing, which bends the pitch, and
// crossfades between the dry and the delayed sound. setWerte sets ramp targets for the depths and
// the fade, and verarbeite follows them sample by sample. The phases run once per frame, so both
// channels bend together. bereite has to size the line first; until then verarbeite returns at
// once.
constexpr double frequenzen[6] = { 0.72, 1.24, 0.31, 7.9, 12.7, 18.3 };
constexpr double startPhasen[6] = { 0.0, 1.7, 4.1, 0.5, 2.9, 5.3 };
} // namespace

void Gleichlauf::bereite (double neueRate, int maximalerBlock, int neueKanaele)
{
    rate = neueRate > 0.0 ? neueRate : 44100.0;
    kanaele = juce::jlimit (1, 2, neueKanaele);
    // Largest swings: 5 ms for wow and 0.2 ms for flutter, at 48 kHz 240 and 9.6 samples. The
    // resting delay mitte is then 253.6, and the read distance stays between 4 and maximum =
    // 503.2.
    wowTiefe = static_cast<float> (0.005 * rate);
    flatterTiefe = static_cast<float> (0.0002 * rate);
    mitte = wowTiefe + flatterTiefe + 4.0f;
    maximum = 2.0f * (wowTiefe + flatterTiefe) + 4.0f;

    juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (juce::jmax (1, maximalerBlock)),
                                  static_cast<juce::uint32> (kanaele) };
    linie.prepare (spec);
    // The extra samples leave room for the neighbours that the third-order interpolation reads.
    linie.setMaximumDelayInSamples (static_cast<int> (std::ceil (maximum)) + 8);
    linie.reset();

    anAus.reset (static_cast<int> (std::floor (0.03 * rate)));
    wow.reset (static_cast<int> (std::floor (0.02 * rate)));
    flatter.reset (static_cast<int> (std::floor (0.02 * rate)));
    anAus.setCurrentAndTargetValue (0.0f);
    wow.setCurrentAndTargetValue (0.0f);
    flatter.setCurrentAndTargetValue (0.0f);

    for (int i = 0; i < 6; ++i)
        phasen[(size_t) i] = startPhasen[i];
    tempo = 1.0f;
    an = false;
    vorbereitet = false;
    bereitet = true;
}

void Gleichlauf::leere() noexcept
{
    linie.reset();
    // The phases only meet the sanitised tempo, but a reset must not leave anything non-finite.
    for (int i = 0; i < 6; ++i)
        if (! std::isfinite (phasen[(size_t) i]))
            phasen[(size_t) i] = startPhasen[i];
}

void Gleichlauf::setWerte (float a, float wowWert, float flatterWert, float neuesTempo) noexcept
{
    // NaN would reach the phases and the glides and from there a float-to-int read position.
    tempo = klemmeOder (neuesTempo, 0.25f, 3.0f, tempo);
    const float w = klemme (wowWert, 0.0f, 1.0f);
    const float f = klemme (flatterWert, 0.0f, 1.0f);
    const float menge = klemme (a, 0.0f, 1.0f);
    wow.setTargetValue (w * menge * wowTiefe);
    flatter.setTargetValue (f * menge * flatterTiefe);
    // Needs both a tape amount and at least one depth; otherwise the unit fades out and stops
    // working.
    an = menge > 1.0e-4f && (w > 1.0e-4f || f > 1.0e-4f);
    anAus.setTargetValue (an ? 1.0f : 0.0f);
}

void Gleichlauf::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    if (! bereitet)
        return;
    if (! an && anAus.getCurrentValue() <= 1.0e-6f)
    {
        // Reached only after the fade-out has ended. The next start then clears the line, which
        // would otherwise play sound from before the pause.
        vorbereitet = false;
        return;
    }
    if (! vorbereitet)
    {
        linie.reset();
        vorbereitet = true;
    }

    const int n = juce::jmin (puffer.getNumChannels(), static_cast<int> (kanaele));
    const int frames = puffer.getNumSamples();
    float* const* daten = puffer.getArrayOfWritePointers();
    constexpr double zweiPi = juce::MathConstants<double>::twoPi;
    double schritte[6];
    for (int p = 0; p < 6; ++p)
        schritte[p] = static_cast<double> (tempo) * frequenzen[p] * zweiPi / rate;

    for (int i = 0; i < frames; ++i)
    {
        float s[6];
        for (int p = 0; p < 6; ++p)
        {
            s[p] = static_cast<float> (std::sin (phasen[(size_t) p]));
            phasen[(size_t) p] += schritte[p];
            // One subtraction is enough, as a step is far below a full turn even for 18.3 Hz at
            // the top tempo of 3.
            if (phasen[(size_t) p] > zweiPi)
                phasen[(size_t) p] -= zweiPi;
        }

        const float t = anAus.getNextValue();
        const float w = wow.getNextValue();
        const float l = flatter.getNextValue();

        // Each group of weights adds up to 1, so w and l are the true peak swings in samples.
        float d = mitte + w * (0.5f * s[0] + 0.32f * s[1] + 0.18f * s[2])
                  + l * (0.5f * s[3] + 0.3f * s[4] + 0.2f * s[5]);
        d = d < 2.0f ? 2.0f : juce::jmin (d, maximum);

        for (int k = 0; k < n; ++k)
        {
            const float trocken = daten[k][i];
            // Each frame pushes and pops once per channel, which keeps the line's read and write
            // positions in step.
            linie.pushSample (k, trocken);
            float y = linie.popSample (k, d);
            if (! std::isfinite (y))
                y = 0.0f;
            daten[k][i] = t <= 0.0f ? trocken : trocken + (y - trocken) * t;
        }
    }
}
} // namespace kvo

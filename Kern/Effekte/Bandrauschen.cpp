// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Bandrauschen.h"

#include "Kern/Stimmen/Klemme.h"

#include <cmath>

namespace kvo
{
namespace
{
// Adds pink noise and short crackles to a buffer, both scaled by an envelope that follows the
// input, so silence stays free of them. bereite must run first, since it derives the coefficients
// from the rate; setWerte then moves the glide targets that verarbeite follows. Random values are
// hashed from seed, channel and the running zaehler, so the noise does not depend on how the audio
// is split into blocks.
inline double gleichverteilt (std::uint64_t x) noexcept
{
    x ^= x >> 30;
    x *= std::uint64_t { 0xbf58476d1ce4e5b9ull };
    x ^= x >> 27;
    x *= std::uint64_t { 0x94d049bb133111ebull };
    x ^= x >> 31;
    // The top 53 bits fill a double exactly, giving 0 up to but not including 1.
    return static_cast<double> (x >> 11) * 0x1.0p-53;
}
} // namespace

void Bandrauschen::bereite (double neueRate, int neueKanaele) noexcept
{
    rate = neueRate > 0.0 ? neueRate : 44100.0;
    kanaele = juce::jlimit (1, 2, neueKanaele);
    // Per-sample factors for a 2 ms rise, a 300 ms fall and a 0.15 ms crackle decay; at 48000
    // anstieg is about 0.0104.
    anstieg = static_cast<float> (1.0 - std::exp (-1.0 / (0.002 * rate)));
    abfall = static_cast<float> (1.0 - std::exp (-1.0 / (0.3 * rate)));
    knackAbfall = static_cast<float> (std::exp (-1.0 / (0.00015 * rate)));
    dcPol = static_cast<float> (1.0 - juce::MathConstants<double>::twoPi * 5.0 / rate);
    const int rampe = static_cast<int> (std::floor (0.02 * rate));
    hiss.reset (rampe);
    crackle.reset (rampe);
    // Both glides start at zero, so the first setWerte fades in over 20 ms.
    hiss.setCurrentAndTargetValue (0.0f);
    crackle.setCurrentAndTargetValue (0.0f);
    an = false;
    zaehler = 0;
    leere();
}

void Bandrauschen::leere() noexcept
{
    huelle = 0.0f;
    kanal = {};
}

void Bandrauschen::setWerte (bool stufeAn, float hissWert, float crackleWert) noexcept
{
    // NaN keeps the previous target: the glides would hold it for good.
    const float h = stufeAn ? klemmeOder (hissWert, 0.0f, 1.0f, hiss.getTargetValue()) : 0.0f;
    const float k = stufeAn ? klemmeOder (crackleWert, 0.0f, 1.0f, crackle.getTargetValue()) : 0.0f;
    hiss.setTargetValue (h);
    crackle.setTargetValue (k);
    // Looks at the targets, not the gliding values: it turns false while a fade-out may still be
    // running.
    an = h > 1.0e-4f || k > 1.0e-4f;
}

void Bandrauschen::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    const int frames = puffer.getNumSamples();
    if (! hatArbeit())
    {
        ueberspringe (frames);
        return;
    }

    const int n = juce::jmin (puffer.getNumChannels(), static_cast<int> (kanaele));
    float* const* daten = puffer.getArrayOfWritePointers();
    const std::uint64_t z = seed * std::uint64_t { 0x9e3779b97f4a7c15ull };
    // Chance per sample and channel at full crackle: about 40 hits a second, or 20 at k = 0.5.
    const double knackSchwelle = 40.0 / rate;

    for (int i = 0; i < frames; ++i)
    {
        float p = 0.0f;
        for (int c = 0; c < n; ++c)
            p = juce::jmax (p, std::abs (daten[c][i]));
        // A non-finite peak must not poison the envelope for good.
        if (! std::isfinite (p))
            p = 0.0f;
        huelle += (p - huelle) * (p > huelle ? anstieg : abfall);
        // Fully open from an envelope of about 0.0005; at 0.0001 it is 0.2.
        const float o = juce::jlimit (0.0f, 1.0f, huelle * 1999.9999f);

        // The glides advance once per frame, outside the channel loop, or two channels would run
        // them at double speed.
        const float u = hiss.getNextValue();
        const float k = crackle.getNextValue();
        const float h = u * 0.008f * o;
        const std::uint64_t w = zaehler + static_cast<std::uint64_t> (i) + std::uint64_t { 0xbf58476d1ce4e5b9ull };

        for (int c = 0; c < n; ++c)
        {
            auto& st = kanal[(size_t) c];
            const std::uint64_t s = static_cast<std::uint64_t> (c) * std::uint64_t { 0xa6824dd899888f58ull };
            const float v = static_cast<float> (2.0 * gleichverteilt (s ^ z ^ w) - 1.0);

            // Paul Kellet's refined pink filter.
            st.b0 = 0.99886f * st.b0 + 0.0555179f * v;
            st.b1 = 0.99332f * st.b1 + 0.0750759f * v;
            st.b2 = 0.969f * st.b2 + 0.153852f * v;
            st.b3 = 0.8665f * st.b3 + 0.3104856f * v;
            st.b4 = 0.55f * st.b4 + 0.5329522f * v;
            st.b5 = -0.7616f * st.b5 - 0.016898f * v;
            const float rosa = 0.61f * (st.b0 + st.b1 + st.b2 + st.b3 + st.b4 + st.b5 + st.b6 + 0.5362f * v);
            // Set after the sum, so rosa uses the value of the previous sample.
            st.b6 = 0.115926f * v;

            // Different offsets on s keep the trigger, the level and the noise from sharing one
            // hash value.
            if (k > 1.0e-4f
                && knackSchwelle * static_cast<double> (k) > gleichverteilt ((s + std::uint64_t { 0x94d049bb133111ebull }) ^ z ^ w))
                st.knack = static_cast<float> (2.0 * gleichverteilt ((s + std::uint64_t { 0x29a09376266223d6ull }) ^ z ^ w) - 1.0)
                           * k * 0.06f;

            const float g = st.knack * o + rosa * h;
            st.knack *= knackAbfall;

            // One-pole high-pass near 5 Hz that removes the offset single crackles would leave.
            const float y = st.dcAus * dcPol + (g - st.dcEin);
            st.dcEin = g;
            st.dcAus = y;

            const float summe = daten[c][i] + y;
            if (std::isfinite (summe))
                daten[c][i] = summe;
        }
    }
    // Advanced only after the loop, because w already adds i.
    zaehler += static_cast<std::uint64_t> (frames);
}
} // namespace kvo

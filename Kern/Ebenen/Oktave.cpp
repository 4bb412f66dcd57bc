// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Oktave.h"

#include "Kern/Effekte/Zustandsfilter.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek
{
namespace
{
// Damping of the four sections of an eighth-order Butterworth low-pass.
constexpr float daempfungen[4] = { 1.9615535f, 1.6629528f, 1.1111358f, 0.39017993f };

// Runs four second-order sections in series. Each channel gets fresh ones, so no filter state
// leaks from one channel into the next.
void tiefpassAcht (juce::AudioBuffer<float>& puffer, double grenze, double rate)
{
    // The tangent makes up for the frequency warping of the digital filter. It grows without bound
    // as grenze nears rate / 2, which is why oktave caps it at 0.45 * rate.
    const float g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * grenze / rate));
    for (int c = 0; c < puffer.getNumChannels(); ++c)
    {
        Zustandsfilter stufen[4];
        for (int s = 0; s < 4; ++s)
        {
            stufen[s].modus = 0;
            stufen[s].g = g;
            stufen[s].k = daempfungen[s];
            // Derived from g and the damping, so it has to be recomputed whenever either changes.
            stufen[s].h = 1.0f / (1.0f + daempfungen[s] * g + g * g);
        }
        float* x = puffer.getWritePointer (c);
        for (int i = 0; i < puffer.getNumSamples(); ++i)
        {
            float y = x[i];
            for (auto& s : stufen)
                y = s.schritt (y);
            x[i] = y;
        }
    }
}
} // namespace

namespace wz
{
void oktave (juce::AudioBuffer<float>& puffer, int halbtoene, double rate, bool aliasFilter)
{
    if (halbtoene == 0)
        return;
    const int n = puffer.getNumSamples();
    // Four octaves either way is beyond every plan and keeps the new length bounded.
    const double c = std::exp2 (std::clamp (halbtoene, -48, 48) / 12.0);
    // At +12 semitones c is 2, and 48000 samples become 24000. Very short inputs still yield 2
    // samples.
    const double d = n / c;
    const int laenge = static_cast<int> (std::max (std::lround (d), 2L));

    if (aliasFilter && c > 1.0 && rate > 0.0)
    {
        // Everything above the new Nyquist limit would fold back. At 48 kHz, +12 semitones gives
        // 12000 Hz, while +1 gives 22653 Hz, which the cap lowers to 21600.
        const double g = 0.5 * rate / c;
        if (g > 20.0 && g < 0.5 * rate)
            tiefpassAcht (puffer, std::max (1.0, std::min (0.45 * rate, g)), rate);
    }

    // The length is rounded but the write count is cut off: for d = 100.6 the result has 101
    // samples, the last one silent.
    puffer = lagrangeGelesen (puffer, c, laenge, std::min (static_cast<int> (d), laenge));
}
} // namespace wz

juce::AudioBuffer<float> lagrangeGelesen (const juce::AudioBuffer<float>& quelle, double geschwindigkeit, int laenge,
                                          int schreiben)
{
    juce::AudioBuffer<float> neu (quelle.getNumChannels(), laenge);
    // A new JUCE buffer has undefined content, and neither the tail nor a cleared source gets
    // written below.
    neu.clear();
    if (! quelle.hasBeenCleared())
        for (int k = 0; k < quelle.getNumChannels(); ++k)
        {
            juce::LagrangeInterpolator lagrange;
            lagrange.reset();
            // Reads past the end come in as zeros instead of touching foreign memory.
            lagrange.process (geschwindigkeit, quelle.getReadPointer (k), neu.getWritePointer (k), schreiben,
                              quelle.getNumSamples(), 0);
        }
    return neu;
}

int dehnLaenge (double faktor, int laenge) noexcept
{
    // Clamped before the conversion, so the result always fits an int; an empty input gives 64.
    const double t = std::clamp (faktor * static_cast<double> (laenge), 64.0, 67108864.0);
    return static_cast<int> (std::lround (t));
}

void dehnen (juce::AudioBuffer<float>& puffer, float faktor, double rate)
{
    dehnen (puffer, faktor, rate, Dehner::standardMotor (Dehner::Einsatz::dehnung));
}

void dehnen (juce::AudioBuffer<float>& puffer, float faktor, double rate, Dehner::Motor motor)
{
    if (! std::isfinite (faktor) || faktor <= 0.0f)
        return;
    const int n = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    const int t = dehnLaenge (faktor, n);
    juce::AudioBuffer<float> neu (kanaele, t);
    neu.clear();
    // Empty or cleared input skips the stretcher but still comes out as silence of the new length.
    if (kanaele > 0 && n > 0 && ! puffer.hasBeenCleared())
    {
        const float r = rate > 0.0 ? static_cast<float> (rate) : 48000.0f;
        Dehner dehner;
        dehner.setSaat (20261016);
        dehner.konfiguriere (r, kanaele, static_cast<int> (0.1f * r), static_cast<int> (0.04f * r),
                             Dehner::Einsatz::dehnung, motor);
        // The factor reaches the stretcher only as the ratio of the two lengths, n in and t out.
        dehner.verarbeite (puffer.getArrayOfReadPointers(), n, neu.getArrayOfWritePointers(), t);
    }
    puffer = std::move (neu);
}
} // namespace kvo::rek

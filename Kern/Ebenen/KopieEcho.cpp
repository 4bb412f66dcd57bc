// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieEcho.h"

#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Effekte/Zustandsfilter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kvo::rek::wz
{
// Adds a filtered feedback echo to a copy and places the copy in the stereo field. The echo fills
// a separate wet buffer whose samples depend on that buffer and the dry signal one delay earlier,
// then mixes it over a lengthened dry copy that replaces the caller's buffer at the end. Placement
// pans in place with two gains, or builds a wider image from mid, side and a delayed mid. The two
// functions share no state.
void echo (juce::AudioBuffer<float>& puffer, double delayMs, double feedback, double mix, bool pingPong,
           int filterTyp, double filterHz, double rate)
{
    const int kanaele = puffer.getNumChannels();
    const int laenge = puffer.getNumSamples();
    if (! (rate > 0.0) || ! std::isfinite (rate) || kanaele < 1 || laenge < 1)
        return;
    const std::int64_t d = std::max (0, samplesAus (delayMs * 0.001, rate));
    // A delay of zero would make a line read the very sample it is about to write. The negated
    // comparison also turns away a mix that is not a number.
    if (d == 0 || ! (mix > 0.0001))
        return;
    const auto nass = static_cast<float> (std::min (mix, 1.0));
    const double fb = gehalten (feedback, 0.0, 0.95);
    const int W = std::clamp (kanaele, 1, 2);
    // With feedback 0.5 and d = 12000 at 48000 Hz the tail is 5 * 12000 = 60000 samples; d = 24000
    // would give 120000 and is held to 96000.
    const auto schwanz = std::min (static_cast<std::int64_t> ((fb * 8.0 + 1.0) * static_cast<double> (d)),
                                   static_cast<std::int64_t> (2.0 * rate));
    const auto gesamt64 = static_cast<std::int64_t> (laenge) + schwanz;
    if (gesamt64 > std::numeric_limits<int>::max())
        return;
    const auto gesamt = static_cast<int> (gesamt64);

    juce::AudioBuffer<float> aus (kanaele, gesamt);
    aus.clear();
    if (! puffer.hasBeenCleared())
        for (int c = 0; c < kanaele; ++c)
            aus.copyFrom (c, 0, puffer, c, 0, laenge);

    const auto modus = static_cast<std::int32_t> (filterTyp == 0 ? 0 : (filterTyp == 1 ? 2 : 1));
    const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * gehalten (filterHz, 40.0, 0.45 * rate) / rate));
    std::array<kvo::Zustandsfilter, 2> filter {};
    for (auto& f : filter)
    {
        f.modus = modus;
        f.g = g;
        f.k = 1.0f / 0.7071f;
        f.h = 1.0f / (1.0f + f.k * g + g * g);
    }

    juce::AudioBuffer<float> wet (W, gesamt);
    wet.clear();
    const auto fbf = static_cast<float> (fb);
    // When d exceeds copy plus tail, D stops at gesamt: the loops below do not run and the wet
    // buffer stays silent.
    const auto D = static_cast<int> (std::min<std::int64_t> (d, gesamt));
    if (pingPong && W == 2)
    {
        // The lines feed each other, so both advance sample by sample; line j hears the dry
        // signal of the other side.
        const float* trocken[2] = { aus.getReadPointer (1), aus.getReadPointer (0) };
        float* linie[2] = { wet.getWritePointer (0), wet.getWritePointer (1) };
        for (int i = D; i < gesamt; ++i)
        {
            const int z = i - D;
            for (int j = 0; j < 2; ++j)
                linie[j][i] = filter[static_cast<std::size_t> (j)].schritt (
                    falte (fbf * linie[1 - j][z] + (z < laenge ? trocken[j][z] : 0.0f)));
        }
    }
    else
        for (int j = 0; j < W; ++j)
        {
            const float* trocken = aus.getReadPointer (j);
            float* linie = wet.getWritePointer (j);
            auto& f = filter[static_cast<std::size_t> (j)];
            for (int i = D; i < gesamt; ++i)
            {
                const int z = i - D;
                // The filter sits inside the feedback path, so a later repeat has passed it more
                // often than an earlier one.
                linie[i] = f.schritt (falte (fbf * linie[z] + (z < laenge ? trocken[z] : 0.0f)));
            }
        }
    for (int c = 0; c < kanaele; ++c)
        aus.addFrom (c, 0, wet, std::min (c, W - 1), 0, gesamt, nass);
    puffer = std::move (aus);
}

void platziere (juce::AudioBuffer<float>& puffer, int lage, double breitenFaktor, double rate)
{
    if (puffer.getNumChannels() < 2 || puffer.getNumSamples() < 1)
        return;
    constexpr float positionen[8] = { 0.0f, -0.65f, 0.65f, 0.0f, -0.3f, 0.3f, -0.9f, 0.9f };
    lage = std::clamp (lage, 0, 7);
    const int n = puffer.getNumSamples();
    if (lage != 3)
    {
        // Lage 1 sits at -0.65: 0.35 * pi / 4 gives gains of about 1.361 left and 0.384 right,
        // whose squares add up to 2 as they do at the centre.
        const double winkel = (positionen[lage] + 1.0) * juce::MathConstants<double>::pi / 4.0;
        puffer.applyGain (0, 0, n, static_cast<float> (std::sqrt (2.0) * std::cos (winkel)));
        puffer.applyGain (1, 0, n, static_cast<float> (std::sqrt (2.0) * std::sin (winkel)));
        return;
    }
    // gehalten would turn a value that is not a number into 0 and fold the copy to mono, so that
    // case becomes 1 first.
    const auto w = static_cast<float> (std::isnan (breitenFaktor) ? 1.0 : gehalten (breitenFaktor, 0.0, 10.0));
    const int D = std::max (0, samplesAus (0.011, rate));
    juce::AudioBuffer<float> aus (2, n);
    const float* l = puffer.getReadPointer (0);
    const float* r = puffer.getReadPointer (1);
    float* lo = aus.getWritePointer (0);
    float* ro = aus.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        float mitte = (l[i] + r[i]) * 0.5f;
        const float seite = (l[i] - r[i]) * 0.5f * w;
        // Taken from the input, not from aus, so there is one delayed tap without feedback; in the
        // first D samples the mid is only scaled to 0.75.
        const float spaet = i >= D ? (l[i - D] + r[i - D]) * 0.5f : 0.0f;
        mitte += (spaet - mitte) * 0.25f;
        lo[i] = mitte + seite;
        ro[i] = mitte - seite;
    }
    puffer = std::move (aus);
}
} // namespace kvo::rek::wz

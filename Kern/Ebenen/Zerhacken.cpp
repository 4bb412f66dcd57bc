// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Zerhacken.h"

#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace kvo::rek
{
namespace
{
// Rebuilds a buffer slice by slice and reads audio at varying speed with linear interpolation.
// zerhacke assembles its result in a separate buffer, so shuffled slices still read the untouched
// input. Two random streams stay apart: the caller's zustand decides drops, stutters and gaps, a
// local copy of ordnungsSaat decides shuffle, reversal and speed. The order and number of draws
// are part of the result: moving one changes what is drawn after it.
int probenAusMs (double ms, double rate) noexcept
{
    return wz::samplesAus (ms * 0.001, rate);
}

// lround with NaN as 0 and the result held to what an int carries.
int gerundet (double wert) noexcept
{
    return wz::samplesAus (wert, 1.0);
}

// Positions outside the source count as 0, so interpolation at either edge fades to silence
// without reading past the array.
double wertBei (const float* s, int laenge, std::int64_t i) noexcept
{
    return i >= 0 && i < laenge ? static_cast<double> (s[i]) : 0.0;
}

template <typename Tempo>
void lies (const juce::AudioBuffer<float>& quelle, int start, int anzahl, Tempo tempo, juce::AudioBuffer<float>& ziel)
{
    jassert (&quelle != &ziel);
    // With anzahl 0 one sample is still produced; the check j < anzahl below then keeps tempo from
    // indexing an empty span.
    const int n = std::max (anzahl, 1);
    ziel.setSize (std::max (ziel.getNumChannels(), 1), n, false, false, true);
    const int quellKanaele = quelle.getNumChannels();
    const int laenge = quelle.getNumSamples();
    if (quellKanaele < 1 || laenge < 1 || quelle.hasBeenCleared())
    {
        ziel.clear();
        return;
    }
    for (int c = 0; c < ziel.getNumChannels(); ++c)
    {
        const float* s = quelle.getReadPointer (std::min (c, quellKanaele - 1));
        float* d = ziel.getWritePointer (c);
        double q = start;
        for (int j = 0; j < n; ++j)
        {
            // Between -1 and 0 the first sample fades in: at q = -0.25, i is -1, a is 0 and the
            // result is 0.75 * s[0].
            if (q > -1.0 && q < laenge) // false for NaN as well
            {
                const double unten = std::floor (q);
                const auto i = static_cast<std::int64_t> (unten);
                const double a = wertBei (s, laenge, i);
                d[j] = static_cast<float> (a + (wertBei (s, laenge, i + 1) - a) * (q - unten));
            }
            else
                d[j] = 0.0f;
            if (j < anzahl)
                q += static_cast<double> (tempo (j));
        }
    }
}

void blendeAus (juce::AudioBuffer<float>& puffer, int start, int laenge) noexcept
{
    wz::rampe (puffer, start, laenge, false);
}
} // namespace

void leseMitTempo (const juce::AudioBuffer<float>& quelle, int start, std::span<const float> tempi,
                   juce::AudioBuffer<float>& ziel)
{
    const int anzahl = static_cast<int> (std::min<std::size_t> (tempi.size(), 1u << 30));
    lies (quelle, start, anzahl, [tempi] (int j) { return tempi[static_cast<std::size_t> (j)]; }, ziel);
}

void leseMitTempo (const juce::AudioBuffer<float>& quelle, int start, float tempo, int anzahl,
                   juce::AudioBuffer<float>& ziel)
{
    lies (quelle, start, anzahl, [tempo] (int) { return tempo; }, ziel);
}

void zerhacke (juce::AudioBuffer<float>& puffer, float scheibeMs, float wegChance, float stotterChance, int wdhMin,
               int wdhMax, int luecken, float schnittBlendeMs, float stotterBlendeMs, double rate,
               std::uint32_t& zustand, std::uint32_t ordnungsSaat, float umstellChance, float rueckChance,
               float sprungChance, float rolle, float rolleMinMs)
{
    const int laenge = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    if (kanaele < 1 || ! (rate > 0.0) || ! std::isfinite (rate))
        return;
    const int d = std::max (16, probenAusMs (scheibeMs, rate));
    const int k = std::max (1, probenAusMs (schnittBlendeMs, rate));
    const int ks = std::max (1, probenAusMs (stotterBlendeMs, rate));
    const int rollMin = std::max (8, probenAusMs (rolleMinMs, rate));
    // Returns before the first draw, so zustand is unchanged; the 64-bit product cannot overflow.
    if (laenge < 2 * static_cast<std::int64_t> (d))
        return;
    const int scheiben = laenge / d;

    // Arrangement: shuffle with slice 0 kept first.
    const bool ordnen = ordnungsSaat != 0;
    std::uint32_t ordnung = ordnungsSaat;
    std::vector<int> folge (static_cast<std::size_t> (scheiben));
    std::iota (folge.begin(), folge.end(), 0);
    if (ordnen && scheiben > 2 && static_cast<double> (umstellChance) > zieheGenau (ordnung))
        for (int i = scheiben - 1; i >= 2; --i)
        {
            // j lies in 1..i, so slot 0 is never swapped: i = 3 with a draw of 0.5 gives
            // trunc(1.5) + 1 = 2.
            const int j = std::min (i, static_cast<int> (std::trunc (zieheGenau (ordnung) * i)) + 1);
            std::swap (folge[static_cast<std::size_t> (i)], folge[static_cast<std::size_t> (j)]);
        }

    juce::AudioBuffer<float> aus (kanaele, laenge);
    aus.clear();
    juce::AudioBuffer<float> stueck (kanaele, d);
    std::int64_t weg = 0;
    int l = 0;
    // Stutters push l ahead of the grid, so late slices can fall off the end: with four slices,
    // three repeats of slice 1 fill the output, and slices 2 and 3 draw nothing.
    for (int s = 0; s < scheiben && l < laenge; ++s)
    {
        const int p = d * folge[static_cast<std::size_t> (s)];
        // Slice 0 gets no fade-in, which keeps the attack of the sound, and draws nothing.
        if (s == 0)
        {
            const int n = std::min (laenge - p, d);
            for (int c = 0; c < kanaele; ++c)
                aus.copyFrom (c, l, puffer, c, p, n);
            if (n > 2 * static_cast<std::int64_t> (k))
                blendeAus (aus, l + n - k, k);
            l += d;
            continue;
        }
        if (static_cast<double> (wegChance) > zieheGenau (zustand))
        {
            // A dropped slice counts towards luecken, so fewer extra gaps follow.
            ++weg;
            l += d;
            continue;
        }
        const bool stottern = static_cast<double> (stotterChance) > zieheGenau (zustand);
        int wdh = 1;
        if (stottern)
        {
            // Computed in double, so extreme limits cannot overflow: 2..4 with a draw of 0.7 gives
            // 2 + trunc(2.1) = 4.
            const double r = static_cast<double> (wdhMin)
                             + std::trunc (zieheGenau (zustand) * (static_cast<double> (wdhMax) - wdhMin + 1.0));
            wdh = static_cast<int> (std::clamp (r, 1.0, 8.0));
        }
        bool rueck = false;
        float tempo = 1.0f;
        if (ordnen)
        {
            rueck = static_cast<double> (rueckChance) > zieheGenau (ordnung);
            if (static_cast<double> (sprungChance) > zieheGenau (ordnung))
                tempo = std::trunc (2.0 * zieheGenau (ordnung)) == 0.0 ? 0.5f : 2.0f;
        }

        // gesamt fixes the output length, not the number of pieces: d = 1000, wdh = 2, rolle = 0.5
        // and rollMin = 100 give pieces of 1000, 500, 250, 125, 100 and 25.
        const int gesamt = wdh * d;
        const int blende = stottern ? ks : k;
        int gesetzt = 0;
        int stueckLaenge = d;
        while (l < laenge && gesetzt < gesamt)
        {
            // laenge - p matters when rollMin exceeds d: a later piece is then longer than its
            // slice and could run past the source.
            const int x = std::min ({ laenge - l, laenge - p, gesamt - gesetzt, stueckLaenge });
            if (x < 1)
                break;
            if (tempo == 1.0f)
            {
                stueck.setSize (kanaele, x, false, false, true);
                for (int c = 0; c < kanaele; ++c)
                    stueck.copyFrom (c, 0, puffer, c, p, x);
            }
            else
                leseMitTempo (puffer, p, tempo, x, stueck);
            if (rueck)
                stueck.reverse (0, x);
            // At most half the piece, so the two ramps never overlap. They follow the reversal, so
            // the fade-in stays at the front.
            const int f = std::min (x / 2, blende);
            wz::rampe (stueck, 0, f, true);
            blendeAus (stueck, x - f, f);
            for (int c = 0; c < kanaele; ++c)
                aus.addFrom (c, l, stueck, c, 0, x);
            l += x;
            gesetzt += x;
            if (rolle < 0.999f)
                stueckLaenge = std::max (rollMin, gerundet (stueckLaenge * static_cast<double> (rolle)));
        }
    }

    // Extra gaps. More gaps than slices only silences slices twice, so the count is held there
    // (a wild recipe value must not spin for billions of draws).
    const std::int64_t luecken64 = std::min<std::int64_t> (luecken, static_cast<std::int64_t> (scheiben) + 64);
    while (weg < luecken64)
    {
        const double u = zieheGenau (zustand);
        // Picks a slot after slot 0: with four slices a draw of 0.5 gives trunc(1.5) + 1 = 2.
        const int start =
            std::min ((static_cast<int> (std::trunc (u * std::max (scheiben - 1, 1))) + 1) * d, std::max (laenge - d, 0));
        const int u2 = std::min (laenge - start, d);
        // start is at most laenge - d, so u2 equals d in each pass: if both ramps do not fit now,
        // another draw would not help.
        if (u2 <= 2 * static_cast<std::int64_t> (k))
            break;
        blendeAus (aus, start, k);
        aus.clear (start + k, u2 - 2 * k);
        wz::rampe (aus, start + u2 - k, k, true);
        ++weg;
    }
    puffer = std::move (aus);
}
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Bewegung.h"

#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kvo::rek
{
namespace
{
// Shapes a copy in place by gains and a filter that change over time. gate and pumpen each write a
// gain per sample into a curve, round its jumps with glaetteHuelle and multiply all channels by
// it. bewegung works sample by sample instead: tremolo first, then the sweeping low-pass, then the
// pan. Its start phases come from the caller's zustand, which it advances, so the order and number
// of draws are part of its result.
constexpr std::array<double, 4> perioden { 0.6, 1.2, 2.4, 4.8 };
constexpr double zweiPi = 6.283185307179586;

double periode (int index) noexcept
{
    // Indices outside the table take its nearest end: -1 reads 0.6 s and 7 reads 4.8 s.
    return perioden[static_cast<std::size_t> (std::clamp (index, 0, 3))];
}

double endlichOderNull (float wert) noexcept
{
    return std::isfinite (wert) ? static_cast<double> (wert) : 0.0;
}

bool nutzbar (const juce::AudioBuffer<float>& puffer, double rate) noexcept
{
    return puffer.getNumSamples() > 0 && puffer.getNumChannels() > 0 && rate > 0.0 && std::isfinite (rate);
}

void multipliziere (juce::AudioBuffer<float>& puffer, const std::vector<float>& kurve) noexcept
{
    // Leaving here keeps the buffer's cleared mark, which getWritePointer would remove. The curve
    // must hold at least as many values as the buffer has samples.
    if (puffer.hasBeenCleared())
        return;
    for (int c = 0; c < puffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::multiply (puffer.getWritePointer (c), kurve.data(), puffer.getNumSamples());
}

// Two-pole low-pass in the topology-preserving form, damping 1/0.7071.
struct Tiefpass
{
    double s1 = 0.0, s2 = 0.0;

    double verarbeite (double x, double g, double k, double h) noexcept
    {
        // Solves the feedback loop within the sample, which is why h has to be 1 / (1 + k * g + g
        // * g) for the same g and k.
        const double hp = (x - (g + k) * s1 - s2) * h;
        const double bp = g * hp + s1;
        s1 = bp + g * hp;
        const double lp = g * bp + s2;
        s2 = lp + g * bp;
        return lp;
    }
};
} // namespace

void glaetteHuelle (std::span<float> kurve, int w)
{
    const auto n = static_cast<std::int64_t> (kurve.size());
    if (w <= 1 || n == 0)
        return;
    // Running sums, where summe[j] holds the first j values: any window then costs one
    // subtraction, however large w is. They also keep the old values while the curve is replaced.
    std::vector<double> summe (static_cast<std::size_t> (n) + 1, 0.0);
    for (std::int64_t i = 0; i < n; ++i)
        summe[static_cast<std::size_t> (i + 1)] = summe[static_cast<std::size_t> (i)] + kurve[static_cast<std::size_t> (i)];
    const double erster = kurve.front();
    const double letzter = kurve.back();
    std::vector<float> glatt (kurve.size());
    for (std::int64_t k = 0; k < n; ++k)
    {
        const std::int64_t a = k - w / 2;
        const std::int64_t b = a + w - 1;
        const std::int64_t lo = std::max<std::int64_t> (a, 0);
        const std::int64_t hi = std::min (b, n - 1);
        // Window places outside the curve count as its end values. With w = 4 and k = 0 the window
        // runs from -2 to 1: twice the first value plus values 0 and 1, divided by 4.
        double s = static_cast<double> (std::clamp<std::int64_t> (-a, 0, w)) * erster
                   + static_cast<double> (std::clamp<std::int64_t> (b - (n - 1), 0, w)) * letzter;
        if (hi >= lo)
            s += summe[static_cast<std::size_t> (hi + 1)] - summe[static_cast<std::size_t> (lo)];
        glatt[static_cast<std::size_t> (k)] = static_cast<float> (s / w);
    }
    std::copy (glatt.begin(), glatt.end(), kurve.begin());
}

namespace wz
{
    void gate (juce::AudioBuffer<float>& puffer, double schrittS, std::span<const float> stufen, int zahl,
               double rampeMs, double rate)
    {
        const int n = puffer.getNumSamples();
        zahl = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (std::max (zahl, 0)), stufen.size()));
        if (n < 8 || zahl < 1 || ! (schrittS > 1e-4) || ! nutzbar (puffer, rate))
            return;
        const std::int64_t e = std::max (2, samplesAus (schrittS, rate));
        std::vector<float> kurve (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            // At 4800 samples per step and two gains, sample 10000 lies in step 2 and reads
            // stufen[0] again.
            const float g = stufen[static_cast<std::size_t> ((i / e) % zahl)];
            kurve[static_cast<std::size_t> (i)] = std::isfinite (g) ? g : 0.0f;
        }
        const int w = std::max (1, samplesAus (rampeMs * 0.001, rate));
        // Averaging over w samples turns each jump into a straight ramp of that length; with w = 1
        // the edges stay hard.
        if (w > 1)
            glaetteHuelle (kurve, w);
        multipliziere (puffer, kurve);
    }

    void pumpen (juce::AudioBuffer<float>& puffer, double zyklusS, double tiefe, double erholAnteil,
                 double abfallMs, double rate)
    {
        const int n = puffer.getNumSamples();
        if (n < 64 || ! (tiefe >= 0.001) || ! (zyklusS > 1e-4) || ! nutzbar (puffer, rate))
            return;
        // Keeps the gain from going below 0, which would flip the sign of the signal.
        tiefe = std::min (tiefe, 1.0);
        // Kept as a fraction, so that cycles do not drift by rounding to whole samples.
        const double zyklus = zyklusS * rate;
        const double fall = std::isfinite (abfallMs) || abfallMs > 0.0 ? abfallMs / 1000.0 : 0.0; // NaN, -inf: no fall
        const double tau = zyklusS * erholAnteil > 1e-6 ? zyklusS * erholAnteil : 1e-6; // NaN too
        std::vector<float> kurve (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            const double p = std::fmod (static_cast<double> (i), zyklus) / rate;
            // The share of the depth in force, rising to 1 during the fall and decaying
            // afterwards. With depth 0.8 and a fall of 10 ms the gain is 0.6 after 5 ms, 0.2 after
            // 10 ms and about 0.71 one tau later.
            const double l = p < fall ? p / std::max (fall, 1e-6) : std::exp (-(p - fall) / tau);
            kurve[static_cast<std::size_t> (i)] = static_cast<float> (1.0 - tiefe * l);
        }
        const int w = std::max (1, samplesAus (0.004, rate));
        // Rounds the jump at the start of a cycle, where the recovery is cut off before it has
        // fully reached 1.
        if (w > 1)
            glaetteHuelle (kurve, w);
        multipliziere (puffer, kurve);
    }

    void bewegung (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, std::uint32_t& zustand, double rate)
    {
        if (! rezept.lfoAn && ! rezept.panAn && ! rezept.tremAn)
            return;
        // Drawn before anything else may stop the stage: the sequence must not depend on the buffer.
        const double phaseFilter = zweiPi * ziehe (zustand);
        const double phasePan = zweiPi * ziehe (zustand);
        const double phaseTrem = zweiPi * ziehe (zustand);
        if (! nutzbar (puffer, rate) || puffer.hasBeenCleared())
            return;

        const int n = puffer.getNumSamples();
        const int kanaele = std::min (puffer.getNumChannels(), 2);
        const bool pan = rezept.panAn && puffer.getNumChannels() >= 2;
        const double lfoTiefe = endlichOderNull (rezept.lfoTiefe);
        const double panTiefe = endlichOderNull (rezept.panTiefe);
        const double tremTiefe = endlichOderNull (rezept.tremTiefe);
        const double lfoP = periode (rezept.lfoPeriode);
        const double panP = periode (rezept.panPeriode);
        // Divisors 1, 2 and 3 give periods of 0.6, 0.3 and 0.2 s; zero and negative ones count as
        // 1.
        const double tremP = 0.6 / std::max (rezept.tremTeiler, 1);
        const double daempfung = 1.0 / 0.7071;
        std::array<Tiefpass, 2> filter {};
        std::array<float*, 2> d { puffer.getWritePointer (0), kanaele > 1 ? puffer.getWritePointer (1) : nullptr };
        double g = 0.0, h = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            // tan and exp2 are costly, so the corner moves only every 32 samples. Sample 0 is
            // among them, so g and h are set before the filter first uses them.
            if (rezept.lfoAn && i % 32 == 0)
            {
                // For a positive depth y runs from 0 to lfoTiefe octaves downwards: 8000 Hz with
                // depth 2 sweeps between 8000 and 2000 Hz.
                const double y = (std::sin (zweiPi * t / lfoP + phaseFilter) * 0.5 + 0.5) * lfoTiefe;
                // Past ±60 octaves the corner is held at its ends anyway; the bound keeps 2^y above 0.
                double fc = static_cast<double> (rezept.lfoFc) / std::exp2 (std::clamp (y, -60.0, 60.0));
                // Written as a negation so that a NaN corner ends at 40 Hz too.
                if (! (fc >= 40.0))
                    fc = 40.0;
                fc = std::max (std::min (fc, 0.45 * rate), 1.0);
                g = std::tan (juce::MathConstants<double>::pi * fc / rate);
                h = 1.0 / (1.0 + daempfung * g + g * g);
            }
            // Swings between 1 and 1 - tremTiefe: at depth 0.5 the lowest gain is 1 - 2 * 0.25 =
            // 0.5.
            const double a = rezept.tremAn ? 1.0 - (1.0 - std::cos (zweiPi * t / tremP + phaseTrem)) * (tremTiefe * 0.5)
                                           : 1.0;
            std::array<double, 2> x {};
            for (int c = 0; c < kanaele; ++c)
            {
                x[static_cast<std::size_t> (c)] = a * d[static_cast<std::size_t> (c)][i];
                if (rezept.lfoAn)
                    x[static_cast<std::size_t> (c)] =
                        filter[static_cast<std::size_t> (c)].verarbeite (x[static_cast<std::size_t> (c)], g, daempfung, h);
            }
            if (pan)
            {
                // The limit keeps the quieter side audible: at w = 0.9 the left gain is still
                // about 0.11 and the right about 1.41.
                const double w = std::clamp (std::sin (zweiPi * t / panP + phasePan) * panTiefe, -0.9, 0.9);
                const double winkel = (w + 1.0) * juce::MathConstants<double>::pi / 4.0;
                // The factor, the root of 2, makes both gains 1 in the middle, where cosine and
                // sine are 0.7071. Each channel is only scaled; nothing crosses over to the other.
                x[0] = std::cos (winkel) * x[0] * 1.41421354;
                x[1] = std::sin (winkel) * x[1] * 1.41421354;
            }
            for (int c = 0; c < kanaele; ++c)
                d[static_cast<std::size_t> (c)][i] = static_cast<float> (x[static_cast<std::size_t> (c)]);
        }
    }
} // namespace wz
} // namespace kvo::rek

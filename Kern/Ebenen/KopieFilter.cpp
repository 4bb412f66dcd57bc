// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieFilter.h"

#include "Kern/Ebenen/Ausgleich.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Effekte/Zustandsfilter.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <cmath>
#include <cstdint>

namespace kvo::rek::wz
{
namespace
{
// Turns recipe settings into filter coefficients and runs them over the first two channels of a
// copy. The shelves and the peak compute biquad coefficients in double and share one runner that
// divides them by a0, while the band limit runs state-variable sections sample by sample. The copy
// filter wraps the band limit: it measures the gated level before and after and can put the
// unfiltered copy back. The gain ceiling here bounds the shelves, the peak and the width in both
// directions.
constexpr double groessterGewinnDb = 60.0;

// Runs a biquad over channels 0 and 1 only; the rest of the buffer is not ours to colour.
void biquadVorn (juce::AudioBuffer<float>& puffer, double b0, double b1, double b2, double a0, double a1,
                 double a2) noexcept
{
    const int kanaele = std::min (puffer.getNumChannels(), 2);
    if (kanaele < 1 || puffer.getNumSamples() < 1 || puffer.hasBeenCleared() || ! std::isfinite (a0) || a0 == 0.0)
        return;
    // Refers to the caller's samples, so the filter works in place. Taking the write pointers
    // drops puffer's cleared flag, which is why a cleared buffer returns before this.
    juce::AudioBuffer<float> vorn (puffer.getArrayOfWritePointers(), kanaele, puffer.getNumSamples());
    iirJeKanal (b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0, vorn);
}

bool ohneGewinn (double db) noexcept
{
    // Negated so that a gain that is not a number also counts as none.
    return ! (std::abs (db) >= 0.01);
}

enum class Regal
{
    tief,
    hoch
};

void regal (juce::AudioBuffer<float>& puffer, Regal art, double hz, double db, double rate, double unten) noexcept
{
    if (ohneGewinn (db) || ! (rate > 0.0) || ! std::isfinite (rate))
        return;
    const double f = gehalten (hz, unten, 0.45 * rate);
    // A is the square root of the amplitude gain, hence 40 and not 20: 6 dB gives A = 1.4125, and
    // the low shelf reaches A * A = 1.995 at the bottom.
    const double A = std::pow (10.0, gehalten (db, -groessterGewinnDb, groessterGewinnDb) / 40.0);
    const double w0 = 2.0 * juce::MathConstants<double>::pi * f / rate;
    const double c = std::cos (w0);
    const double alpha = std::sin (w0) / 2.0 * std::sqrt (2.0);
    const double wa = 2.0 * std::sqrt (A) * alpha;
    if (art == Regal::tief)
        biquadVorn (puffer, A * ((A + 1) - (A - 1) * c + wa), 2 * A * ((A - 1) - (A + 1) * c),
                    A * ((A + 1) - (A - 1) * c - wa), (A + 1) + (A - 1) * c + wa, -2 * ((A - 1) + (A + 1) * c),
                    (A + 1) + (A - 1) * c - wa);
    else
        biquadVorn (puffer, A * ((A + 1) + (A - 1) * c + wa), -2 * A * ((A - 1) + (A + 1) * c),
                    A * ((A + 1) + (A - 1) * c - wa), (A + 1) - (A - 1) * c + wa, 2 * ((A - 1) - (A + 1) * c),
                    (A + 1) - (A - 1) * c - wa);
}

// h is derived from g and k here, so changing either of them later would need a new h as well.
kvo::Zustandsfilter abschnitt (std::int32_t modus, float g, float k) noexcept
{
    kvo::Zustandsfilter s;
    s.modus = modus;
    s.g = g;
    s.k = k;
    s.h = 1.0f / (1.0f + k * g + g * g);
    return s;
}
} // namespace

void tiefRegal (juce::AudioBuffer<float>& puffer, double hz, double db, double rate) noexcept
{
    regal (puffer, Regal::tief, hz, db, rate, 30.0);
}

void hochRegal (juce::AudioBuffer<float>& puffer, double hz, double db, double rate) noexcept
{
    regal (puffer, Regal::hoch, hz, db, rate, 200.0);
}

void spitze (juce::AudioBuffer<float>& puffer, double hz, double q, double db, double rate) noexcept
{
    // Unlike with the shelves, an hz out of range is not pulled to the edge: at 48000 Hz the limit
    // is 21600, so a peak at 22000 is left out.
    if (ohneGewinn (db) || ! (rate > 0.0) || ! std::isfinite (rate) || ! (hz >= 20.0 && hz <= 0.45 * rate))
        return;
    const double A = std::pow (10.0, gehalten (db, -groessterGewinnDb, groessterGewinnDb) / 40.0);
    const double w0 = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const double c = std::cos (w0);
    // Above Q 100 the poles sit so close to the unit circle that float state rings for ever.
    const double alpha = std::sin (w0) / (2.0 * gehalten (q, 0.05, 100.0));
    biquadVorn (puffer, 1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

void breite (juce::AudioBuffer<float>& puffer, double seitenDb) noexcept
{
    if (puffer.getNumChannels() < 2 || ohneGewinn (seitenDb) || puffer.hasBeenCleared())
        return;
    // Left 1 and right 0 with 6 dB: mid 0.5 and side 0.998 give 1.498 and -0.498; the sum of both
    // channels stays 1.
    const auto g = static_cast<float> (std::pow (10.0, gehalten (seitenDb, -groessterGewinnDb, groessterGewinnDb) / 20.0));
    float* l = puffer.getWritePointer (0);
    float* r = puffer.getWritePointer (1);
    for (int i = 0; i < puffer.getNumSamples(); ++i)
    {
        const float mitte = (l[i] + r[i]) * 0.5f;
        const float seite = (l[i] - r[i]) * 0.5f * g;
        l[i] = mitte + seite;
        r[i] = mitte - seite;
    }
}

void bandGrenze (juce::AudioBuffer<float>& puffer, double hpHz, double lpHz, double rate) noexcept
{
    if (! (rate > 0.0) || ! std::isfinite (rate))
        rate = 48000.0;
    const double r = 0.45 * rate;
    const bool hoch = hpHz > 20.0;
    const bool tief = lpHz > 20.0 && lpHz < r;
    if ((! hoch && ! tief) || puffer.hasBeenCleared())
        return;
    const auto gAus = [rate] (double eck) {
        return static_cast<float> (std::tan (juce::MathConstants<double>::pi * eck / rate));
    };
    // Bounded by r, the argument of the tangent stays below its pole at half the rate; tief
    // already guarantees that for the low-pass.
    const float gHoch = gAus (std::min (std::max (hpHz, 1.0), r));
    const float gTief = tief ? gAus (lpHz) : 0.0f;
    // The sections are made anew for each channel, so the ringing of the left does not carry over
    // into the right.
    for (int k = 0; k < std::min (puffer.getNumChannels(), 2); ++k)
    {
        // Butterworth pair for the fourth-order high-pass; its dampings are 2 cos(pi/8), 2 cos(3 pi/8).
        auto h1 = abschnitt (2, gHoch, 1.8477458f);
        auto h2 = abschnitt (2, gHoch, 0.7653686f);
        auto t = abschnitt (0, gTief, 1.4142271f);
        float* x = puffer.getWritePointer (k);
        for (int i = 0; i < puffer.getNumSamples(); ++i)
        {
            float y = x[i];
            if (hoch)
                y = h2.schritt (h1.schritt (y));
            if (tief)
                y = t.schritt (y);
            x[i] = y;
        }
    }
}

double verlustDb (double referenz, double nachher) noexcept
{
    const double v = 20.0 * std::log10 (std::max (nachher / referenz, 1e-9));
    // Half the level gives about -6 dB. A quotient that is not a number, as from 0 / 0, fails the
    // comparison and counts as the full loss of -100.
    return v >= -100.0 ? v : -100.0;
}

void kopieFilter (const Rechenkontext& kontext, juce::AudioBuffer<float>& puffer, const KopieRezept& rezept,
                  const MotorWerte& werte)
{
    if (! ueberHalb (werte.kopieFilterAn))
        return;
    const double hp = rezept.hpHz;
    const double tp = rezept.tpHz;
    if (hp <= 20.0 && tp >= 19000.0)
        return;
    const int nurAufgabe = rezeptAnzahl (werte.kopieFilterNurAufgabe, -1, anzahlAufgaben);
    if (nurAufgabe >= 0 && nurAufgabe != rezept.aufgabe)
        return;
    if (ueberHalb (werte.kopieFilterGrenzeAus))
    {
        bandGrenze (puffer, hp, tp, kontext.rate);
        return;
    }
    const juce::AudioBuffer<float> vorher (puffer);
    std::int64_t zahl = 0;
    const double referenz = mess::effektivAktiv (vorher, zahl);
    bandGrenze (puffer, hp, tp, kontext.rate);
    const double grenze = werte.rolleMaxVerlustDb;
    // All or nothing: with a limit of 6 dB, a fall from 0.2 to 0.08 is about -8 dB and brings the
    // unfiltered copy back. A reference near zero gives no usable ratio, so such a copy stays
    // filtered.
    if (referenz > 1e-7 && grenze > 0.01)
        if (verlustDb (referenz, mess::effektivAktiv (puffer, zahl)) < -grenze)
            puffer = vorher;
}
} // namespace kvo::rek::wz

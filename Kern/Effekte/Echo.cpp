// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Echo.h"

#include "Kern/Effekte/WeichKappen.h"
#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
bool plusNull (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits == 0;
}
} // namespace

double Echo::zeitMs (int notenwert, double bpm)
{
    constexpr double schlaege[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
    const double b = schlaege[std::clamp (notenwert, 0, 4)];
    // Written so that a missing or non-finite tempo counts as the slowest one.
    const double tempo = bpm > 20.0 ? bpm : 20.0;
    return std::clamp (b * 60000.0 / tempo, 20.0, 2000.0);
}

// NaN keeps the previous target: a glide that met NaN would stay NaN.
void Echo::setRueckkopplungZiel (float anteil)
{
    rueck.setTargetValue (kvo::klemmeOder (anteil, 0.0f, 0.98f, rueck.getTargetValue()));
}

void Echo::setMixZiel (float neu) { mix.setTargetValue (kvo::klemmeOder (neu, 0.0f, 1.0f, mix.getTargetValue())); }

void Echo::bereite (double neueRate, int kanaele)
{
    rate = neueRate > 0.0 ? neueRate : 44100.0;
    laenge = 4 + static_cast<int> (4.0 * rate);
    speicher.setSize (std::max (1, kanaele), laenge);
    speicher.clear();
    glaettung = 1.0 - std::exp (-1.0 / (0.05 * rate));
    const int rampe = static_cast<int> (std::floor (0.03 * rate));
    rueck.reset (rampe);
    mix.reset (rampe);
    leere();
}

void Echo::leere()
{
    speicher.clear();
    schreib = 0;
    if (laenge > 2)
        ziel = std::clamp (ziel, 1.0, static_cast<double> (laenge - 2));
    aktuell = ziel;
    rueck.setCurrentAndTargetValue (rueck.getTargetValue());
    mix.setCurrentAndTargetValue (mix.getTargetValue());
    letzterEinL = letzterAusL = letzterEinR = letzterAusR = 0.0f;
    nullen = laenge;
}

void Echo::verarbeite (juce::AudioBuffer<float>& puffer, double ms)
{
    const int frames = puffer.getNumSamples();
    const int kanaele = std::min (speicher.getNumChannels(), puffer.getNumChannels());
    if (frames <= 0 || kanaele <= 0 || laenge < 3)
        return;

    const double oben = static_cast<double> (laenge - 2);
    // A non-finite time would turn into a wild read position: keep the last target instead.
    if (std::isfinite (ms))
        ziel = std::clamp (ms / 1000.0 * rate, 1.0, oben);

    // Silence into an empty memory with every glide at rest gives silence and the same state
    // one block on: only the write position moves.
    const double naechstes = aktuell + (ziel - aktuell) * glaettung;
    if (nullen >= laenge && ! rueck.isSmoothing() && ! mix.isSmoothing() && naechstes == aktuell && aktuell >= 1.0
        && aktuell <= oben && plusNull (letzterEinL) && plusNull (letzterAusL) && plusNull (letzterEinR)
        && plusNull (letzterAusR) && kvo::stillAuslassbar (puffer, kanaele, frames))
    {
        schreib = static_cast<int> ((static_cast<std::int64_t> (schreib) + frames) % laenge);
        return;
    }

    const bool zwei = kanaele > 1;
    const bool pp = pingPong && zwei;
    float* ausL = puffer.getWritePointer (0);
    float* ausR = zwei ? puffer.getWritePointer (1) : ausL;
    float* memL = speicher.getWritePointer (0);
    float* memR = zwei ? speicher.getWritePointer (1) : memL;

    auto rueckweg = [] (float u, float& letzterEin, float& letzterAus)
    {
        if (! std::isfinite (u))
        {
            letzterEin = 0.0f;
            letzterAus = 0.0f;
            return 0.0f;
        }
        // DC blocker, so a constant input cannot build up through the loop.
        const float y = u - letzterEin + 0.995f * letzterAus;
        letzterEin = u;
        letzterAus = y;
        const float t = std::tanh (y);
        return std::abs (t) < 1e-25f ? 0.0f : t;
    };

    for (int i = 0; i < frames; ++i)
    {
        aktuell += (ziel - aktuell) * glaettung;
        if (aktuell < 1.0 || aktuell > oben)
            aktuell = std::clamp (std::isfinite (aktuell) ? aktuell : ziel, 1.0, std::max (1.0, oben));

        // A delay a hair above a whole number of samples would round the wrapped position onto
        // the ring length itself.
        const double pos = kvo::umlauf (static_cast<double> (schreib) - aktuell, static_cast<double> (laenge));
        const int i0 = static_cast<int> (pos);
        const auto bruch = static_cast<float> (pos - static_cast<double> (i0));
        const int i1 = i0 + 1 >= laenge ? 0 : i0 + 1;
        const float dl = memL[i0] + (memL[i1] - memL[i0]) * bruch;
        const float dr = memR[i0] + (memR[i1] - memR[i0]) * bruch;

        const float f = rueck.getNextValue();
        const float m = mix.getNextValue();
        const float rueckL = rueckweg (f * dl, letzterEinL, letzterAusL);
        const float rueckR = rueckweg (f * dr, letzterEinR, letzterAusR);

        const float einL = ausL[i];
        const float einR = ausR[i];
        if (pp)
        {
            memL[schreib] = weichKappen (rueckR + (einL + einR) * 0.5f, 2.0f, 4.0f);
            memR[schreib] = weichKappen (rueckL, 2.0f, 4.0f);
        }
        else
        {
            memL[schreib] = weichKappen (rueckL + einL, 2.0f, 4.0f);
            memR[schreib] = weichKappen (rueckR + einR, 2.0f, 4.0f);
        }
        ausL[i] = einL + dl * m;
        ausR[i] = einR + dr * m;
        nullen = plusNull (memL[schreib]) && plusNull (memR[schreib]) ? std::min (nullen + 1, laenge) : 0;

        if (++schreib >= laenge)
            schreib = 0;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Filterpaar.h"

#include "Kern/Stimmen/Klemme.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs each sample through high-pass, two bells and low-pass in series, while cutoff, Q and gain
// glide towards targets set from outside. The setters store targets, and verarbeite moves the
// current values and recomputes coefficients at a fixed interval. The pass filters fade in and out
// through a dry/wet mix, whereas a bell fades through its gain, which is neutral at 0 dB. A filter
// counts as active until its fade has ended, and inactive ones are neither glided nor run. bereite
// must come first, since the glide speeds and the frequency limit depend on the rate.
constexpr double zweiPi = 6.283185307179586;
// Samples between two glide steps. The 32.0 in bereite's glaettung has to match it, or the glide
// time changes.
constexpr int glaettTakt = 32;
} // namespace

// Limits to 20 Hz .. 0.45 * rate, which is 21600 Hz at 48 kHz. A NaN would come out as the upper
// limit, so the setters test for it first.
double Filterpaar::begrenzeHz (float hz) const
{
    return hz < 20.0f ? 20.0 : std::min (0.45 * rate, static_cast<double> (hz));
}

void Filterpaar::leereSektionen (std::array<Sektion, 2>& s)
{
    for (auto& k : s)
    {
        k.s1 = 0.0;
        k.s2 = 0.0;
    }
}

void Filterpaar::bereite (double neueRate, int neueKanaele)
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    kanaele = static_cast<std::uint32_t> (std::clamp (neueKanaele, 1, 2));
    // Share of the remaining distance covered per glide step, for a time constant of 15 ms: at 48
    // kHz 1 - exp(-32 / 720), about 0.0435.
    glaettung = 1.0 - std::exp (-32.0 / (0.015 * rate));
    // Mix change per sample for a 5 ms fade, 1/240 at 48 kHz.
    mischSchritt = 1.0f / static_cast<float> (std::max (1.0, 0.005 * rate));
    zaehler = 0;

    int nr = 0;
    // The order matters: the first entry is computed as the high-pass, the second as the low-pass.
    for (Grenze* g : { &hochpass, &tiefpass })
    {
        g->mischung = g->an ? 1.0f : 0.0f;
        g->aktLog = g->zielLog;
        g->aktQ = g->zielQ;
        leereSektionen (g->sektion);
        // The rate may have changed since the last computation.
        g->letzteLog = -1.0;
        rechneKoeffizienten (*g, nr++ == 0);
    }
    for (auto& b : glocken)
    {
        b.aktLog = b.zielLog;
        b.aktQ = b.zielQ;
        b.aktDb = b.zielDb;
        leereSektionen (b.sektion);
        b.letzteLog = -1.0;
        rechneKoeffizienten2 (b);
    }
}

void Filterpaar::leere()
{
    // A glide state that went non-finite (fields written directly) would keep the coefficients
    // non-finite after the sections are cleared: it jumps to its target.
    const auto heile = [] (double& akt, double ziel, double ersatz, double& letzte)
    {
        if (! std::isfinite (akt))
        {
            akt = std::isfinite (ziel) ? ziel : ersatz;
            // Resetting the frequency's marker is enough even if Q or gain was repaired, since one
            // mismatch forces the recomputation.
            letzte = -1.0;
        }
    };
    for (Grenze* g : { &hochpass, &tiefpass })
    {
        heile (g->aktLog, g->zielLog, std::log2 (20.0), g->letzteLog);
        heile (g->aktQ, g->zielQ, 0.707, g->letzteLog);
        leereSektionen (g->sektion);
    }
    for (auto& b : glocken)
    {
        // The fallback 10.0 is a log2 value and means 1024 Hz.
        heile (b.aktLog, b.zielLog, 10.0, b.letzteLog);
        heile (b.aktQ, b.zielQ, 1.0, b.letzteLog);
        heile (b.aktDb, b.zielDb, 0.0, b.letzteLog);
        leereSektionen (b.sektion);
    }
}

void Filterpaar::setGrenze (Grenze& g, bool an, float hz, float q)
{
    // When switching off, frequency and Q are ignored, so the fade-out runs on with the last
    // setting.
    if (an)
    {
        // NaN keeps the previous target: the glides would carry it into the coefficients.
        if (! std::isnan (hz))
            g.zielLog = std::log2 (begrenzeHz (hz));
        g.zielQ = kvo::klemmeOder (static_cast<double> (q), 0.707, 6.0, g.zielQ);
        // Switched on from silence: start at the new setting instead of gliding to it.
        if (! g.an && g.mischung <= 0.0f)
        {
            g.aktLog = g.zielLog;
            g.aktQ = g.zielQ;
            leereSektionen (g.sektion);
            g.letzteLog = -1.0;
        }
    }
    g.an = an;
}

void Filterpaar::setGlocke (int index, float hz, float db, float q)
{
    auto& b = glocken[static_cast<std::size_t> (std::clamp (index, 0, 1))];
    const bool warAktiv = istAktiv (b);
    // NaN keeps the previous target: the glides would carry it into the coefficients.
    if (! std::isnan (hz))
        b.zielLog = std::log2 (begrenzeHz (hz));
    b.zielQ = kvo::klemmeOder (static_cast<double> (q), 0.3, 8.0, b.zielQ);
    double ziel = kvo::klemmeOder (static_cast<double> (db), -18.0, 18.0, b.zielDb);
    // istAktiv compares with exactly 0, so a tiny leftover gain would keep the bell running for no
    // audible effect.
    if (std::abs (ziel) < 0.001)
        ziel = 0.0;
    b.zielDb = ziel;
    // Back from 0 dB: jump to the new frequency and Q, and let only the gain fade in.
    if (! warAktiv && ziel != 0.0)
    {
        b.aktLog = b.zielLog;
        b.aktQ = b.zielQ;
        leereSektionen (b.sektion);
        b.letzteLog = -1.0;
        // Computed at once, because a bell has no dry/wet mix to hide old coefficients until the
        // next glide step. aktDb is still 0 here, so the bell starts as a neutral filter.
        rechneKoeffizienten2 (b);
    }
}

void Filterpaar::rechneKoeffizienten (Grenze& g, bool hoch)
{
    if (g.aktLog == g.letzteLog && g.aktQ == g.letzteQ)
        return;
    g.letzteLog = g.aktLog;
    g.letzteQ = g.aktQ;

    // Limited again because the rate may have dropped since the target was set: 20 kHz set at 48
    // kHz becomes 14400 Hz after bereite with 32 kHz.
    const double f = std::min (std::max (std::exp2 (g.aktLog), 20.0), 0.45 * rate);
    const double w0 = zweiPi * f / rate;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * g.aktQ);
    const double a0 = 1.0 + alpha;
    Sektion k;
    if (hoch)
    {
        k.b0 = (1.0 + cw) / 2.0 / a0;
        k.b1 = -(1.0 + cw) / a0;
    }
    else
    {
        k.b0 = (1.0 - cw) / 2.0 / a0;
        k.b1 = (1.0 - cw) / a0;
    }
    k.b2 = k.b0;
    k.a1 = -2.0 * cw / a0;
    k.a2 = (1.0 - alpha) / a0;
    // Copies coefficients only; the sections keep s1 and s2, so the sound carries on through a
    // glide.
    for (auto& s : g.sektion)
    {
        s.b0 = k.b0;
        s.b1 = k.b1;
        s.b2 = k.b2;
        s.a1 = k.a1;
        s.a2 = k.a2;
    }
}

void Filterpaar::rechneKoeffizienten2 (Glocke& g)
{
    if (g.aktLog == g.letzteLog && g.aktQ == g.letzteQ && g.aktDb == g.letzteDb)
        return;
    g.letzteLog = g.aktLog;
    g.letzteQ = g.aktQ;
    g.letzteDb = g.aktDb;

    // a is the square root of the linear gain, and the centre frequency is raised by a * a: +12 dB
    // gives a = 1.995 and a factor of 3.98.
    const double a = std::pow (10.0, g.aktDb / 40.0);
    const double f = std::min (std::max (std::exp2 (g.aktLog), 20.0), 0.45 * rate);
    const double w0 = zweiPi * f / rate;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * g.aktQ);
    const double d = 1.0 + alpha / a;
    for (auto& s : g.sektion)
    {
        s.b0 = (1.0 + alpha * a) / d;
        s.b1 = -2.0 * cw / d;
        s.a1 = s.b1;
        s.b2 = (1.0 - alpha * a) / d;
        s.a2 = (1.0 - alpha / a) / d;
    }
}

void Filterpaar::verarbeite (juce::AudioBuffer<float>& puffer)
{
    if (! istAktiv (hochpass) && ! istAktiv (tiefpass) && ! istAktiv (glocken[0]) && ! istAktiv (glocken[1]))
        return;

    const int frames = puffer.getNumSamples();
    const int n = std::min (puffer.getNumChannels(), static_cast<int> (kanaele));
    if (frames <= 0 || n <= 0)
        return;
    std::array<float*, 2> kanal {};
    for (int c = 0; c < n; ++c)
        kanal[static_cast<std::size_t> (c)] = puffer.getWritePointer (c);

    for (int i = 0; i < frames; ++i)
    {
        if (zaehler == 0)
        {
            int nr = 0;
            for (Grenze* g : { &hochpass, &tiefpass })
            {
                const bool hoch = nr++ == 0;
                if (! istAktiv (*g))
                    continue;
                // The step is taken in octaves: from 100 Hz towards 400 Hz at 48 kHz the first one
                // covers 0.0435 of 2 octaves and lands near 106 Hz.
                g->aktLog += (g->zielLog - g->aktLog) * glaettung;
                g->aktQ += (g->zielQ - g->aktQ) * glaettung;
                rechneKoeffizienten (*g, hoch);
            }
            for (auto& b : glocken)
            {
                if (! istAktiv (b))
                    continue;
                b.aktLog += (b.zielLog - b.aktLog) * glaettung;
                b.aktQ += (b.zielQ - b.aktQ) * glaettung;
                b.aktDb += (b.zielDb - b.aktDb) * glaettung;
                // The glide only approaches 0, so the last bit is cut off to make the bell
                // inactive. From 18 dB at 48 kHz this takes about 221 steps, or 0.15 s.
                if (b.zielDb == 0.0 && std::abs (b.aktDb) < 0.001)
                    b.aktDb = 0.0;
                else
                    rechneKoeffizienten2 (b);
            }
        }
        zaehler = (zaehler + 1) % glaettTakt;

        // Read after the glide step, which may just have switched a bell off.
        const bool hp = istAktiv (hochpass);
        const bool g0 = istAktiv (glocken[0]);
        const bool g1 = istAktiv (glocken[1]);
        const bool tp = istAktiv (tiefpass);

        for (int c = 0; c < n; ++c)
        {
            const auto k = static_cast<std::size_t> (c);
            double x = kanal[k][i];
            if (hp)
            {
                const double y = hochpass.sektion[k].schritt (x);
                x = x + (y - x) * static_cast<double> (hochpass.mischung);
            }
            if (g0)
                x = glocken[0].sektion[k].schritt (x);
            if (g1)
                x = glocken[1].sektion[k].schritt (x);
            if (tp)
            {
                const double y = tiefpass.sektion[k].schritt (x);
                x = x + (y - x) * static_cast<double> (tiefpass.mischung);
            }
            kanal[k][i] = static_cast<float> (x);
        }

        // Advanced after both channels are done, so that they share one mix value per frame. The
        // limits make the fade end at exactly 0 or 1, and 0 is what lets istAktiv turn false.
        for (Grenze* g : { &hochpass, &tiefpass })
            g->mischung = g->an ? std::min (1.0f, g->mischung + mischSchritt) : std::max (0.0f, g->mischung - mischSchritt);
    }
}

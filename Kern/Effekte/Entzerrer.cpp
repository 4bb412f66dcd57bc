// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Entzerrer.h"

#include "Kern/Stimmen/Klemme.h"

#include <cmath>

namespace kvo
{
// Filters a buffer in place, each channel through a high-pass, then a low shelf, then a high
// shelf, skipping stages that are switched off. setWerte turns cutoff and gains into coefficients
// and on/off flags, and verarbeite reads them for the whole block. Both channels share the
// settings but keep their own filter states. bereite has to run before the first block and again
// after a rate change, and setWerte after it, because bereite sets both gains to 0 dB.
void Entzerrer::bereite (double neueRate, int neueKanaele) noexcept
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    kanaele = juce::jlimit (1, 2, neueKanaele);
    for (auto& f : hp)
    {
        f.rate = rate;
        f.setGrenzfrequenz (grenzfrequenz);
    }
    leere();
    // 1e9 lies outside the clamped gain range, so the next setWerte cannot match it and has to
    // recompute. Without this an unchanged gain would keep coefficients made for the old rate.
    letzteTiefDb = 1.0e9f;
    letzteHochDb = 1.0e9f;
    setWerte (grenzfrequenz, 0.0f, 0.0f);
}

// a is the square root of the linear gain: +12 dB gives a = 1.995, and the shelf's plateau reaches
// a * a = 3.98.
void Entzerrer::regalRechnen (Regal& r, bool istTief, double fs, double frequenz, float db) noexcept
{
    const double w0 = juce::MathConstants<double>::twoPi * unterNyquist (frequenz, fs) / fs;
    const double a = std::pow (10.0, static_cast<double> (db) / 40.0);
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / 2.0 * std::sqrt (2.0);   // shelf slope 1
    const double wa = 2.0 * std::sqrt (a) * alpha;

    double b0, b1, b2, a0, a1, a2;
    if (istTief)
    {
        b0 = a * ((a + 1.0) - (a - 1.0) * cw + wa);
        b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw);
        b2 = a * ((a + 1.0) - (a - 1.0) * cw - wa);
        a0 = (a + 1.0) + (a - 1.0) * cw + wa;
        a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cw);
        a2 = (a + 1.0) + (a - 1.0) * cw - wa;
    }
    else
    {
        b0 = a * ((a + 1.0) + (a - 1.0) * cw + wa);
        b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
        b2 = a * ((a + 1.0) + (a - 1.0) * cw - wa);
        a0 = (a + 1.0) - (a - 1.0) * cw + wa;
        a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
        a2 = (a + 1.0) - (a - 1.0) * cw - wa;
    }
    // Dividing by a0 lets schritt work without an a0 term. s1 and s2 stay untouched, so a gain
    // change does not interrupt the running filter.
    r.b0 = b0 / a0;
    r.b1 = b1 / a0;
    r.b2 = b2 / a0;
    r.a1 = a1 / a0;
    r.a2 = a2 / a0;
}

void Entzerrer::setWerte (float hochpassHz, float tiefDb, float hochDb) noexcept
{
    // A negative or NaN cutoff fails the comparison and becomes 0, which verarbeite treats as
    // high-pass off.
    grenzfrequenz = hochpassHz > 0.0f ? hochpassHz : 0.0f;
    for (auto& f : hp)
        f.setGrenzfrequenz (grenzfrequenz);

    // A NaN gain never compares equal, is clamped to NaN and leaves its shelf inactive.
    const auto setze = [this] (float db, float& letzte, bool& aktiv, std::array<Regal, 2>& regale, bool istTief,
                               double frequenz)
    {
        const float g = db < -24.0f ? -24.0f : (db > 12.0f ? 12.0f : db);
        if (g == letzte)
            return;
        letzte = g;
        aktiv = std::abs (g) > 0.01f;
        if (! aktiv)
            return;
        regalRechnen (regale[0], istTief, rate, frequenz, g);
        // Copies the coefficients one by one, because assigning the whole Regal would overwrite
        // the second channel's s1 and s2 with the first channel's.
        regale[1].b0 = regale[0].b0;
        regale[1].b1 = regale[0].b1;
        regale[1].b2 = regale[0].b2;
        regale[1].a1 = regale[0].a1;
        regale[1].a2 = regale[0].a2;
    };
    setze (tiefDb, letzteTiefDb, tiefAn, tief, true, 120.0);
    setze (hochDb, letzteHochDb, hochAn, hoch, false, 6000.0);
}

void Entzerrer::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    const bool hpAn = grenzfrequenz > 0.5f;
    if (! hpAn && ! tiefAn && ! hochAn)
        return;

    // kanaele is at most 2, so k stays inside the filter arrays; further buffer channels pass
    // through unchanged.
    const int n = juce::jmin (puffer.getNumChannels(), static_cast<int> (kanaele));
    const int frames = puffer.getNumSamples();
    for (int k = 0; k < n; ++k)
    {
        float* x = puffer.getWritePointer (k);
        auto& f = hp[(size_t) k];
        auto& t = tief[(size_t) k];
        auto& h = hoch[(size_t) k];
        const bool hpKanal = hpAn && f.aktiv;
        for (int i = 0; i < frames; ++i)
        {
            float v = x[i];
            if (hpKanal)
                v = f.stufe2.schritt (f.stufe1.schritt (v));
            if (tiefAn || hochAn)
            {
                double d = static_cast<double> (v);
                if (tiefAn)
                    d = t.schritt (d);
                if (hochAn)
                    d = h.schritt (d);
                v = static_cast<float> (d);
            }
            x[i] = v;
        }
    }
}

void Entzerrer::leere() noexcept
{
    for (auto& f : hp)
        f.leere();
    for (auto* r : { &tief, &hoch })
        for (auto& s : *r)
            s.s1 = s.s2 = 0.0;
}
} // namespace kvo

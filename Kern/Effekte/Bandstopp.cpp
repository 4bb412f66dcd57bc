// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Bandstopp.h"

#include <algorithm>
#include <cmath>

// Feeds each frame of the live signal into a ring and, while a stop runs, replaces the output with
// a read from that ring at falling speed. A stop ends by arming a fade-in, and once that has run
// out, blocks pass unchanged again. Ring, positions and counters carry over between blocks. Until
// bereite has sized the ring, a trigger is refused and blocks pass untouched.
Bandstopp::Bandstopp() { einblendGesamt = std::max (16, static_cast<int> (std::lround (0.02 * rate))); }

void Bandstopp::bereite (double neueRate, int neueKanaele)
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    kanaele = std::clamp (neueKanaele, 1, 2);
    const int neu = std::max (4096, static_cast<int> (std::lround (2.0 * rate)));
    if (neu != laenge || ring.getNumChannels() != kanaele)
    {
        ring.setSize (kanaele, neu);
        laenge = neu;
    }
    leere();
}

void Bandstopp::leere() noexcept
{
    ring.clear();
    schreib = 0;
    lese = 0.0;
    tempo = 1.0;
    gain = 1.0f;
    rest = gesamt = 0;
    aktiv = false;
    einblendRest = 0;
    einblendGesamt = std::max (16, static_cast<int> (std::lround (0.02 * rate)));
}

bool Bandstopp::ausloesen (double sekunden) noexcept
{
    if (aktiv || laenge < 1 || ! (sekunden > 0.0) || ! std::isfinite (sekunden))
        return false;
    // A stop longer than a day is no stop any more; the bound keeps the sample count in range.
    const double s = std::min (sekunden, 86400.0);
    gesamt = rest = std::max<std::int64_t> (64, std::llround (s * rate));
    // Playback starts on the newest recorded sample; with schreib at 0 that one sits at the ring's
    // end.
    lese = static_cast<double> (schreib > 0 ? schreib - 1 : laenge - 1);
    tempo = 1.0;
    gain = 1.0f;
    aktiv = true;
    // A stop triggered during the fade-in cancels it and takes over at full gain.
    einblendRest = 0;
    return true;
}

void Bandstopp::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    const int frames = puffer.getNumSamples();
    const int n = puffer.getNumChannels();
    if (frames < 1 || n < 1 || laenge < 1)
        return;

    float* const* x = puffer.getArrayOfWritePointers();
    float* const* r = ring.getArrayOfWritePointers();
    const auto laengeD = static_cast<double> (laenge);

    // No stop and no fade: the block only goes into the ring, in runs up to its end.
    if (! aktiv && einblendRest <= 0)
    {
        for (int start = 0; start < frames;)
        {
            // A block that crosses the ring's end is split: with laenge 96000 and schreib 95900,
            // 256 frames go in as 100 and 156.
            const int m = std::min (frames - start, laenge - schreib);
            for (int c = 0; c < kanaele; ++c)
                std::copy_n (x[std::min (c, n - 1)] + start, m, r[c] + schreib);
            schreib += m;
            if (schreib >= laenge)
                schreib = 0;
            start += m;
        }
        return;
    }

    for (int i = 0; i < frames; ++i)
    {
        // Recorded before the stop changes it, so a stop always plays back what was heard.
        for (int c = 0; c < kanaele; ++c)
            r[c][schreib] = x[std::min (c, n - 1)][i];
        if (++schreib >= laenge)
            schreib = 0;

        if (aktiv)
        {
            // Speed falls linearly from 1 to 1/gesamt, so a stop of 24000 samples covers only
            // about 12000 samples of the past.
            tempo = std::clamp (static_cast<double> (rest) / static_cast<double> (gesamt), 0.0, 1.0);
            // Full level down to speed 0.3, then a linear drop: speed 0.15 gives gain 0.5.
            gain = static_cast<float> (std::clamp (tempo / 0.3, 0.0, 1.0));
            const int i0 = static_cast<int> (lese);
            const int i1 = i0 + 1 >= laenge ? 0 : i0 + 1;
            const auto bruch = static_cast<float> (lese - static_cast<double> (i0));
            for (int c = 0; c < n; ++c)
            {
                const float* q = r[std::min (c, kanaele - 1)];
                x[c][i] = gain * (q[i0] + (q[i1] - q[i0]) * bruch);
            }
            lese += tempo;
            if (lese >= laengeD)
                lese -= laengeD;
            // Tests rest before the decrement, so the frame with rest 1 is the last of the stop
            // and the fade starts on the next one.
            if (rest-- <= 1)
            {
                aktiv = false;
                tempo = 1.0;
                gain = 1.0f;
                einblendRest = einblendGesamt;
            }
        }
        else if (einblendRest > 0)
        {
            // Smootherstep from silence back to the live signal.
            const float t = 1.0f - static_cast<float> (einblendRest) / static_cast<float> (einblendGesamt);
            // Halfway through, t = 0.5 gives 0.125 * (0.5 * -12 + 10) = 0.5.
            const float g = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
            for (int c = 0; c < n; ++c)
                x[c][i] *= g;
            --einblendRest;
        }
    }
}

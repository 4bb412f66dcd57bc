// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Saettiger.h"

#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvo
{
Saettiger::Saettiger() = default;

void Saettiger::bereite (double neueRate, int maximalerBlock, int neueKanaele)
{
    rate = neueRate > 0.0 ? neueRate : 44100.0;
    kanaele = juce::jlimit (1, 2, neueKanaele);
    stufe.bereite (rate, maximalerBlock, kanaele);
    // Valid only after the stage's bereite, which works out the latency; the ring size depends on
    // it.
    latenz = stufe.getLatenz();
    // One slot more than the latency: verarbeite writes, advances, then reads the oldest slot.
    // With a latency of 3, slot 0 is written, slot 1 read, and that was filled 3 frames ago.
    ring.assign (static_cast<size_t> (latenz + 1), 1.0f);
    verstaerkungen.assign (static_cast<size_t> (std::max (1, maximalerBlock)), 1.0f);

    // Per-frame share of a one-pole glide that covers about 63 % of the distance in t seconds; 5
    // ms at 48 kHz is 240 frames, so about 0.0042.
    const auto koeff = [this] (double t) { return static_cast<float> (1.0 - std::exp (-1.0 / (t * rate))); };
    msFallend = koeff (0.3);
    msSteigend = koeff (0.005);
    ausgleichSteigend = koeff (0.15);
    ausgleichFallend = koeff (0.005);
    mengeKoeff = koeff (0.02);
    spitzenFreigabe = koeff (0.06);
    leere();
}

void Saettiger::leere() noexcept
{
    stufe.leere (true);
    // The stage's leere does not touch its sleep state, so it is woken separately.
    stufe.wecke();
    leereAusgleich();
}

void Saettiger::leereInRuhe() noexcept
{
    // zurRuhe clears the stage itself and leaves it awake if no matching rest state was kept.
    stufe.zurRuhe();
    leereAusgleich();
}

void Saettiger::leereAusgleich() noexcept
{
    std::fill (ring.begin(), ring.end(), 1.0f);
    ringIndex = 0;
    // The mean square of -18 dB, the target level, so the tracker starts where 0 dB of
    // compensation is right.
    mittelQuadrat = std::pow (10.0f, -1.8f);
    ausgleichDb = 0.0f;
    ausgleichMenge = klemme (ausgleichZiel, 0.0f, 1.0f);
    halteWert = 0.0f;
    spitzenHuelle = 0.0f;
}

void Saettiger::messePegel (const juce::AudioBuffer<float>& puffer, int n, int frame) noexcept
{
    if (n < 1)
        return;
    float summe = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        const float x = puffer.getSample (k, frame);
        summe += x * x;
    }
    const float ms = summe / static_cast<float> (n);
    // A NaN or infinity would never leave the recursive mean square again.
    if (! std::isfinite (ms))
        return;
    pegelSchritt (ms);
}

float Saettiger::ausgleichsFaktor (const juce::AudioBuffer<float>& puffer, int n, int frame) noexcept
{
    messePegel (puffer, n, frame);

    // Below -60 dB mean square the gain holds instead of chasing noise.
    if (mittelQuadrat > 1.0e-6f)
    {
        // A mean square of 0.001 is -30 dB, so the target is +12 dB. Gain drops within
        // milliseconds but climbs slowly.
        const float ziel = juce::jlimit (-12.0f, 18.0f, -18.0f - 10.0f * std::log10 (std::max (mittelQuadrat, 1.0e-20f)));
        ausgleichDb += (ziel - ausgleichDb) * (ziel < ausgleichDb ? ausgleichFallend : ausgleichSteigend);
    }

    float p = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        const float a = std::abs (puffer.getSample (k, frame));
        if (std::isfinite (a) && a > p)
            p = a;
    }
    if (p > spitzenHuelle)
        spitzenHuelle = p;
    else
        spitzenHuelle += (p - spitzenHuelle) * spitzenFreigabe;

    // In the tail of a sound the compensation may not climb above what it was while it played,
    // or it would lift the noise floor.
    if (spitzenHuelle > 0.01f)
        halteWert = ausgleichDb;
    else if (halten)
        ausgleichDb = std::min (ausgleichDb, halteWert);

    ausgleichMenge += (ausgleichZiel - ausgleichMenge) * mengeKoeff;
    // The glide only approaches 0, while verarbeite's short path needs exactly 0.
    if (ausgleichZiel == 0.0f && ausgleichMenge < 1.0e-4f)
        ausgleichMenge = 0.0f;

    const float db = ausgleichMenge * ausgleichDb;
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

void Saettiger::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = std::min (puffer.getNumChannels(), static_cast<int> (kanaele));
    const int frames = puffer.getNumSamples();
    if (n < 1 || frames < 1 || ring.empty())
        return;
    // Plain fields from the owner: a NaN here would stay in the compensation glide for good.
    menge = klemme (menge, 0.0f, 1.0f);
    ausgleichZiel = klemme (ausgleichZiel, 0.0f, 1.0f);

    auto& e = stufe.einstellungen;
    e.an = true;
    e.kurve = SaettigerStufe::band;
    // Full amount gives 0.8, which the stage turns into 14.4 dB of drive.
    e.antrieb = menge * 0.8f;
    e.vorspannung = 0.3f;
    e.mischung = 1.0f;
    e.ausgangDb = 0.0f;
    e.tiefTrennung = 0.0f;
    e.ton = 20000.0f;
    e.bandMenge = 0.0f;
    e.wow = 0.4f;
    e.flattern = 0.25f;
    e.tempo = 1.0f;
    e.hiss = 0.0f;
    e.crackle = 0.0f;
    e.ueberabtastung = ueberabtastung;

    const int ringLaenge = static_cast<int> (ring.size());
    // With compensation off and faded out the gain is 1, but the level tracker keeps running so
    // that it is current when compensation returns.
    if (ausgleichZiel == 0.0f && ausgleichMenge == 0.0f)
    {
        // A silent frame's mean square is +0: the glide alone, until it no longer moves.
        const bool still = stillAuslassbar (puffer, n, frames);
        for (int i = 0; still && i < frames; ++i)
        {
            const float vorher = mittelQuadrat;
            pegelSchritt (0.0f);
            // A step that changes no bit would repeat identically, so the remaining frames can be
            // skipped.
            if (std::memcmp (&vorher, &mittelQuadrat, sizeof vorher) == 0)
                break;
        }
        for (int i = 0; i < frames; ++i)
        {
            if (! still)
                messePegel (puffer, n, i);
            // Keeps the delay line in step: frames still inside the stage when compensation
            // returns went in at gain 1.
            ring[(size_t) ringIndex] = 1.0f;
            if (++ringIndex >= ringLaenge)
                ringIndex = 0;
        }
        stufe.verarbeite (puffer);
        return;
    }

    float* const* daten = puffer.getArrayOfWritePointers();
    // Blocks longer than the prepared maximum are cut to the gain buffer's size; bereite makes
    // that at least 1, so the loop advances.
    const int stueckLaenge = static_cast<int> (verstaerkungen.size());
    for (int start = 0; start < frames; start += stueckLaenge)
    {
        const int m = std::min (stueckLaenge, frames - start);
        juce::AudioBuffer<float> stueck (daten, n, start, m);
        float* const* x = stueck.getArrayOfWritePointers();

        for (int i = 0; i < m; ++i)
        {
            // Measured before this frame is scaled, and shared by the channels so their balance
            // stays.
            const float g = ausgleichsFaktor (stueck, n, i);
            verstaerkungen[(size_t) i] = g;
            for (int k = 0; k < n; ++k)
                x[k][i] *= g;
        }

        stufe.verarbeite (stueck);

        // Undo the gain that was applied latency frames earlier.
        for (int i = 0; i < m; ++i)
        {
            ring[(size_t) ringIndex] = verstaerkungen[(size_t) i];
            if (++ringIndex >= ringLaenge)
                ringIndex = 0;
            const float frueher = ring[(size_t) ringIndex];
            // A gain of 4 on the way in becomes 0.25 here; a gain of 0 cannot be inverted and
            // leaves the sample alone.
            const float zurueck = frueher > 0.0f ? 1.0f / frueher : 1.0f;
            for (int k = 0; k < n; ++k)
                x[k][i] *= zurueck;
        }
    }
}
} // namespace kvo

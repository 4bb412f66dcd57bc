// The master chain's saturation: one tape stage with level compensation around it. The input is
// pulled towards -18 dB RMS before the stage and the same gain is removed after it, delayed by
// the stage's latency, so the amount of saturation does not depend on the playing level.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/SaettigerStufe.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kvo
{
class Saettiger
{
public:
    Saettiger();

    // Allocates the stage, the gain ring and the gain buffer; ends with leere.
    void bereite (double rate, int maximalerBlock, int kanaele = 2);
    void leere() noexcept;
    // As leere, but the tape stage goes back to the state it last settled in on silence (see
    // SaettigerStufe::zurRuhe): a reset that the listener must not hear.
    void leereInRuhe() noexcept;
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;

    // Per-frame level tracking over the first n channels.
    void messePegel (const juce::AudioBuffer<float>& puffer, int n, int frame) noexcept;
    float ausgleichsFaktor (const juce::AudioBuffer<float>& puffer, int n, int frame) noexcept;

    int getLatenz() const noexcept { return latenz; }
    float getAusgleichDb() const noexcept { return ausgleichDb; }
    float getAusgleichMenge() const noexcept { return ausgleichMenge; }
    const SaettigerStufe& getStufe() const noexcept { return stufe; }

    // Written by the owner before each call (clamped to their ranges there, NaN to 0).
    float menge = 0.0f;              // saturation amount 0..1
    float ausgleichZiel = 0.0f;      // compensation on (1) or off (0)
    std::int32_t ueberabtastung = 3; // 1 = 2x, 2 = 4x, 3 = 8x

private:
    void leereAusgleich() noexcept;
    // One frame of the level glide towards the mean square `ms`.
    void pegelSchritt (float ms) noexcept
    {
        mittelQuadrat += (ms - mittelQuadrat) * (ms > mittelQuadrat ? msSteigend : msFallend);
    }

    float halteWert = 0.0f;
    float spitzenHuelle = 0.0f;
    float spitzenFreigabe = 0.0f;
    bool halten = true;
    SaettigerStufe stufe;
    double rate = 48000.0;
    std::int32_t kanaele = 2;
    std::int32_t latenz = 0;
    std::int32_t ringIndex = 0;
    float ausgleichMenge = 0.0f;
    float mittelQuadrat = 0.0f;
    float ausgleichDb = 0.0f;
    float msFallend = 0.0f, ausgleichSteigend = 0.0f, mengeKoeff = 0.0f, ausgleichFallend = 0.0f,
          msSteigend = 0.0f;
    std::vector<float> ring;
    std::vector<float> verstaerkungen;
};
} // namespace kvo

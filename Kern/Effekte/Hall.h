// Stereo reverb of the output chain: eight-line feedback delay network with Hadamard mixing.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class Hall
{
public:
    static constexpr int anzahlLinien = 8;
    static constexpr int anzahlDiffusoren = 6;
    static constexpr int anzahlFruehe = 8;

    // Allocates every buffer; the only place where this unit allocates.
    void bereite (double rate);
    // Derives the character values and every per-line coefficient from a size of 0..1 (NaN keeps
    // the current size).
    void setGroesse (float groesse);
    // Clears all audio state; coefficients, gains and lengths stay.
    void leere();
    // Adds the reverb of the first one or two channels to the buffer in place.
    void verarbeite (juce::AudioBuffer<float>& puffer);

    // Targets the owner writes before each block (clamped to 0..1, NaN keeps the previous target).
    void setMixZiel (float mix);
    void setGroesseZiel (float groesse);

    float mixAktuell() const { return mixIst; }
    float groesseAktuell() const { return groesseIst; }
    int linienLaenge (int k) const { return static_cast<int> (laenge[static_cast<std::size_t> (k)]); }
    int vorverzoegerung() const { return vorVerz; }
    // Decay time of the middle band in seconds (-60 dB) for the current size.
    float nachhallzeit() const;

private:
    float rate = 48000.0f;
    float modTiefe = 0.0022f * 48000.0f;

    std::array<std::vector<float>, anzahlLinien> linie;
    std::array<int, anzahlLinien> linienGroesse {};
    std::array<int, anzahlLinien> linienSchreib {};
    std::array<float, anzahlLinien> laenge {};

    std::array<float, anzahlLinien> daempfZustand {}, daempfKoeff {}, tiefZustand {}, tiefKoeff {}, rueck {};
    float eingangsGain = 0.0f;

    std::array<float, anzahlLinien> modPhase {}, modSchritt {}, modZiel {}, modWert {};
    std::array<std::uint32_t, anzahlLinien> zufall {};
    float modGlaettung = 0.01f;

    std::vector<float> vorL, vorR;
    int vorGroesse = 1, vorSchreib = 0, vorVerz = 0;

    std::vector<float> fruehL, fruehR;
    int fruehGroesse = 1, fruehSchreib = 0;

    std::array<std::vector<float>, anzahlDiffusoren> diffL, diffR;
    std::array<int, anzahlDiffusoren> diffIndexL {}, diffIndexR {};
    std::array<int, anzahlDiffusoren> diffLaengeL {}, diffLaengeR {};

    bool diffusionAn = true;

    float nassHpKoeff = 0.0f, nassHpL = 0.0f, nassHpR = 0.0f;
    float tiefEinpol = 0.0f;

    float mixGlaettung = 0.01f, mixZiel = 0.0f, mixIst = 0.0f;
    float groesseZiel = 0.5f, groesseIst = 0.5f;

    float abklingFaktor = 1.8f, abklingBasis = 1.66f, vorVerzMs = 16.0f, hochVerhaeltnis = 0.58f,
          fruehBreite = 0.7f, fruehPegel = 0.7f;

    // Unsigned so that it wraps instead of overflowing; 2^32 is a multiple of the 32-frame size step.
    std::uint32_t zaehler = 0;

    // Early tap delays follow only the spread, so they are derived with the size, not per frame.
    std::array<int, anzahlFruehe> fruehVerzL {}, fruehVerzR {};
};

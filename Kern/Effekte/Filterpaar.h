// Tone stage of the output chain: gliding resonant high-pass and low-pass and two bell bands.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

class Filterpaar
{
public:
    // One biquad section in transposed direct form II, identity until computed.
    struct Sektion
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double schritt (double x)
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // A pass filter; cutoffs are kept as log2 of Hz so that they glide evenly in pitch.
    struct Grenze
    {
        std::array<Sektion, 2> sektion {};
        bool an = false;
        double zielLog = 0.0, aktLog = 0.0;
        double zielQ = 0.707, aktQ = 0.707;
        double letzteLog = -1.0, letzteQ = -1.0;
        float mischung = 0.0f; // 0 dry .. 1 filtered
    };

    struct Glocke
    {
        std::array<Sektion, 2> sektion {};
        double zielLog = 10.0, aktLog = 10.0;
        double zielQ = 1.0, aktQ = 1.0;
        double zielDb = 0.0, aktDb = 0.0;
        double letzteLog = -1.0, letzteQ = -1.0, letzteDb = 0.0;
    };

    Grenze hochpass, tiefpass;
    std::array<Glocke, 2> glocken {};

    void bereite (double rate, int kanaele);
    // Clears the section states, and a glide state that is not finite jumps to its target.
    void leere();
    // A NaN frequency, Q or gain keeps the previous target; infinities go to the range's bounds.
    void setGrenze (Grenze& g, bool an, float hz, float q);
    void setGlocke (int index, float hz, float db, float q);
    void rechneKoeffizienten (Grenze& g, bool hoch);
    void rechneKoeffizienten2 (Glocke& g);
    static bool istAktiv (const Glocke& g) { return g.aktDb != 0.0 || g.zielDb != 0.0; }
    static bool istAktiv (const Grenze& g) { return g.an || g.mischung > 0.0f; }
    void verarbeite (juce::AudioBuffer<float>& puffer);

private:
    double begrenzeHz (float hz) const;
    static void leereSektionen (std::array<Sektion, 2>& s);

    double rate = 48000.0;
    std::uint32_t kanaele = 2;
    double glaettung = 1.0;
    float mischSchritt = 1.0f;
    int zaehler = 0;
};

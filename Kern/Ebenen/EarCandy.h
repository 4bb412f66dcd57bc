// The EAR CANDY copy effect: a shimmer delay whose echoes climb in octaves, with a diffuse halo.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Kern/Ebenen/Dehner.h"

#include <array>
#include <vector>

namespace kvo::rek::wz
{
/** A linear ramp towards a target. Targets that differ from the one in force only by rounding
    are ignored, so a setter called again with the same value does not restart the ramp. */
class Rampe
{
public:
    void setLaenge (int samples) noexcept { laenge = samples > 0 ? samples : 0; }
    void setZiel (float ziel) noexcept;
    float naechster() noexcept;
    void aufZiel() noexcept
    {
        wert = ziel;
        rest = 0;
    }
    float getWert() const noexcept { return wert; }
    float getZiel() const noexcept { return ziel; }
    bool laeuft() const noexcept { return rest > 0; }

private:
    float wert = 0.0f, ziel = 0.0f, schritt = 0.0f;
    int rest = 0, laenge = 0;
};

/** Eight modulated delay lines mixed through a Hadamard matrix: one diffuse feedback network of
    the halo. Stereo in, stereo out, one sample per step. */
class HaloNetz
{
public:
    void bereite (double rate);
    void leere() noexcept;
    // g feedback (0..0.92), f damping blend (0..0.9), tiefe modulation depth (0..1).
    void schritt (float inL, float inR, float g, float f, float tiefe, float& ausL, float& ausR) noexcept;

private:
    static constexpr int linien = 8;
    struct Linie
    {
        std::vector<float> puffer;
        int nenn = 0;
        int schreib = 0;
        float phase = 0.0f, phasenSchritt = 0.0f, phaseStart = 0.0f;
        float tp = 0.0f;
    };
    std::array<Linie, linien> linie;
    float spanne = 0.0f;    // modulation span in samples
    float daempfKoeff = 0.0f;
};

/** One copy's EAR CANDY unit. bereite allocates everything (and throws std::bad_alloc when it
    cannot); verarbeite then neither allocates nor locks. Blocks longer than maxBlock are worked
    in pieces. One object per copy and task. */
class EarCandy
{
public:
    static constexpr int maxBlock = 16384;

    EarCandy();
    ~EarCandy();
    EarCandy (const EarCandy&) = delete;
    EarCandy& operator= (const EarCandy&) = delete;

    void bereite (double rate);
    void leere() noexcept;
    void setWerte (float zeitMs, float fb, float mix, float shimmer, float width, float aktivZeit, float modTiefe,
                   float chorusRate, float daempfung, float sparkle, int stack, float halo, float ton, int plus24,
                   float hpHz) noexcept;
    void verarbeite (juce::AudioBuffer<float>& audio, int start, int n, bool stereo) noexcept;
    // After a dead tail or a non-finite value: echoes and halo silent, settings kept.
    void leereKlang() noexcept;
    void leereSchimmer() noexcept;

    using Kanaele = std::array<std::vector<float>, 2>;

    /** One block on its way through the unit's three parts: the delay with its shifter and
        feedback (vorn), the second shifter (mitte), the halo with the third shifter and the output
        (hinten). Each part keeps state of its own only, so the parts of successive blocks may run
        on three threads at once, each part taking the blocks in order; one after the other they
        are verarbeite. */
    struct Block
    {
        explicit Block (int kapazitaet = maxBlock);
        int start = 0, n = 0;
        bool stereo = false;
        Kanaele s1, s2, echo;
        std::vector<float> vFb, vMix, vSh, vWd, vG;
        float sigma = 0.0f;
        bool haloAktiv = false;
        bool schimmerLeeren = false;    // the halo went off with this block
        bool fehlerVorn = false;        // a non-finite value in the feedback: silence after the block
    };

    /** The parts of one block (n at most the block's capacity). hinten returns false when its
        own part met a non-finite value: the unit then needs leereKlang before the next block, as
        verarbeite does it. */
    void vorn (juce::AudioBuffer<float>& audio, Block& b) noexcept;
    void mitte (Block& b) noexcept;
    bool hinten (juce::AudioBuffer<float>& audio, Block& b) noexcept;

    // For tests and the chain: what the unit runs with.
    int latenz() const noexcept { return lambda; }
    float verzoegerung() const noexcept { return dAkt; }
    float verzoegerungZiel() const noexcept { return dZiel; }
    int intervall3() const noexcept { return halbtoene3; }
    int intervallWechsel3() const noexcept { return wechsel3; }
    double faktor3() const noexcept { return schieber3.getTransponierFaktor(); }
    double faktor2() const noexcept { return schieber2.getTransponierFaktor(); }
    enum Regler { rFb, rMix, rSh, rWd };
    const Rampe& regler (Regler welcher) const noexcept { return rampe[(size_t) welcher]; }
    bool schimmerLeer() const noexcept;

private:
    void block (juce::AudioBuffer<float>& audio, int start, int n, bool stereo) noexcept;
    float koeff (double hz) const noexcept;
    // leereKlang and leereSchimmer part by part: the state each part owns.
    void leereKlangVorn() noexcept;
    void leereKlangMitte() noexcept;
    void leereKlangHinten() noexcept;
    void leereSchimmerVorn() noexcept;
    void leereSchimmerMitte() noexcept;
    void leereSchimmerHinten() noexcept;

    struct Tiefpass
    {
        std::array<float, 2> z {};
        float schritt (int k, float x, float c) noexcept { return z[(size_t) k] += c * (x - z[(size_t) k]); }
        void leere() noexcept { z = {}; }
    };

    double r = 44100.0;
    bool bereit = false;
    int L = 0;
    int w = 0;
    int lambda = 0;
    Kanaele ring;
    Kanaele tap, haloMix, netz2, rueck, send;
    Block eigener { 0 };    // the block verarbeite works in

    Dehner schieber1, schieber2, schieber3;
    int halbtoene3 = 12;
    int wechsel3 = 0;

    std::array<Rampe, 4> rampe;
    float dZiel = 15435.0f, dAkt = 15435.0f, dKoeff = 0.0f;

    HaloNetz netzA, netzB;
    bool haloWarAktiv = false;

    Kanaele chorus;
    int chorusSchreib = 0;
    float phi1 = 0.0f, phi2 = 1.7f;
    float chorusBasis = 0.0f, chorusTiefe = 0.0f;

    Kanaele breite;
    int breiteSchreib = 0;
    float theta = 0.0f, thetaSchritt = 0.0f, breiteBasis = 0.0f, breiteTiefe = 0.0f;

    // Settings.
    int stackModus = 0;
    float halo = 0.0f, sparkle = 0.0f, netzTiefe = 0.475f, chorusHz = 0.8f, chorusFaktor = 0.25f, daempfMix = 0.205f;
    float tonHz = 0.0f, hpHz = 0.0f;
    float cTon = 0.0f, cHp = 0.0f;
    float aktivAn = 0.0f, aktivAb = 0.0f;

    // Coefficients.
    float c150 = 0, c8000 = 0, c7200 = 0, c6500 = 0, c220 = 0, c10500 = 0, c12500 = 0, c4000 = 0, c12000 = 0;
    float e5 = 0, e200 = 0, e30 = 0;

    // Filter and envelope states.
    std::array<float, 2> dcX {}, dcY {};
    Tiefpass tp150, tp8000, tp7200;                          // feedback and echo
    Tiefpass tp6500, tpTon, tp220, tp10500, tp12500, tp4000, tp12000;    // halo
    Tiefpass hp1, hp2;                                       // wet high-pass
    float huelle = 0.0f, gGlatt = 1.0f, aktiv = 0.0f;
};
} // namespace kvo::rek::wz

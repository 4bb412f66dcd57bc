// VORNA! - the granular voice: a recorded source as an octave pyramid, 128 grain slots and the
// block driver that schedules, plays and mixes the grains.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Rechenart.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace granular_detail
{
using kvo::klemme;
} // namespace granular_detail

// One grain slot.
struct Korn
{
    bool aktiv = false;
    double lesePos = 0.0;   // ring-0 coordinates, wrapped into 0..ringLaenge
    double schritt = 0.0;   // read advance per output sample, negative when backwards
    float laenge = 32.0f;   // output samples
    float pegelL = 0.0f, pegelR = 0.0f;
    std::int32_t alter = 0;
    std::int32_t stufe = 0; // pyramid ring read, 0..5
    float einblenden = 0.0f;
    std::int32_t form = 0;  // 0 Hann, 1 Dreieck, 2 Rechteck, 3 abfallend, 4 ansteigend, 5 Expodec
    float ausblenden = 0.0f;
    bool tiefpassAn = false;
    float tpA1 = 0.0f, tpA2 = 0.0f, tpA3 = 0.0f;
    float tpZustand[2][2] {}; // per channel: s1, s2
};

class Granular
{
public:
    static constexpr int anzahlKoerner = 128;
    static constexpr int anzahlStufen = 6;
    static constexpr int halbbandTaps = 64;
    // Input samples the source pyramid is written in at a time.
    static constexpr int pyramideStueck = 4096;

    struct Halbband
    {
        float verlauf[2][halbbandTaps] {};
        std::int32_t index = 0;
    };

    Granular();

    void bereite (double neueRate);
    void leere();

    void setArt (float position, float scan, std::int32_t endArt, bool neuJeAnschlag, float streuung);
    void setModWerte (float pegelZufallDb, float tiefpassHz, float tiefpassStreuung, float rueckwaertsMin,
                      float oktavChance);
    void setNoten (const std::int32_t* noten, std::int32_t zahl, std::int32_t letzteNote,
                   std::int32_t anschlagZaehler);
    void setWerte (float frei, float kornMs, float dichte, float versatzStreuungMs, float abstandZufall, float nass,
                   float lfoTiefe, float panBreite, float tonZufall, float rueckwaertsP, float halbtoene,
                   float oktavZufall, float kante, float rueckkopplung);
    void setFensterform (std::int32_t form);
    void setUnison (std::int32_t zahl, float verstimmung);

    // New source material into the pyramid; the owner then sets the source fields.
    void schreibeEingang (const juce::AudioBuffer<float>& block);

    // The source pyramid apart from an engine: what schreibeEingang writes and the grains read. A
    // copy of an engine's, written there and swapped in, leaves the engine as writing in place does.
    struct Pyramide
    {
        juce::AudioBuffer<float> ringe[anzahlStufen];
        Halbband halbband[5];
        std::int32_t ringLaenge = 0;
        std::int32_t kanaele = 0;
        std::int32_t schreibPos = 0;
        std::int32_t gefuellt = 0;
        std::vector<float> platz;
    };
    // This engine's pyramid into p, reusing p's memory where it fits. Reads only the pyramid.
    void pyramideKopieren (Pyramide& p) const;
    // New source material into p, as schreibeEingang writes it into an engine.
    static void schreibeEingang (Pyramide& p, const juce::AudioBuffer<float>& block);
    // Exchanges the engine's pyramid with p, a copy of one of this engine's (same rate), without
    // allocating; like a write, it ends the silence of the input.
    void pyramideTauschen (Pyramide& p) noexcept;
    // Counts every change of the pyramid (write, swap, leere, bereite), so a copy can tell it is current.
    std::uint32_t pyramidenStandLesen() const noexcept { return pyramidenStand.load (std::memory_order_acquire); }

    // Random value number k of the grain being started, in [0, 1).
    float kornZufall (std::uint64_t k) const noexcept;

    // Grain kernel.
    void starteKorn() noexcept;
    std::pair<float, float> rendereKoerner (int kanaeleImBlock) noexcept;
    // The same for `frames` samples in a row in which no grain starts: the sums per sample, left
    // and right interleaved.
    void rendereKoernerStrecke (int kanaeleImBlock, float* summen, int frames) noexcept;
    template <kvo::Rechenart art>
    std::pair<float, float> rendereKoernerMit (int kanaeleImBlock) noexcept;
    template <kvo::Rechenart art>
    void rendereKoernerStreckeMit (int kanaeleImBlock, float* summen, int frames) noexcept;
    float leseKubisch (int kanal, double position, int stufe) const noexcept;
    // Grain window at age t for length N, fade F and form.
    static float fenster (float t, float N, float F, int form, kvo::Rechenart art = kvo::Rechenart::schnell) noexcept;

    // Renders one block in place (block driver).
    void verarbeite (juce::AudioBuffer<float>& block) noexcept;
    // The scan position one sample on.
    void scanWeiter() noexcept;

    // Fields (the owner may write the settings directly between blocks).
    double kurzeFlanke = 96.0;
    Halbband halbband[5];
    std::vector<float> pyramidePlatz; // the pyramid's working space, sized by bereite
    std::atomic<std::uint32_t> pyramidenStand { 0 };
    juce::AudioBuffer<float> ringe[anzahlStufen];
    Korn koerner[anzahlKoerner];
    std::int32_t hoechsterKorn = 0;
    std::uint64_t saatA = 0;
    std::uint64_t saatB = 0;
    std::uint64_t kornZaehler = 0;
    float pegelNorm = 0.0f;
    float nassGlatt = 0.0f;
    bool glattBereit = false;
    double rate = 44100.0;
    std::int32_t kanaele = 1;
    std::int32_t ringLaenge = 0;
    std::int32_t schreibPos = 0;
    std::int32_t abstand = 0;
    std::int32_t gefuellt = 0;
    std::int32_t stilleEingang = 0;
    bool werteGesetzt = false;
    float kornLaenge = 5292.0f;
    float dichte = 3.0f;
    float versatzStreuung = 0.0f;
    float abstandZufall = 0.3f;
    float nass = 1.0f;
    float lfoTiefe = 0.0f;
    float panBreite = 0.0f;
    float tonZufall = 0.0f;
    float rueckwaertsP = 0.0f;
    double tonhoehe = 1.0;
    float oktavZufall = 0.0f;
    float kante = 0.0f;
    float rueckkopplung = 0.0f;
    bool quelleGeladen = false;
    std::int32_t quelleLaenge = 0;
    std::int32_t quelleGrundton = 60;
    std::int32_t oktavVersatz = 0;
    float quellePegel = 0.0f;
    float position = 0.0f;
    float scan = 0.0f;
    std::int32_t endArt = 2;
    bool neuJeAnschlag = false;
    float streuung = 0.0f;
    float pegelZufallDb = 0.0f;
    float tiefpassHz = 0.0f;
    float tiefpassStreuung = 0.0f;
    float rueckwaertsMin = 0.0f;
    float oktavChance = 0.0f;
    float ausgleich = 0.0f;
    std::int32_t noten[8] {};
    std::int32_t notenZahl = 0;
    std::int32_t letzteNote = 60;
    std::int32_t anschlagZaehler = 0;
    double scanPos = 0.0;
    double scanSchritt = 0.0;
    std::int32_t scanRichtung = 1;
    std::int32_t endArtAktiv = 2;
    std::int32_t gesehenerAnschlag = -1;
    bool scanAktiv = false;
    std::int32_t gehalteneStimmen = 0;
    // The window's cosine exact (the bits stored layers were rendered with) or fast.
    kvo::Rechenart rechenart = kvo::Rechenart::schnell;
    std::int32_t unisono = 1;
    float verstimmung = 0.3f;
    std::int32_t unisonoIndex = 0;
    std::int32_t fensterForm = 0;
    std::int32_t fensterFormAlt = 0;
    float fensterAltChance = 0.0f;

    // Taps of the pyramid's half-band low-pass at distances 1, 3, ..., 31 from the middle.
    static constexpr float halbbandMitte = 0.4999989867f;
    static constexpr std::array<float, 16> halbbandTapsUngerade {
        0.3169068992f,  -0.101961486f,  0.0569713153f,  -0.0365311764f, 0.0245542414f,  -0.0166802257f,
        0.0112283845f,  -0.0073904716f, 0.0047039436f,  -0.0028635175f, 0.0016458466f,  -0.0008778709f,
        0.0004232287f,  -0.0001759721f, 0.0000567572f,  -0.0000093893f
    };
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "Kern/Rezept/PlanerVokabeln.h"

namespace kvo::rek
{
inline constexpr int anzahlGateSchritte = 16;

/** Highest tempo the planner works with. Far above any played tempo; it keeps every beat length
    derived from the tempo a positive, finite float (an infinite tempo would make it 0). */
inline constexpr double hoechstesPlanTempo = 1000.0;

/** The tempo the planner works with: 20 bpm below 20 and for a tempo that is not a number, at
    most hoechstesPlanTempo. */
constexpr double planTempo (double bpm) noexcept
{
    return bpm > 20.0 ? (bpm < hoechstesPlanTempo ? bpm : hoechstesPlanTempo) : 20.0;
}

/** Highest root the planner works with; far above any note, it keeps products of the root finite. */
inline constexpr float hoechsterPlanGrundton = 1.0e6f;

/** The root the planner works with: 20 Hz for a root that is not a number, otherwise held to
    0..hoechsterPlanGrundton (every root in that range plans as before). */
constexpr float planGrundton (float hz) noexcept
{
    if (! (hz == hz))
        return 20.0f;
    return hz < 0.0f ? 0.0f : (hz > hoechsterPlanGrundton ? hoechsterPlanGrundton : hz);
}

/** The root for the splits and the roles that read it: planGrundton held to 20..2000 Hz. */
constexpr float grundtonImTeilbereich (float hz) noexcept
{
    const float f = planGrundton (hz);
    return f < 20.0f ? 20.0f : (f > 2000.0f ? 2000.0f : f);
}
inline constexpr int anzahlGlitchEreignisse = 2;

/** The recipe of one copy (part) of a layer: the planner fills it, the layer renderer renders one
    copy from it field by field. A plain value without pointers; the codes are indices of the
    planner vocabularies. A default-constructed record is the reference against which the
    serialisers decide what the planner changed, so the defaults are part of the stored format. */
struct KopieRezept
{
    int aufgabe = 0;                    // copy task (anker .. glitch)
    int quelle = 0;                     // 0 reads a one-shot slot, 1 a copy of the parent layer
    int quellePlatz = 0;                // slot read; also the fallback when a parent line fails
    std::uint32_t quelleKennung = 0;    // identity of the one-shot in quellePlatz
    int lage = 0;                       // pan position (Mitte .. ganz rechts)
    int laengenArt = 1;                 // 0 kurz, 1 normal, 2 lang
    float pegelDb = 0.0f;
    float hpHz = 0.0f;                  // 0 = no high-pass
    float tpHz = 20000.0f;
    float attackS = 0.002f;
    int zutatOktave = 0;                // semitones: 0, +12, -12, +24
    bool delayAn = false;
    float delayViertel = 1.0f;          // note value in beats
    float delayMs = 0.0f;
    float delayFb = 0.0f;
    float delayMix = 0.0f;
    bool pingPong = false;
    int echoFilter = 0;                 // 0 low-pass, 1 high-pass, 2 band-pass
    float echoFilterHz = 2000.0f;
    bool vielDelay = false;             // the layer's copy with much delay
    float versatzMs = 0.0f;
    bool rueckwaerts = false;
    bool strecken = false;
    float streckFaktor = 1.0f;
    bool zerhacken = false;
    float hackUmstellP = 0.0f;
    float hackRueckP = 0.0f;
    float hackSprungP = 0.0f;
    float hackRolle = 1.0f;             // shortening per stutter repetition (1 = equal length)
    int zerhackRaster = 16;             // 8, 16 or 32 slices
    float kurzSchnitt = 1.0f;           // cut point as a share of the length (1 = uncut)
    float kurzAusblendeMs = 0.0f;
    int granCharakter = 1;              // grain character (knackig .. pendel)
    float kornMs = 200.0f;
    float dichte = 5.0f;
    float streuung = 0.2f;
    float scan = 0.3f;
    float pos = 0.0f;
    float kante = 0.5f;
    int unison = 1;
    int kornForm = 0;
    int kornEnde = 2;
    int kornNote = 60;
    float kornRueck = 0.0f;
    float kornAusgleich = 0.85f;
    int autoZiel1 = -1;                 // automation target, -1 none
    int autoForm1 = 0;
    int autoZiel2 = -1;
    int autoForm2 = 0;
    float autoTiefe1 = 0.0f;
    float autoTiefe2 = 0.0f;
    float autoWellen1 = 1.0f;
    float autoWellen2 = 1.0f;
    int autoStufen1 = 6;
    int autoStufen2 = 6;
    bool lfoAn = false;                 // filter sweep
    float lfoFc = 1200.0f;
    float lfoTiefe = 0.5f;              // octaves
    int lfoPeriode = 1;                 // index into 0.6, 1.2, 2.4, 4.8 s
    float lfoFcWurf = 1200.0f;          // as first rolled, before the role guard
    float lfoTiefeWurf = 0.5f;
    double bpm = 100.0;                 // the plan's tempo
    bool panAn = false;
    float panTiefe = 0.2f;
    int panPeriode = 1;
    bool tremAn = false;
    float tremTiefe = 0.15f;
    int tremTeiler = 2;
    bool oktavsprung = false;
    int oktavsprungSchlag = 1;          // beat 1..4
    int frequenzRolle = 1;              // Koerper .. voll
    int zeitRolle = 0;                  // normal .. Fahne
    float rolleHpHz = 0.0f;
    float rolleTpHz = 20000.0f;
    float rolleShelfDb = 0.0f;
    float rolleShelfHz = 400.0f;
    float bassWaechterHz = 0.0f;        // 0 = no bass guard
    float anschlagMs = 0.0f;
    float anschlagBlendeMs = 0.0f;
    float fahneSchnittMs = 0.0f;
    float fahneEinMs = 0.0f;
    std::array<bool, anzahlAutomationsZiele> faerbung {}; // colouring blocks, in automation-target order
    float faerbStaerke = 0.0f;
    int bauformArt = 7;                 // build form that planned this copy
    float centSoll = 0.0f;
    float centTun = 0.0f;
    float centStand = 0.0f;
    bool gateAn = false;
    float gateRasterS = 0.0f;
    int gateSchritte = 16;
    std::array<float, anzahlGateSchritte> gateMuster { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                       1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<bool, anzahlEffekte> fxAn {}; // new effects, in effect order
    float ecMix = 0.3f;
    float ecFb = 0.4f;
    float ecShimmer = 0.5f;
    float ecHalo = 0.5f;
    float ecSparkle = 0.5f;
    float ecZeitMs = 450.0f;
    bool ecPlus24 = false;
    bool ecStack = false;
    int ensStimmen = 3;
    float ensMs = 5.5f;
    float ensTiefeMs = 2.0f;
    float ensHz = 0.5f;
    float ensMix = 0.5f;
    bool wahBandpass = true;
    bool wahLfo = false;
    float wahVon = 300.0f;
    float wahBis = 3000.0f;
    float wahQ = 2.0f;
    float wahMix = 0.7f;
    float wahTau = 0.3f;
    float wahRate = 0.4f;
    float pumpRasterS = 0.6f;
    float pumpTiefe = 0.6f;
    float pumpTau = 0.25f;
    float kreuzMix = 0.7f;
    int kreuzLifter = 28;
    int kreuzPlatz = 0;                 // slot lending its envelope, -1 none
    bool kreuzAusEltern = false;
    int glitchZahl = 0;
    std::array<int, anzahlGlitchEreignisse> glitchArt {};
    float glitchStart = 0.2f;
    bool glockeAn = false;
    float glockeMix = 0.3f;
    float glockeTauS = 0.6f;
    int glockeHalbtoene = 19;           // octave plus fifth
    float genStand = 0.0f;
    int elternteil = -1;                // parent copy read, -1 when a slot is read
    std::uint32_t herkunft = 0;         // bit n: carries material of slot n
    int registerStand = 0;
    bool stumm = false;

    bool operator== (const KopieRezept&) const = default;
};
} // namespace kvo::rek

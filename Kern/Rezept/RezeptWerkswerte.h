// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Rezept/MotorWerte.h"

// Factory values of the recipe's blocks. Rows in index order; the columns of a row follow
// the fields of its row type.
namespace kvo::rek
{
/** Matrix connections 0..15: an, quelle, ziel, rolle, tiefe. */
inline constexpr MatrixZeile werkMatrix[anzahlMatrixZeilen] {
    { 1.0f, 1.0f, 2.0f, -1.0f, 0.6f },
    { 1.0f, 8.0f, 10.0f, 0.0f, 0.7f },
    { 1.0f, 5.0f, 1.0f, 0.0f, 0.5f },
    { 1.0f, 7.0f, 0.0f, 0.0f, 0.35f },
    { 1.0f, 5.0f, 2.0f, 0.0f, 0.45f },
    { 1.0f, 5.0f, 3.0f, 0.0f, 0.5f },
    { 1.0f, 8.0f, 6.0f, -1.0f, 0.4f },
    { 1.0f, 7.0f, 8.0f, 0.0f, 0.35f },
    { 1.0f, 11.0f, 1.0f, -1.0f, 0.45f },
    { 1.0f, 13.0f, 4.0f, -1.0f, 0.55f },
    { 1.0f, 4.0f, 5.0f, -1.0f, 0.4f },
    { 1.0f, 0.0f, 11.0f, -1.0f, 0.6f },
    { 1.0f, 0.0f, 13.0f, -1.0f, 0.5f },
    { 1.0f, 14.0f, 11.0f, -1.0f, 0.5f },
    { 1.0f, 1.0f, 10.0f, -1.0f, 0.45f },
    { 1.0f, 10.0f, 16.0f, -1.0f, 0.45f },
};

/** Build forms SOLO..KLASSISCH: gewicht, nLo, nHi, gran. */
inline constexpr BauformZeile werkBauformen[anzahlBauformen] {
    { 0.0f, 3.0f, 3.0f, 0.3f },  // SOLO
    { 1.5f, 4.0f, 5.0f, 0.6f },  // CHOR
    { 1.5f, 3.0f, 4.0f, 0.8f },  // RHYTHMUS
    { 1.0f, 3.0f, 3.0f, 0.6f },  // BASS+GLOCKE
    { 1.5f, 3.0f, 5.0f, 1.6f },  // FLAECHE
    { 0.9f, 3.0f, 4.0f, 0.8f },  // GLITCH
    { 0.8f, 3.0f, 5.0f, 0.0f },  // OHNE GRANULAR
    { 1.05f, 5.0f, 5.0f, 1.2f },  // KLASSISCH
};

/** Per-mode factors, one row per mode MOVEMENT..RANDOM: five effect thresholds, eight
    build-form factors, then gran, genTempo, delay, mischen, hack, hackZuerst, tragen,
    vintage, pedalP. */
inline constexpr ModusZeile werkModi[anzahlRezeptModi] {
    { { 1.0f, 0.8f, 1.2f, 1.2f, 1.0f },
      { 0.8f, 1.2f, 0.8f, 0.9f, 1.4f, 0.9f, 0.5f, 1.1f },
      1.35f, 1.0f, 1.0f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f, 0.25f },  // MOVEMENT
    { { 0.7f, 0.4f, 1.4f, 1.6f, 1.2f },
      { 0.6f, 1.3f, 0.4f, 0.9f, 1.8f, 0.3f, 1.0f, 1.0f },
      1.0f, 0.8f, 1.5f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f },  // AMBIENT
    { { 1.6f, 1.4f, 0.7f, 0.3f, 0.9f },
      { 1.1f, 0.6f, 1.8f, 1.0f, 0.4f, 2.2f, 0.9f, 0.8f },
      0.85f, 1.1f, 0.9f, 0.35f, 1.35f, 1.0f, 1.0f, 0.0f, 0.0f },  // GLITCH
    { { 0.2f, 1.0f, 1.2f, 1.2f, 1.2f },
      { 0.9f, 1.1f, 0.8f, 1.0f, 1.2f, 0.7f, 1.0f, 1.0f },
      1.0f, 0.9f, 1.2f, 0.9f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f },  // BODY
    { { 0.5f, 0.5f, 0.3f, 0.5f, 0.25f },
      { 1.0f, 0.9f, 1.1f, 1.2f, 0.9f, 1.4f, 1.3f, 0.9f },
      0.9f, 1.6f, 1.1f, 1.2f, 1.2f, 0.0f, 1.0f, 0.0f, 0.0f },  // WEIRD
    { { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f },  // RANDOM
};

/** Mode recipe factors, one row per mode MOVEMENT..RANDOM: eight gene factors, eight
    build-form factors, six colourings, then pumpen, original, oktave, delay. */
inline constexpr ModusRezeptZeile werkModiRezept[anzahlRezeptModi] {
    { { 1.0f, 0.95f, 1.45f, 0.8f, 0.7f, 0.9f, 1.0f, 0.65f },
      { 1.0f, 0.65f, 0.65f, 0.7f, 1.0f, 1.1f, 0.55f, 1.85f },
      { 0.65f, 1.15f, 1.0f, 0.6f, 1.0f, 1.0f },
      1.15f, 1.65f, 1.05f, 1.05f },  // MOVEMENT
    { { 1.0f, 2.5f, 1.1f, 0.4f, 0.9f, 0.4f, 1.0f, 0.4f },
      { 1.0f, 1.3f, 0.3f, 1.45f, 1.95f, 0.25f, 0.25f, 1.05f },
      { 0.3f, 0.75f, 0.55f, 0.3f, 1.0f, 0.75f },
      1.25f, 2.35f, 0.85f, 1.45f },  // AMBIENT
    { { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      1.0f, 1.0f, 1.0f, 1.0f },  // GLITCH
    { { 1.0f, 1.45f, 1.7f, 0.4f, 0.75f, 0.95f, 1.0f, 0.4f },
      { 1.0f, 0.7f, 0.45f, 0.9f, 2.25f, 0.35f, 0.35f, 1.6f },
      { 0.25f, 1.45f, 0.7f, 1.15f, 1.0f, 2.15f },
      1.75f, 2.9f, 0.9f, 0.9f },  // BODY
    { { 1.0f, 1.45f, 1.3f, 0.65f, 0.65f, 0.65f, 1.0f, 0.65f },
      { 1.0f, 0.55f, 0.5f, 0.55f, 2.0f, 0.5f, 0.5f, 0.7f },
      { 0.7f, 1.1f, 0.65f, 0.65f, 1.0f, 1.55f },
      1.0f, 1.3f, 1.15f, 0.85f },  // WEIRD
    { { 1.0f, 1.8f, 1.6f, 0.4f, 0.8f, 0.65f, 1.0f, 0.4f },
      { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
      1.0f, 1.0f, 1.0f, 1.0f },  // RANDOM
};

/** Copy tasks anker..glitch: gewicht, pegel, hpMin, hpMax, tpMin, tpMax, atkMin, atkMax. */
inline constexpr AufgabenZeile werkAufgaben[anzahlAufgaben] {
    { 0.3f, 0.0f, 60.0f, 110.0f, 10000.0f, 15000.0f, 0.002f, 0.004f },  // anker
    { 1.0f, -4.0f, 60.0f, 700.0f, 1500.0f, 16000.0f, 0.005f, 0.03f },  // oktave_schleife
    { 0.0f, -5.0f, 150.0f, 300.0f, 5000.0f, 8000.0f, 0.005f, 0.01f },  // rueck_delay
    { 1.0f, -7.0f, 90.0f, 140.0f, 1800.0f, 3500.0f, 0.15f, 0.5f },  // wolke
    { 1.0f, -5.0f, 400.0f, 800.0f, 3000.0f, 5000.0f, 0.002f, 0.004f },  // stotter
    { 1.0f, -6.0f, 500.0f, 900.0f, 7000.0f, 11000.0f, 0.05f, 0.2f },  // gran_delay
    { 1.0f, -6.5f, 1200.0f, 2500.0f, 16000.0f, 18000.0f, 0.002f, 0.004f },  // knackig
    { 0.2f, -5.5f, 200.0f, 600.0f, 6000.0f, 12000.0f, 0.002f, 0.004f },  // glitch
};

/** Grain characters knackig..pendel, fields as in KornZeile. */
inline constexpr KornZeile werkKorn[anzahlKornCharaktere] {
    { 15.0f, 45.0f, 0.6f, 1.5f, 0.05f, 0.3f, 0.5f, 1.2f, 1.0f, 0.0f, 0.0f, 0.15f, 0.25f, 1.0f },  // knackig
    { 150.0f, 350.0f, 4.0f, 9.0f, 0.1f, 0.35f, 0.1f, 0.5f, 2.0f, 0.0f, 0.3f, 0.4f, 0.6f, 3.0f },  // wolke
    { 200.0f, 450.0f, 5.0f, 10.0f, 0.01f, 0.05f, 0.0f, 0.0f, 0.0f, 0.05f, 0.5f, 0.5f, 0.5f, 2.0f },  // freeze
    { 50.0f, 130.0f, 2.0f, 5.0f, 0.4f, 1.0f, 0.3f, 1.0f, 2.0f, 0.0f, 0.2f, 0.4f, 0.4f, 1.0f },  // streuung
    { 80.0f, 200.0f, 2.0f, 5.0f, 0.05f, 0.2f, 0.6f, 1.4f, 2.0f, 0.0f, 0.3f, 0.3f, 0.5f, 2.0f },  // pendel
};

/** Glitch building blocks Wirbel..Tonsprung. */
inline constexpr float werkGlitchBausteine[anzahlGlitchArten] { 1.0f, 0.6f, 0.6f, 0.8f, 1.0f };

/** Level catch-up switch per copy task. */
inline constexpr float werkNachholen[anzahlAufgaben] { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f };

/** First level and chance per level of the new effects EAR CANDY..KREUZEN. */
inline constexpr EffektStufen werkEffekte { { 3.0f, 5.0f, 10.0f, 10.0f, 20.0f },
                                           { 0.0f, 0.0f, 0.0f, 0.3f, 0.0f } };
} // namespace kvo::rek

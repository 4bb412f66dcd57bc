// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** The quality result of one layer: the measures of the layer check, one flag per guard, the
    penalty (lower is better) and the quality value (higher is better). A plain value; a move
    takes over the band list and the guard text. */
struct EbenenErgebnis
{
    float strafe = 0.0f;
    float guete = 0.0f;
    double klarheit = 0.0;
    double centDaneben = 0.0;
    double kontrast = 0.0;
    double resonanz = 0.0;
    double klickSpitzeDb = 0.0;
    std::int32_t klick = 0;
    double spitzeDb = 0.0;
    double rauschen = 0.0;
    double einsatzMs = -1.0;            // -1: no onset
    double anstiegMs = -1.0;            // -1: not measurable
    bool wacheSchief = false;
    double quinteUeberGrundtonDb = -200.0;
    bool wacheGrundton = false;
    double grundtonAnteil = 1.0;
    std::int32_t fehlerpunkte = -1;     // -1: not counted
    double abstandVorige = 0.0;
    double abstandOriginal = 0.0;
    double aktivAnteil = 0.0;
    double effektiv = 0.0;
    double ueberZehntelMs = 0.0;
    double anschlagBeginnMs = -1.0;
    double effektivAktiv = 0.0;
    double pegelZuZielDb = 0.0;
    std::vector<double> baender;        // ten band levels, dB
    bool wacheZuLeise = false;
    bool wacheTonal = false;
    bool wacheMatsch = false;
    bool wacheResonanz = false;
    bool wacheOben = false;
    double obenAnteil = -1.0;
    bool wacheSenke = false;
    double senkeMs = 0.0;
    bool wacheKlick = false;
    bool wacheAnders = false;
    bool wacheWeiter = false;
    bool wacheStumm = false;            // a silent layer is always rescued
    juce::String waechter;

    /** How many of the recipe's three chooser caps (noise, onset, resonance) the layer breaks,
        0..3. No onset breaks the onset cap; too little resonance breaks the resonance cap. */
    std::int32_t gerisseneDeckel (const MotorWerte& werte) const noexcept;
};
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include "Kern/Ebenen/EbenenErgebnis.h"
#include "Kern/Ebenen/KopieUrteil.h"
#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"

// The two judges of a computed layer. Both are pure: they read the audio and the recipe and
// write only the record they return; any thread, several at once. NaN and infinite samples
// count as 0; a recipe value that is not a number makes its comparison fail and its penalty 0.
namespace kvo::rek
{
/** Measures the mixed layer, compares it with the previous layer (vorige) and the untouched
    source (original), runs the twelve guards and returns the quality result. A layer under 64
    samples gives the default record with an empty guard text; "sauber" when no guard fired.

    vorigeAbstandOriginal is the previous layer's abstandOriginal (0 without a previous layer);
    vorigeBaender its stored band levels (null when none); plan the layer's plan (null: no fault
    points, no click allowance for chopped parts). */
EbenenErgebnis pruefeEbene (double rate, const juce::AudioBuffer<float>& ebene, const juce::AudioBuffer<float>& vorige,
                            const juce::AudioBuffer<float>& original, double vorigeAbstandOriginal,
                            const MotorWerte& werte, double grundtonHz, const std::vector<double>* vorigeBaender,
                            const EbenenPlan* plan);

/** The verdict of one rendered copy: measures, clicks, penalty and a short text (items joined
    by " + "; empty for a clean copy). Attack copies (zeitRolle 1) are not judged. pegelDb is the
    copy's level against its source as the caller measured it. */
KopieUrteil urteilText (double rate, const juce::AudioBuffer<float>& kopie, const KopieRezept& rezept,
                        const MotorWerte& werte, double pegelDb);
} // namespace kvo::rek

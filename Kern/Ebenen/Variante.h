// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <span>
#include <vector>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Ebenen/QuellenSicht.h"
#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** One complete variant of a layer: planned (or the plan of vorgabe reused), rendered, judged.

    vorschlag is the variant number; frischeKopien the copies that must read fresh from the
    one-shots (0: the planner decides); kennungen one identity per one-shot (empty: none);
    meiden (build forms to avoid) and oneShot (-1: free choice) go to the planner unchanged.
    Runs on the computing thread and returns early when kontext.sollHalten() says so. */
FertigeEbene rechneVariante (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                             const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                             std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original,
                             std::int32_t frischeKopien, std::span<const std::uint32_t> kennungen,
                             const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot);

/** What the verdict of one copy reads and where it writes. */
struct Prueflauf
{
    FertigeEbene& ebene;                                    // writes urteile[index] only
    QuellenSicht quellen;
    const FertigeEbene& eltern;
    const MotorWerte& werte;
    const Rechenkontext& kontext;
};

/** Judges copy index of the layer: its level against its source, then its verdict. */
void pruefeKopie (const Prueflauf& lauf, int index);

/** The fixed cost estimate of rendering one copy, ms. */
double kopieKostenMs (const KopieRezept& k) noexcept;

/** Cuts the most expensive copies (one thing at a time: KREUZEN, EAR CANDY, a stretch beyond 2,
    ENSEMBLE) until each fits budgetKopieMs; at most 64 cuts. Nothing when the budget is not
    above 0. */
void kuerzeNachBudget (EbenenPlan& plan, const MotorWerte& werte) noexcept;

/** Gives silent copies (more than ersatzStummDb under the loudest) the recipe of the loudest
    anchor copy, reading the least used one-shot; returns the copies replaced (at most
    ersatzStummMax, none when the switch is off or with fewer than two one-shots). */
std::vector<int> ersetzeStumme (FertigeEbene& ebene, const MotorWerte& werte, int oneShotZahl);
} // namespace kvo::rek

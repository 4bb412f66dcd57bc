// What the listening session remembers between offers: judged variants for judgement
// repetitions, dive steps for ceiling repetitions, and the tester's reasons.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include "Kern/Ebenen/FertigeEbene.h"

#include <memory>
#include <vector>

/** One judged variant of the round. */
struct HoerUrteilEintrag
{
    int angebot = 0;
    int variante = 0;                   // 1-based
    int urteil = 0;                     // the tester's rating, -2..1
    juce::String durchlauf;             // run key
    std::shared_ptr<const kvo::rek::FertigeEbene> ebene;
};

/** One offer of the run that held ceiling-comparison sounds. */
struct TiefenSchritt
{
    int angebot = 0;
    int ebene = 0;                      // level number
    juce::String durchlauf;
    std::vector<std::shared_ptr<const kvo::rek::FertigeEbene>> varianten;
    std::vector<int> reihenfolge;
};

/** The reasons given for one variant of one offer. */
struct GrundEintrag
{
    juce::StringArray gruende;
    juce::String notiz;
};

inline constexpr int hoechsteGeurteilte = 40;
inline constexpr int hoechsteTiefenSchritte = 4;
/** Offers that lie between a judged variant and its first repetition, at least. */
inline constexpr int wiederholungsAbstand = 3;

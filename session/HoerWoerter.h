// The listening session's small word tables: one-shot categories, run keys, judgement words and
// reason tags. Pure; any thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

inline constexpr int anzahlHoerModi = 6;
inline constexpr int anzahlHoerKategorien = 4;

/** 0 "KEYS", 1 "PLUCK/BELL", 2 "PAD", 3 "SYNTH/LEAD"; below 0 the first, above 3 the last. */
juce::String hoerKategorieName (int kategorie);

/** The engine mode's name, "|" and the category name, e.g. "BODY|SYNTH/LEAD". */
juce::String durchlaufSchluessel (int modus, int kategorie);

/** Judgement word of a vote: "gut_anders", "offen", "zu_aehnlich", "zu_weit" with the criterion
    "vielfalt", else "ja", "offen", "nein". */
juce::String vielfaltName (int stimme, const juce::String& kriterium);

/** The twelve reason tags as (key, label), in the order the page shows them. */
const std::vector<std::pair<juce::String, juce::String>>& gruendeText();

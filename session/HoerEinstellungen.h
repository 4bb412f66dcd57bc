// Settings of the listening session that the dive's round text reads.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The round and the current run of the listening session. */
struct HoerEinstellungen
{
    int runde = 1;
    /** Criterion key, trimmed and in lower case. */
    juce::String kriterium { "klang" };
    /** Decisions each run must collect. */
    int ziel = 12;
    /** Engine mode number of the current run (0..5, 101), as modusName reads it. */
    int modus = 0;
    /** One-shot category 0..3 of the current run. */
    int kategorie = 0;
    /** Decisions made in the current run. */
    int nr = 0;
    /** The run waits for its one-shot. */
    bool wartetAufShot = false;

    /** The page's line for the session state: "R2 SOUND · GLITCH · PLUCK/BELL · 3/10", or
        "... · feed one PLUCK/BELL one-shot" while the run waits for its one-shot. */
    juce::String text() const;
};

/** Label of a criterion key in round texts; a key outside the table is shown in upper case. */
juce::String kriteriumName (const juce::String& kriterium);

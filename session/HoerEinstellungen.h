// Settings of the listening session that the dive's round text reads.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include "session/HoerRunde.h"

#include <cstdint>
#include <map>

/** The round and the current run of the listening session. */
struct HoerEinstellungen : HoerRunde
{
    /** Whether every run of the round's run list has its decisions; false without a list. */
    bool rundeFertig() const;
    /** Applies the pending round object and takes its `danach` as the next one, then resumes
        the counts; false when no round object is pending. */
    bool naechsteRunde();
    /** Resets the round to its defaults and reads the object's keys, clamped to their ranges. */
    void rundeAnwenden (const juce::var& rundenObjekt);
    /** Rebuilds the round's counts from the logs in hoerSessionOrdner. */
    void fortsetzen();
    /** Picks the run with the fewest counted decisions, not the current one while another is
        left; ties keep the earlier run. */
    void durchlaufWaehlen();

    /** The round applied at the next round change; void while none is pending. */
    juce::var ausstehendeRunde;
    /** The run's one-shot: file name, full path, dateiKennung. */
    juce::String shotName, shotPfad;
    std::uint32_t shotKennung = 0;
    /** Counted decisions per run key in this round, and all of them. */
    std::map<juce::String, int> zaehler;
    int gesamt = 0;
    /** A run has been picked and not ended by a round change or switching off. */
    bool durchlaufGesetzt = false;
    /** Messages of the last resume about log files or lines it had to skip. */
    juce::StringArray fortsetzFehler;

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

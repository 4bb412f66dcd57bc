// Reads session logs back to resume a round's counts. The logs are outside data: damaged or
// hostile lines are skipped with a message, a good line is never lost because of a bad one, and
// nothing is written, renamed or removed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Longest line read; a longer one is skipped (a counting record is a few hundred bytes). */
inline constexpr int hoechsteSitzungsZeile = 1 << 20;
/** Deepest nesting of a line handed to the JSON parser, which recurses. Numbers with more than
    18 integer digits or exponents of more than four are not handed to it either. */
inline constexpr int hoechsteSitzungsTiefe = 64;

struct SitzungsZaehlung
{
    /** Counted decisions per run key; only keys of the given run table are kept. */
    std::map<juce::String, int> zaehler;
    /** Every counted decision of the round, whatever its run key. */
    int gesamt = 0;
    int kaputteZeilen = 0;
    /** One German message per file that could not be read or held damaged lines. */
    juce::StringArray fehler;
};

/** Counts the lines of one log that are counting decisions ("weiter" with `zaehlt` true) of the
    round `runde` (a line without `runde` belongs to round 1). `name` labels messages. */
void sitzungZaehlen (juce::InputStream& ein, const juce::String& name, int runde,
                     const juce::StringArray& durchlaufSchluessel, SitzungsZaehlung& zaehlung);

/** sitzungZaehlen over every regular file "sitzung-*.jsonl" of the folder, in name order. */
SitzungsZaehlung sitzungenZaehlen (const juce::File& ordner, int runde, const juce::StringArray& durchlaufSchluessel);

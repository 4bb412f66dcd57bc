// One round of the listening session: its runs, its STRANGE and start level, and how it repeats.
// The defaults are those of a round that no round object has set.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One run: an engine mode 0..5 and a one-shot category 0..3. */
struct HoerDurchlauf
{
    int modus = 0;
    int kategorie = 0;

    bool operator== (const HoerDurchlauf&) const = default;
};

/** The settings of a round besides its number, criterion and decisions per run, which stand in
    HoerEinstellungen (`runde`, `kriterium`, `ziel`). */
struct HoerRunde
{
    int strange = 50;                   // 0..100
    int oneShots = 1;                   // 1..4; stored, the session always asks for one
    int startEbene = 0;
    int tiefeBis = 0;                   // 0: no depth limit
    bool anspielen = false;
    bool decke = false;
    int wiederholenAlle = 0;            // 0..100
    /** Empty: all 24 runs. */
    std::vector<HoerDurchlauf> durchlaeufe;
};

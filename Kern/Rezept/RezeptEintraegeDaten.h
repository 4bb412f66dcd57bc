// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Rezept/MotorWerte.h"

// The written-down part of the recipe's descriptor table: the entries with a name of their own,
// and the order in which they and the loop-built block rows follow one another.
namespace kvo::rek::rezeptdaten
{
struct BenannterEintrag
{
    const char* schluessel;
    const char* gruppe;
    const char* bezeichnung; // nullptr: the key stands as label
    float MotorWerte::*feld;
    float standard;
    bool bereichGegeben; // false: the range follows from the factory value
    float min, max, schritt;
    const char* hilfe;
};

enum class Block
{
    benannt,
    formErlaubt,
    matrix,
    modi,
    glitchBausteine,
    bauformen,
    modiRezept,
    nachholen,
    aufgaben,
    gene,
    effekte,
    korn
};

/** A run of named entries (from, count) or one whole block (count = its rows). */
struct Abschnitt
{
    Block block;
    int von;
    int anzahl;
};

inline constexpr int anzahlBenannteEintraege = 603;
inline constexpr int anzahlAbschnitte = 21;

extern const BenannterEintrag benannteEintraege[anzahlBenannteEintraege];
extern const Abschnitt abschnitte[anzahlAbschnitte];
} // namespace kvo::rek::rezeptdaten

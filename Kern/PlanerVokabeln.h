// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include <juce_core/juce_core.h>

// The planner stores tasks, build forms, genes, effects, modes and the like as small integer
// codes; these tables give each code its text. Every lookup clamps its index (negative gives the
// first entry, beyond the end the last) and returns static text that is never freed.
namespace kvo::rek
{
inline constexpr int anzahlAufgaben = 8;
inline constexpr int anzahlKornCharaktere = 5;
inline constexpr int anzahlAutomationsZiele = 6;
inline constexpr int anzahlBauformen = 8;
inline constexpr int anzahlGlitchArten = 5;
inline constexpr int anzahlGene = 8;
inline constexpr int anzahlEffekte = 5;
inline constexpr int anzahlRezeptModi = 6;
inline constexpr int anzahlQuellen = 2;
inline constexpr int anzahlLagen = 8;
inline constexpr int anzahlLaengen = 3;
inline constexpr int anzahlFrequenzRollen = 5;
inline constexpr int anzahlZeitRollen = 4;

/** Generation of this sound engine, stored as its tag "f30". */
inline constexpr int motorGeneration = 30;

const char* aufgabeName (int code) noexcept;          // copy tasks: "anker" .. "glitch"
const char* kornCharakterName (int code) noexcept;    // grain characters: "knackig" .. "pendel"
const char* automationZielName (int code) noexcept;   // automation targets and colouring blocks
const char* bauformName (int code) noexcept;          // "SOLO" .. "KLASSISCH"
const char* bauformSchluessel (int code) noexcept;    // "solo" .. "klassisch"
const char* glitchName (int code) noexcept;           // "Wirbel" .. "Tonsprung"
const char* glitchSchluessel (int code) noexcept;     // "wirbel" .. "tonsprung"
const char* genName (int code) noexcept;              // "HELL" .. "VINTAGE"
const char* genSchluessel (int code) noexcept;        // "hell" .. "vintage"
const char* effektName (int code) noexcept;           // "EAR CANDY" .. "KREUZEN"
const char* effektSchluessel (int code) noexcept;     // "earcandy" .. "kreuzen"
const char* rezeptModusName (int code) noexcept;      // "MOVEMENT" .. "RANDOM"
const char* rezeptModusSchluessel (int code) noexcept; // "movement" .. "random" (BODY is "earcandy")
const char* quellenName (int code) noexcept;          // "Original", "Elternteil"
const char* lageName (int code) noexcept;             // "Mitte" .. "ganz rechts"
const char* laengenName (int code) noexcept;          // "kurz", "normal", "lang"
const char* frequenzRollenName (int code) noexcept;   // "Koerper" .. "voll"
const char* zeitRollenName (int code) noexcept;       // "normal" .. "Fahne"

/** Default draw weights of the eight genes, in gene order. */
const std::array<float, anzahlGene>& genGewichtStandard() noexcept;

/** The engine tag: "f" followed by the generation. */
juce::String motorKennung();

/** Generation number of a tag ("f30", "30", blanks around allowed), or -1 when it is not one. */
int leseMotorKennung (const juce::String& kennung);
} // namespace kvo::rek

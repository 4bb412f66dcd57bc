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

// The codes by name, in table order.
namespace aufgabe
{
inline constexpr int anker = 0, oktaveSchleife = 1, rueckDelay = 2, wolke = 3, stotter = 4, granDelay = 5,
                     knackig = 6, glitch = 7;
}
namespace kornCharakter
{
inline constexpr int knackig = 0, wolke = 1, freeze = 2, streuung = 3, pendel = 4;
}
namespace bauform
{
inline constexpr int solo = 0, chor = 1, rhythmus = 2, bassGlocke = 3, flaeche = 4, glitch = 5, ohneGranular = 6,
                     klassisch = 7;
}
namespace glitchArt
{
inline constexpr int wirbel = 0, bandstopp = 1, bandstart = 2, rueckschnipsel = 3, tonsprung = 4;
}
namespace rezeptModus
{
inline constexpr int movement = 0, ambient = 1, glitch = 2, body = 3, weird = 4, random = 5;
}
namespace frequenzRolle
{
inline constexpr int koerper = 0, mitte = 1, hoehe = 2, luft = 3, voll = 4;
}
namespace zeitRolle
{
inline constexpr int normal = 0, anschlag = 1, koerper = 2, fahne = 3;
}
namespace effekt // positions in KopieRezept::fxAn
{
inline constexpr int earCandy = 0, ensemble = 1, filter = 2, pumpen = 3, kreuzen = 4;
}
namespace automationsZiel // also the positions in KopieRezept::faerbung
{
inline constexpr int filterfahrt = 0, wow = 1, saettigung = 2, oktave = 3, huelle = 4, delay = 5;
}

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

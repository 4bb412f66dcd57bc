// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <juce_core/juce_core.h>

#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** One entry of the recipe's descriptor table: what a member is called, where it is shown, its
    range and step (descriptive only, nothing clamps to them) and its factory value. */
struct RezeptEintrag
{
    juce::String schluessel;   // unique: "kopien", "mx.15.tiefe"
    const char* gruppe = "";   // heading the entry is shown under; static text
    juce::String bezeichnung;  // German label
    float* wert = nullptr;     // the member of the recipe being built; distinct per entry
    float min = 0.0f, max = 0.0f, schritt = 0.0f;
    float standard = 0.0f;     // factory value
    const char* hilfe = "";    // German help text, static, often empty
};

inline constexpr int anzahlRezeptEintraege = 1097;

/** Appends one entry; the strings are shared, not copied. */
void eintragAnhaengen (std::vector<RezeptEintrag>& tabelle, const juce::String& schluessel,
                       const char* gruppe, const juce::String& bezeichnung, float* wert, float min,
                       float max, float schritt, float standard, const char* hilfe);

/** Appends the 1,097 entries in table order, each bound to a member of werte. The entries point
    into werte: use the table at once and drop it before werte goes. */
void rezeptEintraege (MotorWerte& werte, std::vector<RezeptEintrag>& tabelle);
} // namespace kvo::rek

// What each mode's sounds should measure like: hand-written base targets, widened to the
// reference sounds of their own mode and narrowed towards those of modes that point the other
// way, plus soft texture targets. The tables are built once on first use (thread-safe) and never
// change; the references stay valid until the program ends.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Merkmale.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvo::rek::mk
{
constexpr double offenUnten = -1e300;
constexpr double offenOben = 1e300;

// "MOVEMENT", "AMBIENT", "GLITCH", "BODY", "WEIRD", "RANDOM" for 0..5, "PEDAL" for 101, else "?".
const char* modusName (int modus) noexcept;

struct Ziel
{
    std::string merkmal;
    double von = offenUnten; // -1e300 (anything <= -1e299): no lower bound
    double bis = offenOben;  // 1e300 (anything >= 1e299): no upper bound
    std::string text;        // what the target stands for; travels with it, shown nowhere
    bool weich = false;      // counted apart, never green or red
};

struct Vorbild
{
    std::string name;
    int modus = 0;
    Merkmale merkmale;
    bool zaehlt = true; // takes part in the derivation
};

struct ZielVergleich
{
    std::string merkmal;
    double wert = 0.0;
    double von = offenUnten;
    double bis = offenOben;
    bool getroffen = false; // von <= wert <= bis
    bool weich = false;
};

struct ZielBilanz
{
    std::vector<ZielVergleich> vergleiche; // in target order
    std::int32_t gruen = 0;
    std::int32_t rot = 0;
    std::int32_t weichGruen = 0;
    std::int32_t weichRot = 0;
};

const std::vector<Vorbild>& vorbildKlaenge();
// The hand-written targets of a mode; empty for a mode without any.
const std::vector<Ziel>& zielTexte (int modus);
// The final targets of a mode; empty for any number that is not a mode.
const std::vector<Ziel>& zieleFuer (int modus);
// Empty with all counts 0 when the sound was not measurable.
ZielBilanz vergleicheMitZielen (const Merkmale& merkmale, int modus);
} // namespace kvo::rek::mk

// The settings snapshot the processor hands to the dive for every order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "Kern/Rezept/MotorWerte.h"

namespace tvn
{
/** Returned by value from the processor's provider; the dive only reads it. */
struct Umgebung
{
    /** A fresh copy of the processor's recipe with the environment switches applied; may be empty. */
    std::shared_ptr<const kvo::rek::MotorWerte> motorWerte;
    int saat = 1234;
    /** Root of the source as a MIDI note number. */
    int wurzel = 60;
    double bpm = 120.0;
    /** Mode index 0..5 of the order. */
    int modus = 1;
    int strange = 50;
    /** Bit k (k = 0..4) set when the zone of track k + 1 is muted. */
    int stummMaske = 0;
};
} // namespace tvn

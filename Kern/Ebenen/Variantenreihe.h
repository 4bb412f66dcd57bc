// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** Computes variant i of a series. kontext is the variant's own: the series' rate, thread and
    stop query, with a stop answer of its own. May throw: the variant is then left out. */
using ReihenVariante = std::function<FertigeEbene (const Rechenkontext& kontext, int i)>;

/** Takes variant i into the caller's list. */
using ReihenAbgabe = std::function<void (int i, FertigeEbene&& variante)>;

/** Computes the variants 0..anzahl-1 side by side and hands them to abgabe strictly in their
    order, as if one ran after the other: each variant is a pure function of its inputs, so only
    the time changes.

    Variant 0 runs on the calling thread, the others on extra tasks (on the calculator's own
    thread only as many as the process-wide reservation of background threads grants) or on the
    calling thread once its own are handed on. Before variant i is handed on the context is
    asked whether to stop: then nothing more is handed on, the running variants are told to stop
    at their next step, waited for, and their work is dropped. A variant that heard the stop ends
    the series without being handed on; one that threw is left out. Nothing starts when the
    context says to stop at once. Returns whether the series ended on a stop. */
bool rechneReihe (const Rechenkontext& kontext, const MotorWerte& werte, int anzahl, const ReihenVariante& rechne,
                  const ReihenAbgabe& abgabe);
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/KopieRezept.h"
#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/Klemme.h"

// The copy chain's filters. Every call starts from zero state, works in place and touches at
// most channels 0 and 1; none of them draws from the copy generator. Settings that are not
// numbers leave a filter out; gains are held to +-60 dB and Q to 0.05..100 so that a damaged
// recipe cannot drive a filter into overflow.
namespace kvo::rek::wz
{
/** wert held to lo..hi; a value that is not a number gives lo (klemme in double, so float
    settings and double bounds mix). */
constexpr double gehalten (double wert, double lo, double hi) noexcept { return klemme (wert, lo, hi); }

/** Low shelf (slope 1) at hz held to 30..0.45 * rate; nothing below 0.01 dB. */
void tiefRegal (juce::AudioBuffer<float>& puffer, double hz, double db, double rate) noexcept;

/** High shelf (slope 1) at hz held to 200..0.45 * rate; nothing below 0.01 dB. */
void hochRegal (juce::AudioBuffer<float>& puffer, double hz, double db, double rate) noexcept;

/** Peaking filter; nothing below 0.01 dB or with hz outside 20..0.45 * rate. */
void spitze (juce::AudioBuffer<float>& puffer, double hz, double q, double db, double rate) noexcept;

/** Mid/side width: the side signal scaled by seitenDb. Needs two channels. */
void breite (juce::AudioBuffer<float>& puffer, double seitenDb) noexcept;

/** Fourth-order Butterworth high-pass above 20 Hz and a second-order low-pass when lp lies
    between 20 Hz and 0.45 * rate; anything else passes untouched. */
void bandGrenze (juce::AudioBuffer<float>& puffer, double hpHz, double lpHz, double rate) noexcept;

/** The copy's own hpHz/tpHz band limit. Undone entirely when it takes away more than
    rolleMaxVerlustDb of the gated level (unless kopieFilterGrenzeAus), and limited to one copy
    task by kopieFilterNurAufgabe. Allocates the kept copy. */
void kopieFilter (const Rechenkontext& kontext, juce::AudioBuffer<float>& puffer, const KopieRezept& rezept,
                  const MotorWerte& werte);

/** Level change from referenz to nachher in dB, floored at -100 (a filter's loss). */
double verlustDb (double referenz, double nachher) noexcept;
} // namespace kvo::rek::wz

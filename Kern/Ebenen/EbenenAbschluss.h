// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** Mixes the rendered copies (the parts) of a layer into klang (cleared, one layer length) and
    finishes the layer: lifts quiet copies, keeps the anchors audible, mixes, corrects pitch
    drift, high-passes, balances, carries, sets the loudness, limits, cleans up, trims the start
    and rounds layer and parts to 24 bits. Copies marked stumm are left out of the copy steps and
    of the mix. Filters and gains after the mix reach the parts too; drift correction, limiter
    and what they change act on the layer only, so the parts need not add up to it. Layer and
    parts stay sample-aligned: the limiter's look-ahead is taken back out. Non-finite recipe
    values switch their step off or fall back to the factory value; the output is finite. */
void schliesseEbeneAb (const Rechenkontext& kontext, juce::AudioBuffer<float>& klang,
                       std::vector<juce::AudioBuffer<float>>& teile, const EbenenPlan& plan, const MotorWerte& werte,
                       int wurzel);

/** A fresh limiter over the whole buffer in 512-sample blocks, with its delay taken back out:
    it is fed that many zeros past the end and the same number of samples is dropped from the
    front, so the buffer keeps its length and its timing. */
void begrenzeAusgerichtet (juce::AudioBuffer<float>& klang, double rate);
} // namespace kvo::rek

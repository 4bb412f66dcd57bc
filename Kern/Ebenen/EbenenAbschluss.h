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
    finishes the layer. Copies marked stumm are left out. Every gain the finishing applies to
    the mix is applied to the parts too, so that the parts add up to the layer. For now the
    finishing is the mix alone. */
void schliesseEbeneAb (const Rechenkontext& kontext, juce::AudioBuffer<float>& klang,
                       std::vector<juce::AudioBuffer<float>>& teile, const EbenenPlan& plan, const MotorWerte& werte,
                       int wurzel);
} // namespace kvo::rek

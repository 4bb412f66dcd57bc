// Mixing the parts of a finished layer with some of them left out.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

#include "Kern/Ebenen/FertigeEbene.h"

namespace tvn
{
/** The layer's parts added up, leaving out part i (i < 8) when bit i of maske is set and every
    part whose recipe is switched off (stumm). The result has the channel count of the layer's
    mixed sound (at least 1) and its length; a part that is shorter adds what it has, a part
    with fewer channels repeats its last one, a part marked clear adds nothing. */
juce::AudioBuffer<float> mischeTeile (const kvo::rek::FertigeEbene& ebene, std::uint8_t maske);

/** A copy of the layer whose mixed sound leaves out the masked parts and whose parent list
    keeps only unmasked parts (all unmasked parts when none of its own is left). The same
    reference for an empty layer, mask 0 or a layer without parts. */
std::shared_ptr<const kvo::rek::FertigeEbene> mischeKopie (std::shared_ptr<const kvo::rek::FertigeEbene> ebene,
                                                           std::uint8_t maske);
} // namespace tvn

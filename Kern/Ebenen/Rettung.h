// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Variante.h"

namespace kvo::rek
{
/** Rescues a computed layer that came out silent or too bad by computing it again with more
    copies reading fresh from the one-shots; returns the layer to keep. */
FertigeEbene rette (const Rechenkontext& kontext, const MotorWerte& werte,
                    const std::vector<juce::AudioBuffer<float>>& quellen, const FertigeEbene& eltern,
                    std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                    const juce::AudioBuffer<float>& original, FertigeEbene ebene0);

/** rechneVariante (with no fresh copies asked for), then rette of it with the same inputs. */
FertigeEbene rechneUndRette (const Rechenkontext& kontext, const MotorWerte& werte,
                             const std::vector<juce::AudioBuffer<float>>& quellen, const FertigeEbene& eltern,
                             std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel,
                             double bpm, const juce::AudioBuffer<float>& original,
                             std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                             std::uint32_t meiden, std::int32_t oneShot);
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kvo::rek
{
/** The verdict of one rendered copy of a layer. An empty text marks a clean copy; the parent
    choice prefers clean copies and falls back on the penalties. */
struct KopieUrteil
{
    double rauschen = 0.0;   // spectral flatness
    double kontrast = 0.0;   // level contrast, dB
    double klarheit = 0.0;
    double aktivS = 0.0;     // active duration, seconds
    double pegelDb = 0.0;    // level against the copy's source, dB
    std::int32_t knackser = 0;
    float strafe = 0.0f;
    juce::String text;       // items joined by " + "
    bool geprueft = true;
};
} // namespace kvo::rek

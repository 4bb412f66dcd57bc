// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Echo and stereo placement of the copy chain. Both build a new buffer (they allocate) and
// draw nothing from the copy generator.
namespace kvo::rek::wz
{
/** Filtered feedback echo. The buffer grows by the tail trunc((fb * 8 + 1) * delay), at most
    2 s; fb is held to 0..0.95, the echo filter (0 low-pass, 1 high-pass, else band-pass) to
    40..0.45 * rate and mix to 0..1. Nothing for a delay under one sample or mix up to 0.0001.
    pingPong crosses the two wet lines. */
void echo (juce::AudioBuffer<float>& puffer, double delayMs, double feedback, double mix, bool pingPong,
           int filterTyp, double filterHz, double rate);

/** Places a stereo copy by its lage (0 Mitte .. 7 ganz rechts, held to that range): constant
    power pan, unity at the centre; lage 3 (breit) widens the side by breitenFaktor (held to
    0..10, 1 when not a number) and leans the mid towards an 11 ms delayed copy of itself. A
    mono buffer stays as it is. */
void platziere (juce::AudioBuffer<float>& puffer, int lage, double breitenFaktor, double rate);
} // namespace kvo::rek::wz

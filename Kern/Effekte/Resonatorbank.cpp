// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Resonatorbank.h"

#include <algorithm>

void Resonatorbank::bereite (double neueRate, int neueKanaele) noexcept
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    kanaele = std::max (1, neueKanaele);
    leere();
}

// zielHz and notenHz survive the reset; aktuellHz jumps to zielHz, and the flag, countdown and
// level set here together make ruhend() true.
void Resonatorbank::leere() noexcept
{
    ruht = true;
    countdown = 0;
    pegel = 0.0f;
    aktuellHz = zielHz;
    gleiten = 0.0f;
}

void Resonatorbank::verarbeite (juce::AudioBuffer<float>&) noexcept {}

// Parameter values as plain numbers, with the layout's default when a pointer is missing, and
// one gesture to set one.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace regler
{
inline float wert (const juce::AudioParameterFloat* p, float vorgabe) noexcept { return p != nullptr ? p->get() : vorgabe; }
inline int wert (const juce::AudioParameterInt* p, int vorgabe) noexcept { return p != nullptr ? p->get() : vorgabe; }
inline bool wert (const juce::AudioParameterBool* p, bool vorgabe) noexcept { return p != nullptr ? p->get() : vorgabe; }
inline int wert (const juce::AudioParameterChoice* p, int vorgabe) noexcept
{
    return p != nullptr ? p->getIndex() : vorgabe;
}

/** Sets the real value inside one begin/set/end gesture, so a host records one change; message
    thread. A missing parameter is skipped. */
inline void inGeste (juce::RangedAudioParameter* p, float wert)
{
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (wert));
    p->endChangeGesture();
}
} // namespace regler

// The busy scene the output chain is pinned and measured in: every effect on, many looping voices
// opened from one fixed slot (the sound: testhilfe::tonMitGegenRauschen). Header only, for the
// benchmarks too.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/AusgangsKette.h"

namespace testhilfe::kettenszene
{
// Every effect on, both filters and both bells active, 3x oversampling.
inline void allesAn (AusgabeWerte& w)
{
    w.chorus = 0.5f;
    w.echo = 0.4f;
    w.echoRueck = 0.6f;
    w.saettigung = 0.5f;
    w.ueberabtastung = 3;
    w.hall = 0.5f;
    w.hallGroesse = 0.7f;
    w.hochpassHz = 40.0f;
    w.tiefpassHz = 12000.0f;
    w.glockeHz = { 300.0f, 3000.0f };
    w.glockeDb = { 4.0f, -3.0f };
}

// Loads the sound looping into slot 1 and opens `stimmen` voices from it (notes 48 up) in one block
// of `puffer`; the fixed slot lets every note open a voice of its own.
inline void stimmenAnschlagen (AusgangsKette& kette, const juce::AudioBuffer<float>& klang, double rate, int stimmen,
                               juce::AudioBuffer<float>& puffer)
{
    auto& s = kette.stimmen.stimmen;
    s.schleife = true;
    kette.stimmen.ladeKlang (0, klang, rate);
    s.festerSlot = 0;
    for (int n = 0; n < stimmen; ++n)
        kette.stimmen.noteAn (48 + n, 0.8f);
    kette.verarbeite (puffer);
    s.festerSlot = -1;
}
} // namespace testhilfe::kettenszene

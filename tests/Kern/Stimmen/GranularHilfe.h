// Small fixtures shared by the granular voice's tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Granular.h"
#include "support/Messung.h"

#include <memory>

namespace granularhilfe
{
inline std::unique_ptr<Granular> vorbereitet (double rate = 44100.0)
{
    auto g = std::make_unique<Granular>();
    g->bereite (rate);
    return g;
}

// Writes a source and sets the source fields the way both owners do.
inline void ladeQuelle (Granular& g, const juce::AudioBuffer<float>& quelle, int grundton = 60)
{
    g.schreibeEingang (quelle);
    g.quelleGeladen = true;
    g.quelleLaenge = quelle.getNumSamples();
    g.quelleGrundton = grundton;
    g.quellePegel = testhilfe::rms (quelle);
}

// The values the audio processor passes with its parameter defaults.
inline void processorWerte (Granular& g)
{
    g.setArt (0.05f, 0.5f, 2, false, 0.05f);
    g.setModWerte (8.0f * 0.5f, 0.0f, 3.0f * 0.5f, 0.4f * 0.5f, 0.25f);
    g.setWerte (0.0f, 150.0f, 0.9f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f);
    g.ausgleich = 1.0f;
    g.saatA = 1234;
}

inline void halteNote (Granular& g, int note)
{
    const std::int32_t noten[1] = { note };
    g.setNoten (noten, 1, note, g.anschlagZaehler + 1);
    g.gehalteneStimmen = 1;
}

inline int aktiveKoerner (const Granular& g)
{
    int n = 0;
    for (const auto& k : g.koerner)
        n += k.aktiv ? 1 : 0;
    return n;
}

// Index of the first active grain slot, or -1.
inline int ersterAktiver (const Granular& g)
{
    for (int i = 0; i < Granular::anzahlKoerner; ++i)
        if (g.koerner[i].aktiv)
            return i;
    return -1;
}
} // namespace granularhilfe

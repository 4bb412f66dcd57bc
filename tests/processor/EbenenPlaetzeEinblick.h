// The level slots' inner state, for tests that set up or check it directly.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/PluginProcessor.h"

// P is TesselAudioProcessor, const or not.
struct EbenenPlaetzeEinblick
{
    // Like the accessors below, returns a reference to the member itself, so a test that writes
    // through it changes the processor's state. The template lets one function serve const and
    // non-const processors.
    template <typename P>
    static auto& bibliothekSpuren (P& p) { return p.ebenenPlaetze().bibliothekSpuren; }
    template <typename P>
    static auto& originalSpuren (P& p) { return p.ebenenPlaetze().originalSpuren; }
    template <typename P>
    static auto& spurRueckgaengig (P& p) { return p.ebenenPlaetze().spurRueckgaengig; }
    template <typename P>
    static auto& vorhoerSpur (P& p) { return p.ebenenPlaetze().vorhoerSpur; }
    // Holds a track's own settings while a preview plays with others. Its content counts while
    // vorhoerGesichert is true; ending the preview clears that flag.
    template <typename P>
    static auto& vorhoerSicherung (P& p) { return p.ebenenPlaetze().vorhoerSicherung; }
    template <typename P>
    static auto& vorhoerGesichert (P& p) { return p.ebenenPlaetze().vorhoerGesichert; }
    template <typename P>
    static auto& schluepfen (P& p) { return p.ebenenPlaetze().schluepfen; }
    template <typename P>
    static auto& spurErsetzZaehler (P& p) { return p.ebenenPlaetze().spurErsetzZaehler; }
    // The member behind this accessor is called ebenen. Its positions are the indices that
    // bibliothekNehmen and bibliothekVorhoeren take.
    template <typename P>
    static auto& nutzerEbenen (P& p) { return p.ebenenPlaetze().ebenen; }
    template <typename P>
    static auto& bibliothekFavoriten (P& p) { return p.ebenenPlaetze().bibliothekFavoriten; }
    template <typename P>
    static auto& favoritenGeladen (P& p) { return p.ebenenPlaetze().favoritenGeladen; }
};

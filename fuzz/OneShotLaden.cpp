// The one-shot loader with hostile audio files: any bytes as a WAV, AIFF, FLAC, Ogg Vorbis or MP3
// file, decoded as the instrument does. A failed load must say why and leave the slot as it was;
// a successful one must hold finite, prepared audio within the slot's limits. The first byte
// picks the format (its value modulo 5) and, with bit 3, the hiss reduction.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotPlaetze.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "fuzz/ArbeitsOrdner.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void scheitere (const char* was)
{
    std::fprintf (stderr, "VORNA fuzz: %s\n", was);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    if (n < 1)
        return 0;
    static juce::AudioFormatManager formate;
    static const bool registriert = [] { formate.registerBasicFormats(); return true; }();
    juce::ignoreUnused (registriert);

    static const char* const endungen[] { ".wav", ".aif", ".flac", ".ogg", ".mp3" };
    const auto datei = fuzz::arbeitsOrdner ("oneshot").getChildFile (juce::String ("eingabe") + endungen[daten[0] % 5]);
    if (! datei.replaceWithData (daten + 1, n - 1))
        return 0;

    kvo::OneShotPlaetze plaetze;
    // The reduction is sound work on what was decoded, not reading: only some inputs pay for it.
    plaetze.rauschMinderung = (daten[0] & 8) != 0;
    juce::String fehler;
    const bool ok = plaetze.laden (0, datei, formate, fehler, true);
    const auto& platz = plaetze.platz (0);
    if (! ok)
    {
        if (fehler.isEmpty())
            scheitere ("failed load without a reason");
        if (platz.roh.getNumSamples() != 0 || platz.name.isNotEmpty())
            scheitere ("failed load changed the slot");
    }
    else
    {
        if (platz.roh.getNumChannels() < 1 || platz.roh.getNumChannels() > 2)
            scheitere ("loaded sound has a bad channel count");
        if (! kvo::alleEndlich (platz.roh) || ! kvo::alleEndlich (platz.bereit))
            scheitere ("loaded sound is not finite");
        if (platz.roh.getNumSamples() > (int) std::floor (platz.rate * 30.0) + 1)
            scheitere ("loaded sound is longer than a one-shot may be");
    }
    if (plaetze.anzeige() == nullptr)
        scheitere ("snapshot is null");
    return 0;
}

// The processor's copy of the user-level index and the favourite marks read and written with it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "session/EbenenFavoriten.h"

#include <algorithm>

void TesselAudioProcessor::ebenenFavoritenLaden()
{
    // Always a fresh scan: the page asks for the library after presets were saved or moved.
    presetVerwaltung().nutzerIndex().ungueltig();
    nutzerEbenen = presetVerwaltung().nutzerEbenenIndex();
    if (! favoritenGeladen)
        ebenenFavoritenLesen();
}

void TesselAudioProcessor::ebenenFavoritenLesen()
{
    favoritenGeladen = true;
    bibliothekFavoriten = kvo::ebenen::favoritenLesen (kvo::preset::ebenenFavoritenDatei());
}

void TesselAudioProcessor::ebenenFavoritenSchreiben()
{
    const auto datei = kvo::preset::ebenenFavoritenDatei();
    if (datei != juce::File())
        kvo::ebenen::favoritenSchreiben (datei, bibliothekFavoriten, nutzerEbenen);
}

bool TesselAudioProcessor::bibliothekFavorit (int index, bool an)
{
    if (nutzerEbenen.empty())
        ebenenFavoritenLaden();
    if (index < 0 || index >= static_cast<int> (nutzerEbenen.size()))
        return false;
    const int k = nutzerEbenen[static_cast<std::size_t> (index)].schluessel();
    if (k == 0)
        return false;
    const auto it = std::find (bibliothekFavoriten.begin(), bibliothekFavoriten.end(), k);
    const bool drin = it != bibliothekFavoriten.end();
    if (an && ! drin)
        bibliothekFavoriten.push_back (k);
    else if (! an && drin)
        bibliothekFavoriten.erase (it);
    else
        return true;
    ebenenFavoritenSchreiben();
    return true;
}

bool TesselAudioProcessor::bibliothekIstFavorit (const kvo::preset::NutzerEbene& ebene) const
{
    const int k = ebene.schluessel();
    return k != 0 && std::find (bibliothekFavoriten.begin(), bibliothekFavoriten.end(), k) != bibliothekFavoriten.end();
}

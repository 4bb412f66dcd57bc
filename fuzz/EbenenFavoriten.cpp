// The level favourites file with hostile bytes: the reader keeps only non-zero keys, each once,
// and what it read survives its own write unchanged, names of levels included.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/ArbeitsOrdner.h"
#include "fuzz/Bytes.h"
#include "session/EbenenFavoriten.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    using namespace kvo::ebenen;
    const auto& ordner = fuzz::arbeitsOrdner ("ebenenfavoriten");
    const auto datei = ordner.getChildFile ("Ebenen-Favoriten.xml");
    datei.deleteFile();
    if (n > 0 && ! datei.replaceWithData (daten, n))
        return 0;

    const auto gelesen = favoritenLesen (datei);
    for (std::size_t i = 0; i < gelesen.size(); ++i)
    {
        if (gelesen[i] == 0)
            fuzz::fehler ("a key of 0 was kept");
        if (std::find (gelesen.begin(), gelesen.begin() + (std::ptrdiff_t) i, gelesen[i]) != gelesen.begin() + (std::ptrdiff_t) i)
            fuzz::fehler ("a key was kept twice");
        if (pruefWert (pruefText (gelesen[i])) != gelesen[i])
            fuzz::fehler ("a key does not survive its text");
    }

    // Every second key names a level whose preset text comes from the file's own bytes.
    std::vector<kvo::preset::NutzerEbene> ebenen;
    for (std::size_t i = 0; i < gelesen.size(); i += 2)
    {
        kvo::preset::NutzerEbene e;
        e.checksum = (std::uint32_t) gelesen[i];
        e.level = (int) i;
        e.preset = juce::String::fromUTF8 (reinterpret_cast<const char*> (daten), (int) std::min<std::size_t> (n, 40));
        ebenen.push_back (e);
    }
    if (! favoritenSchreiben (datei, gelesen, ebenen))
        fuzz::fehler ("the list could not be written");
    if (favoritenLesen (datei) != gelesen)
        fuzz::fehler ("the list changed through its own write");
    return 0;
}

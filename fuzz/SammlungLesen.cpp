// The creature collection file with hostile bytes: reading must say whether the file was read or
// is damaged, the page's list must hold only whole entries, a read collection must survive its own
// write unchanged, and recording a creature must lose nothing of what was there (a damaged file
// is set aside byte for byte).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/DatenOrdner.h"
#include "fuzz/ArbeitsOrdner.h"
#include "webui/Sammlung.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
[[noreturn]] void scheitere (const char* was)
{
    std::fprintf (stderr, "VORNA fuzz: %s\n", was);
    std::abort();
}

bool gleich (const kvo::web::Sammlung& a, const kvo::web::Sammlung& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& [k, d] : a)
    {
        const auto it = b.find (k);
        if (it == b.end() || it->second.gesehen != d.gesehen || it->second.gefangen != d.gefangen)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    using namespace kvo::web;
    const auto& wurzel = fuzz::arbeitsOrdner ("sammlung");
    ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
    const auto datei = sammlungsPfad();
    const auto ordner = datei.getParentDirectory();
    ordner.deleteRecursively();
    ordner.createDirectory();
    // The framework deletes the file for an empty write; an empty file is made instead.
    if (n == 0 ? ! datei.create().wasOk() : ! datei.replaceWithData (daten, n))
        return 0;

    int zustand = -1;
    const auto gelesen = sammlungLesen (&zustand);
    if (zustand != sammlungGelesen && zustand != sammlungKaputt)
        scheitere ("an existing file neither read nor damaged");
    if (zustand == sammlungKaputt && ! gelesen.empty())
        scheitere ("a damaged file gave entries");

    const auto seite = sammlungFuerSeite();
    if (seite.isVoid() != (zustand == sammlungKaputt))
        scheitere ("the page's null does not match the damage");
    if (seite.isArray())
    {
        if (seite.size() > (int) gelesen.size())
            scheitere ("more page entries than entries");
        for (const auto& e : *seite.getArray())
            for (const char* f : { "modus", "art", "variante", "stufe", "selten", "gesehen" })
                if (! e.hasProperty (f))
                    scheitere ("a page entry without one of its members");
    }

    KobbelEintrag neu;
    neu.modus = 1;
    neu.art = 1;
    neu.variante = 1;
    neu.stufe = 1;
    if (zustand == sammlungGelesen)
    {
        if (! sammlungSchreiben (gelesen))
            scheitere ("a read collection could not be written");
        int wieder = -1;
        if (! gleich (sammlungLesen (&wieder), gelesen) || wieder != sammlungGelesen)
            scheitere ("a collection changed through its own write");
        sammlungVermerken (neu, true);
        const auto danach = sammlungLesen();
        for (const auto& [k, d] : gelesen)
            if (danach.count (k) == 0)
                scheitere ("recording lost an entry");
        if (danach.count (neu.schluessel()) == 0)
            scheitere ("recording left out the new entry");
    }
    else
    {
        if (! sammlungVermerken (neu, false))
            scheitere ("recording over a damaged file failed");
        const auto beiseite = ordner.findChildFiles (juce::File::findFiles, false, "Collection.kaputt-*.xml");
        juce::MemoryBlock alt;
        if (beiseite.size() != 1 || ! beiseite[0].loadFileAsData (alt) || alt.getSize() != n
            || (n > 0 && std::memcmp (alt.getData(), daten, n) != 0))
            scheitere ("the damaged file was not set aside whole");
        if (sammlungLesen().size() != 1)
            scheitere ("a fresh collection holds more than the new entry");
    }
    return 0;
}

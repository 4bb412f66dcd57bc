// The library file with hostile bytes: any content as Bibliothek.xml. A file that cannot be read
// must be set aside unchanged with a message and an empty library; a readable one may keep only
// absolute audio paths, each once, with categories and sources in range, and must read back the
// same after a save.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotBibliothek.h"
#include "fuzz/Bytes.h"
#include "fuzz/ArbeitsOrdner.h"

#include <cstring>

namespace
{
void pruefeGelesen (const kvo::bib::OneShotBibliothek& b)
{
    juce::StringArray pfade;
    for (const auto& e : b.eintraege)
    {
        if (! kvo::bib::istAbsoluterPfad (e.pfad) || ! kvo::bib::hatAudioEndung (e.pfad))
            fuzz::fehler ("entry kept with an unsafe path");
        if (pfade.contains (e.pfad))
            fuzz::fehler ("entry kept twice");
        pfade.add (e.pfad);
        if (e.kat < 0 || e.kat > kvo::bib::sonstige || e.src < 0 || e.src > 3)
            fuzz::fehler ("category or source out of range");
        if (e.name != juce::File (e.pfad).getFileName())
            fuzz::fehler ("name is not the file name");
    }
    juce::StringArray ordner;
    for (const auto& o : b.ordner)
    {
        if (! kvo::bib::istAbsoluterPfad (o) || ordner.contains (o))
            fuzz::fehler ("folder kept with an unsafe path or twice");
        ordner.add (o);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    const auto& ordner = fuzz::arbeitsOrdner ("bibliothek");
    for (const auto& f : ordner.findChildFiles (juce::File::findFiles, false))
        f.deleteFile();
    const auto datei = ordner.getChildFile ("Bibliothek.xml");
    if (! datei.replaceWithData (daten, n))
        return 0;

    kvo::bib::OneShotBibliothek b (datei, {});
    b.laden();
    if (b.meldung.isNotEmpty())
    {
        if (datei.exists() || ! b.eintraege.empty() || ! b.ordner.isEmpty())
            fuzz::fehler ("a file set aside left entries or stayed in place");
        const auto beiseite = ordner.findChildFiles (juce::File::findFiles, false, "Bibliothek.kaputt-*");
        juce::MemoryBlock inhalt;
        if (beiseite.size() != 1 || ! beiseite[0].loadFileAsData (inhalt) || inhalt.getSize() != n
            || (n > 0 && std::memcmp (inhalt.getData(), daten, n) != 0))
            fuzz::fehler ("the file set aside is not the file that was read");
        return 0;
    }
    pruefeGelesen (b);

    b.speichern();
    kvo::bib::OneShotBibliothek wieder (datei, {});
    wieder.laden();
    if (wieder.meldung.isNotEmpty() || wieder.ordner != b.ordner || wieder.eintraege.size() != b.eintraege.size())
        fuzz::fehler ("a saved library does not read back");
    for (size_t i = 0; i < b.eintraege.size(); ++i)
    {
        const auto &x = b.eintraege[i], &y = wieder.eintraege[i];
        if (x.pfad != y.pfad || x.kat != y.kat || x.src != y.src || x.hand != y.hand || x.werk != y.werk
            || x.beleg != y.beleg)
            fuzz::fehler ("an entry changed on its way through the file");
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/VerweisSuche.h"

#include "content/OneShotBibliothek.h"
#include "content/OneShotPlaetze.h"
#include "content/SpeicherText.h"

namespace kvo::preset
{
// Resolves stored one-shot references through the library and relinks missing ones from a folder
// the caller names. A reference is looked up by its stored name or, failing that, by the last part
// of its path; library entries of that name become the candidates for sampleVerweisAufloesen.
// Relinking searches the folder by name and hands each find to a callback.
juce::String nachschlageName (const SampleVerweis& verweis)
{
    if (verweis.name.isNotEmpty())
        return verweis.name;
    if (bib::istAbsoluterPfad (verweis.abs))
        return juce::File (verweis.abs).getFileName();
    return verweis.abs.fromLastOccurrenceOf ("/", false, false);
}

Fundstelle verweisSuchen (const SampleVerweis& verweis, const bib::OneShotBibliothek& bibliothek)
{
    // As a file holds names: a stored reference may have lost characters the library's do not.
    const auto name = text::speicherbar (nachschlageName (verweis));
    // Stays empty for an empty name, which leaves only the reference and the stored path to go by.
    juce::StringArray kandidaten;
    if (name.isNotEmpty())
        for (const auto& e : bibliothek.eintraege)
            if (text::speicherbar (e.name) == name)
                kandidaten.add (e.pfad);
    return sampleVerweisAufloesen (verweis.ref, verweis.abs, bibliothek.werkOrdner, bibliothek.ordnerListe(), kandidaten);
}

int fehlendeOneShotsVerknuepfen (LadeBericht& bericht, const juce::File& ordner,
                                 const std::function<bool (int platz, const juce::File& datei)>& platzLaden)
{
    int geladen = 0;
    std::vector<FehlenderOneShot> uebrig;
    for (const auto& f : bericht.fehlendeOneShots)
    {
        bool ok = false;
        // Reported numbers start at 1, slots at 0. An empty platzLaden would throw when called, so
        // it is tested first.
        if (f.slot >= 1 && f.slot <= OneShotPlaetze::anzahlPlaetze && platzLaden)
            if (const auto datei = dateiSuchen (ordner, f.name); datei.existsAsFile())
                ok = platzLaden (f.slot - 1, datei);
        // A file that was found but that platzLaden rejects stays missing too.
        if (ok)
        {
            ++geladen;
            ++bericht.oneShotsGeladen;
        }
        else
        {
            uebrig.push_back (f);
        }
    }
    // Replaced only after the loop, which is still reading the old list.
    bericht.fehlendeOneShots = std::move (uebrig);
    return geladen;
}
} // namespace kvo::preset

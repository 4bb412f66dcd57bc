// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/BibliothekAufnahme.h"

namespace kvo::web
{
void sortierungZaehlen (const bib::OneShotBibliothek& bibliothek, bib::ScanBilanz& bilanz)
{
    for (const auto& e : bibliothek.eintraege)
    {
        if (e.hand)
            ++bilanz.vonHand;
        else if (e.src == bib::herkunftOrdner)
            ++bilanz.nachOrdner;
        else if (e.src == bib::herkunftName)
            ++bilanz.nachName;
        else
            ++bilanz.sonstige;
    }
}

bib::ScanBilanz bibliothekOrdnerAufnehmen (bib::OneShotBibliothek& bibliothek, const juce::File& ordner,
                                           const juce::StringArray& dateien)
{
    bib::ScanBilanz bilanz;
    if (! ordner.isDirectory())
        return bilanz;
    // Without the lock in time the folder is taken in all the same.
    auto sperre = bibliothek.sperren();
    bibliothek.neuLadenWennGeaendert();
    // A folder inside the factory one-shots is no folder of the user's: its sounds stay factory.
    const bool imWerk = bibliothek.liegtImOrdner (ordner);
    if (! imWerk)
        bibliothek.ordner.addIfNotAlreadyThere (ordner.getFullPathName());
    bibliothek.ordnerScannen (ordner, dateien, imWerk, bilanz);
    sortierungZaehlen (bibliothek, bilanz);
    bibliothek.speichern();
    return bilanz;
}
} // namespace kvo::web

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/VerweisSuche.h"

#include "content/OneShotBibliothek.h"

namespace kvo::preset
{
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
    const auto name = nachschlageName (verweis);
    juce::StringArray kandidaten;
    if (name.isNotEmpty())
        for (const auto& e : bibliothek.eintraege)
            if (e.name == name)
                kandidaten.add (e.pfad);
    return sampleVerweisAufloesen (verweis.ref, verweis.abs, bibliothek.werkOrdner, bibliothek.ordnerListe(), kandidaten);
}
} // namespace kvo::preset

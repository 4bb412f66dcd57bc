// What the page sends with a dropped file on any bytes: a name, a folder, a path inside it and
// Base64 data. Every accepted target must lie inside its base folder, never be "." or "..", and
// decoded data must stay within the size limit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/DateiAblage.h"

#include <cstdlib>

namespace
{
void pruefe (bool b)
{
    if (! b)
        std::abort();
}

bool innen (const juce::File& ziel, const juce::File& basis)
{
    return ziel.isAChildOf (basis) && ! ziel.getFullPathName().contains ("/../") && ! ziel.getFullPathName().contains ("/./");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t groesse)
{
    // Fields apart by a zero byte: name, folder, path, Base64.
    juce::StringArray felder;
    std::size_t anfang = 0;
    for (std::size_t i = 0; i <= groesse && felder.size() < 4; ++i)
        if (i == groesse || daten[i] == 0)
        {
            // The channel's JSON reader gives only valid text; the framework asserts on any other.
            const auto* p = (const char*) daten + anfang;
            if (! juce::CharPointer_UTF8::isValidString (p, (int) (i - anfang)))
                return 0;
            felder.add (juce::String::fromUTF8 (p, (int) (i - anfang)));
            anfang = i + 1;
        }
    while (felder.size() < 4)
        felder.add ({});

    const juce::File basis ("/tmp/vorna-fuzz-imports");
    const auto einzeln = kvo::web::importPfadIn (basis, felder[0]);
    if (einzeln != juce::File())
    {
        pruefe (einzeln.getParentDirectory() == basis);
        pruefe (einzeln.getFileName() != "." && einzeln.getFileName() != "..");
    }
    (void) kvo::web::istAudioName (kvo::web::legalerName (felder[0]));

    const auto ordner = kvo::web::importPfadIn (basis, felder[1]);
    const auto ziel = kvo::web::ordnerDateiZiel (ordner, felder[2]);
    if (ziel != juce::File())
        pruefe (innen (ziel, basis));

    juce::MemoryOutputStream aus;
    if (kvo::web::ablageDatenLesen (felder[3], aus))
        pruefe (aus.getDataSize() >= 1 && aus.getDataSize() <= kvo::web::ablageGrenze);
    return 0;
}

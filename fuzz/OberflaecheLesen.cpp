// The interface settings file and a preset file's list numbers with hostile bytes: reading never
// fails loudly, the numbers stay in their ranges, and writing the favourites keeps the file's
// other settings when it was readable and gives back exactly the list written.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/DatenOrdner.h"
#include "fuzz/ArbeitsOrdner.h"
#include "webui/Oberflaeche.h"
#include "webui/PresetListe.h"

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
    using namespace kvo::web;
    const auto& wurzel = fuzz::arbeitsOrdner ("oberflaeche");
    ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
    const auto datei = oberflaechenDatei();
    datei.getParentDirectory().createDirectory();
    if (n == 0 ? ! datei.create().wasOk() : ! datei.replaceWithData (daten, n))
        return 0;

    // The same bytes as a preset file.
    const auto preset = wurzel.getChildFile ("p.vorna");
    if (preset.replaceWithData (daten, n) || n == 0)
    {
        const auto e = presetMetaLesen ({ preset.getFullPathName(), "p", {}, false, false });
        if (e.kobbelSaat < 0 || e.kobbelSaat > 99999 || e.name != "P")
            scheitere ("preset numbers out of range");
        if (presetKategorie ({}, e.modus) < 0 || presetKategorie ({}, e.modus) > 2)
            scheitere ("a category out of range");
    }

    const auto vorher = oberflaecheLesen();
    const auto favoriten = presetFavoritenLesen();
    for (int i = 0; i < favoriten.size(); ++i)
        for (int k = 0; k < i; ++k)
            if (favoriten[i].equalsIgnoreCase (favoriten[k]))
                scheitere ("a favourite listed twice");
    fensterBreiteLesen();
    exportOrdnerLesen();

    const juce::StringArray neu { "/a/b.vorna", "/c.vorna" };
    if (! presetFavoritenSchreiben (neu))
        scheitere ("the favourites could not be written");
    if (presetFavoritenLesen() != neu)
        scheitere ("the favourites read back differ");
    const auto nachher = oberflaecheLesen();
    if (nachher == nullptr)
        scheitere ("our own write does not read back");
    if (vorher != nullptr)
        for (int i = 0; i < vorher->getNumAttributes(); ++i)
            if (const auto name = vorher->getAttributeName (i); nachher->getStringAttribute (name) != vorher->getStringAttribute (name))
                scheitere ("writing the favourites lost a setting");
    return 0;
}

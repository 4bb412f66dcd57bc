// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/EbenenFavoriten.h"

#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "content/SpeicherText.h"
#include "content/Zwischendatei.h"

#include <algorithm>

namespace kvo::ebenen
{
namespace
{
// Far above any real list; the careful reader refuses what is larger or deeper.
constexpr juce::int64 groessteDatei = 8 * 1024 * 1024;
constexpr int groessteTiefe = 4;
} // namespace

// The step through uint32 prevents sign extension: key -1 becomes "ffffffff", not sixteen digits.
juce::String pruefText (int schluessel)
{
    return juce::String::toHexString (static_cast<juce::int64> (static_cast<std::uint32_t> (schluessel)));
}

// Inverse of pruefText for nonzero keys. Surrounding blanks are trimmed, and both letter cases are
// accepted.
int pruefWert (const juce::String& text)
{
    const auto t = text.trim();
    // Eight digits fill 32 bits exactly; a longer text would push its leading digits out of wert.
    if (t.isEmpty() || t.length() > 8)
        return 0;
    std::uint32_t wert = 0;
    for (const auto c : t)
    {
        const int ziffer = juce::CharacterFunctions::getHexDigitValue (c);
        if (ziffer < 0)
            return 0;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 | 15 = 31.
        wert = (wert << 4) | static_cast<std::uint32_t> (ziffer);
    }
    return static_cast<int> (wert);
}

std::vector<int> favoritenLesen (const juce::File& datei)
{
    std::vector<int> liste;
    if (datei == juce::File() || ! datei.existsAsFile())
        return liste;
    const auto wurzel = bib::xmlSicherLesen (datei, groessteDatei, groessteTiefe);
    if (wurzel == nullptr || ! wurzel->hasTagName (favoritenWurzel))
        return liste;
    for (const auto* f : wurzel->getChildWithTagNameIterator ("F"))
    {
        const int k = pruefWert (f->getStringAttribute ("pruef"));
        // Drops unreadable keys and repeats, so the first occurrence decides a key's place in the
        // list.
        if (k != 0 && std::find (liste.begin(), liste.end(), k) == liste.end())
            liste.push_back (k);
    }
    return liste;
}

bool favoritenSchreiben (const juce::File& datei, const std::vector<int>& schluessel,
                         const std::vector<preset::NutzerEbene>& ebenen)
{
    if (datei == juce::File())
        return false;
    juce::XmlElement wurzel (favoritenWurzel);
    wurzel.setAttribute ("version", 1);
    for (const int k : schluessel)
    {
        auto* f = wurzel.createNewChildElement ("F");
        f->setAttribute ("pruef", pruefText (k));
        // The level number and preset are extra information: favoritenLesen reads only "pruef". A
        // key with no level in ebenen is still written, so a favourite survives while its preset
        // is absent.
        const auto it = std::find_if (ebenen.begin(), ebenen.end(),
                                      [k] (const preset::NutzerEbene& e) { return e.schluessel() == k; });
        if (it != ebenen.end())
        {
            f->setAttribute ("ebene", it->level);
            if (it->preset.isNotEmpty())
                f->setAttribute ("preset", it->preset);
        }
    }

    text::speicherbarMachen (wurzel);
    preset::ordnerAnlegen (datei.getParentDirectory());
    datei::Zwischendatei temp (datei);
    {
        // The inner block closes the stream before zielErsetzen, since Windows may refuse to move
        // a file that is still open. The early returns in here leave before the target is
        // replaced.
        juce::FileOutputStream aus (temp.datei());
        if (aus.failedToOpen())
            return false;
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\r\n";
        format.lineWrapLength = 60;
        wurzel.writeTo (aus, format);
        aus.flush();
        // Write errors such as a full disk show up in the stream's status, so it is checked after
        // the flush and before the old file is given up.
        if (aus.getStatus().failed())
            return false;
    }
    return temp.zielErsetzen();
}
} // namespace kvo::ebenen

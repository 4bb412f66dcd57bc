// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/PresetListe.h"

#include "webui/Oberflaeche.h"

#include "content/BaumWerte.h"
#include "content/SpeicherText.h"

#include <cmath>
#include <map>

namespace kvo::web
{
namespace
{
// A number as text; a long exponent gives the default here, not undefined behaviour.
double zahl (const juce::String& text, double vorgabe)
{
    double d = 0.0;
    return kvo::baum::zahlText (text.toStdString(), d) && std::isfinite (d) ? d : vorgabe;
}

// Rounds half away from zero, so 2.5 gives 3. Expects a finite value, which zahl guarantees.
int gerundet (double d)
{
    // The clamp comes before the rounding so that a huge number in a file still fits an int: 1e12
    // becomes 1000000.
    return (int) std::lround (juce::jlimit (-1.0e6, 1.0e6, d));
}

// One cached reading together with the file time it was taken at; a different time makes it stale.
struct Gemerkt
{
    PresetEintrag eintrag;
    std::int64_t geaendertMs = 0;
};

// For the whole process, used from the message thread only; grows with every path seen.
std::map<juce::String, Gemerkt>& metaSpeicher()
{
    static std::map<juce::String, Gemerkt> speicher;
    return speicher;
}
} // namespace

int presetKategorieNormalisieren (const juce::String& text)
{
    // Older keys fold into the three current categories. "movement" gives 2 and "ambient" gives 1,
    // the same numbers presetKategorie gives a folder of that name. The lookup is case-sensitive.
    static const std::map<juce::String, int> schluessel {
        { "pluckskeys", 0 }, { "pads", 1 }, { "texture", 2 }, { "keys", 0 }, { "plucks", 0 },
        { "leads", 0 },      { "multi", 0 }, { "movement", 2 }, { "ambient", 1 },
    };
    const auto it = schluessel.find (text);
    return it != schluessel.end() ? it->second : -1;
}

PresetEintrag presetMetaLesen (const kvo::preset::PresetDatei& datei)
{
    // Path and name are filled in before the file is opened, so an unreadable preset still appears
    // in the list with the default numbers.
    PresetEintrag e;
    e.pfad = datei.pfad;
    e.name = juce::File (datei.pfad).getFileNameWithoutExtension().toUpperCase();
    const auto wurzel = kvo::preset::presetXmlLesen (juce::File (datei.pfad));
    if (wurzel == nullptr)
        return e;

    // If an id occurs twice, the last one wins. A PARAM without a value counts as mode 1 or multi
    // off, and multi is on from 0.5 upwards.
    if (const auto* parameter = wurzel->getChildByName ("Parameters"))
        for (const auto* p : parameter->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = p->getStringAttribute ("id");
            if (id == "tvn_vornaModus")
                e.modus = gerundet (zahl (p->getStringAttribute ("value", "1"), 1.0));
            else if (id == "smp_multi")
                e.multi = zahl (p->getStringAttribute ("value", "0"), 0.0) >= 0.5;
        }
    if (const auto* ebenen = wurzel->getChildByName ("Ebenen"))
        for (const auto* eb : ebenen->getChildWithTagNameIterator ("Ebene"))
            if (eb->getStringAttribute ("role") == "gewaehlt")
            {
                e.level = ganzzahlVomAnfang (eb->getStringAttribute ("level"));
                e.saat = kvo::baum::ganzzahlBegrenzt (eb->getStringAttribute ("seed"));
            }
    // The limit is applied in 64 bits before the cast, so 123456 becomes 99999 and -5 becomes 0
    // instead of wrapping.
    if (const auto* motor = wurzel->getChildByName ("Motor"))
        if (const auto* rekursion = motor->getChildByName ("Rekursion"))
            e.kobbelSaat = (int) juce::jlimit<std::int64_t> (0, 99999, kvo::baum::ganzzahlBegrenzt (rekursion->getStringAttribute ("kobbelSaat")));
    return e;
}

PresetEintrag presetMetaGemerkt (const kvo::preset::PresetDatei& datei, std::int64_t geaendertMs)
{
    auto& speicher = metaSpeicher();
    // Times are compared for equality, not for newer, so a file replaced by an older copy is read
    // again too. The defaults of a file that did not parse are cached the same way until its time
    // changes.
    if (const auto it = speicher.find (datei.pfad); it != speicher.end() && it->second.geaendertMs == geaendertMs)
        return it->second.eintrag;
    auto e = presetMetaLesen (datei);
    speicher[datei.pfad] = { e, geaendertMs };
    return e;
}

int presetKategorie (const juce::String& ordner, int modus)
{
    // The order of the tests decides for folders with several words: "Ambient Keys" gives 0, and
    // "Ambient Textures" gives 2 because the texture test runs before the ambient one.
    const auto o = ordner.toLowerCase();
    if (o.contains ("pluck") || o.contains ("key"))
        return 0;
    if (o.contains ("pad"))
        return 1;
    if (o.contains ("textur") || o.contains ("movement"))
        return 2;
    if (o.contains ("ambien"))
        return 1;
    // No folder word matched: mode 1 gives category 2, mode 3 gives 1 and any other mode 0.
    return modus == 1 ? 2 : modus == 3 ? 1 : 0;
}

juce::StringArray presetFavoritenLesen()
{
    juce::StringArray liste;
    const auto wurzel = oberflaecheLesen();
    if (wurzel == nullptr)
        return liste;
    if (const auto* favoriten = wurzel->getChildByName ("PresetFavoriten"))
        for (const auto* p : favoriten->getChildWithTagNameIterator ("Preset"))
        {
            // A name the file could not hold as it was is found again on disk.
            const auto datei = p->getStringAttribute ("datei");
            const auto gefunden = kvo::text::gespeichertenPfadFinden (datei);
            // A path that is not found stays in the list as stored, so a favourite on an absent
            // drive survives the next write.
            liste.addIfNotAlreadyThere (gefunden.exists() ? gefunden.getFullPathName() : datei, true);
        }
    return liste;
}

bool presetFavoritenSchreiben (const juce::StringArray& liste)
{
    // The current settings are read again and only the favourites element is exchanged, which
    // keeps the other settings in the file.
    auto wurzel = oberflaecheLesen();
    if (wurzel == nullptr)
        wurzel = std::make_unique<juce::XmlElement> ("VornaOberflaeche");
    // getChildByName returns just the first match, so the loop also clears duplicate elements; the
    // true deletes the removed element.
    while (auto* alt = wurzel->getChildByName ("PresetFavoriten"))
        wurzel->removeChildElement (alt, true);
    auto* favoriten = wurzel->createNewChildElement ("PresetFavoriten");
    for (const auto& pfad : liste)
        favoriten->createNewChildElement ("Preset")->setAttribute ("datei", pfad);
    return oberflaecheSchreiben (*wurzel);
}

void presetFavoritUmbenennen (const juce::String& alt, const juce::String& neu)
{
    auto liste = presetFavoritenLesen();
    if (! liste.contains (alt, true))
        return;
    // Removal has to come first: for a rename that changes only upper or lower case, the add below
    // would find the old path and do nothing. The new path goes to the end of the list.
    liste.removeString (alt, true);
    liste.addIfNotAlreadyThere (neu, true);
    presetFavoritenSchreiben (liste);
}
} // namespace kvo::web

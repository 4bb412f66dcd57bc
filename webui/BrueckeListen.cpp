// The two lists the page draws from files: the presets in their banks and categories, and the
// one-shot library with the name-to-file index the one-shot commands look sounds up in.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "content/OneShotBibliothek.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace kvo::web
{
namespace
{
// The order is fixed by the category numbers that index presetTabelle; swapping two names would
// show presets under the wrong heading.
const char* const kategorieSchluessel[3] = { "pluckskeys", "pads", "texture" };

// A preset file with the times it is sorted by, read once up front so that the comparisons do not
// go back to the disk.
struct Gelistet
{
    kvo::preset::PresetDatei datei;
    std::int64_t geaendert = 0;
    std::int64_t erstellt = 0;
};

// Times before 1970 would be negative and are raised to 0.
std::int64_t zeitMs (juce::Time t) { return std::max<std::int64_t> (0, t.toMilliseconds()); }
} // namespace

juce::var Bruecke::presetsWert() { return presetListe(); }
juce::var Bruecke::bibliothekWert() { return bibliothekListe(); }

// Besides the page's value this rebuilds presetTabelle, where presetFinden() later looks up row
// numbers. Table and page rows come from the same pass and therefore share their order.
juce::var Bruecke::presetListe()
{
    std::vector<Gelistet> dateien;
    for (auto& d : kvo::preset::presetDateienListen (prozessor->presetOrdner()))
    {
        const juce::File f (d.pfad);
        Gelistet g { d, zeitMs (f.getLastModificationTime()), 0 };
        // The creation time only breaks ties between user presets, so factory ones keep 0.
        if (! d.werk)
            g.erstellt = zeitMs (f.getCreationTime());
        dateien.push_back (std::move (g));
    }
    // Factory presets keep the listing's order; the newest user preset comes last.
    std::stable_sort (dateien.begin(), dateien.end(), [] (const Gelistet& a, const Gelistet& b) {
        if (a.datei.werk != b.datei.werk)
            return a.datei.werk;
        // Two factory presets compare as equal in both directions, and the stable sort then leaves
        // them in their listed order.
        if (a.datei.werk)
            return false;
        if (a.geaendert != b.geaendert)
            return a.geaendert < b.geaendert;
        return a.erstellt < b.erstellt;
    });

    // The table outlives the call; without clearing, each rebuild would append the presets again.
    for (auto& l : presetTabelle)
        l.clear();
    for (const auto& g : dateien)
    {
        auto e = presetMetaGemerkt (g.datei, g.geaendert);
        const int bank = g.datei.werk ? 0 : 1;
        // Six lists lie in one row, three per bank: a user preset in "pads" lands at 1 * 3 + 1 =
        // 4. The mode is read for the index before push_back() moves the entry away.
        presetTabelle[(std::size_t) (bank * 3 + kvo::web::presetKategorie (g.datei.ordner, e.modus))].push_back (std::move (e));
    }

    // Stale favourites go, and the cleaned list is kept.
    auto favoriten = presetFavoritenLesen();
    bool entfernt = false;
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = favoriten.size(); --i >= 0;)
    {
        if (! juce::File::isAbsolutePath (favoriten[i]) || ! juce::File (favoriten[i]).existsAsFile())
        {
            favoriten.remove (i);
            entfernt = true;
        }
    }
    if (entfernt)
        presetFavoritenSchreiben (favoriten);

    auto* wert = new juce::DynamicObject();
    for (int bank = 0; bank < 2; ++bank)
    {
        auto* b = new juce::DynamicObject();
        for (int k = 0; k < 3; ++k)
        {
            juce::Array<juce::var> zeilen;
            for (const auto& e : presetTabelle[(std::size_t) (bank * 3 + k)])
            {
                // The creature's own seed is shown if it is at least 1. Otherwise the sound's seed
                // is cut to its last five digits, so 1234567 appears as 34567.
                const auto gezeigt = e.kobbelSaat >= 1 ? (std::int64_t) e.kobbelSaat : e.saat % 100000;
                // The row has no keys, so the order of its fields is part of the agreement with
                // the page.
                zeilen.add (juce::Array<juce::var> { e.name, e.modus, e.level, (juce::int64) gezeigt,
                                                     favoriten.contains (e.pfad, true), e.kobbelSaat });
            }
            b->setProperty (kategorieSchluessel[k], zeilen);
        }
        wert->setProperty (bank == 0 ? "factory" : "user", juce::var (b));
    }
    return juce::var (wert);
}

std::optional<PresetEintrag> Bruecke::presetFinden (const juce::var& event, bool nameVergleichen, bool* nutzerBank) const
{
    const bool nutzer = feldText (event, "bank", "factory") == "user";
    // Set before the category is checked, so the caller learns the bank even when nothing is
    // found.
    if (nutzerBank != nullptr)
        *nutzerBank = nutzer;
    const int kategorie = presetKategorieNormalisieren (feldText (event, "kategorie"));
    if (kategorie < 0)
        return std::nullopt;
    const auto& liste = presetTabelle[(std::size_t) ((nutzer ? 3 : 0) + kategorie)];
    const int nr = feldInt (event, "nr", 0);
    std::optional<PresetEintrag> kandidat;
    // Row numbers start at 1; 0 or a number past the end leaves no candidate.
    if (nr >= 1 && nr <= (int) liste.size())
        kandidat = liste[(std::size_t) (nr - 1)];
    const auto name = feldText (event, "name").toUpperCase();
    // The list may have moved since the page drew it. If row 3 now holds another preset, the one
    // bearing the sent name is returned instead. A name that is not found falls back to the row by
    // number.
    if (nameVergleichen && name.isNotEmpty() && (! kandidat || kandidat->name != name))
        if (const auto it = std::find_if (liste.begin(), liste.end(), [&] (const PresetEintrag& e) { return e.name == name; });
            it != liste.end())
            return *it;
    return kandidat;
}

juce::var Bruecke::bibliothekListe()
{
    // Must be emptied first: with the old keys left in, KICK would count as taken on the next
    // build and turn into KICK 2.
    bibliothekIndex.clear();
    std::map<juce::String, juce::StringArray> werk;
    juce::StringArray nutzer, etiketten;
    std::map<juce::String, juce::StringArray> proEtikett;
    for (const auto& e : prozessor->bibliothek().eintraege)
    {
        if (! kvo::bib::istAbsoluterPfad (e.pfad))
            continue;
        const juce::File datei (e.pfad);
        const auto kategorie = kvo::bib::kategorieName (e.kat).toUpperCase();
        const auto grund = datei.getFileNameWithoutExtension().toUpperCase();
        const juce::String bank = e.werk ? "factory" : "user";
        // User sounds share a single group, so numbering runs across their folders: a KICK.wav in
        // each of two folders gives KICK and KICK 2.
        const juce::String gruppe = e.werk ? kategorie : juce::String ("USER");
        // Equal names in one group stay addressable: KICK, KICK 2, ...
        auto name = grund;
        for (int n = 2; bibliothekIndex.count (bibliothekSchluessel (bank, gruppe, name)) != 0; ++n)
            name = grund + " " + juce::String (n);
        bibliothekIndex[bibliothekSchluessel (bank, gruppe, name)] = datei;
        if (e.werk)
        {
            werk[kategorie].add (name);
        }
        else
        {
            nutzer.add (name);
            const auto etikett = importListe (datei);
            // Keeps the labels in the order they first appear, which the sorted map beside it
            // would lose.
            etiketten.addIfNotAlreadyThere (etikett);
            proEtikett[etikett].add (name);
        }
    }

    auto* wert = new juce::DynamicObject();
    auto* fabrik = new juce::DynamicObject();
    for (const auto& [kategorie, namen] : werk)
        fabrik->setProperty (kategorie, namen);
    wert->setProperty ("factory", juce::var (fabrik));
    wert->setProperty ("user", nutzer);
    juce::Array<juce::var> ordner;
    // These lists repeat the names from "user", numbering included, so a name picked from a folder
    // leads to the same index entry.
    for (const auto& etikett : etiketten)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", etikett);
        o->setProperty ("liste", proEtikett[etikett]);
        ordner.add (juce::var (o));
    }
    wert->setProperty ("userOrdner", ordner);
    return juce::var (wert);
}
} // namespace kvo::web

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Rezepte.h"

#include "Kern/Rezept/PlanObjekte.h"
#include "Kern/Rezept/PlanerVokabeln.h"
#include "content/BaumWerte.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace kvo::preset
{
namespace
{
// Turns a level plan into a recipe tree and merges sets of such recipes. A recipe is identified by
// its level and track together, and the merging functions use that key to skip what the target
// already holds. Validity, key and order read the level in the same way, so they agree on a recipe
// that lacks it. Recipes pass from one tree to another only as copies, and no change is recorded
// for undo.
const juce::Identifier idR ("R"), idG ("G"), idEbene ("ebene"), idSpur ("spur"), idSaat ("saat"), idModus ("modus"),
    idBauform ("bauform"), idMarkiert ("markiert"), idNr ("nr"), idText ("text");

constexpr int kleinste = std::numeric_limits<int>::min();
constexpr int groesste = std::numeric_limits<int>::max();

const char* bauformName (int i)
{
    // A number outside the table takes the nearest end: -1 gives SOLO, 12 gives KLASSISCH.
    static constexpr const char* namen[] = { "SOLO", "CHOR", "RHYTHMUS", "BASS+GLOCKE", "FLAECHE", "GLITCH", "OHNE GRANULAR", "KLASSISCH" };
    return namen[std::clamp (i, 0, 7)];
}

} // namespace

juce::ValueTree rezeptAusPlan (const rek::EbenenPlan& plan, int spur, bool markiert)
{
    juce::ValueTree r (idR);
    r.setProperty (idEbene, plan.ebene, nullptr);
    // Without the property the track reads as 0, so the key of such a recipe at level 7 is "7/0".
    if (spur > 0)
        r.setProperty (idSpur, spur, nullptr);
    // Kept as decimal text because a juce::var has no unsigned 64-bit type.
    r.setProperty (idSaat, juce::String ((juce::uint64) plan.saat), nullptr);
    r.setProperty (idModus, plan.modusNr < 0 ? juce::String ("ohne Modus") : juce::String (rek::rezeptModusName (plan.modusNr)),
                   nullptr);
    const auto& b = plan.bauformWahl;
    juce::String bauform (bauformName (b.bfArt[0]));
    if (b.bfTeile > 1)
        bauform << "+" << bauformName (b.bfArt[1]);
    r.setProperty (idBauform, bauform, nullptr);
    if (markiert)
        r.setProperty (idMarkiert, true, nullptr);
    rek::kopfAlsObjekt (plan, r);
    for (std::size_t i = 0; i < plan.kopien.size(); ++i)
    {
        juce::ValueTree g (idG);
        g.setProperty (idNr, (int) i, nullptr);
        g.setProperty (idText, rek::kopieText (plan.kopien[i]).trimEnd(), nullptr);
        rek::kopieAlsObjekt (plan.kopien[i], g);
        r.appendChild (g, nullptr);
    }
    return r;
}

bool rezeptVor (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Strictly greater, so equal levels precede each other in neither direction, as
    // std::stable_sort requires.
    return baum::ganz (a, idEbene, 0, kleinste, groesste) > baum::ganz (b, idEbene, 0, kleinste, groesste);
}

juce::String rezeptSchluessel (const juce::ValueTree& rezept)
{
    // The slash keeps the numbers apart: level 1 with track 23 and level 12 with track 3 give
    // different keys.
    return juce::String (baum::ganz (rezept, idEbene, 0, kleinste, groesste)) + "/"
           + juce::String (baum::ganz (rezept, idSpur, 0, kleinste, groesste));
}

bool rezeptGueltig (const juce::ValueTree& rezept)
{
    return rezept.isValid() && rezept.getNumProperties() > 0 && baum::ganz (rezept, idEbene, 0, kleinste, groesste) > 0;
}

const juce::XmlElement* rezepteElementFinden (const juce::XmlElement& element)
{
    // The element itself is tested before its children, so an outer match wins over a nested one.
    // The result points into the given tree and is valid only as long as that tree.
    if (element.hasTagName ("Rezepte"))
        return &element;
    for (const auto* kind : element.getChildIterator())
        if (const auto* gefunden = rezepteElementFinden (*kind))
            return gefunden;
    return nullptr;
}

void rezepteAuffuellen (juce::ValueTree& rezepte, const juce::ValueTree& gemerkt)
{
    // Runs backwards because a removal shifts the indices of the children behind it.
    for (int i = rezepte.getNumChildren(); --i >= 0;)
        if (! rezeptGueltig (rezepte.getChild (i)))
            rezepte.removeChild (i, nullptr);

    std::set<juce::String> schluessel;
    for (const auto& r : rezepte)
        schluessel.insert (rezeptSchluessel (r));
    std::vector<juce::ValueTree> behalten;
    for (const auto& r : gemerkt)
        if (rezeptGueltig (r) && schluessel.count (rezeptSchluessel (r)) == 0)
            behalten.push_back (r);
    // Being stable, the sort leaves recipes of equal level in the order they had in `gemerkt`.
    std::stable_sort (behalten.begin(), behalten.end(), rezeptVor);
    for (const auto& r : behalten)
    {
        // With 22 recipes present and 5 kept back, only the two first in order are appended; a
        // tree that already holds 24 or more gains nothing.
        if (rezepte.getNumChildren() >= hoechsteRezepte)
            break;
        // A ValueTree is a reference to a shared node that can have only one parent, so the
        // original must stay where it is.
        rezepte.appendChild (r.createCopy(), nullptr);
    }
}

void rezepteMerken (juce::ValueTree& ziel, const juce::ValueTree& quelle)
{
    std::set<juce::String> schluessel;
    for (const auto& r : ziel)
        schluessel.insert (rezeptSchluessel (r));
    // The insertion tests and records the key in one step, so of several recipes in `quelle` with
    // the same key only the first is copied.
    for (const auto& r : quelle)
        if (rezeptGueltig (r) && schluessel.insert (rezeptSchluessel (r)).second)
            ziel.appendChild (r.createCopy(), nullptr);
}
} // namespace kvo::preset

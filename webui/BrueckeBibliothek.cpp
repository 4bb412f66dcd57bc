// Level slots from the page: library levels into tracks and back, previews and favourite marks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"
#include "webui/KlangMerkmale.h"

#include <algorithm>

namespace kvo::web
{
namespace
{
// Clamps only the upper end: 9 gives "RANDOM", but a negative number would index before the array,
// so callers must check for that first.
juce::String modusName (int modus)
{
    static const char* const namen[] { "MOVEMENT", "AMBIENT", "GLITCH", "BODY", "WEIRD", "RANDOM" };
    return namen[std::min (modus, 5)];
}

// Same one-sided clamp as modusName: 9 gives "klassisch", and a negative art must be filtered out
// by the caller.
juce::String bauformName (int art)
{
    static const char* const namen[] { "solo", "chor", "rhythmus", "bassglocke", "flaeche", "glitch", "ohneGran", "klassisch" };
    return namen[std::min (art, 7)];
}
} // namespace

// Sends the whole list on every call as an event of its own, so it bypasses the key diff in
// gesendet.
void Bruecke::bibliothekHolen()
{
    prozessor->ebenenPlaetze().ebenenFavoritenLaden();
    juce::Array<juce::var> liste;
    const auto& ebenen = prozessor->ebenenPlaetze().nutzerEbenen();
    for (std::size_t i = 0; i < ebenen.size(); ++i)
    {
        const auto& e = ebenen[i];
        const auto b = prozessor->ebenenPlaetze().nutzerEbeneBeschreibung (e);
        auto* o = new juce::DynamicObject();
        // Position in nutzerEbenen() at the time of this call; it is separate from the level
        // number in "nr".
        o->setProperty ("i", (int) i);
        o->setProperty ("nr", e.level);
        o->setProperty ("preset", e.preset);
        // Empty when the level is not stored or its mode is negative; the test also keeps
        // modusName inside its table.
        o->setProperty ("modus", b.gespeichert && b.modus >= 0 ? modusName (b.modus) : juce::String());
        o->setProperty ("sicher", b.gespeichert);
        o->setProperty ("merkmal", klangMerkmale (e.mhell, e.mcrest, e.mwechsel));
        o->setProperty ("gruppe", klangGruppe (e.mhell, e.mcrest, e.mwechsel));
        o->setProperty ("bauform", b.text);
        o->setProperty ("favorit", prozessor->ebenenPlaetze().bibliothekIstFavorit (e));
        // A negative art leaves the key out instead of sending an empty name; 2 is sent as
        // "rhythmus".
        if (e.bfArt0 >= 0)
            o->setProperty ("bauformId", bauformName (e.bfArt0));
        if (e.bfArt1 >= 0)
            o->setProperty ("bauformId2", bauformName (e.bfArt1));
        liste.add (juce::var (o));
    }
    auto* wurzel = new juce::DynamicObject();
    wurzel->setProperty ("ebenen", liste);
    if (sender)
        sender ("vornaBibliothek", juce::var (wurzel));
}

void Bruecke::beiBibliothekHolen (const juce::var&) { bibliothekHolen(); }

// A missing "spur" or "index" arrives as -1. When the take is refused, the preset stays unmarked
// and nothing is sent.
void Bruecke::beiBibliothekNehmen (const juce::var& event)
{
    const int spur = feldInt (event, "spur", -1);
    const int index = feldInt (event, "index", -1);
    if (! prozessor->ebenenPlaetze().bibliothekNehmen (spur, index))
        return;
    prozessor->presetVerwaltung().markierePresetVeraendert();
    vergiss ("zonen");
    // With a negative index the request names no level, so the page is told which one the track
    // holds now. Sending the key directly skips the diff, so the same result twice in a row still
    // reaches the page.
    if (index < 0)
    {
        auto* gezogen = new juce::DynamicObject();
        gezogen->setProperty ("spur", spur);
        gezogen->setProperty ("index", prozessor->ebenenPlaetze().bibliothekIndexVonSpur (spur));
        sendeSchluessel ("bibliothekGezogen", juce::var (gezogen));
    }
}

// A successful change sends the complete list again, which carries the new mark to the page.
void Bruecke::beiBibliothekFavorit (const juce::var& event)
{
    if (prozessor->ebenenPlaetze().bibliothekFavorit (feldInt (event, "index", -1), feldBool (event, "an", false)))
        bibliothekHolen();
}

// The zones go out with the next publication even if their value is unchanged; a refused preview
// leaves them to the normal diff.
void Bruecke::beiBibliothekVorhoer (const juce::var& event)
{
    if (prozessor->ebenenPlaetze().bibliothekVorhoeren (feldInt (event, "spur", -1), feldInt (event, "index", -1)))
        vergiss ("zonen");
}

void Bruecke::beiBibliothekOriginalVorhoer (const juce::var& event)
{
    if (prozessor->ebenenPlaetze().originalVorhoeren (feldInt (event, "spur", -1)))
        vergiss ("zonen");
}

void Bruecke::beiBibliothekOriginalNehmen (const juce::var& event)
{
    if (prozessor->ebenenPlaetze().originalNehmen (feldInt (event, "spur", -1)))
        vergiss ("zonen");
}

// A missing "nr" counts as 0, whereas a missing "spur" becomes -1.
void Bruecke::beiSchichtVorhoer (const juce::var& event)
{
    if (prozessor->ebenenPlaetze().schichtVorhoeren (feldInt (event, "spur", -1), feldInt (event, "nr", 0)))
        vergiss ("zonen");
}
} // namespace kvo::web

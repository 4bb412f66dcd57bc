// Layers, zones and tracks from the page: the bridge passes the page's fields to the dive and the
// processor, rebuilds the zones where the processor expects it and has the zone list sent again.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kvo::web
{
namespace
{
using Einstellung = TesselAudioProcessor::SpurEinstellung;

// A range end as the page sent it; what no float can hold becomes -1 (no range).
float bereichsWert (double d)
{
    return std::isfinite (d) && std::abs (d) <= (double) std::numeric_limits<float>::max() ? (float) d : -1.0f;
}

// Page numbers limited to their knob's range; a NaN would pass any limit, it takes the neutral 0.
float begrenzt (double d, double lo, double hi)
{
    return (float) (std::isnan (d) ? 0.0 : juce::jlimit (lo, hi, d));
}

// Read the track's record, change one member, write it back; false for a track outside 0..4.
template <typename Aendern>
bool spurAendern (TesselAudioProcessor& p, const juce::var& event, Aendern&& aendern)
{
    const int nr = feldInt (event, "nr", -1);
    if (nr < 0 || nr >= tvn::Tauchgang::zonenZahl)
        return false;
    auto e = p.spuren().spurEinstellungen (nr);
    aendern (e);
    p.spuren().spurEinstellen (nr, e);
    return true;
}
} // namespace

void Bruecke::zonenNeu() { prozessor->zonen().zonenNeuBauen(); }

void Bruecke::schichtSetzen (const juce::var& event, int art)
{
    // The dive checks the layer number before it uses it: 0, negative or too large change nothing.
    if (prozessor->tauchgang().setzeSchicht (feldInt (event, "nr", 0), art, feldBool (event, "an", false),
                                           feldInt (event, "spur", -1)))
    {
        zonenNeu();
        vergiss ("zonen");
    }
}

void Bruecke::beiSchicht (const juce::var& event) { schichtSetzen (event, 0); }
void Bruecke::beiSchichtSolo (const juce::var& event) { schichtSetzen (event, 1); }

// The dive refuses a pin too many itself.
void Bruecke::beiSchichtPin (const juce::var& event)
{
    prozessor->tauchgang().setzeSchicht (feldInt (event, "nr", 0), 2, feldBool (event, "an", false), -1);
}

void Bruecke::beiZoneSchloss (const juce::var& event)
{
    prozessor->tauchgang().setzeZonenSchloss (feldInt (event, "nr", 0), feldBool (event, "an", false));
    vergiss ("zonen");
}

void Bruecke::zoneStummOderSolo (const juce::var& event, bool solo)
{
    auto& p = *prozessor;
    const auto nr = (std::size_t) juce::jlimit (0, 4, feldInt (event, "nr", 0));
    const bool an = feldBool (event, "an", false);
    p.ebenenPlaetze().vorhoerBeenden();
    if (solo)
        p.zonen().zoneSoloSetzen ((int) nr, an);
    else
        p.zonen().zoneStummSetzen ((int) nr, an);
    // Into the tree as well, so that a saved state and a preset keep it.
    p.spuren().zoneStummSolo ((int) nr);
    p.zonen().zonenMaskeAnwenden();
    zonenNeu();
    vergiss ("zonen");
}

void Bruecke::beiZoneMute (const juce::var& event) { zoneStummOderSolo (event, false); }
void Bruecke::beiZoneSolo (const juce::var& event) { zoneStummOderSolo (event, true); }

void Bruecke::beiZonenAlle (const juce::var&)
{
    auto& t = prozessor->tauchgang();
    for (auto& f : t.favoriten)
        f.pin = false;
    // Each lock may rebuild the zones through the new-sound handler: choose them all first.
    std::vector<int> sperren;
    const int n = std::min ((int) t.zonen.size(), tvn::Tauchgang::zonenZahl);
    for (int i = 0; i < n; ++i)
        if (const auto& z = t.zonen[(std::size_t) i]; ! z.luecke && ! z.ersatz)
            sperren.push_back (i);
    for (const int i : sperren)
        t.setzeZonenSchloss (i, true);
    vergiss ("zonen");
}

void Bruecke::beiSpurErsetzen (const juce::var& event)
{
    prozessor->presetVerwaltung().markierePresetVeraendert();
    // One count with the slot panel's replacements, so no two replacements share a seed.
    prozessor->tauchgang().ersetzeSpur (feldInt (event, "nr", 0), prozessor->ebenenPlaetze().naechsteSpurErsetzung(), -1);
    vergiss ("zonen");
}

void Bruecke::beiSpurEntwickeln (const juce::var& event)
{
    prozessor->presetVerwaltung().markierePresetVeraendert();
    prozessor->tauchgang().entwickleSpur (feldInt (event, "nr", 0));
    vergiss ("zonen");
}

void Bruecke::spurGeaendert (bool live)
{
    // While the page drags it shows the value itself: the zones it was sent stay as they are.
    if (live)
        merke ("zonen", zonenWert());
    else
        vergiss ("zonen");
}

void Bruecke::beiSpurSchalter (const juce::var& event)
{
    const auto was = feldText (event, "was");
    const int wert = juce::jlimit (-1, 1, feldInt (event, "wert", -1));
    // An unknown switch changes nothing, but the record is still written back.
    const bool gilt = spurAendern (*prozessor, event, [&] (Einstellung& e) {
        if (was == "rueck")
            e.rueck = wert;
        else if (was == "loop")
            e.loop = wert;
        else if (was == "multi")
            e.multi = wert;
    });
    if (gilt)
        spurGeaendert (false);
}

void Bruecke::spurAusschnitt (const juce::var& event, bool live)
{
    const bool gilt = spurAendern (*prozessor, event, [&] (Einstellung& e) {
        e.von = bereichsWert (feldZahl (event, "von", -1.0));
        e.bis = bereichsWert (feldZahl (event, "bis", -1.0));
    });
    if (gilt)
        spurGeaendert (live);
}

void Bruecke::beiSpurAusschnitt (const juce::var& event) { spurAusschnitt (event, false); }
void Bruecke::beiSpurAusschnittLive (const juce::var& event) { spurAusschnitt (event, true); }

void Bruecke::beiSpurPan (const juce::var& event)
{
    if (spurAendern (*prozessor, event,
                     [&] (Einstellung& e) { e.pan = begrenzt (feldZahl (event, "pan", 0.0), -1.0, 1.0); }))
        spurGeaendert (false);
}

void Bruecke::beiSpurOktave (const juce::var& event)
{
    if (spurAendern (*prozessor, event,
                     [&] (Einstellung& e) { e.okt = juce::jlimit (-3, 3, feldInt (event, "okt", 0)); }))
        spurGeaendert (false);
}

void Bruecke::beiSpurLaut (const juce::var& event)
{
    if (spurAendern (*prozessor, event,
                     [&] (Einstellung& e) { e.laut = begrenzt (feldZahl (event, "db", 0.0), -24.0, 6.0); }))
        spurGeaendert (feldBool (event, "live", false));
}

void Bruecke::beiSpurKaputt (const juce::var& event)
{
    const int nr = feldInt (event, "nr", -1);
    juce::StringArray gruende;
    if (const auto* liste = event["gruende"].getArray())
        for (const auto& g : *liste)
            gruende.add (g.toString());
    // The processor keeps one text per mark: the reasons, then the note.
    auto grund = gruende.joinIntoString (", ");
    if (const auto notiz = feldText (event, "notiz"); notiz.isNotEmpty())
        grund << (grund.isEmpty() ? "" : ": ") << notiz;
    hinweis (prozessor->spuren().spurKaputtMerken (nr, grund) ? "Marked track " + juce::String (nr + 1) + " as broken"
                                                     : juce::String ("Could not save the mark"));
}

void Bruecke::beiSpurenModus (const juce::var& event)
{
    const bool an = feldBool (event, "an", false);
    prozessor->spurenModusSetzen (an);
    prozessor->tauchgang().setzeSpurenModus (an);
    vergiss ("zonen");
}
void Bruecke::beiZoneNochmal (const juce::var& event)
{
    auto& p = *prozessor;
    p.presetVerwaltung().markierePresetVeraendert();
    const int nr = feldInt (event, "nr", -1);
    auto& t = p.tauchgang();
    if (nr >= 0 && nr <= 4)
    {
        // A favourite's zone keeps its level; a zone of the dive's history is drawn again.
        const bool vonFavorit = nr < (int) t.zonen.size() && t.zonen[(std::size_t) nr].favorit >= 0;
        if (! vonFavorit)
        {
            ++t.zonenNochmal[(std::size_t) nr];
            if (t.meldeKlang)
                t.meldeKlang();
        }
    }
    vergiss ("zonen");
}
} // namespace kvo::web

// The "Spuren" tree: per-track play settings, mute and solo, the tracks' output gain, and the
// track settings remembered per favourite level.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps the track settings in the "Spuren" child of the parameter state and mirrors them to the
// audio side. Setters write the tree, then push the values on and refresh the preset snapshot;
// getters read the tree and clamp, so values from a loaded state are bounded on the way out.
// spurGainAnwenden is the step that copies the tree into the atomics, and stummSoloLaden and
// zoneStummSolo carry mute and solo in opposite directions. The favourites reuse the same getter
// and setter to store and restore five tracks at once.
const juce::Identifier spurenTyp ("Spuren");

// The nodes are called Spur0 to Spur4. These names are part of the saved state, so changing them
// would orphan stored settings.
juce::String spurName (int spur)
{
    return "Spur" + juce::String (spur);
}

// Guards array indices and node names alike; callers must ask before casting the number to size_t.
bool gueltigeSpur (int spur)
{
    return spur >= 0 && spur < 5;
}

// A stored value as a number; what is missing or not a number gives the default.
double zahl (const juce::ValueTree& knoten, const char* schluessel, double vorgabe)
{
    const auto& v = knoten.getProperty (schluessel);
    if (v.isVoid() || v.isUndefined())
        return vorgabe;
    // A tree loaded from XML holds its values as text, so "1.5" must pass. Text such as "abc"
    // would convert to 0 and hide the default, hence the character test.
    if (v.isString() && ! v.toString().trim().containsOnly ("+-0123456789.eE"))
        return vorgabe;
    const double d = static_cast<double> (v);
    return std::isfinite (d) ? d : vorgabe;
}

int ganz (const juce::ValueTree& knoten, const char* schluessel, int vorgabe, int lo, int hi)
{
    // Rounds first, then clamps: a stored 7.6 for "okt" becomes 8 and then 3.
    return std::clamp (static_cast<int> (std::lround (zahl (knoten, schluessel, vorgabe))), lo, hi);
}
} // namespace

juce::ValueTree TesselAudioProcessor::spurenBaum()
{
    // Creates the node when it is missing and takes no undo manager. Code that only reads uses
    // getChildWithName instead, so that reading leaves the state unchanged.
    return parameter.state.getOrCreateChildWithName (spurenTyp, nullptr);
}

void TesselAudioProcessor::gainSetzen (float db)
{
    // Whole decibels from -24 to 24: 3.4 becomes 3, 30 becomes 24, and NaN becomes 0.
    const float wert = std::isfinite (db) ? std::clamp (std::round (db), -24.0f, 24.0f) : 0.0f;
    spurenBaum().setProperty ("gain", static_cast<double> (wert), nullptr);
    audioseiteTeil.ausgabeGainDbSetzen (wert);
    presetVerwaltung().schnappschussAuffrischen();
}

TesselAudioProcessor::SpurEinstellung TesselAudioProcessor::spurEinstellungen (int spur) const
{
    SpurEinstellung e;
    if (! gueltigeSpur (spur))
        return e;
    // A missing node yields an invalid tree, whose properties are void, so the reads below fall
    // back to their defaults.
    const auto knoten = parameter.state.getChildWithName (spurenTyp).getChildWithName (spurName (spur));
    e.rueck = ganz (knoten, "rueck", -1, -1, 1);
    e.loop = ganz (knoten, "loop", -1, -1, 1);
    e.multi = ganz (knoten, "multi", -1, -1, 1);
    // von and bis are passed on unclamped, because -1 means that no range is set; spurGainAnwenden
    // limits them for the audio side.
    e.von = static_cast<float> (zahl (knoten, "von", -1.0));
    e.bis = static_cast<float> (zahl (knoten, "bis", -1.0));
    e.pan = static_cast<float> (std::clamp (zahl (knoten, "pan", 0.0), -1.0, 1.0));
    e.laut = static_cast<float> (std::clamp (zahl (knoten, "laut", 0.0), -24.0, 6.0));
    e.okt = ganz (knoten, "okt", 0, -3, 3);
    return e;
}

void TesselAudioProcessor::spurEinstellen (int spur, const SpurEinstellung& e)
{
    if (! gueltigeSpur (spur))
        return;
    auto knoten = spurenBaum().getOrCreateChildWithName (spurName (spur), nullptr);
    knoten.setProperty ("rueck", e.rueck, nullptr);
    knoten.setProperty ("loop", e.loop, nullptr);
    knoten.setProperty ("multi", e.multi, nullptr);
    knoten.setProperty ("von", static_cast<double> (e.von), nullptr);
    knoten.setProperty ("bis", static_cast<double> (e.bis), nullptr);
    knoten.setProperty ("pan", static_cast<double> (e.pan), nullptr);
    knoten.setProperty ("laut", static_cast<double> (e.laut), nullptr);
    knoten.setProperty ("okt", e.okt, nullptr);
    // Reads the values back through spurEinstellungen, so the audio side gets the clamped ones. It
    // refreshes all five tracks and the output gain, not just this track.
    spurGainAnwenden();
    // The host-state writer takes the tracks tree from the snapshot.
    presetVerwaltung().schnappschussAuffrischen();
}

void TesselAudioProcessor::spurGainAnwenden()
{
    for (int t = 0; t < 5; ++t)
    {
        const auto e = spurEinstellungen (t);
        auto& w = spurWerte[static_cast<std::size_t> (t)];
        w.rueck.store (std::clamp (e.rueck, -1, 1), std::memory_order_relaxed);
        w.loop.store (std::clamp (e.loop, -1, 1), std::memory_order_relaxed);
        w.multi.store (std::clamp (e.multi, -1, 1), std::memory_order_relaxed);
        // A range needs both ends: von 0.25 with bis -1 stores -1 for both.
        const bool bereich = e.von >= 0.0f && e.bis >= 0.0f;
        w.von.store (bereich ? std::clamp (e.von, 0.0f, 1.0f) : -1.0f, std::memory_order_relaxed);
        w.bis.store (bereich ? std::clamp (e.bis, 0.0f, 1.0f) : -1.0f, std::memory_order_relaxed);
        // Decibels to a linear factor: -6 dB gives about 0.501 and 6 dB about 1.995.
        const float pegel = e.laut <= -100.0f ? 0.0f : std::clamp (std::pow (10.0f, e.laut * 0.05f), 0.0f, 4.0f);
        w.pegel.store (pegel, std::memory_order_relaxed);
        // okt is stored last and with release order. A reader that loads it with acquire and sees
        // this value also sees the stores above, so it has to stay last.
        w.okt.store (std::clamp (e.okt, -3, 3), std::memory_order_release);
    }
    const auto gain = std::clamp (zahl (parameter.state.getChildWithName (spurenTyp), "gain", 0.0), -24.0, 24.0);
    audioseiteTeil.ausgabeGainDbSetzen (static_cast<float> (gain));
}

void TesselAudioProcessor::stummSoloLaden()
{
    const auto baum = parameter.state.getChildWithName (spurenTyp);
    for (int z = 0; z < 5; ++z)
    {
        const auto knoten = baum.getChildWithName (spurName (z));
        zonenStumm[static_cast<std::size_t> (z)] = zahl (knoten, "mute", 0.0) != 0.0;
        zonenSolo[static_cast<std::size_t> (z)] = zahl (knoten, "solo", 0.0) != 0.0;
    }
    // One rebuild after the loop, when the flags of all five tracks are in place.
    zonenBauen (false);
}

// Copies the flags from zonenStumm and zonenSolo into the tree, so the caller must set them
// beforehand. It does not rebuild the zones.
void TesselAudioProcessor::zoneStummSolo (int zone)
{
    if (! gueltigeSpur (zone))
        return;
    auto knoten = spurenBaum().getOrCreateChildWithName (spurName (zone), nullptr);
    knoten.setProperty ("mute", zonenStumm[static_cast<std::size_t> (zone)], nullptr);
    knoten.setProperty ("solo", zonenSolo[static_cast<std::size_t> (zone)], nullptr);
    presetVerwaltung().schnappschussAuffrischen();
}

bool TesselAudioProcessor::spurKaputtMerken (int, const juce::String&)
{
    return false;
}

void TesselAudioProcessor::favoritSetzen (int levelId)
{
    FavoritSpuren neu;
    neu.levelId = levelId;
    for (int t = 0; t < 5; ++t)
        neu.spuren[static_cast<std::size_t> (t)] = spurEinstellungen (t);
    // Removing first keeps one entry per level and puts the new one at the end, which the loop
    // below relies on.
    favoritEntfernen (levelId);
    favoritenSpuren.push_back (neu);

    // Older entries of levels the dive no longer keeps as favourites go.
    const auto istFavorit = [this] (int id) {
        return std::any_of (tauchgang.favoriten.begin(), tauchgang.favoriten.end(),
                            [id] (const tvn::Tauchgang::Level& l) { return l.id == id; });
    };
    // Starts at size - 2 to spare the entry just added, whether or not the dive already lists its
    // level. Going backwards, an erase does not shift entries still to be visited. The signed
    // index matters: with one entry it starts at -1 and the loop does not run.
    for (auto i = static_cast<int> (favoritenSpuren.size()) - 2; i >= 0; --i)
        if (! istFavorit (favoritenSpuren[static_cast<std::size_t> (i)].levelId))
            favoritenSpuren.erase (favoritenSpuren.begin() + i);
}

void TesselAudioProcessor::favoritEntfernen (int levelId)
{
    favoritenSpuren.erase (std::remove_if (favoritenSpuren.begin(), favoritenSpuren.end(),
                                           [levelId] (const FavoritSpuren& f) { return f.levelId == levelId; }),
                           favoritenSpuren.end());
}

bool TesselAudioProcessor::favoritSpurenHerstellen (int levelId)
{
    const auto it = std::find_if (favoritenSpuren.begin(), favoritenSpuren.end(),
                                  [levelId] (const FavoritSpuren& f) { return f.levelId == levelId; });
    if (it == favoritenSpuren.end())
        return false;
    // A copy, so the five settings stay valid whatever the calls to spurEinstellen set off.
    const auto spuren = it->spuren;
    for (int t = 0; t < 5; ++t)
        spurEinstellen (t, spuren[static_cast<std::size_t> (t)]);
    return true;
}

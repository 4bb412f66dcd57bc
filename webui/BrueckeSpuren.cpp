// Layers, zones and tracks from the page: the bridge passes the page's fields to the dive and the
// processor, rebuilds the zones where the processor expects it and has the zone list sent again.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"

#include <vector>

namespace kvo::web
{
void Bruecke::zonenNeu() { prozessor->zonenNeuBauen(); }

void Bruecke::schichtSetzen (const juce::var& event, int art)
{
    // The dive checks the layer number before it uses it: 0, negative or too large change nothing.
    if (prozessor->tauchgang.setzeSchicht (feldInt (event, "nr", 0), art, feldBool (event, "an", false),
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
    prozessor->tauchgang.setzeSchicht (feldInt (event, "nr", 0), 2, feldBool (event, "an", false), -1);
}

void Bruecke::beiZoneSchloss (const juce::var& event)
{
    prozessor->tauchgang.setzeZonenSchloss (feldInt (event, "nr", 0), feldBool (event, "an", false));
    vergiss ("zonen");
}

void Bruecke::zoneStummOderSolo (const juce::var& event, bool solo)
{
    auto& p = *prozessor;
    const auto nr = (std::size_t) juce::jlimit (0, 4, feldInt (event, "nr", 0));
    const bool an = feldBool (event, "an", false);
    (solo ? p.zonenSolo : p.zonenStumm)[nr] = an;
    p.zonenMaskeAnwenden();
    zonenNeu();
    vergiss ("zonen");
}

void Bruecke::beiZoneMute (const juce::var& event) { zoneStummOderSolo (event, false); }
void Bruecke::beiZoneSolo (const juce::var& event) { zoneStummOderSolo (event, true); }

void Bruecke::beiZonenAlle (const juce::var&)
{
    auto& t = prozessor->tauchgang;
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
    prozessor->tauchgang.ersetzeSpur (feldInt (event, "nr", 0), ++spurErsetzZaehler, -1);
    vergiss ("zonen");
}

void Bruecke::beiSpurEntwickeln (const juce::var& event)
{
    prozessor->tauchgang.entwickleSpur (feldInt (event, "nr", 0));
    vergiss ("zonen");
}

void Bruecke::beiSpurenModus (const juce::var& event)
{
    const bool an = feldBool (event, "an", false);
    prozessor->spurenModus = an;
    prozessor->tauchgang.setzeSpurenModus (an);
    vergiss ("zonen");
}
} // namespace kvo::web

// The creature the page shows, the introduction's closing, the collection key and the layer
// export switch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "content/BaumWerte.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Oberflaeche.h"

#include <cmath>
#include <limits>

namespace kvo::web
{
namespace
{
std::int64_t saatLesen (const juce::var& event)
{
    const auto* o = event.getDynamicObject();
    if (o == nullptr || ! o->hasProperty ("seed"))
        return -1;
    const auto w = o->getProperty ("seed");
    if (w.isVoid() || w.isUndefined())
        return -1;
    if (w.isInt() || w.isInt64() || w.isBool())
        return (std::int64_t) static_cast<juce::int64> (w);
    if (w.isString())
        return kvo::baum::ganzzahlBegrenzt (w.toString());
    // A double outside the 64-bit range has no integer; the cast would be undefined.
    const double d = (double) w;
    if (std::isnan (d))
        return -1;
    constexpr double grenze = 9.2e18;
    return (std::int64_t) juce::jlimit (-grenze, grenze, d);
}
} // namespace

KobbelEintrag kobbelEintragBilden (const juce::var& payload)
{
    KobbelEintrag e;
    e.modus = feldInt (payload, "modus", -1);
    e.art = feldInt (payload, "art", -1);
    e.variante = feldInt (payload, "variante", 0);
    e.stufe = feldInt (payload, "stufe", 0);
    e.selten = feldBool (payload, "selten", false);
    e.seed = saatLesen (payload);
    return e;
}

void Bruecke::beiKobbel (const juce::var& event)
{
    gezeigtesKobbel = kobbelEintragBilden (event);
    if (! gezeigtesKobbel.sammelbar())
        return;
    if (gezeigtesKobbel.seed != aktuelleSaat())
    {
        // The page still showed the creature of another sound.
        gezeigtesKobbel = {};
        return;
    }
    if (sammlungVermerken (gezeigtesKobbel, false))
        vergiss ("collection");
}

void Bruecke::beiEinfuehrungZu (const juce::var&)
{
    if (! einfuehrungsMarke().existsAsFile())
        einfuehrungsMarkeSchreiben();
}

bool Bruecke::schichtExportAn() const
{
    const auto* p = prozessor->parameter().getRawParameterValue (pid::smpLayer);
    return p != nullptr && p->load() > 0.5f;
}

juce::var Bruecke::sammlungWert() { return sammlungFuerSeite(); }

std::int64_t Bruecke::sammlungDateiZeit() const
{
    const auto datei = sammlungsPfad();
    return datei.existsAsFile() ? datei.getLastModificationTime().toMilliseconds() : 0;
}
} // namespace kvo::web

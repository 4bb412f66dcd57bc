// The page's dice: the four locks, the roll and its undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"

namespace kvo::web
{
void Bruecke::schlossSetzen (const juce::String& gruppe, bool wert)
{
    auto& becher = prozessor->wuerfelbecher();
    auto s = becher.schloesser();
    if (gruppe == "level")
        s.ebene = wert;
    else if (gruppe == "mode")
        s.modus = wert;
    else if (gruppe == "fx")
        s.fx = wert;
    else if (gruppe == "shots")
        s.shots = wert;
    becher.schloesserSetzen (s);
}

void Bruecke::beiSchloss (const juce::var& event)
{
    schlossSetzen (feldText (event, "gruppe"), feldBool (event, "an", false));
    // The page already shows the change.
    merke ("schloesser", schloesserWert());
}

void Bruecke::beiWuerfel (const juce::var& event)
{
    if (auto* schloesser = event["schloesser"].getDynamicObject())
    {
        // Read as integers: non-zero is locked.
        for (const auto& eintrag : schloesser->getProperties())
            schlossSetzen (eintrag.name.toString(), (int) eintrag.value != 0);
        merke ("schloesser", schloesserWert());
    }
    auto& becher = prozessor->wuerfelbecher();
    becher.wuerfeln (becher.schloesser().ebene);
    beruehrt();
}

void Bruecke::beiWuerfelZurueck (const juce::var&)
{
    if (prozessor->wuerfelbecher().wuerfelZurueck())
        levelWerteUebernehmen();
    bereit();
    beruehrt();
}
} // namespace kvo::web

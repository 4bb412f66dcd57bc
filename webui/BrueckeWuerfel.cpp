// The page's dice: the four locks, the roll and its undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"

namespace kvo::web
{
void Bruecke::schlossSetzen (const juce::String& gruppe, bool wert)
{
    auto& p = *prozessor;
    if (gruppe == "level")
        p.wuerfelSchlossEbene = wert;
    else if (gruppe == "mode")
        p.wuerfelSchlossModus = wert;
    else if (gruppe == "fx")
        p.wuerfelSchlossFx = wert;
    else if (gruppe == "shots")
        p.wuerfelSchlossShots = wert;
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
    prozessor->wuerfeln (prozessor->wuerfelSchlossEbene);
    beruehrt();
}

void Bruecke::beiWuerfelZurueck (const juce::var&)
{
    if (prozessor->wuerfelZurueck())
        levelWerteUebernehmen();
    bereit();
    beruehrt();
}
} // namespace kvo::web

// Level slots from the page: library levels into tracks and back, previews and favourite marks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"

namespace kvo::web
{
void Bruecke::beiBibliothekNehmen (const juce::var& event)
{
    const int spur = feldInt (event, "spur", -1);
    const int index = feldInt (event, "index", -1);
    if (! prozessor->bibliothekNehmen (spur, index))
        return;
    vergiss ("zonen");
    if (index < 0)
    {
        auto* gezogen = new juce::DynamicObject();
        gezogen->setProperty ("spur", spur);
        gezogen->setProperty ("index", prozessor->bibliothekIndexVonSpur (spur));
        sendeSchluessel ("bibliothekGezogen", juce::var (gezogen));
    }
}

void Bruecke::beiBibliothekFavorit (const juce::var& event)
{
    // The listing goes out again with the page's next library request.
    prozessor->bibliothekFavorit (feldInt (event, "index", -1), feldBool (event, "an", false));
}

void Bruecke::beiBibliothekVorhoer (const juce::var& event)
{
    if (prozessor->bibliothekVorhoeren (feldInt (event, "spur", -1), feldInt (event, "index", -1)))
        vergiss ("zonen");
}

void Bruecke::beiBibliothekOriginalVorhoer (const juce::var& event)
{
    if (prozessor->originalVorhoeren (feldInt (event, "spur", -1)))
        vergiss ("zonen");
}

void Bruecke::beiBibliothekOriginalNehmen (const juce::var& event)
{
    if (prozessor->originalNehmen (feldInt (event, "spur", -1)))
        vergiss ("zonen");
}

void Bruecke::beiSchichtVorhoer (const juce::var& event)
{
    if (prozessor->schichtVorhoeren (feldInt (event, "spur", -1), feldInt (event, "nr", 0)))
        vergiss ("zonen");
}
} // namespace kvo::web

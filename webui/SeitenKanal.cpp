// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/SeitenKanal.h"

namespace kvo::web
{
void SpeicherKanal::send (const juce::String& id, const juce::var& nutzlast)
{
    if (verbunden)
        gesendet.push_back ({ id, nutzlast });
}

void SpeicherKanal::vonSeite (const juce::String& id, const juce::var& nutzlast)
{
    if (hoerer)
        hoerer (id, nutzlast);
}

void Zusteller::zustellen (juce::String id, juce::var nutzlast)
{
    {
        const std::lock_guard<std::mutex> lk (sperre);
        wartend.push_back ({ std::move (id), std::move (nutzlast) });
    }
    triggerAsyncUpdate();
}

void Zusteller::verwerfen()
{
    cancelPendingUpdate();
    const std::lock_guard<std::mutex> lk (sperre);
    wartend.clear();
}

void Zusteller::handleAsyncUpdate()
{
    std::vector<SpeicherKanal::Rahmen> jetzt;
    {
        const std::lock_guard<std::mutex> lk (sperre);
        jetzt.swap (wartend);
    }
    for (auto& r : jetzt)
        if (hoerer)
            hoerer (r.id, r.nutzlast);
}

juce::String rahmenText (const juce::String& id, const juce::var& nutzlast)
{
    auto* objekt = new juce::DynamicObject();
    objekt->setProperty ("e", id);
    objekt->setProperty ("p", nutzlast);
    return juce::JSON::toString (juce::var (objekt), true);
}

bool rahmenLesen (const juce::String& text, juce::String& id, juce::var& nutzlast)
{
    juce::var wert;
    if (juce::JSON::parse (text, wert).failed())
        return false;
    auto* objekt = wert.getDynamicObject();
    if (objekt == nullptr || ! objekt->hasProperty ("e") || ! objekt->getProperty ("e").isString())
        return false;
    id = objekt->getProperty ("e").toString();
    nutzlast = objekt->getProperty ("p");
    return true;
}
} // namespace kvo::web

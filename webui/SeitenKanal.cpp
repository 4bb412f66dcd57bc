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
    juce::MemoryOutputStream aus;
    aus << "{\"e\": ";
    schreibeJsonText (aus, id);
    aus << ", \"p\": ";
    // Numbers as the framework writes them; not finite: null.
    schreibeJsonWert (aus, nutzlast, [] (juce::MemoryOutputStream& a, const juce::var& v, int) { a << juce::JSON::toString (v, true); });
    aus << '}';
    return aus.toString();
}

namespace
{
// The framework's reader gathers a number's integer digits in a 64-bit integer and its exponent in
// an int, without a bound: longer ones overflow (undefined behaviour). Such a frame is refused.
bool zahlenHandlich (const juce::String& text)
{
    // bytes: every character that matters here is ASCII, and no byte of a longer one is
    bool imText = false, maskiert = false;
    for (auto* p = text.toRawUTF8(); *p != 0;)
    {
        const auto c = *p++;
        if (imText)
        {
            if (maskiert)
                maskiert = false;
            else if (c == '\\')
                maskiert = true;
            else if (c == '"')
                imText = false;
            continue;
        }
        if (c == '"')
        {
            imText = true;
            continue;
        }
        // The reader takes the character after a minus as a digit, whatever it is (also a NUL,
        // and past it); JSON wants a digit there.
        if (c == '-' && (*p < '0' || *p > '9'))
            return false;
        if (c < '0' || c > '9')
            continue;
        int ganz = 1, exponent = 0;
        bool nachPunkt = false, imExponent = false;
        for (;;)
        {
            const auto n = *p;
            if (n >= '0' && n <= '9')
            {
                if (imExponent)
                    ++exponent;
                else if (! nachPunkt)
                    ++ganz;
            }
            else if (n == '.' && ! imExponent)
                nachPunkt = true;
            else if ((n == 'e' || n == 'E') && ! imExponent)
                imExponent = true;
            else if (! ((n == '+' || n == '-') && imExponent))
                break;
            ++p;
        }
        if (ganz > 18 || exponent > 4)
            return false;
    }
    return true;
}
} // namespace

bool rahmenLesen (const juce::String& text, juce::String& id, juce::var& nutzlast)
{
    juce::var wert;
    if (! zahlenHandlich (text) || juce::JSON::parse (text, wert).failed())
        return false;
    auto* objekt = wert.getDynamicObject();
    if (objekt == nullptr || ! objekt->hasProperty ("e") || ! objekt->getProperty ("e").isString())
        return false;
    id = objekt->getProperty ("e").toString();
    nutzlast = objekt->getProperty ("p");
    return true;
}
} // namespace kvo::web

// The page's frames on any bytes: the channel's reader, the numeric-field check every page command
// passes, and our frame writer. A frame that reads is written again in plain ASCII (no raw control
// character, no U+2028/U+2029) and reads back with its id, U+FFFD standing for what JSON cannot
// carry.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/SeitenKanal.h"
#include "webui/Seitenwert.h"

#include <cstdlib>

namespace
{
void pruefe (bool b)
{
    if (! b)
        std::abort();
}

juce::String erwartet (const juce::String& s)
{
    juce::String aus;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();
        aus += juce::String::charToString ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff ? (juce::juce_wchar) 0xfffd : (juce::juce_wchar) c);
    }
    return aus;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t groesse)
{
    using namespace kvo::web;
    // The channel takes text frames only, which the WebSocket layer has checked to be UTF-8.
    const auto* roh = reinterpret_cast<const char*> (daten);
    if (! juce::CharPointer_UTF8::isValidString (roh, (int) groesse))
        return 0;
    juce::String id;
    juce::var nutzlast;
    if (! rahmenLesen (juce::String::fromUTF8 (roh, (int) groesse), id, nutzlast))
        return 0;
    // whatever the fields hold, the check answers without touching anything
    (void) zahlFelderGueltig (nutzlast, { "nr", "seed?", "wert", "platz" });
    const auto text = rahmenText (id, nutzlast);
    for (const auto b : text.toStdString())
        pruefe (b >= 0x20 && b < 0x7f);
    juce::String id2;
    juce::var nutzlast2;
    pruefe (rahmenLesen (text, id2, nutzlast2));
    // the reader joins no UTF-16 pair, so only ids within the basic plane compare as text
    bool flach = true;
    for (auto p = id.getCharPointer(); ! p.isEmpty();)
        if ((juce::uint32) p.getAndAdvance() > 0xffff)
            flach = false;
    if (flach)
        pruefe (id2 == erwartet (id));
    return 0;
}

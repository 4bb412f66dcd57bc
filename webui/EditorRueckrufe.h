// What the page bridge asks of the editor's window: the ten slots the editor fills. The bridge
// calls a slot only when it is set.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kvo::web
{
struct EditorRueckrufe
{
    std::function<void()> entwicklerAnsicht;
    std::function<void (const juce::File&)> dateiHinausZiehen;
    std::function<void (const juce::StringArray&)> dateienHinausZiehen;
    std::function<void (const juce::File& start, std::function<void (juce::File)> fertig)> exportOrdnerWaehlen;
    std::function<void (const juce::File& vorschlag, std::function<void (juce::File)> fertig)> speicherOrtWaehlen;
    std::function<void (bool ordner, const juce::File& start, std::function<void (juce::Array<juce::File>)> fertig)>
        oneShotsWaehlen;
    std::function<void (int breite)> breiteSetzen;
    std::function<void()> fokusZurueck;
    std::function<void()> fokusHolen;
    std::function<void()> fensterZiehen;
};
} // namespace kvo::web

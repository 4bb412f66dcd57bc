// Saves that go through a temporary file beside their target, and the remains of saves that were
// cut off (a killed process leaves its temporary file behind).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kvo::datei
{
// What nothing has touched for this long is taken for the remains of a save that was cut off: a
// save writes its temporary files within seconds and renames them at once. Younger ones may
// belong to a save running in another process and are left alone.
inline constexpr juce::int64 resteRuheMs = 10 * 60 * 1000;

// For tests: the clock that judges leftovers runs this far ahead of the system's.
void resteUhrVorstellen (juce::int64 ms);

// "<target's file name>.tmp-" + eight hex characters: the temporary name of a save.
juce::String zwischenName (const juce::File& ziel);

// How the framework named the temporary files of earlier saves: stem + "_temp" + hex +
// extension, hidden with a leading "." when a file was replaced with data.
enum class FruehererName
{
    sichtbar,
    versteckt
};
// Whether `name` is a temporary name of a save of the file named `zielName`: ours, or the
// framework's of that kind.
bool istZwischenName (const juce::String& name, const juce::String& zielName, FruehererName frueher);

// Removes a leftover file or folder when nothing has changed it for resteRuheMs (a folder by the
// newest change of anything in it; a rename counts as a change); true when it went.
bool restEntfernen (const juce::File& eintrag);
// restEntfernen for the entries directly in `ordner` that `istRest` takes; how many went.
int resteEntfernen (const juce::File& ordner, const std::function<bool (const juce::String& name)>& istRest);

// A temporary file beside a target under zwischenName, like juce::TemporaryFile; making one first
// removes what cut-off saves of the same target left.
class Zwischendatei
{
public:
    explicit Zwischendatei (const juce::File& ziel, FruehererName frueher = FruehererName::sichtbar);
    ~Zwischendatei();
    Zwischendatei (const Zwischendatei&) = delete;
    Zwischendatei& operator= (const Zwischendatei&) = delete;

    const juce::File& datei() const noexcept { return zwischen; }
    // Moves the temporary file over the target (a few tries, as the framework does); on false the
    // target is as it was.
    bool zielErsetzen();

private:
    const juce::File ziel, zwischen;
};
} // namespace kvo::datei

// The web editor's pure window rules: sizes with the device's aspect ratio, whether a window
// drag may move the top-level window, and whether a window is hidden from view.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace kvo::web
{
// Width / height of the device body (1200 / 1631).
inline constexpr double seitenVerhaeltnis = 0.7357449417535254;
inline constexpr int kleinsteBreite = 478, kleinsteHoehe = 650, groessteBreite = 1200, groessteHoehe = 1631;
inline constexpr int vorgabeBreite = 647;

int breiteAusHoehe (int h);
int hoeheAusBreite (int w);

// The stored width of the processor when above 0, else the settings file's when at least 1, else 647.
int startBreite (int editorBreite, int einstellungsBreite);

// The opening size: the height of the start width, at least 650 and at most the display's user
// height less 90 (650 when that leaves less; 1631 without a display).
juce::Point<int> startGroesse (int startBreite, std::optional<int> nutzHoehe);

// The size for a width the page asks for: the height clamped to 650..1631, the width from it.
juce::Point<int> groesseFuerBreite (int w);

// A drag moves the top-level window only when it hugs the editor: not maximised or minimised,
// the editor at least 50 x 50, and the window at most 80 px (editors under 648 wide) or one
// eighth wider and at most 120 px (under 726 high) or one sixth higher.
struct ZiehLage
{
    juce::Rectangle<int> editor;
    juce::Rectangle<int> fenster;
    bool maximiert = false;
    bool minimiert = false;
};
bool ziehenErlaubt (const ZiehLage& lage);

// One window of the stack above ours, as the system reports it.
struct FensterBild
{
    juce::Rectangle<int> rechteck;
    bool sichtbar = true;
    bool minimiert = false;
    bool geschichtet = false; // layered: drawn through
    bool durchlaessig = false; // transparent to input and drawing
    bool verhuellt = false;   // cloaked: not on screen at all
};

// True when nothing of our window can be seen: hidden or minimised, or its part on the screen
// covered by opaque visible windows above it. A window at most 3 px wide or high never counts as
// hidden (it is not a real view).
bool fensterVerdeckt (const FensterBild& eigenes, bool wurzelMinimiert, const std::vector<FensterBild>& darueber,
                      juce::Rectangle<int> bildschirm);
} // namespace kvo::web

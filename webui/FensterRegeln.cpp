// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/FensterRegeln.h"

#include <cmath>

namespace kvo::web
{
// Computes sizes and window states from plain numbers and rectangles, without asking the system.
// Height leads: it is clamped first and the width derived from it, so rounding and limits cannot
// break the aspect ratio.
int breiteAusHoehe (int h) { return (int) std::lround (h * seitenVerhaeltnis); }
int hoeheAusBreite (int w) { return (int) std::lround (w / seitenVerhaeltnis); }

int startBreite (int editorBreite, int einstellungsBreite)
{
    if (editorBreite > 0)
        return editorBreite;
    return einstellungsBreite >= 1 ? einstellungsBreite : vorgabeBreite;
}

juce::Point<int> startGroesse (int breite, std::optional<int> nutzHoehe)
{
    int deckel = groessteHoehe;
    // A user height of 800 caps at 710, which gives 522 x 710; 700 would leave 610, so the cap
    // becomes 650.
    if (nutzHoehe)
        deckel = *nutzHoehe - 90 >= kleinsteHoehe ? std::min (*nutzHoehe - 90, groessteHoehe) : kleinsteHoehe;
    // The cap is applied last but is never below 650, so the minimum holds.
    const int h = std::min (std::max (hoeheAusBreite (breite), kleinsteHoehe), deckel);
    return { breiteAusHoehe (h), h };
}

juce::Point<int> groesseFuerBreite (int w)
{
    const int h = juce::jlimit (kleinsteHoehe, groessteHoehe, hoeheAusBreite (w));
    return { breiteAusHoehe (h), h };
}

bool ziehenErlaubt (const ZiehLage& l)
{
    if (l.maximiert || l.minimiert)
        return false;
    const int w = l.editor.getWidth(), h = l.editor.getHeight();
    const int rw = l.fenster.getWidth(), rh = l.fenster.getHeight();
    if (w < 50 || h < 50 || rw <= 0 || rh <= 0)
        return false;
    // The fixed and relative margins meet at the switch: 648 / 8 is 81 and 726 / 6 is 121.
    return rw <= w + (w < 648 ? 80 : w / 8) && rh <= h + (h < 726 ? 120 : h / 6);
}

bool fensterVerdeckt (const FensterBild& eigenes, bool wurzelMinimiert, const std::vector<FensterBild>& darueber,
                      juce::Rectangle<int> bildschirm)
{
    if (! eigenes.sichtbar || eigenes.minimiert || wurzelMinimiert)
        return true;
    if (eigenes.rechteck.getWidth() <= 3 || eigenes.rechteck.getHeight() <= 3)
        return false;
    // Starts with the on-screen part and cuts away each covering window, so several windows that
    // each hide a piece can hide the whole together.
    juce::RectangleList<int> rest (eigenes.rechteck.getIntersection (bildschirm));
    for (const auto& f : darueber)
    {
        if (! f.sichtbar || f.minimiert || f.geschichtet || f.durchlaessig || f.verhuellt || f.rechteck.isEmpty())
            continue;
        rest.subtract (f.rechteck);
    }
    return rest.isEmpty();
}
} // namespace kvo::web

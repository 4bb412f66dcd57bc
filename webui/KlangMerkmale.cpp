// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/KlangMerkmale.h"

#include <array>

namespace kvo::web
{
namespace
{
// Sorts three measures against fixed bands and words whatever falls outside. Both functions walk
// the same table by index, so the order of their values must match its rows. One lists departures
// in table order, the other picks the largest.
struct Band
{
    double unten, oben;
    const char* tief;
    const char* hoch;
};
// Brightness, crest and change, in the order their words come.
constexpr std::array<Band, 3> baender { { { 0.034, 0.118, "dark", "bright" },
                                          { 4.65, 7.82, "smooth", "plucky" },
                                          { 0.7, 1.71, "steady", "moving" } } };
} // namespace

juce::String klangMerkmale (double hell, double zupf, double bewegung)
{
    const std::array<double, 3> werte { hell, zupf, bewegung };
    juce::StringArray woerter;
    for (std::size_t i = 0; i < werte.size(); ++i)
    {
        // One negative measure discards the words already found. The band limits themselves count
        // as inside.
        if (werte[i] < 0.0)
            return {};
        if (werte[i] < baender[i].unten)
            woerter.add (baender[i].tief);
        else if (werte[i] > baender[i].oben)
            woerter.add (baender[i].hoch);
    }
    if (woerter.isEmpty())
        return "even";
    // Values 0.02, 8 and 2 collect "dark plucky moving" and return "dark plucky"; with two words
    // or fewer nothing is removed.
    woerter.removeRange (2, woerter.size());
    return woerter.joinIntoString (" ");
}

juce::String klangGruppe (double hell, double zupf, double bewegung)
{
    const std::array<double, 3> werte { hell, zupf, bewegung };
    double groesste = 0.0;
    juce::String wort = "EVEN";
    for (std::size_t i = 0; i < werte.size(); ++i)
    {
        const auto& b = baender[i];
        const double w = werte[i];
        if (w < 0.0)
            return "EVEN";
        // Dividing by the crossed limit makes the different scales comparable: brightness 0.017
        // departs by 0.5, crest 9.384 by 0.2, so "DARK" wins.
        const double abstand = w < b.unten ? (b.unten - w) / b.unten : w > b.oben ? (w - b.oben) / b.oben : 0.0;
        // Strictly larger: a tie stays with the measure before.
        if (abstand > groesste)
        {
            groesste = abstand;
            wort = juce::String (w < b.unten ? b.tief : b.hoch).toUpperCase();
        }
    }
    return wort;
}
} // namespace kvo::web

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/BerichtTexte.h"

namespace kvo::preset
{
juce::String sortierBerichtText (const bib::ScanBilanz& b)
{
    juce::String text;
    text << b.neu << " new";
    if (b.umsortiert > 0)
        text << ", " << b.umsortiert << " re-sorted";
    if (b.entfernt > 0)
        text << ", " << b.entfernt << " gone (removed)";
    text << "  |  sorted by folder: " << b.nachOrdner << ", by name: " << b.nachName << ", in Other: " << b.sonstige;
    if (b.vonHand > 0)
        text << ", by hand: " << b.vonHand;
    return text;
}
} // namespace kvo::preset

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/BerichtTexte.h"

#include "content/PresetInhalt.h"

namespace kvo::preset
{
// Turns the records of a library scan, a preset load and a preset save into short texts for the
// user. The one-line texts follow one pattern: fixed counts always appear, further parts are
// appended only when there is something to tell, and each optional part brings its own separator
// so that leaving it out leaves no gap. A failed load or save returns its error at once, without
// counts. The load report also has a multi-line form, which names what the single line merely
// counts.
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

juce::String LadeBericht::text() const
{
    if (! ok)
        return "Not loaded: " + fehler;
    juce::String t;
    // Missing one-shots come first so that they are seen even if the line is cut off: "2
    // ONE-SHOT(S) MISSING  -  14 one-shots, ...".
    if (! fehlendeOneShots.empty())
        t << (int) fehlendeOneShots.size() << " ONE-SHOT(S) MISSING  -  ";
    t << oneShotsGeladen << " one-shots";
    if (nachPresetGeladen)
        t << ", level audio from preset";
    if (! perAbsolutemPfad.isEmpty())
        t << ", " << perAbsolutemPfad.size() << " only via absolute path";
    if (! perDateiname.isEmpty())
        t << ", " << perDateiname.size() << " found by file name";
    if (! ebenenProbleme.isEmpty())
        t << ", " << ebenenProbleme.size() << " level file(s) unusable";
    t << ", " << parameterGesetzt << " parameters";
    if (! standardParameter.isEmpty())
        t << " (" << standardParameter.size() << " at default)";
    if (! unbekannteParameter.isEmpty())
        t << ", " << unbekannteParameter.size() << " unknown skipped";
    if (warnung.isNotEmpty())
        t << "  |  " << warnung;
    return t;
}

juce::String LadeBericht::fehlendeZeilen() const
{
    // One line per missing one-shot, then the level problems in their own wording; with neither,
    // the result is empty.
    juce::StringArray zeilen;
    for (const auto& f : fehlendeOneShots)
        zeilen.add ("Slot " + juce::String (f.slot) + ": \"" + f.name + "\" not found - expected at " + f.erwartet);
    zeilen.addArray (ebenenProbleme);
    return zeilen.joinIntoString ("\n");
}

juce::String SpeicherBericht::text() const
{
    if (! ok)
        return "Not saved: " + fehler;
    juce::String t;
    t << "Saved: " << verweise << " one-shots, " << ebenen << " level(s) as audio ("
      << juce::File::descriptionOfSizeInBytes (bytes) << ")";
    // The number comes from fehlend and the names from fehlendNamen, so whoever fills the record
    // must keep the two in step.
    if (fehlend > 0)
        t << "  |  " << fehlend << " missing one-shot(s) kept as reference (" << fehlendNamen.joinIntoString (", ") << ")";
    if (ausserhalb > 0)
        t << "  |  " << ausserhalb << " one-shot(s) outside the library - this preset will not find them on another computer";
    return t;
}
} // namespace kvo::preset

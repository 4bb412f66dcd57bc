// What the web editor remembers outside the host's state: the interface settings file
// "VornaOberflaeche.xml" in the settings folder and the introduction marker beside it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kvo::web
{
/** The decimal integer at the text's start ("700px" is 700, "px700" 0), clamped to int. */
int ganzzahlVomAnfang (const juce::String& text);
/** Writes the whole text to ziel; false when it could not, also for a short write that the
    framework's stream would report as success. */
bool textGanzSchreiben (const juce::File& ziel, const juce::String& text);

juce::File oberflaechenDatei();
juce::File einfuehrungsMarke();

/** Largest settings file read and its deepest nesting: it is written by us, anything beyond is
    damaged or foreign. */
inline constexpr juce::int64 oberflaecheHoechstGroesse = 8 * 1024 * 1024;
inline constexpr int oberflaecheHoechstTiefe = 16;
/** The settings file's root when it is safe to parse and parses; else null. */
std::unique_ptr<juce::XmlElement> oberflaecheLesen();
/** Writes the document through a temporary file beside it; false when that failed (the old
    file stays whole). */
bool oberflaecheSchreiben (const juce::XmlElement& wurzel);

/** The attribute fensterBreite as a decimal integer from its start ("700px" is 700, "px700" 0);
    0 without file, readable root or attribute. */
int fensterBreiteLesen();
/** The folder exportOrdner names when it is an absolute path of an existing folder; else none. */
juce::File exportOrdnerLesen();
/** The folder importDialogOrdner names when it is an absolute path of an existing folder; else
    the user's Music folder. */
juce::File importDialogOrdnerLesen();

/** Each writer updates one attribute and keeps everything else of the file (root name, other
    attributes in their order, children); a damaged file is replaced by one holding only it. A
    failed write leaves the old file whole. */
void fensterBreiteSchreiben (int breite);
void exportOrdnerSchreiben (const juce::File& ordner);
void importDialogOrdnerSchreiben (const juce::File& ordner);
/** The update behind the writers: false when the file could not be written. */
bool oberflaechenAttributSetzen (const juce::String& name, const juce::String& wert);

/** The marker's line: "VORNA! - Einfuehrung gezeigt " + the local time in ISO 8601 with
    milliseconds and offset ("Z" for none) + CR LF. */
juce::String einfuehrungsText (juce::Time zeit);
/** Writes the marker through a hidden temporary file beside it; false when that failed. */
bool einfuehrungsMarkeSchreiben();
/** True exactly once per marker: when this call created it, under the inter-process lock
    "VORNA-Einfuehrung" (3000 ms at most; not had: false). */
bool einfuehrungErstmals();
} // namespace kvo::web

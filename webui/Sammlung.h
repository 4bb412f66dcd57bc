// The creature collection: which Kobbels this user has seen and caught on this computer, with the
// date each first happened, in "Collection.xml" in the settings folder, shared by every instance.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>

namespace kvo::web
{
/** One creature as the page reports it. */
struct KobbelEintrag
{
    int modus = -1;
    int art = -1;
    int variante = 0;
    int stufe = 0;
    bool selten = false;
    /** Only to tell whether the report belongs to the current sound; never stored. */
    std::int64_t seed = -1;

    /** Family, kind, variant and stage in range; the egg (stage 0) is never collected. */
    bool sammelbar() const;
    /** "modus|art|variante|stufe|selten" with selten as 1 or 0. */
    juce::String schluessel() const;
};

struct SammlungsDaten
{
    juce::String gesehen;  // "%Y-%m-%d" local, or empty
    juce::String gefangen; // likewise
};
using Sammlung = std::map<juce::String, SammlungsDaten>;

KobbelEintrag kobbelEintragBilden (const juce::var& payload);

/** settings folder / "Collection.xml". */
juce::File sammlungsPfad();

enum SammlungsZustand
{
    sammlungFehlt = 0,
    sammlungGelesen = 1,
    sammlungKaputt = 2
};

/** The file's entries, duplicates merged into their earliest dates; zustand (when given) says
    whether there was no file, it was read or it is damaged (then the map is empty). */
Sammlung sammlungLesen (int* zustand = nullptr);
/** Replaces the file through a temporary one beside it; true only when that succeeded. */
bool sammlungSchreiben (const Sammlung& sammlung);
/** Records a sighting (or a catch) once per creature; true when the file was written. A damaged
    file is moved aside first. Waits at most 3000 ms for the other instances; when they hold the
    file longer the sighting is kept in memory and goes into the next write. */
bool sammlungVermerken (const KobbelEintrag& eintrag, bool gefangen);
/** The page's list (void for a damaged file); a file busy for 200 ms reads as empty. */
juce::var sammlungFuerSeite();
/** "2026-11-10" becomes "10.11.2026"; any other form stays as it is. */
juce::String datumFuerSeite (const juce::String& datum);
} // namespace kvo::web

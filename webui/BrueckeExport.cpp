// The page's WAV export: through a chooser, into the remembered folder, or written into "Exports"
// and dragged out of the editor.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "Kern/Rezept/PlanerVokabeln.h"
#include "content/DatenOrdner.h"
#include "content/EbenenAudio.h"
#include "processor/PluginProcessor.h"
#include "processor/ReglerLesen.h"
#include "webui/Oberflaeche.h"

namespace kvo::web
{
namespace
{
juce::File exportsOrdner()
{
    auto ordner = kvo::preset::wurzelOrdner().getChildFile ("Exports");
    // Called each time the folder is needed, so one deleted in the meantime comes back before the
    // next export.
    ordner.createDirectory();
    return ordner;
}

/** An existing name gets the framework's free sibling ("_2" after a digit), never overwritten. */
juce::File freierName (const juce::File& ordner, const juce::String& name)
{
    const auto f = ordner.getChildFile (name);
    // With A_TRACK1.wav present the result is A_TRACK1_2.wav, while a taken A.wav gives A2.wav.
    return f.exists() ? f.getNonexistentSibling (false) : f;
}

bool lagenModus (const TesselAudioProcessor& p) { return regler::wert (p.regler().smpLayer, false); }
} // namespace

// An event without a zone yields -1, which stands for the whole sound rather than one track.
void Bruecke::beiExport (const juce::var& event) { exportieren (feldInt (event, "zone", -1)); }

void Bruecke::beiExportZiehen (const juce::var& event) { exportZiehen (feldInt (event, "zone", -1)); }

juce::File Bruecke::exportZielOrdner() const
{
    const auto gemerkt = exportOrdnerLesen();
    // A remembered folder that has been deleted or unplugged falls back to "Exports".
    return gemerkt.isDirectory() ? gemerkt : exportsOrdner();
}

juce::String Bruecke::exportName (int zone) const
{
    const auto basis = prozessor->druck().exportDateiName();
    // Only zones 0 to 4 are single tracks; any other number gets the plain name.
    if (zone < 0 || zone > 4)
        return basis;
    // Splits at the last dot so that dots inside the name survive: "A.B.wav" with zone 2 splits
    // into "A.B" and ".wav" and becomes "A.B_TRACK3.wav". A name without a dot just gets the
    // suffix at its end.
    const auto punkt = basis.lastIndexOfChar ('.');
    const auto stamm = punkt >= 0 ? basis.substring (0, punkt) : basis;
    const auto endung = punkt >= 0 ? basis.substring (punkt) : juce::String();
    return stamm + "_TRACK" + juce::String (zone + 1) + endung;
}

// Writes one file for each audible track and returns how many arrived. A failed track does not
// stop the others, and its message is shown only if no file at all was saved.
int Bruecke::exportAlles (const juce::File& ordner)
{
    int zahl = 0;
    juce::String meldung;
    for (int t = 0; t < 5; ++t)
    {
        if (! prozessor->druck().spurHoerbar (t))
            continue;
        juce::String fehler;
        const juce::File datei (prozessor->druck().ebeneExportieren (freierName (ordner, exportName (t)).getFullPathName(), fehler, t));
        // Success is judged by the file on disk. An empty path gives an empty File, which does not
        // exist and so counts as a failure.
        if (datei.existsAsFile())
            ++zahl;
        else if (meldung.isEmpty())
            meldung = fehler;
    }
    if (zahl > 0)
        hinweis ("Saved " + juce::String (zahl) + " files to " + ordner.getFileName());
    else
        hinweis (meldung.isNotEmpty() ? meldung : juce::String ("Nothing to export yet."));
    return zahl;
}

// Writes to exactly the given target. Callers settle the name beforehand, through the chooser or
// freierName().
void Bruecke::exportGesamt (const juce::File& ziel)
{
    juce::String fehler;
    const auto pfad = prozessor->druck().alleSpurenExportieren (ziel.getFullPathName(), fehler);
    hinweis (pfad.isNotEmpty() ? "Saved " + juce::File (pfad).getFileName() : fehler);
}

// Shows the outcome itself, so a caller only has to test for the empty File that marks a failure.
juce::File Bruecke::exportSpur (const juce::File& ordner, int zone)
{
    juce::String fehler;
    const auto pfad = prozessor->druck().ebeneExportieren (freierName (ordner, exportName (zone)).getFullPathName(), fehler, zone);
    if (pfad.isEmpty())
    {
        hinweis (fehler);
        return {};
    }
    const juce::File datei (pfad);
    hinweis ("Saved " + datei.getFileName());
    return datei;
}

void Bruecke::exportieren (int zone)
{
    const auto ordner = exportZielOrdner();
    std::weak_ptr<bool> schwach = lebt;
    // The whole sound without layer mode means several files, so a folder is asked for. Layer mode
    // or a single zone means one file and takes the save chooser further down.
    if (zone < 0 && ! lagenModus (*prozessor))
    {
        if (! rueckrufe.exportOrdnerWaehlen)
        {
            // Without a folder chooser the files go straight to the remembered folder or
            // "Exports".
            exportAlles (ordner);
            return;
        }
        rueckrufe.exportOrdnerWaehlen (ordner, [this, schwach] (juce::File gewaehlt) {
            const auto l = schwach.lock();
            // The answer can come long after this call has returned, so the bridge is checked
            // again. A cancelled choice is not a directory and leaves the remembered folder as it
            // was.
            if (l == nullptr || ! *l || ! gewaehlt.isDirectory())
                return;
            exportOrdnerSchreiben (gewaehlt);
            exportAlles (gewaehlt);
        });
        return;
    }
    if (rueckrufe.speicherOrtWaehlen)
    {
        rueckrufe.speicherOrtWaehlen (ordner.getChildFile (exportName (zone)), [this, schwach, zone] (juce::File datei) {
            const auto l = schwach.lock();
            if (l == nullptr || ! *l || datei == juce::File())
                return;
            // The chooser asked about the name as typed: a name it changed must not meet a file.
            if (! datei.hasFileExtension ("wav"))
                datei = freierName (datei.getParentDirectory(), datei.withFileExtension (".wav").getFileName());
            // Remembered before the export runs, so the choice of folder stays even if writing
            // fails.
            exportOrdnerSchreiben (datei.getParentDirectory());
            if (zone < 0)
            {
                exportGesamt (datei);
                return;
            }
            juce::String fehler;
            // Does not go through exportSpur(), which would move a taken name to a free one and so
            // ignore the name the user settled on.
            const auto pfad = prozessor->druck().ebeneExportieren (datei.getFullPathName(), fehler, zone);
            hinweis (pfad.isNotEmpty() ? "Saved " + datei.getFileName() : fehler);
        });
        return;
    }
    // Nobody was asked on this path, so both branches look for a free name.
    if (zone < 0)
        exportGesamt (freierName (ordner, exportName (-1)));
    else
        exportSpur (ordner, zone);
}

void Bruecke::exportZiehen (int zone)
{
    // Dragged files are written to "Exports" even when another export folder is remembered.
    const auto ordner = exportsOrdner();
    auto hinaus = [this] (const juce::File& datei) {
        // Without a drag callback this does nothing, and the written file simply stays in the
        // folder.
        if (rueckrufe.dateiHinausZiehen)
            rueckrufe.dateiHinausZiehen (datei);
    };
    if (zone < 0 && lagenModus (*prozessor))
    {
        juce::String fehler;
        const auto pfad = prozessor->druck().alleSpurenExportieren (freierName (ordner, exportName (-1)).getFullPathName(), fehler);
        if (pfad.isNotEmpty())
            hinaus (juce::File (pfad));
        else
            hinweis (fehler);
        return;
    }
    // One file per audible track. If some fail, the rest are still dragged out, and the first
    // error is shown only when there is nothing to drag.
    if (zone < 0)
    {
        juce::StringArray pfade;
        juce::String meldung;
        for (int t = 0; t < 5; ++t)
        {
            if (! prozessor->druck().spurHoerbar (t))
                continue;
            juce::String fehler;
            const auto pfad = prozessor->druck().ebeneExportieren (freierName (ordner, exportName (t)).getFullPathName(), fehler, t);
            if (pfad.isNotEmpty())
                pfade.add (pfad);
            else if (meldung.isEmpty())
                meldung = fehler;
        }
        if (pfade.isEmpty())
            hinweis (meldung.isNotEmpty() ? meldung : juce::String ("Nothing to export - every layer is muted or empty."));
        else if (rueckrufe.dateienHinausZiehen)
            rueckrufe.dateienHinausZiehen (pfade);
        else
            hinaus (juce::File (pfade[0]));
        return;
    }
    juce::String fehler;
    const auto pfad = prozessor->druck().ebeneExportieren (freierName (ordner, exportName (zone)).getFullPathName(), fehler, zone);
    if (pfad.isNotEmpty())
        hinaus (juce::File (pfad));
    else
        hinweis (fehler);
}
void Bruecke::beiSchichtExport (const juce::var& event)
{
    // Layers count from 1, so the default of 0 for a missing number ends in the refusal inside
    // schichtExport().
    schichtExport (feldInt (event, "nr", 0), feldBool (event, "ziehen", false));
}

juce::File Bruecke::schichtExport (int nr, bool ziehen)
{
    const auto& t = prozessor->tauchgang();
    const tvn::Tauchgang::Level* level = nullptr;
    // The current index is held within the list, so one past the end picks the last level instead
    // of reading outside it.
    if (! t.levelListe.empty())
        level = &t.levelListe[(std::size_t) juce::jlimit (0, (int) t.levelListe.size() - 1, (int) t.aktuellerIndex)];
    const auto ebene = level != nullptr ? level->ebene : nullptr;
    // Past this point the level is known to exist too, because the layer pointer could only come
    // from one.
    if (ebene == nullptr || nr < 1 || nr > (int) ebene->teile.size())
    {
        hinweis ("Nothing to export - this level has no layers (yet).");
        return {};
    }

    const auto basis = prozessor->druck().exportDateiName();
    auto stamm = basis.upToLastOccurrenceOf (".", false, false) + "_L" + juce::String (nr);
    const auto& kopien = ebene->plan.kopien;
    // The plan may hold fewer entries than there are layers. Layer 2 of "Abc.wav" is then just
    // "Abc_L2"; with an entry, its task name follows in capitals.
    if ((std::size_t) nr <= kopien.size())
        stamm << "_" << juce::String (kvo::rek::aufgabeName (kopien[(std::size_t) (nr - 1)].aufgabe)).toUpperCase();

    const auto gemerkt = exportOrdnerLesen();
    const auto ordner = ! ziehen && gemerkt.isDirectory() ? gemerkt : exportsOrdner();
    auto datei = ordner.getChildFile (stamm + ".wav");
    // Tries "_2" to "_999" after the plain name and stops at the first free one. The file can
    // still exist after the loop only if the last number was taken as well.
    for (int i = 2; i <= 999 && datei.exists(); ++i)
        datei = ordner.getChildFile (stamm + "_" + juce::String (i) + ".wav");
    juce::String fehler;
    // All 998 names taken: refuse rather than overwrite one.
    if (datei.exists() || ! kvo::preset::schreibeWav24 (datei, ebene->teile[(std::size_t) (nr - 1)], level->rate, fehler))
    {
        hinweis ("Could not write " + datei.getFileName());
        return {};
    }
    // A drag without a callback ends like a normal save, with the message naming the file.
    if (ziehen && rueckrufe.dateiHinausZiehen)
        rueckrufe.dateiHinausZiehen (datei);
    else
        hinweis ("Saved " + datei.getFileName());
    return datei;
}
} // namespace kvo::web

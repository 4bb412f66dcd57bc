// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/SampleVerweise.h"

#include "content/OneShotBibliothek.h"
#include "content/SpeicherText.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace kvo::preset
{
namespace
{
// A relative part from a file: no "..", no root, no drive, no backslash.
bool relativSicher (const juce::String& rel)
{
    // The colon test turns away drive letters such as "C:", and with them any name that holds a
    // colon.
    if (rel.isEmpty() || rel.startsWithChar ('/') || rel.containsChar ('\\') || rel.containsChar (':'))
        return false;
    // Whole parts are compared: "a/../k.wav" is refused, while "a..b/k.wav" passes.
    for (const auto& teil : juce::StringArray::fromTokens (rel, "/", ""))
        if (teil == "..")
            return false;
    return true;
}

// Text without a "/" comes back whole.
juce::String letzterTeil (const juce::String& pfad) { return pfad.fromLastOccurrenceOf ("/", false, false); }

// A candidate that may be opened: an absolute path here, with an audio extension, that is a file
// (found again on disk when the stored path lost characters); else an empty file.
juce::File brauchbar (const juce::String& pfad)
{
    if (! bib::istAbsoluterPfad (pfad) || ! bib::hatAudioEndung (pfad))
        return {};
    // The extension was checked on the stored text, so a path of another kind never leads to a
    // disk search. A folder named like an audio file fails existsAsFile.
    const auto datei = text::gespeichertenPfadFinden (pfad);
    return datei.existsAsFile() ? datei : juce::File();
}
} // namespace

juce::String relativUnter (const juce::File& datei, const juce::File& ordner)
{
    if (ordner == juce::File() || datei == juce::File() || ! datei.isAChildOf (ordner))
        return {};
    // Windows separators become "/", so the same file yields the same reference on each system.
    const auto rel = datei.getRelativePathFrom (ordner).replaceCharacter ('\\', '/');
    return rel.startsWith ("..") ? juce::String() : rel;
}

juce::String sampleVerweisFuer (const juce::File& datei, const juce::File& werkOrdner, const juce::StringArray& bibOrdner)
{
    if (datei == juce::File())
        return {};
    if (const auto rel = relativUnter (datei, werkOrdner); rel.isNotEmpty())
        return "factory:" + rel;
    juce::File innerster;
    // Every folder that passes the test is an ancestor of the file, so the longest path is the
    // deepest one. With "/a" and "/a/b" in the library, "/a/b/c.wav" becomes "lib:b/c.wav".
    for (const auto& pfad : bibOrdner)
    {
        if (! bib::istAbsoluterPfad (pfad))
            continue;
        const juce::File o (pfad);
        if (datei.isAChildOf (o) && o.getFullPathName().length() > innerster.getFullPathName().length())
            innerster = o;
    }
    // If no library folder holds the file, innerster is still empty, relativUnter returns an empty
    // text and the full path is used.
    if (const auto rel = relativUnter (datei, innerster); rel.isNotEmpty())
        return "lib:" + innerster.getFileName() + "/" + rel;
    return "user:" + datei.getFullPathName().replaceCharacter ('\\', '/');
}

Fundstelle sampleVerweisAufloesen (const juce::String& ref, const juce::String& absPfad, const juce::File& werkOrdner,
                                   const juce::StringArray& bibOrdner, const juce::StringArray& namensKandidaten)
{
    // `name` and `erwartet` are worked out before the disk is searched, so the caller can tell the
    // user what is missing even when nothing is found.
    Fundstelle f;
    juce::StringArray primaer, sekundaer;
    if (ref.startsWith ("factory:"))
    {
        const auto rel = ref.substring (8);
        f.name = letzterTeil (rel);
        if (werkOrdner != juce::File())
        {
            // A refused relative part is only reported in `erwartet`; it never becomes a candidate
            // to open.
            if (relativSicher (rel))
                primaer.add (werkOrdner.getChildFile (rel).getFullPathName());
            else
                f.erwartet = werkOrdner.getFullPathName() + "/" + rel;
        }
    }
    else if (ref.startsWith ("lib:"))
    {
        const auto rest = ref.substring (4);
        const auto ordnerName = rest.upToFirstOccurrenceOf ("/", false, false);
        const auto rel = rest.fromFirstOccurrenceOf ("/", false, false);
        f.name = letzterTeil (rest);
        bool ordnerDa = false;
        // Folders of the stored name give primary candidates, all others secondary ones, which
        // catches a renamed folder. For "lib:Drums/k/a.wav", "/x/Drums" gives the primary
        // "/x/Drums/k/a.wav" and "/y/Neu" the secondary "/y/Neu/k/a.wav".
        for (const auto& pfad : bibOrdner)
        {
            if (! bib::istAbsoluterPfad (pfad))
                continue;
            const juce::File o (pfad);
            const bool gleich = o.getFileName() == ordnerName;
            // Tracked apart from primaer, which also stays empty when the folder is there but the
            // relative part is refused.
            ordnerDa = ordnerDa || gleich;
            if (relativSicher (rel))
                (gleich ? primaer : sekundaer).add (o.getChildFile (rel).getFullPathName());
        }
        if (! ordnerDa)
            f.erwartet = "library folder \"" + ordnerName + "\" (not in the library on this computer)";
        else if (! relativSicher (rel))
            f.erwartet = "library folder \"" + ordnerName + "\": " + rel;
    }
    else if (ref.startsWith ("user:"))
    {
        const auto pfad = ref.substring (5);
        if (bib::istAbsoluterPfad (pfad))
            primaer.add (pfad);
        else
            f.erwartet = pfad;
    }
    else if (bib::istAbsoluterPfad (ref))
        primaer.add (ref);

    // Says only that the path is absolute on this system; whether a file is there is tested
    // further down.
    const bool absBrauchbar = bib::istAbsoluterPfad (absPfad);
    if (f.name.isEmpty())
    {
        if (! primaer.isEmpty())
            f.name = juce::File (primaer[0]).getFileName();
        else if (absBrauchbar)
            f.name = juce::File (absPfad).getFileName();
    }
    // A text set by a branch above takes precedence, then the first primary candidate, then the
    // stored absolute path.
    if (f.erwartet.isEmpty() && ! primaer.isEmpty())
        f.erwartet = primaer[0];
    if (f.erwartet.isEmpty())
        f.erwartet = absPfad;

    // The first usable primary candidate wins and sets neither of the two "per" flags, so the
    // caller can tell a regular find from a fallback.
    for (const auto& p : primaer)
        if (const auto d = brauchbar (p); d != juce::File())
        {
            f.datei = d;
            f.gefunden = true;
            return f;
        }
    if (const auto d = absBrauchbar ? brauchbar (absPfad) : juce::File(); d != juce::File())
    {
        f.datei = d;
        f.gefunden = f.perAbsolutemPfad = true;
        return f;
    }
    // Paths are collected as found on disk and without repeats, so one file offered twice still
    // counts as a single match.
    const auto vorhandene = [] (const juce::StringArray& liste) {
        juce::StringArray da;
        for (const auto& p : liste)
            if (const auto d = brauchbar (p); d != juce::File())
                da.addIfNotAlreadyThere (d.getFullPathName());
        return da;
    };
    // Candidates known only by name are considered only if no other library folder has the file at
    // the same relative path.
    auto wahl = vorhandene (sekundaer);
    if (wahl.isEmpty())
        wahl = vorhandene (namensKandidaten);
    // Two or more different files would make the choice a guess, so the reference then stays
    // unfound.
    if (wahl.size() == 1)
    {
        f.datei = juce::File (wahl[0]);
        f.gefunden = f.perDateiname = true;
    }
    return f;
}

juce::File dateiSuchen (const juce::File& ordner, const juce::String& dateiName)
{
    // Only a bare file name is accepted; a separator in it could lead out of the folder being
    // searched.
    if (dateiName.isEmpty() || dateiName.containsAnyOf ("/\\") || ! bib::hatAudioEndung (dateiName)
        || ! ordner.isDirectory())
        return {};
    // A stored name may have lost characters: names compare as a file can hold them.
    const auto gesucht = text::speicherbar (dateiName);
    // Name order, a folder's own files before its subfolders: the same folder gives the same file
    // on every system. A folder reached twice through links is searched once, so a link cycle ends.
    std::set<std::filesystem::path> gesehen;
    std::vector<juce::File> stapel { ordner };
    const auto nachNamen = [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); };
    while (! stapel.empty())
    {
        const auto hier = stapel.back();
        stapel.pop_back();
        std::error_code fehler;
        // The canonical path resolves links, so a folder has one identity however it is reached.
        // Errors arrive in `fehler` instead of as an exception, and such a folder is skipped.
        const auto echt = std::filesystem::canonical (std::filesystem::path (hier.getFullPathName().toStdString()), fehler);
        if (fehler || ! gesehen.insert (echt).second)
            continue;

        auto dateien = hier.findChildFiles (juce::File::findFiles, false, "*");
        std::sort (dateien.begin(), dateien.end(), nachNamen);
        for (const auto& d : dateien)
            if (text::speicherbar (d.getFileName()) == gesucht)
                return d;

        auto unter = hier.findChildFiles (juce::File::findDirectories, false, "*");
        // Reversed onto the stack, so the first name is searched first.
        std::sort (unter.begin(), unter.end(), [&] (const juce::File& a, const juce::File& b) { return nachNamen (b, a); });
        // The last one pushed is taken next, so with subfolders A and B everything below A is
        // searched before B.
        for (const auto& u : unter)
            stapel.push_back (u);
    }
    return {};
}
} // namespace kvo::preset

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/DatenOrdner.h"

#include "content/EbenenAudio.h"

namespace kvo::preset
{
namespace
{
// A path read from outside is used only when it is absolute here; a Windows path is refused
// before a juce::File is built from it.
juce::File alsAbsoluterOrdner (const juce::String& pfad)
{
    // An empty juce::File means "no folder" throughout these functions; callers compare with
    // juce::File() before using a result.
    if (pfad.isEmpty() || ! juce::File::isAbsolutePath (pfad))
        return {};
    return juce::File (pfad);
}

// A child of a missing base folder stays missing (an empty path would otherwise put it at "/").
juce::File kind (const juce::File& basis, const char* name)
{
    return basis == juce::File() ? juce::File() : basis.getChildFile (name);
}

juce::File sonderOrdner (juce::File::SpecialLocationType art)
{
    return alsAbsoluterOrdner (juce::File::getSpecialLocation (art).getFullPathName());
}

juce::String entferneAnfuehrung (juce::String s)
{
    s = s.trim();
    // Removes one matching pair only: "/a b" in quotes becomes /a b, while mixed quotes or a lone
    // quote character stay.
    if (s.length() >= 2 && ((s.startsWithChar ('"') && s.endsWithChar ('"'))
                            || (s.startsWithChar ('\'') && s.endsWithChar ('\''))))
        s = s.substring (1, s.length() - 1);
    return s;
}

// Reads a quoted .reg string starting after its opening quote; \\ and \" are escapes.
bool leseRegString (juce::String::CharPointerType p, juce::String& aus)
{
    // The text is collected aside, so aus stays untouched when the closing quote is missing.
    // Whatever follows that quote is ignored.
    juce::String text;
    for (;;)
    {
        const auto c = p.getAndAdvance();
        if (c == 0)
            return false;
        if (c == '"')
            break;
        if (c == '\\')
        {
            // The character after a backslash is taken literally, so D:\\Audio in the file reads
            // as D:\Audio; a backslash at the very end makes the string invalid.
            const auto n = p.getAndAdvance();
            if (n == 0)
                return false;
            text += juce::String::charToString (n);
            continue;
        }
        text += juce::String::charToString (c);
    }
    aus = text;
    return true;
}
} // namespace

juce::File ersatzWurzel()
{
    return alsAbsoluterOrdner (juce::SystemStats::getEnvironmentVariable (ersatzWurzelVariable, {}));
}

juce::String sperrName (const char* name)
{
    // Without an override root the name stays as it is. With one, a hash of the root's path is
    // appended, so runs under different roots get different names and runs under the same root
    // share one.
    const auto w = ersatzWurzel();
    if (w == juce::File())
        return name;
    return juce::String (name) + "-" + juce::String::toHexString (w.getFullPathName().hashCode64());
}

juce::File gemeinsamerOrdner()
{
    return kind (kind (sonderOrdner (juce::File::commonApplicationDataDirectory), "Plover Audio"), "VORNA");
}

juce::String registryWertAusText (const juce::String& regText, const juce::String& wertName)
{
    // Goes through all lines regardless of section headers, and the last line that assigns the
    // name wins. The quotes are part of the compared text, so looking for Inhalt does not match a
    // value called Inhalt2.
    juce::StringArray zeilen;
    zeilen.addLines (regText);
    const auto kopf = "\"" + wertName + "\"";
    juce::String ergebnis;
    for (auto zeile : zeilen)
    {
        zeile = zeile.trim();
        if (! zeile.startsWithIgnoreCase (kopf))
            continue;
        auto rest = zeile.substring (kopf.length()).trimStart();
        if (! rest.startsWithChar ('='))
            continue;
        rest = rest.substring (1).trimStart();
        // Cleared for each assignment, so a later one that cannot be read yields an empty result
        // rather than the older value.
        ergebnis = {};
        if (rest.startsWithChar ('"'))
        {
            juce::String text;
            if (leseRegString (rest.getCharPointer() + 1, text))
                ergebnis = text;
        }
        else if (rest.startsWithIgnoreCase ("dword:"))
        {
            const auto ziffern = rest.substring (6).trim();
            // Needs exactly eight hex digits and returns the value as unsigned decimal text:
            // dword:00000010 gives "16".
            if (ziffern.length() == 8 && ziffern.containsOnly ("0123456789abcdefABCDEF"))
                ergebnis = juce::String ((juce::uint32) ziffern.getHexValue64());
        }
    }
    return ergebnis;
}

const juce::String& registryInhalt()
{
    // Read once per process: a later change of the environment variable or the file has no effect
    // until a restart.
    static const juce::String wert = [] {
        auto datei = alsAbsoluterOrdner (juce::SystemStats::getEnvironmentVariable (registryDateiVariable, {}));
        if (datei == juce::File())
            datei = kind (gemeinsamerOrdner(), "VORNA.reg");
        // Files above 1 MiB (1048576 bytes) are not loaded; like a missing file they give an empty
        // text.
        if (datei == juce::File() || ! datei.existsAsFile() || datei.getSize() > 1 << 20)
            return juce::String();
        return registryWertAusText (datei.loadFileAsString(), "Inhalt");
    }();
    return wert;
}

juce::File werkOrdnerAusRegistry (const juce::String& text, const juce::File& fallback)
{
    const auto pfad = entferneAnfuehrung (text);
    const auto ordner = alsAbsoluterOrdner (pfad);
    if (ordner != juce::File())
    {
        // The registered folder counts only if it really contains a Werk directory. The fallback
        // below is returned without such a check, so the result may not exist yet, or be empty if
        // the fallback is.
        const auto werk = ordner.getChildFile ("Werk");
        if (werk.isDirectory())
            return werk;
    }
    return kind (fallback, "Werk");
}

DatenOrdner::DatenOrdner()
{
    if (const auto ersatz = ersatzWurzel(); ersatz != juce::File())
    {
        wurzel = ersatz;
        einstellungen = ersatz.getChildFile ("Einstellungen");
    }
    else
    {
        wurzel = kind (sonderOrdner (juce::File::userDocumentsDirectory), "VORNA");
        einstellungen = kind (kind (sonderOrdner (juce::File::userApplicationDataDirectory), "Plover Audio"), "VORNA");
    }
    presets = kind (wurzel, "Presets");
    // Under an override root the factory content lives there too: tests and development runs
    // never write into the machine's shared folder.
    const auto ersatz = ersatzWurzel();
    werk = werkOrdnerAusRegistry (registryInhalt(), ersatz != juce::File() ? ersatz : gemeinsamerOrdner());
}

// Builds the paths anew on each call, so a changed override root takes effect with the next call;
// only the registry text is kept.
DatenOrdner datenOrdner() { return {}; }
juce::File wurzelOrdner() { return datenOrdner().wurzel; }
juce::File ebenenFavoritenDatei() { return kind (datenOrdner().einstellungen, "Ebenen-Favoriten.xml"); }
juce::File bibliothekDatei() { return kind (datenOrdner().einstellungen, "Bibliothek.xml"); }
juce::File werkOneShotOrdner() { return kind (datenOrdner().werk, "One-Shots"); }
juce::File werkPresetOrdner() { return kind (datenOrdner().werk, "Presets"); }
juce::File expansionPresetOrdner() { return kind (kind (datenOrdner().werk, "Expansion"), "Presets"); }
juce::File hoerSessionOrdner() { return kind (datenOrdner().wurzel, "HOER-SESSION"); }

PresetOrdner presetOrdner()
{
    // All three folders come from one DatenOrdner, so they belong to the same root.
    const DatenOrdner d;
    return { d.presets, kind (d.werk, "Presets"), kind (kind (d.werk, "Expansion"), "Presets") };
}

juce::File ordnerAnlegen (const juce::File& ordner)
{
    // Hands the folder back even when creating it failed, so a caller that depends on it must
    // check.
    if (ordner != juce::File() && ! ordner.isDirectory())
        ordner.createDirectory();
    return ordner;
}

bool PresetOrdner::istExpansion (const juce::File& datei) const
{
    // An empty expansion folder matches nothing. The folder itself does not count, only what lies
    // below it.
    return expansion != juce::File() && datei.isAChildOf (expansion);
}

bool PresetOrdner::istWerk (const juce::File& datei) const
{
    // The expansion presets lie in Expansion/Presets, beside the factory Presets folder and not
    // inside it, so they need their own test.
    return (werk != juce::File() && datei.isAChildOf (werk)) || istExpansion (datei);
}

bool PresetOrdner::umbenennen (const juce::File& alt, const juce::File& neu, juce::String& fehler, bool werkErlaubt,
                               const UmbenennStoerung& stoerung) const
{
    // fehler is written only on refusal; after a success it keeps its earlier content.
    const auto ablehnen = [&fehler] (const juce::String& text) {
        fehler = text;
        return false;
    };
    // The optional hook lets a caller make a step count as failed: 6 is the move of the audio
    // folder, 7 the move of the preset file.
    const auto gestoert = [&stoerung] (int schritt) { return stoerung != nullptr && stoerung (schritt); };

    const bool altWerk = istWerk (alt), neuWerk = istWerk (neu);
    // A factory preset may move only with werkErlaubt and only to another factory path. The next
    // check refuses the way from user to factory even with werkErlaubt.
    if (altWerk && (! werkErlaubt || ! neuWerk))
        return ablehnen ("Factory presets cannot be renamed.");
    if (! altWerk && neuWerk)
        return ablehnen ("Presets cannot be moved into the factory folder.");
    if (altWerk && istExpansion (alt) != istExpansion (neu))
        return ablehnen ("Factory presets stay in their pack.");
    if (alt == juce::File() || ! alt.existsAsFile())
        return ablehnen ("Preset not found.");
    if (neu.exists())
        return ablehnen ("\"" + neu.getFileNameWithoutExtension() + "\" already exists.");
    if (neu == juce::File())
        return ablehnen ("Preset could not be renamed.");

    // Comes after all checks, so a refused rename leaves no new folder behind. If creating it
    // fails, the moves below report the error.
    ordnerAnlegen (neu.getParentDirectory());
    const auto altAudio = vornaAudioOrdner (alt), neuAudio = vornaAudioOrdner (neu);
    // Noted before the move, because afterwards the old folder is gone and the way back below
    // still has to know that there was one.
    const bool mitAudio = altAudio.isDirectory();
    // Whatever already lies at the new audio path stays: moving onto it would delete it, and the
    // preset would meet audio that is not its own.
    if (mitAudio && (neuAudio.exists() || gestoert (6) || ! altAudio.moveFileTo (neuAudio)))
        return ablehnen ("Audio folder could not be moved.");

    // The preset file moves last, so until then it still lies at its old path and only the audio
    // folder has to be put back.
    if (gestoert (7) || ! alt.moveFileTo (neu))
    {
        // Brings the audio back to the path that belongs to the old file name, where the unmoved
        // preset expects it.
        if (mitAudio && neuAudio.isDirectory())
            neuAudio.moveFileTo (altAudio);
        return ablehnen ("Preset could not be renamed.");
    }
    return true;
}

juce::String PresetOrdner::relativerPfad (const juce::File& datei) const
{
    // Expansion files count as factory here but do not lie below werk as presetOrdner() sets it,
    // so they yield an empty text.
    return relativerOrdner (istWerk (datei) ? werk : nutzer, datei);
}

juce::String relativerOrdner (const juce::File& basis, const juce::File& datei)
{
    const auto eltern = datei.getParentDirectory();
    // A file directly in the base folder gives an empty text, the same as one outside it. With
    // base /p, the file /p/Bass/Deep/x gives "Bass/Deep".
    if (basis == juce::File() || ! eltern.isAChildOf (basis))
        return {};
    // Forward slashes keep the text the same on every platform.
    return eltern.getRelativePathFrom (basis).replaceCharacter (juce::File::getSeparatorChar(), '/');
}

bool inPapierkorb (const juce::File& datei)
{
    // The aim is that the file is gone, so a missing one counts as success.
    if (! datei.exists())
        return true;
#if JUCE_LINUX
    const auto heim = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (heim == juce::File())
        return false;
    // JUCE moves files to ~/.Trash or else to ~/.local/share/Trash/files, and fails when neither
    // exists. A fresh account may have neither, so the second is created here.
    if (! heim.getChildFile (".Trash").isDirectory())
    {
        const auto korb = heim.getChildFile (".local/share/Trash");
        korb.getChildFile ("files").createDirectory();
        korb.getChildFile ("info").createDirectory();
    }
#endif
    // Success also requires that the file has really left its old place.
    return datei.moveToTrash() && ! datei.exists();
}
} // namespace kvo::preset

juce::File webView2DatenOrdner()
{
    const auto e = kvo::preset::datenOrdner().einstellungen;
    // Without a settings folder the result stays empty instead of becoming a path relative to
    // nothing.
    return e == juce::File() ? juce::File() : e.getChildFile ("WebView2");
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Oberflaeche.h"

#include "content/BaumWerte.h"
#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "content/SpeicherText.h"
#include "content/Zwischendatei.h"

#include <limits>
#include <memory>
#include <mutex>

namespace kvo::web
{
namespace
{
// Remembers a few interface values in an XML file and, beside it, a marker that the introduction
// was shown. Readers parse the file afresh on each call and fall back to 0, no folder or the Music
// folder. Writers go through oberflaechenAttributSetzen, which reads the document, sets one
// attribute and replaces the file by way of a temporary one. Settings and marker both rely on
// textGanzSchreiben to notice an incomplete write, and einfuehrungErstmals does its check and its
// write under two locks.
juce::File einstellungsOrdner() { return kvo::preset::datenOrdner().einstellungen; }

juce::String attributLesen (const char* name)
{
    const auto xml = oberflaecheLesen();
    return xml != nullptr ? xml->getStringAttribute (name) : juce::String();
}

// Only an absolute path counts: a relative one would land wherever the host was started.
juce::File ordnerAus (const juce::String& pfad)
{
    if (! juce::File::isAbsolutePath (pfad))
        return {};
    const auto ordner = kvo::text::gespeichertenPfadFinden (pfad);
    // A folder that was stored but has since been removed counts as none, so callers get an
    // existing folder or an empty File.
    return ordner.isDirectory() ? ordner : juce::File();
}
} // namespace

int ganzzahlVomAnfang (const juce::String& text)
{
    // Clamped while still 64 bits wide: 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number in the cast.
    return (int) juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                             kvo::baum::ganzzahlBegrenzt (text));
}

// The framework's stream drops a short write without a word (a full disk truncates the file and
// reports success), so the written length is checked against the text.
bool textGanzSchreiben (const juce::File& ziel, const juce::String& text)
{
    // Bytes, not characters: an umlaut counts 2, just as it does in the file size compared at the
    // end.
    const auto bytes = text.getNumBytesAsUTF8();
    {
        juce::FileOutputStream aus (ziel);
        // The stream opens an existing file at its end, so it has to go back to 0 and truncate, or
        // the new text would follow the old.
        if (! aus.openedOk() || ! aus.setPosition (0) || ! aus.truncate().wasOk())
            return false;
        if (! aus.write (text.toRawUTF8(), bytes))
            return false;
        // Writes are buffered, so some failures show in the status only after the flush. The block
        // then closes the stream before the size is taken.
        aus.flush();
        if (aus.getStatus().failed())
            return false;
    }
    return ziel.getSize() == (juce::int64) bytes;
}

juce::File oberflaechenDatei() { return einstellungsOrdner().getChildFile ("VornaOberflaeche.xml"); }
juce::File einfuehrungsMarke() { return einstellungsOrdner().getChildFile ("Einfuehrung-gezeigt.txt"); }

int fensterBreiteLesen() { return ganzzahlVomAnfang (attributLesen ("fensterBreite")); }

juce::File exportOrdnerLesen() { return ordnerAus (attributLesen ("exportOrdner")); }

juce::File importDialogOrdnerLesen()
{
    if (auto ordner = ordnerAus (attributLesen ("importDialogOrdner")); ordner != juce::File())
        return ordner;
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

std::unique_ptr<juce::XmlElement> oberflaecheLesen()
{
    return kvo::bib::xmlSicherLesen (oberflaechenDatei(), oberflaecheHoechstGroesse, oberflaecheHoechstTiefe);
}

bool oberflaecheSchreiben (const juce::XmlElement& wurzel)
{
    const auto datei = oberflaechenDatei();
    kvo::preset::ordnerAnlegen (datei.getParentDirectory());
    // A copy, because speicherbarMachen changes the document and the caller's is const.
    auto speicherbar = wurzel;
    kvo::text::speicherbarMachen (speicherbar);
    // Through a temporary file in the same folder: the old file stays whole when writing fails.
    kvo::datei::Zwischendatei zwischen (datei);
    return textGanzSchreiben (zwischen.datei(), speicherbar.toString()) && zwischen.zielErsetzen();
}

bool oberflaechenAttributSetzen (const juce::String& name, const juce::String& wert)
{
    auto element = oberflaecheLesen();
    // Null covers a missing file as well as one that is too large, too deep or does not parse.
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> ("VornaOberflaeche");
    element->setAttribute (name, wert);
    return oberflaecheSchreiben (*element);
}

void fensterBreiteSchreiben (int breite) { oberflaechenAttributSetzen ("fensterBreite", juce::String (breite)); }

void exportOrdnerSchreiben (const juce::File& ordner)
{
    oberflaechenAttributSetzen ("exportOrdner", ordner.getFullPathName());
}

void importDialogOrdnerSchreiben (const juce::File& ordner)
{
    oberflaechenAttributSetzen ("importDialogOrdner", ordner.getFullPathName());
}

juce::String einfuehrungsText (juce::Time zeit)
{
    return "VORNA! - Einfuehrung gezeigt " + zeit.toISO8601 (true) + "\r\n";
}

bool einfuehrungsMarkeSchreiben()
{
    const auto marke = einfuehrungsMarke();
    kvo::preset::ordnerAnlegen (marke.getParentDirectory());
    const auto anfang = "." + marke.getFileName() + ".";
    kvo::datei::resteEntfernen (marke.getParentDirectory(), [&anfang] (const juce::String& n) {
        // Matches only our own leftovers: prefix, at least one hex digit, then ".tmp" (the 4).
        // ".Einfuehrung-gezeigt.txt.1f.tmp" goes; the same name without "1f" stays.
        return n.startsWith (anfang) && n.endsWith (".tmp") && n.length() > anfang.length() + 4
               && n.substring (anfang.length(), n.length() - 4).containsOnly ("0123456789abcdef");
    });
    const auto zwischen = marke.getSiblingFile (anfang + juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
    // The marker gets its name only once its text is complete, so a broken write never counts as
    // shown. On failure the temporary file is removed below.
    if (textGanzSchreiben (zwischen, einfuehrungsText (juce::Time::getCurrentTime())) && zwischen.moveFileTo (marke))
        return true;
    zwischen.deleteFile();
    return false;
}

bool einfuehrungErstmals()
{
    // The system lock is per process; instances in this one meet here first.
    static std::mutex imProzess;
    const std::lock_guard<std::mutex> lk (imProzess);
    juce::InterProcessLock sperre (kvo::preset::sperrName ("VORNA-Einfuehrung"));
    if (! sperre.enter (3000))
        return false;
    // Check and creation happen under the same lock, so two instances cannot both find the marker
    // missing. If it cannot be written the answer is false, and a later call tries again.
    const bool neu = ! einfuehrungsMarke().existsAsFile() && einfuehrungsMarkeSchreiben();
    sperre.exit();
    return neu;
}
} // namespace kvo::web

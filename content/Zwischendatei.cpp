// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Zwischendatei.h"

#include <atomic>

namespace kvo::datei
{
namespace
{
// Keeps a save's temporary file beside its target and clears away what older saves left there.
// Constructing a Zwischendatei sweeps the target's folder by name and age, zielErsetzen moves the
// file over the target, and the destructor deletes it if it was never moved. Each age check adds
// this process-wide offset to the system clock.
std::atomic<juce::int64> uhrVorlauf { 0 };

bool nurHex (const juce::String& text, int hoechstens)
{
    return text.isNotEmpty() && text.length() <= hoechstens && text.containsOnly ("0123456789abcdef");
}

juce::int64 geaendert (const juce::File& f)
{
    // The creation time is the inode's change time here, which a rename moves on.
    return std::max (f.getLastModificationTime().toMilliseconds(), f.getCreationTime().toMilliseconds());
}

juce::int64 juengsteAenderung (const juce::File& eintrag)
{
    auto juengste = geaendert (eintrag);
    if (eintrag.isDirectory())
        for (const auto& e : juce::RangedDirectoryIterator (eintrag, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
            juengste = std::max (juengste, geaendert (e.getFile()));
    return juengste;
}
} // namespace

void resteUhrVorstellen (juce::int64 ms) { uhrVorlauf.store (ms); }

juce::String zwischenName (const juce::File& ziel)
{
    return ziel.getFileName() + ".tmp-" + juce::Uuid().toString().substring (0, 8);
}

// With the target "a.wav", "a.wav.tmp-0123abcd" matches: ".tmp-" is 5 characters, the hex part 8,
// hence 13. nurHex alone would let a shorter hex part through, so the length is compared as well.
bool istZwischenName (const juce::String& name, const juce::String& zielName, FruehererName frueher)
{
    if (name.startsWith (zielName + ".tmp-") && nurHex (name.substring (zielName.length() + 5), 8)
        && name.length() == zielName.length() + 13)
        return true;
    // A dot in first place starts a hidden name, not an extension. "a.wav" gives the stem "a_temp"
    // and the ending ".wav", so "a_temp1f.wav" matches through "1f", while "a_temp.wav" has no hex
    // digits and does not.
    const auto punkt = zielName.lastIndexOfChar ('.');
    const auto stamm = (punkt > 0 ? zielName.substring (0, punkt) : zielName) + "_temp";
    const auto endung = punkt > 0 ? zielName.substring (punkt) : juce::String();
    const bool versteckt = frueher == FruehererName::versteckt;
    if (versteckt != name.startsWithChar ('.'))
        return false;
    const auto ohnePunkt = versteckt ? name.substring (1) : name;
    return ohnePunkt.startsWith (stamm) && ohnePunkt.endsWith (endung)
           && nurHex (ohnePunkt.substring (stamm.length(), ohnePunkt.length() - endung.length()), 12);
}

bool restEntfernen (const juce::File& eintrag)
{
    const auto jetzt = juce::Time::currentTimeMillis() + uhrVorlauf.load();
    // A time stamp ahead of the clock gives a negative age, so such an entry stays.
    if (! eintrag.exists() || jetzt - juengsteAenderung (eintrag) < resteRuheMs)
        return false;
    // A deletion that fails gives false too, so resteEntfernen counts just what really went.
    return eintrag.isDirectory() ? eintrag.deleteRecursively() : eintrag.deleteFile();
}

int resteEntfernen (const juce::File& ordner, const std::function<bool (const juce::String& name)>& istRest)
{
    if (! ordner.isDirectory())
        return 0;
    int entfernt = 0;
    // Compared as text: a name may hold wildcard characters.
    for (const auto& e : ordner.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (istRest (e.getFileName()) && restEntfernen (e))
            ++entfernt;
    return entfernt;
}

Zwischendatei::Zwischendatei (const juce::File& z, FruehererName frueher)
    : ziel (z), zwischen (z.getSiblingFile (zwischenName (z)))
{
    const auto name = ziel.getFileName();
    resteEntfernen (ziel.getParentDirectory(), [&] (const juce::String& n) { return istZwischenName (n, name, frueher); });
}

Zwischendatei::~Zwischendatei() { zwischen.deleteFile(); }

bool Zwischendatei::zielErsetzen()
{
    // Each failed try is followed by a pause, so giving up blocks the calling thread for at least
    // half a second.
    for (int versuch = 0; versuch < 5; ++versuch)
    {
        if (zwischen.replaceFileIn (ziel))
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}
} // namespace kvo::datei

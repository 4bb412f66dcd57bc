// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/PresetDatei.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/BaumWerte.h"
#include "content/EbenenAudio.h"
#include "content/InhaltsSchluessel.h"
#include "content/OneShotBibliothek.h"
#include "content/SpeicherText.h"
#include "content/Zwischendatei.h"

#if JUCE_MODULE_AVAILABLE_juce_audio_processors
 #include <juce_audio_processors/juce_audio_processors.h>
#endif

#include <algorithm>
#include <cmath>
#include <locale>
#include <map>
#include <set>
#include <sstream>

namespace kvo::preset
{
namespace
{
// Written as the root tag and required by leseDatei, so a file with any other root is refused.
constexpr const char* wurzelName = "VornaPreset";
constexpr int schreibPuffer = 32768;

// Uuid::toString gives 32 hex digits without dashes and the first eight are kept. istRestName
// counts on exactly that length, so the two must change together.
juce::String achtHex() { return juce::Uuid().toString().substring (0, 8); }

// An empty std::function compares equal to nullptr, so a save without a disturbance passes every
// step. Callers ask this first in an || chain, which means a disturbed step skips its file
// operation altogether.
bool stoert (const SchreibStoerung& stoerung, int schritt) { return stoerung != nullptr && stoerung (schritt); }

// Default stream formatting: six significant digits, a point whatever the locale.
juce::String sechsStellen (float wert)
{
    // 0.123456789 becomes "0.123457", 440 stays "440" and 1234567 becomes "1.23457e+06". With the
    // user's locale a decimal comma could get into the file.
    std::ostringstream aus;
    aus.imbue (std::locale::classic());
    aus << wert;
    return aus.str();
}

// A folder name of a save that did not finish: A's name + ".neu-" or ".alt-" + 8 characters.
bool istRestName (const juce::String& name, const juce::File& audioOrdner, const char* art)
{
    // For a folder "X" and ".neu-", "X.neu-1a2b3c4d" matches, while "X2.neu-1a2b3c4d" belongs to
    // another preset and does not. Only the count of the last eight characters is checked, not
    // that they are hex digits.
    const auto praefix = audioOrdner.getFileName() + art;
    return name.startsWith (praefix) && name.length() == praefix.length() + 8;
}

// Looks only at direct siblings of the audio folder and returns them in the order the file system
// gives. A caller that needs the newest one has to compare times itself.
juce::Array<juce::File> reste (const juce::File& audioOrdner, const char* art)
{
    juce::Array<juce::File> gefunden;
    // Compared as text: a preset's name may hold wildcard characters.
    for (const auto& o : audioOrdner.getParentDirectory().findChildFiles (juce::File::findDirectories, false, "*"))
        if (istRestName (o.getFileName(), audioOrdner, art))
            gefunden.add (o);
    return gefunden;
}

// The temporary XML of a preset's save: "<name>.vorna.tmp-" + 8 hex characters.
bool istPresetZwischenName (const juce::String& name)
{
    // ".vorna" has six characters, so stelle + 6 ends the target's name just before ".tmp-": in
    // "Pad.vorna.tmp-1a2b3c4d" the match is at 3 and the first 9 characters are "Pad.vorna". A
    // match at 0 would mean a preset without a name, and -1 means no match; both are refused.
    const auto stelle = name.lastIndexOf (".vorna.tmp-");
    return stelle > 0 && datei::istZwischenName (name, name.substring (0, stelle + 6), datei::FruehererName::sichtbar);
}

// A free name in this save: the same name with other audio would overwrite a file written
// moments before.
juce::String freierName (const juce::String& name, std::uint32_t pruefwert, std::map<juce::String, std::uint32_t>& vergeben)
{
    // `vergeben` remembers the checksum behind each name given out. The same name with the same
    // checksum is returned again, since rewriting that file changes nothing. With different audio
    // "a.flac" is followed by "a_2.flac", then "a_3.flac".
    auto kandidat = name;
    for (int n = 2;; ++n)
    {
        const auto it = vergeben.find (kandidat);
        if (it == vergeben.end() || it->second == pruefwert)
            break;
        // Built from `name`, not from the last candidate, so the numbers do not pile up into
        // "a_2_3".
        kandidat = name.upToLastOccurrenceOf (".", false, false) + "_" + juce::String (n) + "."
                   + name.fromLastOccurrenceOf (".", false, false);
    }
    vergeben[kandidat] = pruefwert;
    return kandidat;
}
} // namespace

std::unique_ptr<juce::XmlElement> presetXmlLesen (const juce::File& datei)
{
    return bib::xmlSicherLesen (datei, hoechstePresetGroesse, hoechstePresetTiefe);
}

// Searching the user's folder also has a side effect, as leftover temporary XML is handed over for
// removal. `werk` both prevents that and marks the entries. `expansion` is left false here and set
// by presetDateienListen.
void presetDateienSuchen (const juce::File& ordner, bool werk, std::vector<PresetDatei>& liste)
{
    // The temporary name is tested first; it ends in its random part, so the ".vorna" test below
    // would just pass it over and the leftover would stay.
    bib::ordnerDurchgehen (ordner, [&] (const juce::File& datei) {
        // The XML of a killed save, in the user's own folders; the factory's are read-only.
        if (! werk && istPresetZwischenName (datei.getFileName()))
            datei::restEntfernen (datei);
        else if (datei.getFileName().endsWith (".vorna"))
            liste.push_back ({ datei.getFullPathName(), datei.getFileNameWithoutExtension(),
                               relativerOrdner (ordner, datei), werk, false });
        return true;
    });
}

std::vector<PresetDatei> presetDateienListen (const PresetOrdner& ordner)
{
    std::vector<PresetDatei> liste;
    presetDateienSuchen (ordner.nutzer, false, liste);
    presetDateienSuchen (ordner.werk, true, liste);
    // The searches only append, so everything from this index on came from the expansion folder.
    // With 3 user and 5 factory presets it is 8. An index stays valid when push_back moves the
    // vector's storage, an iterator would not.
    const auto expansionAb = liste.size();
    presetDateienSuchen (ordner.expansion, true, liste);
    for (auto i = expansionAb; i < liste.size(); ++i)
        liste[i].expansion = true;

    // Folders that differ only in case compare equal here and fall through to the names, so the
    // order stays a strict weak one.
    std::stable_sort (liste.begin(), liste.end(), [] (const PresetDatei& a, const PresetDatei& b) {
        // Expansion entries carry werk = true as well, so they are sorted in among the factory's
        // and not after them. If folder and name are equal too, the stable sort keeps the factory
        // entry first because it was appended first.
        if (a.werk != b.werk)
            return ! a.werk;
        if (const int c = a.ordner.compareNatural (b.ordner, false); c != 0)
            return c < 0;
        return a.name.compareNatural (b.name, false) < 0;
    });
    return liste;
}

juce::String legalerPresetStamm (const juce::String& wunsch)
{
    // Control characters are no part of a file name on Windows; they go with the illegal ones.
    static const juce::String steuerzeichen = [] {
        // Characters 1 to 31 and 127. 0 is left out because it would end the string. The static is
        // filled once, at the first call.
        juce::String s;
        for (juce::juce_wchar c = 1; c < 32; ++c)
            s += juce::String::charToString (c);
        return s + juce::String::charToString (127);
    }();
    // The order matters: the cut comes after the removals, so the 16 places count only characters
    // that stay. The last trim is needed because the cut can end on a space: "ABCDEFGHIJKLMNO PAD"
    // is cut to 15 letters and a space, and becomes the 15 letters.
    return juce::File::createLegalFileName (wunsch.trim().toUpperCase())
        .removeCharacters (steuerzeichen)
        .substring (0, presetNamenLaenge)
        .trimEnd();
}

juce::File neuerPresetName (const juce::File& ordner, const juce::String& wunsch, const juce::File& ignorieren)
{
    // A wish made only of blanks or illegal characters leaves an empty stem, which would give a
    // file called just ".vorna".
    auto basis = legalerPresetStamm (wunsch);
    if (basis.isEmpty())
        basis = "KOBBEL";

    // "./" keeps a name that starts with "~" from being read as a home folder.
    const auto kandidatFuer = [&ordner] (const juce::String& stamm) { return ordner.getChildFile ("./" + stamm + ".vorna"); };
    auto kandidat = kandidatFuer (basis);
    // exists() also counts a folder of that name as taken. The path comparison ignores case
    // because the stem is upper case: a preset "pad.vorna" renamed to "PAD" must not be pushed to
    // "PAD(2)" by its own file. An empty `ignorieren` matches no candidate.
    for (int n = 2; kandidat.exists() && ! kandidat.getFullPathName().equalsIgnoreCase (ignorieren.getFullPathName()); ++n)
    {
        // The stem gives way to the number so that the whole stays within 16: "(2)" leaves 13
        // characters, "(10)" leaves 12. "ABCDEFGHIJKLMNOP" becomes "ABCDEFGHIJKLM(2)". Each round
        // cuts `basis` afresh, so earlier numbers are not carried along.
        const auto zusatz = "(" + juce::String (n) + ")";
        kandidat = kandidatFuer (basis.substring (0, presetNamenLaenge - zusatz.length()).trimEnd() + zusatz);
    }
    return kandidat;
}

bool audioOrdnerRetten (const juce::File& presetDatei)
{
    const auto a = vornaAudioOrdner (presetDatei);
    // A folder in place wins over any ".alt-" folder, which is then not touched.
    if (a.isDirectory())
        return true;
    // Something that is not a folder holds the name, so nothing can be moved there.
    if (a.exists())
        return false;
    // The empty File stands for "none found yet". Only a strictly newer folder replaces the
    // choice, so with equal times the first one stays.
    juce::File neueste;
    for (const auto& alt : reste (a, ".alt-"))
        if (neueste == juce::File() || alt.getLastModificationTime() > neueste.getLastModificationTime())
            neueste = alt;
    // False when there was no leftover or the move failed. Both callers in this file ignore the
    // result: a new preset simply has no audio yet, and leseDatei looks into the ".alt-" folders
    // itself.
    return neueste != juce::File() && neueste.moveFileTo (a);
}

// Builds the new state beside the old one, the audio in a ".neu-" folder and the XML under a
// temporary name, then swaps it in by three renames: old audio aside, new audio in place, XML over
// the target. A failure before the swap removes the new parts; one during it also moves the old
// audio back. A process killed between the renames undoes nothing, which is what audioOrdnerRetten
// and the ".alt-" search in leseDatei are for.
void schreibeDatei (SpeicherBericht& bericht, const juce::File& ziel, const PresetInhalt& inhalt,
                    const std::vector<ParameterWert>& parameterWerte, const juce::ValueTree& spuren,
                    const juce::String& pluginVersion, bool ueberschreiben, const SchreibStoerung& stoerung)
{
    // `ok` stays false until the last line, so no early return can report success.
    bericht = {};
    const auto scheitern = [&bericht] (const juce::String& text) {
        bericht.ok = false;
        bericht.fehler = text;
    };

    // 1
    if (ziel.existsAsFile() && ! ueberschreiben)
        return scheitern ("File exists: " + ziel.getFullPathName());
    // 2
    const auto eltern = ziel.getParentDirectory();
    // createDirectory also succeeds for a folder that already exists, and creates missing parents.
    if (stoert (stoerung, 2) || ! eltern.createDirectory())
        return scheitern ("Cannot create folder " + eltern.getFullPathName());
    // Puts back the audio an interrupted save left aside, so that step 9 finds it as the old audio
    // and a failure of this save can return to it.
    audioOrdnerRetten (ziel);

    // 3
    const auto a = vornaAudioOrdner (ziel);
    // A sibling of the final folder, so that placing it in step 10 is a rename within one parent
    // folder and not a copy.
    const auto n = a.getSiblingFile (a.getFileName() + ".neu-" + achtHex());

    // 4
    juce::XmlElement wurzel (wurzelName);
    // Must be above 0, because leseDatei refuses a file whose format is missing or 0.
    wurzel.setAttribute ("fileFormat", dateiFormat);
    wurzel.setAttribute ("schemaVersion", schemaVersionNummer);
    wurzel.setAttribute ("pluginVersion", pluginVersion);
    const auto& m = inhalt.meta;
    auto* meta = wurzel.createNewChildElement ("Meta");
    meta->setAttribute ("name", m.name.isNotEmpty() ? m.name : ziel.getFileNameWithoutExtension());
    meta->setAttribute ("author", m.author);
    meta->setAttribute ("category", m.category);
    meta->setAttribute ("description", m.description);
    // Date and uuid are made up only when empty. A caller that passes on the loaded Meta keeps
    // both over repeated saves.
    meta->setAttribute ("created", m.created.isNotEmpty() ? m.created : juce::Time::getCurrentTime().formatted ("%Y-%m-%d"));
    meta->setAttribute ("uuid", m.uuid.isNotEmpty() ? m.uuid : juce::Uuid().toDashedString());
    if (m.motor.isNotEmpty())
        meta->setAttribute ("motor", m.motor);
    meta->setAttribute ("typ", m.typ.isNotEmpty() ? m.typ : juce::String ("RANDOM"));
    // With -1 none of the four attributes is written, and leseMeta then leaves the defaults, which
    // again say that no creature is recorded.
    if (m.kobbelArt >= 0)
    {
        meta->setAttribute ("kobbelArt", m.kobbelArt);
        meta->setAttribute ("kobbelVariante", m.kobbelVariante);
        meta->setAttribute ("kobbelStufe", m.kobbelStufe);
        meta->setAttribute ("kobbelSelten", m.kobbelSelten ? 1 : 0);
    }

    // 5
    auto* samples = wurzel.createNewChildElement ("Samples");
    for (const auto& s : inhalt.samples)
    {
        auto* e = samples->createNewChildElement ("Sample");
        e->setAttribute ("slot", s.slot);
        e->setAttribute ("ref", s.ref);
        e->setAttribute ("abs", s.abs);
        e->setAttribute ("name", s.name);
        ++bericht.verweise;
        // These references are still written like the others; they are only counted and named for
        // the report.
        if (s.ref.startsWith ("user:"))
        {
            ++bericht.ausserhalb;
            bericht.ausserhalbNamen.add (s.name);
        }
    }

    // 6
    auto* ebenen = wurzel.createNewChildElement ("Ebenen");
    // nAngelegt tells the later steps whether there is a new folder to place or remove. A preset
    // without usable layers makes none; step 9 still sets the old folder aside, so after the save
    // the preset has no audio folder.
    bool nAngelegt = false, gewaehltGeschrieben = false;
    int favoriten = 0;
    std::map<juce::String, std::uint32_t> vergeben;
    for (const auto& ebene : inhalt.ebenen)
    {
        // A layer without audio is left out and does not fail the save. frames() gives 0 for a
        // null pointer, so the second test is reached only with a buffer.
        if (frames (ebene.audio) < 1 || ebene.audio->getNumChannels() < 1)
            continue;
        const auto& audio = *ebene.audio;
        const bool gewaehlt = ebene.role == "gewaehlt";
        // Only the first selected layer that gets written counts. The flag is set after the write,
        // so an empty one skipped above does not take the place.
        if (gewaehlt && gewaehltGeschrieben)
            continue;
        // Created with the first layer that has audio, so a preset without any leaves no empty
        // folder behind.
        if (! nAngelegt)
        {
            n.deleteRecursively();
            if (! n.createDirectory())
                return scheitern ("Cannot create " + n.getFullPathName());
            nAngelegt = true;
        }
        // Every role other than the three special ones is numbered as a favourite. The number
        // passed on is the count so far plus one: the first favourite gets 1, the second 2, the
        // others 0.
        const bool favorit = ! gewaehlt && ebene.role != "spur" && ebene.role != "chaos";
        const auto pruefwert = audioPruefwert (audio);
        // The checksum serves twice: it keeps different audio from sharing a name, and it is
        // stored for leseDatei to compare with the decoded file.
        const auto name = freierName (ebenenDateiName (ebene, favorit ? favoriten + 1 : 0), pruefwert, vergeben);
        const auto datei = n.getChildFile (name);
        juce::String meldung;
        // The comma expression sets the message and yields false, so a disturbed step fails the
        // way a refused write does. Otherwise the ending of the name picks the format.
        const bool geschrieben = stoert (stoerung, 6) ? (meldung = "Writing failed: " + name, false)
                                 : name.endsWith (".flac") ? schreibeFlac (datei, audio, ebene.rate, meldung)
                                                           : schreibeWav (datei, audio, ebene.rate, meldung);
        if (! geschrieben)
        {
            // Nothing of the old preset has been moved yet, so removing the new folder is the
            // whole undo.
            n.deleteRecursively();
            return scheitern (meldung);
        }
        favoriten += favorit ? 1 : 0;
        gewaehltGeschrieben = gewaehltGeschrieben || gewaehlt;
        bericht.bytes += datei.getSize();
        ++bericht.ebenen;

        // The three measures are stored together or not at all; a single negative one keeps all of
        // them out.
        const auto masse = ebenenMasse (audio, ebene.rate);
        auto* e = ebenen->createNewChildElement ("Ebene");
        e->setAttribute ("role", ebene.role);
        e->setAttribute ("level", ebene.level);
        // Stored as text because a 32-bit unsigned seed such as 4294967295 does not fit the int
        // attribute.
        e->setAttribute ("seed", juce::String (ebene.seed));
        e->setAttribute ("proposal", ebene.proposal);
        e->setAttribute ("rate", ebene.rate);
        e->setAttribute ("channels", audio.getNumChannels());
        e->setAttribute ("samples", audio.getNumSamples());
        // The name after freierName, which can differ from the one ebenenDateiName proposed.
        e->setAttribute ("file", name);
        e->setAttribute ("checksum", juce::String::toHexString (pruefwert));
        if (masse.mhell >= 0.0f && masse.mcrest >= 0.0f && masse.mwechsel >= 0.0f)
        {
            e->setAttribute ("mhell", juce::String (masse.mhell, 4));
            e->setAttribute ("mcrest", juce::String (masse.mcrest, 3));
            e->setAttribute ("mwechsel", juce::String (masse.mwechsel, 3));
        }
        // For other roles the attribute is missing, and the reader then sets the track to -1.
        if (ebene.role == "spur" || ebene.role == "chaos")
            e->setAttribute ("track", ebene.track);
    }

    // 7
    if (inhalt.motor.isValid())
        if (auto xml = inhalt.motor.createXml())
            wurzel.createNewChildElement ("Motor")->addChildElement (xml.release());
    // Added directly under the root with the tree's own type as its tag. lesen looks for "Spuren",
    // so the tree has to be of that type to be found again.
    if (spuren.isValid())
        if (auto xml = spuren.createXml())
            wurzel.addChildElement (xml.release());
    auto* parameter = wurzel.createNewChildElement ("Parameters");
    for (const auto& p : parameterWerte)
    {
        auto* e = parameter->createNewChildElement ("PARAM");
        e->setAttribute ("id", p.id);
        // Six digits mean that a value can come back slightly rounded.
        e->setAttribute ("value", sechsStellen (p.wert));
    }

    // Runs on the finished tree, with the engine, the tracks and the parameters already in it.
    // Elements added later would miss it.
    text::speicherbarMachen (wurzel);
    // 8: the temporary name does not end in ".vorna", so no scan takes it for a preset.
    const auto temp = ziel.getSiblingFile (datei::zwischenName (ziel));
    // Undo for failures up to step 10. After step 10 the new folder no longer has the name `n`, so
    // step 11 has its own undo.
    const auto nWeg = [&] {
        temp.deleteFile();
        if (nAngelegt)
            n.deleteRecursively();
    };
    // Stays false when the step is disturbed, the file cannot be opened or a write fails, so all
    // three end in the same undo and message.
    bool tempGeschrieben = false;
    if (! stoert (stoerung, 8))
    {
        // The inner block closes the stream before the file is renamed or deleted; Windows would
        // refuse either while it is open.
        juce::FileOutputStream aus (temp, schreibPuffer);
        if (! aus.failedToOpen())
        {
            juce::XmlElement::TextFormat format;
            format.newLineChars = "\r\n";
            format.lineWrapLength = 60;
            wurzel.writeTo (aus, format);
            // Up to 32768 bytes may still wait in the buffer. Without the flush, a disk that fills
            // up on the last block would not show in the status asked next.
            aus.flush();
            tempGeschrieben = aus.getStatus().wasOk();
        }
    }
    if (! tempGeschrieben)
    {
        nWeg();
        return scheitern ("Cannot write " + ziel.getFullPathName());
    }

    // 9
    const auto o = a.getSiblingFile (a.getFileName() + ".alt-" + achtHex());
    // Without an old folder nothing is moved and `o` does not exist, which altZurueck checks. On
    // Windows the rename typically fails while a program holds a file in the folder open.
    if (a.isDirectory() && (stoert (stoerung, 9) || ! a.moveFileTo (o)))
    {
        nWeg();
        return scheitern ("Old audio folder is in use: " + a.getFullPathName());
    }
    // Needs the name `a` to be free: in step 10 the new folder did not get there, in step 11 it is
    // deleted first.
    const auto altZurueck = [&] {
        if (o.isDirectory())
            o.moveFileTo (a);
    };

    // 10
    if (nAngelegt && (stoert (stoerung, 10) || ! n.moveFileTo (a)))
    {
        altZurueck();
        nWeg();
        return scheitern ("Cannot place audio folder " + a.getFullPathName());
    }

    // 11: a rename over the old file, never a delete first.
    if (stoert (stoerung, 11) || ! temp.replaceFileIn (ziel))
    {
        // `a` holds the new audio by now and has to go before the old folder can take its name
        // back. Without new audio the name is already free.
        if (nAngelegt)
            a.deleteRecursively();
        altZurueck();
        temp.deleteFile();
        return scheitern ("Cannot replace " + ziel.getFullPathName());
    }
    // Only now does the XML on disk refer to the new audio. Deleting the old folder any earlier
    // would leave a failed step 11 nothing to return to.
    o.deleteRecursively();
    // What saves that were killed left belongs to nothing now, once no save can still be at it.
    const auto name = ziel.getFileName();
    // The filters compare with this preset's file and audio folder names, so leftovers of other
    // presets in the same folder stay. The parameter `n` is a file name here and hides the folder
    // `n`.
    datei::resteEntfernen (eltern, [&] (const juce::String& n) {
        return datei::istZwischenName (n, name, datei::FruehererName::sichtbar) || istRestName (n, a, ".neu-")
               || istRestName (n, a, ".alt-");
    });
    bericht.ok = true;
}

void leseMeta (const juce::XmlElement& wurzel, Meta& meta)
{
    const auto* e = wurzel.getChildByName ("Meta");
    if (e == nullptr)
        return;
    // Each default is the field's present value, so a missing attribute changes nothing. leseDatei
    // passes a fresh Meta; another caller would keep its old values for whatever the file lacks.
    meta.name = e->getStringAttribute ("name", meta.name);
    meta.author = e->getStringAttribute ("author", meta.author);
    meta.category = e->getStringAttribute ("category", meta.category);
    meta.description = e->getStringAttribute ("description", meta.description);
    meta.created = e->getStringAttribute ("created", meta.created);
    meta.uuid = e->getStringAttribute ("uuid", meta.uuid);
    meta.motor = e->getStringAttribute ("motor", meta.motor);
    meta.typ = e->getStringAttribute ("typ", meta.typ);
    meta.kobbelArt = e->getIntAttribute ("kobbelArt", meta.kobbelArt);
    meta.kobbelVariante = e->getIntAttribute ("kobbelVariante", meta.kobbelVariante);
    meta.kobbelStufe = e->getIntAttribute ("kobbelStufe", meta.kobbelStufe);
    // Written as 0 or 1; any number other than 0 reads as true.
    meta.kobbelSelten = e->getIntAttribute ("kobbelSelten", meta.kobbelSelten ? 1 : 0) != 0;
}

std::vector<SampleVerweis> leseSamples (const juce::XmlElement& wurzel)
{
    std::vector<SampleVerweis> liste;
    if (const auto* samples = wurzel.getChildByName ("Samples"))
        for (const auto* e : samples->getChildWithTagNameIterator ("Sample"))
        {
            SampleVerweis s;
            s.slot = e->getIntAttribute ("slot", 0);
            s.ref = e->getStringAttribute ("ref");
            s.abs = e->getStringAttribute ("abs");
            s.name = e->getStringAttribute ("name");
            // A missing slot reads as 0 and is dropped here. Slot 3 with only "abs" is kept, slot
            // 6 is not. Two entries for one slot both stay, in file order.
            if (s.slot >= 1 && s.slot <= 5 && (s.ref.isNotEmpty() || s.abs.isNotEmpty()))
                liste.push_back (std::move (s));
        }
    return liste;
}

// Two kinds of failure: a file that does not pass gives null and `fehler`, while a layer that
// cannot be used only adds a line to `ebenenProbleme` and the rest loads on. `ok` is not set here,
// since lesen still has to apply the parameters. `inhalt` is emptied before the first check, so
// the former content is lost even if the load fails.
std::unique_ptr<juce::XmlElement> leseDatei (LadeBericht& bericht, const juce::File& datei, PresetInhalt& inhalt)
{
    bericht = {};
    // 1
    inhalt = PresetInhalt();
    // 2
    if (datei == juce::File() || ! datei.existsAsFile())
    {
        bericht.fehler = "File not found: " + datei.getFullPathName();
        return {};
    }
    // 3
    auto wurzel = presetXmlLesen (datei);
    if (wurzel == nullptr || ! wurzel->hasTagName (wurzelName))
    {
        bericht.fehler = "Not a VORNA! preset: " + datei.getFileName();
        return {};
    }
    // 4
    bericht.fileFormat = wurzel->getIntAttribute ("fileFormat", 0);
    bericht.schemaVersion = wurzel->getIntAttribute ("schemaVersion", 0);
    bericht.pluginVersion = wurzel->getStringAttribute ("pluginVersion");
    // A missing attribute reads as 0 and is refused as well.
    if (bericht.fileFormat <= 0)
    {
        bericht.fehler = "Preset without version - not safe to load.";
        return {};
    }
    // Only a warning: with dateiFormat 2 a file of format 3 still loads, because elements are
    // looked up by name and unknown ones are not asked for.
    if (bericht.fileFormat > dateiFormat)
        bericht.warnung = "Preset from a newer version (file v" + juce::String (bericht.fileFormat)
                          + ") - unknown parts are skipped.";
    // 5
    leseMeta (*wurzel, inhalt.meta);
    // The same fallback as in the writer, so a preset without a name is called after its file.
    if (inhalt.meta.name.isEmpty())
        inhalt.meta.name = datei.getFileNameWithoutExtension();
    inhalt.samples = leseSamples (*wurzel);

    // 6
    if (const auto* ebenen = wurzel->getChildByName ("Ebenen"))
    {
        // Loading can therefore rename a folder on disk. It comes before the ".alt-" folders are
        // listed, otherwise the list could hold the path of a folder that has just been moved.
        audioOrdnerRetten (datei);
        const auto a = vornaAudioOrdner (datei);
        const auto altOrdner = reste (a, ".alt-");
        // checksum -> index of the layer in inhalt that read the file
        std::map<std::uint32_t, size_t> gelesen;
        bool gewaehltDa = false;
        for (const auto* e : ebenen->getChildWithTagNameIterator ("Ebene"))
        {
            EbeneAudio ebene;
            ebene.role = e->getStringAttribute ("role", "favorit");
            ebene.level = e->getIntAttribute ("level", 0);
            ebene.seed = (std::uint32_t) baum::ganzzahlText (e->getStringAttribute ("seed").trimStart());
            ebene.proposal = e->getIntAttribute ("proposal", 0);
            ebene.file = e->getStringAttribute ("file");
            // A missing checksum reads as 0, which is kept out of the sharing below.
            ebene.checksum = (std::uint32_t) e->getStringAttribute ("checksum").getHexValue32();
            ebene.track = e->getIntAttribute ("track", -1);
            const auto problem = [&bericht, &ebene] (const juce::String& text) {
                bericht.ebenenProbleme.add ("Level " + juce::String (ebene.level) + ": " + text);
            };
            // A missing track reads as -1, so the layer is dropped. Unlike unusable audio, this
            // adds nothing to the problems.
            if (ebene.role == "spur" && (ebene.track < 0 || ebene.track > 4))
                continue;
            // The earlier level of voice slot 6 or 7.
            if (ebene.role == "chaos" && (ebene.track < 0 || ebene.track > 1))
                continue;
            // A second selected layer is kept as a favourite, whereas the writer leaves it out.
            // The flag is set only after a layer has loaded, so if the first selected one has
            // unusable audio, the next one stays selected.
            if (ebene.role == "gewaehlt" && gewaehltDa)
                ebene.role = "favorit";
            // The name comes out of the XML, so it is checked before a path is built from it.
            if (! ebenenDateiNameGueltig (ebene.file))
            {
                problem ("invalid file name");
                continue;
            }
            const auto pfad = a.getChildFile (ebene.file);
            // Layers with equal checksums share one decoded buffer: if layer 0 was read with
            // checksum 1a, a later layer with 1a takes its pointer and rate without decoding. The
            // key is the checksum and not the name, but the layer's own file still has to exist.
            if (const auto it = gelesen.find (ebene.checksum);
                ebene.checksum != 0 && it != gelesen.end() && pfad.existsAsFile())
            {
                ebene.audio = inhalt.ebenen[it->second].audio;
                ebene.rate = inhalt.ebenen[it->second].rate;
            }
            else
            {
                // The file's own text of what went wrong; empty when it was taken.
                const auto holen = [&ebene] (const juce::File& f) -> juce::String {
                    juce::String meldung;
                    // Writes audio and rate into the layer before the two checks below, so a
                    // refused file can leave its audio there until the next attempt or the reset.
                    if (! ebeneLesen (f, ebene.checksum, ebene.audio, ebene.rate, meldung))
                        return meldung;
                    // The checksum is compared with the decoded audio, as the writer took it from
                    // the buffer and not from the file's bytes.
                    if (gemerkterAudioPruefwert (*ebene.audio) != ebene.checksum)
                        return "audio file was changed (checksum differs) - not used";
                    // A float file can carry what no sound may: it never reaches the voices.
                    if (! alleEndlich (*ebene.audio))
                        return "audio not finite - not used";
                    return {};
                };
                juce::String meldung = pfad.existsAsFile() ? holen (pfad)
                                                           : "audio file missing (" + pfad.getFullPathName() + ")";
                // A save killed after placing its new audio leaves this file's audio aside.
                if (meldung.isNotEmpty())
                    for (const auto& alt : altOrdner)
                        if (alt.getChildFile (ebene.file).existsAsFile() && holen (alt.getChildFile (ebene.file)).isEmpty())
                        {
                            meldung.clear();
                            break;
                        }
                if (meldung.isNotEmpty())
                {
                    ebene.audio.reset();
                    problem (meldung);
                    continue;
                }
                // The size before push_back is the index this layer is about to get, so nothing
                // may be appended in between. An index also survives the vector growing.
                if (ebene.checksum != 0)
                    gelesen[ebene.checksum] = inhalt.ebenen.size();
            }
            // Has to come before the move below, which may leave `role` empty.
            gewaehltDa = gewaehltDa || ebene.role == "gewaehlt";
            inhalt.ebenen.push_back (std::move (ebene));
            ++bericht.ebenenGeladen;
        }
    }

    // 7
    if (const auto* motor = wurzel->getChildByName ("Motor"))
        if (const auto* baum = motor->getFirstChildElement())
            inhalt.motor = juce::ValueTree::fromXml (*baum);
    // The root goes back because parameters and tracks are still only in the XML; lesen applies
    // them.
    return wurzel;
}

#if JUCE_MODULE_AVAILABLE_juce_audio_processors
namespace
{
// Saving and the return to defaults in step 10 both use this list, so they cover the same
// parameters.
std::vector<juce::RangedAudioParameter*> bereichsParameter (juce::AudioProcessorValueTreeState& zustand)
{
    std::vector<juce::RangedAudioParameter*> liste;
    for (auto* p : zustand.processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            liste.push_back (r);
    return liste;
}
} // namespace

void schreiben (SpeicherBericht& bericht, const juce::File& ziel, juce::AudioProcessorValueTreeState& zustand,
                const PresetInhalt& inhalt, const juce::String& pluginVersion, bool ueberschreiben,
                const SchreibStoerung& stoerung)
{
    std::vector<ParameterWert> werte;
    // The host's value runs from 0 to 1 and is stored in the parameter's own range: in a linear
    // range of 0 to 200, 0.25 is written as 50.
    for (auto* p : bereichsParameter (zustand))
        werte.push_back ({ p->getParameterID(), p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue())) });
    // If the state has no "Spuren" child this is an invalid tree, which the writer leaves out.
    schreibeDatei (bericht, ziel, inhalt, werte, zustand.state.getChildWithName ("Spuren"), pluginVersion,
                   ueberschreiben, stoerung);
}

void lesen (LadeBericht& bericht, const juce::File& datei, juce::AudioProcessorValueTreeState& zustand,
            PresetInhalt& inhalt)
{
    // Steps 8-10 change the processor, only for a file that passed.
    const auto wurzel = leseDatei (bericht, datei, inhalt);
    if (wurzel == nullptr)
        return;

    // 8
    zustand.state.removeChild (zustand.state.getChildWithName ("Spuren"), nullptr);
    // The old child is already gone at this point, so a file without tracks leaves none of the
    // previous preset's behind. The nullptr means no undo step is recorded.
    if (const auto* spuren = wurzel->getChildByName ("Spuren"))
        zustand.state.appendChild (juce::ValueTree::fromXml (*spuren), nullptr);

    // 9
    std::set<juce::String> gesetzt;
    if (const auto* parameter = wurzel->getChildByName ("Parameters"))
        for (const auto* e : parameter->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = e->getStringAttribute ("id");
            if (id.isEmpty())
                continue;
            // An ID this version does not know is reported and skipped; the load goes on.
            auto* p = zustand.getParameter (id);
            if (p == nullptr)
            {
                bericht.unbekannteParameter.add (id);
                continue;
            }
            const double wert = e->getDoubleAttribute ("value", 0.0);
            // A value that is not a number returns to the default below.
            if (! std::isfinite (wert))
                continue;
            const auto& bereich = p->getNormalisableRange();
            // Limited as a double and only then cast, because casting a double beyond the range of
            // float is undefined. In a range of 0 to 1 a stored 3.5 is set as 1.
            p->setValueNotifyingHost (p->convertTo0to1 ((float) juce::jlimit ((double) bereich.start, (double) bereich.end, wert)));
            ++bericht.parameterGesetzt;
            // Reached only when a value was really set, so the skipped ones above count as not
            // given and get their default in step 10.
            gesetzt.insert (id);
        }
    // 10
    for (auto* p : bereichsParameter (zustand))
        if (gesetzt.count (p->getParameterID()) == 0)
        {
            // Without this a parameter the file does not mention would keep its value from the
            // preset before, and the same file would sound different depending on what was loaded
            // earlier.
            p->setValueNotifyingHost (p->getDefaultValue());
            bericht.standardParameter.add (p->getParameterID());
        }
    // 11
    bericht.ok = true;
}
#endif
} // namespace kvo::preset

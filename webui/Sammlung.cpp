// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Sammlung.h"

#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "content/SpeicherText.h"
#include "content/Zwischendatei.h"
#include "webui/Oberflaeche.h"

#include <chrono>
#include <mutex>

namespace kvo::web
{
namespace
{
constexpr const char* sperrName = "PloverAudio_VornaCollection";
// Longest wait in ms of a recording for the lock between processes.
constexpr int vermerkGrenzeMs = 3000;
// Limit in ms for the page's read. It applies to both locks in turn, so the wait can add up to
// about 400 ms.
constexpr int seitenGrenzeMs = 200;
// A collection holds at most a few thousand short lines; anything far larger is no collection
// and would stall the message thread.
constexpr juce::int64 groessteDatei = 8 * 1024 * 1024;
// The root and its entries; anything deeper is no collection either.
constexpr int groessteTiefe = 8;

// The system lock is per process, and closing any handle of its file drops it: every user of the
// file in this process meets here first.
std::timed_mutex& imProzess()
{
    // A timed mutex, so that the page's read can give up waiting.
    static std::timed_mutex m;
    return m;
}

// Sightings whose write could not be made, by key: caught or not, and the first date.
struct Ausstehend
{
    bool gefangen = false;
    juce::String datum;
};
std::map<juce::String, Ausstehend>& ausstehende()
{
    // Lives in memory only, so what is still pending is lost when the process ends. Touch it only
    // while holding imProzess, as sammlungVermerken does.
    static std::map<juce::String, Ausstehend> liste;
    return liste;
}

// Local date as year-month-day with leading zeros, so comparing the texts also compares the dates.
juce::String heute() { return juce::Time::getCurrentTime().formatted ("%Y-%m-%d"); }

// Keeps the earlier of two dates; an empty new date changes nothing, and an empty target takes any
// date.
void frueherNehmen (juce::String& ziel, const juce::String& neu)
{
    if (neu.isNotEmpty() && (ziel.isEmpty() || ziel.compare (neu) > 0))
        ziel = neu;
}

// The framework's parser loops or recurses without end on some hostile text; the shared careful
// reader refuses those first.
std::unique_ptr<juce::XmlElement> wurzelLesen (const juce::File& datei)
{
    auto wurzel = kvo::bib::xmlSicherLesen (datei, groessteDatei, groessteTiefe);
    if (wurzel == nullptr || ! wurzel->getTagName().equalsIgnoreCase ("VornaCollection"))
        return nullptr;
    return wurzel;
}

// Renames a damaged collection within its folder, so its content is kept while a new file can take
// its place. Two in the same second get different names, the second one ending in "_2".
bool beiseiteLegen (const juce::File& datei)
{
    const auto zeit = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto ziel = datei.getSiblingFile ("Collection.kaputt-" + zeit + ".xml");
    for (int n = 2; ziel.exists(); ++n)
    {
        if (n > 10000)
            return false;
        ziel = datei.getSiblingFile ("Collection.kaputt-" + zeit + "_" + juce::String (n) + ".xml");
    }
    return datei.moveFileTo (ziel);
}

// One sighting into the map; true when it changed.
bool eintragen (Sammlung& sammlung, const juce::String& key, bool gefangen, const juce::String& datum)
{
    // The lookup creates a missing entry with empty dates, which the tests below then fill. Dates
    // already set are never overwritten, so a repeated sighting reports no change and causes no
    // write. A first sighting that is also a catch sets both dates.
    auto& d = sammlung[key];
    bool geaendert = false;
    if (d.gesehen.isEmpty())
    {
        d.gesehen = datum;
        geaendert = true;
    }
    if (gefangen && d.gefangen.isEmpty())
    {
        d.gefangen = datum;
        geaendert = true;
    }
    return geaendert;
}

void vormerken (const juce::String& key, bool gefangen, const juce::String& datum)
{
    auto& a = ausstehende()[key];
    // Once caught stays caught, whatever later sightings say. The single date kept is the earliest
    // one and later serves for both seen and caught.
    a.gefangen = a.gefangen || gefangen;
    frueherNehmen (a.datum, datum);
}

// Number of one key part; an empty part or one that does not start with a digit, such as "-3",
// counts as 0.
int teilZahl (const juce::String& teil)
{
    return teil.isNotEmpty() && juce::CharacterFunctions::isDigit (teil[0]) ? ganzzahlVomAnfang (teil) : 0;
}
} // namespace

bool KobbelEintrag::sammelbar() const
{
    return modus >= 0 && modus <= 5 && art >= 0 && art <= 5 && variante >= 1 && variante <= 8 && stufe >= 1
           && stufe <= 6;
}

juce::String KobbelEintrag::schluessel() const
{
    // Mode 2, kind 0, variant 3, level 1 and rare gives "2|0|3|1|1". The text is stored in the
    // file and split again by sammlungFuerSeite, so another order or separator would no longer
    // match existing collections.
    return juce::String (modus) + "|" + juce::String (art) + "|" + juce::String (variante) + "|" + juce::String (stufe)
           + "|" + (selten ? "1" : "0");
}

juce::File sammlungsPfad() { return kvo::preset::datenOrdner().einstellungen.getChildFile ("Collection.xml"); }

Sammlung sammlungLesen (int* zustand)
{
    const auto setze = [zustand] (int z) {
        if (zustand != nullptr)
            *zustand = z;
    };
    Sammlung sammlung;
    const auto datei = sammlungsPfad();
    // Missing and damaged are told apart because a missing file can simply be created, whereas a
    // damaged one has to be moved away before anything is written.
    if (datei == juce::File() || ! datei.existsAsFile())
    {
        setze (sammlungFehlt);
        return sammlung;
    }
    const auto wurzel = wurzelLesen (datei);
    if (wurzel == nullptr)
    {
        setze (sammlungKaputt);
        return sammlung;
    }
    setze (sammlungGelesen);
    for (const auto* k : wurzel->getChildIterator())
    {
        if (! k->getTagName().equalsIgnoreCase ("Kobbel"))
            continue;
        // Lines with the same key merge into one entry, and for each of the two dates the earlier
        // one wins. A missing attribute reads as empty and is ignored.
        auto& d = sammlung[k->getStringAttribute ("k")];
        frueherNehmen (d.gesehen, k->getStringAttribute ("gesehen"));
        frueherNehmen (d.gefangen, k->getStringAttribute ("gefangen"));
    }
    return sammlung;
}

bool sammlungSchreiben (const Sammlung& sammlung)
{
    juce::XmlElement wurzel ("VornaCollection");
    wurzel.setAttribute ("version", 1);
    for (const auto& [key, d] : sammlung)
    {
        auto* k = wurzel.createNewChildElement ("Kobbel");
        k->setAttribute ("k", key);
        k->setAttribute ("gesehen", d.gesehen);
        if (d.gefangen.isNotEmpty())
            k->setAttribute ("gefangen", d.gefangen);
    }
    // Has to run before the text is produced below, since it works on the element tree.
    kvo::text::speicherbarMachen (wurzel);
    const auto datei = sammlungsPfad();
    kvo::preset::ordnerAnlegen (datei.getParentDirectory());
    // The framework's default form: the declaration, CR LF and lines wrapped at 60 characters.
    kvo::datei::Zwischendatei zwischen (datei);
    // The target is replaced only after the whole text has gone into the intermediate file, so a
    // failed write does not leave half a collection.
    return textGanzSchreiben (zwischen.datei(), wurzel.toString()) && zwischen.zielErsetzen();
}

bool sammlungVermerken (const KobbelEintrag& eintrag, bool gefangen)
{
    if (! eintrag.sammelbar())
        return false;
    // The process mutex is taken before the system lock, in the same order as in
    // sammlungFuerSeite, and is held to the end, which also covers the pending list.
    const std::lock_guard<std::timed_mutex> lk (imProzess());
    const auto datum = heute();
    const auto key = eintrag.schluessel();
    juce::InterProcessLock sperre (kvo::preset::sperrName (sperrName));
    // Another instance that hangs with the file must not freeze this one's interface.
    if (! sperre.enter (vermerkGrenzeMs))
    {
        // The sighting is kept in memory, and the next call that gets the lock writes it along
        // with its own.
        vormerken (key, gefangen, datum);
        return false;
    }
    // Reading, changing and writing all happen under the system lock, so entries from another
    // instance are not overwritten. After a damaged file was moved aside, the collection starts
    // empty.
    int zustand = sammlungFehlt;
    auto sammlung = sammlungLesen (&zustand);
    if (zustand == sammlungKaputt && ! beiseiteLegen (sammlungsPfad()))
    {
        sperre.exit();
        return false;
    }
    bool geaendert = false;
    auto& offen = ausstehende();
    // Pending sightings go in before the new one, so their earlier dates win. eintragen stands
    // left of the "||" because it must run for each entry; the other way round, it would be
    // skipped after the first change.
    for (const auto& [k, a] : offen)
        geaendert = eintragen (sammlung, k, a.gefangen, a.datum) || geaendert;
    geaendert = eintragen (sammlung, key, gefangen, datum) || geaendert;
    // The result tells whether the file was written, so false also means that there was nothing
    // new to store.
    bool geschrieben = false;
    if (geaendert)
    {
        geschrieben = sammlungSchreiben (sammlung);
        // The pending list is emptied only after a successful write. On failure its entries stay
        // and the new sighting joins them.
        if (geschrieben)
            offen.clear();
        else
            vormerken (key, gefangen, datum);
    }
    sperre.exit();
    return geschrieben;
}

juce::var sammlungFuerSeite()
{
    // If a lock is not obtained in time, this state remains and the page gets an empty list. A
    // damaged file gives a void value instead, so the page can tell the two apart.
    int zustand = sammlungFehlt;
    Sammlung sammlung;
    {
        // The block ends before the list is built, so the locks are held only while reading.
        std::unique_lock<std::timed_mutex> lk (imProzess(), std::chrono::milliseconds (seitenGrenzeMs));
        if (lk.owns_lock())
        {
            juce::InterProcessLock sperre (kvo::preset::sperrName (sperrName));
            if (sperre.enter (seitenGrenzeMs))
            {
                sammlung = sammlungLesen (&zustand);
                sperre.exit();
            }
        }
    }
    if (zustand == sammlungKaputt)
        return {};
    juce::Array<juce::var> liste;
    for (const auto& [key, d] : sammlung)
    {
        const auto teile = juce::StringArray::fromTokens (key, "|", "");
        // A key from the file that does not have exactly five parts, or an entry without a seen
        // date, is left out of the page's list but stays in the file.
        if (teile.size() != 5 || d.gesehen.isEmpty())
            continue;
        // The object is reference counted; the var made at the end of the loop body takes
        // ownership.
        auto* o = new juce::DynamicObject();
        o->setProperty ("modus", teilZahl (teile[0]));
        o->setProperty ("art", teilZahl (teile[1]));
        o->setProperty ("variante", teilZahl (teile[2]));
        o->setProperty ("stufe", teilZahl (teile[3]));
        o->setProperty ("selten", teile[4] == "1");
        o->setProperty ("gesehen", datumFuerSeite (d.gesehen));
        if (d.gefangen.isNotEmpty())
            o->setProperty ("gefangen", datumFuerSeite (d.gefangen));
        liste.add (juce::var (o));
    }
    return liste;
}

juce::String datumFuerSeite (const juce::String& datum)
{
    const auto teile = juce::StringArray::fromTokens (datum, "-", "");
    // Turns year-month-day into day.month.year; text without exactly three parts is passed on
    // unchanged.
    if (teile.size() != 3)
        return datum;
    return teile[2] + "." + teile[1] + "." + teile[0];
}
} // namespace kvo::web

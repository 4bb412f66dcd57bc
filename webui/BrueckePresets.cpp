// The page's preset commands: load (announced here, done by the tick), catch as new, update the
// capsule, rename, move, delete and favour; the preset, change and creature-seed keys.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "content/DatenOrdner.h"
#include "content/EbenenAudio.h"
#include "content/PresetDatei.h"
#include "processor/PluginProcessor.h"
#include "webui/Sammlung.h"

#include <algorithm>
#include <map>

namespace kvo::web
{
namespace
{
// Handles the page's preset commands and builds the values that describe the current preset.
// Commands on an existing entry find it through presetFinden, while saving and updating write the
// processor's current state with a freshly filled Meta. Renames, moves and deletions must also
// carry along the favourites list and the current preset path, or both would point at a file that
// is gone. Loading is split: presetLaden announces the preset and leaves the pending path for the
// tick. The folder and key arrays share one category index, 0 to 2, and must keep the same order.
const char* const kategorieOrdner[3] = { "Plucks-Keys", "Pads", "Texture" };
const char* const kategorieSchluessel[3] = { "pluckskeys", "pads", "texture" };
const char* const modusNamen[6] = { "GLITCH", "MOVEMENT", "RANDOM", "AMBIENT", "BODY", "WEIRD" };
constexpr int hoechsteKobbelSaat = 99999;

bool gleicherPfad (const juce::String& a, const juce::String& b) { return a.equalsIgnoreCase (b); }

/** Only presets of the user folder may be overwritten or updated. */
bool istNutzerPresetDatei (const kvo::preset::PresetOrdner& ordner, const juce::File& f)
{
    return f.existsAsFile() && ! ordner.istWerk (f);
}

/** Removes every entry equal to pfad ignoring case; whether one was there. */
bool favoritEntfernen (juce::StringArray& liste, const juce::String& pfad)
{
    bool da = false;
    // Walking backwards keeps the remaining indices valid while entries are removed.
    for (int i = liste.size(); --i >= 0;)
        if (gleicherPfad (liste[i], pfad))
        {
            liste.remove (i);
            da = true;
        }
    return da;
}

/** The creature the page shows belongs to a preset of this level: complete and of its stage. */
bool kobbelPasst (const KobbelEintrag& k, int levelNr)
{
    // Level 0 has to be excluded by itself, because kobbelStufeFuerLevel gives it stage 0, which
    // could equal the creature's own.
    return k.sammelbar() && levelNr >= 1 && kobbelStufeFuerLevel (levelNr) == k.stufe;
}

void kobbelEintragen (kvo::preset::Meta& meta, const KobbelEintrag& k)
{
    meta.kobbelArt = k.art;
    meta.kobbelVariante = k.variante;
    meta.kobbelStufe = k.stufe;
    meta.kobbelSelten = k.selten;
}

/** The announcement's slider values of a preset file: fx, mix and the ungrouped keys. */
juce::var reglerAusDatei (const juce::File& datei)
{
    // An unreadable file or one without a Parameters element gives a void value, and the
    // announcement then goes out without slider values.
    const auto xml = kvo::preset::presetXmlLesen (datei);
    const auto* parameter = xml != nullptr ? xml->getChildByName ("Parameters") : nullptr;
    if (parameter == nullptr)
        return {};
    std::map<juce::String, double> werte;
    // If an id occurs twice, the later element wins.
    for (const auto* e : parameter->getChildWithTagNameIterator ("PARAM"))
        werte[e->getStringAttribute ("id")] = e->getDoubleAttribute ("value", 0.0);

    auto* regler = new juce::DynamicObject();
    const juce::var reglerWert (regler);
    auto* fx = new juce::DynamicObject();
    auto* mix = new juce::DynamicObject();
    // The var wrappers hold a reference to each object, so a group that stays empty and is never
    // attached is still freed on return.
    const juce::var fxWert (fx), mixWert (mix);
    for (const auto& zeile : parameterTabelle())
    {
        const auto it = werte.find (zeile.parameterId);
        if (it == werte.end())
            continue;
        const juce::String gruppe (zeile.gruppe);
        // The grouping matches seitenParameter: no group goes to the top level, "fx" to fx and any
        // other group to mix.
        auto* ziel = gruppe.isEmpty() ? regler : gruppe == "fx" ? fx : mix;
        ziel->setProperty (zeile.kurz, seitenWertVon (zeile, it->second));
    }
    if (! fx->getProperties().isEmpty())
        regler->setProperty ("fx", fxWert);
    if (! mix->getProperties().isEmpty())
        regler->setProperty ("mix", mixWert);
    return regler->getProperties().isEmpty() ? juce::var() : reglerWert;
}
} // namespace

// Maps a level to a creature stage in steps of eight: levels 1 to 7 give stage 1, 8 to 15 give
// stage 2, and from 40 on it stays at 6. Zero and negative levels give 0.
int kobbelStufeFuerLevel (int level)
{
    if (level <= 0)
        return 0;
    return std::min (6, level / 8 + 1);
}

// The text is trimmed and put in upper case, so " pad " becomes "PAD"; a missing or blank field
// becomes "RANDOM".
juce::String bauformAusNachricht (const juce::var& event)
{
    const auto text = feldText (event, "bauform").trim().toUpperCase();
    return text.isEmpty() ? juce::String ("RANDOM") : text;
}

juce::var Bruecke::kobbelSaatWert() const
{
    const int saat = prozessor->presetVerwaltung().kobbelSaat();
    // Without a seed of at least 1 the page gets a void value, not a zero.
    return saat >= 1 ? juce::var (saat) : juce::var();
}

bool Bruecke::veraendertWert() const { return prozessor->presetVerwaltung().istPresetVeraendert(); }

void Bruecke::kobbelSaat (const juce::var& event)
{
    const int saat = feldInt (event, "saat", 0);
    if (saat <= 0)
        return;
    const int wert = std::min (saat, hoechsteKobbelSaat);
    prozessor->presetVerwaltung().kobbelSaatSetzen (wert);
    merke ("kobbelSaat", wert);
}

// Tables 0 to 2 hold the factory categories and 3 to 5 the user's in the same order, so table 4 is
// bank "user" with category "pads". The number counts from 1 within its table. A current path
// found in no table gives an object with a name alone.
juce::var Bruecke::presetWert() const
{
    const auto pfad = prozessor->presetVerwaltung().presetDatei();
    if (pfad.isEmpty())
        return {};
    for (std::size_t i = 0; i < presetTabelle.size(); ++i)
    {
        const auto& liste = presetTabelle[i];
        for (std::size_t n = 0; n < liste.size(); ++n)
            if (liste[n].pfad == pfad)
            {
                auto* o = new juce::DynamicObject();
                o->setProperty ("name", liste[n].name);
                o->setProperty ("bank", i < 3 ? "factory" : "user");
                o->setProperty ("kategorie", kategorieSchluessel[i % 3]);
                o->setProperty ("nr", (int) n + 1);
                return juce::var (o);
            }
    }
    auto* o = new juce::DynamicObject();
    // Both separators are tried, as the stored path may use either. With none the result is -1 and
    // the name starts at 0; cutting at the last dot turns "a/Foo.1.vorna" into "Foo.1".
    const int schnitt = std::max (pfad.lastIndexOfChar ('/'), pfad.lastIndexOfChar ('\\'));
    auto name = pfad.substring (schnitt + 1);
    if (const int punkt = name.lastIndexOfChar ('.'); punkt >= 0)
        name = name.substring (0, punkt);
    o->setProperty ("name", name);
    return juce::var (o);
}

bool Bruecke::kannUpdate() const
{
    const auto pfad = prozessor->presetVerwaltung().presetDatei();
    // juce::File expects an absolute path, so anything else is turned away before one is built.
    if (pfad.isEmpty() || ! juce::File::isAbsolutePath (pfad))
        return false;
    return istNutzerPresetDatei (prozessor->presetOrdner(), juce::File (pfad)) && prozessor->presetVerwaltung().istPresetVeraendert();
}

// Shared by renaming and moving. The favourite follows the file first, and the current preset path
// changes only if it named the old file.
void Bruecke::presetUmbenannt (const juce::File& alt, const juce::File& neu)
{
    presetFavoritUmbenennen (alt.getFullPathName(), neu.getFullPathName());
    if (gleicherPfad (prozessor->presetVerwaltung().presetDatei(), alt.getFullPathName()))
    {
        prozessor->presetVerwaltung().presetDateiSetzen (neu.getFullPathName()); // rebuilds the snapshot
    }
}

void Bruecke::presetLaden (const juce::var& event)
{
    bool nutzer = false;
    const auto eintrag = presetFinden (event, true, &nutzer);
    if (! eintrag)
    {
        // The page may already show the preset it asked for, so these keys are forgotten to have
        // the real values sent again.
        for (const char* k : { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange", "prints", "presets" })
            vergiss (k);
        return;
    }

    auto* o = new juce::DynamicObject();
    const juce::var payload (o);
    const auto* ev = event.getDynamicObject();
    o->setProperty ("name", eintrag->name.toUpperCase());
    o->setProperty ("bank", nutzer ? "user" : "factory");
    o->setProperty ("kategorie", ev != nullptr ? ev->getProperty ("kategorie") : juce::var());
    o->setProperty ("nr", ev != nullptr ? ev->getProperty ("nr") : juce::var());
    o->setProperty ("level", eintrag->level);
    o->setProperty ("modus", eintrag->modus);
    // The last five digits are announced: 1234567 becomes 34567.
    o->setProperty ("seed", (juce::int64) (eintrag->saat % 100000));
    o->setProperty ("kobbelSaat", eintrag->kobbelSaat >= 1 ? juce::var (eintrag->kobbelSaat) : juce::var());
    o->setProperty ("multi", eintrag->multi);
    o->setProperty ("klangBereit", false);
    const juce::File datei (eintrag->pfad);
    if (const auto regler = reglerAusDatei (datei); ! regler.isVoid())
        o->setProperty ("regler", regler);

    // The announcement goes out before the load is marked as pending, so the page hears of the
    // preset first.
    if (sender)
        sender ("vornaPresetLaedt", payload);

    // The pending load is a single path, not a queue: a second command before the tick has taken
    // it replaces the first. Preloading starts now so that the sound can be prepared in the
    // meantime.
    presetPfad = datei;
    presetWartet = true;
    presetSeit = jetzt();
    prozessor->vorlader().vorladen (datei);
    merke ("klangBereit", false);
}

void Bruecke::presetSpeichern (const juce::var& event)
{
    auto& p = *prozessor;
    const auto ordner = p.presetOrdner();
    // An unchanged user preset is not saved again. A changed one, a factory preset or no preset at
    // all continues and becomes a new file.
    if (const auto aktuell = p.presetVerwaltung().presetDatei(); aktuell.isNotEmpty() && juce::File::isAbsolutePath (aktuell)
                                                && istNutzerPresetDatei (ordner, juce::File (aktuell))
                                                && ! p.presetVerwaltung().istPresetVeraendert())
    {
        hinweis ("Already saved.");
        return;
    }

    const int levelNr = angezeigteEbene();
    const auto& gehoert = gespielterLevel();
    // The folder follows the level being heard: mode 1 goes to Texture, mode 3 to Pads and the
    // rest to Plucks-Keys. Without a valid level or mode the fallback 2 also ends in Plucks-Keys.
    const int m = gehoert.nr > 0 && gehoert.modus >= 0 && gehoert.modus <= 5 ? (int) gehoert.modus : 2;
    const int kategorie = m == 1 ? 2 : m == 3 ? 1 : 0;

    // The name takes its mode from aktuellerModus instead, so name and folder can come from
    // different modes. Mode 1 at level 12 gives "MOVEMENT LV12".
    const int modus = std::clamp (aktuellerModus(), 0, 5);
    const juce::String name = juce::String (modusNamen[modus]) + " LV" + juce::String (levelNr);

    const auto zielOrdner = kvo::preset::ordnerAnlegen (ordner.nutzer.getChildFile (kategorieOrdner[kategorie]));
    const auto datei = kvo::preset::neuerPresetName (zielOrdner, name, {});

    // A favourite entry may remain from an earlier file at this path; without its removal the new
    // preset would start out as a favourite.
    auto favoriten = presetFavoritenLesen();
    if (favoritEntfernen (favoriten, datei.getFullPathName()))
        presetFavoritenSchreiben (favoriten);

    kvo::preset::Meta meta;
    meta.name = datei.getFileNameWithoutExtension();
    meta.category = kategorieOrdner[kategorie];
    meta.typ = bauformAusNachricht (event);

    // The creature seed is set before the preset is written, through the same command the page
    // uses, so the same upper limit applies.
    if (feldInt (event, "kobbelSaat", 0) > 0)
    {
        auto* k = new juce::DynamicObject();
        k->setProperty ("saat", feldInt (event, "kobbelSaat", 0));
        kobbelSaat (juce::var (k));
    }

    const auto* ev = event.getDynamicObject();
    // A seed that is missing or void in the message is replaced by the current one.
    const bool mitSaat = ev != nullptr && ev->hasProperty ("seed") && ! ev->getProperty ("seed").isVoid();
    const std::int64_t saat = mitSaat ? kobbelEintragBilden (event).seed : (std::int64_t) aktuelleSaat();
    const auto& k = gezeigtesKobbel;
    // The creature is stored with the preset only if its stage fits the level and its seed equals
    // the one being saved. A creature left on show from another sound is thereby left out.
    const bool gefangen = kobbelPasst (k, levelNr) && k.seed == saat;
    if (gefangen)
        kobbelEintragen (meta, k);

    const auto bericht = p.presetVerwaltung().presetSpeichern (datei, meta, false);
    if (! bericht.ok)
    {
        hinweis (bericht.fehler);
        vergiss ("presets");
        return;
    }

    // The collection is marked after the file has been written, so a failed save leaves it alone.
    if (gefangen && sammlungVermerken (k, true))
        vergiss ("collection");
    const auto liste = presetListe();
    // The user tables start at 3, so Pads is table 4. If the new file is not found, nr stays 0 and
    // presetNeu is left out of the message.
    const auto& zeilen = presetTabelle[(std::size_t) (3 + kategorie)];
    int nr = 0;
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        if (gleicherPfad (zeilen[i].pfad, datei.getFullPathName()))
            nr = (int) i + 1;
    if (sender)
    {
        auto* o = new juce::DynamicObject();
        const juce::var wert (o);
        o->setProperty ("presets", liste);
        if (nr > 0)
        {
            auto* neu = new juce::DynamicObject();
            neu->setProperty ("kategorie", kategorieSchluessel[kategorie]);
            neu->setProperty ("nr", nr);
            o->setProperty ("presetNeu", juce::var (neu));
        }
        sender ("vornaZustand", wert);
    }
    // The list has just been sent directly; noting it as known keeps it from going out a second
    // time.
    merke ("presets", liste);
}

void Bruecke::presetAktualisieren (const juce::var& event)
{
    auto& p = *prozessor;
    const auto pfad = p.presetVerwaltung().presetDatei();
    // A path that is empty or not absolute becomes the empty File, which the next check refuses
    // together with factory presets.
    const juce::File f = pfad.isNotEmpty() && juce::File::isAbsolutePath (pfad) ? juce::File (pfad) : juce::File();
    if (f == juce::File() || ! istNutzerPresetDatei (p.presetOrdner(), f))
    {
        hinweis ("Factory presets are read-only - catch it as new.");
        vergiss ("kannUpdate");
        return;
    }

    // The file's own details are read first, so the update keeps what is not set below. A missing
    // name falls back to the file name and a missing category to the folder name.
    kvo::preset::Meta meta;
    if (const auto xml = kvo::preset::presetXmlLesen (f))
        kvo::preset::leseMeta (*xml, meta);
    if (meta.name.isEmpty())
        meta.name = f.getFileNameWithoutExtension();
    if (meta.category.isEmpty())
        meta.category = f.getParentDirectory().getFileName();
    meta.typ = bauformAusNachricht (event);

    const int levelNr = angezeigteEbene();
    // Here stage and level decide alone; unlike saving as new, the seed is not compared. If the
    // creature does not fit, the details read from the file stay.
    if (kobbelPasst (gezeigtesKobbel, levelNr))
        kobbelEintragen (meta, gezeigtesKobbel);

    const auto bericht = p.presetVerwaltung().presetSpeichern (f, meta, true);
    if (! bericht.ok)
    {
        hinweis (bericht.fehler);
        return;
    }
    hinweis ("Capsule updated.");
    for (const char* key : { "presets", "preset", "veraendert", "kannUpdate" })
        vergiss (key);
}

void Bruecke::presetUmbenennen (const juce::var& event)
{
    bool nutzer = false;
    const auto eintrag = presetFinden (event, false, &nutzer);
    const auto name = feldText (event, "name").trim().toUpperCase().substring (0, kvo::preset::presetNamenLaenge);
    // The list is forgotten before the early returns, so a refused name also disappears from the
    // page.
    vergiss ("presets");
    const auto legal = kvo::preset::legalerPresetStamm (name);
    if (! eintrag || ! nutzer || legal.isEmpty())
        return;

    const juce::File datei (eintrag->pfad);
    const auto ordner = datei.getParentDirectory();
    // A name that gives the same path, ignoring case, counts as no change. The "./" keeps JUCE
    // from taking a name that begins with "~" for an absolute path on macOS and Linux.
    if (gleicherPfad (ordner.getChildFile ("./" + legal + ".vorna").getFullPathName(), datei.getFullPathName()))
        return;
    const auto ziel = kvo::preset::neuerPresetName (ordner, name, datei);
    if (ziel == datei)
        return;
    juce::String fehler;
    if (prozessor->presetOrdner().umbenennen (datei, ziel, fehler, false))
        presetUmbenannt (datei, ziel);
    else
        hinweis (fehler);
}

void Bruecke::presetKategorie (const juce::var& event)
{
    bool nutzer = false;
    const auto eintrag = presetFinden (event, true, &nutzer);
    // An unknown category comes back negative and ends the command below, before it can index
    // kategorieOrdner.
    const int kategorie = presetKategorieNormalisieren (feldText (event, "neu"));
    vergiss ("presets");
    if (! eintrag || kategorie < 0 || ! nutzer)
        return;

    const auto ordner = prozessor->presetOrdner();
    const juce::File datei (eintrag->pfad);
    const auto zielOrdner = kvo::preset::ordnerAnlegen (ordner.nutzer.getChildFile (kategorieOrdner[kategorie]));
    const auto ziel = kvo::preset::neuerPresetName (zielOrdner, datei.getFileNameWithoutExtension(), datei);
    // The preset already lies in that category, so there is nothing to move.
    if (gleicherPfad (ziel.getFullPathName(), datei.getFullPathName()))
        return;
    juce::String fehler;
    if (ordner.umbenennen (datei, ziel, fehler, false))
    {
        // Moving a file does not renew its modification time, so it is set to now explicitly.
        ziel.setLastModificationTime (juce::Time::getCurrentTime());
        presetUmbenannt (datei, ziel);
    }
    else
    {
        hinweis (fehler);
    }
}

void Bruecke::presetLoeschen (const juce::var& event)
{
    bool nutzer = false;
    const auto eintrag = presetFinden (event, false, &nutzer);
    vergiss ("presets");
    if (! eintrag)
        return;
    if (! nutzer)
    {
        hinweis ("Factory presets cannot be deleted.");
        return;
    }

    const juce::File datei (eintrag->pfad);
    const auto name = datei.getFileNameWithoutExtension();
    // A preset can have an audio folder beside it, which goes to the recycle bin too; a preset
    // without one needs just the first step.
    const auto audio = kvo::preset::vornaAudioOrdner (datei);
    if (! kvo::preset::inPapierkorb (datei) || (audio.exists() && ! kvo::preset::inPapierkorb (audio)))
    {
        hinweis ("Could not delete \"" + name + "\".");
        return;
    }

    // The user index still lists the deleted file, so it is declared invalid before the favourites
    // and the current preset are tidied up.
    prozessor->presetVerwaltung().nutzerIndex().ungueltig();
    auto favoriten = presetFavoritenLesen();
    if (favoritEntfernen (favoriten, eintrag->pfad))
        presetFavoritenSchreiben (favoriten);
    // If the deleted preset was the current one, its path is cleared, after which presetWert is
    // void and kannUpdate is false.
    if (gleicherPfad (prozessor->presetVerwaltung().presetDatei(), eintrag->pfad))
        prozessor->presetVerwaltung().presetDateiSetzen (juce::String());
    hinweis ("Preset \"" + name + "\" moved to the recycle bin.");
}

void Bruecke::presetFavorit (const juce::var& event)
{
    if (const auto eintrag = presetFinden (event, true))
    {
        auto favoriten = presetFavoritenLesen();
        if (feldBool (event, "an", false))
        {
            // The test ignores case, as favoritEntfernen does, so one file cannot be added twice
            // in different spellings.
            if (! favoriten.contains (eintrag->pfad, true))
                favoriten.add (eintrag->pfad);
        }
        else
        {
            favoritEntfernen (favoriten, eintrag->pfad);
        }
        presetFavoritenSchreiben (favoriten);
    }
    vergiss ("presets");
}
} // namespace kvo::web

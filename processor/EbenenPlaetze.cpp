// Level slots: library levels taken into tracks, the originals they replaced, the undo of the
// track settings these swaps change, the previews of a layer, a library level or an original, and
// the favourite marks of the library.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/EbenenPlaetze.h"

#include "processor/KlangSperre.h"
#include "processor/Spuren.h"
#include "content/DatenOrdner.h"
#include "session/EbenenFavoriten.h"

#include "Kern/Rezept/ModusWahl.h"
#include "Kern/Stimmen/SampleBau.h"
#include "dive/Teilmischung.h"

#include <algorithm>
#include <utility>

namespace
{
bool gueltigeSpur (int spur) noexcept
{
    return spur >= 0 && spur < 5;
}

// Runs its task when the scope ends, so each early return after its declaration gets the same
// clean-up. Copying is ruled out because a second copy would run the task a second time.
template <typename F>
class AmEnde
{
public:
    explicit AmEnde (F f) : aufgabe (std::move (f)) {}
    ~AmEnde() { aufgabe(); }
    AmEnde (const AmEnde&) = delete;
    AmEnde& operator= (const AmEnde&) = delete;

private:
    F aufgabe;
};

// The track's settings with the level's own where it carries them; pan and volume stay.
spur::Einstellung mitEbenenEinstellung (spur::Einstellung e, const kvo::preset::NutzerEbene& ebene)
{
    // A level without track settings of its own hands the given ones back unchanged.
    if (! ebene.hatSpur)
        return e;
    e.loop = ebene.loop;
    e.okt = ebene.okt;
    e.von = ebene.von;
    e.bis = ebene.bis;
    e.rueck = ebene.rueck;
    e.multi = ebene.multi;
    return e;
}

// Sounds of fewer samples count as none.
bool hatKlang (const tvn::Klang& k, int mindestens = 65)
{
    // With the default limit 64 samples still count as no sound and 65 as one. The null test has
    // to come first.
    return k != nullptr && k->getNumSamples() >= mindestens;
}
} // namespace

EbenenPlaetze::EbenenPlaetze (tvn::Tauchgang& t, kvo::SampleStimmen& s, Spuren& sp, juce::Random& z, Anbindung a)
    : tauchgang (t), stimmen (s), spuren (sp), zufall (z), anbindung (std::move (a))
{
}

// Looks for the sound in a small ring cache under file path and key, and loads it only on a miss.
// Null means the load failed; `rate` and the cache then stay as they were.
tvn::Klang EbenenPlaetze::ebenenAudio (const kvo::preset::NutzerEbene& ebene, double& rate)
{
    const auto name = ebene.datei.getFullPathName();
    const int schluessel = ebene.schluessel();
    for (const auto& e : ebenenAudioCache)
        if (e.audio != nullptr && e.schluessel == schluessel && e.datei == name)
        {
            rate = e.rate;
            return e.audio;
        }
    tvn::Klang audio;
    double geladen = 0.0;
    juce::String meldung;
    if (! ebene.audioLaden (audio, geladen, meldung) || audio == nullptr)
        return nullptr;
    // The slot filled longest ago is overwritten, however recently it was read; after the last
    // slot the counter returns to 0.
    ebenenAudioCache[static_cast<std::size_t> (ebenenAudioNaechster)] = { name, schluessel, audio, geladen };
    ebenenAudioNaechster = (ebenenAudioNaechster + 1) % static_cast<int> (ebenenAudioCache.size());
    rate = geladen;
    return audio;
}

// Gives the library index only while the track still plays the very buffer noted when the level
// was taken. Once the dive changes the track's sound the link counts as broken, without anybody
// having to clear it.
int EbenenPlaetze::bibliothekIndexVonSpur (int spur)
{
    if (! gueltigeSpur (spur))
        return -1;
    const auto& b = bibliothekSpuren[static_cast<std::size_t> (spur)];
    if (b.index < 0 || b.index >= static_cast<int> (ebenen.size()))
        return -1;
    // The note does not keep the sound alive: lock() gives null once the last owner has let go of
    // it, and the answer is then -1.
    const auto gemerkt = b.klang.lock();
    const auto& s = tauchgang.spuren[static_cast<std::size_t> (spur)];
    const auto jetzt = s.level.aktuellerKlang();
    if (gemerkt == nullptr || ! s.aktiv || ! hatKlang (jetzt) || jetzt.get() != gemerkt.get())
        return -1;
    // A rescan can put another level at this index, so level number and seed must match as well.
    const auto& e = ebenen[static_cast<std::size_t> (b.index)];
    if (b.levelNr != e.level || b.saat != static_cast<int> (e.saat))
        return -1;
    return b.index;
}

// The number to show for the track's original: the kept one while a library sound plays in its
// place, else that of the dive's own sound, and 0 when the track has none.
int EbenenPlaetze::originalNummer (int spur)
{
    if (! gueltigeSpur (spur))
        return 0;
    const auto& o = originalSpuren[static_cast<std::size_t> (spur)];
    if (o.vorhanden && bibliothekIndexVonSpur (spur) >= 0)
        return o.levelNr;
    for (const auto& k : tauchgang.spurKlaenge())
        if (k.spur == spur)
            return k.nr;
    return 0;
}

// Puts library level `index` into the track; a negative index draws one at random. The sound is
// loaded first, then swapped under the lock, and only after a successful swap are the original,
// the undo step, the settings and the library link recorded.
bool EbenenPlaetze::bibliothekNehmen (int spur, int index)
{
    if (! gueltigeSpur (spur))
        return false;
    bool vorschauBeendet = false;
    // Covers the ways out before the swap has succeeded: a running preview ends there and the
    // track gets its settings back. The flag is declared first because the guard still reads it in
    // its destructor.
    const AmEnde aufraeumen ([this, &vorschauBeendet] {
        if (! vorschauBeendet)
            vorhoerEnden();
    });
    const auto su = static_cast<std::size_t> (spur);

    if (index < 0)
    {
        if (ebenen.empty())
            ebenenFavoritenLaden();
        // With no library level even after a scan, the dive replaces the track's sound itself. The
        // counter goes up before each call, so no two calls in a row pass the same number.
        if (ebenen.empty())
        {
            bibliothekSpuren[su] = {};
            // Only a track that changed at once counts as taken.
            return tauchgang.ersetzeSpur (spur, ++spurErsetzZaehler, -1) == tvn::Tauchgang::SpurAntwort::geaendert;
        }
        const int zahl = static_cast<int> (ebenen.size());
        index = zufall.nextInt (zahl);
        // A draw that hits the level noted for this track moves on by one, wrapping at the end: of
        // 3 levels with index 2 noted, drawing 2 gives 0. A single level can only be taken again.
        if (zahl >= 2 && index == bibliothekSpuren[su].index)
            index = (index + 1) % zahl;
    }
    if (ebenen.empty())
        ebenenFavoritenLaden();
    // Also catches a library that is still empty, since index 0 is then not below size 0.
    if (index >= static_cast<int> (ebenen.size()))
        return false;
    // A copy: a rescan below must not pull the entry away.
    const auto ebene = ebenen[static_cast<std::size_t> (index)];

    // A function rather than a value, because the calls below can change the current level and its
    // number is asked for again after them.
    const auto levelNr = [this] { return tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)].nr; };
    const bool leererTauchgang = levelNr() < 1;
    if (leererTauchgang)
    {
        ebenenPlatzGeaendert (true, false);
        tauchgang.druecke (true);
    }

    double rate = 0.0;
    const auto audio = ebenenAudio (ebene, rate);
    if (audio == nullptr)
        return false;

    // The original is kept apart until the swap is done, so a refusal changes nothing. A preview
    // of this track changed its settings for the preview only: the saved ones are the track's.
    const bool eigeneVorschau = vorhoerGesichert && vorhoerSpur == spur;
    const auto einstellung = eigeneVorschau ? vorhoerSicherung : spuren.spurEinstellungen (spur);
    // Taking several library levels in a row keeps the first original: with dive level 12 replaced
    // by A and then by B, the second swap finds A still linked and leaves 12 in place.
    const bool neuesOriginal = ! originalSpuren[su].vorhanden || bibliothekIndexVonSpur (spur) < 0;
    OriginalSpur original;
    bool diveKlangGefunden = false;
    if (neuesOriginal && levelNr() >= 1)
        for (const auto& k : tauchgang.spurKlaenge())
            if (k.spur == spur)
            {
                // The closing -1 says that this original came from the dive and not from the
                // library; originalNehmen decides by it whether a library link is restored.
                original = { true, spur, k.nr, k.saat, k.vorschlag, k.rate, k.klang, einstellung, -1 };
                diveKlangGefunden = true;
                break;
            }

    {
        // The lock covers the swap alone and is released before settings and zones are touched.
        const KlangSperre sperre (anbindung.klangSperren);
        if (! tauchgang.setzeSpurKlang (spur, { spur, ebene.level, static_cast<int> (ebene.saat), ebene.vorschlag, rate, audio }))
            return false;
    }
    if (neuesOriginal)
        originalSpuren[su] = original;

    spurRueckgaengigMerken (spur, einstellung);

    // Needed after a preview of this track even when the level brings no settings: the track still
    // carries the previewed ones, and this puts the saved ones back.
    if (ebene.hatSpur || eigeneVorschau)
        spuren.spurEinstellen (spur, mitEbenenEinstellung (einstellung, ebene));

    vorschauBeendet = true;
    vorhoerAufgeben (spur);
    anbindung.zonenNeuBauen();

    // The link notes the buffer the track holds now, not the one handed in, since
    // bibliothekIndexVonSpur compares against the former. A sound under 65 samples leaves it
    // empty, and the track then does not count as playing a library level.
    auto& b = bibliothekSpuren[su];
    b = { index, ebene.level, static_cast<int> (ebene.saat), {} };
    const auto jetzt = tauchgang.spuren[su].level.aktuellerKlang();
    if (hatKlang (jetzt))
        b.klang = jetzt;

    // The track had no dive sound to keep, so the library level itself becomes its original, with
    // its index for restoring the link later.
    if (neuesOriginal && ! diveKlangGefunden)
        originalSpuren[su] = { true, spur, ebene.level, static_cast<int> (ebene.saat), ebene.vorschlag, rate, audio, einstellung, index };

    if (leererTauchgang)
    {
        if (levelNr() < 1)
        {
            tauchgang.holeEi();
            ebenenPlatzGeaendert (false, true);
        }
        schluepfen = true;
    }
    return true;
}

// A kept original alone is not enough: once the track's sound has changed by other means, there is
// no library level left to swap back from.
bool EbenenPlaetze::hatOriginalZurueck (int spur)
{
    return gueltigeSpur (spur) && originalSpuren[static_cast<std::size_t> (spur)].vorhanden
           && bibliothekIndexVonSpur (spur) >= 0;
}

// Puts the kept original back into the track. With nothing to put back it only ends the preview
// and still returns true; false means that the dive did not take the sound.
bool EbenenPlaetze::originalNehmen (int spur)
{
    if (! hatOriginalZurueck (spur))
    {
        vorhoerEnden();
        return true;
    }
    const auto su = static_cast<std::size_t> (spur);
    const auto o = originalSpuren[su];

    {
        const KlangSperre sperre (anbindung.klangSperren);
        // The dive builds the level from the original's sound the way it takes any outside sound:
        // a fresh id, the environment's values, the first level's source.
        const bool genommen = tauchgang.spurenModus && o.klang != nullptr && ! tauchgang.levelListe.empty()
                              && tauchgang.setzeSpurKlang (spur, { spur, o.levelNr, o.saat, o.vorschlag, o.rate, o.klang });
        if (! genommen)
        {
            vorhoerEnden();
            return false;
        }
        tauchgang.gleicheSpurenAb();
    }

    const bool eigeneVorschau = vorhoerGesichert && vorhoerSpur == spur;
    // The undo step holds the settings from before the swap. During a preview of this track those
    // are the saved ones, not the ones being heard.
    spurRueckgaengigMerken (spur, eigeneVorschau ? vorhoerSicherung : spuren.spurEinstellungen (spur));
    spuren.spurEinstellen (spur, o.einstellung);
    vorhoerAufgeben (spur);
    // The voices follow the track's new sound (the handler was held back during the swap).
    anbindung.zonenNeuBauen();

    // An original that is itself a library level gets its link back and stays kept. One from the
    // dive clears both records, so hatOriginalZurueck turns false.
    if (o.bibliothekIndex >= 0 && o.bibliothekIndex < static_cast<int> (ebenen.size()))
    {
        auto& b = bibliothekSpuren[su];
        b = { o.bibliothekIndex, o.levelNr, o.saat, {} };
        const auto jetzt = tauchgang.spuren[su].level.aktuellerKlang();
        if (hatKlang (jetzt))
            b.klang = jetzt;
    }
    else
    {
        bibliothekSpuren[su] = {};
        originalSpuren[su] = {};
    }
    ebenenPlatzGeaendert (true, true);
    return true;
}

// Must run before a preview changes the track's settings. A second preview on the same track keeps
// the first saved set; saving again would take the first preview's settings for the track's own.
void EbenenPlaetze::vorhoerSichern (int spur)
{
    // Another track's preview gives its settings back first: one saved set belongs to one track.
    if (vorhoerGesichert && vorhoerSpur != spur)
    {
        if (gueltigeSpur (vorhoerSpur))
            spuren.spurEinstellen (vorhoerSpur, vorhoerSicherung);
        vorhoerGesichert = false;
    }
    if (! vorhoerGesichert)
    {
        vorhoerSicherung = spuren.spurEinstellungen (spur);
        vorhoerGesichert = true;
    }
}

void EbenenPlaetze::vorhoerLaden (int spur, const juce::AudioBuffer<float>& klang, double rate,
                                         const juce::String& name, const void* kennung, int schluessel)
{
    // Voice slots are one above the track index: track 0 plays from slot 1, track 4 from slot 5.
    const int slot = spur + 1;
    kvo::baueSampleDaten (stimmen, slot, klang, rate, name, {}, 1.0f);
    anbindung.zoneStimmen (slot, klang, rate, kennung, schluessel);
}

// Plays one layer, counted from 1, in place of the whole track; below 1 the track's normal sound
// returns. The track's settings are not changed, so nothing is saved for it.
bool EbenenPlaetze::schichtVorhoeren (int spur, int schicht)
{
    if (! gueltigeSpur (spur))
        return false;
    if (schicht < 1)
    {
        anbindung.vorhoerZoneSetzen (-1);
        anbindung.zonenMaskeAnwenden();
        anbindung.zonenNeuBauen();
        return true;
    }
    // Only the first eight layers can be masked, so only they can be heard alone.
    const auto& ebene = tauchgang.spuren[static_cast<std::size_t> (spur)].level.ebene;
    if (ebene == nullptr || schicht > 8 || static_cast<int> (ebene->teile.size()) < schicht)
        return false;
    // A set bit leaves its layer out, so just the wanted bit is cleared: layer 3 gives 0xff
    // without 4, which is 0xfb.
    const auto maske = static_cast<std::uint8_t> (0xff & ~(1 << (schicht - 1)));
    const auto teil = tvn::mischeTeile (*ebene, maske);
    if (teil.getNumSamples() <= 63)
        return false;
    const double zonenRate = anbindung.zonenRate (spur);
    // A zone rate of 1000 Hz or less, such as 0, counts as unknown, and the message thread's rate
    // is used.
    const double rate = zonenRate > 1000.0 ? zonenRate : anbindung.nachrichtenRate();
    vorhoerLaden (spur, teil, rate, "Layer " + juce::String (schicht) + " of track " + juce::String (spur + 1), nullptr, 0);
    anbindung.vorhoerZoneSetzen (spur);
    anbindung.zonenMaskeAnwenden();
    return true;
}

// Plays a library level on the track without taking it; a negative index ends the preview. The
// sound is fetched before anything is changed, so a failed load leaves a running preview as it is.
bool EbenenPlaetze::bibliothekVorhoeren (int spur, int index)
{
    if (! gueltigeSpur (spur))
        return false;
    if (index < 0)
    {
        vorhoerEnden();
        return true;
    }
    if (ebenen.empty())
        ebenenFavoritenLaden();
    if (index >= static_cast<int> (ebenen.size()))
        return false;
    const auto ebene = ebenen[static_cast<std::size_t> (index)];
    double rate = 0.0;
    const auto audio = ebenenAudio (ebene, rate);
    if (audio == nullptr)
        return false;

    vorhoerSichern (spur);
    // Starts from the saved settings, not the current ones, or the region and loop of the level
    // previewed before would carry over into this one.
    spuren.spurEinstellen (spur, mitEbenenEinstellung (vorhoerSicherung, ebene));
    const double r = rate > 0.0 ? rate : anbindung.nachrichtenRate();
    vorhoerLaden (spur, *audio, r, "Library LV" + juce::String (ebene.level) + " " + ebene.preset, audio.get(),
                  ebene.schluessel());
    // Set only now, because vorhoerSichern still needs the old track to give its settings back.
    vorhoerSpur = spur;
    anbindung.vorhoerZoneSetzen (spur);
    anbindung.zonenMaskeAnwenden();
    return true;
}

bool EbenenPlaetze::originalVorhoeren (int spur)
{
    if (! hatOriginalZurueck (spur))
    {
        vorhoerEnden();
        return true;
    }
    const auto& o = originalSpuren[static_cast<std::size_t> (spur)];
    if (o.klang == nullptr)
        return false;
    // This copy holds the sound for the length of the preview's set-up, whatever happens to the
    // kept record.
    const auto klang = o.klang;
    const auto einstellung = o.einstellung;
    vorhoerSichern (spur);
    spuren.spurEinstellen (spur, einstellung);
    const double r = o.rate > 0.0 ? o.rate : anbindung.nachrichtenRate();
    vorhoerLaden (spur, *klang, r, "Original LV" + juce::String (o.levelNr), klang.get(), 0);
    vorhoerSpur = spur;
    anbindung.vorhoerZoneSetzen (spur);
    anbindung.zonenMaskeAnwenden();
    return true;
}

void EbenenPlaetze::vorhoerAufheben()
{
    if (vorhoerSpur < 0 && anbindung.vorhoerZone() < 0)
        return;
    vorhoerEnden();
}

void EbenenPlaetze::vorhoerEnden()
{
    // The saved settings go back with the state: kept, they would later land on another track.
    const bool lief = vorhoerSpur >= 0 || anbindung.vorhoerZone() >= 0 || vorhoerGesichert;
    // The settings go back before the track number is cleared, since the number says where they
    // belong.
    if (vorhoerGesichert && gueltigeSpur (vorhoerSpur))
        spuren.spurEinstellen (vorhoerSpur, vorhoerSicherung);
    vorhoerGesichert = false;
    vorhoerSpur = -1;
    anbindung.vorhoerZoneSetzen (-1);
    anbindung.zonenMaskeAnwenden();
    // A preview sound may still sit in a voice slot.
    if (lief)
        anbindung.zonenNeuBauen();
}

// Ends the preview after a swap. Unlike vorhoerEnden it leaves the settings of `spur` alone, as
// the caller has just given it new ones, and it leaves rebuilding the zones to the caller.
void EbenenPlaetze::vorhoerAufgeben (int spur)
{
    if (vorhoerGesichert && vorhoerSpur != spur && gueltigeSpur (vorhoerSpur))
        spuren.spurEinstellen (vorhoerSpur, vorhoerSicherung);
    vorhoerGesichert = false;
    vorhoerSpur = -1;
    anbindung.vorhoerZoneSetzen (-1);
    anbindung.zonenMaskeAnwenden();
}

void EbenenPlaetze::spurRueckgaengigMerken (int spur, const spur::Einstellung& einstellung)
{
    // Notes the length of the dive's track history along with the settings, so the step must be
    // recorded after the swap it belongs to. Beyond the limit the oldest step is dropped.
    spurRueckgaengig.push_back ({ static_cast<int> (tauchgang.spurVerlauf.size()), spur, einstellung });
    if (spurRueckgaengig.size() > maxSpurRueckgaengig)
        spurRueckgaengig.erase (spurRueckgaengig.begin());
}

// Ends only what the zones play: saved settings and the noted preview track stay as they are.
void EbenenPlaetze::vorhoerBeenden()
{
    if (! gueltigeSpur (anbindung.vorhoerZone()))
        return;
    anbindung.vorhoerZoneSetzen (-1);
    anbindung.zonenMaskeAnwenden();
    anbindung.zonenNeuBauen();
}

// Forgets the preview without giving the saved settings back and without rebuilding the zones.
void EbenenPlaetze::vorhoerZuruecksetzen()
{
    vorhoerGesichert = false;
    vorhoerSpur = -1;
    anbindung.vorhoerZoneSetzen (-1);
    anbindung.zonenMaskeAnwenden();
}

// Follows an undo in the dive: steps noted at a longer history than the present one are taken
// back. With steps at 3 and 4 and a history now 2 long, 4 goes first and then 3, so a track
// changed twice ends with its oldest settings. Returns whether any were restored.
bool EbenenPlaetze::spurEinstellungenZurueckrollen()
{
    bool zurueck = false;
    while (! spurRueckgaengig.empty()
           && spurRueckgaengig.back().spurSaetze > static_cast<int> (tauchgang.spurVerlauf.size()))
    {
        const auto schritt = spurRueckgaengig.back();
        spurRueckgaengig.pop_back();
        spuren.spurEinstellen (schritt.spur, schritt.einstellung);
        zurueck = true;
    }
    return zurueck;
}

EbenenPlaetze::EbenenBeschreibung EbenenPlaetze::nutzerEbeneBeschreibung (const kvo::preset::NutzerEbene& ebene) const
{
    EbenenBeschreibung b;
    b.text = ebene.bauform;
    if (ebene.rezeptModus >= 0)
    {
        // A mode stored with the recipe takes precedence and is marked as stored; otherwise it is
        // worked out below from the level's seed and number, with numbers under 1 counting as 1.
        b.modus = ebene.rezeptModus;
        b.gespeichert = true;
    }
    else if (ebene.modus >= 0 && tauchgang.umgebung)
    {
        const auto werte = tvn::Tauchgang::motorWerteFuer (tauchgang.umgebung().motorWerte, ebene.modus, 50, true);
        if (werte != nullptr)
            b.modus = kvo::rek::waehleModus (*werte, ebene.saat, std::max (1, ebene.level));
    }
    return b;
}

void EbenenPlaetze::ebenenPlatzGeaendert (bool veraendert, bool neuBauen)
{
    if (veraendert)
        anbindung.markierePresetVeraendert();
    if (neuBauen)
        anbindung.schnappschussBauen();
}

// ---- the user levels and the favourite marks read and written with them ----
void EbenenPlaetze::ebenenFavoritenLaden()
{
    // Always a fresh scan: the page asks for the library after presets were saved or moved.
    ebenen = anbindung.nutzerIndexFrisch();
    // The marks are read once; later scans keep those in memory.
    if (! favoritenGeladen)
        ebenenFavoritenLesen();
}

void EbenenPlaetze::ebenenFavoritenLesen()
{
    // Set before reading, so a file without marks is not read again at each scan.
    favoritenGeladen = true;
    bibliothekFavoriten = kvo::ebenen::favoritenLesen (kvo::preset::ebenenFavoritenDatei());
}

void EbenenPlaetze::ebenenFavoritenSchreiben()
{
    const auto datei = kvo::preset::ebenenFavoritenDatei();
    // Without a file to write to, the marks last only as long as this object.
    if (datei != juce::File())
        kvo::ebenen::favoritenSchreiben (datei, bibliothekFavoriten, ebenen);
}

// Sets or removes a mark and writes the file only when something changed. A mark already in the
// wanted state returns true; false is left for an invalid index or a level without a key.
bool EbenenPlaetze::bibliothekFavorit (int index, bool an)
{
    if (ebenen.empty())
        ebenenFavoritenLaden();
    if (index < 0 || index >= static_cast<int> (ebenen.size()))
        return false;
    const int k = ebenen[static_cast<std::size_t> (index)].schluessel();
    // Key 0 cannot carry a mark, or all levels with that key would share it.
    if (k == 0)
        return false;
    const auto it = std::find (bibliothekFavoriten.begin(), bibliothekFavoriten.end(), k);
    const bool drin = it != bibliothekFavoriten.end();
    if (an && ! drin)
        bibliothekFavoriten.push_back (k);
    else if (! an && drin)
        bibliothekFavoriten.erase (it);
    else
        return true;
    ebenenFavoritenSchreiben();
    return true;
}

bool EbenenPlaetze::bibliothekIstFavorit (const kvo::preset::NutzerEbene& ebene) const
{
    const int k = ebene.schluessel();
    return k != 0 && std::find (bibliothekFavoriten.begin(), bibliothekFavoriten.end(), k) != bibliothekFavoriten.end();
}

// The preset snapshot (what a save would store now), the change test against the last load or
// save, the layers a preset save stores, and the missing one-shots of the current preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PresetVerwaltung.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "content/OneShotBibliothek.h"
#include "content/SampleVerweise.h"
#include "content/VerweisSuche.h"

#include <cmath>

namespace
{
// Keeps a picture of what a save would store and tells whether the current preset has changed
// since the baseline. schnappschussBauen gathers everything anew, schnappschussAuffrischen copies
// the last picture, and both end in schnappschussVeroeffentlichen, which adds the side trees and
// the change state. The baseline in parameterBasis comes from parameterMerken. Other threads work
// from the published picture and the parameters' atomic values. presetEbenenVerteilen sorts loaded
// layers into waiting lists, which the snapshot and zustandsEbenen use as long as the dive has no
// such layers itself.
const juce::Identifier paramTyp ("PARAM");
const juce::Identifier presetKnotenTyp ("VORNA_PRESET");

// Shares the sound through its pointer instead of copying samples. A spur of -1 means the layer
// belongs to no track or slot.
kvo::preset::EbeneAudio ebeneAus (const char* rolle, const tvn::Klang& klang, double rate, int nummer,
                                  std::uint32_t saat, int vorschlag, int spur = -1)
{
    kvo::preset::EbeneAudio e;
    e.role = rolle;
    e.audio = klang;
    e.rate = rate;
    e.level = nummer;
    e.seed = saat;
    e.proposal = vorschlag;
    e.track = spur;
    return e;
}
} // namespace

// Keeps references to objects it does not own, so they must outlive it. evolveZeiger refers to the
// pointer itself, so a parameter assigned after construction is seen too.
PresetVerwaltung::PresetVerwaltung (juce::AudioProcessorValueTreeState& p, const ReglerSatz& r, tvn::Tauchgang& t,
                                    kvo::OneShotPlaetze& o, juce::AudioFormatManager& f, const kvo::rek::MotorWerte& m,
                                    juce::String& meldung, bool& spuren, std::atomic<int>& evolve,
                                    juce::AudioParameterBool* const& evolveParameter, Anbindung a)
    : parameter (p), regler (r), tauchgang (t), oneShots (o), formate (f), rezept (m), zustandsMeldung (meldung),
      spurenModus (spuren), evolveStand (evolve), evolveZeiger (evolveParameter), an (std::move (a))
{
}

juce::String PresetVerwaltung::presetName() const
{
    return presetDateiPfad.isEmpty() ? juce::String() : juce::File (presetDateiPfad).getFileNameWithoutExtension();
}

// The path decides whether the level counts as the preset's own and where its audio file is looked
// for, so the snapshot is built anew.
void PresetVerwaltung::presetDateiSetzen (const juce::String& pfad)
{
    presetDateiPfad = pfad;
    schnappschussBauen();
}

// Without the layer the snapshot can take its sound only from the dive.
void PresetVerwaltung::presetEbeneVergessen()
{
    an.presetEbeneSetzen (nullptr);
    schnappschussBauen();
}

// The main sound comes from the first case that fits: the preset's own untouched layer, the dive's
// current sound, or a preset layer the dive does not play. If none fits, the snapshot carries no
// main sound.
void PresetVerwaltung::schnappschussBauen()
{
    auto s = std::make_shared<PresetSchnappschuss>();
    s->preset = presetDateiPfad;
    s->fehlend = fehlendeVerweise;

    auto& t = tauchgang;
    // The dive's current level, which voice slot 0 plays in either mode; the tracks go beside it.
    const auto& aktuell = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
    const auto klang = t.aktuellerKlangUngeprueft();
    const auto presetEbene = an.presetEbene();

    // Still the preset's own level: nothing played yet, or the current level is the one the
    // preset brought, unprinted, on the very buffer the preset gave it.
    const bool eigene = presetEbene != nullptr && an.presetEbeneGespeichert() && presetDateiPfad.isNotEmpty()
                        && (klang == nullptr
                            || (aktuell.id == an.presetEbeneNummer() && aktuell.gedruckt == nullptr
                                && aktuell.klang == presetEbene->audio));

    // A copy of its own: the writer copies it on the host's thread while the live trees change.
    s->motor = rekursionBauen().createCopy();
    s->schloss = an.wuerfelSchloesser();

    for (const auto& k : t.spurKlaenge())
        s->spuren.push_back ({ k.klang, k.rate, k.spur, k.nr, static_cast<std::uint32_t> (k.saat), k.vorschlag });
    // Tracks loaded but not yet taken over by the dive, as when track mode is off; without them a
    // save would drop them.
    if (s->spuren.empty())
        for (const auto& e : spurenWartend)
            s->spuren.push_back ({ e.audio, e.rate, e.track, e.level, e.seed, e.proposal });

    for (const auto& f : t.favoriten)
        if (auto k = f.aktuellerKlang())
            s->favoriten.push_back ({ std::move (k), f.aktuelleRate(), -1, f.nr, f.saat, f.vorschlag });
    // The slot number is the list's size before the entry goes in: 0 for the first, 1 for the
    // second.
    for (const auto& c : an.chaosKlaenge())
        s->chaos.push_back ({ c.audio, c.rate, (int) s->chaos.size(), c.level, c.seed, c.proposal });

    if (eigene)
    {
        const auto ordner = kvo::preset::vornaAudioOrdner (juce::File (presetDateiPfad));
        juce::File datei;
        // Only a relative name that exists in the preset's audio folder is taken. Otherwise the
        // first "gewaehlt_" file found there stands in.
        if (presetEbene->file.isNotEmpty() && ! juce::File::isAbsolutePath (presetEbene->file)
            && ordner.getChildFile (presetEbene->file).existsAsFile())
            datei = ordner.getChildFile (presetEbene->file);
        if (datei == juce::File())
        {
            const auto gefunden = ordner.findChildFiles (juce::File::findFiles, false, "gewaehlt_*.flac;gewaehlt_*.wav");
            if (! gefunden.isEmpty())
                datei = gefunden.getFirst();
        }
        if (datei != juce::File())
        {
            // With a file on disk the snapshot names it and carries no samples; otherwise the
            // audio itself goes along below.
            s->ebeneDatei = datei.getFullPathName();
        }
        else
        {
            s->audio = presetEbene->audio;
            s->rate = presetEbene->rate;
        }
        // The checksum is worked out again only when the layer object is a different one. The weak
        // pointer yields null once the old layer is gone, so a new layer at the same address is
        // not mistaken for it.
        if (pruefwertVon.lock() != presetEbene)
        {
            pruefwertWert = kvo::audioPruefwert (*presetEbene->audio);
            pruefwertVon = presetEbene;
        }
        s->pruefwert = pruefwertWert;
        s->nummer = presetEbene->level;
        s->saat = presetEbene->seed;
        s->vorschlag = presetEbene->proposal;
    }
    else if (klang != nullptr)
    {
        // The dive has moved on from the preset's layer, so sound and numbers come from the
        // current level together.
        s->audio = klang;
        s->rate = aktuell.aktuelleRate();
        s->nummer = aktuell.nr;
        s->saat = aktuell.saat;
        s->vorschlag = aktuell.vorschlag;
    }
    else if (presetEbene != nullptr && kvo::preset::frames (presetEbene->audio) > 0)
    {
        // The dive has no sound and the layer does not count as the preset's own, for example
        // because no preset file is current.
        s->audio = presetEbene->audio;
        s->rate = presetEbene->rate;
        s->nummer = presetEbene->level;
        s->saat = presetEbene->seed;
        s->vorschlag = presetEbene->proposal;
    }

    schnappschussVeroeffentlichen (std::move (s));
}

// Levels, tracks and the engine tree are taken over from the last picture, so a change to the dive
// needs schnappschussBauen instead.
void PresetVerwaltung::schnappschussAuffrischen()
{
    const auto alt = schnappschuss.lade();
    if (alt == nullptr)
    {
        schnappschussBauen();
        return;
    }
    // Copies before changing: another thread may still be reading the published one.
    schnappschussVeroeffentlichen (std::make_shared<PresetSchnappschuss> (*alt));
}

void PresetVerwaltung::schnappschussVeroeffentlichen (std::shared_ptr<PresetSchnappschuss> s)
{
    // Copies of their own: the writer reads them on the host's thread while these trees live on.
    s->nebenBaeume.clear();
    // Parameters and the preset node are left out; presetZustandSpeichern puts in a fresh preset
    // node at save time.
    for (const auto& kind : parameter.state)
        if (! kind.hasType (paramTyp) && ! kind.hasType (presetKnotenTyp))
            s->nebenBaeume.push_back (kind.createCopy());
    s->keinPreset = presetDateiPfad.isEmpty();
    // Slot settings and the dive can only be compared on the message thread, so their result is
    // stored. The baseline values go along, and a reader on another thread compares the live
    // parameters itself.
    s->veraendertOhneParameter = veraendert || slotSignatur() != parameterBasis.signatur || ! ebeneWieBasis();
    s->basisWerte = parameterBasis.werte;
    schnappschuss.setze (std::move (s));
}

bool PresetVerwaltung::ebeneWieBasis() const
{
    const auto& l = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
    const auto& b = parameterBasis;
    // Print backups are compared by number, not by content.
    return l.nr == b.nummer && l.saat == b.saat && l.vorschlag == b.vorschlag
           && static_cast<int> (tauchgang.druckSicherungen.size()) == b.drucke;
}

// Layers without audio are dropped. The first "gewaehlt" becomes the preset layer; a second one
// and any unknown role go to the favourites. So gewaehlt, gewaehlt, spur, favorit gives one preset
// layer, one track and two favourites.
void PresetVerwaltung::presetEbenenVerteilen (std::vector<kvo::preset::EbeneAudio>& ebenen)
{
    std::shared_ptr<const kvo::preset::EbeneAudio> presetEbene;
    favoritenWartend.clear();
    spurenWartend.clear();
    chaosWartend.clear();
    for (auto& e : ebenen)
    {
        if (kvo::preset::frames (e.audio) < 1)
            continue;
        if (e.role == "spur")
            spurenWartend.push_back (std::move (e));
        else if (e.role == "chaos")
            chaosWartend.push_back (std::move (e));
        else if (e.role == "gewaehlt" && presetEbene == nullptr)
            presetEbene = std::make_shared<const kvo::preset::EbeneAudio> (std::move (e));
        else
            favoritenWartend.push_back (std::move (e));
    }
    // Has to come before the next line, which moves the pointer away and would leave null to test.
    an.presetEbeneGespeichertSetzen (presetEbene != nullptr);
    an.presetEbeneSetzen (std::move (presetEbene));
    ebenen.clear();
}

// Takes the main layer from the dive, then the preset, then the first one-shot. Unlike the
// snapshot it hands over the audio each time, even when a file of it exists.
std::vector<kvo::preset::EbeneAudio> PresetVerwaltung::zustandsEbenen()
{
    std::vector<kvo::preset::EbeneAudio> liste;
    auto& t = tauchgang;
    const auto& aktuell = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
    const auto presetEbene = an.presetEbene();
    if (const auto klang = t.aktuellerKlangUngeprueft(); klang != nullptr && klang->getNumSamples() > 0)
    {
        liste.push_back (ebeneAus ("gewaehlt", klang, aktuell.aktuelleRate(), aktuell.nr, aktuell.saat, aktuell.vorschlag));
    }
    else if (presetEbene != nullptr && kvo::preset::frames (presetEbene->audio) > 0)
    {
        // A copy, since the shared layer is const and only this one needs its role set.
        auto e = *presetEbene;
        e.role = "gewaehlt";
        liste.push_back (std::move (e));
    }
    else if (const auto& erster = oneShots.ersterKlang(); erster.audio.getNumSamples() > 0)
    {
        kvo::preset::EbeneAudio e;
        // The one-shot's samples are copied into a buffer of their own, so the layer does not
        // depend on the slot's later content.
        e.audio = std::make_shared<const juce::AudioBuffer<float>> (erster.audio);
        e.rate = oneShots.zielRate;
        e.level = 0;
        e.seed = static_cast<std::uint32_t> (erster.saat);
        liste.push_back (std::move (e));
    }

    // Rises only for a dive track that has sound. If none does, the waiting tracks are stored
    // further down, so live and waiting tracks never mix.
    bool spurDa = false;
    for (const auto& k : t.spurKlaenge())
        if (k.klang != nullptr && k.klang->getNumSamples() > 0)
        {
            liste.push_back (ebeneAus ("spur", k.klang, k.rate, k.nr, static_cast<std::uint32_t> (k.saat), k.vorschlag, k.spur));
            spurDa = true;
        }
    for (const auto& f : t.favoriten)
        if (const auto k = f.aktuellerKlang())
            liste.push_back (ebeneAus ("favorit", k, f.aktuelleRate(), f.nr, f.saat, f.vorschlag));
    int chaosPlatz = 0;
    for (const auto& c : an.chaosKlaenge())
        liste.push_back (ebeneAus ("chaos", c.audio, c.rate, c.level, c.seed, c.proposal, chaosPlatz++));

    if (! spurDa)
        for (const auto& e : spurenWartend)
        {
            liste.push_back (e);
            liste.back().role = "spur";
        }
    // Goes by the dive's list alone: one favourite there, even without sound, keeps the waiting
    // ones out.
    if (t.favoriten.empty())
        for (const auto& e : favoritenWartend)
        {
            liste.push_back (e);
            liste.back().role = "favorit";
        }
    return liste;
}

void PresetVerwaltung::fehlendesSampleVergessen (int platz)
{
    // Slots count from 0 here and from 1 in the references, so platz 2 removes the entries for
    // slot 3.
    const auto nummer = platz + 1;
    fehlendeVerweise.erase (std::remove_if (fehlendeVerweise.begin(), fehlendeVerweise.end(),
                                           [nummer] (const auto& v) { return v.slot == nummer; }),
                           fehlendeVerweise.end());
    // The preset layer goes too, since the slot's content no longer matches what the preset
    // brought.
    an.presetEbeneSetzen (nullptr);
    schnappschussBauen();
}

int PresetVerwaltung::fehlendeOneShotsSuchen (const juce::File& ordner)
{
    auto& bericht = ladeBericht;
    const int geladen = kvo::preset::fehlendeOneShotsVerknuepfen (bericht, ordner, [this] (int platz, const juce::File& datei) {
        // A file that does not load returns false before the erase, so its slot stays in
        // fehlendeVerweise.
        juce::String fehler;
        // Through the slot load every other path takes: analysed and published, so the host state
        // and the next save carry the new path.
        if (! an.oneShotLaden (datei, fehler, platz))
            return false;
        fehlendeVerweise.erase (std::remove_if (fehlendeVerweise.begin(), fehlendeVerweise.end(),
                                               [platz] (const auto& v) { return v.slot == platz + 1; }),
                               fehlendeVerweise.end());
        return true;
    });
    if (geladen > 0)
    {
        // Once after the whole search, not per file, and only if something was loaded.
        an.ladeEbenenInStimmen();
        schnappschussBauen();
    }
    // The message stays as long as one-shots are still missing from the report.
    if (bericht.fehlendeOneShots.empty())
        zustandsMeldung.clear();
    return geladen;
}

// Leaves veraendert as it is: while that flag is set, the test goes on reporting a change.
void PresetVerwaltung::parameterMerken()
{
    auto werte = std::make_shared<std::vector<float>>();
    for (const auto* p : parameterListe())
        werte->push_back (p->getValue());
    auto& b = parameterBasis;
    // A new vector each time instead of overwriting the old one, which published snapshots share
    // and other threads may be reading.
    b.werte = std::move (werte);
    const auto& l = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
    b.nummer = l.nr;
    b.saat = l.saat;
    b.vorschlag = l.vorschlag;
    b.drucke = static_cast<int> (tauchgang.druckSicherungen.size());
    b.signatur = slotSignatur();
    // A refresh is enough, because only the change state differs, not the sounds.
    schnappschussAuffrischen();
}

// Text that differs as soon as a slot or track setting does; it is only ever compared as a whole.
// A muted, not soloed zone adds "10,", an empty slot ends without a name, and each slot closes
// with ";".
juce::String PresetVerwaltung::slotSignatur() const
{
    juce::String s;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto e = an.spurEinstellungen (i);
        s << e.rueck << "," << e.loop << "," << e.multi << "," << juce::String (e.von) << "," << juce::String (e.bis)
          << "," << juce::String (e.laut) << "," << e.okt << "," << (an.zoneStumm (i) ? "1" : "0")
          << (an.zoneSolo (i) ? "1" : "0") << ",";
        if (const auto& o = oneShots.platz (i); o.roh.getNumSamples() > 0)
            s << o.name;
        s << ";";
    }
    // A missing tree or property reads as 0, so it gives the same text as a stored gain of 0.
    const auto gain = parameter.state.getChildWithName ("Spuren").getProperty ("gain", 0.0);
    s << juce::String (static_cast<double> (gain));
    return s;
}

bool PresetVerwaltung::istPresetVeraendert()
{
    // Off the message thread the live slots and dive must not be touched, so the published picture
    // answers. Before the first build there is none, and the preset counts as unchanged.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        const auto bild = schnappschuss.lade();
        return bild != nullptr && istPresetVeraendert (*bild);
    }
    if (presetDateiPfad.isEmpty())
        return false;
    // The flag and the plain number comparison come first, as the signature has to build a string.
    if (veraendert || parameterVeraendert (*parameterBasis.werte))
        return true;
    return slotSignatur() != parameterBasis.signatur || ! ebeneWieBasis();
}

bool PresetVerwaltung::istPresetVeraendert (const PresetSchnappschuss& bild) const
{
    if (bild.keinPreset)
        return false;
    if (bild.veraendertOhneParameter)
        return true;
    // Missing baseline values count as changed. The parameters are read live, so a knob moved
    // after publishing is noticed here as well.
    return bild.basisWerte == nullptr || parameterVeraendert (*bild.basisWerte);
}

bool PresetVerwaltung::parameterVeraendert (const std::vector<float>& basis) const
{
    // Parameter values are atomics: this part of the test runs on any thread.
    const auto& liste = parameterListe();
    // A different count means changed. This also covers the time before the first parameterMerken,
    // when the baseline is an empty vector.
    if (static_cast<std::size_t> (liste.size()) != basis.size())
        return true;
    for (int i = 0; i < liste.size(); ++i)
        if (std::abs (liste[i]->getValue() - basis[static_cast<std::size_t> (i)]) > 1.0e-6f)
            return true;
    return false;
}

// The refresh carries the flag to other threads. The flag then holds, even if the values return to
// the baseline, until presetVeraendertSetzen clears it.
void PresetVerwaltung::markierePresetVeraendert()
{
    if (presetDateiPfad.isEmpty())
        return;
    veraendert = true;
    schnappschussAuffrischen();
}

// The preset snapshot (what a save would store now), the change test against the last load or
// save, the layers a preset save stores, and the missing one-shots of the current preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "content/OneShotBibliothek.h"
#include "content/SampleVerweise.h"
#include "content/VerweisSuche.h"

#include <cmath>

namespace
{
// The state tree's children of these two types are left out when schnappschussVeroeffentlichen
// copies the others into nebenBaeume.
const juce::Identifier paramTyp ("PARAM");
const juce::Identifier presetKnotenTyp ("VORNA_PRESET");

// Fills one layer record for zustandsEbenen. The samples are shared with the dive, not copied. A
// spur of -1 means the layer has no track; chaos sounds pass their running place in it instead.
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

// Empty without a preset file, otherwise the file name without folder and extension.
juce::String TesselAudioProcessor::presetName() const
{
    return presetDateiPfad.isEmpty() ? juce::String() : juce::File (presetDateiPfad).getFileNameWithoutExtension();
}

// The path has to be in place before the snapshot is built, because the build reads it for the
// preset name, for keinPreset and for the question whether the level is still the preset's own.
void TesselAudioProcessor::presetDateiSetzen (const juce::String& pfad)
{
    presetDateiPfad = pfad;
    schnappschussBauen();
}

// Without the preset's layer the rebuilt snapshot carries the dive's current sound, or no level at
// all if the dive has none.
void TesselAudioProcessor::presetEbeneVergessen()
{
    klangUebergabe().presetEbeneSetzen (nullptr);
    schnappschussBauen();
}

// Collects what a save needs and publishes it in one go. The level comes from the first source
// that fits: the preset's own stored layer, then the dive's current sound, then a preset layer
// that does not count as stored. It reads the dive, the slots and the preset fields directly, so
// it belongs on the thread that changes them.
void TesselAudioProcessor::schnappschussBauen()
{
    auto s = std::make_shared<PresetSchnappschuss>();
    s->preset = presetDateiPfad;
    s->fehlend = fehlendeSamples;

    auto& t = tauchgang;
    // The dive's current level, which voice slot 0 plays in either mode; the tracks go beside it.
    const auto& aktuell = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
    // May be null while nothing has been played; the branches below decide by that.
    const auto klang = t.aktuellerKlangUngeprueft();

    // Still the preset's own level: nothing played yet, or the current level is the one the
    // preset brought, unprinted, on the very buffer the preset gave it.
    const bool eigene = klangUebergabe().presetEbene() != nullptr && klangUebergabe().presetEbeneGespeichert() && presetDateiPfad.isNotEmpty()
                        && (klang == nullptr
                            || (aktuell.id == klangUebergabe().presetEbeneNummer() && aktuell.gedruckt == nullptr
                                && aktuell.klang == klangUebergabe().presetEbene()->audio));

    // A copy of its own: the writer copies it on the host's thread while the live trees change.
    s->motor = rekursionBauen().createCopy();
    const auto& schloss = wuerfelbecherTeil.schloesser();
    // One bit per lock: 1 level, 2 mode, 4 fx, 16 shots; the value 8 is not used here. Level and
    // shots locked together give 17.
    s->schloss = (schloss.ebene ? 1 : 0) | (schloss.modus ? 2 : 0) | (schloss.fx ? 4 : 0) | (schloss.shots ? 16 : 0);

    for (const auto& k : t.spurKlaenge())
        s->spuren.push_back ({ k.klang, k.rate, k.spur, k.nr, static_cast<std::uint32_t> (k.saat), k.vorschlag });
    // Until the dive has tracks of its own, those the preset brought are kept, so that saving
    // again does not lose them.
    if (s->spuren.empty())
        for (const auto& e : presetSpuren)
            s->spuren.push_back ({ e.audio, e.rate, e.track, e.level, e.seed, e.proposal });

    // A favourite without a sound is skipped. The -1 stands where a track number would be.
    for (const auto& f : t.favoriten)
        if (auto k = f.aktuellerKlang())
            s->favoriten.push_back ({ std::move (k), f.aktuelleRate(), -1, f.nr, f.saat, f.vorschlag });
    // The list's size before the insertion serves as the place, so the sounds are numbered 0, 1, 2
    // in their order.
    for (const auto& c : zonen().chaosKlaenge())
        s->chaos.push_back ({ c.klang, c.rate, (int) s->chaos.size(), c.nr, c.saat, c.vorschlag });

    // For the preset's own level the snapshot names the audio file that already lies beside the
    // preset, and carries samples only if no such file is found.
    if (eigene)
    {
        const auto ordner = kvo::preset::vornaAudioOrdner (juce::File (presetDateiPfad));
        juce::File datei;
        // The layer's file name counts only if it is relative and exists in the folder that
        // belongs to this preset.
        if (klangUebergabe().presetEbene()->file.isNotEmpty() && ! juce::File::isAbsolutePath (klangUebergabe().presetEbene()->file)
            && ordner.getChildFile (klangUebergabe().presetEbene()->file).existsAsFile())
            datei = ordner.getChildFile (klangUebergabe().presetEbene()->file);
        // Without a usable name, the first file that matches the pattern for the chosen layer is
        // taken.
        if (datei == juce::File())
        {
            const auto gefunden = ordner.findChildFiles (juce::File::findFiles, false, "gewaehlt_*.flac;gewaehlt_*.wav");
            if (! gefunden.isEmpty())
                datei = gefunden.getFirst();
        }
        if (datei != juce::File())
        {
            s->ebeneDatei = datei.getFullPathName();
        }
        else
        {
            // No file on disk: the snapshot holds the layer's buffer itself, so the level can
            // still be written.
            s->audio = klangUebergabe().presetEbene()->audio;
            s->rate = klangUebergabe().presetEbene()->rate;
        }
        // The checksum runs over the whole buffer, so it is kept for as long as the layer object
        // stays the same. The weak reference neither keeps an old layer alive nor lets a new one
        // at the same address pass for it.
        if (pruefwertVon.lock() != klangUebergabe().presetEbene())
        {
            pruefwertWert = kvo::audioPruefwert (*klangUebergabe().presetEbene()->audio);
            pruefwertVon = klangUebergabe().presetEbene();
        }
        s->pruefwert = pruefwertWert;
        s->nummer = klangUebergabe().presetEbene()->level;
        s->saat = klangUebergabe().presetEbene()->seed;
        s->vorschlag = klangUebergabe().presetEbene()->proposal;
    }
    else if (klang != nullptr)
    {
        // The dive has moved on from the preset, so its current sound is stored together with the
        // number, seed and proposal that describe it.
        s->audio = klang;
        s->rate = aktuell.aktuelleRate();
        s->nummer = aktuell.nr;
        s->saat = aktuell.saat;
        s->vorschlag = aktuell.vorschlag;
    }
    else if (klangUebergabe().presetEbene() != nullptr && kvo::preset::frames (klangUebergabe().presetEbene()->audio) > 0)
    {
        // Reached when nothing has been played and the preset's layer is not marked as stored or
        // has no preset path. There is no file to rely on, so the samples go in.
        s->audio = klangUebergabe().presetEbene()->audio;
        s->rate = klangUebergabe().presetEbene()->rate;
        s->nummer = klangUebergabe().presetEbene()->level;
        s->saat = klangUebergabe().presetEbene()->seed;
        s->vorschlag = klangUebergabe().presetEbene()->proposal;
    }

    // The snapshot must not be touched after this: other threads may read it from here on.
    schnappschussVeroeffentlichen (std::move (s));
}

// Cheaper than a full build: level, tracks, favourites and motor tree stay as they were, while
// side trees, flags and base values are renewed. It works on a copy, since a reader may still hold
// the published one. After a change to the sound or the slots' contents, schnappschussBauen is
// needed instead.
void TesselAudioProcessor::schnappschussAuffrischen()
{
    const auto alt = schnappschuss.lade();
    if (alt == nullptr)
    {
        schnappschussBauen();
        return;
    }
    schnappschussVeroeffentlichen (std::make_shared<PresetSchnappschuss> (*alt));
}

// Last step of both the full build and the refresh. The snapshot handed in must not be shared yet,
// because it is still written to here.
void TesselAudioProcessor::schnappschussVeroeffentlichen (std::shared_ptr<PresetSchnappschuss> s)
{
    // Copies of their own: the writer reads them on the host's thread while these trees live on.
    s->nebenBaeume.clear();
    // The list had to be emptied first: the refresh hands in a copy that already holds these
    // trees, and they would double.
    for (const auto& kind : parameter.state)
        if (! kind.hasType (paramTyp) && ! kind.hasType (presetKnotenTyp))
            s->nebenBaeume.push_back (kind.createCopy());
    s->keinPreset = presetDateiPfad.isEmpty();
    // Slots and dive are compared here, so that a thread that may not read them finds the answer
    // ready. The parameters are left out because their test runs at the moment of asking.
    s->veraendertOhneParameter = presetVeraendert || slotSignatur() != parameterBasis.signatur || ! ebeneWieBasis();
    // Shares the vector the baseline had at this moment; parameterMerken replaces that vector
    // rather than writing into it.
    s->basisWerte = parameterBasis.werte;
    schnappschuss.setze (std::move (s));
}

// Compares the level by number, seed and proposal, not by its samples. The count of print backups
// is included because a print can leave those three alone: 0 backups at the baseline and 1 now
// means changed.
bool TesselAudioProcessor::ebeneWieBasis() const
{
    const auto& l = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
    const auto& b = parameterBasis;
    return l.nr == b.nummer && l.saat == b.saat && l.vorschlag == b.vorschlag
           && static_cast<int> (tauchgang.druckSicherungen.size()) == b.drucke;
}

// Hands out a loaded preset's layers by role. The records are moved and the caller's vector ends
// up empty. No snapshot is built here, so that step remains with the caller.
void TesselAudioProcessor::presetEbenenVerteilen (std::vector<kvo::preset::EbeneAudio>& ebenen)
{
    // The old layers go first. The test for the chosen layer below relies on this null: the first
    // one with samples takes the place, while a second one, like a layer of unknown role, joins
    // the favourites.
    klangUebergabe().presetEbeneSetzen (nullptr);
    presetFavoriten.clear();
    presetSpuren.clear();
    presetChaos.clear();
    for (auto& e : ebenen)
    {
        if (kvo::preset::frames (e.audio) < 1)
            continue;
        if (e.role == "spur")
            presetSpuren.push_back (std::move (e));
        else if (e.role == "chaos")
            presetChaos.push_back (std::move (e));
        else if (e.role == "gewaehlt" && klangUebergabe().presetEbene() == nullptr)
            klangUebergabe().presetEbeneSetzen (std::make_shared<const kvo::preset::EbeneAudio> (std::move (e)));
        else
            presetFavoriten.push_back (std::move (e));
    }
    // Marks the layer as stored only if one arrived. schnappschussBauen needs this mark to refer
    // to the preset's file.
    klangUebergabe().presetEbeneGespeichertSetzen (klangUebergabe().presetEbene() != nullptr);
    ebenen.clear();
}

// Lists the layers for a save, live sounds before those the preset brought. For the chosen layer
// the order is the dive's current sound, the preset's layer, then the first one-shot with samples.
std::vector<kvo::preset::EbeneAudio> TesselAudioProcessor::zustandsEbenen()
{
    std::vector<kvo::preset::EbeneAudio> liste;
    auto& t = tauchgang;
    const auto& aktuell = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
    if (const auto klang = t.aktuellerKlangUngeprueft(); klang != nullptr && klang->getNumSamples() > 0)
    {
        liste.push_back (ebeneAus ("gewaehlt", klang, aktuell.aktuelleRate(), aktuell.nr, aktuell.saat, aktuell.vorschlag));
    }
    else if (klangUebergabe().presetEbene() != nullptr && kvo::preset::frames (klangUebergabe().presetEbene()->audio) > 0)
    {
        // A copy, because the preset's layer is shared and const while the role is set here.
        auto e = *klangUebergabe().presetEbene();
        e.role = "gewaehlt";
        liste.push_back (std::move (e));
    }
    else if (const auto& erster = oneShots.ersterKlang(); erster.audio.getNumSamples() > 0)
    {
        kvo::preset::EbeneAudio e;
        // The one-shot belongs to its slot, so the layer gets a buffer of its own.
        e.audio = std::make_shared<const juce::AudioBuffer<float>> (erster.audio);
        e.rate = oneShots.zielRate;
        e.level = 0;
        e.seed = static_cast<std::uint32_t> (erster.saat);
        liste.push_back (std::move (e));
    }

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
    for (const auto& c : zonen().chaosKlaenge())
        liste.push_back (ebeneAus ("chaos", c.klang, c.rate, c.nr, c.saat, c.vorschlag, chaosPlatz++));

    // The preset's tracks step in only if no live track delivered samples.
    if (! spurDa)
        for (const auto& e : presetSpuren)
        {
            liste.push_back (e);
            liste.back().role = "spur";
        }
    if (t.favoriten.empty())
        for (const auto& e : presetFavoriten)
        {
            liste.push_back (e);
            // The role is set anew because presetEbenenVerteilen also puts surplus chosen layers
            // and unknown roles among the favourites. With the old role, such a layer would be
            // saved as a second chosen one.
            liste.back().role = "favorit";
        }
    return liste;
}

// Slots count from 0 here but from 1 in the missing list, so slot 0 removes the entries with slot
// 1. The preset's own level is dropped as well, and the snapshot follows at once.
void TesselAudioProcessor::fehlendesSampleVergessen (int platz)
{
    const auto nummer = platz + 1;
    fehlendeSamples.erase (std::remove_if (fehlendeSamples.begin(), fehlendeSamples.end(),
                                           [nummer] (const auto& v) { return v.slot == nummer; }),
                           fehlendeSamples.end());
    klangUebergabe().presetEbeneSetzen (nullptr);
    schnappschussBauen();
}

int TesselAudioProcessor::fehlendeOneShotsSuchen (const juce::File& ordner)
{
    // A reference, so that changes to the report stay in letzterLadeBericht and the test at the
    // end sees what is still missing.
    auto& bericht = letzterLadeBericht;
    const int geladen = kvo::preset::fehlendeOneShotsVerknuepfen (bericht, ordner, [this] (int platz, const juce::File& datei) {
        juce::String fehler;
        // Through the slot load every other path takes: analysed and published, so the host state
        // and the next save carry the new path.
        if (! klangUebergabe().oneShotLaden (datei, fehler, platz))
            return false;
        // Reached only after a successful load; a file that fails keeps its entry in the missing
        // list.
        fehlendeSamples.erase (std::remove_if (fehlendeSamples.begin(), fehlendeSamples.end(),
                                               [platz] (const auto& v) { return v.slot == platz + 1; }),
                               fehlendeSamples.end());
        return true;
    });
    if (geladen > 0)
    {
        // Voices and snapshot are renewed once after the search, not for each file found.
        klangUebergabe().ladeEbenenInStimmen();
        schnappschussBauen();
    }
    if (bericht.fehlendeOneShots.empty())
        zustandsMeldung.clear();
    return geladen;
}

// Sets the baseline for the change test. presetVeraendert is left alone and the refresh at the end
// reads it, so a caller that wants the preset to count as unchanged must clear the flag first.
void TesselAudioProcessor::parameterMerken()
{
    // A new vector each time: published snapshots still share the old one and may be reading it on
    // another thread.
    auto werte = std::make_shared<std::vector<float>>();
    for (const auto* p : getParameters())
        werte->push_back (p->getValue());
    auto& b = parameterBasis;
    b.werte = std::move (werte);
    const auto& l = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
    b.nummer = l.nr;
    b.saat = l.saat;
    b.vorschlag = l.vorschlag;
    b.drucke = static_cast<int> (tauchgang.druckSicherungen.size());
    b.signatur = slotSignatur();
    // Has to come last, since the refresh compares slots and level with the baseline just written.
    schnappschussAuffrischen();
}

// Puts the slots' settings, mute, solo and names into one text, so that a single comparison shows
// a change.
juce::String TesselAudioProcessor::slotSignatur() const
{
    juce::String s;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto e = spuren().spurEinstellungen (i);
        const auto z = static_cast<std::size_t> (i);
        // The commas keep neighbouring values apart: 1 and 12 cannot read like 11 and 2.
        s << e.rueck << "," << e.loop << "," << e.multi << "," << juce::String (e.von) << "," << juce::String (e.bis)
          << "," << juce::String (e.laut) << "," << e.okt << "," << (zonen().zonenStumm()[z] ? "1" : "0")
          << (zonen().zonenSolo()[z] ? "1" : "0") << ",";
        // An empty slot adds no name but still its settings, so clearing a named slot changes the
        // text.
        if (const auto& o = oneShots.platz (i); o.roh.getNumSamples() > 0)
            s << o.name;
        s << ";";
    }
    // A missing child or property counts as 0.0, so a state without it still gives a stable text.
    const auto gain = parameter.state.getChildWithName ("Spuren").getProperty ("gain", 0.0);
    s << juce::String (static_cast<double> (gain));
    return s;
}

bool TesselAudioProcessor::istPresetVeraendert()
{
    // Slots and dive may be read on the message thread only. Other threads ask the published
    // snapshot, and before the first one exists the answer is no.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        const auto bild = schnappschuss.lade();
        return bild != nullptr && istPresetVeraendert (*bild);
    }
    if (presetDateiPfad.isEmpty())
        return false;
    if (presetVeraendert || parameterVeraendert (*parameterBasis.werte))
        return true;
    return slotSignatur() != parameterBasis.signatur || ! ebeneWieBasis();
}

bool TesselAudioProcessor::istPresetVeraendert (const PresetSchnappschuss& bild) const
{
    if (bild.keinPreset)
        return false;
    if (bild.veraendertOhneParameter)
        return true;
    // Without base values there is nothing to compare with, and the preset counts as changed.
    return bild.basisWerte == nullptr || parameterVeraendert (*bild.basisWerte);
}

bool TesselAudioProcessor::parameterVeraendert (const std::vector<float>& basis) const
{
    // Parameter values are atomics: this part of the test runs on any thread.
    const auto& liste = getParameters();
    if (static_cast<std::size_t> (liste.size()) != basis.size())
        return true;
    // The values are normalised, so the tolerance absorbs rounding: 0.5 against 0.5000005 is
    // unchanged, 0.5 against 0.50001 is a change.
    for (int i = 0; i < liste.size(); ++i)
        if (std::abs (liste[i]->getValue() - basis[static_cast<std::size_t> (i)]) > 1.0e-6f)
            return true;
    return false;
}

// Does nothing without a preset file. The refresh is enough, since the flag changes but no sound
// does.
void TesselAudioProcessor::markierePresetVeraendert()
{
    if (presetDateiPfad.isEmpty())
        return;
    presetVeraendert = true;
    schnappschussAuffrischen();
}

void TesselAudioProcessor::vorhoerPufferVerwerfen()
{
    audioseiteTeil.ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
}

// The waiting audition buffer is discarded before the load, so it is gone even if the load fails.
// The library takes the file only after it has loaded.
bool TesselAudioProcessor::platzLadenUndMerken (const juce::File& datei, int platz, juce::String& meldung)
{
    vorhoerPufferVerwerfen();
    if (! klangUebergabe().platzLaden (datei, meldung, platz))
        return false;
    bibliothek().hinzufuegen (datei);
    return true;
}

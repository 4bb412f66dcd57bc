// Preset load and save on the processor: a ".vorna" file into the running instrument and back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PresetVerwaltung.h"
#include "processor/KlangSperre.h"

#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/OneShotBibliothek.h"
#include "content/PresetDatei.h"
#include "content/VerweisSuche.h"

#include <algorithm>

namespace
{
double jetztMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Lifts the note lock when the scope ends, on every path.
struct NotenFrei
{
    // Held by reference, so the hook must outlive the scope. It does here, because the guard gets
    // the member `an.notenSperren`.
    const std::function<void (bool)>& sperren;
    ~NotenFrei() { sperren (false); }
};

// Any state not named here ends in the default, so ask only after ruling out `ok`; otherwise a
// good layer would read "nicht endlich".
const char* befundWort (int zustand)
{
    switch (zustand)
    {
        case kvo::KlangBefund::still: return "still";
        case kvo::KlangBefund::gleichspannung: return "Gleichspannung";
        default: return "nicht endlich";
    }
}
} // namespace

// Works in stages: read into `inhalt`, drop the old history, hand over levels, fill slots, restore
// the engine tree, fill the voices, then publish the snapshot. Problems with single layers or
// one-shots go into the report and do not stop the load; only a failed read does.
kvo::preset::LadeBericht PresetVerwaltung::presetLaden (const juce::File& datei)
{
    const double start = jetztMs();
    kvo::preset::LadeBericht bericht;
    // The audio callback drops note-ons until the load has ended, however it ends.
    an.notenSperren (true);
    const NotenFrei sperre { an.notenSperren };

    // The file is read and checked first: a file that fails changes nothing but the last report.
    kvo::preset::PresetInhalt inhalt;
    double t = jetztMs();
    kvo::preset::lesen (bericht, datei, parameter, inhalt);
    const double lesenMs = jetztMs() - t;
    an.spurenAnwenden();
    if (! bericht.ok)
    {
        // This early return leaves the change flag, the snapshot and `generation` alone; the guard
        // still lifts the note lock.
        ladeBericht = bericht;
        return bericht;
    }

    // Only now the recipes of the file replace the old ones.
    rezepteGemerkt = juce::ValueTree ("Rezepte");
    // This call adds to `rezepteGemerkt`, so the tree is emptied first. Saving skips that step on
    // purpose, to merge.
    rezepteAusDateiMerken (datei);
    t = jetztMs();
    an.klangGenerationErhoehen();
    const double zaehlerMs = jetztMs() - t;

    const auto& tag = inhalt.meta.motor;
    // An empty tag gives no warning, and a differing one does not stop the load.
    if (tag.isNotEmpty() && kvo::rek::leseMotorKennung (tag) != 30)
        bericht.warnung = "levels from engine " + tag + " (now " + kvo::rek::motorKennung()
                          + ") - they play unchanged, evolving uses the current engine";

    // Quiet: both preview players stop and a level preview ends.
    an.stillLegen();

    t = jetztMs();
    {
        // The inner block keeps the lock to the history reset alone; it is released before the
        // layers are checked and handed over.
        const KlangSperre klangSperre (an.neuerKlangSperren);
        tauchgang.setzeVerlaufZurueck();
    }
    const double verlaufMs = jetztMs() - t;
    an.presetEbeneNummerSetzen (-1);
    an.druckVorherLeeren();

    // A layer that is silent, DC or not finite is reported and never played.
    for (auto& e : inhalt.ebenen)
    {
        // Skipping empty layers here also protects the dereference below, and they are not listed
        // as problems.
        if (kvo::preset::frames (e.audio) == 0)
            continue;
        const int zustand = an.klangZustand (*e.audio, e.rate);
        if (zustand == kvo::KlangBefund::ok)
            continue;
        bericht.ebenenProbleme.add ("level " + juce::String (e.level) + " " + befundWort (zustand));
        // Only the audio goes; the entry stays in the list with its level and role.
        e.audio.reset();
    }

    t = jetztMs();
    presetEbenenVerteilen (inhalt.ebenen);
    bericht.nachPresetGeladen = an.ebenenNamenBauen();
    // Three waiting favourites plus a chosen level count as 4.
    bericht.ebenenGeladen = static_cast<int> (favoritenWartend.size()) + (an.presetEbene() != nullptr ? 1 : 0);
    const double uebergabeMs = jetztMs() - t;

    t = jetztMs();
    auto& bib = an.bibliothek();
    // Every slot is emptied first, so one the file does not mention ends up empty instead of
    // keeping its old sound.
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        oneShots.leeren (i, false);
    fehlendeVerweise.clear();
    for (const auto& verweis : inhalt.samples)
    {
        const auto fund = kvo::preset::verweisSuchen (verweis, bib);
        if (! fund.gefunden)
        {
            bericht.fehlendeOneShots.push_back (
                { verweis.slot, fund.name.isNotEmpty() ? fund.name : kvo::preset::nachschlageName (verweis), fund.erwartet });
            fehlendeVerweise.push_back (verweis);
            continue;
        }
        const bool entrauschen = rezept.entrauschenAn >= 0.5f;
        // The recipe value counts as on from 0.5. Once the slots have taken it over, further
        // references with the same value skip this extra analysis.
        if (entrauschen != oneShots.rauschMinderung)
        {
            oneShots.rauschMinderung = entrauschen;
            oneShots.allesAnalysieren();
        }
        juce::String fehler;
        // Slots count from 1 in the file and from 0 here: slot 3 loads into index 2.
        if (oneShots.laden (verweis.slot - 1, fund.datei, formate, fehler, false))
        {
            ++bericht.oneShotsGeladen;
            if (fund.perAbsolutemPfad)
                bericht.perAbsolutemPfad.add (fund.datei.getFileName());
            if (fund.perDateiname)
                bericht.perDateiname.add (fund.datei.getFileName());
        }
        else
        {
            bericht.fehlendeOneShots.push_back ({ verweis.slot, fund.datei.getFileName(), fehler });
            // A file that was found but would not load is kept like a missing one, so the next
            // save does not lose the reference.
            fehlendeVerweise.push_back (verweis);
        }
    }
    const double oneShotMs = jetztMs() - t;

    t = jetztMs();
    oneShots.allesAnalysieren();
    const double analyseMs = jetztMs() - t;

    t = jetztMs();
    rekursionLaden (inhalt.motor);
    const double motorMs = jetztMs() - t;

    t = jetztMs();
    // A host restore keeps this order too: levels, engine tree, then voices.
    an.ladeEbenenInStimmen();
    const double stimmenMs = jetztMs() - t;

    t = jetztMs();
    presetDateiPfad = datei.getFullPathName();
    // The path is set first because the snapshot is what a host save reads.
    schnappschussBauen();
    const double schnappMs = jetztMs() - t;

    const auto fehlend = bericht.fehlendeOneShots.size();
    zustandsMeldung = fehlend == 0 ? juce::String()
                                   : juce::String ((int) fehlend) + " one-shot(s) of preset \"" + inhalt.meta.name
                                         + "\" missing - see PRESETS";

    const double gesamt = jetztMs() - start;
    // The fifth value is the remainder: 100 ms in total with 20 reading, 10 handing over and 30 on
    // one-shots leaves 40. The six values after it are parts of that remainder, so the eleven must
    // not be added up.
    const double zeiten[11] { gesamt,   lesenMs,   uebergabeMs, oneShotMs, std::max (0.0, gesamt - lesenMs - uebergabeMs - oneShotMs),
                              zaehlerMs, verlaufMs, analyseMs,   motorMs,   stimmenMs,
                              schnappMs };
    std::copy (std::begin (zeiten), std::end (zeiten), std::begin (bericht.zeiten));

    ladeBericht = bericht;
    // Clearing the flag and remembering the parameters makes the loaded state the baseline for
    // later changes.
    veraendert = false;
    parameterMerken();
    // No roll made before the load can be undone.
    an.wuerfelVergessen();
    generation.fetch_add (1, std::memory_order_acq_rel);
    return bericht;
}

// Path, change flag and baseline move only after a successful write, so a failed save leaves the
// instrument marked as it was.
kvo::preset::SpeicherBericht PresetVerwaltung::presetSpeichern (const juce::File& ziel, const kvo::preset::Meta& meta,
                                                                    bool ueberschreiben)
{
    kvo::preset::SpeicherBericht bericht;
    an.vorhoerAufheben();
    if (kvo::preset::presetOrdner().istWerk (ziel))
    {
        bericht.fehler = "Factory presets are read-only - use \"Save as\".";
        return bericht;
    }

    // Overwriting keeps the recipes of the old file that the running tree lacks.
    if (ziel.existsAsFile())
        rezepteAusDateiMerken (ziel);

    kvo::preset::PresetInhalt inhalt;
    inhalt.meta = meta;
    // Overwrites whatever tag the caller passed, since the levels are written by the current
    // engine.
    inhalt.meta.motor = kvo::rek::motorKennung();

    // A slot without a one-shot writes again what the last load missed for it.
    auto& bib = an.bibliothek();
    std::vector<kvo::preset::SampleVerweis> behalten;
    for (int slot = 1; slot <= kvo::OneShotPlaetze::anzahlPlaetze; ++slot)
    {
        const auto& o = oneShots.platz (slot - 1);
        // Needs both audio and a path: without a path there is nothing to refer to, and without
        // audio the slot falls through to the missing references.
        if (o.roh.getNumSamples() > 0 && o.pfad.isNotEmpty())
        {
            const juce::File datei (o.pfad);
            inhalt.samples.push_back (
                { slot, kvo::preset::sampleVerweisFuer (datei, bib.werkOrdner, bib.ordnerListe()), o.pfad, datei.getFileName() });
            continue;
        }
        for (const auto& s : fehlendeVerweise)
            if (s.slot == slot)
            {
                inhalt.samples.push_back (s);
                // Remembered separately because the report can be corrected only after `schreiben`
                // has filled it.
                behalten.push_back (s);
            }
    }

    inhalt.ebenen = zustandsEbenen();
    inhalt.motor = rekursionBauen();
    kvo::preset::schreiben (bericht, ziel, parameter, inhalt, "1.0.1", ueberschreiben);

    // Kept references are counted as missing, not as outside the library.
    for (const auto& s : behalten)
    {
        const auto name = kvo::preset::nachschlageName (s);
        ++bericht.fehlend;
        bericht.fehlendNamen.add (name);
        // With two outside and one kept "user:" reference, the report ends at one outside and one
        // missing. The check keeps the count from going below zero.
        if (s.ref.startsWith ("user:") && bericht.ausserhalb >= 1)
        {
            --bericht.ausserhalb;
            bericht.ausserhalbNamen.remove (bericht.ausserhalbNamen.indexOf (s.name));
        }
    }
    if (! bericht.ok)
        return bericht;

    presetDateiPfad = ziel.getFullPathName();
    veraendert = false;
    // The first chosen level with audio becomes the preset level, as its own copy; if there is
    // none, the previous one stays.
    for (const auto& e : inhalt.ebenen)
        if (e.role == "gewaehlt" && kvo::preset::frames (e.audio) > 0)
        {
            an.presetEbeneSetzen (std::make_shared<const kvo::preset::EbeneAudio> (e));
            break;
        }
    an.presetEbeneGespeichertSetzen (an.presetEbene() != nullptr);
    if (! tauchgang.levelListe.empty())
    {
        const auto& level = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
        // A level counts if it was printed, or if its number is at least 1 and it has sound;
        // otherwise the earlier number stays.
        if (level.gedruckt != nullptr || (level.nr >= 1 && level.klang != nullptr))
            an.presetEbeneNummerSetzen (level.id);
    }
    ebenenIndex.ungueltig();
    parameterMerken();
    // Built last, so it sees the new path and preset level.
    schnappschussBauen();
    return bericht;
}

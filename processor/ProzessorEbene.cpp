// The level in voice slot 0, its tempo sync, and the dive's source from the one-shot slots.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "Kern/Stimmen/SampleBau.h"
#include "session/DateiKennung.h"

#include <algorithm>

namespace
{
// A pointer to a buffer the processor owns elsewhere: an identity that keeps nothing alive.
tvn::Klang ohneBesitz (const juce::AudioBuffer<float>& puffer)
{
    // The aliasing constructor with an empty owner gives a non-null pointer without a reference
    // count. Comparing it by address works, but it dangles as soon as the owner frees or
    // reallocates the buffer.
    return tvn::Klang (tvn::Klang {}, &puffer);
}

// The suffix shows that slot 0 plays a stretched copy: number 3 with gedehnt set gives "Level 3
// (sync)".
juce::String levelName (int nr, bool gedehnt)
{
    return "Level " + juce::String (nr) + (gedehnt ? " (sync)" : "");
}
} // namespace

// True only on the message thread, where the caller may go on at once. On another thread it leaves
// a reload request for handleAsyncUpdate, which runs ladeEbenenInStimmen, and the false return
// tells the caller to stop.
bool TesselAudioProcessor::namenAktualisierenAnstossen()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;
    // One request until the update has taken it.
    if (! audioseiteTeil.stimmenNeuLadenTauschen (true))
        updateAnfordern();
    return false;
}

// Starts from an answer holding the unstretched sound at its own tempo, so each early return hands
// back something playable. Only a stretched buffer that differs from the input replaces it.
TesselAudioProcessor::SyncAntwort TesselAudioProcessor::synchronisierterKlang (const tvn::Klang& klang, double rate,
                                                                               double bpm)
{
    SyncAntwort antwort { klang, bpm, false };
    // The negated comparison turns away NaN as well as zero and negative tempos, none of which
    // could give a usable ratio.
    if (klang == nullptr || ! (bpm > 0.0))
        return antwort;
    // A missing sync parameter counts as switched on; only an existing one that reads false stops
    // the stretch.
    if (regler.tvnSync != nullptr && ! regler.tvnSync->get())
        return antwort;
    const double g = tvn::SyncDehnung::verhaeltnis (aktuellesTempo.load (std::memory_order_relaxed), bpm);
    if (g == 1.0)
        return antwort;
    double geliefert = 1.0;
    auto gedehnt = syncDehnung.hole (klang, rate, g, &geliefert);
    // Nothing of this sound stretched yet: it plays as it is until the stretcher calls back.
    if (gedehnt != nullptr && gedehnt != klang)
    {
        antwort.klang = std::move (gedehnt);
        // The tempo follows the ratio reported back, not the g that was asked for: a 120 bpm sound
        // delivered at 1.05 is recorded as 126 bpm.
        antwort.bpm = bpm * geliefert;
        antwort.gedehnt = true;
    }
    return antwort;
}

// Fills voice slot 0 from the dive's current sound or, failing that, from the preset level. False
// means that neither had audio or that the work went to the message thread; slot 0's record is
// then untouched, and ladeEbenenInStimmen falls back to platz0AusOneShots.
bool TesselAudioProcessor::ebenenNamenBauen()
{
    if (! namenAktualisierenAnstossen())
        return false;

    if (auto s = tauchgang.aktuellerKlang())
    {
        const auto& level = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
        const double rate = tauchgang.aktuelleRate();
        const auto a = synchronisierterKlang (s, rate, tauchgang.aktuellesBpm());
        sampleDatenBauen (0, *a.klang, rate, levelName (level.nr, a.gedehnt), {}, 1.0f);
        // platz0Klang keeps the unstretched sound as the slot's identity, while syncKlang keeps
        // the buffer really playing. syncNamenSetzen compares against the latter, so the two must
        // not be mixed up.
        platz0Klang = std::move (s);
        syncKlang = a.klang;
        syncGedehnt = a.gedehnt;
        syncKlangTempo = a.bpm;
        return true;
    }

    // Without a dive sound the sync record is emptied, so the next dive sound is sure to differ
    // from it and gets built.
    syncKlang = nullptr;
    syncGedehnt = false;
    syncKlangTempo = 0.0;
    if (presetEbene != nullptr && kvo::preset::frames (presetEbene->audio) > 0)
    {
        platz0Klang = presetEbene->audio;
        sampleDatenBauen (0, *presetEbene->audio, presetEbene->rate,
                              "Level " + juce::String (presetEbene->level) + " (preset)", {}, 1.0f);
        return true;
    }
    // Only the identity is set here. The voices still hold their old record until the caller loads
    // the one-shot sound.
    platz0Klang = ohneBesitz (oneShots.ersterKlang().audio);
    return false;
}

// Asks again for the synced form of the current dive sound and rebuilds slot 0 only when another
// buffer comes back, then brings slices and granular source into line with it.
void TesselAudioProcessor::syncNamenSetzen()
{
    if (! namenAktualisierenAnstossen())
        return;
    if (auto s = tauchgang.aktuellerKlang())
    {
        const auto& level = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
        const double rate = tauchgang.aktuelleRate();
        const auto a = synchronisierterKlang (s, rate, tauchgang.aktuellesBpm());
        // This compares buffer addresses, not content, so a repeated call with the same stretched
        // buffer costs no rebuild.
        if (a.klang != syncKlang)
        {
            sampleDatenBauen (0, *a.klang, rate, levelName (level.nr, a.gedehnt), {}, 1.0f);
            platz0Klang = std::move (s);
            syncKlang = a.klang;
            syncGedehnt = a.gedehnt;
            syncKlangTempo = a.bpm;
            // The slices are laid out from the sample count of slot 0's record, so they have to
            // follow the new record.
            baueSliceSatz();
            // Outside granular mode the stale mark simply stays until a later load clears it. In
            // granular mode the extra request makes handleAsyncUpdate reload the source.
            audioseiteTeil.granularVeraltetSetzen (true);
            if (istGranularModus())
            {
                audioseiteTeil.granularWechselTauschen (true);
                triggerAsyncUpdate();
            }
        }
    }
    if (! tauchgang.haltenAktiv && ! tauchgang.nachlauf)
        zonenBauen (true);
}

// Answers which sound slot 0 ought to hold without building it. The order (dive, preset level,
// one-shots) has to match ebenenNamenBauen, or a comparison with platz0Klang would report a
// difference that is not there.
tvn::Klang TesselAudioProcessor::platz0Ziel()
{
    if (auto s = tauchgang.aktuellerKlang())
        return s;
    if (presetEbene != nullptr && kvo::preset::frames (presetEbene->audio) > 0)
        return presetEbene->audio;
    return ohneBesitz (oneShots.ersterKlang().audio);
}

// One field per slot, with "-" for an empty one, so a file moved to another slot changes the text
// too. quelleBauen compares the whole string to tell new files from a mere rebuild.
juce::String TesselAudioProcessor::slotDateienText() const
{
    juce::String text;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto& o = oneShots.platz (i);
        text << (o.roh.getNumSamples() > 0 ? o.pfad : juce::String ("-")) << "|";
    }
    return text;
}

// Builds a fresh source from the occupied slots, installs it as level 0 and orders the dive anew.
// If the slot files are the same as last time, favourites and stored results are carried over;
// otherwise they are left behind or cleared.
void TesselAudioProcessor::quelleBauen()
{
    const double rate = audioseiteTeil.rateFuerNachricht();
    // Before the first preparation this is 48000; the dive orders at the rate we play at.
    tauchgang.neueRate.store (rate > 0.0 ? rate : 48000.0);

    // One copy per slot: the slots change later, the source and every job it reaches share it.
    auto quelle = std::make_shared<tvn::Quelle>();
    // Empty slots are skipped, so an index into the source is not a slot number. oneShots and
    // kennungListe grow together and stay parallel.
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto& o = oneShots.platz (i);
        if (o.roh.getNumSamples() <= 0)
            continue;
        quelle->oneShots.push_back (tvn::alsKlang (o.bereit));
        // juce::File expects an absolute path, so other names get 0 as their mark.
        quelle->kennungListe.push_back (juce::File::isAbsolutePath (o.pfad) ? dateiKennung (juce::File (o.pfad)) : 0u);
    }
    if (! quelle->oneShots.empty())
        quelle->klang = quelle->oneShots.front();
    quelle->rate = rate > 0.0 ? rate : 48000.0;

    const auto text = slotDateienText();
    const auto alt = slotDateien.load();
    // The first call has no earlier text and therefore counts as a change.
    const bool geaendert = alt == nullptr || *alt != text;
    quellSignatur.pruefwert = oneShots.ersterKlang().pruefwert;
    quellSignatur.anzahl = static_cast<int> (quelle->oneShots.size());
    slotDateien.store (std::make_shared<const juce::String> (text));

    // The earlier state is put back at the end, so a caller that had already set the lock keeps
    // it. The lock also covers the meldeKlang call below.
    const bool vorher = neuerKlangGesperrt;
    neuerKlangGesperrt = true;
    auto& t = tauchgang;

    quelle->id = ++t.quellZaehler;
    quelle->ausKlang = false;
    std::shared_ptr<const tvn::Quelle> standard = quelle;
    t.standardQuelle = standard;
    auto& null = t.levelListe.front();
    const auto alterPruefwert = null.pruefwert();
    null.quelle = standard;
    null.klang = standard->klang;
    null.rate = standard->rate;
    if (! geaendert)
    {
        // Same files, new source object: favourites that point at level 0 by its old check value
        // are moved to the new one, or they would lose their source.
        const auto neuerPruefwert = null.pruefwert();
        for (auto& f : t.favoriten)
            if (f.quellPruefwert == alterPruefwert)
                f.quellPruefwert = neuerPruefwert;
    }
    else if (t.aktuellerIndex > 0)
    {
        auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
        if (l.quelle != nullptr && l.quelle->ausKlang)
        {
            // A level whose source was made from a sound keeps that sound and its rate but takes
            // the new one-shots. Sources are shared as const, so a new object with its own id
            // replaces the old one. If all slots are empty, the earlier one-shots are kept.
            auto neu = std::make_shared<tvn::Quelle>();
            const auto& basis = standard->oneShots.empty() ? *l.quelle : *standard;
            neu->oneShots = basis.oneShots;
            neu->kennungListe = basis.kennungListe;
            neu->klang = l.quelle->klang;
            neu->rate = l.quelle->rate;
            neu->ausKlang = true;
            neu->id = ++t.quellZaehler;
            l.quelle = std::move (neu);
            t.quelleGeaendert = true;
        }
    }

    // Running work and the open order belong to the old source and must go before bestelle places
    // a new one.
    t.verwirfLaufende();
    t.bestellung = {};
    if (geaendert)
    {
        t.stoppeNachrechnung();
        t.vorrat.clear();
        t.gleicheSpurenAb();
        t.spurVerlauf.clear();
        t.spurVorwaerts.clear();
    }
    t.pruefeRate();
    t.bestelle();
    if (t.meldeKlang)
        t.meldeKlang();
    neuerKlangGesperrt = vorher;
}

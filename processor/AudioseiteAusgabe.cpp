// The callback's output side: the chain's settings from the parameters, the chain itself, the
// display data and the click detector, and their preparation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Audioseite.h"

#include "processor/ReglerLesen.h"

#include <algorithm>

using regler::wert;

// Copies the parameters into kette.werte, the only place the chain reads its settings from. The
// second argument of wert stands in for a missing parameter. Run it before kette.bereite and
// before each kette.verarbeite, or the chain works with the previous settings.
void Audioseite::ausgabeWerteLesen() noexcept
{
    const auto& r = regler;
    auto& w = kette.werte;
    w.ausgabeGainDb = gainDb.load (std::memory_order_relaxed);
    w.lautstaerkeDb = lautstaerke.load (std::memory_order_relaxed);
    w.chorus = wert (r.fxChorus, 0.0f);
    w.echo = wert (r.fxDelay, 0.0f);
    // Bounded to 0..4 before Echo::zeitMs turns it, together with the tempo, into a delay time.
    w.echoNotenwert = std::clamp (wert (r.fxDelayZeit, 2), 0, 4);
    w.echoRueck = wert (r.fxDelayRueck, 0.35f);
    w.pingPong = wert (r.fxDelayPingPong, false);
    w.tempo = aktuellesTempo.load (std::memory_order_relaxed);
    w.saettigung = wert (r.fxSaettigung, 0.0f);
    // Three stages when the quality choice is missing.
    w.ueberabtastung = std::clamp (wert (r.fxGuete, 2) + 1, 1, 3);
    w.hall = wert (r.fxHall, 0.0f);
    w.hallGroesse = wert (r.fxHallGroesse, 0.5f);
    w.hochpassHz = wert (r.mixHochpass, 0.0f);
    w.hochpassQ = wert (r.mixHochpassQ, 0.707f);
    w.tiefpassHz = wert (r.mixTiefpass, 20000.0f);
    w.tiefpassQ = wert (r.mixTiefpassQ, 0.707f);
    for (size_t b = 0; b < 2; ++b)
    {
        w.glockeHz[b] = wert (r.mixGlockeHz[b], 1000.0f);
        w.glockeDb[b] = wert (r.mixGlockeDb[b], 0.0f);
        w.glockeQ[b] = wert (r.mixGlockeQ[b], 1.2f);
    }
    // The chain wants linear levels here: a missing parameter means 0 dB, which becomes 1.0.
    w.ausgangsPegel = Ausgabekette::pegelAusDb (wert (r.tvnPegel, 0.0f));
    w.schwelle = Ausgabekette::pegelAusDb (wert (r.mixKompSchwelle, 0.0f));
    w.verhaeltnis = 1.0f;
}

void Audioseite::ausgangsKette (juce::AudioBuffer<float>& buffer, int anzahl) noexcept
{
    // Both the length and the channel count are cut to what the buffer really holds, since the
    // view below uses its raw pointers.
    anzahl = std::min (anzahl, buffer.getNumSamples());
    const int kanaele = std::min (wirt.getTotalNumOutputChannels(), buffer.getNumChannels());
    if (anzahl < 1 || kanaele < 1)
        return;
    // Only the output channels go through the chain.
    juce::AudioBuffer<float> aus (buffer.getArrayOfWritePointers(), kanaele, anzahl);

    ausgabeWerteLesen();
    kette.bandstoppAnfrageNehmen (stimmen);
    kette.verarbeite (aus, anzahl, referenzGefuellt ? &referenzBus : nullptr);
    // The chain sets this flag in its mute stage; the exchange takes it back, so one mute empties
    // the granular part once.
    if (std::exchange (kette.granularLeeren, false))
        granularLeeren();
    nichtEndlichZaehler.store (static_cast<int> (kette.nichtEndlichZaehler.load (std::memory_order_relaxed)),
                               std::memory_order_relaxed);

    // The display and the detector come after the chain, so they get the signal with master
    // volume, mute and fade-in applied.
    anzeigenDaten.oszilloskopSchreiben (aus);
    if (detektor.istAn())
        detektor.pruefe (aus, knacksNoteAn, knacksNoteAus);
}

void Audioseite::knacksMidiPruefen (const juce::MidiBuffer& midi, const midizusammen::Fenster& fenster) noexcept
{
    // Cleared before the early return, so flags from an earlier block can't linger once the
    // detector is off.
    knacksNoteAn = knacksNoteAus = false;
    if (! detektor.istAn())
        return;
    // Only the host's events: the injected buffer is still empty here.
    midizusammen::fuerJedes (midi, eingespeist, fenster, [this] (const juce::MidiMessageMetadata& m) {
        if (m.numBytes < 3)
            return;
        // The mask drops the channel: 0x93 and 0x90 both count as a note-on.
        const int status = m.data[0] & 0xF0;
        const int d1 = m.data[1], d2 = m.data[2];
        // A note-on with velocity 0 is a note-off by the MIDI standard, so it falls through to the
        // next branch, as do the controllers 120 and 123 that end notes.
        if (status == 0x90 && d2 > 0)
            knacksNoteAn = true;
        else if (status == 0x80 || status == 0x90 || (status == 0xB0 && (d1 == 120 || d1 == 123)))
            knacksNoteAus = true;
    });
}

int Audioseite::ausgangsKetteBereiten (double rate, int blockGroesse)
{
    // Prepares for at least two channels even when the host's output is mono.
    const int kanaele = std::max (2, wirt.getTotalNumOutputChannels());
    // Must come before kette.bereite, which sets its stages up from werte.
    ausgabeWerteLesen();
    resonatorBank.bereite (rate, kanaele);
    kette.bereite (rate, std::max (1, blockGroesse), kanaele);
    return kette.latenz();
}

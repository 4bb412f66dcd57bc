// Engine drive: parameter values into the voices and the granular engine once per block, the
// requests that make the message thread rebuild sound data, and the sampler/granular crossfade.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Audioseite.h"

#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>

using regler::wert;

namespace
{
float klemme01 (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }
} // namespace

// Called on every block by parameterUebergeben and twice by prepareToPlay, once before and once
// after the blend levels are computed. It only copies values, so it can run on either path.
void Audioseite::blendWerteSetzen() noexcept
{
    auto& s = stimmen;
    int maske = 0;
    for (size_t k = 0; k < 5; ++k)
    {
        s.blendGewichte[k] = klemme01 (wert (regler.smpBlend[k], 0.0f));
        if (wert (regler.smpSlotWuerfel[k], false))
            maske |= 1 << k;
    }
    // Bit k stands for blend slot k: dice on for slots 0 and 3 gives 1 + 8 = 9. The mask is built
    // in a local and stored whole.
    s.blendZufallMaske = maske;
    const float chance = klemme01 (rezept.slotWuerfelChance);
    const float chanceMin = rezept.slotWuerfelChanceMin;
    s.blendChance = chance;
    // The lower bound never exceeds the upper one. A negative, too large or non-finite minimum
    // collapses the range onto chance: 0.8 against a chance of 0.6 becomes 0.6. NaN fails both
    // comparisons, hence the explicit isfinite.
    s.blendChanceMin = chanceMin < 0.0f || chanceMin > chance || ! std::isfinite (chanceMin) ? chance : chanceMin;
    s.blendWechsel = std::clamp (rezept.slotWuerfelHalte, 1.0f, 64.0f);
}

// Runs once per block part, after tempoLesen has stored the tempo read below and before the MIDI
// loop, so notes starting in this part already get the new values.
void Audioseite::parameterUebergeben() noexcept
{
    auto& s = stimmen;
    const auto& r = regler;

    const int wurzel = wert (r.smpWurzel, 60);
    s.grundton = wurzel < 0 ? -1 : std::min (wurzel, 127);
    const int oktave = std::clamp (wert (r.smpOktave, 0), -3, 3);
    s.oktave = oktave;
    granular.oktavVersatz = oktave;
    // The voice engine draws its chances from the note-on sequence; it takes no block seed.
    const int saat = wert (r.tvnSaat, 1234);
    s.startAnteil = klemme01 (wert (r.smpStart, 0.0f));
    s.endeAnteil = klemme01 (wert (r.smpEnde, 1.0f));
    s.rueckwaerts = wert (r.smpReverse, false);
    s.schleife = wert (r.smpLoop, false);
    s.zufallsStart = wert (r.smpMultiPunkt, false);
    // 20 ms in samples, 960 at 48 kHz.
    s.ueberblendSamples = static_cast<float> (std::max (0.0, 0.02 * s.rate));
    s.einblendMs = std::clamp (wert (r.smpMpBlende, 5.0f), 3.0f, 10.0f);
    blendWerteSetzen();
    const bool multi = wert (r.smpMulti, true);
    s.mehrfach = multi;
    s.rundlauf = wert (r.smpRr, false);
    s.slotAnzahl = std::clamp (slots.load (std::memory_order_relaxed), 0, 7);
    s.schichten = wert (r.smpLayer, false);
    // Clamped before the cast, since a negative int would wrap to a huge unsigned value.
    s.streuSaat = static_cast<std::uint64_t> (std::max (0, saat));
    s.attackMs = std::max (0.0f, wert (r.mixAttack, 0.0f));
    s.decayMs = std::max (0.0f, wert (r.mixDecay, 0.0f));
    s.sustain = klemme01 (wert (r.mixSustain, 1.0f));
    s.releaseMs = std::max (0.0f, wert (r.mixRelease, 50.0f));
    s.jeTaste = wert (r.mixJeTaste, false);
    s.streuung = 0.4f;
    // Chopping gives way to multi mode. slicesNachNote follows the switch alone, while slicesAn
    // also waits until slices have been reported through slicesBereitSetzen.
    const bool chop = wert (r.smpChop, false) && ! multi;
    s.slicesNachNote = chop;
    s.slicesAn = chop && slicesDa.load (std::memory_order_relaxed);
    s.sliceBasisNote = wurzel;
    s.kantenSamples = std::max (0, static_cast<int> (0.003 * s.rate));

    granular.saatA = static_cast<std::uint64_t> (saat);
    granular.setArt (wert (r.grnPosition, 0.05f), wert (r.grnScan, 0.5f), wert (r.grnEnde, 2), wert (r.grnScanNeu, false),
                     wert (r.grnStreuung, 0.05f));
    const float kornZufall = wert (r.grnZufall, 0.5f);
    // One random control drives three amounts: 0.5 gives 4, 1.5 and 0.2.
    granular.setModWerte (kornZufall * 8.0f, wert (r.grnFilter, 0.0f), kornZufall * 3.0f, kornZufall * 0.4f, wert (r.grnOktav, 0.25f));
    granular.ausgleich = klemme01 (wert (r.grnAusgleich, 1.0f));
    granular.setWerte (0.0f, wert (r.grnKorn, 150.0f), wert (r.grnDichte, 0.9f), 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f,
                       0.0f, 0.0f, wert (r.grnKante, 0.4f), 0.0f);

    s.biegeBereich = std::clamp (wert (r.tvnBendBereich, 12), 1, 48);
    s.tonZiel = static_cast<double> (biegung) * s.biegeBereich;
    s.vibratoParameter = klemme01 (wert (r.smpVibrato, 0.0f));
    // Parameter and modulation add up and are capped before scaling: 0.7 + 0.5 counts as 1 and
    // gives 50.
    s.vibratoZiel = std::min (1.0f, s.vibratoParameter + modulation) * 50.0;
    s.chaos = klemme01 (wert (r.tvnChaos, 0.0f));
    const double tempo = aktuellesTempo.load (std::memory_order_relaxed);
    // Tempos outside the open range 20..400 are passed on as 0; NaN fails both comparisons and
    // ends there too.
    s.tempo = tempo > 20.0 && tempo < 400.0 ? tempo : 0.0;
    gleitWert = wert (r.tvnGlide, 0.0f);

    // Track settings of voice slots 1..5 (the message thread keeps them in atomics).
    for (std::size_t t = 0; t < 5; ++t)
    {
        const auto& w = spurWerte[t];
        // Track t drives voice slot t + 1; slot 0 is not written in this loop.
        auto& slot = s.slots[t + 1];
        slot.rueckwaerts = w.rueck.load (std::memory_order_relaxed);
        slot.schleife = w.loop.load (std::memory_order_relaxed);
        slot.zufallsStart = w.multi.load (std::memory_order_relaxed);
        slot.startAnteil = w.von.load (std::memory_order_relaxed);
        slot.endeAnteil = w.bis.load (std::memory_order_relaxed);
        slot.pan = 0.0f;
        slot.pegel = w.pegel.load (std::memory_order_relaxed);
        slot.oktave = w.okt.load (std::memory_order_acquire);
    }

    // Requests to the message thread.
    bool offsetNeu = false;
    for (size_t k = 0; k < 5; ++k)
        offsetNeu = offsetNeu || wert (r.smpOffset[k], 0.0f) != offsetsGesehen[k].load (std::memory_order_relaxed);
    // An open request is not repeated. Once the message thread has taken the flag, this asks again
    // on each block until offsetsGesehen equals the parameters, so a change made during a rebuild
    // is not lost.
    if (offsetNeu && ! blendGewuenscht.load (std::memory_order_acquire))
    {
        blendGewuenscht.store (true, std::memory_order_release);
        updateAnfordern();
    }
    const int multiWort = multi ? 1 : 0;
    // multiGesehen starts at -1 and multiWort is 0 or 1, so the first block always asks for a
    // reload.
    if (saat != saatGesehen || multiWort != multiGesehen)
    {
        // Remembered at once, so each change asks a single time, unlike the offsets above.
        saatGesehen = saat;
        multiGesehen = multiWort;
        neuLadenAnfrage.store (true, std::memory_order_release);
        updateAnfordern();
    }
}

void Audioseite::granularLeeren() noexcept
{
    // Raise the own flag first, then look at the others. With sequentially consistent order,
    // either this sees the swap or copy, or that side sees this flag and waits; the reverse order
    // would let both into the engine. The callback itself never waits.
    imGranularBlock.store (true, std::memory_order_seq_cst);
    if (tauschLaeuft.load (std::memory_order_seq_cst) || kopieLaeuft.load (std::memory_order_seq_cst))
        leereAusstehend.store (true, std::memory_order_release);
    else
        granular.leere();
    // Release publishes the engine's writes to the thread spinning on this flag.
    imGranularBlock.store (false, std::memory_order_release);
}

void Audioseite::granularUndMischen (juce::AudioBuffer<float>& buffer, int anzahl) noexcept
{
    int klingend = 0;
    for (int i = 0; i < kvo::SampleStimmen::spielStimmen; ++i)
        klingend += stimmen.stimmen[(size_t) i].aktiv ? 1 : 0;
    // Voices still fading out count as well, so the value does not drop to the held notes while
    // more voices sound.
    granular.gehalteneStimmen = std::max (granular.notenZahl, klingend);

    granularBus.setSize (granularBus.getNumChannels(), anzahl, false, false, true);
    granularBus.clear();
    // Same handshake as in granularLeeren. During a swap the render is skipped and the cleared bus
    // stays silent.
    imGranularBlock.store (true, std::memory_order_seq_cst);
    if (! tauschLaeuft.load (std::memory_order_seq_cst))
    {
        // An emptying that met a copy comes first; until then the engine stays silent, as it
        // would be, emptied, in the chain's mute.
        if (leereAusstehend.load (std::memory_order_acquire) && ! kopieLaeuft.load (std::memory_order_seq_cst))
        {
            granular.leere();
            leereAusstehend.store (false, std::memory_order_release);
        }
        // A running copy alone does not stop the render, which only reads the pyramid.
        if (! leereAusstehend.load (std::memory_order_acquire))
            granular.verarbeite (granularBus);
    }
    imGranularBlock.store (false, std::memory_order_release);

    // The resonator runs on the granular side only while that is heard and the bank is not at
    // rest; while it rests the output is its own loudness reference.
    const bool resonanz = (modus == 1 || kreuz.load (std::memory_order_relaxed) > 0.0f) && ! resonatorBank.ruhend();
    if (resonanz)
    {
        if (! resonatorAn)
        {
            // Coming back from a pause, the bank starts empty with target and current frequency
            // equal, so neither an old tail nor a glide from an old value is heard.
            resonatorBank.leere();
            resonatorBank.zielHz = resonatorBank.aktuellHz = 700.0f;
        }
        granularTrockenBus.setSize (granularTrockenBus.getNumChannels(), anzahl, false, false, true);
        // Keeps the dry signal, because the resonator overwrites granularBus in place.
        granularTrockenBus.makeCopyOf (granularBus, true);
        resonatorBank.verarbeite (granularBus);
    }
    resonatorAn = resonanz;
    referenzGefuellt = false;

    // An outdated or loading source pulls the target back to the sampler even in granular mode.
    const float ziel = modus == 1 && ! quelleVeraltet.load (std::memory_order_acquire)
                               && ! quelleLaedt.load (std::memory_order_acquire)
                           ? 1.0f
                           : 0.0f;
    float k = kreuz.load (std::memory_order_relaxed);
    const int kanaele = std::min (wirt.getTotalNumOutputChannels(), buffer.getNumChannels());
    const int busKanaele = stimmenBus.getNumChannels();
    // Exact comparison works because the ramp below is clamped to land precisely on ziel.
    if (k == ziel && (k == 0.0f || k == 1.0f))
    {
        const auto& quelle = k == 0.0f ? stimmenBus : granularBus;
        for (int c = 0; c < kanaele; ++c)
            buffer.copyFrom (c, 0, quelle, std::min (c, busKanaele - 1), 0, anzahl);
    }
    else
    {
        float* aus[2] = { buffer.getWritePointer (0), kanaele > 1 ? buffer.getWritePointer (1) : nullptr };
        const float* v[2] = { stimmenBus.getReadPointer (0), stimmenBus.getReadPointer (std::min (1, busKanaele - 1)) };
        const float* g[2] = { granularBus.getReadPointer (0), granularBus.getReadPointer (std::min (1, busKanaele - 1)) };
        const int paar = std::min (kanaele, 2);
        for (int i = 0; i < anzahl; ++i)
        {
            // Steps per sample from wherever the last block stopped, so a reversal midway does not
            // jump. At 48 kHz the step is 1/1200, a 25 ms fade: blocks of 480 samples end at about
            // 0.4, 0.8 and 1.
            k = k < ziel ? std::min (k + kreuzSchritt, ziel) : std::max (k - kreuzSchritt, ziel);
            // At k = 0 the granular side is left out entirely, since 0 times a non-finite sample
            // would still be NaN.
            for (int c = 0; c < paar; ++c)
                aus[c][i] = k == 0.0f ? v[c][i] : v[c][i] + k * (g[c][i] - v[c][i]);
        }
        // Channels beyond a pair (never with the supported layouts) follow the second.
        for (int c = 2; c < kanaele; ++c)
            buffer.copyFrom (c, 0, buffer, 1, 0, anzahl);
    }
    kreuz.store (k, std::memory_order_relaxed);
}

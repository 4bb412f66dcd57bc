// Headless output chain: the sampler voices (through the voice test bench) and the granular voice,
// then chorus, delay, saturation, reverb, a non-finite check, equaliser, playback filters and
// bells, limiter and a second non-finite check, in the order and with the hand-overs the audio
// processor uses, without processor or host. Header only, so the benchmarks can run it too.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Effekte/Chorus.h"
#include "Kern/Effekte/Echo.h"
#include "Kern/Effekte/Entzerrer.h"
#include "Kern/Effekte/Filterpaar.h"
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/GranularHilfe.h"
#include "Kern/Effekte/Hall.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Effekte/Saettiger.h"
#include "Kern/Stimmen/StimmenPruefstand.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace testhilfe
{
// Denormals flushed (and denormal inputs read as 0) for a scope, as the audio callback does per
// block. Unlike juce::ScopedNoDenormals it restores only the two mode bits, so exception flags
// raised inside stay readable for a test. Without `alsNull` denormal inputs are not read as 0:
// then the denormal flag tells whether a denormal operand reached the FPU (with both bits set the
// processor never raises it).
#if JUCE_USE_SSE_INTRINSICS
class OhneDenormale
{
public:
    static constexpr unsigned ftz = 0x8000u, daz = 0x0040u, maske = ftz | daz;

    explicit OhneDenormale (bool alsNull = true) noexcept : vorher (_mm_getcsr())
    {
        _mm_setcsr ((vorher & ~maske) | ftz | (alsNull ? daz : 0u));
    }
    ~OhneDenormale() { _mm_setcsr ((_mm_getcsr() & ~maske) | (vorher & maske)); }
    OhneDenormale (const OhneDenormale&) = delete;
    OhneDenormale& operator= (const OhneDenormale&) = delete;

private:
    unsigned vorher;
};
#else
class OhneDenormale
{
public:
    explicit OhneDenormale (bool = true) noexcept {}

private:
    juce::ScopedNoDenormals ohne;
};
#endif

// The settings the owner writes at the start of every block, in the units the processor reads
// its parameters in.
struct KettenWerte
{
    float granularAnteil = 0.0f; // 0 sampler, 1 granular voice; the cross-fade glides over 25 ms
    float chorus = 0.0f;
    float echo = 0.0f;
    int echoNotenwert = 2; // 0 = 1/16 .. 4 = 1/1
    float echoRueck = 0.35f;
    bool pingPong = false;
    double tempo = 120.0;
    float saettigung = 0.0f;
    int ueberabtastung = 3; // 1 = 2x, 2 = 4x, 3 = 8x
    float hall = 0.0f;
    float hallGroesse = 0.5f;
    float eqHochpassHz = 0.0f; // the processor hands the equaliser 0 Hz, 0 dB, 0 dB
    float eqTiefDb = 0.0f;
    float eqHochDb = 0.0f;
    float hochpassHz = 0.0f; // on from 0.5 Hz
    float hochpassQ = 0.707f;
    float tiefpassHz = 20000.0f; // on below 19999 Hz
    float tiefpassQ = 0.707f;
    std::array<float, 2> glockeHz { 1000.0f, 1000.0f };
    std::array<float, 2> glockeDb { 0.0f, 0.0f };
    std::array<float, 2> glockeQ { 1.2f, 1.2f };
    float ausgangsPegel = 1.0f; // limiter output gain, linear 0..16
    float schwelle = 1.0f;      // compressor threshold, linear 0.004..1
    float verhaeltnis = 1.0f;
};

class AusgangsKette
{
public:
    static constexpr int kanaele = 2;

    explicit AusgangsKette (double ausgabeRate = 48000.0, int maximalerBlock = 512)
        : stimmen (ausgabeRate), granular (std::make_unique<Granular>()), rate (ausgabeRate),
          blockGroesse (std::max (32, maximalerBlock))
    {
        granularhilfe::processorWerte (*granular);
        bereite();
    }

    AusgangsKette (const AusgangsKette&) = delete;
    AusgangsKette& operator= (const AusgangsKette&) = delete;

    // Preparation: the only place where the chain allocates. Takes the current settings as the
    // starting point of every glide.
    void bereite()
    {
        stimmen.stimmen.bereite (rate);
        granular->bereite (rate);
        echo.bereite (rate, kanaele);
        chorus.setMixZiel (werte.chorus);
        chorus.bereite (rate);
        saettiger.bereite (rate, blockGroesse, kanaele);
        hall.setMixZiel (werte.hall);
        hall.setGroesseZiel (werte.hallGroesse);
        hall.bereite (rate);
        entzerrer.bereite (rate, kanaele);
        setzeFilter();
        filter.bereite (rate, kanaele);
        begrenzer.setAusgangsPegel (std::clamp (werte.ausgangsPegel, 0.0f, 16.0f));
        begrenzer.bereite (rate, kanaele);

        stimmenBus.setSize (kanaele, blockGroesse, false, true, false);
        granularBus.setSize (kanaele, blockGroesse, false, true, false);
        kreuzWert = 0.0f;
        kreuzSchritt = 1.0f / std::max (1.0f, static_cast<float> (0.025 * rate));
        saettigerGesehen = static_cast<std::uint32_t> (saettiger.getStufe().getErsetzteNichtEndliche());
        begrenzerGesehen = begrenzer.getErsetzteNichtEndliche();
    }

    // Host latency: the saturation stage's latency plus the limiter's delay line.
    int latenz() const noexcept { return saettiger.getLatenz() + begrenzer.getVerzoegerung(); }
    int maximalerBlock() const noexcept { return blockGroesse; }
    double getRate() const noexcept { return rate; }

    // A source for the granular voice (test set-up, not the audio path).
    void ladeGranularQuelle (const juce::AudioBuffer<float>& quelle, int grundton = 60)
    {
        granularhilfe::ladeQuelle (*granular, quelle, grundton);
    }

    // One block of at most the prepared size: voices with the bench's pending MIDI, then the chain.
    void verarbeite (juce::AudioBuffer<float>& puffer)
    {
        rendereStimmen (puffer);
        verarbeiteKette (puffer);
    }

    // The sources alone: sampler voices (rendered up to each MIDI event, then the event handled)
    // and the granular voice, cross-faded into `puffer`.
    void rendereStimmen (juce::AudioBuffer<float>& puffer)
    {
        const OhneDenormale ohneDenormale (denormaleAlsNull);
        const int frames = std::min (puffer.getNumSamples(), blockGroesse);
        jassert (frames == puffer.getNumSamples());
        const int n = std::min (puffer.getNumChannels(), kanaele);
        if (frames < 1 || n < 1)
            return;

        juce::AudioBuffer<float> sBus (stimmenBus.getArrayOfWritePointers(), kanaele, frames);
        juce::AudioBuffer<float> gBus (granularBus.getArrayOfWritePointers(), kanaele, frames);
        sBus.clear();
        stimmen.rendereIn (sBus);

        granularNoten();
        gBus.clear();
        granular->verarbeite (gBus);

        const float ziel = werte.granularAnteil >= 0.5f ? 1.0f : 0.0f;
        if (ziel == 0.0f && kreuzWert == 0.0f)
        {
            for (int k = 0; k < n; ++k)
                puffer.copyFrom (k, 0, sBus, k, 0, frames);
            return;
        }
        std::array<const float*, kanaele> v {}, g {};
        std::array<float*, kanaele> aus {};
        for (int k = 0; k < n; ++k)
        {
            v[(size_t) k] = sBus.getReadPointer (k);
            g[(size_t) k] = gBus.getReadPointer (k);
            aus[(size_t) k] = puffer.getWritePointer (k);
        }
        for (int i = 0; i < frames; ++i)
        {
            kreuzWert += std::clamp (ziel - kreuzWert, -kreuzSchritt, kreuzSchritt);
            for (size_t k = 0; k < (size_t) n; ++k)
                aus[k][i] = kreuzWert == 0.0f ? v[k][i] : v[k][i] + kreuzWert * (g[k][i] - v[k][i]);
        }
    }

    // The output chain on `puffer` in place.
    void verarbeiteKette (juce::AudioBuffer<float>& puffer)
    {
        if (puffer.getNumSamples() < 1 || puffer.getNumChannels() < 1)
            return;
        // As in the audio callback: denormals flushed for the block, the caller's mode restored.
        // The units' silent tails would otherwise settle on denormal values.
        const OhneDenormale ohneDenormale (denormaleAlsNull);
        const auto& w = werte;

        chorus.setMixZiel (w.chorus);
        chorus.verarbeite (puffer);

        echo.setRueckkopplungZiel (w.echoRueck);
        echo.setMixZiel (w.echo);
        echo.setPingPong (w.pingPong);
        echo.verarbeite (puffer, Echo::zeitMs (w.echoNotenwert, w.tempo));

        saettiger.menge = std::clamp (w.saettigung, 0.0f, 1.0f);
        saettiger.ausgleichZiel = saettiger.menge > 0.0f ? 1.0f : 0.0f;
        saettiger.ueberabtastung = std::clamp (w.ueberabtastung, 1, 3);
        saettiger.verarbeite (puffer);

        hall.setMixZiel (w.hall);
        hall.setGroesseZiel (w.hallGroesse);
        hall.verarbeite (puffer);

        // The saturation stage writes non-finite input as 0 before this check could see it, so
        // its repair count tells of a poisoned block as well: the chorus and the delay may hold
        // the bad value in their memories.
        const auto saettigerJetzt = static_cast<std::uint32_t> (saettiger.getStufe().getErsetzteNichtEndliche());
        if (! kvo::alleEndlich (puffer) || saettigerJetzt != saettigerGesehen)
        {
            chorus.leere();
            echo.leere();
            saettiger.leere();
            hall.leere();
            puffer.clear();
            ++nichtEndlichNachHall;
        }
        saettigerGesehen = saettigerJetzt;

        entzerrer.setWerte (w.eqHochpassHz, w.eqTiefDb, w.eqHochDb);
        entzerrer.verarbeite (puffer);

        setzeFilter();
        filter.verarbeite (puffer);

        begrenzer.setAusgangsPegel (std::clamp (w.ausgangsPegel, 0.0f, 16.0f));
        begrenzer.schwelle = std::clamp (w.schwelle, 0.004f, 1.0f);
        begrenzer.verhaeltnis = w.verhaeltnis;
        begrenzer.verarbeite (puffer);

        // Likewise the limiter writes a non-finite output as 0 and counts it.
        const auto begrenzerJetzt = begrenzer.getErsetzteNichtEndliche();
        if (! kvo::alleEndlich (puffer) || begrenzerJetzt != begrenzerGesehen)
        {
            entzerrer.leere();
            filter.leere();
            begrenzer.leere();
            puffer.clear();
            ++nichtEndlichNachBegrenzer;
        }
        begrenzerGesehen = begrenzerJetzt;
    }

    StimmenPruefstand stimmen; // the sampler voices and the MIDI of the next block
    std::unique_ptr<Granular> granular;
    Chorus chorus;
    Echo echo;
    kvo::Saettiger saettiger;
    Hall hall;
    kvo::Entzerrer entzerrer;
    Filterpaar filter;
    kvo::Begrenzer begrenzer;
    KettenWerte werte;
    // The callback's mode reads denormal inputs as 0; a test switches that off to see them.
    bool denormaleAlsNull = true;

    // Blocks that the two checks cleared.
    std::uint32_t nichtEndlichNachHall = 0;
    std::uint32_t nichtEndlichNachBegrenzer = 0;

private:
    void setzeFilter()
    {
        const auto& w = werte;
        filter.setGrenze (filter.hochpass, w.hochpassHz >= 0.5f, w.hochpassHz, w.hochpassQ);
        filter.setGrenze (filter.tiefpass, w.tiefpassHz < 19999.0f, w.tiefpassHz, w.tiefpassQ);
        for (int b = 0; b < 2; ++b)
            filter.setGlocke (b, w.glockeHz[(size_t) b], w.glockeDb[(size_t) b], w.glockeQ[(size_t) b]);
    }

    // The held notes (lowest first, at most 8), the last struck note and the strike counter; the
    // granular voice count follows the held notes or the sounding sampler voices.
    void granularNoten()
    {
        const auto& s = stimmen.stimmen;
        std::array<std::int32_t, 8> noten {};
        std::int32_t zahl = 0;
        for (int k = 0; k < 128 && zahl < 8; ++k)
            if (s.gehalten[(size_t) k])
                noten[(size_t) zahl++] = k;
        granular->setNoten (noten.data(), zahl, s.letzteNote, s.notenZaehler);
        int klingend = 0;
        for (int i = 0; i < kvo::SampleStimmen::spielStimmen; ++i)
        {
            const auto& v = s.stimmen[(size_t) i];
            klingend += v.aktiv && ! v.losgelassen ? 1 : 0;
        }
        granular->gehalteneStimmen = std::max<std::int32_t> (zahl, klingend);
    }

    double rate;
    int blockGroesse;
    juce::AudioBuffer<float> stimmenBus, granularBus;
    float kreuzWert = 0.0f;
    float kreuzSchritt = 1.0f;
    std::uint32_t saettigerGesehen = 0;
    std::uint32_t begrenzerGesehen = 0;
};
} // namespace testhilfe

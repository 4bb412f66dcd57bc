// Headless output chain: the sampler voices (through the voice test bench) and the granular voice,
// then the effect part of the processor's chain (chorus, delay, saturation, reverb, a non-finite
// check, equaliser, playback filters and bells, limiter and a second non-finite check), without
// processor or host and without the chain's gain stages, previews and mute. Header only, so the
// benchmarks can run it too.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/GranularHilfe.h"
#include "Kern/Stimmen/StimmenPruefstand.h"
#include "processor/Ausgabekette.h"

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

// The settings the owner writes at the start of every block: the processor chain's, and the
// choice of source.
struct KettenWerte : AusgabeWerte
{
    float granularAnteil = 0.0f; // 0 sampler, 1 granular voice; the cross-fade glides over 25 ms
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
        kette.werte = werte;
        kette.bereite (rate, blockGroesse, kanaele);

        stimmenBus.setSize (kanaele, blockGroesse, false, true, false);
        granularBus.setSize (kanaele, blockGroesse, false, true, false);
        kreuzWert = 0.0f;
        kreuzSchritt = 1.0f / std::max (1.0f, static_cast<float> (0.025 * rate));
    }

    // Host latency: the saturation stage's latency plus the limiter's delay line.
    int latenz() const noexcept { return kette.latenz(); }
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
        kette.werte = werte;
        kette.verarbeiteEffekte (puffer);
        kette.verarbeiteBegrenzer (puffer);
    }

    StimmenPruefstand stimmen; // the sampler voices and the MIDI of the next block
    std::unique_ptr<Granular> granular;
    Ausgabekette kette;
    Chorus& chorus = kette.chorus;
    Echo& echo = kette.echo;
    kvo::Saettiger& saettiger = kette.saettiger;
    Hall& hall = kette.hall;
    kvo::Entzerrer& entzerrer = kette.entzerrer;
    Filterpaar& filter = kette.filter;
    kvo::Begrenzer& begrenzer = kette.begrenzer;
    KettenWerte werte;
    // The callback's mode reads denormal inputs as 0; a test switches that off to see them.
    bool denormaleAlsNull = true;

    // Blocks that the two checks cleared.
    const std::uint32_t& nichtEndlichNachHall = kette.nichtEndlichNachHall;
    const std::uint32_t& nichtEndlichNachBegrenzer = kette.nichtEndlichNachBegrenzer;

private:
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
};
} // namespace testhilfe

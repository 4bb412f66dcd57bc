// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Faerben.h"

#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopieEcho.h"
#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Oktave.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace kvo::rek::wz
{
namespace
{
    // Colours one rendered copy in place. faerben walks through the blocks the recipe switches on
    // and hands the same buffer from one to the next. Each block first takes its draws from the
    // generator state passed by reference, turns them into settings, and only then lets a local
    // helper or a shared routine process the audio. The helpers never see the generator, so
    // reordering blocks or draws changes which number lands where in every later stage.
    constexpr float staerkeDeckel = 1000.0f;
    constexpr int saettigerBlock = 512;

    bool an (const KopieRezept& rezept, int block) noexcept
    {
        return rezept.faerbung[static_cast<std::size_t> (block)];
    }

    // The layer an octave away, level-matched, added to the first two channels.
    void oktavLage (juce::AudioBuffer<float>& puffer, const MotorWerte& werte, int halbtoene, float gain, double rate)
    {
        const int n = puffer.getNumSamples();
        juce::AudioBuffer<float> lage (2, n);
        lage.copyFrom (0, 0, puffer, 0, 0, n);
        // A mono copy has index 0 as its last channel, so both sides of the layer then come from
        // the same channel.
        lage.copyFrom (1, 0, puffer, std::min (1, puffer.getNumChannels() - 1), 0, n);
        oktave (lage, halbtoene, rate, ueberHalb (werte.aliasFilterAn));
        // The mix below reads n samples from the layer, so its length has to be n again first.
        aufLaenge (lage, n, 64);
        const double groessteDb = werte.lautMaxDb;
        // At -100 dB or less the limit is exactly 0. Otherwise it is the linear factor, for
        // example 20 dB gives 10, and the cap of 1e30 keeps the cast to float finite.
        const double groesste = groessteDb <= -100.0 ? 0.0 : gehalten (std::pow (10.0, groessteDb / 20.0), 0.0, 1e30);
        angleichen (lage, werte.lautZiel, static_cast<float> (groesste));
        for (int k = 0; k < std::min (puffer.getNumChannels(), 2); ++k)
            puffer.addFrom (k, 0, lage, k, 0, n, gain);
    }

    void abklingen (juce::AudioBuffer<float>& puffer, double tauS, double rate) noexcept
    {
        for (int j = 0; j < puffer.getNumSamples(); ++j)
        {
            // Sample j is scaled by exp(-j / (rate * tauS)): at 48000 Hz and 0.5 s, sample 24000
            // is down to about 0.37. All channels share the factor.
            const auto g = static_cast<float> (std::exp (-static_cast<double> (j) / rate / tauS));
            for (int k = 0; k < puffer.getNumChannels(); ++k)
                puffer.getWritePointer (k)[j] *= g;
        }
    }

    void saettige (juce::AudioBuffer<float>& puffer, const SaettigerStufe::Einstellungen& e, double rate)
    {
        auto stufe = std::make_unique<SaettigerStufe>();
        stufe->bereite (rate, saettigerBlock, 2);
        stufe->leere (true);
        stufe->einstellungen = e;
        // Layers keep the bits they were rendered with.
        stufe->rechenart = Rechenart::genau;
        const int kanaele = std::min (puffer.getNumChannels(), 2);
        // The stage is prepared for 512 samples, so longer buffers go through in slices: 1200
        // samples become 512, 512 and 176. The same stage object serves every slice.
        for (int start = 0; start < puffer.getNumSamples(); start += saettigerBlock)
        {
            // This buffer only refers to the copy's own memory, so what the stage writes lands
            // directly in puffer.
            juce::AudioBuffer<float> stueck (puffer.getArrayOfWritePointers(), kanaele, start,
                                             std::min (saettigerBlock, puffer.getNumSamples() - start));
            stufe->verarbeite (stueck);
        }
    }
} // namespace

float faerbTiefpassHz (float u1, float u2, float staerke) noexcept
{
    // With u1 = 0.5, u2 = 0.3 and strength 1 this is 1550 / 2^0.75, about 922 Hz. A strength of
    // 1000 overflows the divisor to infinity, and the quotient of 0 is lifted to 120.
    return std::max ((900.0f + 1300.0f * u1) / std::exp2 ((u2 + 1.2f) * staerke * 0.5f), 120.0f);
}

SaettigerStufe::Einstellungen faerbSaettigung (const KopieRezept& rezept, const MotorWerte& werte, float staerke,
                                              std::uint32_t& zustand) noexcept
{
    SaettigerStufe::Einstellungen e;
    const std::array<float, 3> gewichte { werte.gewArtBand, werte.gewArtRoehre, werte.gewArtTrafo };
    float summe = 0.0f;
    // Negative and NaN weights fail this test and do not count towards the sum.
    for (const float g : gewichte)
        if (g > 0.0f)
            summe += g;
    if (summe > 0.0f)
    {
        const int art = gewichtetAusWurf (ziehe (zustand), gewichte);
        // The drawn index is used directly as the curve number, so the order in gewichte must
        // match the stage's numbering.
        e.kurve = art < 0 ? SaettigerStufe::trafo : art;
    }
    else
        e.kurve = SaettigerStufe::roehre;

    const bool saettigung = an (rezept, faerbBlock::saettigung);
    const bool wow = an (rezept, faerbBlock::wow);
    float antrieb = 0.3f, mischung = 1.0f;
    if (saettigung)
    {
        const float u = ziehe (zustand);
        // The cap applies after the strength: a range of 0.2 to 0.6 with u = 0.5 and strength 1.5
        // gives 0.6 before saettDeckel.
        antrieb = std::min ((werte.saettDriveMin + (werte.saettDriveMax - werte.saettDriveMin) * u) * staerke,
                            werte.saettDeckel);
        mischung = 0.7f;
    }
    float menge = 0.0f, wowAnteil = 0.4f, flattern = 0.25f, tempo = 1.0f;
    if (wow)
    {
        const float u1 = ziehe (zustand);
        const float u2 = ziehe (zustand);
        menge = (0.3f + 0.25f * u1) * staerke;
        wowAnteil = 1.0f;
        flattern = 0.4f;
        tempo = 0.6f + 0.4f * u2;
    }
    // The separation only acts when both blocks are on; a copy with wow alone keeps its movement.
    if (saettigung && wow && ueberHalb (werte.wowSaettTrennenAn))
        menge = wowAnteil = flattern = 0.0f;
    if (ueberHalb (werte.saettStummAn))
        antrieb = mischung = 0.0f;

    // Held to the ranges the stage reads them in, so that a recipe value that is not a number
    // cannot reach it.
    e.an = true;
    e.antrieb = static_cast<float> (gehalten (antrieb, 0.0, 1.0));
    e.vorspannung = 0.3f;
    e.mischung = static_cast<float> (gehalten (mischung, 0.0, 1.0));
    e.ausgangDb = 0.0f;
    e.tiefTrennung = 0.0f;
    e.ton = 20000.0f;
    e.bandMenge = static_cast<float> (gehalten (menge, 0.0, 1.0));
    e.wow = wowAnteil;
    e.flattern = flattern;
    e.tempo = tempo;
    e.hiss = 0.0f;
    e.crackle = 0.0f;
    e.ueberabtastung = 3;
    return e;
}

void faerben (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
              std::uint32_t& zustand, double rate)
{
    if (! (rezept.faerbStaerke > 0.0f))
        return;
    const float st = std::min (rezept.faerbStaerke, staerkeDeckel);
    // The draws never depend on the buffer: a copy too short to colour still moves the
    // generator on as far as a long one, so later stages decide alike.
    const bool formbar = puffer.getNumSamples() >= 64 && puffer.getNumChannels() >= 1 && rate >= 1.0 && rate <= 1.0e6;
    if (formbar)
        nichtEndlicheNullen (puffer);

    if (an (rezept, faerbBlock::filter))
    {
        // Each draw has its own statement because C++ leaves the evaluation order of function
        // arguments open.
        const float u1 = ziehe (zustand);
        const float u2 = ziehe (zustand);
        if (formbar)
            bandGrenze (puffer, 0.0, faerbTiefpassHz (u1, u2, st), rate);
    }
    if (an (rezept, faerbBlock::oktave))
    {
        const float u1 = ziehe (zustand);
        const float u2 = ziehe (zustand);
        if (formbar)
            oktavLage (puffer, werte, u1 < 0.75f ? 12 : -12, std::min ((0.45f + 0.35f * u2) * st, 0.8f), rate);
    }
    // Half of the draws give a fade-in, the others a decay. Strength lengthens the fade but
    // shortens the decay: at strength 2 and u2 = 0 they last 50 ms and 0.175 s.
    if (an (rezept, faerbBlock::huelle))
    {
        const float u1 = ziehe (zustand);
        const float u2 = ziehe (zustand);
        if (formbar && u1 < 0.5f)
            rampe (puffer, 0, std::max (0, samplesAus ((25.0f + 45.0f * u2) * st * 0.001, rate)), true);
        else if (formbar)
            abklingen (puffer, (0.35f + 0.55f * u2) / std::max (st, 0.1f), rate);
    }
    if (an (rezept, faerbBlock::delay))
    {
        const float u1 = ziehe (zustand);
        const float u2 = ziehe (zustand);
        const float u3 = ziehe (zustand);
        if (formbar)
            echo (puffer, 35.0f + 75.0f * u3, 0.15f + 0.2f * u2, std::min ((0.4f + 0.2f * u1) * st, 0.6f), true, 0,
                  4000.0, rate);
    }
    // One stage carries both blocks, so either switch is enough to run it, and it runs once.
    if (an (rezept, faerbBlock::saettigung) || an (rezept, faerbBlock::wow))
    {
        const auto e = faerbSaettigung (rezept, werte, st, zustand);
        if (formbar)
            saettige (puffer, e, rate);
    }
}
} // namespace kvo::rek::wz

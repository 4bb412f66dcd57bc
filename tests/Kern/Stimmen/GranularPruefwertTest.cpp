// Pins the exact output bits of the granular voice in its main modes, so that work on the grain
// loop can show it leaves the sound untouched.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/GranularHilfe.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Abweichung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace granularhilfe;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> tonMitRauschen (double hz, int n, std::uint32_t saat)
{
    return testhilfe::tonMitRauschen (hz, n, saat, rate, 30.0);
}

enum class Art
{
    quelle,     // the processor's defaults on a loaded source
    volllast,   // unison 8, dense 150 ms grains, per-grain low-pass: every slot busy
    formen,     // every window form, backwards grains, octave jumps, hard edges
    liveEingang // no source: grains from the incoming block, partly wet
};

juce::AudioBuffer<float> spiele (Art art, int kanaeleBlock, kvo::Rechenart form = kvo::Rechenart::schnell)
{
    auto g = vorbereitet (rate);
    g->rechenart = form;
    processorWerte (*g);
    if (art != Art::liveEingang)
        ladeQuelle (*g, tonMitRauschen (220.0, static_cast<int> (3 * rate), 3), 57);
    if (art == Art::volllast)
    {
        g->setArt (0.1f, 0.5f, 2, false, 0.1f);
        g->setModWerte (4.0f, 3000.0f, 1.0f, 0.2f, 0.25f);
        g->setWerte (0.0f, 150.0f, 24.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f);
        g->setUnison (8, 0.5f);
    }
    else if (art == Art::formen)
    {
        g->setArt (0.3f, -0.8f, 1, true, 0.3f);
        g->setModWerte (6.0f, 800.0f, 2.0f, 0.5f, 0.4f);
        g->setWerte (0.0f, 40.0f, 6.0f, 0.0f, 0.6f, 1.0f, 0.0f, 1.0f, 0.0f, 0.3f, 7.0f, 0.0f, 1.0f, 0.0f);
        g->setUnison (3, 1.0f);
    }
    else if (art == Art::liveEingang)
    {
        g->setWerte (0.0f, 60.0f, 4.0f, 20.0f, 0.5f, 0.7f, 0.0f, 0.8f, 0.0f, 0.4f, -5.0f, 0.0f, 0.2f, 0.0f);
    }

    const auto eingang = tonMitRauschen (330.0, static_cast<int> (2 * rate), 9);
    juce::AudioBuffer<float> alles (kanaeleBlock, eingang.getNumSamples());
    for (int k = 0; k < kanaeleBlock; ++k)
        alles.copyFrom (k, 0, eingang, k, 0, alles.getNumSamples());
    const int groessen[] = { 512, 128, 333, 512 };
    for (int pos = 0, runde = 0; pos < alles.getNumSamples(); ++runde)
    {
        const int n = std::min (groessen[runde % 4], alles.getNumSamples() - pos);
        if (art == Art::formen)
        {
            g->fensterForm = runde % 6;
            g->fensterFormAlt = (runde / 6) % 6;
            g->fensterAltChance = 0.5f;
        }
        const std::int32_t noten[3] = { 48 + runde % 5, 55, 64 };
        const int zahl = runde % 50 < 40 ? 1 + runde % 3 : 0;
        g->setNoten (noten, zahl, noten[0], 1 + runde / 16);
        g->gehalteneStimmen = zahl;
        juce::AudioBuffer<float> stueck (alles.getArrayOfWritePointers(), kanaeleBlock, pos, n);
        if (art == Art::liveEingang)
            g->schreibeEingang (stueck);
        g->verarbeite (stueck);
        pos += n;
    }
    return alles;
}

struct Fall
{
    const char* name;
    Art art;
    int kanaele;
    std::uint32_t erwartet;
};
const Fall faelle[] = {
    { "source, defaults", Art::quelle, 2, 434896647u },
    { "source, defaults, mono block", Art::quelle, 1, 243784012u },
    { "full load", Art::volllast, 2, 3395404612u },
    { "window forms", Art::formen, 2, 2389805962u },
    { "live input", Art::liveEingang, 2, 3957047554u },
};
} // namespace

TEST (GranularPruefwert, HauptartenBleibenBitgleich)
{
    for (const auto& f : faelle)
    {
        const auto aus = spiele (f.art, f.kanaele);
        testhilfe::mitReferenz (std::string ("granular_") + f.name, aus);
        EXPECT_EQ (kvo::audioPruefwert (aus), f.erwartet) << f.name;
    }
}

// The window's fast cosine lies far below audibility from the library's (the bits stored layers
// were rendered with) in every main mode.
TEST (GranularPruefwert, SchnelleRechnungBleibtBeiDerGenauen)
{
    for (const auto& f : faelle)
        EXPECT_TRUE (testhilfe::nahGenug (testhilfe::abweichung (spiele (f.art, f.kanaele, kvo::Rechenart::genau),
                                                                  spiele (f.art, f.kanaele))))
            << f.name;
}

// The source pyramid's rings and its filters' histories, written in blocks of every kind of
// length (one sample, odd, longer than a history, mono) and past the ring's end.
TEST (GranularPruefwert, PyramideBleibtBitgleich)
{
    auto g = vorbereitet (rate);
    const auto quelle = tonMitRauschen (180.0, static_cast<int> (9 * rate), 21);
    const int groessen[] = { 1, 7, 4096, 333, 62, 65, 48000 };
    for (int pos = 0, runde = 0; pos < quelle.getNumSamples(); ++runde)
    {
        const int n = std::min (groessen[runde % 7], quelle.getNumSamples() - pos);
        const int kanaele = runde % 11 == 5 ? 1 : 2;
        juce::AudioBuffer<float> stueck (const_cast<float* const*> (quelle.getArrayOfReadPointers()), kanaele, pos, n);
        g->schreibeEingang (stueck);
        pos += n;
    }
    std::vector<std::uint32_t> werte;
    for (const auto& ring : g->ringe)
        werte.push_back (kvo::audioPruefwert (ring));
    for (const auto& hb : g->halbband)
    {
        juce::AudioBuffer<float> verlauf (2, Granular::halbbandTaps);
        for (int k = 0; k < 2; ++k)
            verlauf.copyFrom (k, 0, hb.verlauf[k], Granular::halbbandTaps);
        werte.push_back (kvo::audioPruefwert (verlauf) ^ static_cast<std::uint32_t> (hb.index));
    }
    werte.push_back (static_cast<std::uint32_t> (g->schreibPos));
    werte.push_back (static_cast<std::uint32_t> (g->gefuellt));
    const std::vector<std::uint32_t> erwartet { 946012851u, 430807837u, 2508179965u, 149485657u, 1469123716u, 3736242400u,
                                                1241627756u, 1462524679u, 1975864068u, 2582095084u, 2907563995u, 47968u, 384032u };
    EXPECT_EQ (werte, erwartet);
}

// The granular block driver: start schedule, scan, note gating, smoothing and mixing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/GranularHilfe.h"
#include "support/Allokationswaechter.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace granularhilfe;

namespace
{
constexpr double rate = 44100.0;

std::unique_ptr<Granular> spielbereit (double sekunden = 2.0, std::uint64_t saat = 1234)
{
    auto g = vorbereitet (rate);
    ladeQuelle (*g, testhilfe::rauschen (saat, static_cast<int> (sekunden * rate), 0.5f));
    processorWerte (*g);
    g->saatA = saat;
    return g;
}

// Renders `bloecke` cleared blocks of `laenge` samples and returns them one after another.
juce::AudioBuffer<float> rendere (Granular& g, int bloecke, int laenge = 512, int kanaele = 2)
{
    juce::AudioBuffer<float> alles (kanaele, bloecke * laenge);
    juce::AudioBuffer<float> block (kanaele, laenge);
    for (int b = 0; b < bloecke; ++b)
    {
        block.clear();
        g.verarbeite (block);
        for (int ch = 0; ch < kanaele; ++ch)
            alles.copyFrom (ch, b * laenge, block, ch, 0, laenge);
    }
    return alles;
}

// Samples at which grain start times fall, found by rendering one sample per block.
std::vector<int> startZeiten (Granular& g, int samples)
{
    std::vector<int> zeiten;
    juce::AudioBuffer<float> eins (2, 1);
    for (int i = 0; i < samples; ++i)
    {
        const auto vorher = g.kornZaehler;
        eins.clear();
        g.verarbeite (eins);
        if (g.kornZaehler != vorher)
            zeiten.push_back (i);
    }
    return zeiten;
}
} // namespace

TEST (GranularTreiber, GehalteneNoteStartetKoernerUndLoslassenBeendetSie)
{
    auto g = spielbereit();
    g->stilleEingang = 1 + static_cast<std::int32_t> (3 * rate); // as the processor does after a new source
    auto vorNote = rendere (*g, 20);
    EXPECT_EQ (g->kornZaehler, 0u);
    EXPECT_EQ (testhilfe::spitze (vorNote), 0.0f);

    halteNote (*g, 60);
    auto gehalten = rendere (*g, 40);
    EXPECT_GE (g->kornZaehler, 3u);
    EXPECT_GT (testhilfe::rms (gehalten), 0.05f);

    g->gehalteneStimmen = 0;
    const auto gestartet = g->kornZaehler;
    // The running grains play to their end: at most one (spread) grain length.
    const int ausklang = static_cast<int> (std::ceil (g->kornLaenge * std::exp2 (0.25) / 512.0)) + 1;
    auto nachklang = rendere (*g, ausklang);
    EXPECT_EQ (g->kornZaehler, gestartet);
    EXPECT_GT (testhilfe::rms (nachklang, -1, 0, 512), 0.0f);
    EXPECT_EQ (aktiveKoerner (*g), 0);
    auto danach = rendere (*g, 10);
    EXPECT_EQ (testhilfe::spitze (danach), 0.0f);
    EXPECT_TRUE (testhilfe::alleEndlich (gehalten));
}

TEST (GranularTreiber, OhneNoteStartetNieEinKornAuchNachLangerStille)
{
    for (const std::int32_t stille : { std::numeric_limits<std::int32_t>::max() - 100,
                                       std::numeric_limits<std::int32_t>::max() })
    {
        SCOPED_TRACE (stille);
        auto g = spielbereit();
        g->stilleEingang = stille;
        auto aus = rendere (*g, 8);
        EXPECT_EQ (g->stilleEingang, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ (g->kornZaehler, 0u);
        EXPECT_EQ (testhilfe::spitze (aus), 0.0f);
    }
}

TEST (GranularTreiber, OhneGehalteneStimmeNurKurzNachDemSchreiben)
{
    // The renderer's way: no note, a silent block, grains only in the first 0.05 s after writing.
    auto g = spielbereit();
    g->setWerte (0, 20.0f, 4.0f, 0, 0, 1, 0, 0.5f, 0, 0, 0, 0, 0.4f, 0);
    const auto zeiten = startZeiten (*g, static_cast<int> (0.2 * rate));
    ASSERT_FALSE (zeiten.empty());
    EXPECT_EQ (zeiten.front(), 0);
    EXPECT_LT (zeiten.back(), static_cast<int> (0.05 * rate));
    EXPECT_GT (zeiten.size(), 5u);

    // Before any settings arrive nothing starts.
    auto h = vorbereitet (rate);
    ladeQuelle (*h, testhilfe::rauschen (1, 44100));
    h->gehalteneStimmen = 1;
    rendere (*h, 10);
    EXPECT_EQ (h->kornZaehler, 0u);
}

TEST (GranularTreiber, StartabstaendeFolgenLaengeUndDichte)
{
    struct Fall
    {
        float kornMs, dichte, abstandZufall;
        int kleinster, groesster;
    };
    const Fall faelle[] = {
        { 150.0f, 3.0f, 0.0f, 2205, 2205 },
        { 150.0f, 3.0f, 0.3f, 1543, 2866 },
        { 150.0f, 0.25f, 0.0f, 4 * 6615, 4 * 6615 },
        { 150.0f, 32.0f, 0.0f, 206, 206 },
        { 0.1f, 32.0f, 1.0f, 1, 1 }, // 32-sample grains: a start time in every sample
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.kornMs << " ms, dichte " << f.dichte << ", zufall " << f.abstandZufall);
        auto g = spielbereit();
        halteNote (*g, 60);
        g->setWerte (0, f.kornMs, f.dichte, 0, f.abstandZufall, 1, 0, 0.5f, 0, 0, 0, 0, 0.4f, 0);
        const auto zeiten = startZeiten (*g, 3 * 4 * 6615 + 10);
        ASSERT_GE (zeiten.size(), 3u);
        EXPECT_EQ (zeiten.front(), 0);
        int kleinster = std::numeric_limits<int>::max(), groesster = 0;
        for (size_t i = 1; i < zeiten.size(); ++i)
        {
            kleinster = std::min (kleinster, zeiten[i] - zeiten[i - 1]);
            groesster = std::max (groesster, zeiten[i] - zeiten[i - 1]);
        }
        EXPECT_GE (kleinster, f.kleinster);
        EXPECT_LE (groesster, f.groesster);
        if (f.kleinster < f.groesster)
        {
            EXPECT_LT (kleinster, groesster);
        }
    }
}

TEST (GranularTreiber, AusgangspegelFaelltMitDerDichte)
{
    struct Fall
    {
        float dichte, pegel;
    };
    for (const auto f : { Fall { 0.25f, 1.0f }, Fall { 0.9f, 1.0f }, Fall { 3.0f, std::pow (3.0f, -0.35f) },
                          Fall { 32.0f, 0.29730f } })
    {
        SCOPED_TRACE (f.dichte);
        auto g = spielbereit();
        g->setWerte (0, 150.0f, f.dichte, 0, 0, 1, 0, 0.5f, 0, 0, 0, 0, 0.4f, 0);
        rendere (*g, 1);
        EXPECT_NEAR (g->pegelNorm, f.pegel, 1e-4f);
    }
}

TEST (GranularTreiber, UnisonoUndDichteHaltenDenPegel)
{
    // Uncorrelated grains add in power: unison grains carry 1/sqrt(U) each, and d overlapping
    // grains under the gain d^-0.35 leave d^0.15 of the level. (Unison grains tuned up read the
    // half-band level, so on white noise they lose its top octave: about a decibel in all.)
    struct Fall
    {
        int unisono;
        float dichte;
    };
    const Fall faelle[] = { { 1, 1.0f }, { 2, 1.0f }, { 4, 1.0f }, { 8, 1.0f }, { 1, 8.0f },
                            { 4, 3.0f }, { 8, 8.0f }, { 2, 32.0f }, { 1, 32.0f } };
    double referenz = 0.0;
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << "unisono " << f.unisono << " dichte " << f.dichte);
        auto g = spielbereit (4.0);
        halteNote (*g, 60);
        g->ausgleich = 0.0f;
        g->setModWerte (0, 0, 0, 0, 0);
        g->setWerte (0, 60.0f, f.dichte, 0, 0.3f, 1, 0, 0.5f, 0, 0, 0, 0, 0.4f, 0);
        g->setUnison (f.unisono, 0.6f);
        rendere (*g, 20); // let the cloud build up
        const auto aus = rendere (*g, 200);
        ASSERT_TRUE (testhilfe::alleEndlich (aus));
        const double db = 20.0 * std::log10 (testhilfe::rms (aus));
        if (f.unisono == 1 && f.dichte == 1.0f)
            referenz = db;
        const double erwartet = referenz + 20.0 * std::log10 (std::pow (double (f.dichte), 0.15));
        EXPECT_NEAR (db, erwartet, 2.0);
    }
}

TEST (GranularTreiber, GleicheSaatGleicheBits)
{
    auto lauf = [] (std::uint64_t saatB) {
        auto g = spielbereit (3.0);
        g->saatB = saatB;
        halteNote (*g, 62);
        g->setModWerte (8.0f, 2000.0f, 1.5f, 0.3f, 0.5f);
        g->setUnison (4, 0.5f);
        g->fensterFormAlt = 5;
        g->fensterAltChance = 0.5f;
        g->setArt (0.2f, 0.7f, 2, true, 0.3f);
        auto a = rendere (*g, 60);
        const std::int32_t akkord[3] = { 55, 62, 67 };
        g->setNoten (akkord, 3, 67, g->anschlagZaehler + 1);
        auto b = rendere (*g, 60);
        a.setSize (2, a.getNumSamples() + b.getNumSamples(), true);
        for (int ch = 0; ch < 2; ++ch)
            a.copyFrom (ch, 60 * 512, b, ch, 0, b.getNumSamples());
        return a;
    };
    const auto erster = lauf (0), zweiter = lauf (0), andere = lauf (77);
    ASSERT_GT (testhilfe::rms (erster), 0.01f);
    EXPECT_EQ (std::memcmp (erster.getReadPointer (0), zweiter.getReadPointer (0), sizeof (float) * size_t (erster.getNumSamples())), 0);
    EXPECT_EQ (std::memcmp (erster.getReadPointer (1), zweiter.getReadPointer (1), sizeof (float) * size_t (erster.getNumSamples())), 0);
    EXPECT_NE (std::memcmp (erster.getReadPointer (0), andere.getReadPointer (0), sizeof (float) * size_t (erster.getNumSamples())), 0);
}

TEST (GranularTreiber, ScanBewegtSichNachDerEndArt)
{
    // A 2 s source: scan 1 takes 2 s for the whole source.
    struct Fall
    {
        float position, scan;
        int endArt;
        double nachSekunden, erwartet;
    };
    const Fall faelle[] = {
        { 0.25f, 1.0f, 2, 1.5, 1.0 },   // reaches the end after (1 - 0.25) * 2 s
        { 0.25f, 1.0f, 2, 2.5, 0.5 },   // ...and turns back
        { 0.25f, 1.0f, 2, 3.5, 0.0 },   // back at the start 2 s after the turn
        { 0.25f, 1.0f, 1, 2.0, 0.25 },  // Loop wraps
        { 0.25f, 1.0f, 0, 3.0, 1.0 },   // Halten stops at the end
        { 0.5f, -0.5f, 0, 3.0, 0.0 },   // ...or at the start going backwards
        { 0.5f, 0.0f, 2, 1.0, 0.5 },    // no scan
        { 0.5f, 1.0e9f, 2, 0.5, -1.0 }, // steps longer than the source stay inside it
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.position << " " << f.scan << " " << f.endArt << " " << f.nachSekunden);
        auto g = spielbereit (2.0);
        g->setArt (f.position, f.scan, f.endArt, false, 0.05f);
        const int bloecke = static_cast<int> (std::round (f.nachSekunden * rate / 441.0));
        for (int b = 0; b < bloecke; ++b)
        {
            rendere (*g, 1, 441);
            ASSERT_GE (g->scanPos, 0.0);
            ASSERT_LE (g->scanPos, 1.0);
        }
        if (f.erwartet >= 0.0)
        {
            EXPECT_NEAR (g->scanPos, f.erwartet, 2e-3);
        }
    }
}

TEST (GranularTreiber, NeuerAnschlagSetztDenScanNurAufWunschZurueck)
{
    for (const bool neuJe : { false, true })
    {
        SCOPED_TRACE (neuJe);
        auto g = spielbereit (2.0);
        g->setArt (0.1f, 1.0f, 2, neuJe, 0.0f);
        halteNote (*g, 60);
        rendere (*g, 50);
        const double vorher = g->scanPos;
        ASSERT_GT (vorher, 0.3);
        halteNote (*g, 64); // a new note: the note-on counter moves
        rendere (*g, 1, 1);
        EXPECT_NEAR (g->scanPos, neuJe ? double (0.1f) + 0.5 / rate : vorher + 0.5 / rate, 1e-9);
    }
}

TEST (GranularTreiber, NassAnteilUndPegelGleitenUeberDenBlock)
{
    // A steady source gives a smooth grain cloud, so any step would come from the mixing.
    auto g = vorbereitet (rate);
    ladeQuelle (*g, testhilfe::gleichspannung (int (2 * rate), 0.2f));
    processorWerte (*g);
    g->setModWerte (0, 0, 0, 0, 0);
    halteNote (*g, 60);
    auto nass = rendere (*g, 12);
    ASSERT_GT (testhilfe::rms (nass), 0.05f);
    const float letzte = nass.getSample (0, nass.getNumSamples() - 1);

    // Fully dry with a steady input: the block ramps from the wet sum to the input.
    g->nass = 0.0f;
    g->dichte = 8.0f;
    auto ein = testhilfe::gleichspannung (512, 0.5f);
    g->verarbeite (ein);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (ein.getSample (ch, 511), 0.5f, 1e-5f);
    EXPECT_LT (std::abs (ein.getSample (0, 0) - letzte), 0.01f);
    EXPECT_LT (testhilfe::groessterSprung (ein, 0), 0.01f);
    EXPECT_NEAR (g->nassGlatt, 0.0f, 1e-5f);
    EXPECT_NEAR (g->pegelNorm, std::pow (8.0f, -0.35f), 1e-5f);
}

TEST (GranularTreiber, KanaeleUndLeereBloecke)
{
    // A one-channel block: only channel 0 is written and both sides read the left channel.
    {
        auto g = spielbereit();
        halteNote (*g, 60);
        auto aus = rendere (*g, 10, 512, 1);
        EXPECT_GT (testhilfe::rms (aus), 0.01f);
    }
    // Channels beyond the engine's two are left alone.
    {
        auto g = spielbereit();
        halteNote (*g, 60);
        juce::AudioBuffer<float> drei (3, 512);
        drei.clear();
        juce::FloatVectorOperations::fill (drei.getWritePointer (2), 0.7f, 512);
        g->verarbeite (drei);
        EXPECT_EQ (testhilfe::spitze (drei, 2), 0.7f);
        EXPECT_EQ (testhilfe::rms (drei, 2), 0.7f);
        EXPECT_GT (testhilfe::spitze (drei, 0), 0.0f);
    }
    // Blocks without channels or samples change nothing and break nothing.
    {
        auto g = spielbereit();
        halteNote (*g, 60);
        juce::AudioBuffer<float> keine (0, 512), leer (2, 0);
        g->verarbeite (keine);
        g->verarbeite (leer);
        EXPECT_EQ (g->kornZaehler, 0u);
        auto aus = rendere (*g, 4);
        EXPECT_TRUE (testhilfe::alleEndlich (aus));
        EXPECT_GT (g->kornZaehler, 0u);
    }
}

TEST (GranularTreiber, ExtremeEinstellungenBleibenEndlichUndBegrenzt)
{
    const float grenzenKlein[] = { -1.0e30f, -1000.0f, -1.0f, 0.0f };
    const float grenzenGross[] = { 1.0f, 1000.0f, 1.0e30f, std::numeric_limits<float>::infinity() };
    std::mt19937 zufall (4711);
    auto extrem = [&] {
        const auto i = zufall() % 8;
        return i < 4 ? grenzenKlein[i] : grenzenGross[i - 4];
    };
    auto zwischen = [&] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (zufall); };

    for (const double r : { 44100.0, 8000.0, 192000.0 })
    {
        SCOPED_TRACE (r);
        auto g = vorbereitet (r);
        ladeQuelle (*g, testhilfe::rauschen (9, static_cast<int> (3 * r), 1.0f));
        float groesste = 0.0f;
        for (int b = 0; b < 300; ++b)
        {
            // Every tenth block all settings jump to random ends; the others move a few at a time.
            const bool alle = b % 10 == 0;
            auto wert = [&] (float lo, float hi) { return alle || zufall() % 4 == 0 ? extrem() : zwischen (lo, hi); };
            g->setArt (wert (0, 1), wert (-4, 4), int (zufall() % 9) - 4, zufall() % 2 == 0, wert (0, 1));
            // The random level spread is kept to an owner's range here; wider spreads only
            // need to stay finite (below).
            g->setModWerte (zwischen (0, 24), wert (0, 20000), wert (0, 4), wert (0, 1), wert (0, 1));
            g->setWerte (0, wert (0, 500), wert (0, 32), wert (0, 50), wert (0, 1), wert (0, 1), 0, wert (0, 1), 0,
                         wert (0, 1), wert (-48, 48), 0, wert (0, 1), 0);
            g->setUnison (int (zufall() % 12) - 2, wert (0, 1));
            g->setFensterform (int (zufall() % 10) - 2);
            g->fensterFormAlt = int (zufall() % 10) - 2;
            g->fensterAltChance = zwischen (0, 1);
            g->ausgleich = zwischen (0, 1);
            g->oktavVersatz = alle ? int (zufall() % 200) - 100 : int (zufall() % 7) - 3;
            g->quelleGrundton = int (zufall() % 128);
            const std::int32_t noten[8] = { int (zufall() % 300) - 100, 0, 127, 60, 64, 67, 24, 100 };
            g->setNoten (noten, int (zufall() % 12) - 2, int (zufall() % 300) - 100, b);
            g->gehalteneStimmen = zufall() % 5 == 0 ? 0 : 1;
            g->saatA = zufall();

            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            g->verarbeite (block);
            ASSERT_TRUE (testhilfe::alleEndlich (block)) << "block " << b;
            groesste = std::max (groesste, testhilfe::spitze (block));
            ASSERT_GE (g->scanPos, 0.0);
            ASSERT_LE (g->scanPos, 1.0);
        }
        EXPECT_GT (groesste, 0.0f);
        EXPECT_LT (groesste, 1000.0f);
    }

    // Any level spread keeps the output finite.
    auto g = spielbereit (2.0);
    halteNote (*g, 60);
    g->setModWerte (1.0e30f, 1.0e30f, 1.0e30f, 1, 1);
    g->setWerte (0, 1.0e30f, 32, 1.0e30f, 1, 1, 0, 1, 0, 1, 48, 0, 1, 0);
    g->setUnison (8, 1);
    g->oktavVersatz = std::numeric_limits<std::int32_t>::max();
    auto aus = rendere (*g, 50);
    EXPECT_TRUE (testhilfe::alleEndlich (aus));
}

TEST (GranularTreiber, VerarbeiteIstEchtzeitsicher)
{
    auto g = spielbereit (4.0);
    halteNote (*g, 60);
    g->setModWerte (8.0f, 3000.0f, 1.0f, 0.2f, 0.3f);
    g->setWerte (0, 80.0f, 32.0f, 0, 0.3f, 1, 0, 1, 0, 0, 0, 0, 0.4f, 0);
    g->setUnison (8, 1.0f);
    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < 3; ++i)
    {
        block.clear();
        VORNA_ERWARTE_ECHTZEITSICHER (g->verarbeite (block));
    }
    EXPECT_GT (aktiveKoerner (*g), 64);
}

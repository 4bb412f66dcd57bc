// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Kern/Rezept/KopieSchritte.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Checks the steps that fill in a single copy: colour blocks, short cut, delay, random switches
// and the gate pattern. Each test runs its step from many seeds and checks ranges, switches and
// the number of draws. Since a step advances the state passed to it, some tests walk a second
// state from the same seed to predict the result, which ties them to the order in which the step
// draws.
int bloecke (const KopieRezept& k)
{
    return static_cast<int> (std::count (k.faerbung.begin(), k.faerbung.end(), true));
}

// Accented steps count as open too, since any level above 0 does.
int offeneSchritte (const KopieRezept& k)
{
    return static_cast<int> (std::count_if (k.gateMuster.begin(), k.gateMuster.end(), [] (float s) { return s > 0.0f; }));
}

TEST (KopieSchritte, Faerbung)
{
    // Each row starts from fresh default values and changes only what its function touches, so
    // rows cannot influence one another.
    const auto mit = [] (std::function<void (MotorWerte&)> f) {
        MotorWerte w;
        f (w);
        return w;
    };
    // The position in the list is also the block's index in faerbung: weight 3, gewOktave, belongs
    // to block 3, which nurBlock relies on.
    const auto gewichte = [] (std::array<float, 6> g) {
        // g is captured by value because the returned function is called after this one has ended.
        return [g] (MotorWerte& w) {
            w.gewFilter = g[0];
            w.gewWow = g[1];
            w.gewSaett = g[2];
            w.gewOktave = g[3];
            w.gewHuelle = g[4];
            w.gewDelay = g[5];
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        std::string name;
        MotorWerte werte;
        float spielraum;
        // The count is also bounded by the weighted blocks: with a single one, ankerNDrei = 5
        // still gives 1. The second and third block are decided separately, so ankerNZwei = 0 with
        // ankerNDrei = 10 gives 2.
        int bloeckeMin, bloeckeMax;
        int nurBlock; // the only block that may be set, -1 any
    } faelle[] {
        { "ohne Gewichte", mit (gewichte ({ 0, 0, 0, 0, 0, 0 })), 0.5f, 0, 0, -1 },
        { "NaN und negativ zaehlen nicht", mit (gewichte ({ nan, -1, 0, 0, 0, 0 })), 0.5f, 0, 0, -1 },
        { "ein Block gewichtet", mit ([&] (MotorWerte& w) { gewichte ({ 0, 0, 0, 2, 0, 0 }) (w); w.ankerNEins = 1.0f; w.ankerNDrei = 5.0f; }),
          0.5f, 1, 1, 3 },
        { "immer einer", mit ([] (MotorWerte& w) { w.ankerNEins = 0.0f; w.ankerNZwei = 0.0f; w.ankerNDrei = 0.0f; }), 0.5f, 1, 1, -1 },
        { "immer drei", mit ([] (MotorWerte& w) { w.ankerNEins = 1.0f; w.ankerNDrei = 10.0f; }), 0.5f, 3, 3, -1 },
        { "Werkswerte", MotorWerte(), 0.5f, 1, 3, -1 },
        { "dritter ohne zweiten", mit ([] (MotorWerte& w) { w.ankerNEins = 0.0f; w.ankerNZwei = 0.0f; w.ankerNDrei = 10.0f; }), 0.5f, 2, 2, -1 },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 200; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            KopieRezept k;
            const std::uint32_t start = s * 0xA24BAED4u + 1u;
            std::uint32_t z = start;
            waehleFaerbung (f.werte, z, k, f.spielraum);
            const int n = bloecke (k);
            ASSERT_GE (n, f.bloeckeMin);
            ASSERT_LE (n, f.bloeckeMax);
            // Two draws decide the number and one more picks each block. With no usable weight the
            // two are still taken, so n = 0 costs 2 and n = 3 costs 5.
            ASSERT_EQ (static_cast<std::uint32_t> (2 + n), zugzaehler::zuege (start, z));
            if (f.nurBlock >= 0 && n > 0)
            {
                ASSERT_TRUE (k.faerbung[static_cast<std::size_t> (f.nurBlock)]);
            }
            // The strength is set even when no block was chosen.
            ASSERT_FLOAT_EQ (f.spielraum * f.werte.ankerStaerkeTief + f.werte.ankerStaerke, k.faerbStaerke);
        }
}

TEST (KopieSchritte, KurzSchnittDelayUndSchalter)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 200; ++s)
    {
        SCOPED_TRACE (s);
        KopieRezept k;
        std::uint32_t z = s;
        setzeKurzSchnitt (w, z, k);
        ASSERT_EQ (2u, zugzaehler::zuege (s, z));
        ASSERT_EQ (0, k.laengenArt);
        ASSERT_GE (k.kurzSchnitt, w.kurzSchnittMin);
        ASSERT_LE (k.kurzSchnitt, w.kurzSchnittMax);
        ASSERT_GE (k.kurzAusblendeMs, w.kurzAusblendeMin);
        ASSERT_LE (k.kurzAusblendeMs, w.kurzAusblendeMax);

        for (const bool echo : { false, true })
        {
            KopieRezept d;
            // Markers for the case without echo. 777 Hz lies outside the 1500 to 3500 Hz range of
            // the echo filter, so an unwanted write cannot go unnoticed.
            d.echoFilter = 2;
            d.echoFilterHz = 777.0f;
            z = s;
            setzeDelay (z, d, 0.45f, 0.65f, 0.4f, 0.6f, ! echo, echo);
            // The third draw is the frequency of the echo filter and is taken only with echo on.
            ASSERT_EQ (echo ? 3u : 2u, zugzaehler::zuege (s, z));
            ASSERT_TRUE (d.delayAn);
            ASSERT_EQ (! echo, d.pingPong);
            ASSERT_GE (d.delayFb, 0.45f);
            ASSERT_LE (d.delayFb, 0.65f);
            ASSERT_GE (d.delayMix, 0.4f);
            ASSERT_LE (d.delayMix, 0.6f);
            ASSERT_EQ (echo ? 0 : 2, d.echoFilter);
            if (echo)
            {
                ASSERT_GE (d.echoFilterHz, 1500.0f);
                ASSERT_LE (d.echoFilterHz, 3500.0f);
            }
            else
            {
                ASSERT_EQ (777.0f, d.echoFilterHz);
            }
        }

        KopieRezept sch;
        z = s;
        wuerfleSchalter (z, sch, 1.0f, 0.0f, 1.0f);
        // A chance of 0 or 1 still costs its draw, so the number of draws does not depend on the
        // settings.
        ASSERT_EQ (3u, zugzaehler::zuege (s, z));
        ASSERT_TRUE (sch.lfoAn);
        ASSERT_FALSE (sch.panAn);
        ASSERT_TRUE (sch.tremAn);
    }

    // Each switch reads its own draw, in order.
    std::uint32_t z = 99;
    std::uint32_t blick = 99;
    // Declarators in one declaration are evaluated from left to right, so r1 to r3 hold the draws
    // in their real order.
    const float r1 = ziehe (blick), r2 = ziehe (blick), r3 = ziehe (blick);
    KopieRezept sch;
    // The first and third chance lie just above their draws and hit; the second equals its draw
    // and must miss.
    wuerfleSchalter (z, sch, r1 + 1e-6f, r2, r3 + 1e-6f);
    EXPECT_TRUE (sch.lfoAn);
    EXPECT_FALSE (sch.panAn); // a chance equal to the draw does not hit
    EXPECT_TRUE (sch.tremAn);
}

TEST (KopieSchritte, GateRaster)
{
    const auto mit = [] (float p16, float p8t, float p32) {
        MotorWerte w;
        w.gateP16 = p16;
        w.gateP8T = p8t;
        w.gateP32 = p32;
        return w;
    };
    const struct
    {
        std::string name;
        MotorWerte werte;
        double bpm;
        // Seconds per step: at 120 a beat lasts 0.5 s, a quarter of it is 0.125. At the lowest
        // tempo of 20 a beat lasts 3 s, which gives 0.75.
        float schritt;
    } faelle[] {
        { "1/16", mit (1, 0, 0), 120.0, 0.125f },
        { "1/8 Triole", mit (0, 1, 0), 120.0, static_cast<float> (0.5 / 3.0) },
        { "1/32", mit (0, 0, 1), 120.0, 0.0625f },
        { "ohne Gewichte 1/32", mit (0, 0, 0), 120.0, 0.0625f },
        { "Tempo 0 zaehlt als 20", mit (1, 0, 0), 0.0, 0.75f },
        { "Tempo 10 zaehlt als 20", mit (1, 0, 0), 10.0, 0.75f },
        { "Tempo NaN zaehlt als 20", mit (1, 0, 0), std::numeric_limits<double>::quiet_NaN(), 0.75f },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        KopieRezept k;
        // One seed is enough, because each row has at most one weight above 0 and the draw cannot
        // change the outcome.
        std::uint32_t z = 1;
        baueGateMuster (f.werte, z, k, f.bpm);
        EXPECT_EQ (f.schritt, k.gateRasterS);
        EXPECT_EQ (16, k.gateSchritte);
        EXPECT_TRUE (k.gateAn);
    }

    // Factory weights: below 0.7 of the sum 1/16, below 0.85 the triplet, above it 1/32.
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 300; ++s)
    {
        // The raster is the first draw of baueGateMuster, so one draw on a second state predicts
        // it. A draw of 0.72, for instance, gives the triplet, about 0.167 s.
        std::uint32_t blick = s;
        const float ziel = ziehe (blick);
        KopieRezept k;
        std::uint32_t z = s;
        baueGateMuster (w, z, k, 120.0);
        const float erwartet = ziel < 0.7f ? 0.125f : ziel < 0.85f ? static_cast<float> (0.5 / 3.0) : 0.0625f;
        ASSERT_EQ (erwartet, k.gateRasterS) << ziel;
    }
}

TEST (KopieSchritte, GateMuster)
{
    const auto mit = [] (float anMin, float anMax, float akzentP) {
        MotorWerte w;
        w.gateAnMin = anMin;
        w.gateAnMax = anMax;
        w.gateAkzentP = akzentP;
        return w;
    };
    const struct
    {
        std::string name;
        MotorWerte werte;
        int offenMin, offenMax;
        // The fixed 18 are one draw for the raster, one for the open share and sixteen for the
        // steps. Accents on all fifteen later steps make 18 + 15 + 15 = 48. Steps opened by the
        // shuffle take no accent draw, hence 18 + 14 = 32 with nothing open.
        int zuege; // -1: not fixed
        bool nurVoll;
    } faelle[] {
        { "Werkswerte", MotorWerte(), 4, 16, -1, false },
        // Everything open: 18 draws and one accent draw per step after the first.
        { "alles offen", mit (1.0f, 1.0f, 0.0f), 16, 16, 18 + 15, true },
        // Nothing open: step 0 and three shuffled steps, all at full level.
        { "nichts offen", mit (0.0f, 0.0f, 1.0f), 4, 4, 18 + 14, true },
        // Only the upper end at 0: the share still lies between 0 and gateAnMin.
        { "obere Grenze 0", mit (0.45f, 0.0f, 0.35f), 4, 16, -1, false },
        // Each accent draws its level as well.
        { "Akzente immer", mit (1.0f, 1.0f, 1.0f), 16, 16, 18 + 15 + 15, false },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 400; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            KopieRezept k;
            const std::uint32_t start = s * 0x9E3779B1u + 3u;
            std::uint32_t z = start;
            baueGateMuster (f.werte, z, k, 100.0);
            // The first step is open at full level whatever was drawn for it, and it never becomes
            // an accent.
            ASSERT_EQ (1.0f, k.gateMuster[0]);
            const int offen = offeneSchritte (k);
            ASSERT_GE (offen, f.offenMin);
            ASSERT_LE (offen, f.offenMax);
            if (f.zuege >= 0)
            {
                ASSERT_EQ (static_cast<std::uint32_t> (f.zuege), zugzaehler::zuege (start, z));
            }
            for (std::size_t i = 1; i < k.gateMuster.size(); ++i)
            {
                const float stufe = k.gateMuster[i];
                const bool akzent = stufe >= f.werte.gateAkzentMin && stufe <= f.werte.gateAkzentMax;
                ASSERT_TRUE (stufe == 0.0f || stufe == 1.0f || (! f.nurVoll && akzent)) << i << ": " << stufe;
            }
        }
}

TEST (KopieSchritte, GateZuegeMitMindestzahl)
{
    // The draws follow the steps that came up open: 18, one per open step after the first,
    // and 14 for the shuffle when fewer than four came up.
    const MotorWerte w;
    auto ohneAkzent = w;
    // Without accents no level is drawn, but each open step still spends the draw that decides on
    // one.
    ohneAkzent.gateAkzentP = 0.0f;
    int mitMischen = 0;
    for (std::uint32_t s = 0; s < 2000; ++s)
    {
        std::uint32_t blick = s;
        // Skips the raster draw, so that the next one is the open share.
        ziehe (blick);
        const float offen = zwischen (blick, w.gateAnMin, w.gateAnMax);
        int gezogenOffen = 0;
        for (int i = 0; i < 16; ++i)
        {
            // Drawn in a statement of its own so that step 0 uses up its draw as well; placed
            // behind i > 0 it would be skipped and every later step would read the wrong draw.
            const bool auf = offen > ziehe (blick);
            gezogenOffen += (i > 0 && auf);
        }
        // The 1 stands for step 0. Two more open steps make three, so the shuffle runs and the
        // total is 18 + 2 + 14 = 34; three more make four and need only 21.
        const bool mischen = gezogenOffen + 1 < 4;
        mitMischen += mischen;

        KopieRezept k;
        std::uint32_t z = s;
        baueGateMuster (ohneAkzent, z, k, 100.0);
        ASSERT_EQ (static_cast<std::uint32_t> (18 + gezogenOffen + (mischen ? 14 : 0)), zugzaehler::zuege (s, z)) << s;
    }
    // Makes sure that the seeds reached the shuffle at all; otherwise the count above would have
    // tested only the simple case.
    EXPECT_GT (mitMischen, 0);
}
} // namespace

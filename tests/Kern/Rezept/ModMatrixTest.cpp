// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "Kern/Rezept/ModMatrix.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

/** A recipe whose matrix table has only the given rows switched on. */
MotorWerte nurZeilen (std::initializer_list<int> an)
{
    // Starts from the factory recipe, so everything but the row switches keeps its factory value.
    // The tests below lean on that, for instance on the factory number of simultaneous
    // connections, which is three.
    MotorWerte w;
    for (auto& z : w.mx)
        z.an = 0.0f;
    // The row numbers index the table directly, without a check, so callers may pass only existing
    // rows.
    for (int r : an)
        w.mx[r].an = 1.0f;
    return w;
}

// Builds a plan whose copies differ only in their role, in the order given. That order matters
// because ties between source copies go to the earlier one. The default level 5 falls into block 2
// when a block holds two levels: (5 - 1) / 2 = 2.
EbenenPlan planMitRollen (std::initializer_list<int> rollen, int ebene = 5)
{
    EbenenPlan p;
    p.ebene = ebene;
    for (int r : rollen)
    {
        KopieRezept k;
        k.frequenzRolle = r;
        p.kopien.push_back (k);
    }
    return p;
}

TEST (ModMatrix, ZielWertJeQuelle)
{
    // Each source field gets a value whose normalised reading is known. Some lie outside their
    // range on purpose: a delayMs of 2500 must read as 1, an echoFilterHz of 1 and a streckFaktor
    // of 0.2 as 0. The level reads from -18 to 6 dB, so -6 dB gives 12 / 24 = 0.5.
    const MotorWerte w;
    KopieRezept k;
    k.granCharakter = 9; // held at the last character
    const auto& g = w.gran[4];
    k.kornMs = g.kornMin + 0.25f * (g.kornMax - g.kornMin);
    k.delayFb = 0.475f;
    k.delayMix = 0.3f;
    k.delayMs = 2500.0f;
    k.delayViertel = 2.0f;
    k.echoFilterHz = 1.0f;
    k.pegelDb = -6.0f;
    k.versatzMs = 200.0f;
    k.streckFaktor = 0.2f;
    k.attackS = 0.1f;
    k.hackRueckP = 0.7f;

    // Source 0 is the level depth, log (level) / log (100), about 0.85 at level 50. Numbers
    // without a source of their own, here 15 and -3, fall back to it instead of failing.
    const struct { int art; float erwartet; } faelle[] {
        { 1, 0.25f }, { 5, 0.5f }, { 6, 0.3f }, { 7, 1.0f }, { 8, 0.5f }, { 9, 0.0f }, { 10, 0.5f },
        { 11, 0.25f }, { 12, 0.0f }, { 13, 0.2f }, { 14, 0.7f },
        { 0, std::log (50.0f) / std::log (100.0f) }, { 15, std::log (50.0f) / std::log (100.0f) },
        { -3, std::log (50.0f) / std::log (100.0f) },
    };
    for (const auto& f : faelle)
        EXPECT_NEAR (f.erwartet, zielWert (w, k, f.art, 50), 1e-5f) << f.art;

    // Level 100 already gives depth 1, so 300 is held there. Levels below 1 must give 0, since the
    // logarithm has no value for them.
    EXPECT_EQ (1.0f, zielWert (w, k, 0, 300));
    EXPECT_EQ (0.0f, zielWert (w, k, 0, -4));
    k.echoFilterHz = 8000.0f;
    EXPECT_NEAR (1.0f, zielWert (w, k, 9, 1), 1e-5f);

    // A range with equal ends would divide by zero when normalised. The centre 0.5 is returned
    // instead, which is the neutral reading that moves no accumulator.
    auto leer = w;
    leer.gran[4].dichteMin = leer.gran[4].dichteMax = 3.0f;
    EXPECT_EQ (0.5f, zielWert (leer, k, 2, 1));
}

// Checks the three outcomes of kornWert: weight 1 sets the field, a weight in between moves it
// part of the way, and a weight that is not positive leaves it alone.
TEST (ModMatrix, KornWertSetztVerschiebtOderLaesst)
{
    MotorWerte w;
    const auto& g = w.gran[1];
    using Feld = std::function<float (const KopieRezept&)>;
    // Expected values at position 0.25, for instance tpHz = 1000 + 0.25 * 19000 = 5750. The grain
    // fields take their range from gran[1], the character of a fresh copy. Number 10 is absent
    // because it writes an integer grid, checked separately below.
    const struct { int art; Feld feld; float zielBeiViertel; } faelle[] {
        { 0, [] (const KopieRezept& k) { return k.kornMs; }, g.kornMin + 0.25f * (g.kornMax - g.kornMin) },
        { 1, [] (const KopieRezept& k) { return k.dichte; }, g.dichteMin + 0.25f * (g.dichteMax - g.dichteMin) },
        { 2, [] (const KopieRezept& k) { return k.streuung; }, g.streuMin + 0.25f * (g.streuMax - g.streuMin) },
        { 3, [] (const KopieRezept& k) { return k.scan; }, g.scanMin + 0.25f * (g.scanMax - g.scanMin) },
        { 4, [] (const KopieRezept& k) { return k.pos; }, g.posMin + 0.25f * (g.posMax - g.posMin) },
        { 5, [] (const KopieRezept& k) { return k.kornAusgleich; }, w.ausgleichMin + 0.25f * (w.ausgleichMax - w.ausgleichMin) },
        { 6, [] (const KopieRezept& k) { return k.kurzSchnitt; }, 0.375f },
        { 7, [] (const KopieRezept& k) { return k.kurzAusblendeMs; }, 15.0f },
        { 8, [] (const KopieRezept& k) { return k.streckFaktor; }, 0.875f },
        { 9, [] (const KopieRezept& k) { return k.versatzMs; }, 200.0f },
        { 11, [] (const KopieRezept& k) { return k.hackUmstellP; }, 0.25f },
        { 12, [] (const KopieRezept& k) { return k.hackRueckP; }, 0.25f },
        { 13, [] (const KopieRezept& k) { return k.hackSprungP; }, 0.25f },
        { 14, [] (const KopieRezept& k) { return k.hackRolle; }, 0.625f },
        { 15, [] (const KopieRezept& k) { return k.tpHz; }, 5750.0f },
        { 16, [] (const KopieRezept& k) { return k.panTiefe; }, 0.25f },
        { 17, [] (const KopieRezept& k) { return k.gateRasterS; }, 0.0775f },
    };
    for (const auto& f : faelle)
    {
        const KopieRezept alt;
        KopieRezept k;
        kornWert (w, k, f.art, 0.25f, 1.0f);
        // The tolerance grows with the size of the value, since the fields run from fractions up
        // to thousands of Hz; below 1 it stays absolute.
        EXPECT_NEAR (f.zielBeiViertel, f.feld (k), 1e-4f * std::max (1.0f, std::fabs (f.zielBeiViertel))) << f.art;

        KopieRezept halb;
        kornWert (w, halb, f.art, 0.25f, 0.5f);
        // Half the weight must land midway between the fresh value and the target, which shows
        // that the weight blends and does not scale the target.
        EXPECT_NEAR (0.5f * (f.feld (alt) + f.zielBeiViertel), f.feld (halb), 1e-3f * std::max (1.0f, std::fabs (f.zielBeiViertel))) << f.art;

        KopieRezept ueber;
        kornWert (w, ueber, f.art, 0.25f, 7.0f); // weight held at 1
        EXPECT_EQ (f.feld (k), f.feld (ueber)) << f.art;

        // NaN fails every ordered comparison, so a guard that only asks whether the weight is <= 0
        // would let it through and spoil the field. The whole copy is compared, so no other field
        // may move either.
        for (float gewicht : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
        {
            KopieRezept bleibt;
            kornWert (w, bleibt, f.art, 0.25f, gewicht);
            EXPECT_EQ (alt, bleibt) << f.art;
        }
    }

    KopieRezept k;
    kornWert (w, k, 15, 3.0f, 1.0f); // position held at 1
    EXPECT_EQ (20000.0f, k.tpHz);
    // Target numbers run from 0 to 17. One step outside on either side must be ignored and not
    // held at the nearest target.
    for (int art : { -1, 18, 99 })
    {
        KopieRezept bleibt;
        kornWert (w, bleibt, art, 0.5f, 1.0f);
        EXPECT_EQ (KopieRezept {}, bleibt);
    }

    // The grid is picked from fixed steps, so the results are compared exactly. Positions outside
    // 0..1 act like the ends: -2 gives 6 as 0 does, and 5 gives 32 as 1 does.
    const struct { float x, gewicht; int raster; } hack[] {
        { 0.0f, 1.0f, 6 }, { -2.0f, 1.0f, 6 }, { 0.2f, 0.5f, 8 }, { 0.5f, 1.0f, 16 }, { 0.99f, 1.0f, 32 },
        { 1.0f, 1.0f, 32 }, { 5.0f, 1.0f, 32 }, { 0.4f, 0.4f, 16 },
    };
    for (const auto& h : hack)
    {
        KopieRezept kk;
        kornWert (w, kk, 10, h.x, h.gewicht);
        EXPECT_EQ (h.raster, kk.zerhackRaster) << h.x << " " << h.gewicht;
    }
}

TEST (ModMatrix, AusOhneStaerkeOderOhneKopienBleibtAllesStehen)
{
    MotorWerte aus;
    // A switch counts as on from 0.5, so 0.4 is off although it is not zero.
    aus.mxAn = 0.4f;
    MotorWerte schwach;
    schwach.mxStaerke = 0.0f;
    for (const MotorWerte* w : { &aus, &schwach })
    {
        auto p = planMitRollen ({ 0, 1, 2 });
        // The untouched plan is kept for a comparison as a whole: a matrix that is off must not
        // advance the age or mark the plan as set.
        const auto vorher = p;
        planeMatrix (*w, 7u, p);
        EXPECT_EQ (vorher, p);
    }
    auto leer = planMitRollen ({});
    planeMatrix (MotorWerte {}, 7u, leer);
    EXPECT_EQ (EbenenPlan {}.mxAlter, leer.mxAlter);
    EXPECT_FALSE (leer.mxGesetzt);
}

TEST (ModMatrix, OhneEingeschalteteZeileKeineVerbindungAberGezaehlt)
{
    const auto w = nurZeilen ({});
    auto p = planMitRollen ({ 0, 1 });
    // Values no fresh plan holds, so that a slot or counter that was written can be told from one
    // that was left alone.
    p.mxAlter = 4;
    p.mxZeilen = { 3, 3, 3, 3 };
    const auto vorher = p;
    planeMatrix (w, 99u, p);
    EXPECT_EQ (vorher.mxAkku, p.mxAkku);
    EXPECT_EQ ((std::array<int, 4> { -1, -1, -1, 3 }), p.mxZeilen); // three connections, the fourth kept
    EXPECT_EQ (5, p.mxAlter);
    EXPECT_TRUE (p.mxGesetzt);
    EXPECT_EQ (vorher.kopien, p.kopien);
}

TEST (ModMatrix, BloeckeTeilenIhreVerbindungen)
{
    auto w = nurZeilen ({ 1, 2, 5, 9, 10, 11, 14 }); // gaps for the walk to skip
    // Counts the seeds whose rows differ between block 0 and block 1. Without this count, a
    // planner that ignored the block would still pass the equality checks.
    int verschieden = 0;
    for (std::uint32_t saat = 0; saat < 200; ++saat)
    {
        // Every call starts from a fresh plan, so equal rows can only come from the seed, the
        // block and the recipe, not from state carried over.
        auto zeilen = [&] (const MotorWerte& ww, int ebene) {
            auto p = planMitRollen ({ 1, 2 }, ebene);
            planeMatrix (ww, saat, p);
            return p.mxZeilen;
        };
        // The factory recipe holds connections for two levels: 1 and 2 form block 0, 3 and 4 block
        // 1, 5 and 6 block 2.
        ASSERT_EQ (zeilen (w, 1), zeilen (w, 2)) << saat;
        ASSERT_EQ (zeilen (w, 5), zeilen (w, 6)) << saat;
        auto eins = w;
        eins.mxHalten = 1.0f;
        ASSERT_EQ (zeilen (eins, 2), zeilen (w, 3)) << saat; // block 1 either way
        verschieden += zeilen (eins, 1) != zeilen (eins, 2) ? 1 : 0;

        // The drawn row of each connection, walked on to the next row that is on and unused.
        const auto z = zeilen (w, 3);
        // Repeats the walk independently. With rows 1, 2, 5, 9, 10, 11 and 14 on, a draw of 3 goes
        // to 5, or to 9 if 5 is already taken; past the last row it wraps to 0. The loop ends only
        // because more rows are on than there are connections.
        for (int i = 0; i < 3; ++i)
        {
            std::uint32_t s = matrixStrom (saat, 1, i);
            int r = waehleIndex (s, anzahlMatrixZeilen);
            while (! schalterAn (w.mx[r].an) || std::find (z.begin(), z.begin() + i, r) != z.begin() + i)
                r = (r + 1) % anzahlMatrixZeilen;
            ASSERT_EQ (r, z[static_cast<std::size_t> (i)]);
        }
    }
    EXPECT_GT (verschieden, 100);
}

TEST (ModMatrix, EinzigeZeileWirdWiederholtNachFehlgeschlagenemGang)
{
    // One row for four connections forces the case where a full round finds no unused row. The
    // planner must then stop and not circle forever.
    auto w = nurZeilen ({ 6 });
    w.mxGleichzeitig = 4.0f;
    auto p = planMitRollen ({ 1 });
    planeMatrix (w, 12345u, p);
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t s = matrixStrom (12345u, 2, i);
        const int gezogen = waehleIndex (s, anzahlMatrixZeilen);
        // The first connection walks to row 6; later ones find nothing new and land back on their
        // drawn row, which is on only when it is row 6 itself.
        const int erwartet = i == 0 ? 6 : (gezogen == 6 ? 6 : -1);
        EXPECT_EQ (erwartet, p.mxZeilen[static_cast<std::size_t> (i)]) << i;
    }
}

TEST (ModMatrix, DreieckFaltungDesAkkus)
{
    // The accumulator runs freely and is folded with period 2 into 0..1: 1.2 becomes 2 - 1.2 =
    // 0.8, 2.3 becomes 0.3, 3.9 becomes 0.1 and -0.4 becomes 0.4. Folding avoids the jump that
    // plain wrapping would make at whole numbers.
    const struct { float akku; float lage; } faelle[] { { 2.3f, 0.3f }, { 1.2f, 0.8f }, { 0.5f, 0.5f }, { -0.4f, 0.4f }, { 3.9f, 0.1f } };
    for (const auto& f : faelle)
    {
        auto w = nurZeilen ({ 11 });
        // A single connection at full strength replaces panTiefe entirely. As that field runs from
        // 0 to 1, it shows the folded position directly.
        w.mxGleichzeitig = 1.0f;
        w.mxStaerke = 1.0f;
        w.mx[11] = { 1.0f, 10.0f, 16.0f, 1.0f, 1.0f }; // pegelDb of the role-1 copy to panTiefe
        auto p = planMitRollen ({ 1, 2 });
        for (auto& k : p.kopien)
            k.pegelDb = -6.0f; // reads as 0.5: the accumulator does not move
        // Rows share eight accumulators by row number modulo 8, so row 11 uses number 3.
        p.mxAkku[11 % 8] = f.akku;
        planeMatrix (w, 5u, p);
        EXPECT_EQ (f.akku, p.mxAkku[3]);
        for (const auto& k : p.kopien)
            EXPECT_NEAR (f.lage, k.panTiefe, 1e-5f) << f.akku;
    }
}

TEST (ModMatrix, QuellRolleNaechsteKopieUndAkkuSchritt)
{
    // An exact role wins, otherwise the nearest one, and ties go to the first copy. The last case
    // shows the rounding: 1.4 becomes 1, roles 0 and 2 are then equally near, and copy 1 comes
    // first. Unrounded, role 2 would be nearer and copy 2 would win.
    const struct { std::initializer_list<int> rollen; float rolle; int quelle; } faelle[] {
        { { 2, 0, 0 }, 0.0f, 1 }, { { 4, 4, 4 }, 1.0f, 0 }, { { 4, 4, 4 }, 3.0f, 0 }, { { 1, 3, 2 }, 4.0f, 1 },
        { { 2, 1, 3 }, 0.0f, 1 }, { { 3, 0, 2 }, 1.4f, 1 },
    };
    for (const auto& f : faelle)
    {
        auto w = nurZeilen ({ 2 });
        w.mxGleichzeitig = 1.0f;
        w.mx[2] = { 1.0f, 10.0f, 9.0f, f.rolle, 0.5f };
        auto p = planMitRollen (f.rollen);
        // Only the expected copy reads 1. Reading any other would turn the step around and leave
        // the accumulator at 0.325 instead of 0.675.
        for (std::size_t i = 0; i < p.kopien.size(); ++i)
            p.kopien[i].pegelDb = i == static_cast<std::size_t> (f.quelle) ? 6.0f : -18.0f; // 1 for the source, else 0
        planeMatrix (w, 3u, p);
        // (1 - 0.5) * 2 * tempo 0.35 * depth 0.5
        EXPECT_NEAR (0.5f + 0.175f, p.mxAkku[2], 1e-6f) << f.rolle;
    }

    // A negative role reads the written copy itself and moves no accumulator.
    auto w = nurZeilen ({ 2 });
    w.mxGleichzeitig = 1.0f;
    w.mxStaerke = 1.0f;
    w.mx[2] = { 1.0f, 10.0f, 16.0f, -1.0f, 1.0f };
    auto p = planMitRollen ({ 1, 1 });
    // At depth 1 the reading shifts the position by a quarter of its distance from the centre: (1
    // - 0.5) * 0.25 = 0.125.
    p.kopien[0].pegelDb = 6.0f;   // 1: position |0.125 + 0.5|
    p.kopien[1].pegelDb = -18.0f; // 0: position |-0.125 + 0.5|
    planeMatrix (w, 3u, p);
    EXPECT_EQ (0.5f, p.mxAkku[2]);
    EXPECT_NEAR (0.625f, p.kopien[0].panTiefe, 1e-6f);
    EXPECT_NEAR (0.375f, p.kopien[1].panTiefe, 1e-6f);
}

TEST (ModMatrix, GleichesZielNurEinmalDieFruehereVerbindungGewinnt)
{
    auto w = nurZeilen ({ 3, 9 });
    w.mxGleichzeitig = 2.0f;
    w.mxStaerke = 1.0f;
    w.mx[3] = { 1.0f, 0.0f, 15.0f, -1.0f, 1.0f };
    // Target 15.2 means the same target as 15, so both rows compete for tpHz even though their
    // stored numbers differ.
    w.mx[9] = { 1.0f, 0.0f, 15.2f, -1.0f, 1.0f };
    for (std::uint32_t saat = 0; saat < 40; ++saat)
    {
        auto p = planMitRollen ({ 1, 2 }, 100); // level depth 1: d - 0.5 = 0.5
        // Row 3 reads accumulator 3 and row 9 accumulator 9 % 8 = 1. Different contents make the
        // winner visible: 0.225 gives 5275 Hz, 0.725 gives 14775 Hz.
        p.mxAkku[3] = 0.1f;
        p.mxAkku[1] = 0.6f;
        planeMatrix (w, saat, p);
        const int erste = p.mxZeilen[0];
        ASSERT_TRUE (erste == 3 || erste == 9);
        // The losing row is still recorded as a connection; only its write is dropped. At full
        // strength a second write would replace the first completely.
        ASSERT_EQ (erste == 3 ? 9 : 3, p.mxZeilen[1]);
        const float lage = 0.125f + (erste == 3 ? 0.1f : 0.6f);
        for (const auto& k : p.kopien)
            EXPECT_NEAR (1000.0f + 19000.0f * lage, k.tpHz, 0.01f) << saat;
    }
}

TEST (ModMatrix, AutomationZiehtFuenfMalInIhrenBereichen)
{
    MotorWerte w;
    bool letzteStufe = false, ersteStufe = false;
    for (std::uint32_t s = 0; s < 2000; ++s)
    {
        // The starting values all lie outside the ranges checked below, so an output that was
        // never written fails the test.
        int ziel = -1, form = -1, stufen = 0;
        float tiefe = 0.0f, wellen = 0.0f;
        const std::uint32_t start = s * 3266489917u;
        std::uint32_t z = start;
        waehleAutomation (4, z, w, ziel, form, tiefe, wellen, stufen);
        // The number of draws is part of the contract: whoever goes on drawing from the same state
        // would get other values if one were added or left out.
        ASSERT_EQ (5u, zugzaehler::zuege (start, z));
        ASSERT_TRUE (ziel >= 0 && ziel < 4);
        ASSERT_TRUE (form >= 0 && form < 6);
        ASSERT_TRUE (tiefe >= 0.2f && tiefe <= 1.0f);
        ASSERT_TRUE (wellen >= 0.5f && wellen <= 4.0f);
        ASSERT_TRUE (stufen >= 3 && stufen <= 12);
        // Both ends must turn up within the 2000 seeds, because the step range includes its
        // maximum. A range that stopped at 11 would pass the bounds check alone.
        ersteStufe |= stufen == 3;
        letzteStufe |= stufen == 12;
    }
    EXPECT_TRUE (ersteStufe && letzteStufe);

    w.autoStufenMin = 5;
    w.autoStufenMax = 2; // empty range: one step count only
    int ziel = 0, form = 0, stufen = 0;
    float tiefe = 0.0f, wellen = 0.0f;
    std::uint32_t z = 8u;
    waehleAutomation (6, z, w, ziel, form, tiefe, wellen, stufen);
    EXPECT_EQ (5, stufen);
}
} // namespace

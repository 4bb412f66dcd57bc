// SPDX-License-Identifier: GPL-3.0-or-later
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "Kern/Rezept/EbenenPlan.h"

namespace
{
using namespace kvo::rek;

// Guards EbenenPlan as a value type: its defaults, deep copies and cheap moves. The compile-time
// checks hold the properties that containers and threads of the program can lean on, and the tests
// use gefuellterPlan() as a plan whose lists, nested arrays and head differ from the defaults.
// Comparison runs through the plan's own operator==, so a field missing there would go unnoticed
// here.
static_assert (std::is_nothrow_move_constructible_v<EbenenPlan>);
// Breaks the build as soon as a member is added whose move assignment may throw.
static_assert (std::is_nothrow_move_assignable_v<EbenenPlan>);
// A std::string or std::vector inside the recipe would fail here, before any copying code is run.
static_assert (std::is_trivially_copyable_v<KopieRezept>, "a part recipe holds no pointers");

// Sets values at every depth, in the head, in nested arrays and inside both lists, so that a
// shallow copy or a lost member makes a difference.
EbenenPlan gefuellterPlan()
{
    EbenenPlan p;
    p.ebene = 4;
    p.saat = 0xFFFFFFFFu;
    p.vorschlag = 2;
    p.modusNr = 3;
    p.bpm = 128.0;
    p.bauformWahl.kopienZahl = 2;
    p.bauformWahl.bfArt = { 1, 4 };
    p.genWahl = { { 2, 5, 0 }, 2 };
    p.mxAkku[3] = 1.75f;
    p.mxZeilen[0] = 12;
    p.eltern = { 0, 2 };
    p.kopien.resize (2);
    p.kopien[0].aufgabe = 3;
    // Gate steps default to 1, so 0 is the value that stands out.
    p.kopien[1].gateMuster[7] = 0.0f;
    p.kopien[1].fxAn[4] = true;
    return p;
}

TEST (EbenenPlan, StandardPlan)
{
    const EbenenPlan p;
    EXPECT_EQ (0, p.ebene);
    EXPECT_EQ (0u, p.saat);
    EXPECT_EQ (0.5f, p.spielraum);
    EXPECT_EQ (5, p.bauformWahl.kopienZahl);
    for (int i = 0; i < hoechsteKopienZahl; ++i)
    {
        EXPECT_EQ (1, p.bauformWahl.frequenzRollen[static_cast<std::size_t> (i)]) << i;
        EXPECT_EQ (0, p.bauformWahl.zeitRollen[static_cast<std::size_t> (i)]) << i;
        EXPECT_EQ (7, p.bauformWahl.kopieBauform[static_cast<std::size_t> (i)]) << i;
    }
    // The outer parentheses keep the commas of the array from being read as separators of macro
    // arguments.
    EXPECT_EQ ((std::array<int, 2> { 7, 7 }), p.bauformWahl.bfArt);
    EXPECT_EQ (1, p.bauformWahl.bfTeile);
    // The first part holds all 5 copies and the second none, in step with bfTeile being 1.
    EXPECT_EQ ((std::array<int, 2> { 5, 0 }), p.bauformWahl.bfKopien);
    EXPECT_EQ (-1, p.modusNr);
    EXPECT_EQ (100.0, p.bpm);
    EXPECT_FALSE (p.pedal);
    EXPECT_EQ (0, p.genWahl.geneZahl);
    for (const float a : p.mxAkku)
        EXPECT_EQ (0.5f, a);
    for (const int z : p.mxZeilen)
        EXPECT_EQ (-1, z);
    EXPECT_FALSE (p.mxGesetzt);
    EXPECT_EQ (400.0f, p.trennTief);
    EXPECT_EQ (3000.0f, p.trennHoch);
    EXPECT_TRUE (p.eltern.empty());
    EXPECT_TRUE (p.kopien.empty());
}

TEST (EbenenPlan, StandardKopieRezept)
{
    const KopieRezept k;
    EXPECT_EQ (0, k.aufgabe);
    EXPECT_EQ (1, k.laengenArt);
    EXPECT_EQ (20000.0f, k.tpHz);
    EXPECT_EQ (0.002f, k.attackS);
    EXPECT_EQ (16, k.zerhackRaster);
    EXPECT_EQ (1, k.granCharakter);
    EXPECT_EQ (60, k.kornNote);
    EXPECT_EQ (-1, k.autoZiel1);
    EXPECT_EQ (-1, k.autoZiel2);
    EXPECT_EQ (1, k.frequenzRolle);
    EXPECT_EQ (7, k.bauformArt);
    EXPECT_EQ (100.0, k.bpm);
    EXPECT_EQ (16, k.gateSchritte);
    for (const float schritt : k.gateMuster)
        EXPECT_EQ (1.0f, schritt);
    for (const bool an : k.fxAn)
        EXPECT_FALSE (an);
    for (const bool an : k.faerbung)
        EXPECT_FALSE (an);
    EXPECT_TRUE (k.wahBandpass);
    EXPECT_EQ (19, k.glockeHalbtoene);
    EXPECT_EQ (-1, k.elternteil);
    EXPECT_FALSE (k.stumm);
}

TEST (EbenenPlan, KopieIstTief)
{
    const EbenenPlan original = gefuellterPlan();

    EbenenPlan kopie (original);
    EXPECT_EQ (original, kopie);
    // Each change hits another level: a list, a field, an array inside a list element, and the
    // length.
    kopie.eltern.push_back (7);
    kopie.kopien[0].aufgabe = 6;
    kopie.kopien[1].gateMuster[7] = 1.0f;
    kopie.kopien.emplace_back();
    EXPECT_EQ ((std::vector<int> { 0, 2 }), original.eltern);
    EXPECT_EQ (3, original.kopien[0].aufgabe);
    EXPECT_EQ (0.0f, original.kopien[1].gateMuster[7]);
    EXPECT_EQ (2u, original.kopien.size());

    EbenenPlan zugewiesen;
    // The target starts out longer than the source, so the assignment must shrink it from 5 copies
    // to 2.
    zugewiesen.kopien.resize (5);
    zugewiesen = original;
    EXPECT_EQ (original, zugewiesen);
    zugewiesen.kopien[1].fxAn[4] = false;
    EXPECT_TRUE (original.kopien[1].fxAn[4]);
}

TEST (EbenenPlan, VerschiebenNimmtDieListenUndLaesstDenKopf)
{
    EbenenPlan quelle = gefuellterPlan();
    const EbenenPlan vorher = quelle;
    // Remembers the address of the buffer. A moved vector hands over its buffer, so the target
    // must show the same address, while a copy would allocate another.
    const KopieRezept* const ersteKopie = quelle.kopien.data();

    EbenenPlan ziel (std::move (quelle));
    EXPECT_EQ (vorher, ziel);
    EXPECT_EQ (ersteKopie, ziel.kopien.data()); // taken over, not copied

    EXPECT_TRUE (quelle.kopien.empty());
    EXPECT_TRUE (quelle.eltern.empty());
    // The head stays: a moved-from plan with its vectors restored equals the original.
    quelle.eltern = vorher.eltern;
    // With both lists refilled, the comparison covers what the move left in the head alone.
    quelle.kopien = vorher.kopien;
    EXPECT_EQ (vorher, quelle);
}
} // namespace

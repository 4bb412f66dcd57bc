// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/FertigeEbene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kvo::rek::EbenenErgebnis;
using kvo::rek::FertigeEbene;
using kvo::rek::MotorWerte;

// Checks the plain data types of a finished layer: how a result counts its broken caps, what
// copying and moving do to a layer with all its buffers and lists, and which values a fresh one
// starts with. The cap cases take their limits from MotorWerte, so they follow its defaults, with
// one resonance value pinned. The copy case goes on to move the layer twice and destroys each
// source on the way, so the last checks read data that only the final owner can hold.
TEST (EbenenErgebnis, GerisseneDeckelGegenDieWerkswerte)
{
    const MotorWerte werte;
    ASSERT_EQ (werte.waehlerResonanz, 21.5f);
    const double rauschDeckel = werte.waehlerRauschen;
    const double einsatzDeckel = werte.waehlerEinsatzMs;
    const double resonanzDeckel = werte.waehlerResonanz;

    struct Fall
    {
        const char* was;
        double rauschen, einsatzMs, resonanz;
        int deckel;
    };
    // Noise and onset break their cap when they lie above it, resonance when it lies below. A
    // negative onset means none was found and breaks too, although -1 is under the limit. Values
    // equal to the cap pass; std::nextafter takes the closest double beyond it, so rounding the
    // comparison to float would fail this row.
    const Fall faelle[] = {
        { "alles im Rahmen", 0.0, 10.0, 30.0, 0 },
        { "alles gerissen", 0.5, -1.0, 1.0, 3 },
        { "ohne Einsatz immer gerissen", 0.0, -1.0, 30.0, 1 },
        { "Deckelwerte selbst reissen nicht", rauschDeckel, einsatzDeckel, resonanzDeckel, 0 },
        { "knapp darueber und darunter", std::nextafter (rauschDeckel, 1.0), std::nextafter (einsatzDeckel, 1e9),
          std::nextafter (resonanzDeckel, 0.0), 3 },
        { "zu viel Resonanz zaehlt nicht", 0.0, 0.0, 1000.0, 0 },
    };
    for (const auto& f : faelle)
    {
        EbenenErgebnis e;
        e.rauschen = f.rauschen;
        e.einsatzMs = f.einsatzMs;
        e.resonanz = f.resonanz;
        EXPECT_EQ (e.gerisseneDeckel (werte), f.deckel) << f.was;
    }

    // No onset and no resonance: a fresh result breaks two caps.
    EXPECT_EQ (EbenenErgebnis {}.gerisseneDeckel (werte), 2);
}

// Fills every kind of member, so a copy that shares storage or a move that forgets one shows up.
TEST (FertigeEbene, KopieIstTiefVerschiebenLeertDieQuelle)
{
    FertigeEbene e;
    e.klang.setSize (2, 1000);
    e.klang.clear();
    e.klang.setSample (1, 999, 0.25f);
    for (int i = 0; i < 3; ++i)
    {
        e.teile.emplace_back (2, 500);
        e.teile.back().clear();
    }
    e.plan.kopien.resize (3);
    e.plan.kopien[1].pegelDb = -6.0f;
    e.eltern = { 0, 2 };
    e.urteile.resize (3);
    e.urteile[2].text = "Matsch";
    e.ergebnis.baender.assign (10, -20.0);
    e.ergebnis.waechter = "stumm+klick";
    e.gerettet = true;

    // The copy is changed in three places and the original read back; a shared buffer or list
    // would show the new value there.
    FertigeEbene kopie (e);
    kopie.klang.setSample (1, 999, -1.0f);
    kopie.teile[0].setSample (0, 0, 1.0f);
    kopie.urteile[2].text = "sauber";
    EXPECT_EQ (e.klang.getSample (1, 999), 0.25f);
    EXPECT_EQ (e.teile[0].getSample (0, 0), 0.0f);
    EXPECT_EQ (e.urteile[2].text, "Matsch");

    std::vector<FertigeEbene> liste;
    {
        FertigeEbene quelle (e);
        liste.push_back (std::move (quelle));
        // Reading the source after the move is intended: a moved-from layer must be empty, not
        // merely destructible.
        EXPECT_EQ (quelle.klang.getNumChannels(), 0);
        EXPECT_EQ (quelle.klang.getNumSamples(), 0);
        EXPECT_TRUE (quelle.teile.empty());
        EXPECT_TRUE (quelle.plan.kopien.empty());
        EXPECT_TRUE (quelle.eltern.empty());
        EXPECT_TRUE (quelle.urteile.empty());
        EXPECT_TRUE (quelle.ergebnis.baender.empty());
        EXPECT_TRUE (quelle.ergebnis.waechter.isEmpty());
    } // the moved-from layer goes here; the sanitizer pass catches a second free

    FertigeEbene zugewiesen;
    zugewiesen = std::move (liste.back());
    // Destroys the moved-from element before the checks, so the values below must belong to
    // zugewiesen itself.
    liste.pop_back();
    EXPECT_EQ (zugewiesen.klang.getSample (1, 999), 0.25f);
    EXPECT_EQ (zugewiesen.teile.size(), 3u);
    EXPECT_EQ (zugewiesen.plan.kopien[1].pegelDb, -6.0f);
    EXPECT_EQ (zugewiesen.eltern, (std::vector<std::int32_t> { 0, 2 }));
    EXPECT_EQ (zugewiesen.ergebnis.baender.size(), 10u);
    EXPECT_EQ (zugewiesen.ergebnis.waechter, "stumm+klick");
    EXPECT_TRUE (zugewiesen.gerettet);
}

// The -1 and -200 defaults lie outside normal results, so code reading a fresh result must treat
// them as not set.
TEST (FertigeEbene, FrischHatDieVorgaben)
{
    const FertigeEbene e;
    EXPECT_EQ (e.plan, kvo::rek::EbenenPlan {});
    EXPECT_EQ (e.klang.getNumSamples(), 0);
    EXPECT_TRUE (e.teile.empty() && e.eltern.empty() && e.urteile.empty());
    EXPECT_FALSE (e.gerettet);
    EXPECT_EQ (e.ergebnis.einsatzMs, -1.0);
    EXPECT_EQ (e.ergebnis.anstiegMs, -1.0);
    EXPECT_EQ (e.ergebnis.quinteUeberGrundtonDb, -200.0);
    EXPECT_EQ (e.ergebnis.grundtonAnteil, 1.0);
    EXPECT_EQ (e.ergebnis.fehlerpunkte, -1);
    EXPECT_EQ (e.ergebnis.anschlagBeginnMs, -1.0);
    EXPECT_EQ (e.ergebnis.obenAnteil, -1.0);

    // A fresh verdict counts as checked and has an empty text.
    const kvo::rek::KopieUrteil u;
    EXPECT_TRUE (u.geprueft);
    EXPECT_TRUE (u.text.isEmpty());
}

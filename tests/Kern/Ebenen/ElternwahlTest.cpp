// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Elternwahl.h"

#include "Kern/Rezept/PlanerZufall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace
{
using namespace kvo::rek;

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();

KopieUrteil sauber (float strafe = 0.0f)
{
    KopieUrteil u;
    u.strafe = strafe;
    return u;
}

KopieUrteil mitText (float strafe)
{
    KopieUrteil u;
    u.text = "Rauschen";
    u.strafe = strafe;
    return u;
}

KopieUrteil ungeprueft (float strafe = 0.0f)
{
    KopieUrteil u;
    u.geprueft = false;
    u.strafe = strafe;
    return u;
}

// Recipes that share nothing, so that every weight stays 1.
std::vector<KopieRezept> verschiedene (int n)
{
    std::vector<KopieRezept> r (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        r[static_cast<std::size_t> (i)].aufgabe = i % 3;  // anker, oktave_schleife, rueck_delay
        r[static_cast<std::size_t> (i)].frequenzRolle = i;
        r[static_cast<std::size_t> (i)].registerStand = i;
    }
    return r;
}

bool gueltig (const std::vector<std::int32_t>& eltern, int kopienZahl)
{
    const std::set<std::int32_t> einmal (eltern.begin(), eltern.end());
    return eltern.size() <= 3 && einmal.size() == eltern.size()
           && std::all_of (eltern.begin(), eltern.end(), [kopienZahl] (int i) { return i >= 0 && i < kopienZahl; });
}
} // namespace

TEST (Elternwahl, StartZustand)
{
    EXPECT_EQ (elternStrom (1234, 3), 3063716999u);
}

TEST (Elternwahl, ZiehtInDerFestenReihenfolge)
{
    // Two clean copies that share nothing: one draw for the count, one per weighted pick.
    const MotorWerte w;
    const auto rezepte = verschiedene (2);
    const std::vector<KopieUrteil> urteile { sauber(), sauber() };
    for (std::uint32_t saat : { 1u, 7u, 1234u, 99991u, 0xFFFFFFFFu })
    {
        std::uint32_t z = elternStrom (saat, 4);
        const int h = ziehe (z) < w.elternEinsBeiZweiP ? 1 : 2;
        const int erster = ziehe (z) * 2.0f - 1.0f <= 0.0f ? 0 : 1;
        std::vector<std::int32_t> erwartet { erster };
        if (h == 2)
            erwartet.push_back (1 - erster);
        EXPECT_EQ (waehleEltern (2, 4, saat, rezepte, urteile, w), erwartet) << saat;
        EXPECT_EQ (waehleEltern (2, 4, saat, rezepte, urteile, w), waehleEltern (2, 4, saat, rezepte, urteile, w));
    }
}

TEST (Elternwahl, EinTeilGibtHoechstensEinenElternteil)
{
    MotorWerte w;
    w.reverseNieElternAn = 0.0f;  // copies without a recipe stay candidates
    const std::vector<KopieUrteil> urteile { sauber(), sauber(), sauber() };
    for (std::uint32_t saat = 0; saat < 20; ++saat)
    {
        const auto e = waehleEltern (3, 2, saat, verschiedene (1), urteile, w);
        ASSERT_EQ (e.size(), 1u);
        // No draw for the count: the pick is the first draw of the stream.
        std::uint32_t z = elternStrom (saat, 2);
        float rest = ziehe (z) * 3.0f;
        int erwartet = 0;
        while (erwartet < 2 && (rest -= 1.0f) > 0.0f)
            ++erwartet;
        EXPECT_EQ (e[0], erwartet) << saat;
    }
    // With the reverse filter on, copies without a recipe drop out unless none would be left.
    EXPECT_EQ (waehleEltern (3, 2, 5, verschiedene (1), urteile, MotorWerte {}), std::vector<std::int32_t> { 0 });
    EXPECT_EQ (waehleEltern (3, 2, 5, {}, urteile, MotorWerte {}).size(), 1u);
}

TEST (Elternwahl, OhneSaubereKopieDieAmWenigstenBestraften)
{
    MotorWerte w;
    const auto rezepte = verschiedene (5);
    // The attack copy (not judged) has the lowest penalty and still never becomes a parent.
    const std::vector<KopieUrteil> urteile { ungeprueft (0.0f), mitText (5.0f), mitText (2.0f), mitText (3.0f),
                                             mitText (2.0f) };
    for (const float drei : { 0.0f, 2.0f })
    {
        w.dreiElternP = drei;  // two or three parents wanted: the fallback fills two
        EXPECT_EQ (waehleEltern (5, 1, 42, rezepte, urteile, w), (std::vector<std::int32_t> { 2, 4 })) << drei;
    }
    // Only one judged copy: one parent.
    EXPECT_EQ (waehleEltern (2, 1, 42, rezepte, { ungeprueft(), mitText (9.0f) }, w), std::vector<std::int32_t> { 1 });
    EXPECT_TRUE (waehleEltern (2, 1, 42, rezepte, { ungeprueft(), ungeprueft() }, w).empty());
}

TEST (Elternwahl, FlaechenAufgabenTeilenSichKeinenZug)
{
    MotorWerte w;
    w.dreiElternP = 2.0f;
    std::vector<KopieRezept> rezepte (4);
    rezepte[0].aufgabe = 3;  // wolke
    rezepte[1].aufgabe = 5;  // gran_delay
    rezepte[2].aufgabe = 6;  // knackig
    rezepte[3].aufgabe = 0;
    const std::vector<KopieUrteil> urteile { sauber (1.0f), sauber (0.5f), sauber (2.0f), mitText (0.1f) };
    std::set<int> erste;
    for (std::uint32_t saat = 0; saat < 40; ++saat)
    {
        const auto e = waehleEltern (4, 2, saat, rezepte, urteile, w);
        ASSERT_EQ (e.size(), 2u) << saat;
        ASSERT_LT (e[0], 3);
        erste.insert (e[0]);
        // The second comes from the fallback: the least penalised judged copy, whatever its text.
        EXPECT_EQ (e[1], 3) << saat;
    }
    EXPECT_EQ (erste.size(), 3u);
}

TEST (Elternwahl, DreiGewolltEinerMoeglichGibtZwei)
{
    MotorWerte w;
    w.dreiElternP = 2.0f;
    const std::vector<KopieUrteil> urteile { mitText (4.0f), sauber (3.0f), mitText (1.0f), mitText (2.0f) };
    EXPECT_EQ (waehleEltern (4, 1, 9, verschiedene (4), urteile, w), (std::vector<std::int32_t> { 1, 2 }));
}

TEST (Elternwahl, RueckwaertsBleibtDraussenAusserAllesIstRueckwaerts)
{
    MotorWerte w;
    w.dreiElternP = 0.0f;  // two parents
    auto rezepte = verschiedene (4);
    for (int i = 0; i < 3; ++i)
        rezepte[static_cast<std::size_t> (i)].rueckwaerts = true;
    const std::vector<KopieUrteil> urteile { sauber (1.0f), sauber (1.0f), sauber (1.0f), mitText (0.5f) };
    for (std::uint32_t saat = 0; saat < 20; ++saat)
    {
        // Every clean copy is reversed: they stay candidates, both parents are drawn among them.
        const auto e = waehleEltern (4, 1, saat, rezepte, urteile, w);
        ASSERT_EQ (e.size(), 2u);
        EXPECT_LT (e[0], 3);
        EXPECT_LT (e[1], 3);
    }

    // One clean copy plays forward: it alone is drawn; the fallback then skips the reversed ones.
    rezepte[1].rueckwaerts = false;
    EXPECT_EQ (waehleEltern (4, 1, 3, rezepte, urteile, w), (std::vector<std::int32_t> { 1, 3 }));
    w.reverseNieElternAn = 0.5f;  // exactly 0.5 is off
    const auto frei = waehleEltern (4, 1, 3, rezepte, urteile, w);
    EXPECT_EQ (frei.size(), 2u);
}

TEST (Elternwahl, HerkunftsSchutzBringtNeueOneShots)
{
    MotorWerte w;
    w.dreiElternP = 0.0f;
    w.herkunftSchutzAn = 1.0f;
    w.herkunftSchutzF = 1.0f;  // full strength at level 1: a represented origin weighs 0
    auto rezepte = verschiedene (3);
    rezepte[0].herkunft = 1;
    rezepte[1].herkunft = 1;
    rezepte[2].herkunft = 2;
    const std::vector<KopieUrteil> urteile { sauber(), sauber(), sauber() };
    for (std::uint32_t saat = 0; saat < 30; ++saat)
    {
        const auto e = waehleEltern (3, 1, saat, rezepte, urteile, w);
        ASSERT_EQ (e.size(), 2u);
        EXPECT_NE (rezepte[static_cast<std::size_t> (e[0])].herkunft, rezepte[static_cast<std::size_t> (e[1])].herkunft)
            << saat;
    }
    // From herkunftSchutzBis on only the rest applies; a rest of 0 switches it off.
    w.herkunftSchutzRest = 0.0f;
    bool gleich = false;
    for (std::uint32_t saat = 0; saat < 30; ++saat)
    {
        const auto e = waehleEltern (3, 6, saat, rezepte, urteile, w);
        gleich = gleich || (e[0] != 2 && e[1] != 2);
    }
    EXPECT_TRUE (gleich);
}

TEST (Elternwahl, FeindlicheEingabenGebenGueltigeListen)
{
    MotorWerte unsinn;
    for (float* f : { &unsinn.elternEinsBeiZweiP, &unsinn.dreiElternP, &unsinn.gleicheAufgabeF, &unsinn.gleicheRolleF,
                      &unsinn.gleicheLageF, &unsinn.herkunftSchutzRest, &unsinn.herkunftSchutzBis,
                      &unsinn.herkunftSchutzF })
        *f = nanF;
    unsinn.herkunftSchutzAn = 1.0f;
    MotorWerte riesig;
    riesig.gleicheAufgabeF = std::numeric_limits<float>::infinity();
    riesig.gleicheRolleF = 1e38f;
    MotorWerte ganzNan;
    const std::vector<float> woerter (sizeof (MotorWerte) / sizeof (float), nanF);
    std::memcpy (static_cast<void*> (&ganzNan), woerter.data(), sizeof (MotorWerte));

    auto rezepte = verschiedene (6);
    for (auto& r : rezepte)
        r.herkunft = 1;
    const std::vector<KopieUrteil> urteile { sauber (nanF), sauber(), mitText (nanF), mitText (1.0f), sauber (-3.0f),
                                             ungeprueft() };
    for (const MotorWerte* w : { &unsinn, &riesig, &ganzNan })
        for (const int zahl : { -3, 0, 2, 6, 40 })
            for (std::uint32_t saat = 0; saat < 10; ++saat)
            {
                const auto e = waehleEltern (zahl, saat % 3 == 0 ? -5 : 2, saat, rezepte, urteile, *w);
                EXPECT_TRUE (gueltig (e, std::min (zahl, 6))) << zahl;
            }
    // A NaN penalty ranks behind every number in the fallback.
    const std::vector<KopieUrteil> nurText { mitText (nanF), mitText (7.0f), mitText (8.0f) };
    EXPECT_EQ (waehleEltern (3, 1, 1, verschiedene (3), nurText, MotorWerte {}), (std::vector<std::int32_t> { 1, 2 }));
}

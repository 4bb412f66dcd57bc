// Mode targets: the derived table against the known final one, the comparison and its counts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/ModusZiele.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <thread>

namespace
{
using namespace kvo::rek::mk;

// Runs first in this file: the tables may not be built yet, so three first users race.
TEST (ModusZiele, ErsterZugriffAusDreiFaedenBautEineTafel)
{
    // Addresses are kept here, not contents, so the checks below can tell one shared table from
    // equal copies. Column i belongs to the i-th mode of the loop, so column 6 is mode 0.
    const std::vector<Ziel>* gesehen[3][7] {};
    const std::vector<Vorbild>* vorbilder[3] {};
    {
        // The threads live in their own block because std::jthread joins in its destructor. All
        // writes to both arrays are finished once the block closes, and only then may they be
        // read.
        std::vector<std::jthread> faeden;
        for (int f = 0; f < 3; ++f)
            faeden.emplace_back (
                [&, f]
                {
                    int i = 0;
                    for (int modus : { 101, 5, 4, 3, 2, 1, 0 })
                        gesehen[f][i++] = &zieleFuer (modus);
                    vorbilder[f] = &vorbildKlaenge();
                });
    }
    for (int f = 1; f < 3; ++f)
    {
        // Equal pointers prove that the racing first callers got the same object. A second table
        // built by a late thread would have another address even with equal contents.
        EXPECT_EQ (vorbilder[f], vorbilder[0]);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (gesehen[f][i], gesehen[0][i]);
    }
    EXPECT_EQ (gesehen[0][6]->size(), 11u); // MOVEMENT, complete
}

TEST (ModusZiele, ModusNamen)
{
    // Besides the seven known modes this covers the values just outside them: -1 below, 6 and 7
    // after the dense range, and 100 just before 101. They all give "?", not a null pointer.
    const std::pair<int, const char*> faelle[] = { { 0, "MOVEMENT" }, { 1, "AMBIENT" }, { 2, "GLITCH" },
                                                  { 3, "BODY" },     { 4, "WEIRD" },   { 5, "RANDOM" },
                                                  { 101, "PEDAL" },  { 7, "?" },       { -1, "?" },
                                                  { 6, "?" },        { 100, "?" } };
    for (const auto& [modus, name] : faelle)
        EXPECT_STREQ (modusName (modus), name) << modus;
}

// Stands for a missing bound: o as upper and -o as lower limit. The helpers below detect it with a
// threshold of 1e299, so real bounds must stay below that in magnitude.
constexpr double o = 1e300; // open

struct Erwartet
{
    const char* merkmal;
    double von, bis;
    // True for a soft target, which is counted in weichGruen or weichRot and not in gruen or rot.
    bool weich;
};

// The final targets as they must come out of the reference sounds, bounds to 5 decimals.
const std::map<int, std::vector<Erwartet>>& endTafel()
{
    // The order inside each row is part of the expectation, since targets are compared index by
    // index. A function-local static is built on the first call, so the returned reference stays
    // valid for the whole test.
    static const std::map<int, std::vector<Erwartet>> t {
        { 0,
          { { "am_rhythmisch_db", 3.68604, o, false },
            { "am_koernig_db", 2.52675, o, false },
            { "halten80_db", -17.6682, o, false },
            { "anstieg_ms", -o, 430.1, false },
            { "am_langsam_db", -o, 3.5, false },
            { "hell_schwanken", -o, 2, false },
            { "tonklassen_streuung", -o, 1.4, false },
            { "klarer_ton", 0.97, o, false },
            { "wow_cent", -o, 31.57748, false },
            { "hoehen_dekorr", 0.64, o, true },
            { "anschlaege_s", 7.7, o, true } } },
        { 1,
          { { "halten80_db", -31.78615, -24.64569, false },
            { "hell_schwanken", 3.9773, o, false },
            { "anschlaege_s", -o, 7.73795, false },
            { "hoehen_dekorr", -o, 0.341, false },
            { "am_koernig_db", 0.88, o, true } } },
        { 2,
          { { "am_rhythmisch_db", 4.42836, o, false },
            { "am_langsam_db", 4.75848, o, false },
            { "am_koernig_db", 2.35881, o, false },
            { "anschlaege_s", 7.73795, 14, false },
            { "anstieg_ms", -o, 377.3, false },
            { "halten80_db", -10.60477, o, false },
            { "grundton_anteil", 0.70865, o, false },
            { "tonklassen_streuung", -o, 1.45959, false } } },
        { 3,
          { { "klarer_ton", 0.96305, o, false },
            { "tonal_anteil", 0.76266, o, false },
            { "tonklassen_streuung", -o, 0.90266, false },
            { "ueber4k_anteil", -o, 0.001, false },
            { "schwerpunkt_zu_grundton", -o, 1.5, false },
            { "wow_cent", 6.89004, 16.11797, false },
            { "spitzenfaktor_db", -o, 17.7069, false },
            { "hell_schwanken", -o, 3.9773, false },
            { "am_koernig_db", -o, 1.4784, false },
            { "hoehen_dekorr", 0.64, o, true },
            { "anschlaege_s", 7.7, o, true } } },
        { 4,
          { { "tonklassen_streuung", 1.73556, o, false },
            { "grundton_anteil", -o, 0.70865, false },
            { "spitzenfaktor_db", 17.7069, o, false },
            { "anstieg_ms", 569.7, o, false },
            { "hoehen_dekorr", 0.73917, o, false },
            { "klarer_ton", 0.3, 0.96305, false },
            { "anschlaege_s", 7.7, o, true },
            { "am_koernig_db", 0.88, o, true } } },
        { 5,
          { { "hoehen_dekorr", 0.64, o, true },
            { "anschlaege_s", 7.7, o, true },
            { "am_koernig_db", 0.88, o, true } } },
        { 101,
          { { "ueber4k_anteil", -o, 0.001, false },
            { "am_langsam_db", 4, o, false },
            { "tonal_anteil", 0.6, o, false },
            { "tonklassen_streuung", -o, 1.66529, false },
            { "hoehen_dekorr", 0.89082, o, false } } },
    };
    return t;
}

void erwarteGrenze (double ist, double soll, const std::string& wo)
{
    // An open bound has to match exactly, because a tolerance of 5e-6 means nothing near 1e300.
    // Finite bounds are written to five decimals, so half a unit of the last place is allowed.
    if (std::abs (soll) >= 1e299)
        EXPECT_EQ (ist, soll) << wo;
    else
        EXPECT_NEAR (ist, soll, 5e-6) << wo;
}

TEST (ModusZiele, AbgeleiteteZieleTreffenDieEndtafel)
{
    for (const auto& [modus, erwartet] : endTafel())
    {
        const auto& ziele = zieleFuer (modus);
        // This must be an ASSERT: the loop uses one index for both lists and would read past the
        // shorter one if the sizes differed.
        ASSERT_EQ (ziele.size(), erwartet.size()) << modusName (modus);
        for (std::size_t i = 0; i < ziele.size(); ++i)
        {
            const std::string wo = std::string (modusName (modus)) + " " + erwartet[i].merkmal;
            EXPECT_EQ (ziele[i].merkmal, erwartet[i].merkmal) << wo;
            erwarteGrenze (ziele[i].von, erwartet[i].von, wo + " von");
            erwarteGrenze (ziele[i].bis, erwartet[i].bis, wo + " bis");
            EXPECT_EQ (ziele[i].weich, erwartet[i].weich) << wo;
            EXPECT_FALSE (ziele[i].text.empty()) << wo;
        }
    }
    // An unknown mode yields an empty list, so callers can loop over it without a check.
    EXPECT_TRUE (zieleFuer (7).empty());
    EXPECT_TRUE (zieleFuer (-1).empty());
    // Mode 5 has three targets, all soft, and still no target texts.
    EXPECT_TRUE (zielTexte (5).empty());
}

TEST (ModusZiele, VorbildKlaengeSindVollstaendigUndMessbar)
{
    const auto& v = vorbildKlaenge();
    // Stops here on a wrong count, since front(), back() and v[3] below rely on the entries being
    // there.
    ASSERT_EQ (v.size(), 15u);
    std::set<std::string> namen;
    int zaehlen = 0;
    for (const auto& b : v)
    {
        // The set drops repeated names, so a final size of 15 proves that no two reference sounds
        // share one.
        namen.insert (b.name);
        zaehlen += b.zaehlt ? 1 : 0;
        EXPECT_TRUE (b.merkmale.messbar);
        EXPECT_EQ (b.merkmale.sek, 6.0);
        EXPECT_EQ (b.merkmale.aktiv_sek, 0.0);
    }
    EXPECT_EQ (namen.size(), 15u);
    EXPECT_EQ (zaehlen, 13);
    // Spot checks on the first and last value of a row.
    EXPECT_EQ (v.front().merkmale.anstieg_ms, 49.0);
    EXPECT_EQ (v.back().merkmale.schwerpunkt_zu_grundton, 0.9358);
    EXPECT_EQ (v[3].modus, 101);
    EXPECT_EQ (v[3].merkmale.tonal_anteil, 0.7249);
}

// A measured sound that sits in the middle of every target of a mode.
Merkmale mittig (int modus)
{
    Merkmale m;
    m.messbar = true;
    // The list holds references into m, so writing through feld.get() changes m itself. Features
    // without a target in this mode keep their default value.
    auto felder = m.felder();
    for (const Ziel& z : zieleFuer (modus))
        for (auto& [name, feld] : felder)
            if (z.merkmal == name)
            {
                const bool unten = z.von > -1e299, oben = z.bis < 1e299;
                // With two bounds this takes the midpoint, for wow_cent in mode 3 (6.89004 +
                // 16.11797) / 2 = 11.504. With one bound it steps 1 inside, so klarer_ton from
                // 0.97 becomes 1.97. Such a value need not be plausible as a measurement, it only
                // has to meet the target.
                feld.get() = unten && oben ? 0.5 * (z.von + z.bis) : unten ? z.von + 1.0 : z.bis - 1.0;
            }
    return m;
}

TEST (ModusZiele, VergleichZaehltHarteUndWeicheZiele)
{
    const auto b = vergleicheMitZielen (mittig (0), 0);
    // Mode 0 has nine hard and two soft targets, which must split exactly into the counts below.
    ASSERT_EQ (b.vergleiche.size(), 11u);
    EXPECT_EQ (b.gruen, 9);
    EXPECT_EQ (b.rot, 0);
    EXPECT_EQ (b.weichGruen, 2);
    EXPECT_EQ (b.weichRot, 0);

    Merkmale m = mittig (0);
    m.klarer_ton = 0.5;    // hard, missed
    m.hoehen_dekorr = 0.1; // soft, missed
    const auto c = vergleicheMitZielen (m, 0);
    // Each miss moves one target from green to red within its own group: hard 9 and 0 become 8 and
    // 1, soft 2 and 0 become 1 and 1.
    EXPECT_EQ (c.gruen, 8);
    EXPECT_EQ (c.rot, 1);
    EXPECT_EQ (c.weichGruen, 1);
    EXPECT_EQ (c.weichRot, 1);
    // The comparisons keep the order of the target table, where klarer_ton is at index 7 of mode
    // 0. Reordering that table breaks this lookup.
    EXPECT_EQ (c.vergleiche[7].merkmal, "klarer_ton");
    EXPECT_FALSE (c.vergleiche[7].getroffen);
    EXPECT_EQ (c.vergleiche[7].wert, 0.5);
    EXPECT_EQ (c.vergleiche[7].von, 0.97);
}

TEST (ModusZiele, WertAufDerGrenzeZaehltAlsGetroffen)
{
    const auto& body = zieleFuer (3);
    // Chosen because it is bounded on both sides, so one target tests both limits. The name check
    // guards the fixed index 5.
    const Ziel& wow = body[5];
    ASSERT_EQ (wow.merkmal, "wow_cent");
    for (double wert : { wow.von, wow.bis })
    {
        Merkmale m = mittig (3);
        m.wow_cent = wert;
        const auto b = vergleicheMitZielen (m, 3);
        EXPECT_TRUE (b.vergleiche[5].getroffen) << wert;
        EXPECT_EQ (b.rot, 0);
    }
    Merkmale m = mittig (3);
    // The next double above the upper bound must already miss, which shows that the comparison has
    // no tolerance.
    m.wow_cent = std::nextafter (wow.bis, 1e300);
    EXPECT_EQ (vergleicheMitZielen (m, 3).rot, 1);
}

TEST (ModusZiele, ZufallKenntNurWeicheUndUnmessbaresNichts)
{
    const auto r = vergleicheMitZielen (mittig (0), 5);
    EXPECT_EQ (r.gruen, 0);
    EXPECT_EQ (r.rot, 0);
    // Only the sum is fixed, since the sound was built for mode 0 and not for these targets.
    EXPECT_EQ (r.weichGruen + r.weichRot, 3);

    for (int modus : { 0, 1, 2, 3, 4, 5, 101, 7 })
    {
        Merkmale m = mittig (modus);
        // The values still fit the mode, so the flag alone must suppress the comparison. Mode 7
        // adds the case without targets.
        m.messbar = false;
        const auto b = vergleicheMitZielen (m, modus);
        EXPECT_TRUE (b.vergleiche.empty());
        EXPECT_EQ (b.gruen + b.rot + b.weichGruen + b.weichRot, 0);
    }
}
} // namespace

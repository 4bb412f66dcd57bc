// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/RezeptFormen.h"

#include "Kern/Rezept/ModusWahl.h"
#include "Kern/Rezept/RezeptEintraege.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
using namespace kvo::rek;

// Keys of the recipe words that differ between a and b; a word without a descriptor shows as
// "#" with its word number.
std::set<std::string> geaendert (const MotorWerte& a, const MotorWerte& b)
{
    // The table's entries point into a MotorWerte, so this one exists only to be pointed into. The
    // distance of an entry from its start is the same in a and b, which is how a differing word
    // finds its key.
    MotorWerte tafelWerte;
    std::vector<RezeptEintrag> tafel;
    rezeptEintraege (tafelWerte, tafel);
    std::map<std::ptrdiff_t, std::string> namen;
    for (const auto& e : tafel)
        namen[reinterpret_cast<const char*> (e.wert) - reinterpret_cast<const char*> (&tafelWerte)] =
            e.schluessel.toStdString();

    std::set<std::string> aus;
    const auto* wa = reinterpret_cast<const unsigned char*> (&a);
    const auto* wb = reinterpret_cast<const unsigned char*> (&b);
    // Walks the struct in steps of 4 bytes, so it relies on MotorWerte being made of 4-byte words.
    // The comparison is on bits: 0.0 and -0.0 count as different, equal NaN patterns as the same.
    for (std::ptrdiff_t o = 0; o < static_cast<std::ptrdiff_t> (sizeof (MotorWerte)); o += 4)
        if (std::memcmp (wa + o, wb + o, 4) != 0)
            aus.insert (namen.count (o) ? namen[o] : "#" + std::to_string (o / 4));
    return aus;
}

bool bytegleich (const MotorWerte& a, const MotorWerte& b)
{
    return std::memcmp (&a, &b, sizeof (MotorWerte)) == 0;
}

// The keys of the gene weights, written as the recipe table spells them: gen., the gene's key,
// .gewicht.
std::set<std::string> geneGewichte()
{
    std::set<std::string> s;
    for (int k = 0; k < anzahlGene; ++k)
        s.insert (std::string ("gen.") + genSchluessel (k) + ".gewicht");
    return s;
}

// Default values with mode shaping switched on and the given mode wished for; -1 wishes for none.
MotorWerte modiNeu (int modus)
{
    MotorWerte w;
    w.modiNeuAn = 1.0f;
    w.modus = modus;
    return w;
}

// A seed for which a RANDOM wish draws GLITCH at the level.
std::uint32_t saatMitGlitch (const MotorWerte& w, int ebene)
{
    // The search has no upper bound, so w must wish for RANDOM and be able to draw GLITCH at this
    // level, or the loop does not end.
    for (std::uint32_t s = 1;; ++s)
        if (waehleModus (w, s, ebene) == rezeptModus::glitch)
            return s;
}
} // namespace

TEST (RezeptFormen, GruppenStromNachSaatUndEbene)
{
    // A pinned value: a change in the derivation would change which groups mix for a given seed.
    // Levels below 1 count as level 1, hence the equal results for 0 and -5.
    EXPECT_EQ (422463212u, gruppenStrom (1234, 3));
    EXPECT_EQ (gruppenStrom (1234, 1), gruppenStrom (1234, 0));
    EXPECT_EQ (gruppenStrom (1234, 1), gruppenStrom (1234, -5));
    EXPECT_NE (gruppenStrom (1234, 1), gruppenStrom (1234, 2));
}

TEST (RezeptFormen, OhneSchalterUnveraendert)
{
    MotorWerte w;
    w.modus = 0;
    EXPECT_FALSE (rezeptFormen (w));
    EXPECT_TRUE (bytegleich (w, formeRezept (w, 1234, 3)));

    // "0.5 or more": exactly 0.5 switches on.
    for (float MotorWerte::*schalter : { &MotorWerte::modiNeuAn, &MotorWerte::rezeptAlleAn, &MotorWerte::zutatenHalbAn })
    {
        // A fresh set each time, so that only the switch under test can turn shaping on.
        MotorWerte v;
        v.*schalter = 0.5f;
        EXPECT_TRUE (rezeptFormen (v));
        v.*schalter = 0.49f;
        EXPECT_FALSE (rezeptFormen (v));
    }
}

TEST (RezeptFormen, GewichteAusAllenPresets)
{
    // The factor each key receives at strength 1. At strength s it is raised to the power s: 1.8
    // becomes 3.24 at strength 2.
    const std::map<std::string, float> faktoren {
        { "gen.dunkel.gewicht", 1.8f },  { "gen.tief.gewicht", 1.6f },     { "gen.metall.gewicht", 0.4f },
        { "gen.vintage.gewicht", 0.4f }, { "gen.rhythmus.gewicht", 0.8f }, { "gen.swell.gewicht", 0.65f },
        { "bf.chor.gewicht", 0.75f },    { "bf.rhythmus.gewicht", 0.7f },  { "bf.bassglocke.gewicht", 0.85f },
        { "bf.flaeche.gewicht", 2.0f },  { "bf.glitch.gewicht", 0.55f },   { "bf.ohneGran.gewicht", 0.4f },
        { "bf.klassisch.gewicht", 1.4f }, { "gewFilter", 0.7f },           { "gewWow", 1.15f },
        { "gewSaett", 0.6f },            { "gewOktave", 0.6f },            { "gewDelay", 1.65f },
        { "fx.pumpen.chance", 1.35f },   { "origAnteilFlach", 2.4f },      { "origAnteilTief", 2.4f },
    };
    std::set<std::string> schluessel;
    for (const auto& [k, f] : faktoren)
        schluessel.insert (k);

    // Strength 5 is held at 3, so 1.8 becomes 5.832. 0.002 lies just above the point where
    // multiplying stops; 1.8 then gives only about 1.0012, yet every key must still change.
    const struct
    {
        float staerke;
        float wirksam; // clamped to 0..3
    } faelle[] { { 1.0f, 1.0f }, { 2.0f, 2.0f }, { 5.0f, 3.0f }, { 0.002f, 0.002f } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.staerke);
        MotorWerte w;
        w.rezeptAlleAn = 1.0f;
        w.rezeptAlleStaerke = f.staerke;
        const auto g = formeRezept (w, 1234, 3);
        // Equal sets check both directions: each listed key changes, and no other word does.
        EXPECT_EQ (schluessel, geaendert (w, g));

        // rezeptEintraege hands out pointers into the values it is given, so both tables need
        // copies that can be written to and that outlive them. Entry i has the same key in both
        // tables.
        MotorWerte tw = w, tg = g;
        std::vector<RezeptEintrag> tafelW, tafelG;
        rezeptEintraege (tw, tafelW);
        rezeptEintraege (tg, tafelG);
        for (std::size_t i = 0; i < tafelW.size(); ++i)
        {
            const auto k = tafelW[i].schluessel.toStdString();
            if (faktoren.count (k) != 0)
            {
                EXPECT_FLOAT_EQ (*tafelW[i].wert * std::pow (faktoren.at (k), f.wirksam), *tafelG[i].wert) << k;
            }
        }
    }

    // At 0.001 or less nothing is multiplied.
    MotorWerte w;
    w.rezeptAlleAn = 1.0f;
    w.rezeptAlleStaerke = 0.0005f;
    EXPECT_TRUE (bytegleich (w, formeRezept (w, 1234, 3)));
}

TEST (RezeptFormen, GenullteZutatenHalbZurueck)
{
    MotorWerte w;
    w.zutatenHalbAn = 1.0f;
    w.zutatenHalbTeil = 0.5f;
    // Gives annaehern a zeroed ingredient to bring back.
    w.fx.chance[1] = 0.0f;
    auto erwartet = w;
    // The expected result comes from calling the same step directly, and the shaped recipe must
    // match it byte for byte. The last check makes sure that the step changed something at all.
    erwartet.annaehern();
    const auto g = formeRezept (w, 1234, 3);
    EXPECT_TRUE (bytegleich (erwartet, g));
    EXPECT_FALSE (bytegleich (w, g));
}

TEST (RezeptFormen, GlitchUndRandomAendernNurGenGewichte)
{
    const int ebene = 3;
    // The factory rows of GLITCH and RANDOM leave the genes alone; give each a gene factor.
    MotorWerte glitch = modiNeu (rezeptModus::glitch);
    glitch.mr[rezeptModus::glitch].gen[1] = 1.5f;
    MotorWerte random = modiNeu (rezeptModus::random);
    random.mr[rezeptModus::random].gen[3] = 0.5f;
    // With this seed RANDOM turns into GLITCH, yet the expected gene factors still come from the
    // RANDOM row: the row follows the wish, not the draw.
    const std::uint32_t saatRandom = saatMitGlitch (random, ebene);

    const struct
    {
        const char* name;
        const MotorWerte* werte;
        std::uint32_t saat;
        int zeile; // row of the gene factors
    } faelle[] { { "GLITCH", &glitch, 1234, rezeptModus::glitch }, { "RANDOM", &random, saatRandom, rezeptModus::random } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        const MotorWerte& w = *f.werte;
        const auto g = formeRezept (w, f.saat, ebene);
        const auto keys = geaendert (w, g);
        // Without this check the loop below would pass on an empty set.
        EXPECT_FALSE (keys.empty());
        for (const auto& k : keys)
            EXPECT_TRUE (geneGewichte().count (k)) << k;

        const float s2 = std::clamp (w.modiNeuStaerke, 0.0f, 3.0f);
        for (int k = 0; k < anzahlGene; ++k)
        {
            const float m = modusGewicht (w, w.mr[f.zeile].wert (k), k);
            // A weight of 0 or less is handled apart from std::pow, since pow (0, 0) is 1 and
            // would keep the gene at strength 0. The results are compared exactly, so the
            // arithmetic has to match as well.
            const float erwartet = m > 0.0f ? w.gen[k].gewicht * std::pow (m, s2) : 0.0f;
            EXPECT_EQ (erwartet, g.gen[k].gewicht) << k;
        }
    }

    // No mode at all: nothing to shape.
    const auto ohne = modiNeu (-1);
    EXPECT_TRUE (bytegleich (ohne, formeRezept (ohne, 1234, ebene)));
}

TEST (RezeptFormen, ModiNeuStaerkeNullLaesstDasRezept)
{
    // Group mixing is on for all six groups, yet strength 0 must still leave every byte of the
    // recipe as it was.
    for (const int modus : { 0, 2, 3, 5 })
    {
        auto w = modiNeu (modus);
        w.mischRezeptAn = 1.0f;
        w.mischRezeptZahl = 6.0f;
        w.modiNeuStaerke = 0.0f;
        EXPECT_TRUE (bytegleich (w, formeRezept (w, 1234, 3))) << modus;
    }
}

TEST (RezeptFormen, ModusChancenMitExponent)
{
    // The exponent is 1 / (1 + s * (h - 1)), with s clamped to 0..1 and h at least 1. For 0.8 and
    // 4 that is 1 / (1 + 0.8 * 3) = 1 / 3.4; strength 3 with hub 2 counts as 1 and gives 1 / 2.
    const struct
    {
        const char* name;
        float staerke, hub;
        float exponent;
    } faelle[] {
        { "Werk", 0.8f, 4.0f, 1.0f / 3.4f },
        { "Staerke 0", 0.0f, 4.0f, 1.0f },
        { "Hub 1", 0.8f, 1.0f, 1.0f },
        { "Hub unter 1", 0.8f, 0.5f, 1.0f },
        { "Staerke ueber 1 wie 1", 3.0f, 2.0f, 0.5f },
    };
    // The keys that MOVEMENT may change. It is an upper bound: a key in it may stay as it was, but
    // a change outside it fails.
    const std::set<std::string> erlaubt = [] {
        auto s = geneGewichte();
        for (int k = 0; k < anzahlBauformen; ++k)
            s.insert (std::string ("md.movement.bf.") + bauformSchluessel (k));
        for (const char* k : { "md.movement.delay", "gewFilter", "gewWow", "gewSaett", "gewOktave", "gewHuelle",
                               "gewDelay", "fx.pumpen.chance", "origAnteilFlach", "origAnteilTief", "oktavChance" })
            s.insert (k);
        return s;
    }();

    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        auto w = modiNeu (rezeptModus::movement);
        w.modusStaerke = f.staerke;
        w.modusHub = f.hub;
        const auto g = formeRezept (w, 1234, 3);
        for (const auto& k : geaendert (w, g))
            EXPECT_TRUE (erlaubt.count (k)) << k;

        // An empty choice stands for no mixing, so every group uses the mode c. std::cref accepts
        // no temporaries, which is why the arguments of the chance are named variables.
        const std::optional<GruppenModi> keine;
        const int c = rezeptModus::movement;
        const float s2 = w.modiNeuStaerke;
        const ModusChance chance (std::cref (keine), std::cref (c), std::cref (g), std::cref (s2));
        for (int k = 0; k < anzahlBauformen; ++k)
        {
            const float roh = chance (0, modusRezeptBauform + k);
            // With exponent 1 the chance must arrive bit for bit, without a rounding error from a
            // power.
            if (f.exponent == 1.0f)
                EXPECT_EQ (roh, g.md[c].bf[k]) << k;
            else
                EXPECT_FLOAT_EQ (std::pow (roh, f.exponent), g.md[c].bf[k]) << k;
        }
        // The first argument is the group: 0 build forms, 1 colouring, 2 pumping, 3 original, 4
        // octave, 5 delay. The delay chance takes the exponent as the build forms do.
        EXPECT_FLOAT_EQ (std::pow (chance (5, modusRezeptDelay), f.exponent), g.md[c].delay);
        // The colouring weights are multiplied, without the exponent.
        EXPECT_FLOAT_EQ (w.gewFilter * chance (1, modusRezeptFaerbung), g.gewFilter);
        EXPECT_FLOAT_EQ (w.gewDelay * chance (1, modusRezeptFaerbung + 5), g.gewDelay);
        EXPECT_FLOAT_EQ (w.fx.chance[3] * chance (2, modusRezeptPumpen), g.fx.chance[3]);
        EXPECT_FLOAT_EQ (w.origAnteilTief * chance (3, modusRezeptOriginal), g.origAnteilTief);
        EXPECT_FLOAT_EQ (w.oktavChance * chance (4, modusRezeptOktave), g.oktavChance);
        // Other modes' rows stay.
        EXPECT_EQ (0, std::memcmp (&w.md[rezeptModus::weird], &g.md[rezeptModus::weird], sizeof (ModusZeile)));
    }
}

TEST (RezeptFormen, GruppenMischenZiehtFremdeModi)
{
    auto w = modiNeu (rezeptModus::ambient);
    w.mischRezeptAn = 1.0f;

    // No mixing below one group (0.9 is too little), and none for the modes 2, 5 and -1 even with
    // all six groups asked for.
    const struct
    {
        float zahl;
        int modus;
        bool gemischt;
    } ohne[] { { 0.0f, 1, false }, { 0.9f, 1, false }, { 6.0f, 2, false }, { 6.0f, -1, false }, { 6.0f, 5, false } };
    for (const auto& f : ohne)
    {
        w.mischRezeptZahl = f.zahl;
        EXPECT_FALSE (mischeGruppen (w, 1234, 3, f.modus).has_value()) << f.zahl << " " << f.modus;
    }
    // Mode 1 with six groups would mix, so only the switch can be the cause here.
    auto aus = w;
    aus.mischRezeptAn = 0.0f;
    aus.mischRezeptZahl = 6.0f;
    EXPECT_FALSE (mischeGruppen (aus, 1234, 3, 1).has_value());

    // All six groups draw under 6 / 6: every one takes a foreign carrying mode.
    w.mischRezeptZahl = 6.0f;
    for (std::uint32_t saat = 1; saat < 200; ++saat)
        for (const int c : { 0, 1, 3, 4 })
        {
            // The modes 2 and 5 never serve as a source, and a group that mixes must not draw the
            // mode it already has.
            const auto g = mischeGruppen (w, saat, 2, c);
            ASSERT_TRUE (g.has_value());
            for (const int m : *g)
            {
                EXPECT_NE (c, m);
                EXPECT_TRUE (m == 0 || m == 1 || m == 3 || m == 4) << m;
            }
        }

    // Pinned (worked by hand from the draws): four groups mix at (1234, 3) around AMBIENT.
    w.mischRezeptZahl = 3.0f;
    const auto g = mischeGruppen (w, 1234, 3, rezeptModus::ambient);
    ASSERT_TRUE (g.has_value());
    // One mode for each group. The two entries equal to AMBIENT's own number are the groups that
    // did not mix.
    const GruppenModi erwartet { 3, 4, 1, 0, 0, 1 };
    EXPECT_EQ (erwartet, *g);

    // The shaped copy reads the build forms from group 0's mode.
    const auto geformt = formeRezept (w, 1234, 3);
    // The wished mode still names the row that is written: the chances come from group 0's foreign
    // mode 3, but they are stored in row c.
    const int c = waehleModus (w, 1234, 3);
    ASSERT_EQ (rezeptModus::ambient, c);
    const float s2 = w.modiNeuStaerke;
    const ModusChance chance (std::cref (g), std::cref (c), std::cref (geformt), std::cref (s2));
    // The same exponent as in the test above, here from the default strength and hub.
    const float x = 1.0f / (1.0f + std::clamp (w.modusStaerke, 0.0f, 1.0f) * (std::max (w.modusHub, 1.0f) - 1.0f));
    for (int k = 0; k < anzahlBauformen; ++k)
        EXPECT_FLOAT_EQ (std::pow (chance (0, modusRezeptBauform + k), x), geformt.md[c].bf[k]) << k;
}

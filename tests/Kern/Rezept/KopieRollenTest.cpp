// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/KopieRollen.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Checks how a plan's copies receive their frequency role and their time role, along with the
// filter, sweep and fade values that follow from them. Tests either set one copy directly or let
// the plan-wide functions distribute roles over a list of copies. They repeat this over many seeds
// and check ranges and role counts. The generator state z is advanced by the calls, so several
// tests also compare start and end state to count the draws taken. Where both distributions run,
// time roles come first, because the choice of the body depends on which copy is the attack.
constexpr int anker = 0, oktaveSchleife = 1, rueckDelay = 2, wolke = 3, stotter = 4, granDelay = 5, glitch = 7;
// These values are compared with zeitRolle. Frequency roles appear below as plain numbers instead:
// 0 body, 1 mid, 2 high, 3 air, 4 full band.
constexpr int zeitNormal = 0, zeitAnschlag = 1, zeitKoerper = 2, zeitFahne = 3;

// Makes one copy per list entry in the same order, so tests can address copies by their position
// in the list. Repeated tasks give separate copies, and an empty list still gives a plan with the
// two split frequencies, which is enough for tests that pass a single copy of their own.
EbenenPlan planMitAufgaben (const std::vector<int>& aufgaben)
{
    EbenenPlan p;
    p.trennTief = 300.0f;
    p.trennHoch = 3000.0f;
    for (const int a : aufgaben)
    {
        KopieRezept k;
        k.aufgabe = a;
        p.kopien.push_back (k);
    }
    return p;
}

int zaehle (const EbenenPlan& p, int zeitRolle)
{
    return static_cast<int> (std::count_if (p.kopien.begin(), p.kopien.end(),
                                            [zeitRolle] (const KopieRezept& k) { return k.zeitRolle == zeitRolle; }));
}

TEST (KopieRollen, FrequenzRolleJeArt)
{
    // t and h must match the split frequencies set in planMitAufgaben, since the rows compute
    // their limits from them while the tested call reads the plan. grund enters only the limits of
    // the row for the fundamental.
    const float t = 300.0f, h = 3000.0f, grund = 220.0f;
    const struct
    {
        std::string name;
        // Kind and role do not map one to one: koerper and bass both give role 0, hoehe and
        // hoeheZumGrundton both give role 2. Numbers outside the known kinds, here 9 and -3, have
        // to behave like the body.
        int art;
        // The anchor gets other ranges for the same kind: its body low-pass lies at 6000 to 9000
        // Hz instead of 3600 to 6000, and its mid high-pass at 216.75 to 293.25 Hz instead of 255
        // to 345.
        bool anker;
        std::uint32_t zuege;
        int rolle;
        // Inclusive limits. Equal ends pin the value, as with the 18000 Hz low-pass of the air row
        // or a shelf of 0 dB.
        float hpLo, hpHi, tpLo, tpHi, shelfLo, shelfHi;
        // Roles 1 to 3 expect a bass guard at 0.8 * 300 = 240 Hz; body, bass and full band expect
        // 0.
        float bassWaechter;
    } faelle[] {
        { "Koerper", RollenArt::koerper, false, 3, 0, 35, 55, 1.2f * h, 2.0f * h, 0.67f * 3, 1.33f * 3, 0 },
        { "Koerper des Ankers", RollenArt::koerper, true, 3, 0, 35, 55, 2.0f * h, 3.0f * h, 0.67f * 3, 1.33f * 3, 0 },
        { "Bass", RollenArt::bass, false, 3, 0, 30, 45, 900, 2200, 2, 4, 0 },
        { "Mitte", RollenArt::mitte, false, 2, 1, 0.85f * t, 1.15f * t, h, 1.6f * h, 0, 0, 0.8f * t },
        { "Mitte des Ankers", RollenArt::mitte, true, 2, 1, 0.85f * 0.85f * t, 1.15f * 0.85f * t, h, 1.6f * h, 0, 0, 0.8f * t },
        { "Hoehe", RollenArt::hoehe, false, 2, 2, 0.5f * h, 0.9f * h, 15000, 18000, 0, 0, 0.8f * t },
        { "Luft", RollenArt::luft, false, 1, 3, 0.8f * h, 1.3f * h, 18000, 18000, 0, 0, 0.8f * t },
        { "Hoehe zum Grundton", RollenArt::hoeheZumGrundton, false, 2, 2, 0.6f * 2 * grund, 0.85f * 2 * grund, 14000, 17000, 0, 0, 0.8f * t },
        { "voll", RollenArt::voll, false, 2, 4, 70, 110, 11000, 15000, 0, 0, 0 },
        { "Art 9 wie Koerper", 9, false, 3, 0, 35, 55, 1.2f * h, 2.0f * h, 0.67f * 3, 1.33f * 3, 0 },
        { "Art -3 wie Koerper", -3, false, 3, 0, 35, 55, 1.2f * h, 2.0f * h, 0.67f * 3, 1.33f * 3, 0 },
    };
    // The rows hold literal numbers that belong to the default MotorWerte, so a changed default
    // can require changed rows.
    const MotorWerte w;
    const auto plan = planMitAufgaben ({});
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 200; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            KopieRezept k;
            k.aufgabe = f.anker ? anker : stotter;
            // An octave up doubles the fundamental, so the row tied to it expects 2 * 220 = 440 Hz
            // as its base and a high-pass between 264 and 374 Hz.
            k.zutatOktave = 12;
            // The unsigned product wraps by definition, which spreads the seeds while keeping
            // every run repeatable. start stays untouched because z moves on during the call.
            const std::uint32_t start = s * 0x2545F491u;
            std::uint32_t z = start;
            setzeFrequenzRolle (w, z, plan, k, f.art, grund);
            // The count is exact because the same state feeds whatever is drawn next: one draw
            // more or less would change all later results for a given seed.
            ASSERT_EQ (f.zuege, zugzaehler::zuege (start, z));
            ASSERT_EQ (f.rolle, k.frequenzRolle);
            // The 0.01 percent leeway absorbs float rounding at the ends of a range. It scales
            // with the limit, so a limit of 0 has no leeway and a shelf of 0 dB must be exactly 0.
            ASSERT_GE (k.rolleHpHz, f.hpLo * 0.9999f);
            ASSERT_LE (k.rolleHpHz, f.hpHi * 1.0001f);
            ASSERT_GE (k.rolleTpHz, f.tpLo * 0.9999f);
            ASSERT_LE (k.rolleTpHz, f.tpHi * 1.0001f);
            ASSERT_GE (k.rolleShelfDb, f.shelfLo * 0.9999f);
            ASSERT_LE (k.rolleShelfDb, f.shelfHi * 1.0001f);
            // The shelf frequency is the lower split frequency for every kind, even where the
            // shelf gain is 0.
            ASSERT_EQ (t, k.rolleShelfHz);
            ASSERT_FLOAT_EQ (f.bassWaechter, k.bassWaechterHz);
        }
}

// The split frequencies are pushed so far that the limits act on every draw or many of them. With
// 50000 Hz the air high-pass would start at 40000 Hz, so it ends at 19000 each time. With 10 Hz
// the anchor's mid high-pass would be about 7 to 10 Hz and is raised to 20.
TEST (KopieRollen, BandGrenzen)
{
    const MotorWerte w;
    const struct
    {
        std::string name;
        float tief, hoch;
        int art;
        float hp; // expected high-pass, 0: only the low-pass is checked
        float tpLo, tpHi;
    } faelle[] {
        // A high-pass clamped at 19000 Hz still gets its low-pass 1.2 times above it.
        { "Hochpass oben gekappt", 300.0f, 50000.0f, RollenArt::luft, 19000.0f, 22800.0f, 22800.0f },
        { "Tiefpass bei 20000 gekappt", 300.0f, 9000.0f, RollenArt::koerper, 0.0f, 18000.0f, 20000.0f },
        { "Hochpass unten gekappt", 10.0f, 3000.0f, RollenArt::mitte, 20.0f, 3000.0f, 4800.0f },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 100; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            auto plan = planMitAufgaben ({});
            plan.trennTief = f.tief;
            plan.trennHoch = f.hoch;
            KopieRezept k;
            // The anchor's body range starts at twice the upper split frequency, so 9000 Hz gives
            // 18000 to 27000 Hz before the cut at 20000. A normal copy would start at 10800 and
            // miss the expected range.
            k.aufgabe = anker;
            std::uint32_t z = s * 977u;
            setzeFrequenzRolle (w, z, plan, k, f.art, 220.0f);
            if (f.hp > 0.0f)
            {
                // Exact comparison works here because a limited value is the limit itself, with no
                // arithmetic after it.
                ASSERT_EQ (f.hp, k.rolleHpHz);
            }
            ASSERT_GE (k.rolleTpHz, f.tpLo * 0.9999f);
            ASSERT_LE (k.rolleTpHz, f.tpHi * 1.0001f);
            // Holds in every row: the low-pass keeps a distance of at least 1.2 times the
            // high-pass, so the band cannot close.
            ASSERT_GE (k.rolleTpHz, 1.2f * k.rolleHpHz * 0.9999f);
        }
}

TEST (KopieRollen, FilterfahrtBleibtUeberDemBand)
{
    const struct
    {
        std::string name;
        bool an;
        // The full-band high-pass is at least 70 Hz, so the lowest permitted corner is 140 Hz and
        // a drawn corner of 100 Hz is always raised.
        float fcWurf, zwang;
        float tiefe; // expected sweep depth; the band (voll) leaves one octave above twice its high-pass
    } faelle[] {
        { "aus", false, 100.0f, 1.0f, 0.0f },
        { "voll gezwungen", true, 100.0f, 1.0f, 1.0f },
        { "halb gezwungen", true, 100.0f, 0.5f, 2.0f },
        { "frei", true, 100.0f, 0.0f, 3.0f },
        { "Zwang ueber 1 wie 1", true, 100.0f, 7.0f, 1.0f },
    };
    MotorWerte w;
    // The sweep corner must lie at least this many times above the high-pass. A factor of 2 makes
    // the distance exactly one octave, which gives the table round numbers.
    w.lfoUeberRolle = 2.0f;
    const auto plan = planMitAufgaben ({});
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        auto werte = w;
        // The force blends from the drawn depth to the permitted one: with 3 octaves drawn and 1
        // permitted, 0.5 gives 3 - 0.5 * (3 - 1) = 2. Values above 1 count as 1, so 7 does not
        // push the depth below the permitted octave.
        werte.lfoTiefeZwang = f.zwang;
        KopieRezept k;
        k.lfoAn = f.an;
        k.lfoFcWurf = f.fcWurf;
        k.lfoTiefeWurf = 3.0f;
        // Marker values that no row expects as a result; when the sweep is off, both must come
        // back unchanged.
        k.lfoFc = 1234.0f;
        k.lfoTiefe = 0.25f;
        std::uint32_t z = 5;
        setzeFrequenzRolle (werte, z, plan, k, RollenArt::voll, 220.0f);
        if (! f.an)
        {
            EXPECT_EQ (1234.0f, k.lfoFc);
            EXPECT_EQ (0.25f, k.lfoTiefe);
            continue;
        }
        EXPECT_EQ (2.0f * k.rolleHpHz, k.lfoFc);
        EXPECT_FLOAT_EQ (f.tiefe, k.lfoTiefe);
    }

    // A drawn corner above the band is kept; the depth is cut to the octaves up to it.
    KopieRezept k;
    k.lfoAn = true;
    k.lfoFcWurf = 8000.0f;
    // With a high-pass of 70 to 110 Hz, 8000 Hz lies about 6.2 to 6.8 octaves above it, so a depth
    // of 10 is always cut. w keeps its default force here, which has to cut fully for the last
    // expectation to hold.
    k.lfoTiefeWurf = 10.0f;
    std::uint32_t z = 5;
    setzeFrequenzRolle (w, z, plan, k, RollenArt::voll, 220.0f);
    EXPECT_EQ (8000.0f, k.lfoFc);
    EXPECT_NEAR (std::log2 (8000.0f / k.rolleHpHz), k.lfoTiefe, 1e-5f);
}

// Anchors always become body copies and are never attack or tail. From the rest, rueckDelay and
// glitch are not used as attack, and wolke and granDelay only if no copy without grains is there.
// Task 12 is unknown and counts as one without grains, so it wins over wolke.
TEST (KopieRollen, ZeitRollen)
{
    const struct
    {
        std::string name;
        std::vector<int> aufgaben;
        // An attack and a tail cost three draws each: 6 with both, 3 with a tail alone, 0 if there
        // are only anchors or no copies.
        std::uint32_t zuege;
        std::vector<int> anschlagAus; // tasks the attack copy may have; empty: no attack copy
        int fahnen;
    } faelle[] {
        { "gemischt", { anker, oktaveSchleife, wolke, stotter, glitch }, 6, { oktaveSchleife, stotter }, 1 },
        { "nichts fuer den Anschlag", { anker, rueckDelay, glitch }, 3, {}, 1 },
        { "granularer Anschlag nur ohne Alternative", { wolke, granDelay }, 6, { wolke, granDelay }, 1 },
        { "nur Anker", { anker, anker }, 0, {}, 0 },
        { "ohne Anker", { oktaveSchleife, stotter, wolke }, 6, { oktaveSchleife, stotter }, 1 },
        { "unbekannte Aufgabe gilt als ohne Korn", { 12, wolke }, 6, { 12 }, 1 },
        { "leer", {}, 0, {}, 0 },
    };
    const MotorWerte w;
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 200; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            auto plan = planMitAufgaben (f.aufgaben);
            const std::uint32_t start = s * 0x61C88647u;
            std::uint32_t z = start;
            verteileZeitRollen (w, z, plan);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (start, z));

            ASSERT_EQ (f.anschlagAus.empty() ? 0 : 1, zaehle (plan, zeitAnschlag));
            ASSERT_EQ (f.fahnen, zaehle (plan, zeitFahne));
            // Both flags follow the list order. If the mixed row gives oktaveSchleife the attack
            // and wolke the tail, stotter is the first copy left and becomes the body, while
            // glitch stays normal.
            bool normalGesehen = false;
            bool koerperOhneAnker = false;
            for (const auto& k : plan.kopien)
            {
                if (k.aufgabe == anker)
                {
                    ASSERT_EQ (zeitKoerper, k.zeitRolle);
                }
                if (k.zeitRolle == zeitAnschlag)
                {
                    ASSERT_NE (std::find (f.anschlagAus.begin(), f.anschlagAus.end(), k.aufgabe), f.anschlagAus.end());
                    ASSERT_GE (k.anschlagMs, w.anschlagMsMin);
                    ASSERT_LE (k.anschlagMs, w.anschlagMsMax);
                    ASSERT_GE (k.anschlagBlendeMs, w.anschlagBlMin);
                    ASSERT_LE (k.anschlagBlendeMs, w.anschlagBlMax);
                }
                if (k.zeitRolle == zeitFahne)
                {
                    ASSERT_NE (anker, k.aufgabe);
                    ASSERT_GE (k.fahneSchnittMs, w.fahneSchnittMin);
                    ASSERT_LE (k.fahneSchnittMs, w.fahneSchnittMax);
                    ASSERT_GE (k.fahneEinMs, w.fahneEinMin);
                    ASSERT_LE (k.fahneEinMs, w.fahneEinMax);
                }
                // The first copy left normal became the body; later ones stay normal.
                if (k.zeitRolle == zeitKoerper && k.aufgabe != anker)
                {
                    // Fails if a normal copy stands before the new body, which would mean that the
                    // body was not the first one left.
                    ASSERT_FALSE (normalGesehen);
                    ASSERT_FALSE (koerperOhneAnker);
                    koerperOhneAnker = true;
                }
                normalGesehen = normalGesehen || k.zeitRolle == zeitNormal;
            }
            // Only this direction is required. With just wolke and granDelay, one becomes the
            // attack and the other the tail, so neither a normal copy nor a body remains.
            if (zaehle (plan, zeitNormal) > 0)
            {
                ASSERT_TRUE (koerperOhneAnker);
            }
        }
}

// The four draws match the four ranged values: cut, fade-in, feedback and mix. Length kind and
// delay switch are fixed and cost none.
TEST (KopieRollen, Fahne)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 200; ++s)
    {
        KopieRezept k;
        std::uint32_t z = s;
        machFahne (w, z, k);
        ASSERT_EQ (4u, zugzaehler::zuege (s, z));
        ASSERT_EQ (zeitFahne, k.zeitRolle);
        ASSERT_EQ (2, k.laengenArt);
        ASSERT_TRUE (k.delayAn);
        ASSERT_GE (k.fahneSchnittMs, w.fahneSchnittMin);
        ASSERT_LE (k.fahneSchnittMs, w.fahneSchnittMax);
        ASSERT_GE (k.fahneEinMs, w.fahneEinMin);
        ASSERT_LE (k.fahneEinMs, w.fahneEinMax);
        ASSERT_GE (k.delayFb, w.fahneFbMin);
        ASSERT_LE (k.delayFb, w.fahneFbMax);
        ASSERT_GE (k.delayMix, w.fahneMixMin);
        ASSERT_LE (k.delayMix, w.fahneMixMax);
    }
}

// Gives the draws a band costs for each frequency role, matching the zuege column of the
// single-copy test. rolle indexes the array directly, so it must lie between 0 and 4; the caller
// checks the role before it gets here.
int zuegeFuerBand (int rolle)
{
    const int je[] { 3, 2, 2, 1, 2 }; // Koerper, Mitte, Hoehe, Luft, voll
    return je[rolle];
}

TEST (KopieRollen, FrequenzRollenDerEbene)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 500; ++s)
    {
        SCOPED_TRACE (s);
        // The anchors sit at positions 0 and 5, and the body count below reads them by these
        // positions. Six copies also fill the six role entries of bauformWahl exactly, so the
        // comparison by index stays within bounds.
        auto plan = planMitAufgaben ({ anker, oktaveSchleife, wolke, stotter, glitch, anker });
        std::uint32_t z = s * 0x7FEB352Du;
        // Must run before the frequency roles, which need to know the attack copy in order to keep
        // the body away from it.
        verteileZeitRollen (w, z, plan);
        verteileFrequenzRollen (w, z, plan, 220.0f);

        int koerper = 0;
        for (const auto& k : plan.kopien)
        {
            // The distribution over a plan hands out roles 0 to 3 only; the full band, 4, does not
            // occur here.
            ASSERT_TRUE (k.frequenzRolle >= 0 && k.frequenzRolle <= 3);
            koerper += k.frequenzRolle == 0;
            if (k.zeitRolle == zeitAnschlag)
            {
                ASSERT_NE (0, k.frequenzRolle);
            }
            if (k.frequenzRolle == 0)
            {
                ASSERT_EQ (0.0f, k.bassWaechterHz);
            }
            else
            {
                ASSERT_FLOAT_EQ (w.bassWaechter * plan.trennTief, k.bassWaechterHz);
            }
        }
        // Either anchors took the body, or exactly one other copy did.
        const int ankerKoerper = (plan.kopien[0].frequenzRolle == 0) + (plan.kopien[5].frequenzRolle == 0);
        // If both anchors are body, the total must be 2; if one is, it must be 1, so no other copy
        // may join. If neither is, exactly one of the remaining copies has to step in.
        ASSERT_EQ (ankerKoerper > 0 ? ankerKoerper : 1, koerper);

        ASSERT_EQ (6, plan.bauformWahl.kopienZahl);
        for (std::size_t i = 0; i < plan.kopien.size(); ++i)
        {
            ASSERT_EQ (plan.kopien[i].frequenzRolle, plan.bauformWahl.frequenzRollen[i]);
            ASSERT_EQ (plan.kopien[i].zeitRolle, plan.bauformWahl.zeitRollen[i]);
        }
    }
}

TEST (KopieRollen, KoerperGehtAnDieTiefsteKopie)
{
    const MotorWerte w;
    const struct
    {
        std::string name;
        std::vector<int> oktaven;
        // On equal octaves the earliest copy counts as the lowest: 12, -12, 0, -12 gives position
        // 1, not 3.
        std::size_t tiefste;
    } faelle[] {
        { "nach Oktave", { 12, 0, -12, 24 }, 2 },
        { "Gleichstand in Listenfolge", { 0, 0, 0 }, 0 },
        { "Gleichstand unter den Tiefsten", { 12, -12, 0, -12 }, 1 },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 300; ++s)
        {
            SCOPED_TRACE (testing::Message() << f.name << " Lauf " << s);
            // All copies share one task that is not the anchor, so no anchor can claim the body
            // and the octave alone decides.
            auto plan = planMitAufgaben (std::vector<int> (f.oktaven.size(), stotter));
            for (std::size_t i = 0; i < f.oktaven.size(); ++i)
                plan.kopien[i].zutatOktave = f.oktaven[i];
            const std::uint32_t start = s * 0x94D049BBu;
            std::uint32_t z = start;
            verteileFrequenzRollen (w, z, plan, 220.0f);

            // Repeats the first draw on a separate state to learn which way the call went, without
            // disturbing z. Below 0.5 the lowest copy must be the body; otherwise a second draw is
            // spent and the body may land elsewhere.
            std::uint32_t blick = start;
            const bool tiefsteGezogen = ziehe (blick) < 0.5f;
            if (tiefsteGezogen)
            {
                ASSERT_EQ (0, plan.kopien[f.tiefste].frequenzRolle);
            }

            // The body draw (1 or 2), one draw per other copy, then the bands.
            std::uint32_t erwartet = tiefsteGezogen ? 1u : 2u;
            int koerper = 0;
            for (const auto& k : plan.kopien)
            {
                koerper += k.frequenzRolle == 0;
                if (k.frequenzRolle != 0)
                {
                    ASSERT_TRUE (k.frequenzRolle == 1 || k.frequenzRolle == 2);
                    ++erwartet;
                }
                erwartet += static_cast<std::uint32_t> (zuegeFuerBand (k.frequenzRolle));
            }
            ASSERT_EQ (1, koerper);
            ASSERT_EQ (erwartet, zugzaehler::zuege (start, z));
        }
}

TEST (KopieRollen, KoerperNieAusDemAnschlag)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 200; ++s)
    {
        // The attack copy is never the body; the tail, already placed, is taken when nothing
        // else is left.
        auto zwei = planMitAufgaben ({ stotter, stotter });
        zwei.kopien[0].zeitRolle = zeitAnschlag;
        // Makes the attack copy the lowest by far, so it would win by octave if it were allowed to
        // take part.
        zwei.kopien[0].zutatOktave = -24;
        std::uint32_t z = s;
        verteileFrequenzRollen (w, z, zwei, 220.0f);
        ASSERT_NE (0, zwei.kopien[0].frequenzRolle);
        ASSERT_EQ (0, zwei.kopien[1].frequenzRolle);

        auto vergeben = planMitAufgaben ({ stotter, stotter });
        vergeben.kopien[0].zeitRolle = zeitAnschlag;
        vergeben.kopien[1].zeitRolle = zeitFahne;
        z = s;
        verteileFrequenzRollen (w, z, vergeben, 220.0f);
        ASSERT_EQ (0, vergeben.kopien[1].frequenzRolle);
    }
}

TEST (KopieRollen, RollenImKopfHoechstensSechs)
{
    auto plan = planMitAufgaben (std::vector<int> (8, stotter));
    for (std::size_t i = 0; i < plan.kopien.size(); ++i)
    {
        // The two moduli differ so that swapped lists would show: the fifth copy has frequency
        // role 4 but time role 0. Copies seven and eight must not be stored at all.
        plan.kopien[i].frequenzRolle = static_cast<int> (i % 5);
        plan.kopien[i].zeitRolle = static_cast<int> (i % 4);
    }
    plan.merkeRollen();
    EXPECT_EQ (6, plan.bauformWahl.kopienZahl);
    EXPECT_EQ ((std::array<int, 6> { 0, 1, 2, 3, 4, 0 }), plan.bauformWahl.frequenzRollen);
    EXPECT_EQ ((std::array<int, 6> { 0, 1, 2, 3, 0, 1 }), plan.bauformWahl.zeitRollen);

    // Fewer copies leave the later entries as they were.
    auto klein = planMitAufgaben ({ stotter, stotter });
    klein.kopien[1].frequenzRolle = 3;
    klein.kopien[1].zeitRolle = 3;
    klein.merkeRollen();
    EXPECT_EQ (2, klein.bauformWahl.kopienZahl);
    // Copy 0 was left at its defaults, frequency role 1 and time role 0. The entries from the
    // third on are not written and still hold the same starting values.
    EXPECT_EQ ((std::array<int, 6> { 1, 3, 1, 1, 1, 1 }), klein.bauformWahl.frequenzRollen);
    EXPECT_EQ ((std::array<int, 6> { 0, 3, 0, 0, 0, 0 }), klein.bauformWahl.zeitRollen);

    EbenenPlan leer;
    leer.merkeRollen();
    EXPECT_EQ (0, leer.bauformWahl.kopienZahl);
}
} // namespace

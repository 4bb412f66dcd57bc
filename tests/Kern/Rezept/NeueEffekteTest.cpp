// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/NeueEffekte.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

using namespace kvo::rek::effekt;

// Exercises how effects are handed out to the copies of a layer plan, through verteileNeueEffekte
// for a whole layer and setzeNeuenEffekt for a single effect. Each case builds a plan with
// planMit, starts from a known random state z that the call moves on, then reads the fxAn flags
// and settings in the plan. The state is checked as closely as the flags: an unchanged z proves
// that nothing was drawn, and zugzaehler::zuege counts the draws between two states. Cases usually
// fix chances at 0 or 1, so the outcome depends on thresholds and limits and not on luck.
EbenenPlan planMit (int kopien, int ebene)
{
    EbenenPlan p;
    p.ebene = ebene;
    // Depth on a logarithmic scale: level 1 gives 0, level 10 gives 0.5, level 100 gives 1, and
    // the clamp holds deeper levels at 1. Cases that need a fixed number of passes overwrite it.
    p.extrem = std::clamp (std::log (static_cast<float> (ebene)) / std::log (100.0f), 0.0f, 1.0f);
    p.kopien.resize (static_cast<std::size_t> (kopien));
    // Sources alternate 0, 1, 0, 1, so copy 0 sits on place 0. The checks on kreuzPlatz further
    // down depend on that.
    for (int i = 0; i < kopien; ++i)
        p.kopien[static_cast<std::size_t> (i)].quellePlatz = i % 2;
    return p;
}

/** Every effect from level 1 on, always hitting. */
MotorWerte alleSicher()
{
    MotorWerte w;
    for (int e = 0; e < anzahlEffekte; ++e)
    {
        // A threshold of 1 is met by the first level, so no effect is held back by depth.
        w.fx.abEbene[e] = 1.0f;
        w.fx.chance[e] = 1.0f;
    }
    w.fxChanceFlach = 1.0f;
    return w;
}

int effekteIn (const EbenenPlan& p)
{
    // Counts flags over the whole layer, including those that were set before the call; a case
    // that carries an effect in has to allow for it.
    int n = 0;
    for (const auto& k : p.kopien)
        n += static_cast<int> (std::count (k.fxAn.begin(), k.fxAn.end(), true));
    return n;
}

TEST (NeueEffekte, WerksrezeptBleibtFlachOhneEffektUndOhneZug)
{
    // Default values on purpose: this case pins down what the engine does when nothing has been
    // adjusted.
    const MotorWerte w;
    for (int ebene = 1; ebene < 10; ++ebene)
    {
        auto p = planMit (4, ebene);
        std::uint32_t z = 1234u;
        verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
        // The state must be untouched, not just the flags. One draw made and thrown away would
        // shift every later random value that comes from the same state.
        EXPECT_EQ (1234u, z) << ebene;
        EXPECT_EQ (0, effekteIn (p));
    }
    // Deep down only PUMPEN has a chance at all.
    for (std::uint32_t s = 0; s < 300; ++s)
    {
        auto p = planMit (5, 80);
        // Level 80 alone would give about 0.95; the case wants the full depth.
        p.extrem = 1.0f;
        // Unsigned multiplication wraps, and since the factor is odd, different s give different
        // start states.
        std::uint32_t z = s * 2654435761u;
        verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
        for (const auto& k : p.kopien)
            for (int e : { earCandy, ensemble, filter, kreuzen })
                ASSERT_FALSE (k.fxAn[static_cast<std::size_t> (e)]);
    }
}

TEST (NeueEffekte, WerksschwellenAbEbeneDrei)
{
    MotorWerte w;
    for (int e = 0; e < anzahlEffekte; ++e)
        w.fx.chance[e] = 1.0f;
    w.fxChanceFlach = 1.0f;
    // Room for five effects per layer and per copy, as many as the longest row below lists. The
    // limits therefore cannot hide an effect whose threshold has been passed, not even at levels
    // 10 and 20.
    w.fxMaxEbene1 = 5.0f;
    w.fxMaxSchicht1 = 5.0f;
    // Levels 2 and 3 enclose the first threshold, 4 and 5 the one of ensemble. For filter and
    // pumpen the rows only show that they start somewhere from 6 to 10, and for kreuzen from 11 to
    // 20.
    const struct { int ebene; std::vector<int> moeglich; } faelle[] {
        { 1, {} }, { 2, {} }, { 3, { earCandy } }, { 4, { earCandy } }, { 5, { earCandy, ensemble } },
        { 10, { earCandy, ensemble, filter, pumpen } }, { 20, { earCandy, ensemble, filter, pumpen, kreuzen } },
    };
    for (const auto& f : faelle)
    {
        auto p = planMit (1, f.ebene);
        p.extrem = 0.0f;
        std::uint32_t z = 21u;
        verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
        for (int e = 0; e < anzahlEffekte; ++e)
        {
            // Compared in both directions, so an effect that appears too early fails just like one
            // that is absent.
            const bool erwartet = std::find (f.moeglich.begin(), f.moeglich.end(), e) != f.moeglich.end();
            EXPECT_EQ (erwartet, p.kopien[0].fxAn[static_cast<std::size_t> (e)]) << f.ebene << " " << e;
        }
        if (f.moeglich.empty())
        {
            // With no effect past its threshold the call must return before its first draw.
            EXPECT_EQ (21u, z);
        }
    }
}

TEST (NeueEffekte, GrenzenJeEbeneUndKopie)
{
    const auto w = alleSicher();
    // Rows sit on both sides of a step, 9 and 10 or 24 and 25; level 300 shows that the limits
    // stop growing.
    const struct { int ebene; int ebenenGrenze; int kopieGrenze; } faelle[] {
        { 1, 1, 1 }, { 9, 1, 1 }, { 10, 2, 1 }, { 24, 2, 1 }, { 25, 3, 2 }, { 50, 4, 2 }, { 300, 4, 2 },
    };
    for (const auto& f : faelle)
        for (std::uint32_t s = 0; s < 200; ++s)
        {
            auto p = planMit (3, f.ebene);
            p.extrem = 0.0f; // one pass
            std::uint32_t z = s * 7919u + 1u;
            verteileNeueEffekte (w, z, p, 120.0, 220.0f, 3);
            // Three copies and always-hitting chances fill the layer limit except for KREUZEN
            // being the one effect left, which is placed at most once.
            ASSERT_LE (effekteIn (p), f.ebenenGrenze) << f.ebene;
            // The room on three copies is never the tighter bound here: level 10 gives min (2, 3)
            // = 2, level 25 gives min (3, 6) = 3. Together with the check above, the count must
            // hit the layer limit exactly.
            ASSERT_GE (effekteIn (p), std::min (f.ebenenGrenze, 3 * f.kopieGrenze)) << f.ebene;
            for (const auto& k : p.kopien)
                ASSERT_LE (std::count (k.fxAn.begin(), k.fxAn.end(), true), f.kopieGrenze) << f.ebene;
        }

    auto w0 = w;
    w0.fxMaxSchicht1 = 0.4f; // rounds to 0: nothing at all below the second copy stage
    auto p = planMit (3, 5);
    std::uint32_t z = 5u;
    verteileNeueEffekte (w0, z, p, 120.0, 220.0f, 2);
    // A limit of 0 has to be noticed before any chance is drawn, although all chances are 1.
    EXPECT_EQ (5u, z);
    EXPECT_EQ (0, effekteIn (p));
}

TEST (NeueEffekte, AnschlagNieKreuzenEinmalUndNieDoppeltAufEinerKopie)
{
    auto w = alleSicher();
    // Level 60 now allows five effects on the layer and five on one copy, so only the rules about
    // the attack copy, KREUZEN and doubles can hold an effect back.
    w.fxMaxEbene4 = 5.0f;
    w.fxMaxSchicht2 = 5.0f;
    for (std::uint32_t s = 0; s < 2000; ++s)
    {
        auto p = planMit (4, 60);
        p.extrem = 1.0f; // both passes
        p.kopien[1].zeitRolle = 1;
        if (s % 3 == 0)
            p.kopien[3].fxAn[filter] = true; // carried in: not counted, never doubled
        std::uint32_t z = s * 40503u + 17u;
        verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
        // The attack copy must keep the flags of a fresh recipe, whatever the chances are.
        EXPECT_EQ (p.kopien[1].fxAn, (KopieRezept {}).fxAn);
        int kreuz = 0;
        for (const auto& k : p.kopien)
            kreuz += k.fxAn[kreuzen] ? 1 : 0;
        ASSERT_LE (kreuz, 1);
        // effekteIn also sees the filter flag carried in for every third seed, hence 5 + 1 = 6
        // there and 5 otherwise.
        ASSERT_LE (effekteIn (p), 5 + (s % 3 == 0 ? 1 : 0));
    }

    // A copy that came with KREUZEN keeps the layer from a second one.
    auto p = planMit (3, 60);
    p.kopien[0].fxAn[kreuzen] = true;
    std::uint32_t z = 3u;
    verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
    EXPECT_FALSE (p.kopien[1].fxAn[kreuzen] || p.kopien[2].fxAn[kreuzen]);
}

TEST (NeueEffekte, ZweiterDurchgangZiehtNichtsWennDieGrenzeErreichtIst)
{
    auto w = alleSicher();
    for (int e = 0; e < anzahlEffekte; ++e)
        w.fx.chance[e] = 0.0f;
    // PUMPEN is the one effect left with a chance. The draw count below therefore also shows that
    // effects with chance 0 cost no draw.
    w.fx.chance[pumpen] = 1.0f;
    auto p = planMit (2, 5); // layer limit 1
    p.extrem = 1.0f;
    const std::uint32_t start = 77u;
    std::uint32_t z = start;
    verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
    EXPECT_EQ (1, effekteIn (p));
    EXPECT_EQ (1u + 1u + 2u, zugzaehler::zuege (start, z)); // chance, copy, PUMPEN settings

    // Without the limit reached the second pass tries again at half chance: one more draw.
    w.fxMaxEbene1 = 2.0f;
    // Layer limit 2 but copy limit 1 on a single copy: after the first pass the layer still has
    // room while the copy has none.
    w.fxMaxSchicht1 = 1.0f;
    auto q = planMit (1, 5);
    q.extrem = 1.0f;
    z = start;
    verteileNeueEffekte (w, z, q, 120.0, 220.0f, 2);
    // The chance is drawn before a copy is looked for, so the second pass costs one draw whether
    // it hits or not. The first pass pays for choosing a copy even though there is just one.
    EXPECT_EQ (1u + 1u + 2u + 1u, zugzaehler::zuege (start, z)); // the copy is full: no candidate
}

TEST (NeueEffekte, SchwelleMitModusUndStrange)
{
    // The first level is the product of threshold, mode factor and STRANGE factor, at least 1. Row
    // two gives 5 * 2 = 10, row four 5 * 2 * 0.5 = 5, the last row 12 * 1 * 5 = 60.
    const struct { float abEbene, modusFaktor, strange, hub; int ersteEbene; } faelle[] {
        { 5.0f, 1.0f, 50.0f, 1.0f, 5 },
        { 5.0f, 2.0f, 50.0f, 1.0f, 10 },   // later in this mode
        { 5.0f, 0.0f, 50.0f, 1.0f, 1 },    // mode factor floor 0.05, then at least level 1
        { 5.0f, 2.0f, 100.0f, 1.0f, 5 },   // STRANGE halves the threshold
        { 5.0f, 2.0f, 100.0f, 0.0f, 10 },  // without its lever it does nothing
        { 12.0f, 1.0f, 10.0f, 1.0f, 60 },  // low STRANGE: five times later
    };
    for (const auto& f : faelle)
    {
        auto w = alleSicher();
        w.modusStaerke = 0.0f; // no sharpening: the mode factor as it stands
        for (int e = 0; e < anzahlEffekte; ++e)
            w.fx.chance[e] = 0.0f;
        w.fx.chance[pumpen] = 1.0f;
        w.fx.abEbene[pumpen] = f.abEbene;
        w.md[0].fx[pumpen] = f.modusFaktor;
        w.strange = f.strange;
        w.strangeHubFx = f.hub;
        // Testing the level just below as well pins the threshold exactly. A first level of 1 has
        // no level below it, and level 0 is skipped.
        for (int ebene : { f.ersteEbene - 1, f.ersteEbene })
        {
            if (ebene < 1)
                continue;
            auto p = planMit (1, ebene);
            p.modusNr = 0;
            std::uint32_t z = 9u;
            verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
            EXPECT_EQ (ebene == f.ersteEbene, p.kopien[0].fxAn[pumpen]) << f.abEbene << " " << f.modusFaktor << " " << ebene;
        }
    }
}

TEST (NeueEffekte, GenOhneZugWennSeinFaktorNullIst)
{
    auto w = alleSicher();
    for (int e = 0; e < anzahlEffekte; ++e)
        w.fx.chance[e] = 0.0f;
    w.fx.chance[earCandy] = 1.0f;
    // At genA 1 this takes the chance of earCandy for the gene HELL down to 0, although the chance
    // itself is 1.
    w.genFxHell = -1.0f;
    auto p = planMit (2, 40);
    p.extrem = 0.0f;
    p.genA = 1.0f;
    // Entry 2 is TIEF and entry 0 is HELL. Only the first geneZahl entries count, so the zeros
    // behind them must not be read as HELL.
    p.genWahl.gene = { 2, 0, 0 };
    p.genWahl.geneZahl = 2; // TIEF and HELL
    std::uint32_t z = 11u;
    verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
    EXPECT_EQ (11u, z);
    p.genWahl.geneZahl = 1; // HELL beyond the count is not in the list
    verteileNeueEffekte (w, z, p, 120.0, 220.0f, 2);
    EXPECT_TRUE (p.kopien[0].fxAn[earCandy] || p.kopien[1].fxAn[earCandy]);
}

TEST (NeueEffekte, ZuegeJeEffekt)
{
    const MotorWerte w;
    // The draws each effect needs for its settings. KREUZEN makes a second draw only when there is
    // a choice of places, as with 3; with 0 or 1 place it takes one.
    const struct { int effekt; int plaetze; std::uint32_t zuege; } faelle[] {
        { earCandy, 2, 4 }, { ensemble, 2, 4 }, { filter, 2, 7 }, { pumpen, 2, 2 }, { kreuzen, 1, 1 },
        { kreuzen, 0, 1 }, { kreuzen, 3, 2 },
    };
    for (const auto& f : faelle)
    {
        auto p = planMit (2, 30);
        std::vector<int> zaehler (2, 0);
        int zahl = 0;
        const std::uint32_t start = 4242u;
        std::uint32_t z = start;
        // The bundle refers to the locals, so the call moves z on, writes into p and raises both
        // counters here.
        EffektVerteilung lauf { w, z, p, zaehler, zahl, 500.0f, 0.5f, 220.0f, f.plaetze };
        setzeNeuenEffekt (lauf, f.effekt, 1);
        EXPECT_EQ (f.zuege, zugzaehler::zuege (start, z)) << f.effekt;
        EXPECT_TRUE (p.kopien[1].fxAn[static_cast<std::size_t> (f.effekt)]);
        EXPECT_EQ (1, zahl);
        // Only the counter of copy 1, the index handed in, goes up.
        EXPECT_EQ ((std::vector<int> { 0, 1 }), zaehler);
    }
}

TEST (NeueEffekte, EinstellungenBleibenInIhrenBereichen)
{
    auto w = alleSicher();
    // Both ends of the mix lie above its ceiling and both ends of the feedback below its floor.
    // Every depth must then give exactly 0.9 and 0.1.
    w.ecMixFlach = 3.0f;
    w.ecMixTief = 5.0f;
    w.ecFbFlach = -2.0f;
    w.ecFbTief = -1.0f;
    const float grund = 330.0f;
    for (std::uint32_t s = 0; s < 3000; ++s)
    {
        auto p = planMit (2, 1 + static_cast<int> (s % 120));
        std::vector<int> zaehler (2, 0);
        int zahl = 0;
        std::uint32_t z = s * 2246822519u;
        // Beat length in milliseconds: 500 is 120 beats a minute, 3000 is 20. Even s pair the
        // short beat with 1 or 3 places, odd s the long one with 2 or 4.
        const float schlag = s % 2 == 0 ? 500.0f : 3000.0f;
        EffektVerteilung lauf { w, z, p, zaehler, zahl, schlag, p.extrem, grund, 1 + static_cast<int> (s % 4) };
        // Calling the setter directly puts all effects on copy 0, past chances and limits, so one
        // recipe shows every setting.
        for (int e = 0; e < anzahlEffekte; ++e)
            setzeNeuenEffekt (lauf, e, 0);
        const auto& k = p.kopien[0];

        EXPECT_EQ (0.9f, k.ecMix);
        EXPECT_EQ (0.1f, k.ecFb);
        EXPECT_TRUE (k.ecZeitMs == 0.5f * schlag || k.ecZeitMs == 0.75f * schlag || k.ecZeitMs == schlag);
        EXPECT_FLOAT_EQ (w.ecSparkFlach + (w.ecSparkTief - w.ecSparkFlach) * p.extrem, k.ecSparkle);

        EXPECT_TRUE (k.ensStimmen == 2 || k.ensStimmen == 3);
        EXPECT_TRUE (k.ensMs >= w.ensMsMin && k.ensMs <= w.ensMsMax);
        EXPECT_TRUE (k.ensHz == 0.5f || k.ensHz == 0.83f || k.ensHz == 0.33f);

        EXPECT_TRUE (k.wahVon == grund || k.wahVon == 2.0f * grund);
        EXPECT_LE (k.wahBis, w.wahFMax);
        EXPECT_TRUE (k.wahBis >= 6.0f * grund);
        // Without band-pass the whole Q range moves up by wahQTiefPlus; its width stays the same.
        const float qMin = w.wahQMin + (k.wahBandpass ? 0.0f : w.wahQTiefPlus);
        EXPECT_TRUE (k.wahQ >= qMin && k.wahQ <= qMin + (w.wahQMax - w.wahQMin));
        // Cycles per beat: 8 Hz at a beat of 500 ms gives 4. The division and multiplication can
        // round, hence the small tolerance.
        const float proSchlag = k.wahRate * schlag / 1000.0f;
        EXPECT_TRUE (std::fabs (proSchlag - 4.0f) < 1e-4f || std::fabs (proSchlag - 2.0f) < 1e-4f
                     || std::fabs (proSchlag - 1.0f) < 1e-4f);

        EXPECT_TRUE (k.pumpRasterS == schlag / 1000.0f || k.pumpRasterS == schlag / 2000.0f);
        EXPECT_TRUE (k.pumpTau >= w.pumpTauMin && k.pumpTau <= w.pumpTauMax);

        EXPECT_TRUE (k.kreuzLifter >= 18 && k.kreuzLifter <= 40);
        // With one place there is no other source in the layer to cross with. The partner comes
        // from the parents instead, marked by place -1 and no bit in herkunft.
        if (lauf.platzZahl <= 1)
        {
            EXPECT_TRUE (k.kreuzAusEltern);
            EXPECT_EQ (-1, k.kreuzPlatz);
            EXPECT_EQ (0u, k.herkunft);
        }
        else
        {
            EXPECT_FALSE (k.kreuzAusEltern);
            EXPECT_NE (k.quellePlatz, k.kreuzPlatz);
            EXPECT_TRUE (k.kreuzPlatz >= 0 && k.kreuzPlatz < lauf.platzZahl);
            // One bit per place: crossing with place 2 sets 1 << 2 = 4.
            EXPECT_EQ (1u << k.kreuzPlatz, k.herkunft);
            if (lauf.platzZahl == 2)
            {
                // Copy 0 sits on place 0, so with two places only place 1 is left.
                EXPECT_EQ (1, k.kreuzPlatz);
            }
        }
    }
}

TEST (NeueEffekte, TempoNullHeisstZwanzigSchlaege)
{
    auto w = alleSicher();
    for (int e = 0; e < anzahlEffekte; ++e)
        w.fx.chance[e] = 0.0f;
    w.fx.chance[pumpen] = 1.0f;
    for (std::uint32_t s = 0; s < 50; ++s)
    {
        auto p = planMit (1, 5);
        std::uint32_t z = s + 1u;
        verteileNeueEffekte (w, z, p, 0.0, 220.0f, 2);
        ASSERT_TRUE (p.kopien[0].fxAn[pumpen]);
        // 60 s / 20 beats = 3 s for a beat, or 1.5 s for half of one. A tempo of 0 must not reach
        // the division.
        EXPECT_TRUE (p.kopien[0].pumpRasterS == 3.0f || p.kopien[0].pumpRasterS == 1.5f);
    }
}
} // namespace

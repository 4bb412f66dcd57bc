// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/KopieQuellen.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// All copies get the same task. The default 0 makes each of them an anchor, which matters to the
// choice of fresh copies; a test that wants none passes another number.
EbenenPlan planMit (int n, int aufgabe = 0)
{
    EbenenPlan p;
    p.kopien.resize (static_cast<std::size_t> (n));
    for (auto& k : p.kopien)
        k.aufgabe = aufgabe;
    return p;
}

// A copy with quelle 0 reads a one-shot slot directly and counts as fresh; with quelle 1 it reads
// a copy of the parent layer.
int frischZahlIn (const EbenenPlan& p)
{
    return static_cast<int> (std::count_if (p.kopien.begin(), p.kopien.end(), [] (const KopieRezept& k) { return k.quelle == 0; }));
}

const std::vector<int> dreiIds { 0, 1, 2 };

TEST (KopieQuellen, HerkunftsBitUndOriginal)
{
    // The slot number is held within 0 to 31 before it becomes a bit, so -3 shares bit 0 and 40
    // shares bit 31. Shifting a 32-bit value by 32 or more would be undefined.
    EXPECT_EQ (1u, herkunftsBit (0));
    EXPECT_EQ (1u, herkunftsBit (-3));
    EXPECT_EQ (1u << 5, herkunftsBit (5));
    EXPECT_EQ (1u << 31, herkunftsBit (31));
    EXPECT_EQ (1u << 31, herkunftsBit (40));

    KopieRezept k;
    // Set to a parent reader on purpose, so that the checks below see nimmOriginal turn the copy
    // back into a fresh one: no parent, slot 0, and origins replaced by that slot's bit.
    k.quelle = 1;
    k.elternteil = 4;
    std::uint32_t z = 77;
    nimmOriginal (k, 1, z, -1);
    EXPECT_EQ (77u, z);
    EXPECT_EQ (0, k.quelle);
    EXPECT_EQ (-1, k.elternteil);
    EXPECT_EQ (0, k.quellePlatz);
    EXPECT_EQ (1u, k.herkunft);

    // A forced slot takes the place of the drawn one, held below the slot count, and the
    // generator advances as without it.
    for (const int zwang : { 1, 7 })
    {
        // Two equal states, one for the free and one for the forced call. They must end equal,
        // since the forced call still makes its draw and only ignores the result.
        std::uint32_t frei = 1234, gezwungen = 1234;
        KopieRezept a, b;
        nimmOriginal (a, 3, frei, -1);
        nimmOriginal (b, 3, gezwungen, zwang);
        EXPECT_EQ (frei, gezwungen);
        EXPECT_EQ (1u, zugzaehler::zuege (1234, frei));
        // With three slots a forced 7 is held at 2, the last valid slot, while 1 passes unchanged.
        EXPECT_EQ (std::min (zwang, 2), b.quellePlatz);
        EXPECT_EQ (herkunftsBit (b.quellePlatz), b.herkunft);
    }
}

// Without parents to read, each copy has to be fresh. This is reached in three ways: level 1, a
// level below it, or an empty list of parent ids on a deeper level.
TEST (KopieQuellen, OhneElternLesenAlleEinenPlatz)
{
    const struct
    {
        int ebene, platzZahl;
        std::vector<int> ids;
        std::uint32_t zuege;
    } faelle[] {
        { 1, 1, dreiIds, 0 },  // one slot: slot 0, no draw
        { 1, 3, dreiIds, 5 },  // one slot draw per copy
        { 7, 3, {}, 5 },       // no parent ids: as on level 1
        { 0, 2, dreiIds, 5 },  // level below 1 counts as 1
    };
    const MotorWerte w;
    for (const auto& f : faelle)
    {
        for (std::uint32_t saat = 1; saat < 60; ++saat)
        {
            auto p = planMit (5);
            std::uint32_t z = saat * 2654435761u;
            // Kept because verteileQuellen advances z; the number of draws is measured from here.
            const auto start = z;
            verteileQuellen (w, z, p, f.ebene, f.platzZahl, f.ids, 0, nullptr, -1);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (start, z)) << f.ebene << " " << f.platzZahl;
            for (const auto& k : p.kopien)
            {
                ASSERT_EQ (0, k.quelle);
                ASSERT_EQ (-1, k.elternteil);
                ASSERT_GE (k.quellePlatz, 0);
                ASSERT_LT (k.quellePlatz, f.platzZahl);
                // The origin bits of a fresh copy name exactly its own slot. Later layers inherit
                // them, so a mismatch here would travel down through the plan.
                ASSERT_EQ (herkunftsBit (k.quellePlatz), k.herkunft);
            }
        }
    }
}

TEST (KopieQuellen, EbeneEinsJedemOneShotSeinenPlatz)
{
    MotorWerte w;
    // Above 0.5 the copies take the slots in turn, starting at the slot of the first copy.
    w.ebene1JeOneShot = 1.0f;
    for (std::uint32_t saat = 1; saat < 40; ++saat)
    {
        auto p = planMit (5);
        std::uint32_t z = saat * 7919u;
        const auto start = z;
        verteileQuellen (w, z, p, 1, 3, dreiIds, 0, nullptr, -1);
        // Five draws, as many as with the switch off, although the slots follow from the first
        // one. The switch therefore leaves the later draws where they were.
        EXPECT_EQ (5u, zugzaehler::zuege (start, z));
        const int p0 = p.kopien[0].quellePlatz;
        for (int i = 0; i < 5; ++i)
        {
            // From a first slot of 2 the five copies read 2, 0, 1, 2, 0.
            EXPECT_EQ ((p0 + i) % 3, p.kopien[static_cast<std::size_t> (i)].quellePlatz);
            EXPECT_EQ (herkunftsBit ((p0 + i) % 3), p.kopien[static_cast<std::size_t> (i)].herkunft);
        }
    }
    // Exactly 0.5 is off.
    w.ebene1JeOneShot = 0.5f;
    // Two neighbours with the same slot cannot occur when three slots are taken in turn, so one
    // such pair proves that the slots were drawn independently. The loop stops at the first pair
    // found.
    bool gleicheNachbarn = false;
    for (std::uint32_t saat = 1; saat < 40 && ! gleicheNachbarn; ++saat)
    {
        auto p = planMit (5);
        std::uint32_t z = saat * 7919u;
        verteileQuellen (w, z, p, 1, 3, dreiIds, 0, nullptr, -1);
        for (int i = 1; i < 5; ++i)
            gleicheNachbarn = gleicheNachbarn || p.kopien[static_cast<std::size_t> (i)].quellePlatz == p.kopien[static_cast<std::size_t> (i - 1)].quellePlatz;
    }
    EXPECT_TRUE (gleicheNachbarn);
}

TEST (KopieQuellen, EineKopie)
{
    EbenenPlan eltern = planMit (3);
    // One bit per parent copy, so the origins a child ends up with reveal which parent it took
    // them from.
    eltern.kopien[0].herkunft = 0b001;
    eltern.kopien[1].herkunft = 0b010;
    eltern.kopien[2].herkunft = 0b100;

    // Fresh-source count 1: always a slot, 1 + slot draw.
    MotorWerte w;
    w.soloOriginalP = 0.0f;
    for (std::uint32_t saat = 1; saat < 50; ++saat)
    {
        auto p = planMit (1);
        std::uint32_t z = saat * 40503u;
        const auto start = z;
        // The chance is 0, so only the fresh count of 1 can make this copy fresh. The draw for the
        // chance is still spent, which gives 2 together with the slot.
        verteileQuellen (w, z, p, 4, 3, dreiIds, 1, &eltern, -1);
        ASSERT_EQ (0, p.kopien[0].quelle);
        ASSERT_EQ (2u, zugzaehler::zuege (start, z));
    }

    // Never fresh: it reads a parent copy and takes over its origins; an id the parent's plan
    // does not know leaves the origins as they were.
    const std::vector<int> ids { 2, 9 };
    bool sahZwei = false, sahNeun = false;
    for (std::uint32_t saat = 1; saat < 50; ++saat)
    {
        auto p = planMit (1);
        // A bit that no parent carries. If it is still there afterwards, the origins were left
        // alone, as expected for id 9.
        p.kopien[0].herkunft = 0b1000;
        std::uint32_t z = saat * 40503u;
        const auto start = z;
        verteileQuellen (w, z, p, 2, 3, ids, 0, &eltern, -1);
        const auto& k = p.kopien[0];
        ASSERT_EQ (1, k.quelle);
        // One draw for the chance and one to pick among the two ids.
        ASSERT_EQ (2u, zugzaehler::zuege (start, z));
        if (k.elternteil == 2)
        {
            sahZwei = true;
            EXPECT_EQ (0b100u, k.herkunft);
        }
        else
        {
            ASSERT_EQ (9, k.elternteil);
            sahNeun = true;
            EXPECT_EQ (0b1000u, k.herkunft);
        }
    }
    // Makes sure that both branches above were really taken by some start value.
    EXPECT_TRUE (sahZwei && sahNeun);

    // Always fresh by chance: one draw for the chance, none for the slot with one slot.
    w.soloOriginalP = 1.0f;
    auto p = planMit (1);
    std::uint32_t z = 5;
    verteileQuellen (w, z, p, 3, 1, dreiIds, 0, &eltern, -1);
    EXPECT_EQ (0, p.kopien[0].quelle);
    EXPECT_EQ (1u, zugzaehler::zuege (5, z));
}

TEST (KopieQuellen, AnteilFrischerKopien)
{
    // Cases whose count x = n * share is a whole number 0 or 1, so the layer has exactly that
    // many fresh copies whatever the draws.
    const struct
    {
        const char* name;
        // Changes just the settings a case is about; the rest stay at the factory values.
        std::function<void (MotorWerte&)> stelle;
        // frisch is the requested number of fresh sources, erwartet the resulting number of fresh
        // copies. In the STRANGE case two copies at share 0.25 make 0.5, and doubling lifts that
        // to 1. A preference of 0 removes the fresh copy only while vorliebeAn is on: at 0.4 it is
        // off and 2 * 0.5 = 1 stays.
        int ebene, n, frisch, erwartet;
    } faelle[] {
        { "Werkswerte Ebene 2", [] (MotorWerte&) {}, 2, 5, 0, 1 },
        { "ohne Anteil", [] (MotorWerte& w) { w.origAnteilFlach = 0.0f; }, 2, 4, 0, 0 },
        { "Frischzahl", [] (MotorWerte& w) { w.origAnteilFlach = 0.0f; }, 2, 2, 1, 1 },
        { "STRANGE verdoppelt", [] (MotorWerte& w) { w.origAnteilFlach = 0.25f; w.strange = 100.0f; w.strangeHubFrisch = 1.0f; }, 2, 2, 0, 1 },
        { "Vorliebe an", [] (MotorWerte& w) { w.origAnteilFlach = 0.25f; w.vorliebeAn = 1.0f; w.vorliebeOriginal = 2.0f; }, 2, 2, 0, 1 },
        { "Vorliebe aus", [] (MotorWerte& w) { w.origAnteilFlach = 0.5f; w.vorliebeAn = 0.4f; w.vorliebeOriginal = 0.0f; }, 2, 2, 0, 1 },
        { "Vorliebe null", [] (MotorWerte& w) { w.origAnteilFlach = 0.5f; w.vorliebeAn = 1.0f; w.vorliebeOriginal = 0.0f; }, 2, 2, 0, 0 },
        { "tief ab origBis", [] (MotorWerte& w) { w.origAnteilFlach = 0.0f; w.origAnteilTief = 0.5f; w.origBis = 10.0f; }, 10, 2, 0, 1 },
        { "tief jenseits", [] (MotorWerte& w) { w.origAnteilFlach = 0.0f; w.origAnteilTief = 0.5f; w.origBis = 10.0f; }, 90, 2, 0, 1 },
        { "Mitte der Tiefe", [] (MotorWerte& w) { w.origAnteilFlach = 1.0f; w.origAnteilTief = 0.0f; w.origBis = 8.0f; }, 4, 2, 0, 1 },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        f.stelle (w);
        for (std::uint32_t saat = 1; saat < 40; ++saat)
        {
            auto p = planMit (f.n);
            std::uint32_t z = saat * 2246822519u;
            verteileQuellen (w, z, p, f.ebene, 3, dreiIds, f.frisch, nullptr, -1);
            ASSERT_EQ (f.erwartet, frischZahlIn (p)) << f.name;
        }
    }
}

TEST (KopieQuellen, MehrereKopienZuegeUndWahl)
{
    // Factory level 2 with five copies: one fresh copy; the anchor chance decides whether the
    // first pick costs one draw or two.
    const struct
    {
        float ankerOriginalP;
        int aufgabe, platzZahl;
        // The sums read in this order: one draw made up front, then the choice of the fresh copy,
        // a slot draw if there are two slots, and three draws to shuffle the four remaining
        // readers. An anchor that loses its chance of 0 costs the chance draw plus an ordinary
        // pick.
        std::uint32_t zuege;
    } faelle[] {
        { 1.0f, 0, 1, 1 + 1 + 3 },
        { 1.0f, 0, 2, 1 + 1 + 1 + 3 },
        { 0.0f, 0, 1, 1 + 2 + 3 },
        { 0.0f, 4, 1, 1 + 1 + 3 }, // no anchor: one pick draw
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.ankerOriginalP = f.ankerOriginalP;
        for (std::uint32_t saat = 1; saat < 30; ++saat)
        {
            auto p = planMit (5, f.aufgabe);
            std::uint32_t z = saat * 97u;
            const auto start = z;
            verteileQuellen (w, z, p, 2, f.platzZahl, dreiIds, 0, nullptr, -1);
            ASSERT_EQ (f.zuege, zugzaehler::zuege (start, z)) << f.ankerOriginalP << " " << f.aufgabe;
            ASSERT_EQ (1, frischZahlIn (p));
            if (f.ankerOriginalP == 1.0f)
            {
                // All five copies are anchors here, and the first one is taken.
                ASSERT_EQ (0, p.kopien[0].quelle); // the anchor takes the fresh place
            }
        }
    }

    // Without fresh copies three parent readers shuffle with two draws.
    MotorWerte w;
    w.origAnteilFlach = 0.0f;
    w.origAnteilTief = 0.0f;
    auto p = planMit (3);
    std::uint32_t z = 11;
    verteileQuellen (w, z, p, 3, 3, dreiIds, 0, nullptr, -1);
    // The draw up front is spent even with a share of 0: 1 + 2 shuffle draws.
    EXPECT_EQ (3u, zugzaehler::zuege (11, z));
    EXPECT_EQ (0, frischZahlIn (p));
}

TEST (KopieQuellen, ImmerEinerLiestDieEltern)
{
    // A large fresh-source count asks for more than the layer may give: at most n - 1 fresh
    // copies; a repeated pick ends the choosing early. The draw count follows what happened.
    MotorWerte w;
    w.ankerOriginalP = 1.0f;
    bool frueherSchluss = false;
    for (std::uint32_t saat = 1; saat < 300; ++saat)
    {
        auto p = planMit (5);
        std::uint32_t z = saat * 16777619u;
        const auto start = z;
        // Ten fresh sources are requested for five copies. With a single slot no slot draws occur,
        // which keeps the sum below exact.
        verteileQuellen (w, z, p, 5, 1, dreiIds, 10, nullptr, -1);
        const int f = frischZahlIn (p);
        ASSERT_GE (f, 1);
        ASSERT_LE (f, 4);
        // Fewer than four fresh copies can only mean that a pick hit a copy already chosen,
        // because the request itself is large enough.
        const bool abgebrochen = f < 4;
        frueherSchluss = frueherSchluss || abgebrochen;
        const int leser = 5 - f;
        // In order: the draw up front, the anchor chance, the further picks that succeeded, the
        // repeated pick that ended the choosing, and the shuffle. For f = 4 that is 1 + 1 + 3 + 0
        // + 0 = 5, for f = 2 it is 1 + 1 + 1 + 1 + 2 = 6.
        const auto erwartet = static_cast<std::uint32_t> (1 + 1 + (f - 1) + (abgebrochen ? 1 : 0) + (leser - 1));
        ASSERT_EQ (erwartet, zugzaehler::zuege (start, z));
    }
    // Without this check the loop could pass although the early end never occurred.
    EXPECT_TRUE (frueherSchluss);
}

TEST (KopieQuellen, ElternIdsWiederholenSich)
{
    // Two parents for five readers: the ids have to be used again from the start, and each reader
    // takes over the origins of the parent it ends up with after the shuffle.
    EbenenPlan eltern = planMit (2);
    eltern.kopien[0].herkunft = 0b01;
    eltern.kopien[1].herkunft = 0b10;
    MotorWerte w;
    w.origAnteilFlach = 0.0f;
    w.origAnteilTief = 0.0f;
    const std::vector<int> ids { 0, 1 };
    std::vector<int> ersteIds;
    for (std::uint32_t saat = 1; saat < 40; ++saat)
    {
        auto p = planMit (5);
        std::uint32_t z = saat * 31337u;
        verteileQuellen (w, z, p, 3, 2, ids, 0, &eltern, -1);
        int nullen = 0;
        for (const auto& k : p.kopien)
        {
            ASSERT_EQ (1, k.quelle);
            ASSERT_TRUE (k.elternteil == 0 || k.elternteil == 1);
            ASSERT_EQ (eltern.kopien[static_cast<std::size_t> (k.elternteil)].herkunft, k.herkunft);
            nullen += k.elternteil == 0 ? 1 : 0;
        }
        ASSERT_EQ (3, nullen); // 0, 1, 0, 1, 0 before the shuffle
        ersteIds.push_back (p.kopien[0].elternteil);
    }
    // Unshuffled, the first copy would read id 0 in all runs and the count would equal the number
    // of runs.
    EXPECT_NE (std::count (ersteIds.begin(), ersteIds.end(), 0), static_cast<long> (ersteIds.size())); // shuffled
}

TEST (KopieQuellen, ZwangsPlatzAendertKeinenZug)
{
    MotorWerte w;
    // A high share gives the layers fresh copies often, so the forced slot has something to act
    // on.
    w.origAnteilFlach = 0.9f;
    for (const int ebene : { 1, 2, 6 })
        for (const int n : { 1, 2, 5 })
            for (std::uint32_t saat = 1; saat < 20; ++saat)
            {
                auto frei = planMit (n), gezwungen = planMit (n);
                std::uint32_t a = saat * 69069u, b = a;
                verteileQuellen (w, a, frei, ebene, 4, dreiIds, n > 1 ? 1 : 0, nullptr, -1);
                verteileQuellen (w, b, gezwungen, ebene, 4, dreiIds, n > 1 ? 1 : 0, nullptr, 2);
                // Equal end states mean that forcing a slot leaves whatever is drawn afterwards
                // unchanged; which copies are fresh and which parent the others read must agree as
                // well.
                ASSERT_EQ (a, b);
                for (std::size_t i = 0; i < frei.kopien.size(); ++i)
                {
                    ASSERT_EQ (frei.kopien[i].quelle, gezwungen.kopien[i].quelle);
                    ASSERT_EQ (frei.kopien[i].elternteil, gezwungen.kopien[i].elternteil);
                    if (gezwungen.kopien[i].quelle == 0)
                    {
                        // Slot 2 lies below the slot count of 4, so it is taken over as it is.
                        // Parent readers are left out, as the forced slot concerns fresh copies
                        // only.
                        ASSERT_EQ (2, gezwungen.kopien[i].quellePlatz);
                    }
                }
            }
}

TEST (KopieQuellen, FehlendeOneShotsBekommenPlaetze)
{
    // Three slots; the parent copies carry slots 0, 0 and 1, so slot 2 is missing. The pass
    // moves a copy whose origins others carry too, never the sole carrier of slot 1, and it
    // draws nothing.
    EbenenPlan eltern = planMit (3);
    eltern.kopien[0].herkunft = 0b001;
    eltern.kopien[1].herkunft = 0b001;
    eltern.kopien[2].herkunft = 0b010;

    const struct
    {
        // vonVorn above 0.5 searches from the first copy on, otherwise from the last one back.
        // rest feeds the quota that limits how many copies may be moved.
        float vonVorn, rest;
        int ebene;
        int bewegt;
    } faelle[] {
        { 0.0f, 1.0f, 2, 1 },
        { 1.0f, 1.0f, 2, 1 },
        { 0.0f, 0.0f, 2, 1 },  // quota lround(0.8) = 1
        { 0.0f, 0.0f, 6, 0 },  // quota 0 at herkunftSchutzBis
        { 0.0f, 0.0f, 40, 0 },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.origAnteilFlach = 0.0f;
        w.frischeVonVorn = f.vonVorn;
        w.herkunftSchutzRest = f.rest;
        for (std::uint32_t saat = 1; saat < 30; ++saat)
        {
            // Both plans are made from the same state, once without and once with the pass, so any
            // difference between them comes from the pass.
            auto ohne = planMit (3), mit = planMit (3);
            std::uint32_t a = saat * 1103515245u, b = a;
            verteileQuellen (w, a, ohne, f.ebene, 3, dreiIds, 0, &eltern, -1);
            w.frischeFuerFehlende = 1.0f;
            verteileQuellen (w, b, mit, f.ebene, 3, dreiIds, 0, &eltern, -1);
            // Has to be switched off again, because w is reused for the next start value and the
            // plan called ohne must be made without the pass.
            w.frischeFuerFehlende = 0.0f;
            ASSERT_EQ (a, b);

            std::vector<int> geaendert;
            for (int i = 0; i < 3; ++i)
                if (! (ohne.kopien[static_cast<std::size_t> (i)] == mit.kopien[static_cast<std::size_t> (i)]))
                    geaendert.push_back (i);
            ASSERT_EQ (static_cast<std::size_t> (f.bewegt), geaendert.size());
            if (f.bewegt == 0)
                continue;

            // Valid because cases that move nothing have left the loop just before.
            const int i = geaendert[0];
            const auto& k = mit.kopien[static_cast<std::size_t> (i)];
            EXPECT_EQ (0, k.quelle);
            EXPECT_EQ (-1, k.elternteil);
            EXPECT_EQ (2, k.quellePlatz);
            EXPECT_EQ (0b100u, k.herkunft);
            // The moved copy carried slot 0 beforehand, which a second copy still carries, so no
            // origin is lost. Moving the only carrier of slot 1 would just exchange one gap for
            // another.
            EXPECT_EQ (0b001u, ohne.kopien[static_cast<std::size_t> (i)].herkunft);
            // It is the first such copy seen from the chosen end.
            for (int j = 0; j < 3; ++j)
            {
                // Copies nearer to the chosen end must be the one that may not be moved. With
                // origins 001, 001, 010 and a search from the back, copy 2 is passed over and copy
                // 1 moves; from the front it is copy 0.
                const bool davor = f.vonVorn > 0.5f ? j < i : j > i;
                if (davor)
                {
                    EXPECT_EQ (0b010u, ohne.kopien[static_cast<std::size_t> (j)].herkunft);
                }
            }
        }
    }
}
} // namespace

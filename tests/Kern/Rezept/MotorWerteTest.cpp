// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/MotorWerte.h"

namespace
{
using kvo::rek::MotorWerte;

// FNV-1a over the raw bytes: xor first, then multiply, with wrapping unsigned arithmetic. As it
// reads memory and not values, the result also depends on byte order and layout.
std::uint32_t fnv1a (const void* daten, std::size_t n)
{
    std::uint32_t h = 0x811c9dc5u;
    const auto* p = static_cast<const unsigned char*> (daten);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// One expectation of the factory table. Integer members are read as float so that a single
// comparison fits every entry.
struct Feld
{
    std::string name;
    // A reader function instead of a member pointer, because many entries sit inside nested blocks
    // and arrays.
    std::function<float (const MotorWerte&)> lesen;
    float erwartet;
};

// Values read off the recipe's written-down factory values, spread over groups, blocks and the
// members without a descriptor.
const std::vector<Feld>& werksFelder()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::vector<Feld> felder {
        { "kopien", [] (const MotorWerte& w) { return w.kopien; }, 5.0f },
        { "modus", [] (const MotorWerte& w) { return static_cast<float> (w.modus); }, -1.0f },
        { "strange", [] (const MotorWerte& w) { return w.strange; }, 50.0f },
        { "autoAn", [] (const MotorWerte& w) { return w.autoAn; }, 0.0f },
        { "autoEinP", [] (const MotorWerte& w) { return w.autoEinP; }, 0.45f },
        { "autoStufenMin", [] (const MotorWerte& w) { return static_cast<float> (w.autoStufenMin); }, 3.0f },
        { "autoStufenMax", [] (const MotorWerte& w) { return static_cast<float> (w.autoStufenMax); }, 12.0f },
        { "autoWellenMax", [] (const MotorWerte& w) { return w.autoWellenMax; }, 4.0f },
        { "anteilOriginalTief", [] (const MotorWerte& w) { return w.anteilOriginalTief; }, -0.08f },
        { "waehlerRauschen", [] (const MotorWerte& w) { return w.waehlerRauschen; }, 0.0006f },
        { "zielLufs", [] (const MotorWerte& w) { return w.zielLufs; }, -16.0f },
        { "kopieFilterNurAufgabe", [] (const MotorWerte& w) { return w.kopieFilterNurAufgabe; }, -1.0f },
        { "hochpassQ", [] (const MotorWerte& w) { return w.hochpassQ; }, 0.707f },
        { "pedStreck", [] (const MotorWerte& w) { return w.pedStreck; }, 2.33f },
        { "slotWuerfelHalte", [] (const MotorWerte& w) { return w.slotWuerfelHalte; }, 8.0f },
        { "md.glitch.hack", [] (const MotorWerte& w) { return w.md[2].hack; }, 1.35f },
        { "md.movement.pedalP", [] (const MotorWerte& w) { return w.md[0].pedalP; }, 0.25f },
        { "md.earcandy.fx.earcandy", [] (const MotorWerte& w) { return w.md[3].fx[0]; }, 0.2f },
        { "mr.body.original", [] (const MotorWerte& w) { return w.mr[3].original; }, 2.9f },
        { "mr.ambient.gen.dunkel", [] (const MotorWerte& w) { return w.mr[1].gen[1]; }, 2.5f },
        { "mr.random.gen.tief", [] (const MotorWerte& w) { return w.mr[5].gen[2]; }, 1.6f },
        { "mx.0.rolle", [] (const MotorWerte& w) { return w.mx[0].rolle; }, -1.0f },
        { "mx.10.quelle", [] (const MotorWerte& w) { return w.mx[10].quelle; }, 4.0f },
        { "mx.15.tiefe", [] (const MotorWerte& w) { return w.mx[15].tiefe; }, 0.45f },
        { "bf.klassisch.gewicht", [] (const MotorWerte& w) { return w.bf[7].gewicht; }, 1.05f },
        { "bf.ohneGran.gran", [] (const MotorWerte& w) { return w.bf[6].gran; }, 0.0f },
        { "gb.schnipsel.gewicht", [] (const MotorWerte& w) { return w.gb[3].gewicht; }, 0.8f },
        { "nachholen.gran_delay", [] (const MotorWerte& w) { return w.nachholen[5]; }, 1.0f },
        { "gen.tief.gewicht", [] (const MotorWerte& w) { return w.gen[2].gewicht; }, 1.3f },
        { "fx.kreuzen.abEbene", [] (const MotorWerte& w) { return w.fx.abEbene[4]; }, 20.0f },
        { "fx.pumpen.chance", [] (const MotorWerte& w) { return w.fx.chance[3]; }, 0.3f },
        { "auf.knackig.pegel", [] (const MotorWerte& w) { return w.auf[6].pegel; }, -6.5f },
        { "auf.anker.tpMax", [] (const MotorWerte& w) { return w.auf[0].tpMax; }, 15000.0f },
        { "gran.freeze.posMin", [] (const MotorWerte& w) { return w.gran[2].posMin; }, 0.05f },
        { "gran.wolke.unison", [] (const MotorWerte& w) { return w.gran[1].unison; }, 3.0f },
        { "ungelesen3", [] (const MotorWerte& w) { return w.ungelesen3; }, 0.6f },
        { "ungelesen4", [] (const MotorWerte& w) { return w.ungelesen4; }, 2.0f },
    };
    return felder;
}

TEST (MotorWerte, FrischHaeltDieWerkswerte)
{
    const MotorWerte w;
    // Exact comparison is intended: these values are stored and not calculated, so a tolerance
    // would only hide a changed digit.
    for (const auto& f : werksFelder())
        EXPECT_EQ (f.lesen (w), f.erwartet) << f.name;
    for (const float erlaubt : w.formErlaubt)
        EXPECT_EQ (erlaubt, 1.0f);
}

TEST (MotorWerte, RandomZeileUndZeilenloseModusRezeptWerte)
{
    const MotorWerte w;
    // The RANDOM row must not colour anything: its factors stand at 1, which leaves a product
    // unchanged, and its three other values at 0.
    const auto& r = w.md[5];
    for (const float v : r.fx)
        EXPECT_EQ (v, 1.0f);
    for (const float v : r.bf)
        EXPECT_EQ (v, 1.0f);
    for (const float v : { r.gran, r.genTempo, r.delay, r.mischen, r.hack, r.tragen })
        EXPECT_EQ (v, 1.0f);
    for (const float v : { r.hackZuerst, r.vintage, r.pedalP })
        EXPECT_EQ (v, 0.0f);

    // Items without a descriptor row stand at 1: HELL, SOLO and Huellkurve in every row, the whole
    // GLITCH row and the RANDOM row apart from its seven gene factors.
    for (int m = 0; m < kvo::rek::anzahlRezeptModi; ++m)
        for (const int item : { 0, 8, 20 })
            EXPECT_EQ (w.mr[m].wert (item), 1.0f) << m << "/" << item;
    for (int item = 0; item < kvo::rek::modusRezeptPosten; ++item)
    {
        EXPECT_EQ (w.mr[2].wert (item), 1.0f) << item;
        // Items 1 to 7 are the gene factors, which do have their own values in this row. Item 0 is
        // already covered by the loop above, so the check starts at 8.
        if (item >= 8)
        {
            EXPECT_EQ (w.mr[5].wert (item), 1.0f) << item;
        }
    }
}

TEST (MotorWerte, ModusRezeptPostenNachNummer)
{
    // The item number runs through the blocks one after another: gen from 0, bf from 8 and fb from
    // 16, so item 12 is bf[4] and item 21 is fb[5]. Items 22 to 25 are single values. Just
    // outside, at -1 and 26, the neutral factor 1 comes back and nothing is read past the row.
    const MotorWerte w;
    const auto& z = w.mr[3]; // BODY
    EXPECT_EQ (z.wert (1), z.gen[1]);
    EXPECT_EQ (z.wert (12), z.bf[4]);
    EXPECT_EQ (z.wert (21), z.fb[5]);
    EXPECT_EQ (z.wert (22), 1.75f);
    EXPECT_EQ (z.wert (23), 2.9f);
    EXPECT_EQ (z.wert (24), 0.9f);
    EXPECT_EQ (z.wert (25), 0.9f);
    EXPECT_EQ (z.wert (-1), 1.0f);
    EXPECT_EQ (z.wert (26), 1.0f);
}

// Where members stand in the record, as 32-bit words from its start: the member order is fixed,
// and when the check value below breaks, this shows where.
TEST (MotorWerte, GliederStehenAnIhrenWorten)
{
    const MotorWerte w;
    // Takes the distance in bytes from the start of the record and divides it by 4, the size of
    // each float or int member.
    const auto wort = [&w] (const void* p)
    { return (static_cast<const char*> (p) - reinterpret_cast<const char*> (&w)) / 4; };
    // The entries stand in ascending order, so the first one that fails narrows down the place of
    // a change. A float inserted between formWuerfeln and mx would leave 82 correct and move mx
    // from 97 to 98, along with everything after it.
    const struct
    {
        const char* name;
        const void* glied;
        long erwartet;
    } lagen[] {
        { "kopien", &w.kopien, 0 },
        { "granVielfaltAn", &w.granVielfaltAn, 13 },
        { "formWuerfeln", &w.formWuerfeln, 82 },
        { "mx", &w.mx, 97 },
        { "ungelesen1", &w.ungelesen1, 313 },
        { "bf", &w.bf, 316 },
        { "modus", &w.modus, 348 },
        { "strange", &w.strange, 349 },
        { "md", &w.md, 357 },
        { "mr", &w.mr, 489 },
        { "deckeOffenAn", &w.deckeOffenAn, 658 },
        { "autoAn", &w.autoAn, 668 },
        { "autoStufenMax", &w.autoStufenMax, 674 },
        { "gb", &w.gb, 764 },
        { "lautZiel", &w.lautZiel, 795 },
        { "nachholen", &w.nachholen, 864 },
        { "ungelesen4", &w.ungelesen4, 919 },
        { "gen", &w.gen, 922 },
        { "fx.abEbene", &w.fx.abEbene, 973 },
        { "fx.chance", &w.fx.chance, 978 },
        { "auf", &w.auf, 1046 },
        { "gran", &w.gran, 1110 },
        { "formErlaubt", &w.formErlaubt, 1180 },
        { "slotWuerfelHalte", &w.slotWuerfelHalte, 1190 },
    };
    for (const auto& l : lagen)
        EXPECT_EQ (wort (l.glied), l.erwartet) << l.name;
}

// The factory recipe word by word: any change of a value, of the member order or of a block
// layout changes this check value.
TEST (MotorWerte, AbbildDerWerkseinstellungIstFest)
{
    const MotorWerte w;
    // Hashing the whole object only gives a repeatable value as long as the record has no padding,
    // whose bytes would be unspecified. A new member of another size could break that. The
    // byte-wise comparisons in the tests below rest on the same condition.
    EXPECT_EQ (fnv1a (&w, sizeof w), 0x89cf7a29u);
}

TEST (MotorWerte, WerkseinstellungLaesstAuftragswerteStehen)
{
    // Every value set here differs from its factory value, so it is visible afterwards whether the
    // reset kept or replaced it.
    MotorWerte w;
    w.modus = 3;
    w.strange = 80.0f;
    w.autoAn = 1.0f;
    w.autoStufenMax = 20;
    w.kopien = 2.0f;
    // Blocks whose values come from no descriptor row need checking of their own, since a reset
    // that only walks the descriptors would miss them.
    w.md[5].gran = 7.0f;     // factory block without descriptor rows
    w.mr[2].delay = 5.0f;    // idem
    w.gran[4].unison = 9.0f;
    w.werkseinstellung();

    // These four belong to the job and not to the factory recipe, so they survive the reset; the
    // members after them return to their factory values.
    EXPECT_EQ (w.modus, 3);
    EXPECT_EQ (w.strange, 80.0f);
    EXPECT_EQ (w.autoAn, 1.0f);
    EXPECT_EQ (w.autoStufenMax, 20);
    EXPECT_EQ (w.kopien, 5.0f);
    EXPECT_EQ (w.md[5].gran, 1.0f);
    EXPECT_EQ (w.mr[2].delay, 1.0f);
    EXPECT_EQ (w.gran[4].unison, 2.0f);

    // Putting the four kept members back by hand must give exactly a fresh record. The byte
    // comparison then covers all the members that are not checked singly.
    w.modus = -1;
    w.strange = 50.0f;
    w.autoAn = 0.0f;
    w.autoStufenMax = 12;
    const MotorWerte frisch;
    EXPECT_EQ (std::memcmp (&w, &frisch, sizeof w), 0);
}

TEST (MotorWerte, KopieIstWortgleichUndNichtsKlemmt)
{
    auto w = std::make_unique<MotorWerte>();
    // The recipe stores what it is given, even out of range. Code that reads it has to limit the
    // values itself and cannot rely on the record for that.
    w->kopien = 9.0f; // outside its range 1..6: stays, readers clamp
    w->modus = 4;
    // The shared copy is const and separate from the original, so later changes to w do not reach
    // it.
    const auto geteilt = std::make_shared<const MotorWerte> (*w);
    EXPECT_EQ (std::memcmp (geteilt.get(), w.get(), sizeof (MotorWerte)), 0);
    EXPECT_EQ (geteilt->kopien, 9.0f);
    EXPECT_EQ (geteilt->modus, 4);
}

// The part to apply and the four values expected from it: ensemble, filter and kreuzen stand for
// fx.chance[1], [2] and [4], breit for the weight of gen[6].
struct AnnaeherungsFall
{
    float teil;
    float ensemble, filter, kreuzen, breit;
};

TEST (MotorWerte, AnnaehernZiehtVierWerteZurueck)
{
    // The part is held at 1 and scales the full values 0.30, 0.35, 0.35 and 0.90, so 0.5 gives
    // 0.15 and 3 gives the same as 1. A part as small as 0.001 must leave exactly 0 and not
    // 0.0003, just like zero and negative parts.
    const AnnaeherungsFall faelle[] {
        { 0.5f, 0.15f, 0.175f, 0.175f, 0.45f },
        { 1.0f, 0.30f, 0.35f, 0.35f, 0.90f },
        { 3.0f, 0.30f, 0.35f, 0.35f, 0.90f },
        { 0.001f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { -0.5f, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& f : faelle)
    {
        MotorWerte w;
        w.zutatenHalbTeil = f.teil;
        // Copied after the part is set and before the call, so the two records may differ only in
        // the four values.
        MotorWerte erwartet = w;
        erwartet.fx.chance[1] = f.ensemble;
        erwartet.fx.chance[2] = f.filter;
        erwartet.fx.chance[4] = f.kreuzen;
        erwartet.gen[6].gewicht = f.breit;
        w.annaehern();
        EXPECT_FLOAT_EQ (w.fx.chance[1], f.ensemble) << f.teil;
        EXPECT_FLOAT_EQ (w.fx.chance[2], f.filter) << f.teil;
        EXPECT_FLOAT_EQ (w.fx.chance[4], f.kreuzen) << f.teil;
        EXPECT_FLOAT_EQ (w.gen[6].gewicht, f.breit) << f.teil;
        // nothing else moves
        w.fx.chance[1] = f.ensemble;
        w.fx.chance[2] = f.filter;
        w.fx.chance[4] = f.kreuzen;
        w.gen[6].gewicht = f.breit;
        EXPECT_EQ (std::memcmp (&w, &erwartet, sizeof w), 0) << f.teil;
    }
}

TEST (MotorWerte, OffeneDeckeSetztDasBuendelEinmal)
{
    MotorWerte w;
    // If the bundle moved the values before setting the part to 1, ensemble would come out as
    // 0.075 instead of 0.30.
    w.zutatenHalbTeil = 0.25f; // overwritten by the bundle before it moves the four values
    // The return value tells whether this call opened the ceiling: true the first time, false when
    // it was open already.
    ASSERT_TRUE (w.deckeOeffnen());
    EXPECT_EQ (w.lautMaxDb, 24.0f);
    EXPECT_EQ (w.balanceTolDb, 3.0f);
    EXPECT_EQ (w.rettungAn, 0.0f);
    EXPECT_EQ (w.kopieFilterAn, 0.0f);
    EXPECT_EQ (w.fx.abEbene[2], 3.0f);
    EXPECT_EQ (w.fx.abEbene[4], 5.0f);
    EXPECT_EQ (w.zutatenHalbTeil, 1.0f);
    EXPECT_EQ (w.zutatenHalbAn, 1.0f);
    EXPECT_FLOAT_EQ (w.fx.chance[1], 0.30f);
    EXPECT_FLOAT_EQ (w.fx.chance[2], 0.35f);
    EXPECT_FLOAT_EQ (w.fx.chance[4], 0.35f);
    EXPECT_FLOAT_EQ (w.gen[6].gewicht, 0.90f);
    EXPECT_EQ (w.deckeOffenAn, 1.0f);
    EXPECT_EQ (w.fx.abEbene[0], 3.0f); // EAR CANDY untouched

    // Already open: a second application changes nothing.
    w.lautMaxDb = 18.0f;
    const MotorWerte vorher = w;
    EXPECT_FALSE (w.deckeOeffnen());
    EXPECT_EQ (std::memcmp (&w, &vorher, sizeof w), 0);
}
} // namespace

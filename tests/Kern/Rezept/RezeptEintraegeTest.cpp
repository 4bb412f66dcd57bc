// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/RezeptEintraege.h"

namespace
{
using namespace kvo::rek;

// Checks the table that rezeptEintraege builds over a MotorWerte, where an entry carries a key,
// group, label, range, factory value and a pointer to the float it controls. Most tests start from
// a Tabelle, which owns both the recipe and the entries pointing into it, so an entry's address
// can be turned into a word offset and compared with the struct's layout. From there they pin
// coverage, order, grouping, ranges and single rows. The two tests that read or write through the
// pointers build their own recipe. A copied Tabelle would hold entries pointing into the source's
// werte, so tests construct it in place.
struct Tabelle
{
    // Must live as long as eintraege, whose wert pointers refer into this very object.
    MotorWerte werte;
    std::vector<RezeptEintrag> eintraege;

    Tabelle() { rezeptEintraege (werte, eintraege); }

    // Compares the key text from the front and returns the first match, or nullptr so that tests
    // can also assert that a key is absent. The result points into eintraege and holds only while
    // that vector is unchanged.
    const RezeptEintrag* finde (const char* schluessel) const
    {
        for (const auto& e : eintraege)
            if (e.schluessel == schluessel)
                return &e;
        return nullptr;
    }

    std::size_t wortVon (const RezeptEintrag& e) const
    {
        // Byte distance from the start of werte, counted in 4-byte words: offset 12 gives word 3.
        // The entry must belong to this table. The division drops a remainder and the unsigned
        // cast would turn a negative distance into a huge index, which is why bounds and alignment
        // have a test of their own.
        return static_cast<std::size_t> (reinterpret_cast<const char*> (e.wert) - reinterpret_cast<const char*> (&werte)) / 4;
    }
};

TEST (RezeptEintraege, UmfangAnfangUndEnde)
{
    const Tabelle t;
    // A wrong count ends the test here, before front() and back() are called on a table that might
    // be empty.
    ASSERT_EQ (t.eintraege.size(), static_cast<std::size_t> (anzahlRezeptEintraege));
    EXPECT_EQ (t.eintraege.front().schluessel, "kopien");
    EXPECT_STREQ (t.eintraege.front().gruppe, "Rezept");
    EXPECT_EQ (t.eintraege.back().schluessel, "slotWuerfelHalte");
    EXPECT_STREQ (t.eintraege.back().gruppe, "Spielen");
}

TEST (RezeptEintraege, SchluesselEindeutigUndJedesGliedEinmal)
{
    const Tabelle t;
    std::set<std::string> schluessel;
    std::set<std::size_t> worte;
    for (const auto& e : t.eintraege)
    {
        // insert reports false in second when the key is already in the set, so the failure names
        // the repeated key.
        EXPECT_TRUE (schluessel.insert (e.schluessel.toStdString()).second) << e.schluessel;
        const auto* anfang = reinterpret_cast<const char*> (&t.werte);
        const auto* zeiger = reinterpret_cast<const char*> (e.wert);
        // The whole float has to lie inside the struct, not just its first byte. This is an ASSERT
        // because wortVon below gives no meaningful index for an address outside werte.
        ASSERT_TRUE (zeiger >= anfang && zeiger + sizeof (float) <= anfang + sizeof (MotorWerte)) << e.schluessel;
        ASSERT_EQ ((zeiger - anfang) % 4, 0) << e.schluessel;
        // Two entries with different keys that drive the same word are caught here.
        EXPECT_TRUE (worte.insert (t.wortVon (e)).second) << e.schluessel;
    }
}

// The words without an entry are exactly the ones that carry built-in values.
TEST (RezeptEintraege, UnbeschriebeneGliederSindDieEingebauten)
{
    const Tabelle t;
    std::set<std::size_t> beschrieben;
    for (const auto& e : t.eintraege)
        beschrieben.insert (t.wortVon (e));

    const auto& w = t.werte;
    // Same arithmetic as wortVon, but taking a void pointer so that members of different types and
    // whole rows can be passed.
    const auto wort = [&w] (const void* p)
    { return static_cast<std::size_t> (static_cast<const char*> (p) - reinterpret_cast<const char*> (&w)) / 4; };
    // Lists the single members first; the loops below add rows and row parts. A new member of
    // MotorWerte needs either a table entry or a place in this set.
    std::set<std::size_t> erwartet { wort (&w.modus), wort (&w.strange), wort (&w.autoAn), wort (&w.autoEinP),
                                     wort (&w.autoZweiP), wort (&w.autoTiefeMin), wort (&w.autoTiefeMax),
                                     wort (&w.autoStufenMin), wort (&w.autoStufenMax), wort (&w.autoWellenMin),
                                     wort (&w.autoWellenMax), wort (&w.ungelesen1), wort (&w.ungelesen2),
                                     wort (&w.ungelesen3), wort (&w.ungelesen4) };
    for (std::size_t i = 0; i < sizeof (ModusZeile) / 4; ++i)
        erwartet.insert (wort (&w.md[5]) + i);
    // One generator, one build form and one colouring have no entry in any mode row. Some of these
    // words are added again by the row loops below, which the set absorbs.
    for (int m = 0; m < anzahlRezeptModi; ++m)
    {
        erwartet.insert (wort (&w.mr[m].gen[0]));
        erwartet.insert (wort (&w.mr[m].bf[0]));
        erwartet.insert (wort (&w.mr[m].fb[4]));
    }
    for (std::size_t i = 0; i < sizeof (ModusRezeptZeile) / 4; ++i)
        erwartet.insert (wort (&w.mr[2]) + i);
    // Row 5 keeps its entries for the words before modusRezeptBauform, so only the rest of the row
    // is expected to be without one.
    for (std::size_t i = modusRezeptBauform; i < sizeof (ModusRezeptZeile) / 4; ++i)
        erwartet.insert (wort (&w.mr[5]) + i);
    // Guards the expectation itself. 15 single members, 22 words of md[5], 26 of mr[2] and 18 from
    // the tail of mr[5] make 81. The per-mode loop adds 3 each for modes 0, 1, 3 and 4, but only
    // gen[0] for mode 5 and nothing for mode 2, whose words are already counted: 81 + 13 = 94.
    ASSERT_EQ (erwartet.size(), 94u);

    std::set<std::size_t> unbeschrieben;
    // Walks every word of the struct, so a member added without an entry turns up in unbeschrieben
    // and breaks the comparison.
    for (std::size_t i = 0; i < sizeof (MotorWerte) / 4; ++i)
        if (beschrieben.count (i) == 0)
            unbeschrieben.insert (i);
    EXPECT_EQ (unbeschrieben, erwartet);
}

// FNV-1a over n bytes: XOR the byte in, then multiply by the 32-bit FNV prime, with unsigned
// overflow wrapping modulo 2^32. The running value h goes in and comes out, so calls can be
// chained over several fields.
std::uint32_t fnv1a (std::uint32_t h, const void* daten, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*> (daten);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// Key, group and factory value of every entry in table order, as one check value: a moved,
// renamed, regrouped or re-valued entry shows here.
TEST (RezeptEintraege, FolgeAusSchluesselGruppeUndWerkswertIstFest)
{
    const Tabelle t;
    // The 32-bit FNV offset basis, the usual start value.
    std::uint32_t h = 0x811c9dc5u;
    for (const auto& e : t.eintraege)
    {
        const auto k = e.schluessel.toStdString();
        // The + 1 hashes the terminating zero too. Without it key "ab" with group "c" would give
        // the same bytes as key "a" with group "bc".
        h = fnv1a (h, k.c_str(), k.size() + 1);
        h = fnv1a (h, e.gruppe, std::strlen (e.gruppe) + 1);
        // Hashes the raw bytes of the float, so even a change in its last bit alters the result.
        h = fnv1a (h, &e.standard, sizeof e.standard);
    }
    // Label, range, step and help text do not enter the value, so changing them leaves it alone.
    // An intended change to keys, groups, order or factory values needs a new constant here.
    EXPECT_EQ (h, 0xa28e4f42u);
}

// Groups follow one another in runs; a group may come back later.
TEST (RezeptEintraege, GruppenFolgeInLaeufen)
{
    const Tabelle t;
    juce::String folge;
    // Null marks that no run has begun, which keeps the first call of abschliessen from writing
    // anything.
    const char* gruppe = nullptr;
    int anzahl = 0;
    const auto abschliessen = [&]
    {
        if (gruppe != nullptr)
            folge << (folge.isEmpty() ? "" : ", ") << gruppe << " " << anzahl;
    };
    for (const auto& e : t.eintraege)
    {
        // Compares the text, because equal group names need not share one address.
        if (gruppe == nullptr || std::strcmp (gruppe, e.gruppe) != 0)
        {
            abschliessen();
            gruppe = e.gruppe;
            anzahl = 0;
        }
        ++anzahl;
    }
    // The loop closes a run only when the next group begins, so the last one has to be written out
    // here.
    abschliessen();
    const char* erwartet =
        "Rezept 14, Zutaten 5, Delay 16, Versatz 10, Formen 14, Laengen 6, Blenden 7, Granular 15, "
        "Matrix 5, Matrix-Tabelle 80, Granular 2, Matrix 3, Granular 13, Bewegung 2, Granular 3, "
        "Auswahl 4, Rauschen 3, Quellen 2, Rauschen 3, Auswahl 1, Quellen 2, Rollen 2, Bewegung 14, "
        "Mix 4, Waechter 9, Modi 7, Vorliebe 7, Modi 2, GLITCH 5, Waechter 7, Auswahl 9, Lautheit 3, "
        "Frequenz-Rollen 13, Zeit-Rollen 12, Anker 7, Effekte 1, Anker 9, Auslese 14, Bauformen 32, "
        "Modi 110, Modi-Rezept 4, Rezept & Tiefe 2, Modi-Rezept 3, Aufgaben 1, Modi-Rezept 1, "
        "Aufgaben 4, Modi-Rezept 100, Modi 7, Bauformen 14, SOLO 10, Aufgaben 7, SOLO 1, CHOR 15, "
        "RHYTHMUS 11, BASS+GLOCKE 9, FLAECHE 11, GLITCH 16, Waechter 24, Rechnen 1, Nachstimmen 4, "
        "Rechnen 2, Einsatz 4, Pedal 10, Glitch 2, Vintage 5, Rechnen 1, Tonlage 4, Stereo 1, "
        "Hochpass 3, Wachen 1, Fehlerpunkte 9, Stereo 1, Waechter 1, Aufgaben 3, Waechter 1, "
        "Rechnen 1, Aufgaben 1, Waechter 2, Aufgaben 3, Waechter 7, Aufgaben 13, Rechnen 1, "
        "Waechter 1, Aufgaben 2, Waechter 7, Stereo 2, Tragen 5, Lautheit 7, GLITCH 12, Auslese 2, "
        "Gene 11, Gen HELL 4, Gen DUNKEL 5, Gen TIEF 3, Gen METALL 10, Gen RHYTHMUS 1, Gen SWELL 1, "
        "Gen BREIT 1, Gene 7, Tiefe 8, Neue Effekte 24, EAR CANDY 22, ENSEMBLE 7, FILTER 10, PUMPEN 6, "
        "KREUZEN 4, Aufgaben 64, Granular-Tabelle 70, Spielen 3";
    EXPECT_EQ (folge, juce::String (erwartet));
}

TEST (RezeptEintraege, FrischesRezeptHaeltJedenWerkswert)
{
    MotorWerte w;
    std::vector<RezeptEintrag> tabelle;
    rezeptEintraege (w, tabelle);
    // Reads through the pointer into a default-constructed recipe. The comparison is exact, so a
    // member's initial value and the table's factory value must be the same float.
    for (const auto& e : tabelle)
        EXPECT_EQ (*e.wert, e.standard) << e.schluessel;
}

struct Zeile
{
    const char* schluessel;
    const char* gruppe;
    const char* bezeichnung;
    // The braces in the rows below fill these in this order: minimum, maximum, step, factory
    // value.
    float min, max, schritt, standard;
};

TEST (RezeptEintraege, EinzelneZeilen)
{
    const Zeile zeilen[] {
        { "kopien", "Rezept", "Kopien je Ebene", 1, 6, 1, 5 },
        { "anteilOriginalTief", "Rezept", "... und wie er mit der Tiefe faellt", -0.5f, 0.5f, 0.01f, -0.08f },
        { "zielLufs", "Lautheit", "Ziel-Lautheit (LUFS)", -36, -6, 0.5f, -16 },
        { "bassOktave", "BASS+GLOCKE", "Bass-Schicht (Halbtoene)", -24, 0, 12, -12 },
        { "slotWuerfelChance", "Spielen", "Wuerfel je One-Shot-Slot: so oft spielt der Slot mit (OBERGRENZE)", 0, 1, 0.05f, 0.5f },
        { "formErlaubt3", "Granular", "Form 3 erlaubt", 0, 1, 1, 1 },
        { "mx.10.an", "Matrix-Tabelle", "Verbindung 10: an", 0, 1, 1, 1 },
        { "mx.0.rolle", "Matrix-Tabelle", "Verbindung 0: Quell-Rolle", -1, 4, 1, -1 },
        { "mx.15.tiefe", "Matrix-Tabelle", "Verbindung 15: Tiefe", 0, 1, 0.05f, 0.45f },
        { "bf.bassglocke.nHi", "Bauformen", "BASS+GLOCKE: Schichten bis", 1, 6, 1, 3 },
        { "md.earcandy.hack", "Modi", "BODY: zerhackt ausserhalb der Bauform", 0, 2, 0.05f, 1 },
        { "md.glitch.hackZuerst", "Modi", "GLITCH: zerhackt zuerst", 0, 1, 1, 1 },
        { "md.weird.fx.kreuzen", "Modi", "WEIRD: KREUZEN frueher/spaeter", 0.05f, 4, 0.05f, 0.25f },
        { "md.ambient.bf.ohneGran", "Modi", "AMBIENT: OHNE GRANULAR oefter/seltener", 0, 3, 0.05f, 1 },
        { "mr.body.fb.filterfahrt", "Modi-Rezept", "BODY: Faerbung Filterfahrt", 0, 4, 0.05f, 0.25f },
        { "mr.weird.gen.vintage", "Modi-Rezept", "WEIRD: Gen VINTAGE oefter/seltener", 0, 4, 0.05f, 0.65f },
        { "mr.random.gen.dunkel", "Modi-Rezept", "RANDOM: Gen DUNKEL oefter/seltener", 0, 4, 0.05f, 1.8f },
        { "mr.movement.original", "Modi-Rezept", "MOVEMENT: frisches Original", 0, 4, 0.05f, 1.65f },
        { "gb.schnipsel.gewicht", "GLITCH", "Rueckschnipsel: Gewicht", 0, 3, 0.05f, 0.8f },
        { "nachholen.rueck_delay", "Aufgaben", "rueck_delay: Pegel nachholen", 0, 1, 1, 1 },
        { "auf.oktave_schleife.pegel", "Aufgaben", "oktave_schleife: Pegel (dB)", -18, 6, 0.1f, -4 },
        { "gen.breit.gewicht", "Gene", "BREIT: Gewicht", 0, 3, 0.05f, 0 },
        { "fx.earcandy.abEbene", "Neue Effekte", "EAR CANDY: erst ab Ebene", 1, 200, 1, 3 },
        { "gran.pendel.ende", "Granular-Tabelle", "pendel: Am Ende (0 halten, 1 Loop, 2 Pendel)", 0, 2, 1, 2 },
        // without a written-down range: label is the key, the range holds the factory value
        { "anteilSumme", "Rezept", "anteilSumme", 0, 1, 0.01f, 0.38f },
        { "bassWacheAn", "Waechter", "bassWacheAn", 0, 1, 1, 1 },
        { "budgetKopieMs", "Rechnen", "budgetKopieMs", 0, 1200, 1, 600 },
        { "knackAbsDb", "Waechter", "knackAbsDb", -60, 0, 1, -30 },
        { "fpKrestDb", "Fehlerpunkte", "fpKrestDb", 0, 30.6f, 0.01f, 15.3f },
        { "zuLeiseAbDb", "Wachen", "zuLeiseAbDb", 0, 12, 1, 6 },
    };
    // In the last rows above, factory values beyond 1 in size sit in the middle of their range:
    // 600 lies in 0 to 1200, -30 in -60 to 0 and 15.3 in 0 to 30.6. The fractional ones step by
    // 0.01, the whole ones by 1.
    const Tabelle t;
    for (const auto& z : zeilen)
    {
        const auto* e = t.finde (z.schluessel);
        // Stops before the missing entry would be dereferenced.
        ASSERT_NE (e, nullptr) << z.schluessel;
        EXPECT_STREQ (e->gruppe, z.gruppe) << z.schluessel;
        EXPECT_EQ (e->bezeichnung, juce::String (z.bezeichnung)) << z.schluessel;
        // Limits and step may differ by a few units in the last place; the factory value further
        // down has to match exactly.
        EXPECT_FLOAT_EQ (e->min, z.min) << z.schluessel;
        EXPECT_FLOAT_EQ (e->max, z.max) << z.schluessel;
        EXPECT_FLOAT_EQ (e->schritt, z.schritt) << z.schluessel;
        EXPECT_EQ (e->standard, z.standard) << z.schluessel;
    }
    EXPECT_STREQ (t.finde ("kopien")->hilfe, "Wie viele Schichten eine Ebene hat.");
    EXPECT_STREQ (t.finde ("modiKontrast")->hilfe,
                  "Zieht jeden Tabellenwert vom gemeinsamen Mittel der vier tragenden Zeilen WEG. "
                  "Gerechnet im Logarithmus, weil die Zahlen Faktoren sind.");
    EXPECT_STREQ (t.finde ("mx.3.an")->hilfe, "Null heisst: diese Zeile kommt beim Umstecken nicht in Frage.");
    EXPECT_STREQ (t.finde ("gran.wolke.kornMin")->hilfe, "");
}

TEST (RezeptEintraege, ModusZeilenNurWoSieGehoeren)
{
    const Tabelle t;
    // Counts keys by prefix. The prefixes passed in end with a dot, so a longer name that merely
    // begins the same way is not counted.
    const auto zaehle = [&t] (const char* anfang)
    {
        int n = 0;
        for (const auto& e : t.eintraege)
            n += e.schluessel.startsWith (anfang) ? 1 : 0;
        return n;
    };
    for (const char* m : { "md.movement.", "md.ambient.", "md.glitch.", "md.earcandy.", "md.weird." })
        EXPECT_EQ (zaehle (m), 22) << m;
    // The random row has no md entries. The row keyed earcandy here is keyed body under mr, so
    // each of the two names must be absent from the other family.
    EXPECT_EQ (zaehle ("md.random."), 0);
    EXPECT_EQ (zaehle ("md.body."), 0);
    // A row has 26 words and three of them carry no entry, which leaves 23.
    for (const char* m : { "mr.movement.", "mr.ambient.", "mr.body.", "mr.weird." })
        EXPECT_EQ (zaehle (m), 23) << m;
    EXPECT_EQ (zaehle ("mr.random."), 7);
    // The same count as for the whole random row, so all of its entries are generator weights:
    // eight generators without hell.
    EXPECT_EQ (zaehle ("mr.random.gen."), 7);
    EXPECT_EQ (zaehle ("mr.glitch."), 0);
    EXPECT_EQ (zaehle ("mr.earcandy."), 0);
    for (const auto& e : t.eintraege)
    {
        if (! e.schluessel.startsWith ("mr."))
            continue;
        EXPECT_FALSE (e.schluessel.endsWith (".gen.hell")) << e.schluessel;
        EXPECT_FALSE (e.schluessel.endsWith (".bf.solo")) << e.schluessel;
        EXPECT_FALSE (e.schluessel.endsWith (".fb.huellkurve")) << e.schluessel;
    }
    // 16 connections with 5 settings each. Their numbers run from 0 to 15 and are written without
    // padding, as the lookups below show.
    EXPECT_EQ (zaehle ("mx."), 80);
    EXPECT_NE (t.finde ("mx.0.an"), nullptr);
    EXPECT_EQ (t.finde ("mx.00.an"), nullptr);
    EXPECT_EQ (t.finde ("mx.16.an"), nullptr);
}

TEST (RezeptEintraege, WerkswertLiegtImBereich)
{
    const Tabelle t;
    for (const auto& e : t.eintraege)
    {
        // Strictly less, so that no entry has an empty range; the factory value itself may sit on
        // either limit.
        EXPECT_LT (e.min, e.max) << e.schluessel;
        EXPECT_GT (e.schritt, 0.0f) << e.schluessel;
        EXPECT_GE (e.standard, e.min) << e.schluessel;
        EXPECT_LE (e.standard, e.max) << e.schluessel;
        EXPECT_FALSE (e.bezeichnung.isEmpty()) << e.schluessel;
    }
}

TEST (RezeptEintraege, AnwendenLaesstUnbeschriebeneGliederStehen)
{
    MotorWerte w;
    // Sets members without an entry to values of their own, and at the end three members that do
    // have one, so both outcomes can be told apart afterwards.
    w.modus = 2;
    w.strange = 91.0f;
    w.autoTiefeMax = 0.7f;
    w.autoStufenMin = 5;
    w.ungelesen2 = 9.0f;
    w.md[5].tragen = 4.0f;
    w.mr[0].gen[0] = 3.0f;
    w.mr[5].delay = 2.0f;
    w.kopien = 1.0f;
    w.mx[7].ziel = 12.0f;
    w.gran[0].unison = 4.0f;

    std::vector<RezeptEintrag> tabelle;
    rezeptEintraege (w, tabelle);
    // Resets the recipe the way a table-driven load would, writing through each entry's pointer
    // into w.
    for (const auto& e : tabelle)
        *e.wert = e.standard;

    EXPECT_EQ (w.modus, 2);
    EXPECT_EQ (w.strange, 91.0f);
    EXPECT_EQ (w.autoTiefeMax, 0.7f);
    EXPECT_EQ (w.autoStufenMin, 5);
    EXPECT_EQ (w.ungelesen2, 9.0f);
    EXPECT_EQ (w.md[5].tragen, 4.0f);
    EXPECT_EQ (w.mr[0].gen[0], 3.0f);
    EXPECT_EQ (w.mr[5].delay, 2.0f);
    // These three have entries and return to their factory values: kopien from 1 to 5, ziel from
    // 12 to 8, unison from 4 to 1.
    EXPECT_EQ (w.kopien, 5.0f);
    EXPECT_EQ (w.mx[7].ziel, 8.0f);
    EXPECT_EQ (w.gran[0].unison, 1.0f);
}
} // namespace

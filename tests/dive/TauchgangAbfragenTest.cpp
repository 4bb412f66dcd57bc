// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include <array>
#include <functional>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
// Level 0 holds a sound of its own, as the first assertion makes sure, yet both sound queries
// return null and the tempo is 0. Only a print makes it audible.
TEST (TauchgangAbfragen, AufLevelNullKeinKlangUndKeinTempo)
{
    Stand s;
    aufQuelle (s);
    ASSERT_NE (s.t->levelListe.front().klang, nullptr);
    EXPECT_EQ (s.t->aktuellerKlang(), nullptr);
    EXPECT_EQ (s.t->aktuellerKlangUngeprueft(), nullptr);
    EXPECT_EQ (s.t->aktuellesBpm(), 0.0);
    // A printed source level plays its print.
    auto druck = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 48000.0, 4800));
    s.t->levelListe.front().gedruckt = druck;
    EXPECT_EQ (s.t->aktuellerKlang(), druck);
}

// A print goes before the level's own sound and brings its own rate. The tempo comes from klangBpm
// when that is set, and from bpm otherwise: first 128, then 96.
TEST (TauchgangAbfragen, KlangRateUndTempo)
{
    Stand s;
    tauche (s, 1);
    auto& l = s.t->levelListe[1];
    l.bpm = 128.0;
    EXPECT_EQ (s.t->aktuellerKlang(), l.klang);
    EXPECT_EQ (s.t->aktuellesBpm(), 128.0);
    EXPECT_EQ (s.t->aktuelleRate(), 48000.0);

    auto druck = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 44100.0, 4410));
    l.gedruckt = druck;
    l.gedrucktRate = 44100.0;
    EXPECT_EQ (s.t->aktuellerKlang(), druck);
    EXPECT_EQ (s.t->aktuelleRate(), 44100.0);
    EXPECT_EQ (s.t->aktuellesBpm(), 128.0);     // a print without its own tempo reports bpm
    l.klangBpm = 96.0;
    EXPECT_EQ (s.t->aktuellesBpm(), 96.0);

    // A print that fails the audio check is not played; unchecked it is still reported.
    auto still = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 48000.0, 4800, 0.0f));
    l.gedruckt = still;
    // Null, with no fallback to the level's own sound, which would still pass the check.
    EXPECT_EQ (s.t->aktuellerKlang(), nullptr);
    EXPECT_EQ (s.t->aktuellerKlangUngeprueft(), still);
}

// Until level 1 exists the seed is read anew from the environment on each call. From then on it is
// the seed stored in level 1: the dive starts with 32, so a later 40 in the environment changes
// nothing, however deep the dive stands.
TEST (TauchgangAbfragen, SaatFolgtDerUmgebungBisLevelEinsEntsteht)
{
    Stand s;
    s.umwelt.werte.saat = 31;
    EXPECT_EQ (s.t->saat(), 31);
    s.umwelt.werte.saat = 32;
    EXPECT_EQ (s.t->saat(), 32);
    tauche (s, 3);
    const auto eins = static_cast<int> (s.t->levelListe[1].saat);
    EXPECT_EQ (eins, 32);
    s.umwelt.werte.saat = 40;
    EXPECT_EQ (s.t->saat(), eins);
    s.t->geheZu (3);
    EXPECT_EQ (s.t->saat(), eins);

    // Without an environment to ask, the seed is 0.
    Stand ohne;
    ohne.t->umgebung = nullptr;
    EXPECT_EQ (ohne.t->saat(), 0);
}

// Compares addresses, because gehoerterLevel must return the level in place and not a copy. Track
// mode alone changes nothing; it takes an active track to replace the current level.
TEST (TauchgangAbfragen, GehoerterLevelImSpurmodus)
{
    Stand s;
    tauche (s, 2);
    EXPECT_EQ (&s.t->gehoerterLevel(), &s.t->levelListe[2]);
    s.t->spurenModus = true;
    EXPECT_EQ (&s.t->gehoerterLevel(), &s.t->levelListe[2]);    // no active track
    EXPECT_EQ (s.t->gehoerterKlang(), s.t->levelListe[2].klang);
    s.t->spuren[2].aktiv = true;
    s.t->spuren[2].level = s.t->levelListe[1];
    // Number 0 would silence a level of the main list, but a track's level is heard whatever its
    // number.
    s.t->spuren[2].level.nr = 0;      // no level-number test for a track
    EXPECT_EQ (&s.t->gehoerterLevel(), &s.t->spuren[2].level);
    EXPECT_EQ (s.t->gehoerterKlang(), s.t->levelListe[1].klang);
}

TEST (TauchgangAbfragen, SetzeQuelleAus)
{
    Stand s;
    tauche (s, 1);
    auto& l = s.t->levelListe[1];
    // A value other than -1, so the reset checked below can be seen.
    l.hauptHerkunft = 2;

    // Without a sound nothing changes.
    auto leer = s.t->neuerLevel (2);
    const auto quellen = s.t->quellZaehler;
    s.t->setzeQuelleAus (leer);
    EXPECT_EQ (leer.quelle, nullptr);
    EXPECT_EQ (leer.ebene, nullptr);
    EXPECT_EQ (s.t->quellZaehler, quellen);

    // The print lasts 0.1 s, which is 4800 samples at 48 kHz. The new source is at 48 kHz and
    // holds 4798 samples, so the sound was converted and not just relabelled.
    auto druck = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 44100.0, 4410));
    l.gedruckt = druck;
    l.gedrucktRate = 44100.0;
    const auto klang = l.klang;
    s.t->setzeQuelleAus (l);
    ASSERT_NE (l.quelle, nullptr);
    const auto& q = *l.quelle;
    // The new source keeps the one-shots of the default source and appends the taken-over sound.
    // That last entry and klang are the same buffer, and kennungListe holds one zero for each
    // one-shot.
    EXPECT_EQ (q.oneShots.size(), s.t->standardQuelle->oneShots.size() + 1);
    EXPECT_EQ (q.kennungListe, std::vector<std::uint32_t> (q.oneShots.size(), 0u));
    EXPECT_EQ (q.klang->getNumSamples(), 4798);
    EXPECT_EQ (q.oneShots.back(), q.klang);
    EXPECT_TRUE (q.ausKlang);
    EXPECT_EQ (q.rate, 48000.0);
    EXPECT_EQ (q.id, quellen + 1);
    ASSERT_NE (l.ebene, nullptr);
    ASSERT_EQ (l.ebene->teile.size(), 1u);
    EXPECT_EQ (l.ebene->klang.getNumSamples(), 4798);
    EXPECT_EQ (l.hauptHerkunft, -1);
    // Taking over the source leaves what the level plays untouched: its own sound and the print
    // both stay.
    EXPECT_EQ (l.klang, klang);
    EXPECT_EQ (l.gedruckt, druck);

    // The next order from this level evolves from the taken-over sound.
    s.t->bestellung = {};
    s.t->bestelle();
    ASSERT_NE (s.auftrag(), nullptr);
    EXPECT_EQ (s.auftrag()->eltern->klang.getNumSamples(), 4798);
}

TEST (TauchgangAbfragen, MerkeSpurAenderung)
{
    Stand s;
    // The stamp comes from the scripted clock and can be compared exactly.
    s.zeit = 4321.0;
    s.t->merkeSpurAenderung();
    EXPECT_EQ (s.t->spurAenderungMs, 4321.0);
}

// Unfinished stock is discarded only if nothing still needs it: no flagged track has open work,
// the dive does not wait, and the list of expected ids is not empty and names unfinished stock
// entries only. Finished entries always stay in these cases.
TEST (TauchgangAbfragen, VerwirfFremdeSpurArbeit)
{
    auto eintrag = [] (int id, int spur, bool fertig) {
        Tauchgang::VorratEintrag e;
        e.id = id;
        e.spur = spur;
        e.fertig = fertig;
        return e;
    };
    struct Fall
    {
        const char* name;
        std::array<bool, 5> flags;
        // Changes the common starting state set up in the loop, just before the call under test.
        std::function<void (Tauchgang&)> setze;
        std::vector<int> bleiben;       // ids of the stock entries left
        // A refusal counts as kept only when a flagged track's open work is the reason; the other
        // refusals raise neither counter.
        int verworfen, behalten;
    };
    const Fall faelle[] = {
        { "keine Flags", {}, [] (Tauchgang&) {}, { 12 }, 1, 0 },
        { "Spur mit Arbeit geflaggt", { false, false, true, false, false }, [] (Tauchgang&) {}, { 10, 11, 12, 13 }, 0, 1 },
        { "Spur ohne offene Arbeit geflaggt", { false, true, false, false, false }, [] (Tauchgang&) {}, { 12 }, 1, 0 },
        { "Dive wartet", {}, [] (Tauchgang& t) { t.nachrechenLevelId = 3; }, { 10, 11, 12, 13 }, 0, 0 },
        { "fremde Nachrechnung", {}, [] (Tauchgang& t) { t.nachrechenIds.push_back (77); }, { 10, 11, 12, 13 }, 0, 0 },
        { "fertiger Eintrag erwartet", {}, [] (Tauchgang& t) { t.nachrechenIds.push_back (12); }, { 10, 11, 12, 13 }, 0, 0 },
        { "nichts erwartet", {}, [] (Tauchgang& t) { t.nachrechenIds.clear(); }, { 10, 11, 12, 13 }, 0, 0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        auto& t = *s.t;
        t.vorrat = { eintrag (10, 0, false), eintrag (11, 2, false), eintrag (12, 1, true), eintrag (13, -1, false) };
        t.nachrechenIds = { 10, 11, 13 };
        f.setze (t);
        // Copied after the row's change, so a refusal can be checked to leave the expected ids as
        // they were.
        const auto ids = t.nachrechenIds;
        t.verwirfFremdeSpurArbeit (f.flags);
        std::vector<int> bleiben;
        for (const auto& e : t.vorrat)
            bleiben.push_back (e.id);
        EXPECT_EQ (bleiben, f.bleiben);
        EXPECT_EQ (t.spurArbeitVerworfen, f.verworfen);
        EXPECT_EQ (t.spurArbeitBehalten, f.behalten);
        if (f.verworfen > 0)
            EXPECT_TRUE (t.nachrechenIds.empty());
        else
            EXPECT_EQ (t.nachrechenIds, ids);
    }
}

// The snapshot keeps the level number 1 although the track's level is set to 9 afterwards. The
// sound behind it is shared, not duplicated: both hold the same buffer.
TEST (TauchgangAbfragen, SpurStandIstEineKopie)
{
    Stand s;
    tauche (s, 1);
    s.t->spuren[0].aktiv = true;
    s.t->spuren[0].gesperrt = true;
    s.t->spuren[0].schritte = 3;
    s.t->spuren[0].level = s.t->levelListe[1];
    const auto st = s.t->spurStand();
    s.t->spuren[0].level.nr = 9;
    EXPECT_TRUE (st.aktiv[0]);
    EXPECT_TRUE (st.gesperrt[0]);
    EXPECT_EQ (st.schritte[0], 3);
    EXPECT_EQ (st.level[0].nr, 1);
    EXPECT_EQ (st.level[0].klang, s.t->levelListe[1].klang);
}
} // namespace

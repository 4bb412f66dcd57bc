// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "dive/Tauchfahrt.h"
#include "support/Zeitgrenze.h"

#include <cmath>
#include <functional>
#include <string>

using namespace steuerstand;
using namespace tauchfahrt;
using tauchstand::ebeneMitTeilen;

namespace
{
using Eintraege = std::vector<Tauchgang::SpielplanEintrag>;

// The frequency gives a sound its identity in the audio comparison. Level 0 gives a buffer of
// normal length that fails the audio check.
tvn::Klang ton (double hz, float pegel = 0.5f)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, 4800, pegel));
}

/** A healthy favourite of its own sound; the seed keeps it apart from list levels. */
Tauchgang::Level favorit (Tauchgang& t, int nr, double hz, bool pin)
{
    // The favourite is returned, not stored, and gets a fresh id from t. It has a sound but
    // neither a layer nor a path.
    auto f = t.neuerLevel (nr);
    f.klang = ton (hz);
    f.saat = static_cast<std::uint32_t> (900 + nr);
    f.pin = pin;
    return f;
}

/** Levels 1..n in the list, level i with its own sound and seed 1000 + i; the last is current. */
void fuelleListe (Tauchgang& t, int n)
{
    // Expects a list that holds just level 0, since only then does index i carry number i and n
    // point to the last level. The levels have no layer; levels 1 and 2 sound at 187 and 224 Hz.
    for (int i = 1; i <= n; ++i)
    {
        auto l = t.neuerLevel (i);
        l.klang = ton (150.0 + 37.0 * i);
        l.saat = static_cast<std::uint32_t> (1000 + i);
        t.levelListe.push_back (l);
    }
    t.aktuellerIndex = n;
}

/** What each zone plays, read off the plan: "f2" favourite 2, "l3" list level 3, "-" silent;
    a fallback is marked "+". */
std::vector<std::string> belegung (Tauchgang& t, const Eintraege& plan)
{
    EXPECT_EQ (plan.size(), t.zonen.size());
    std::vector<std::string> v;
    for (std::size_t i = 0; i < plan.size(); ++i)
    {
        const auto& z = t.zonen[i];
        std::string s = z.ersatz ? "+" : "";
        // The gap flag and a missing sound have to agree in each zone, whatever the case under
        // test expects.
        EXPECT_EQ (z.luecke, plan[i].klang == nullptr) << i;
        if (plan[i].klang == nullptr)
        {
            v.push_back ("-");
            continue;
        }
        // A length below 2 means no source found yet: "" or "+" goes on searching, "f2" or "+f5"
        // stops. Buffers are compared by pointer, so an equal sound in another buffer is not
        // confused. Favourites come first, so a level that is also a favourite is named as one.
        for (std::size_t f = 0; f < t.favoriten.size() && s.size() < 2; ++f)
            if (t.favoriten[f].aktuellerKlang() == plan[i].klang)
                s += "f" + std::to_string (f);
        for (std::size_t l = 1; l < t.levelListe.size() && s.size() < 2; ++l)
            if (t.levelListe[l].aktuellerKlang() == plan[i].klang)
                s += "l" + std::to_string (l);
        v.push_back (s);
    }
    return v;
}

// Pinned favourites fill the zones first, then unpinned ones, then list levels, up to five. A
// pinned favourite that cannot play keeps its zone and gets a fallback or stays silent.
TEST (TauchgangSpielplan, ZonenAusFavoritenUndLevelnMitErsatz)
{
    using V = std::vector<std::string>;
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang&)> setze;
        V erwartet;
    };
    // Six pins for five zones: the sixth is left over and can serve as a fallback.
    auto sechsGepinnte = [] (Tauchgang& t) {
        for (int i = 0; i < 6; ++i)
            t.favoriten.push_back (favorit (t, i + 1, 300.0 + 50.0 * i, true));
    };
    const Fall faelle[] = {
        { "sechs gepinnte: die ersten fuenf", sechsGepinnte, V { "f0", "f1", "f2", "f3", "f4" } },
        { "der sechste nur als Ersatz",
          [&] (Tauchgang& t) {
              sechsGepinnte (t);
              // Zone 2 keeps its place among the pins and plays favourite 5 instead, marked "+f5".
              t.favoriten[2].klang = nullptr;
          },
          V { "f0", "f1", "+f5", "f3", "f4" } },
        { "Ersatz wiederholt keinen Pruefwert",
          [&] (Tauchgang& t) {
              sechsGepinnte (t);
              // Two silent pins need two fallbacks. Zone 0 takes favourite 5 and zone 1 goes on to
              // the list levels, where no audio already used may be repeated.
              t.favoriten[0].klang = nullptr;
              t.favoriten[1].klang = nullptr;
              fuelleListe (t, 2);
              // Level 2 sounds like favourite 5: after it only level 1 is left.
              t.levelListe[2].klang = std::make_shared<const juce::AudioBuffer<float>> (*t.favoriten[5].klang);
          },
          V { "+f5", "+l1", "f2", "f3", "f4" } },
        { "gleiches Audio: der zweite bekommt keine Zone",
          [] (Tauchgang& t) {
              t.favoriten.push_back (favorit (t, 1, 300.0, false));
              auto zwilling = favorit (t, 2, 300.0, false);
              // A new buffer with the same samples, under another number and seed: the comparison
              // goes by the audio, so the twin is left out and favourite 2 moves up.
              zwilling.klang = std::make_shared<const juce::AudioBuffer<float>> (*t.favoriten[0].klang);
              t.favoriten.push_back (zwilling);
              t.favoriten.push_back (favorit (t, 3, 400.0, false));
          },
          V { "f0", "f2" } },
        { "kranker Favorit wird uebergangen",
          [] (Tauchgang& t) {
              t.favoriten.push_back (favorit (t, 1, 300.0, false));
              t.favoriten.push_back (favorit (t, 2, 350.0, false));
              // Unpinned and silent, this favourite gets no zone at all, whereas a pinned one
              // without sound holds a zone in the last case.
              t.favoriten[1].klang = ton (350.0, 0.0f);
          },
          V { "f0" } },
        { "Favoriten und wartende Doppelgaenger sind keine Kandidaten",
          [] (Tauchgang& t) {
              fuelleListe (t, 3);
              t.favoriten.push_back (t.levelListe[1]);            // level 1 itself
              auto f = favorit (t, 2, 500.0, false);
              // Same number and same seed as list level 2 make this favourite its double, although
              // the ids differ. That rules the level out as a candidate and leaves level 3.
              f.saat = t.levelListe[2].saat;
              t.favoriten.push_back (f);
              t.levelListe[2].klang = nullptr;                    // level 2 waits to become favourite 1
          },
          V { "f0", "f1", "l3" } },
        { "ohne Klang und ohne Ersatz still",
          [] (Tauchgang& t) {
              auto f = favorit (t, 1, 300.0, true);
              f.klang = nullptr;
              t.favoriten.push_back (f);
          },
          V { "-" } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Tauchgang t;
        f.setze (t);
        const auto plan = t.baueSpielplan();
        EXPECT_EQ (belegung (t, plan), f.erwartet);
        for (std::size_t i = 0; i < plan.size(); ++i)
        {
            const auto& z = t.zonen[i];
            // The lock shown is the pin of the zone's favourite. A fallback is left out, because
            // there the zone does not play its own choice.
            if (z.favorit >= 0 && ! z.ersatz)
            {
                EXPECT_EQ (z.schloss, t.favoriten[static_cast<std::size_t> (z.favorit)].pin);
            }
        }
    }
}

TEST (TauchgangSpielplan, UngepinnteZiehungFolgtDemFnvWert)
{
    // w = zaehler * 0x85ebca77 ^ seed; FNV-1a over (w, k + 977, w ^ 0x9e3779b9) picks among the
    // ones left. Zaehler 3, seed -123456789: w 0x69676d8e, first hash 0x25c28d4a (mod 7 = 6).
    struct Fall
    {
        int zaehler;
        std::vector<int> favoriten;
    };
    // The first hash modulo 7 is 6, so favourite 6 is drawn first; the next draw is among the six
    // left, so none appears twice. Counter 4 gives another order from the same seed, which means a
    // reset changes the selection.
    const Fall faelle[] = { { 3, { 6, 3, 1, 5, 2 } }, { 4, { 6, 5, 2, 4, 0 } } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.zaehler);
        Tauchgang t;
        tauchstand::Umwelt umwelt;
        // A negative seed shows that the mixing works on its unsigned 32-bit pattern.
        umwelt.werte.saat = -123456789;
        t.umgebung = umwelt.anbieter();
        for (int i = 0; i < 7; ++i)
            t.favoriten.push_back (favorit (t, i + 1, 300.0 + 40.0 * i, false));
        t.ruecksetzZaehler = f.zaehler;
        t.baueSpielplan();
        std::vector<int> gezogen;
        for (const auto& z : t.zonen)
            gezogen.push_back (z.favorit);
        EXPECT_EQ (gezogen, f.favoriten);
        // The plan's ids belong to levels; zones filled by favourites add none.
        EXPECT_TRUE (t.spielplanIds.empty());
    }
}

TEST (TauchgangSpielplan, LevelZiehungUndNochmalZumNaechstenGesunden)
{
    // Seed 1001 (level 1), current nr 6: o = 0xb54cd9cf; the plain draws give levels 3, 2, 1, 5, 4.
    // Two re-draw requests at zone 0 start at candidate 1 (level 2).
    Tauchgang t;
    fuelleListe (t, 6);
    t.baueSpielplan();
    std::vector<int> level;
    for (const auto& z : t.zonen)
        level.push_back (z.level);
    // Six candidates for five zones, drawn without repetition: level 6, the current one, is left
    // out here.
    EXPECT_EQ (level, (std::vector<int> { 3, 2, 1, 5, 4 }));
    std::vector<int> ids;
    for (const auto i : level)
        ids.push_back (t.levelListe[static_cast<std::size_t> (i)].id);
    // The ids follow the order of the zones, not that of the list.
    EXPECT_EQ (t.spielplanIds, ids);

    t.levelListe[2].klang = ton (187.0, 0.0f);     // fails the audio check
    t.levelListe[3].klang = nullptr;
    // The search starts at level 2, which is silent, passes level 3, which has no sound, and ends
    // on level 4.
    t.zonenNochmal[0] = 2;
    const auto plan = t.baueSpielplan();
    ASSERT_FALSE (t.zonen.empty());
    EXPECT_EQ (t.zonen[0].level, 4);
    EXPECT_EQ (plan[0].klang, t.levelListe[4].klang);
    EXPECT_FALSE (t.zonen[0].luecke);
}

// The value decides whether one-shots are spread over the tracks: the cases spread at 1.0 and do
// not at 0.5.
std::shared_ptr<kvo::rek::MotorWerte> verteilRezept (float an)
{
    auto w = tauchstand::rezept (2.0f);
    w->spurJeOneShotAn = an;
    return w;
}

std::shared_ptr<const tvn::Quelle> dreiOneShots (int id)
{
    // Three different pitches give three different check values, by which verteilung recognises
    // them. The source's main sound shares the buffer of the first one-shot, and the id is what
    // the dive remembers after spreading.
    auto q = std::make_shared<tvn::Quelle>();
    for (const double hz : { 200.0, 300.0, 400.0 })
        q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (hz, 48000.0, 4800)));
    q->klang = q->oneShots.front();
    q->id = id;
    return q;
}

/** Which one-shot of the default source each track plays (-1: another sound or none). */
std::vector<int> verteilung (const Tauchgang& t)
{
    std::vector<int> v;
    for (const auto& s : t.spuren)
    {
        int k = -1;
        const auto klang = s.level.aktuellerKlang();
        // Compared by audio content, because a track need not share the source's buffer. Without a
        // sound the loop does not run and k stays -1.
        for (std::size_t i = 0; klang != nullptr && i < t.standardQuelle->oneShots.size(); ++i)
            if (kvo::audioPruefwert (*klang) == kvo::audioPruefwert (*t.standardQuelle->oneShots[i]))
                k = static_cast<int> (i);
        // An inactive track is reported as -2, so it cannot be mistaken for an active one with
        // another sound.
        v.push_back (s.aktiv ? k : -2);
    }
    return v;
}

// Three one-shots go round the five tracks as 0, 1, 2, 0, 1. This happens once for a source, and
// only while no track is deeper than number 1.
TEST (TauchgangSpielplan, OneShotsVerteilenSichEinmalJeNeuerQuelle)
{
    using V = std::vector<int>;
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang&)> setze;
        V erwartet;
    };
    const Fall faelle[] = {
        { "drei One-Shots ueber fuenf Spuren", [] (Tauchgang&) {}, V { 0, 1, 2, 0, 1 } },
        { "gesperrte Spur zaehlt nicht",
          [] (Tauchgang& t) {
              aktiviereSpur (t, 1, 1);
              // A locked track keeps its sound and does not use up a one-shot: tracks 0, 2, 3 and
              // 4 get 0, 1, 2 and 0.
              t.spuren[1].gesperrt = true;
          },
          V { 0, -1, 1, 2, 0 } },
        { "Spuren auf nr 1 werden ueberschrieben", [] (Tauchgang& t) { aktiviereSpur (t, 3, 1); }, V { 0, 1, 2, 0, 1 } },
        { "tiefere Spur: keine Verteilung", [] (Tauchgang& t) { aktiviereSpur (t, 3, 2); }, V { -2, -2, -2, -1, -2 } },
        { "nach dem Laden: keine Verteilung", [] (Tauchgang& t) { t.geladen = true; }, V { -2, -2, -2, -2, -2 } },
        { "Rezept ohne Verteilung",
          [] (Tauchgang& t) {
              // Replaces the environment set in the loop, which works because setze runs after
              // that assignment.
              t.umgebung = [] {
                  tvn::Umgebung u;
                  u.motorWerte = verteilRezept (0.5f);
                  return u;
              };
          },
          V { -2, -2, -2, -2, -2 } },
        { "ein einziger One-Shot",
          [] (Tauchgang& t) {
              // The source is held as const, so the case shortens a copy. With a single one-shot
              // there is nothing to spread and the tracks stay inactive.
              auto q = std::make_shared<tvn::Quelle> (*t.standardQuelle);
              q->oneShots.resize (1);
              t.standardQuelle = q;
          },
          V { -2, -2, -2, -2, -2 } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Tauchgang t;
        t.spurenModus = true;
        t.standardQuelle = dreiOneShots (5);
        t.umgebung = [] {
            tvn::Umgebung u;
            u.motorWerte = verteilRezept (1.0f);
            return u;
        };
        f.setze (t);
        // Read beforehand, because building the plan clears the flag.
        const bool geladen = t.geladen;
        t.baueSpielplan();
        EXPECT_EQ (verteilung (t), f.erwartet);
        EXPECT_FALSE (t.geladen);
        // A first entry of 0 marks the cases that spread. After loading, source 5 is noted as done
        // although no track was filled, so loaded tracks are not overwritten by it.
        if (geladen || f.erwartet[0] == 0)
        {
            EXPECT_EQ (t.verteilteQuelle, 5);
        }
        // A track filled from a one-shot looks like an ordinary first level: number 1, with a
        // layer that has a single part.
        for (const auto& s : t.spuren)
            if (s.aktiv && s.level.quelle != nullptr && s.level.quelle->ausKlang)
            {
                EXPECT_EQ (s.level.nr, 1);
                ASSERT_NE (s.level.ebene, nullptr);
                EXPECT_EQ (s.level.ebene->teile.size(), 1u);
            }

        // Once per source: the next plan keeps the tracks, a new source spreads again.
        std::array<std::int32_t, 5> ids {};
        for (std::size_t i = 0; i < 5; ++i)
            ids[i] = t.spuren[i].level.id;
        // The level ids show whether tracks were filled again; the sounds alone would be the same
        // after a second spreading.
        t.baueSpielplan();
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ (t.spuren[i].level.id, ids[i]);
        // Loading holds back the spreading just for the source present at that time; source 6 is
        // spread as usual.
        if (geladen)
        {
            t.standardQuelle = dreiOneShots (6);
            t.baueSpielplan();
            EXPECT_EQ (verteilung (t), (V { 0, 1, 2, 0, 1 }));
        }
    }
}

TEST (TauchgangSpielplan, SpurenZonenUndAuffuellen)
{
    Tauchgang t;
    t.spurenModus = true;
    fuelleListe (t, 3);
    aktiviereSpur (t, 0, 2);
    t.spuren[0].gesperrt = true;
    // The layer is shared and const, so the results are written into a copy that then replaces it
    // on the track.
    auto e = std::make_shared<kvo::rek::FertigeEbene> (*t.spuren[0].level.ebene);
    e->ergebnis.strafe = 1.5f;
    e->ergebnis.fehlerpunkte = 4;
    e->ergebnis.klick = 2;
    e->ergebnis.klarheit = 0.25;
    t.spuren[0].level.ebene = e;
    t.spuren[0].level.vorschlag = 3;
    // Track 1 holds level 3 of the list already: the fill skips it.
    t.spuren[1].level = t.levelListe[3];
    t.spuren[1].aktiv = true;
    t.spuren[1].level.klang = ton (200.0, 0.0f);

    // The build also changes the tracks: inactive ones are filled with the deepest list levels
    // that no track holds yet.
    const auto plan = t.baueSpielplan();
    // Tracks 2 and 3 take levels 2 and 1; nothing is left for track 4.
    EXPECT_EQ (t.spuren[2].level.id, t.levelListe[2].id);
    EXPECT_EQ (t.spuren[3].level.id, t.levelListe[1].id);
    EXPECT_FALSE (t.spuren[4].aktiv);

    // The plan has entries for the four active tracks, while there are zones for all five; zone 4
    // exists without an entry.
    ASSERT_EQ (plan.size(), 4u);
    ASSERT_EQ (t.zonen.size(), 5u);
    EXPECT_EQ (t.spielplanIds, (std::vector<std::int32_t> { t.spuren[0].level.id, t.levelListe[3].id,
                                                            t.levelListe[2].id, t.levelListe[1].id }));
    const auto& z0 = t.zonen[0];
    EXPECT_TRUE (z0.schloss);
    EXPECT_TRUE (z0.hatErgebnis);
    EXPECT_EQ (z0.nr, 2);
    EXPECT_EQ (z0.saat, 40);
    EXPECT_EQ (z0.vorschlag, 3);
    EXPECT_FLOAT_EQ (z0.strafe, 1.5f);
    EXPECT_EQ (z0.fehlerpunkte, 4);
    EXPECT_EQ (z0.klick, 2);
    EXPECT_DOUBLE_EQ (z0.klarheit, 0.25);
    EXPECT_EQ (plan[0].klang, t.spuren[0].level.klang);
    EXPECT_DOUBLE_EQ (plan[0].bpm, t.spuren[0].level.bpm);

    EXPECT_TRUE (t.zonen[1].luecke);        // fails the audio check
    EXPECT_EQ (plan[1].klang, nullptr);
    // Levels from fuelleListe have no layer, so a track filled from one has a sound but no result
    // values.
    EXPECT_FALSE (t.zonen[2].hatErgebnis);
    EXPECT_EQ (t.zonen[4].nr, 0);
    EXPECT_TRUE (t.zonen[4].luecke);
    // -1 stands for no value, since 0 would read as a result without error points.
    EXPECT_EQ (t.zonen[4].fehlerpunkte, -1);
}

// A print brings its own rate and its own tempo. If its tempo is 0, the level's 133 is used.
// Without a print the rate is 48000, and number 0, the source, has no tempo.
TEST (TauchgangSpielplan, EintragNimmtDruckRateUndTempo)
{
    struct Fall
    {
        const char* name;
        int nr;
        bool gedruckt;
        double klangBpm;
        double rate;
        double bpm;
    };
    const Fall faelle[] = {
        { "gedruckt mit Tempo", 2, true, 97.0, 44100.0, 97.0 },
        { "gedruckt ohne Tempo", 2, true, 0.0, 44100.0, 133.0 },
        { "ungedruckt", 2, false, 97.0, 48000.0, 133.0 },
        { "Quellebene", 0, false, 0.0, 48000.0, 0.0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Tauchgang t;
        auto fav = favorit (t, f.nr, 300.0, true);
        fav.bpm = 133.0;
        if (f.gedruckt)
        {
            fav.gedruckt = ton (330.0);
            fav.gedrucktRate = 44100.0;
            fav.klangBpm = f.klangBpm;
        }
        t.favoriten.push_back (fav);
        const auto plan = t.baueSpielplan();
        ASSERT_EQ (plan.size(), 1u);
        EXPECT_EQ (plan[0].klang, t.favoriten[0].aktuellerKlang());
        EXPECT_DOUBLE_EQ (plan[0].rate, f.rate);
        EXPECT_DOUBLE_EQ (plan[0].bpm, f.bpm);
    }
}

TEST (TauchgangZonenSchloss, Antworten)
{
    struct Fall
    {
        const char* name;
        bool spuren;
        std::function<int (Tauchgang&)> zone;   // after the plan was built
        bool an;
        // 0 means done or nothing to do, 1 that five favourites are pinned already, 2 that the
        // zone or level cannot be locked. A 0 without a report is the case where nothing changed.
        int code;
        std::size_t favoriten;                  // afterwards
        bool gemeldet;
    };
    // Favourite 0 pinned, favourite 1 not; list levels 1 and 2 fill zones 2 and 3.
    auto levelZone = [] (Tauchgang& t) {
        // Looks the zone up by content, so the cases do not depend on which zone a list level was
        // drawn into. -1 means that none plays a list level.
        for (std::size_t i = 0; i < t.zonen.size(); ++i)
            if (t.zonen[i].level > 0)
                return static_cast<int> (i);
        return -1;
    };
    // Runs after the plan was built, so the zones keep their old assignment while four more pins
    // join favourite 0. That makes five pinned of six favourites, and a further pin has to answer
    // 1.
    auto vollGepinnt = [levelZone] (Tauchgang& t) {
        for (int i = 0; i < 4; ++i)
            t.favoriten.push_back (favorit (t, 10 + i, 600.0 + 30.0 * i, true));
        return levelZone (t);
    };
    const Fall faelle[] = {
        { "Spur ausserhalb", true, [] (Tauchgang&) { return 5; }, true, 2, 2, false },
        { "Spur negativ", true, [] (Tauchgang&) { return -1; }, true, 2, 2, false },
        { "Spur sperren", true, [] (Tauchgang&) { return 3; }, true, 0, 2, true },
        { "Zone ausserhalb", false, [] (Tauchgang& t) { return static_cast<int> (t.zonen.size()); }, true, 2, 2, false },
        { "Level entsperren: nichts zu tun", false, levelZone, false, 0, 2, false },
        { "Level pinnen", false, levelZone, true, 0, 3, true },
        { "Level ausserhalb der Liste",
          false, [levelZone] (Tauchgang& t) { const int z = levelZone (t); t.zonen[static_cast<std::size_t> (z)].level = 9; return z; },
          true, 2, 2, false },
        { "Level 0",
          false, [levelZone] (Tauchgang& t) { const int z = levelZone (t); t.zonen[static_cast<std::size_t> (z)].level = 0; return z; },
          true, 2, 2, false },
        { "Level ohne Klang",
          false, [levelZone] (Tauchgang& t) { const int z = levelZone (t); t.levelListe[static_cast<std::size_t> (t.zonen[static_cast<std::size_t> (z)].level)].klang = nullptr; return z; },
          true, 2, 2, false },
        { "fuenfzig Favoriten",
          false, [levelZone] (Tauchgang& t) {
              // The limit applies to the number of favourites, pinned or not. Pinning a list level
              // would add one more, so it is refused with 2.
              while (t.favoriten.size() < static_cast<std::size_t> (Tauchgang::maxFavoriten))
                  t.favoriten.push_back (t.neuerLevel (99));
              return levelZone (t);
          },
          true, 2, 50, false },
        { "fuenf gepinnt: Level", false, vollGepinnt, true, 1, 6, false },
        { "fuenf gepinnt: Favorit", false, [vollGepinnt] (Tauchgang& t) { vollGepinnt (t); return 1; }, true, 1, 6, false },
        { "Favorit schon gepinnt", false, [] (Tauchgang&) { return 0; }, true, 0, 2, false },
        { "Favorit pinnen", false, [] (Tauchgang&) { return 1; }, true, 0, 2, true },
        { "Favorit loesen", false, [] (Tauchgang&) { return 0; }, false, 0, 2, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Tauchgang t;
        fuelleListe (t, 2);
        t.favoriten.push_back (favorit (t, 5, 700.0, true));
        t.favoriten.push_back (favorit (t, 6, 800.0, false));
        t.spurenModus = f.spuren;
        // Built before the counter is attached, so reports counted below come from the lock alone.
        t.baueSpielplan();
        int meldungen = 0;
        t.meldeKlang = [&] { ++meldungen; };
        // Called before the lock, since some cases also change the zones, levels or favourites
        // while they choose the zone.
        const int zone = f.zone (t);
        const int code = f.code;
        EXPECT_EQ (t.setzeZonenSchloss (zone, f.an), code);
        EXPECT_EQ (t.favoriten.size(), f.favoriten);
        EXPECT_EQ (meldungen > 0, f.gemeldet);
        if (f.spuren && code == 0)
        {
            EXPECT_TRUE (t.spuren[static_cast<std::size_t> (zone)].gesperrt);
        }
        if (! f.spuren && code == 0 && f.gemeldet)
        {
            const auto& z = t.zonen[static_cast<std::size_t> (zone)];
            // Locking a list level appends it as a new favourite while the zone still names no
            // favourite, so the new entry is found at the end of the list.
            const auto& fav = z.favorit >= 0 ? t.favoriten[static_cast<std::size_t> (z.favorit)] : t.favoriten.back();
            EXPECT_EQ (fav.pin, f.an);
            if (z.favorit < 0)
            {
                EXPECT_EQ (fav.id, t.levelListe[static_cast<std::size_t> (z.level)].id);
                EXPECT_TRUE (fav.varianten.empty());
            }
        }
    }
}

// The recorded chain is that of the zone's level, not of the level the dive stands on: two steps
// for level 2, although the dive is at level 4.
TEST (TauchgangZonenSchloss, GepinnteZoneBautIhreEigeneKetteNach)
{
    Stand s;
    tauche (s, 4);
    s.t->baueSpielplan();
    int zone = -1;
    for (std::size_t i = 0; i < s.t->zonen.size(); ++i)
        if (s.t->zonen[i].level == 2)
            zone = static_cast<int> (i);
    ASSERT_GE (zone, 0);
    // Copied, because the restart removes this level from the list before its id and seed are
    // compared.
    const auto zwei = s.t->levelListe[2];
    ASSERT_EQ (s.t->setzeZonenSchloss (zone, true), 0);
    ASSERT_EQ (s.t->favoriten.size(), 1u);
    const auto& fav = s.t->favoriten[0];
    EXPECT_TRUE (fav.pin);
    ASSERT_EQ (fav.pfad.size(), 2u);
    EXPECT_EQ (fav.pfad.back().nr, 2);

    s.t->beginneNeu (0);
    ASSERT_EQ (s.t->levelListe.size(), 1u);
    ASSERT_TRUE (s.t->springeZu (2, 0, -1));
    ASSERT_EQ (s.t->levelListe.size(), 3u);
    EXPECT_EQ (s.aktuell().nr, 2);
    // The id comes from the favourite, and the seeds of both rebuilt levels come from its path.
    EXPECT_EQ (s.aktuell().id, zwei.id);
    EXPECT_EQ (s.t->levelListe[1].saat, s.t->favoriten[0].pfad[0].saat);
    EXPECT_EQ (s.t->levelListe[2].saat, zwei.saat);
}

/** Level 1 current with four mono parts holding 1, 2, 4 and 8; its own mix holds 15. */
void vierSchichten (Tauchgang& t, int teile = 4)
{
    auto e = ebeneMitTeilen (teile, 8);
    // 15 is the sum of the four parts, so the mix agrees with them. As the parts are powers of
    // two, one sample value tells which of them are heard: 13 means that just part 2 is missing.
    juce::FloatVectorOperations::fill (e->klang.getWritePointer (0), 15.0f, 8);
    // Expects a list with level 0 alone, since the new level has to land at index 1.
    auto l = t.neuerLevel (1);
    l.ebene = e;
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (e->klang);
    t.levelListe.push_back (l);
    t.aktuellerIndex = 1;
}

// Solo goes before mute: with solo on layer 2 the mix is 2, and muting that layer changes nothing
// audible. Once the solo is taken away the mute acts, and 15 - 2 gives 13.
TEST (TauchgangSchicht, StummSoloUndPinFolgen)
{
    struct Schritt
    {
        // Layers are counted from 1, so with four parts both 0 and 5 lie outside.
        int schicht;
        // 0 is mute, 1 is solo, 2 is pin. Muting the last audible layer is refused, and so is a
        // fourth pin until one of the three is released.
        int typ;
        bool an;
        bool angenommen;
        float klang;        // the level's sound afterwards
    };
    struct Fall
    {
        const char* name;
        std::vector<Schritt> schritte;
    };
    const Fall faelle[] = {
        { "Solo auf 2, dann Stumm auf 2 ohne hoerbare Aenderung",
          { { 2, 1, true, true, 2.0f }, { 2, 0, true, true, 2.0f }, { 2, 1, false, true, 13.0f } } },
        { "Stumm 4 nach 1 bis 3 verweigert",
          { { 1, 0, true, true, 14.0f }, { 2, 0, true, true, 12.0f }, { 3, 0, true, true, 8.0f },
            { 4, 0, true, false, 8.0f } } },
        { "Stumm 4 allein angenommen", { { 4, 0, true, true, 7.0f }, { 4, 0, false, true, 15.0f } } },
        { "schon gesetzt: nichts geaendert", { { 1, 0, false, false, 15.0f } } },
        { "vierter Pin verweigert, Loesen macht Platz",
          { { 1, 2, true, true, 15.0f }, { 2, 2, true, true, 15.0f }, { 3, 2, true, true, 15.0f },
            { 4, 2, true, false, 15.0f }, { 1, 2, false, true, 15.0f }, { 4, 2, true, true, 15.0f } } },
        { "Schicht ausserhalb", { { 0, 0, true, false, 15.0f }, { 5, 1, true, false, 15.0f } } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Tauchgang t;
        vierSchichten (t);
        int meldungen = 0;
        t.meldeKlang = [&] { ++meldungen; };
        for (std::size_t i = 0; i < f.schritte.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& s = f.schritte[i];
            const auto& l = t.levelListe[1];
            // The masks are copied, because l refers to the level itself and already shows the new
            // ones after the call.
            const auto masken = std::array<std::uint8_t, 3> { l.muteMaske, l.soloMaske, l.pinMaske };
            const auto vorher = meldungen;
            EXPECT_EQ (t.setzeSchicht (s.schicht, s.typ, s.an, -1), s.angenommen);
            EXPECT_EQ (l.klang->getSample (0, 3), s.klang);
            // An accepted mute or solo reports once, even when the mix stays the same. A pin does
            // not touch the sound, so it sends no report.
            EXPECT_EQ (meldungen - vorher, s.angenommen && s.typ != 2 ? 1 : 0);
            if (! s.angenommen)
            {
                EXPECT_EQ ((std::array<std::uint8_t, 3> { l.muteMaske, l.soloMaske, l.pinMaske }), masken);
            }
        }
    }
}

// Layers can be switched only on a level that has its layer, is not printed and is not in a
// listening round, and on a track only while it is active. The ninth part is refused because a
// mask has eight bits.
TEST (TauchgangSchicht, Verweigert)
{
    struct Fall
    {
        const char* name;
        std::function<void (Tauchgang&)> setze;
        int schicht;
        int spur;
    };
    const Fall faelle[] = {
        { "Hoerrunde", [] (Tauchgang& t) { t.hoer.levelId = t.levelListe[1].id; }, 1, -1 },
        { "gedruckt", [] (Tauchgang& t) { t.levelListe[1].gedruckt = ton (300.0); }, 1, -1 },
        { "ohne Ebene", [] (Tauchgang& t) { t.levelListe[1].ebene = nullptr; }, 1, -1 },
        { "neunte von neun Schichten", [] (Tauchgang& t) { t.levelListe[1].ebene = ebeneMitTeilen (9); }, 9, -1 },
        { "Spur nicht aktiv", [] (Tauchgang& t) { t.spurenModus = true; }, 1, 2 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Tauchgang t;
        vierSchichten (t);
        f.setze (t);
        // The pointer is compared, so even a new mix with the same samples would show up as a
        // change.
        const auto klang = t.levelListe[1].klang;
        EXPECT_FALSE (t.setzeSchicht (f.schicht, 0, true, f.spur));
        EXPECT_EQ (t.levelListe[1].muteMaske, 0);
        EXPECT_EQ (t.levelListe[1].klang, klang);
    }
}

TEST (TauchgangSchicht, AufSpurStreichtIhrenVorrat)
{
    Tauchgang t;
    vierSchichten (t);
    t.spurenModus = true;
    // The track gets a copy of the list level with the same id. The mute must therefore change the
    // track's copy and leave the list level alone.
    t.spuren[1].level = t.levelListe[1];
    t.spuren[1].aktiv = true;
    Tauchgang::VorratEintrag e;
    e.spur = 1;
    e.id = 77;
    t.vorrat.push_back (e);
    // The second entry keeps id 77 and changes just the track, which shows that stock is removed
    // by track and not by id.
    e.spur = 3;
    t.vorrat.push_back (e);
    const auto eigener = t.levelListe[1].klang;

    ASSERT_TRUE (t.setzeSchicht (2, 0, true, 1));
    // Layer 2 sits in bit 1, and the track's mix without it is 15 - 2 = 13.
    EXPECT_EQ (t.spuren[1].level.muteMaske, 0b10);
    EXPECT_EQ (t.spuren[1].level.klang->getSample (0, 0), 13.0f);
    EXPECT_EQ (t.levelListe[1].klang, eigener);
    EXPECT_EQ (t.levelListe[1].muteMaske, 0);
    ASSERT_EQ (t.vorrat.size(), 1u);
    EXPECT_EQ (t.vorrat[0].spur, 3);
}

// The text joins a key for the layer, the mute, solo and pin masks as numbers, and two digits: the
// first is 1 for a print, the second for a listening round. A change in one of these gives another
// text; without a layer it is zeros throughout.
TEST (TauchgangSchicht, TextEndetMitDruckUndHoerrunde)
{
    Tauchgang t;
    EXPECT_EQ (t.schichtText(), "0/0/0/0/00");
    vierSchichten (t);
    auto& l = t.levelListe[1];
    l.muteMaske = 1;
    l.soloMaske = 2;
    l.pinMaske = 12;
    const auto ohne = t.schichtText();
    EXPECT_TRUE (ohne.endsWith ("/1/2/12/00")) << ohne;
    EXPECT_NE (ohne.upToFirstOccurrenceOf ("/", false, false), "0");

    // Another layer alive at the same time gives another key.
    const auto alte = l.ebene;
    l.ebene = ebeneMitTeilen (4, 8);
    EXPECT_NE (t.schichtText(), ohne);

    l.gedruckt = ton (300.0);
    EXPECT_TRUE (t.schichtText().endsWith ("/10"));
    t.hoer.levelId = l.id;
    EXPECT_TRUE (t.schichtText().endsWith ("/11"));
    l.gedruckt = nullptr;
    EXPECT_TRUE (t.schichtText().endsWith ("/01"));
}

// The description is made from the parts themselves, in part order, and is empty when the current
// level has no layer, is printed or is in a listening round.
TEST (TauchgangSchicht, Beschreibung)
{
    Tauchgang t;
    EXPECT_TRUE (t.schichtBeschreibung().empty());
    auto e = ebeneMitTeilen (5, 96, 2);
    // Three copies for five parts: parts 3 and 4 have none, so they are named by their place,
    // LAYER 4 and LAYER 5, and have origin 0.
    e->plan.kopien.resize (3);
    e->plan.kopien[0].aufgabe = 1;
    e->plan.kopien[0].herkunft = 0b101;
    e->plan.kopien[1].aufgabe = 99;
    e->plan.kopien[2].aufgabe = 2;
    // Part 0: 0.5 everywhere but a peak of -0.9 in the right channel at sample 50 (bin 25).
    e->teile[0].applyGain (0.5f);
    e->teile[0].setSample (1, 50, -0.9f);
    // A silent part and an empty one are different cases: this one gives 48 zeros as its envelope,
    // while the empty buffer below gives none at all. Both have the lowest level, -150 dB.
    e->teile[2].clear();
    e->teile[3] = juce::AudioBuffer<float>();
    auto l = t.neuerLevel (2);
    l.ebene = e;
    l.muteMaske = 0b00010;
    l.soloMaske = 0b10000;
    l.pinMaske = 0b00001;
    t.levelListe.push_back (l);
    t.aktuellerIndex = 1;

    const auto liste = t.schichtBeschreibung();
    ASSERT_EQ (liste.size(), 5u);
    const char* namen[] = { "OKTAVE SCHLEIFE", "GLITCH", "RUECK DELAY", "LAYER 4", "LAYER 5" };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ (liste[i].name, namen[i]) << i;
    EXPECT_EQ (liste[0].herkunft, 0b101);
    EXPECT_EQ (liste[3].herkunft, 0);

    ASSERT_EQ (liste[0].huelle.size(), 48u);
    // 96 samples make 48 steps of two samples, so sample 50 falls into step 25. The envelope is
    // the largest absolute value of both channels, so -0.9 on the right side shows as 0.9.
    for (std::size_t j = 0; j < 48; ++j)
        EXPECT_FLOAT_EQ (liste[0].huelle[j], j == 25 ? 0.9f : 0.5f) << j;
    EXPECT_EQ (liste[2].huelle, std::vector<float> (48, 0.0f));
    EXPECT_TRUE (liste[3].huelle.empty());
    EXPECT_FLOAT_EQ (liste[4].huelle[47], 16.0f);

    // Mean squares: part 0 (191 * 0.25 + 0.81) / 192, part 1 4, parts 2 and 3 none, part 4 256.
    const double q0 = (191 * 0.25 + 0.81) / 192.0;
    // Part 1 counts in full although it is muted: the shares describe the layers, not what is
    // heard. Part 4 has about 256 / 260.25, or 98 percent.
    const double summe = q0 + 4.0 + 256.0;
    // A mean square needs the factor 10 and an amplitude the factor 20. Part 0 comes to about -6
    // dB.
    EXPECT_NEAR (liste[0].pegelDb, 10.0 * std::log10 (q0), 1e-4);
    EXPECT_NEAR (liste[1].pegelDb, 20.0 * std::log10 (2.0), 1e-4);
    EXPECT_FLOAT_EQ (liste[2].pegelDb, -150.0f);
    EXPECT_FLOAT_EQ (liste[3].pegelDb, -150.0f);
    EXPECT_NEAR (liste[0].anteil, q0 / summe, 1e-6);
    EXPECT_NEAR (liste[4].anteil, 256.0 / summe, 1e-6);
    EXPECT_FLOAT_EQ (liste[2].anteil, 0.0f);

    // Bit i of a mask belongs to part i: mute 0b00010 is part 1, solo 0b10000 is part 4, and the
    // pin is on part 0.
    const bool stumm[] = { false, true, false, false, false };
    const bool solo[] = { false, false, false, false, true };
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (liste[i].stumm, stumm[i]) << i;
        EXPECT_EQ (liste[i].solo, solo[i]) << i;
        EXPECT_EQ (liste[i].pin, i == 0) << i;
    }

    // A short part still gives 48 values; nine parts give eight layers.
    auto& c = t.levelListe[1];
    c.ebene = ebeneMitTeilen (9, 5);
    const auto neun = t.schichtBeschreibung();
    ASSERT_EQ (neun.size(), 8u);
    // The eighth layer has a fixed name and is not called LAYER 8.
    EXPECT_EQ (neun[7].name, "ANKER");
    EXPECT_EQ (neun[0].huelle, std::vector<float> (48, 1.0f));

    c.gedruckt = ton (300.0);
    EXPECT_TRUE (t.schichtBeschreibung().empty());
    c.gedruckt = nullptr;
    t.hoer.levelId = c.id;
    EXPECT_TRUE (t.schichtBeschreibung().empty());
}

TEST (TauchgangSpielplan, MelderBautDenPlanMitEinerFavoritNachrechnungZurZeit)
{
    // Declared before s, which computes through it. The pitch follows the seed, so the two
    // favourites come back with different audio, 233 and 222 Hz; equal audio would cost the second
    // one its zone.
    tauchstand::Stand ns;
    ns.rechnung = [] (const kvo::rek::Rechenkontext&, const tauchstand::Aufruf& a) {
        auto e = tauchstand::markiert (a);
        e.klang = testhilfe::sinus (200.0 + a.saat % 97, 48000.0, 480);
        return e;
    };
    Stand s (2.0f, ns.wege());
    auto& t = *s.t;
    t.pruefeRate();
    aufQuelle (s);
    vierSchichten (t);
    t.levelListe[1].quelle = t.standardQuelle;
    // Favourite 0 gets id 73 and favourite 1 id 72. Their path seeds, 31 to 33 and 21 to 22, share
    // no level, so neither chain can help the other.
    for (const int nr : { 3, 2 })
    {
        Tauchgang::Level f;
        f.id = 70 + nr;
        f.nr = nr;
        for (int k = 1; k <= nr; ++k)
        {
            tvn::PfadSchritt p;
            p.nr = k;
            p.saat = 10 * nr + k;
            f.pfad.push_back (p);
        }
        // Ties the path to the present source; with another check value the chain would not be
        // valid for it.
        f.quellPruefwert = t.levelListe.front().pruefwert();
        t.favoriten.push_back (f);
    }

    tauchstand::KlangMelder melder { t };
    std::size_t hoechstens = 0;
    t.meldeKlang = [&, h = melder.handler()] {
        // The plan is built first and the queue read afterwards, so an order placed by this very
        // report is counted too.
        h();
        const auto favoritenOffen = std::count_if (t.nachrechenIds.begin(), t.nachrechenIds.end(),
                                                   [] (std::int32_t id) { return id == 72 || id == 73; });
        hoechstens = std::max (hoechstens, static_cast<std::size_t> (favoritenOffen));
    };

    // A mask change: the first silent favourite is ordered, the second waits.
    ASSERT_TRUE (t.setzeSchicht (2, 0, true, -1));
    EXPECT_EQ (t.nachrechenIds, std::vector<std::int32_t> { 73 });
    ASSERT_GE (melder.plan.size(), 2u);
    EXPECT_EQ (melder.plan[0].klang, nullptr);
    EXPECT_EQ (melder.plan[1].klang, nullptr);

    // A new level (the first favourite may have come back meanwhile) orders no second one.
    ASSERT_TRUE (s.fertig());
    t.tippe();
    EXPECT_EQ (s.aktuell().nr, 2);
    EXPECT_LE (t.nachrechenIds.size(), 1u);

    // The steps collect finished results and the short sleep gives the worker time. The deadline
    // ends the loop if a favourite does not come back, and the checks below then fail.
    for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (2000.0));
         (t.favoriten[0].klang == nullptr || t.favoriten[1].klang == nullptr) && frist.laeuft();)
    {
        s.schritt (5.0);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_NE (t.favoriten[0].klang, nullptr);
    ASSERT_NE (t.favoriten[1].klang, nullptr);
    // Exactly 1 says both things: favourites were re-computed, and at no report were two of them
    // in the queue together.
    EXPECT_EQ (hoechstens, 1u);
    const auto plan = t.baueSpielplan();
    EXPECT_EQ (plan[0].klang, t.favoriten[0].klang);
    EXPECT_EQ (plan[1].klang, t.favoriten[1].klang);
}
} // namespace

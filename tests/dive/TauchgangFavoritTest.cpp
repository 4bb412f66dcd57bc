// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include <functional>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
// A second mark of the current level is accepted but adds no entry and sends no report. Unmarking
// level 1, which is no favourite, also answers true and changes nothing; unmarking level 2 itself
// empties the list.
TEST (TauchgangFavorit, ZweimalMarkierenGibtEinenUndEntmarkierenEinesAnderenAendertNichts)
{
    Stand s;
    tauche (s, 2);
    const auto meldungen = s.meldungen;
    EXPECT_TRUE (s.t->favorit (true));
    EXPECT_TRUE (s.t->favorit (true));
    ASSERT_EQ (s.t->favoriten.size(), 1u);
    EXPECT_EQ (s.meldungen, meldungen + 1);
    const auto& f = s.t->favoriten[0];
    EXPECT_EQ (f.id, s.aktuell().id);
    EXPECT_TRUE (f.varianten.empty());
    EXPECT_FALSE (f.pin);
    // The path holds one step per level after the source, so level 2 needs two. The reference f is
    // read here for the last time, before the list changes.
    EXPECT_EQ (f.pfad.size(), 2u);

    s.t->geheZu (1);
    // Taken after geheZu, because the move sends a report of its own.
    const auto m = s.meldungen;
    EXPECT_TRUE (s.t->favorit (false));
    EXPECT_EQ (s.t->favoriten.size(), 1u);
    EXPECT_EQ (s.meldungen, m);

    s.t->geheZu (2);
    EXPECT_TRUE (s.t->favorit (false));
    EXPECT_TRUE (s.t->favoriten.empty());
}

// A dive standing on level 2 can be marked, so each case spoils one condition. A refusal answers
// false and leaves the list and the report count alone.
TEST (TauchgangFavorit, MarkierenWirdVerweigert)
{
    struct Fall
    {
        const char* name;
        std::function<void (Stand&)> setze;
    };
    const Fall faelle[] = {
        { "Level 0", [] (Stand& s) { s.t->geheZu (0); } },
        { "ohne Klang", [] (Stand& s) { s.t->levelListe[2].klang = nullptr; } },
        { "stiller Klang",
          [] (Stand& s) {
              // Amplitude 0 gives a sound that exists, with 4800 samples, but is silent. It is
              // refused like a missing one.
              s.t->levelListe[2].klang = std::make_shared<const juce::AudioBuffer<float>> (
                  testhilfe::sinus (220.0, 48000.0, 4800, 0.0f));
          } },
        { "fuenfzig Favoriten",
          [] (Stand& s) {
              for (int i = 0; i < Tauchgang::maxFavoriten; ++i)
              {
                  // Numbers from 100 up keep the fillers apart from level 2. If level 2 were among
                  // them, the mark would count as already made and answer true.
                  auto f = s.t->neuerLevel (100 + i);
                  s.t->favoriten.push_back (f);
              }
          } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Stand s;
        tauche (s, 2);
        f.setze (s);
        const auto zahl = s.t->favoriten.size();
        const auto meldungen = s.meldungen;
        EXPECT_FALSE (s.t->favorit (true));
        EXPECT_EQ (s.t->favoriten.size(), zahl);
        EXPECT_EQ (s.meldungen, meldungen);
    }
}

// A favourite is recognised by its numbers and sound even when the id differs: the copy with id
// 4711 is still found at index 0. A seed one higher, or other audio, gives -1.
TEST (TauchgangFavorit, WertkopieMitGleichenZahlenUndKlangIstDerselbeFavorit)
{
    Stand s;
    tauche (s, 2);
    ASSERT_TRUE (s.t->favorit (true));
    auto kopie = s.aktuell();
    kopie.id = 4711;
    EXPECT_EQ (s.t->favoritIndex (kopie), 0);
    kopie.saat += 1;
    EXPECT_EQ (s.t->favoritIndex (kopie), -1);
    // The seed is put back first, so the last lookup fails because of the sound alone.
    kopie.saat -= 1;
    kopie.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (880.0, 48000.0, 4800));
    EXPECT_EQ (s.t->favoritIndex (kopie), -1);
}

TEST (TauchgangFavorit, AlteUngepinnteVerlierenIhreEbenen)
{
    for (const bool pinnen : { false, true })
    {
        SCOPED_TRACE (pinnen);
        Stand s;
        tauche (s, 7);
        // Trimming took the deeper levels' layers; each favourite starts with one here.
        for (auto& l : s.t->levelListe)
            if (l.nr > 0 && l.ebene == nullptr)
                l.ebene = std::make_shared<const kvo::rek::FertigeEbene> (ebene (Art::gesund, 0, 0.0f));
        for (int i = 1; i <= 7; ++i)
        {
            s.t->geheZu (i);
            ASSERT_TRUE (s.t->favorit (true));
            // The pin is set right after the first mark, before later marks push this favourite
            // among the old ones that lose their layers.
            if (pinnen && i == 1)
                s.t->favoriten.back().pin = true;
        }
        ASSERT_EQ (s.t->favoriten.size(), 7u);
        EXPECT_EQ (s.t->gepinnteFavoriten(), pinnen ? 1 : 0);
        for (std::size_t i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (i);
            // Without the pin the two oldest go; with it the oldest stays and only the second goes.
            const bool frei = pinnen ? i == 1 : i < 2;
            EXPECT_EQ (s.t->favoriten[i].ebene == nullptr, frei);
            EXPECT_NE (s.t->favoriten[i].klang, nullptr);
        }
    }
}

TEST (TauchgangFavorit, KetteDurchEinenFavoritenKlangIstLeer)
{
    Stand s;
    tauche (s, 2);
    ASSERT_TRUE (s.t->favorit (true));
    // A foreign id and an empty path leave springeZu neither a list match by id nor a chain to
    // rebuild, so it has to fall back on the favourite's sound.
    s.t->favoriten.back().id = 999;
    s.t->favoriten.back().pfad.clear();
    s.t->geheZu (1);
    // Level 2 leaves the list so that its numbers cannot match either. The move to level 1 comes
    // first to keep the current index inside the shortened list.
    s.t->levelListe.resize (2);
    ASSERT_TRUE (s.t->springeZu (2, 0, -1));
    ASSERT_TRUE (s.aktuell().fremdKlang);
    ASSERT_TRUE (s.fertig());
    s.t->tippe();
    ASSERT_EQ (s.aktuell().nr, 3);
    EXPECT_TRUE (s.t->entwurfListe().empty());
    ASSERT_TRUE (s.t->favorit (true));
    EXPECT_TRUE (s.t->favoriten.back().pfad.empty());
}

TEST (TauchgangFavorit, SpurFavoritNimmtDieKetteSeinesListenLevels)
{
    Stand s;
    tauche (s, 3);
    s.t->spurenModus = true;
    EXPECT_FALSE (s.t->favorit (true));     // no active track

    // Track 1 plays list level 2 while the dive stands on level 3; track 3 is shallower.
    s.t->spuren[3].aktiv = true;
    s.t->spuren[3].level = s.t->levelListe[1];
    s.t->spuren[1].aktiv = true;
    s.t->spuren[1].level = s.t->levelListe[2];
    ASSERT_EQ (s.t->neuesteSpur(), 1);
    ASSERT_TRUE (s.t->favorit (true));
    ASSERT_EQ (s.t->favoriten.size(), 1u);
    // Copied by value: the next favourite is appended to the same vector, which may move its
    // elements, and f.id is compared again at the end.
    const auto f = s.t->favoriten[0];
    EXPECT_EQ (f.id, s.t->levelListe[2].id);
    ASSERT_EQ (f.pfad.size(), 2u);
    EXPECT_EQ (f.pfad[1].vorschlag, s.t->levelListe[2].vorschlag);
    EXPECT_EQ (f.pfad[1].saat, static_cast<std::int32_t> (s.t->levelListe[2].saat));
    ASSERT_EQ (s.t->favoritSpurStaende.size(), 1u);
    EXPECT_EQ (s.t->favoritSpurStaende[0].id, f.id);
    EXPECT_TRUE (s.t->favoritSpurStaende[0].stand->aktiv[1]);
    EXPECT_EQ (s.t->favoritSpurStaende[0].stand->level[3].id, s.t->levelListe[1].id);

    // A track level that is no list level records no chain.
    auto fremd = s.t->levelListe[3];
    // Another id and another seed keep this copy of level 3 from matching its list level. With
    // number 3 it is deeper than track 1, so track 4 becomes the newest.
    fremd.id = 555;
    fremd.saat += 7;
    s.t->spuren[4].aktiv = true;
    s.t->spuren[4].level = fremd;
    ASSERT_TRUE (s.t->favorit (true));
    EXPECT_EQ (s.t->favoriten.back().id, 555);
    EXPECT_TRUE (s.t->favoriten.back().pfad.empty());

    // Unmarking drops its stored track state too.
    ASSERT_TRUE (s.t->favorit (false));
    ASSERT_EQ (s.t->favoritSpurStaende.size(), 1u);
    EXPECT_EQ (s.t->favoritSpurStaende[0].id, f.id);
}

// The newest track is the active one with the highest level number. Tracks 1 and 3 both at 4 give
// 1, track 3 at 5 gives 3, and no active track gives -1.
TEST (TauchgangFavorit, NeuesteSpurBeiGleichstandDieNiedrigere)
{
    Stand s;
    EXPECT_EQ (s.t->neuesteSpur(), -1);
    for (const int spur : { 3, 1 })
    {
        s.t->spuren[static_cast<std::size_t> (spur)].aktiv = true;
        s.t->spuren[static_cast<std::size_t> (spur)].level.nr = 4;
    }
    EXPECT_EQ (s.t->neuesteSpur(), 1);
    s.t->spuren[3].level.nr = 5;
    EXPECT_EQ (s.t->neuesteSpur(), 3);
}
} // namespace

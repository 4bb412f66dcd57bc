// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Steuerstand.h"

#include <gtest/gtest.h>

using namespace steuerstand;

namespace
{
// Checks which levels of a Tauchgang go into the draft list and what starting over or resetting
// the history leaves behind. Both cases fill levelListe and aktuellerIndex by hand, behind the
// entry the list already starts with.
TEST (TauchgangSitzung, EntwurfListeOhneEbeneNull)
{
    Stand s;
    auto& t = *s.t;
    EXPECT_TRUE (t.entwurfListe().empty());
    for (int nr = 1; nr <= 3; ++nr)
    {
        auto l = t.neuerLevel (nr);
        l.saat = static_cast<std::uint32_t> (100 + nr);
        t.levelListe.push_back (l);
    }
    // Index 2 is the level with nr 2, as the starting entry sits at 0. The draft leaves that entry
    // out and stops before nr 3.
    t.aktuellerIndex = 2;
    const auto weg = t.entwurfListe();
    ASSERT_EQ (weg.size(), 2u) << "up to the current level";
    EXPECT_EQ (weg[0].nr, 1);
    EXPECT_EQ (weg[1].saat, 102);
}

TEST (TauchgangSitzung, NeuBeginnenUndVerlaufZuruecksetzen)
{
    Stand s;
    auto& t = *s.t;
    for (int nr = 1; nr <= 2; ++nr)
        t.levelListe.push_back (t.neuerLevel (nr));
    t.aktuellerIndex = 2;
    // Points listening at a level that is about to be removed.
    t.hoer.levelId = t.levelListe.back().id;
    t.offeneDruecke = 2;
    const int meldungen = s.meldungen;
    t.beginneNeu (0);
    EXPECT_EQ (t.levelListe.size(), 1u);
    EXPECT_EQ (t.aktuellerIndex, 0);
    EXPECT_EQ (t.offeneDruecke, 0);
    // The whole restart sends exactly one message, not one per removed level.
    EXPECT_EQ (s.meldungen, meldungen + 1);

    t.levelListe.push_back (t.neuerLevel (1));
    t.aktuellerIndex = 1;
    t.hoer.levelId = t.levelListe.back().id;
    t.setzeVerlaufZurueck();
    EXPECT_EQ (t.levelListe.size(), 1u);
    // The level listened to is gone, so its id must not linger.
    EXPECT_EQ (t.hoer.levelId, 0);
}
} // namespace

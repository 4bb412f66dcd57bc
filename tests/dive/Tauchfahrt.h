// A dive taken a few levels down with instant scripted calculators, level 0 on the default
// source, so that its chains can be recorded and replayed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dive/Steuerstand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tauchfahrt
{
using steuerstand::Stand;
using tvn::Tauchgang;

/** Level 0 gets the default source and its sound. */
inline void aufQuelle (Stand& s)
{
    auto& null = s.t->levelListe.front();
    null.quelle = s.t->standardQuelle;
    null.klang = s.t->standardQuelle->klang;
}

/** Taps until the dive stands on level number tiefe (each tap waits for its calculator). */
inline void tauche (Stand& s, int tiefe)
{
    aufQuelle (s);
    for (int i = 0; i < 4 * tiefe + 4 && s.aktuell().nr < tiefe; ++i)
    {
        s.schritt();
        if (s.t->bestellung.levelId == 0)
            s.t->bestelle();    // the rate was taken over before: nothing ordered yet
        ASSERT_TRUE (s.fertig());
        s.t->tippe();
    }
    ASSERT_EQ (s.aktuell().nr, tiefe);
}

/** Track spur active on a healthy level of number nr with a layer, on the default source. */
inline void aktiviereSpur (Tauchgang& t, int spur, int nr)
{
    auto l = t.neuerLevel (nr);
    l.ebene = std::make_shared<const kvo::rek::FertigeEbene> (steuerstand::ebene (steuerstand::Art::gesund, 0, 0.0f));
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (l.ebene->klang);
    l.quelle = t.standardQuelle;
    l.saat = static_cast<std::uint32_t> (40 + spur);
    auto& sp = t.spuren[static_cast<std::size_t> (spur)];
    sp.level = l;
    sp.aktiv = true;
}

/** Ids of the level list, in order. */
inline std::vector<std::int32_t> ids (const Tauchgang& t)
{
    std::vector<std::int32_t> v;
    for (const auto& l : t.levelListe)
        v.push_back (l.id);
    return v;
}

/** Logs, in order, the discard of a busy calculator (a fresh one is built), an order placed
    (the environment is read, with whether the order in hand was reset) and the sound call. */
struct Zugprotokoll
{
    std::vector<std::string> eintraege;

    void haengeAn (Stand& s)
    {
        s.rs.beiNeuem = [this] { eintraege.push_back ("verwirf"); };
        s.t->umgebung = [this, &s] {
            // Read with an order in hand it is no order placed after a reset.
            eintraege.push_back (s.t->bestellung.levelId == 0 ? "bestelle" : "umgebung");
            return s.umwelt.werte;
        };
        s.t->meldeKlang = [this, &s] {
            ++s.meldungen;
            eintraege.push_back ("meldeKlang");
        };
    }
};
} // namespace tauchfahrt

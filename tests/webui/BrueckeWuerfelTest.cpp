// SPDX-License-Identifier: GPL-3.0-or-later
// The page's dice commands reach the processor: locks (the mix lock never sticks), the roll with
// the level lock, and the undo that sends the whole state again.
#include "BrueckeStand.h"

using BrueckeWuerfel = BrueckeStand;

// Passes JSON messages to the bridge as the page would and compares two places afterwards: the
// dice cup inside the processor and the state the bridge has recorded as sent. The results are
// read right after the call returns, so a message must have taken full effect by then. The tests
// run from single locks, through two rolls and an undo, to the preset init that clears the undo
// again.
TEST_F (BrueckeWuerfel, SchlossSetztNurDieVierGruppen)
{
    const struct
    {
        const char* gruppe;
        bool ebene, modus, fx, shots;
    } faelle[] {
        { "level", true, false, false, false },
        { "mode", false, true, false, false },
        { "fx", false, false, true, false },
        { "shots", false, false, false, true },
        { "mix", false, false, false, false },
        { "quatsch", false, false, false, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.gruppe);
        auto& p = *prozessor;
        // Clears the flags for every row; otherwise the "mode" row would still see the level lock
        // set by the row before it.
        p.wuerfelbecher().schloesserSetzen ({ false, false, false, false });
        // The message is closed by hand behind the group name, so the row "fx" ends in
        // "gruppe":"fx"}.
        seite (juce::String (R"({"typ":"schloss","an":true,"gruppe":")") + f.gruppe + "\"}");
        EXPECT_EQ (p.wuerfelbecher().schloesser().ebene, f.ebene);
        EXPECT_EQ (p.wuerfelbecher().schloesser().modus, f.modus);
        EXPECT_EQ (p.wuerfelbecher().schloesser().fx, f.fx);
        EXPECT_EQ (p.wuerfelbecher().schloesser().shots, f.shots);
        const auto gemerkt = bruecke->gesendet["schloesser"];
        EXPECT_EQ ((bool) gemerkt["fx"], f.fx);
        EXPECT_FALSE ((bool) gemerkt["mix"]);
    }
}

TEST_F (BrueckeWuerfel, WurfMitSchloessernUndUndo)
{
    auto& p = *prozessor;
    auto* saat = p.regler().tvnSaat;
    saat->setValueNotifyingHost (saat->convertTo0to1 (321.0f));
    // Taken after the seed was set, so the comparisons below count only resets that the dice
    // messages cause.
    const int resets = p.tauchgang().ruecksetzZaehler;

    // Numbers and booleans are mixed on purpose: 1 and true both lock, 0 releases.
    seite (R"({"typ":"wuerfel","schloesser":{"level":1,"mode":0,"fx":true,"shots":1,"mix":1}})");
    EXPECT_TRUE (p.wuerfelbecher().schloesser().ebene);
    EXPECT_FALSE (p.wuerfelbecher().schloesser().modus);
    EXPECT_TRUE (p.wuerfelbecher().schloesser().fx);
    EXPECT_TRUE (p.wuerfelbecher().schloesser().shots);
    EXPECT_FALSE ((bool) bruecke->gesendet["schloesser"]["mix"]);
    // The level lock holds the seed and the dive.
    EXPECT_TRUE (p.wuerfelbecher().wuerfelZustand().vorhanden);
    EXPECT_EQ (saat->get(), 321);
    EXPECT_EQ (p.tauchgang().ruecksetzZaehler, resets);

    // With the level lock gone, the roll must change the seed and reset the dive exactly once.
    seite (R"({"typ":"wuerfel","schloesser":{"level":false}})");
    EXPECT_FALSE (p.wuerfelbecher().schloesser().ebene);
    EXPECT_NE (saat->get(), 321);
    EXPECT_EQ (p.tauchgang().ruecksetzZaehler, resets + 1);

    // Drops what the two rolls sent, so the search below sees only the undo's messages.
    kanal.gesendet.clear();
    seite (R"({"typ":"wuerfelZurueck"})");
    // Two rolls were made, but one undo uses up the stored state: the undo is one step deep.
    EXPECT_EQ (saat->get(), 321);
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZustand().vorhanden);
    // Without this flag the test would also pass if no matching message came.
    bool voll = false;
    for (const auto& r : kanal.gesendet)
        if (r.id == "vornaZustand" && r.nutzlast.hasProperty ("kannWuerfelZurueck"))
        {
            voll = true;
            EXPECT_FALSE ((bool) r.nutzlast["kannWuerfelZurueck"]);
        }
    EXPECT_TRUE (voll);
}

TEST_F (BrueckeWuerfel, PresetInitSetztDenKlangZurueck)
{
    auto* hall = prozessor->parameter().getParameter ("fx_hall");
    hall->setValueNotifyingHost (0.9f);
    // The roll comes first to leave an undo state that the init has to drop.
    prozessor->wuerfelbecher().wuerfeln (true);
    seite (R"({"typ":"presetInit"})");
    EXPECT_EQ (hall->getValue(), hall->getDefaultValue());
    EXPECT_FALSE (prozessor->wuerfelbecher().wuerfelZustand().vorhanden);
}

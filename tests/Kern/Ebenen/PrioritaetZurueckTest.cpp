// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/PrioritaetZurueck.h"

#include <gtest/gtest.h>

#include <vector>

using kvo::rek::FadenPrioritaet;
using kvo::rek::PrioritaetZurueck;

namespace
{
// Counts like nice values: higher is lower priority, normal is 0.
struct FalscherFaden final : FadenPrioritaet
{
    // An empty value stands for a thread whose priority cannot be read.
    std::optional<int> jetzt;
    bool zurueckErlaubt = true;
    bool setzenErlaubt = true;
    // Holds accepted values only, in order; a refused call changes neither this list nor jetzt.
    std::vector<int> gesetzt;

    std::optional<int> lies() override { return jetzt; }
    // Everything below 1 becomes 1, while 1 and above come back unchanged. So 5 yields 5 and there
    // is nothing to lower.
    int eineStufeUnterNormal (int wert) override { return wert >= 1 ? wert : 1; }
    bool darfZurueck (int) override { return zurueckErlaubt; }
    bool setze (int wert) override
    {
        if (! setzenErlaubt)
            return false;
        gesetzt.push_back (wert);
        jetzt = wert;
        return true;
    }
};
} // namespace

TEST (PrioritaetZurueck, SetztGenauZurueckWasEsLas)
{
    struct Fall
    {
        const char* was;
        bool an;
        std::optional<int> gelesen;
        bool zurueckErlaubt, setzenErlaubt;
        // The log while the guard lives, and the whole log once it is gone. Reading -7 gives { 1 }
        // and then { 1, -7 }: back to the value read, not to the normal 0.
        std::vector<int> waehrend, danach;
    };
    const Fall faelle[] = {
        { "normal: eine Stufe tiefer und zurueck", true, 0, true, true, { 1 }, { 1, 0 } },
        { "hoch: genau der gelesene Wert", true, -7, true, true, { 1 }, { 1, -7 } },
        { "aus", false, 0, true, true, {}, {} },
        { "nicht lesbar", true, std::nullopt, true, true, {}, {} },
        { "Zuruecksetzen verweigert: nichts gesenkt", true, 0, false, true, {}, {} },
        { "schon tief genug", true, 5, true, true, {}, {} },
        { "Senken verweigert: nichts zurueck", true, 0, true, false, {}, {} },
    };
    for (const auto& f : faelle)
    {
        FalscherFaden faden;
        faden.jetzt = f.gelesen;
        faden.zurueckErlaubt = f.zurueckErlaubt;
        faden.setzenErlaubt = f.setzenErlaubt;
        {
            // The inner scope ends the guard's life before the checks on danach, since its
            // destructor does the restoring.
            const auto guard = PrioritaetZurueck::senke (f.an, faden);
            EXPECT_EQ (faden.gesetzt, f.waehrend) << f.was;
            EXPECT_EQ (guard.gesenkt(), ! f.waehrend.empty()) << f.was;
        }
        EXPECT_EQ (faden.gesetzt, f.danach) << f.was;
        // Holds for refused and unreadable cases too: the thread ends as it began.
        EXPECT_EQ (faden.jetzt, f.gelesen) << f.was;
    }
}

TEST (PrioritaetZurueck, SystemLaesstDenFadenWieErWar)
{
    auto& system = FadenPrioritaet::system();
    const auto vorher = system.lies();
    // The value is dereferenced below, so the test stops here if it is missing.
    ASSERT_TRUE (vorher.has_value());
    {
        const auto guard = PrioritaetZurueck::senke (true);
        // Whether the platform permits lowering depends on the machine, so both outcomes are
        // accepted, each with its own expected priority.
        if (guard.gesenkt())
            EXPECT_EQ (system.lies(), system.eineStufeUnterNormal (*vorher));
        else
            EXPECT_EQ (system.lies(), vorher);
    }
    EXPECT_EQ (system.lies(), vorher);
}

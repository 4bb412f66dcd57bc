// Pins the exact bits of a print with every effect on (HQ saturation, reverb, delay, chorus, both
// filters and both bells), from the start to the accepted level.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Abweichung.h"
#include "support/Zeitgrenze.h"

#include <optional>
#include <utility>

namespace
{
constexpr double rate = 48000.0;

TEST (DruckPruefwert, AllesAnBleibtBitgleich)
{
    testhilfe::KlangAufbau a;
    // Sync is off, so the sound is not stretched to a tempo, and the remaining values bring each
    // effect into the signal.
    const std::pair<const char*, float> werte[] {
        { pid::tvnSync, 0.0f },         { pid::fxChorus, 0.5f },       { pid::fxDelay, 0.4f },
        { pid::fxDelayRueck, 0.6f },    { pid::fxSaettigung, 0.5f },   { pid::fxHall, 0.5f },
        { pid::fxHallGroesse, 0.7f },   { pid::mixHochpass, 40.0f },   { pid::mixTiefpass, 12000.0f },
        { pid::mixGlockeHz[0], 300.0f }, { pid::mixGlockeDb[0], 4.0f }, { pid::mixGlockeHz[1], 3000.0f },
        { pid::mixGlockeDb[1], -3.0f },
    };
    for (const auto& [id, wert] : werte)
        a.setze (id, wert);

    auto& t = a.p->tauchgang();
    auto l = t.neuerLevel (2);
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::tonMitRauschen (220.0, 24000, 9));
    l.rate = rate;
    t.levelListe.push_back (l);
    // A print takes the current level, so the index must move to the new entry after it was
    // appended.
    t.aktuellerIndex = static_cast<int> (t.levelListe.size()) - 1;

    // Stays empty until the callback runs, which keeps "not finished" apart from "failed".
    std::optional<bool> ok;
    a.p->druck().druckStarten ([&ok] (bool o, const juce::String&) { ok = o; });
    // The loop keeps handling messages while it waits, because the report arrives through the
    // message thread.
    ASSERT_TRUE (testhilfe::warteAuf ("the print's end", [&ok] { return ok.has_value(); },
                                      [] { testhilfe::laufeNachrichten (10); }, testhilfe::warteGrenzeMs (60000.0)));
    ASSERT_TRUE (*ok);
    const auto& gedruckt = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)].gedruckt;
    ASSERT_NE (gedruckt, nullptr);
    testhilfe::mitReferenz ("druck_alles_an", *gedruckt);
    EXPECT_EQ (gedruckt->getNumSamples(), 432393);
    // The checksum pins the samples themselves, beyond the length. A deliberate change to the
    // sound needs this value, and the length above if it moved, taken anew.
    EXPECT_EQ (kvo::audioPruefwert (*gedruckt), 2501543344u);
}
} // namespace

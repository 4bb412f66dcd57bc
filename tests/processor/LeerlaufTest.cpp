// SPDX-License-Identifier: GPL-3.0-or-later
// An idle instance settles: once the work its last change caused is done, the background threads
// start nothing more, however long it stays idle.
#include "KlangAufbau.h"

#include "support/ErsatzWurzel.h"
#include "support/Ruhe.h"

#include <functional>

namespace
{
using testhilfe::KlangAufbau;
using testhilfe::laufeNachrichten;
using testhilfe::ruhig;

/** What the background threads have been given so far. */
struct Arbeit
{
    std::int32_t nachrechnungen = 0;   // re-render jobs
    std::int32_t rechnungen = 0;       // calculator jobs
    int dehnungen = 0;                 // stretches

    bool operator== (const Arbeit&) const = default;
};

void PrintTo (const Arbeit& a, std::ostream* os)
{
    *os << "{nachrechnungen " << a.nachrechnungen << ", rechnungen " << a.rechnungen << ", dehnungen " << a.dehnungen
        << "}";
}

Arbeit arbeit (TesselAudioProcessor& p)
{
    return { p.tauchgang().auftragZaehler, p.tauchgang().rechnerAuftraege, p.klangUebergabe().syncDehnung().fertigeDehnungen() };
}

/** Audio blocks and messages, as a host gives them, until the condition holds or ms have passed. */
bool laufeBis (TesselAudioProcessor& p, const std::function<bool()>& bedingung, int ms)
{
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! bedingung() && juce::Time::getMillisecondCounterHiRes() - start < ms)
    {
        puffer.clear();
        p.processBlock (puffer, midi);
        laufeNachrichten (10);
    }
    return bedingung();
}

int levelNr (const TesselAudioProcessor& p)
{
    return p.tauchgang().levelListe[static_cast<std::size_t> (p.tauchgang().aktuellerIndex)].nr;
}

// Generous bounds: real computations on a shared machine, maybe under a sanitizer.
constexpr int grenzeMs = 600000;

/** After settling (within abklingMs), a window longer than the stock's rest after a track change:
    nothing starts. */
void pruefeStille (TesselAudioProcessor& p, int abklingMs = grenzeMs)
{
    ASSERT_TRUE (laufeBis (p, [&] { return ruhig (p); }, abklingMs)) << "the instance did not settle";
    const auto vorher = arbeit (p);
    laufeBis (p, [] { return false; }, 3000);
    const auto nachher = arbeit (p);
    EXPECT_EQ (nachher.nachrechnungen, vorher.nachrechnungen);
    EXPECT_EQ (nachher.rechnungen, vorher.rechnungen);
    EXPECT_EQ (nachher.dehnungen, vorher.dehnungen);
    EXPECT_TRUE (ruhig (p));
}

/** A short one-shot in slot 0 and EVOLVE pressed until level 1 plays. */
void levelEins (KlangAufbau& a)
{
    a.laden (0, a.datei ("kurz.wav", 0.5f, 220.0, 9600));
    auto& p = *a.p;
    ASSERT_TRUE (laufeBis (p, [&] { return p.tauchgang().bereit(); }, grenzeMs));
    p.tauchgang().druecke (true);
    ASSERT_TRUE (laufeBis (p, [&] { return levelNr (p) >= 1; }, grenzeMs)) << "level 1 did not arrive";
}
} // namespace

TEST (Leerlauf, LeereInstanzStartetNichts)
{
    const ErsatzWurzel wurzel ("_leerlauf");
    KlangAufbau a;
    // Nothing to wait for but the first messages.
    pruefeStille (*a.p, 60000);
    // No one-shot: nothing to compute from, so nothing was ever ordered.
    EXPECT_EQ (arbeit (*a.p), Arbeit {});
}

TEST (Leerlauf, NachLevelEinsUndWiederherstellungStartetNichtsMehr)
{
    const ErsatzWurzel wurzel ("_leerlauf");
    juce::MemoryBlock zustand;
    {
        KlangAufbau a;
        levelEins (a);
        pruefeStille (*a.p);
        a.p->getStateInformation (zustand);
    }
    KlangAufbau b;
    b.p->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
    ASSERT_TRUE (laufeBis (*b.p, [&] { return levelNr (*b.p) >= 1; }, grenzeMs)) << "the restored level 1 did not come";
    pruefeStille (*b.p);
}

// Idle blocks give the processor's wake-up timer nothing to pass on, so it rests; the first flag
// the audio side raises is passed by the dive's tick and brings the timer back.
TEST (Leerlauf, WeckdienstRuhtUndKommtMitDerErstenAenderungZurueck)
{
    const ErsatzWurzel wurzel ("_leerlauf");
    KlangAufbau a;
    auto& p = *a.p;
    ASSERT_FALSE (p.weckdienstRuht());
    ASSERT_TRUE (laufeBis (p, [&] { return p.weckdienstRuht(); }, 60000))
        << "the wake-up timer did not rest with idle blocks";

    bool gesetzt = false;
    p.syncWecker().aufgabe = [&gesetzt] { gesetzt = true; };
    a.setze (pid::tvnTempo, 93.0f);
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (puffer, midi); // sees the new tempo and raises its flag
    EXPECT_TRUE (testhilfe::warteMitNachrichten ("the new tempo's task", [&] { return gesetzt; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_FALSE (p.weckdienstRuht());
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Page values to parameters and back, the page's switches and slot arrays, and the settings
// history with its gestures on an injected clock.
#include "webui/ParameterAbbildung.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace kvo::web;

namespace
{
// What the bridge would see: its cache, its status line and its ready resets.
struct Bruecke
{
    std::map<juce::String, juce::var> gemerkt;
    juce::StringArray vergessen;
    juce::StringArray hinweise;
    int bereitZahl = 0;
    // Queried at each call, so a test can switch the session on and off after everything is built.
    bool hoer = false;
    int umgebung = 0;

    // The callbacks hold a pointer to this object, so it must stay in place and outlive the
    // ParameterAbbildung that receives them. They are matched by position: remember, forget,
    // notice, ready, listening session, environment.
    ParameterAbbildung::Seite seite()
    {
        return { [this] (const juce::String& k, const juce::var& v) { gemerkt[k] = v; },
                 [this] (const juce::String& k) { vergessen.add (k); },
                 [this] (const juce::String& t) { hinweise.add (t); },
                 [this] { ++bereitZahl; },
                 [this] { return hoer; },
                 [this] { ++umgebung; } };
    }
};

// Counts gesture begins and ends and value changes of every parameter.
struct Aufzeichner : juce::AudioProcessorParameter::Listener
{
    // Keyed by parameter index. Access creates a missing entry as zero, so a parameter that never
    // moved reads as 0.
    std::map<int, int> anfaenge, enden, aenderungen;
    void parameterValueChanged (int i, float) override { ++aenderungen[i]; }
    // The condition picks the map, and the increment then applies to its entry.
    void parameterGestureChanged (int i, bool beginnt) override { ++(beginnt ? anfaenge : enden)[i]; }
};

// The order of the members matters: abb uses the processor, the page values, the bridge and the
// clock, so it comes last and is destroyed first.
struct Aufbau
{
    TesselAudioProcessor p;
    Bruecke b;
    // Milliseconds, moved by hand, so the tests on timing need no real waiting.
    double uhr = 1000.0;
    std::map<juce::String, double> seitenWerte;
    ParameterAbbildung abb { p, seitenWerte, b.seite(), [this] { return uhr; } };

    double echt (const char* id) { return *echterWert (p.parameter(), id); }
    int index (const char* id) { return p.parameter().getParameter (id)->getParameterIndex(); }
    // Changes a parameter from outside the page and without a gesture, as automation might. The
    // history learns of it only at the next tick.
    void setze (const char* id, float echtWert)
    {
        auto* q = p.parameter().getParameter (id);
        q->setValueNotifyingHost (q->convertTo0to1 (echtWert));
    }
    // One editor tick's share of the history.
    void tick (double ms = 33.0)
    {
        // The clock moves first so that both calls see the new time. The 0 is the generation; a
        // different number would start a new history.
        uhr += ms;
        abb.gestenAltern();
        abb.einstellungenMerken (0);
    }
};
} // namespace

TEST (ParameterAbbildung, TabelleUndRueckweg)
{
    // Fixed on purpose: a row added to the table has to be considered here as well.
    ASSERT_EQ (parameterTabelle().size(), 30u);
    struct Fall
    {
        const char* seitenId;
        double wert;
        const char* parameterId;
        double echt;
        double seite;
    };
    // Each row gives the page's value, the parameter value it must produce and the value shown on
    // the way back. With a raster of 25, a delay of 60 is 2.4 steps, becomes index 2 and returns
    // as 50; 90 is 3.6 steps, becomes 4 and returns as 100. For the saturation, 150 would be 1.5
    // and is held at 1, so 100 comes back.
    const Fall faelle[] = {
        { "mix.hp", 20, pid::mixHochpass, 0, 20 },    // off, shown as 20 Hz
        { "mix.hp", 20.5, pid::mixHochpass, 0, 20 },
        { "mix.hp", 300, pid::mixHochpass, 300, 300 },
        { "fx.dlt", 60, pid::fxDelayZeit, 2, 50 },    // index times its raster
        { "fx.dlt", 90, pid::fxDelayZeit, 4, 100 },
        { "fx.col", 30, pid::fxChroma, -0.3, 30 },    // negative factor
        { "fx.sat", 150, pid::fxSaettigung, 1, 100 }, // limited to the range
        { "mix.s", 0.5, pid::mixSustain, 0.5, 0.5 },
        { "mix.thr", -12.3, pid::mixKompSchwelle, -12.3, -12.3 },
        { "oct", -2, pid::smpOktave, -2, -2 },
    };
    for (const auto& f : faelle)
    {
        // A new setup for each row, so no value carries over from the one before.
        Aufbau a;
        a.abb.param (f.seitenId, f.wert);
        EXPECT_NEAR (a.echt (f.parameterId), f.echt, 1e-3) << f.seitenId << " " << f.wert;
        EXPECT_NEAR (pageWert (*zeileFuer (f.seitenId), a.p.parameter()), f.seite, 1e-9) << f.seitenId;
    }
}

TEST (ParameterAbbildung, SeiteBehaeltIhrenWertOhneEcho)
{
    Aufbau a;
    // A grouped row keeps the page's own number where the parameter cannot show it.
    a.abb.param ("fx.dlt", 60);
    // The parameter itself can only say 50, so without this copy the control would jump away from
    // where the user left it.
    EXPECT_EQ (a.seitenWerte.at ("fx.dlt"), 60.0);
    a.abb.param ("fx.sat", 40);
    EXPECT_EQ (a.seitenWerte.at ("fx.sat"), 40.0);
    // An ungrouped row goes into the bridge's cache under its key.
    a.abb.param ("glide", 25);
    EXPECT_EQ ((double) a.b.gemerkt.at ("glide"), 25.0);
    EXPECT_NEAR (a.echt (pid::tvnGlide), 0.25, 1e-6);
    // Unknown ids do nothing.
    a.abb.param ("fx.gibtsnicht", 3);
    // Just fx.dlt and fx.sat: neither the ungrouped glide nor the unknown id left an entry.
    EXPECT_EQ (a.seitenWerte.size(), 2u);
}

TEST (ParameterAbbildung, StrangeWaehrendDerHoerSitzungAbgelehnt)
{
    Aufbau a;
    const double vorher = a.echt (pid::tvnStrange);
    a.b.hoer = true;
    a.abb.param ("strange", 80);
    EXPECT_EQ (a.echt (pid::tvnStrange), vorher);
    EXPECT_EQ (a.b.hinweise, juce::StringArray ("STRANGE is fixed by the listening session round."));
    EXPECT_TRUE (a.b.vergessen.contains ("strange")); // the page snaps back
    // Only an accepted change may count; the same call after the session raises it to 1.
    EXPECT_EQ (a.b.umgebung, 0);

    a.b.hoer = false;
    a.abb.param ("strange", 80);
    EXPECT_EQ (a.echt (pid::tvnStrange), 80);
    EXPECT_EQ (a.b.umgebung, 1);
}

TEST (ParameterAbbildung, WellenbereichSpiegeltMitReverse)
{
    Aufbau a;
    a.abb.param ("welle.start", 0.25);
    EXPECT_NEAR (a.echt (pid::smpStart), 0.25, 1e-6);
    EXPECT_NEAR ((double) a.b.gemerkt.at ("welleStart"), 0.25, 1e-9);

    a.abb.schalter (pid::smpReverse, true);
    EXPECT_TRUE ((bool) a.b.gemerkt.at ("reverse"));
    // Switching the direction changes the meaning of both edges, so the remembered values must go,
    // or the page would keep showing the old ones.
    EXPECT_TRUE (a.b.vergessen.contains ("welleStart") && a.b.vergessen.contains ("welleEnde"));
    // Played backwards, the page's start is the mirrored end: 1 - 0.25 = 0.75. In the same way, an
    // end of 0.9 becomes a start of 0.1.
    a.abb.param ("welle.start", 0.25);
    EXPECT_NEAR (a.echt (pid::smpEnde), 0.75, 1e-6);
    a.abb.param ("welle.ende", 0.9);
    EXPECT_NEAR (a.echt (pid::smpStart), 0.1, 1e-6);
    // The way back mirrors again, so the page reads its own numbers; true asks for the start,
    // false for the end.
    EXPECT_NEAR (welleSeitenwert (a.p.parameter(), true), 0.25, 1e-9);
    EXPECT_NEAR (welleSeitenwert (a.p.parameter(), false), 0.9, 1e-9);
}

TEST (ParameterAbbildung, SchalterUndPlatzwerte)
{
    Aufbau a;
    Aufzeichner rec;
    auto* sync = a.p.parameter().getParameter (pid::tvnSync);
    sync->addListener (&rec);
    a.abb.schalter (pid::tvnSync, false);
    EXPECT_EQ (a.echt (pid::tvnSync), 0);
    // A switch is a complete gesture by itself and leaves nothing open.
    EXPECT_EQ (rec.anfaenge[sync->getParameterIndex()], 1);
    EXPECT_EQ (rec.enden[sync->getParameterIndex()], 1);
    // The recorder is destroyed before the processor, which must not be left with a pointer to it.
    sync->removeListener (&rec);
    EXPECT_EQ (schalterNameVonParameter (pid::smpMultiPunkt), "multiPoint");
    EXPECT_EQ (schalterNameVonParameter (pid::smpMulti), "multilevel");

    // Builds an event as the page sends it; a null field name leaves the value out.
    auto ereignis = [] (int platz, const char* feld, double wert) {
        auto* o = new juce::DynamicObject();
        o->setProperty ("platz", platz);
        if (feld != nullptr)
            o->setProperty (feld, wert);
        return juce::var (o);
    };
    // Slots count from 1 to 5. Slot 6 and an event without its value must change nothing, not even
    // the cache.
    a.abb.platzParameter (pid::smpBlend, ereignis (6, "wert", 50), "wert", 0.01);
    a.abb.platzParameter (pid::smpBlend, ereignis (2, nullptr, 0), "wert", 0.01);
    EXPECT_EQ (a.b.gemerkt.count ("blend"), 0u);

    // Slot 2 is index 1. 150 * 0.01 = 1.5 is held at 1.0, and the page gets back the whole row in
    // its own unit, hence the 100.
    a.abb.platzParameter (pid::smpBlend, ereignis (2, "wert", 150), "wert", 0.01);
    EXPECT_EQ (a.echt (pid::smpBlend[1]), 1.0);
    EXPECT_EQ (juce::JSON::toString (a.b.gemerkt.at ("blend"), true), "[0, 100, 0, 0, 0]");
    a.abb.platzParameter (pid::smpSlotWuerfel, ereignis (5, "an", 1), "an", 1.0);
    EXPECT_EQ (juce::JSON::toString (a.b.gemerkt.at ("slotWuerfel"), true), "[0, 0, 0, 0, 1]");
}

TEST (ParameterAbbildung, LautstaerkeBegrenzt)
{
    Aufbau a;
    // One value below the range, one above it and one inside: the limits are -60 and 0 dB.
    const std::pair<double, float> faelle[] = { { -80, -60.0f }, { 3, 0.0f }, { -12.5, -12.5f } };
    for (const auto& [db, erwartet] : faelle)
    {
        a.abb.lautstaerke (db);
        EXPECT_EQ (a.p.audioseite().lautstaerkeDb(), erwartet) << db;
    }
}

// A two-second drag: one gesture pair, one undo step, 400 ms after the values stood still.
TEST (ParameterAbbildung, ZiehenGibtEineGesteUndEinenSchritt)
{
    Aufbau a;
    Aufzeichner rec;
    a.p.parameter().getParameter (pid::mixAttack)->addListener (&rec);
    // The first tick records the starting state that undo returns to later.
    a.tick();
    double wert = 10;
    // 61 changes, 33 ms apart. No gap comes near the 400 ms of rest, so the drag must stay one
    // gesture and offer no undo yet.
    for (double t = 0; t < 2000; t += 33)
    {
        a.abb.param ("mix.a", wert += 7);
        a.tick();
        EXPECT_FALSE (a.abb.kannUndo());
    }
    const double losgelassen = a.uhr;
    // The second condition ends the loop if the step never comes, and the checks below then fail.
    while (! a.abb.kannUndo() && a.uhr - losgelassen < 2000)
        a.tick();
    EXPECT_GE (a.uhr - losgelassen, 400.0);
    // Ticks fall on multiples of 33 ms: 396 is still too early, 429 is the first that may close
    // the step. Hence one tick of allowance.
    EXPECT_LT (a.uhr - losgelassen, 400.0 + 34.0);
    const int i = a.index (pid::mixAttack);
    EXPECT_EQ (rec.anfaenge[i], 1);
    EXPECT_EQ (rec.enden[i], 1);
    a.p.parameter().getParameter (pid::mixAttack)->removeListener (&rec);

    // True undoes, false redoes. One undo takes back the entire drag.
    a.abb.einstellungUndoRedo (true);
    EXPECT_EQ (a.echt (pid::mixAttack), 0.0);
    EXPECT_EQ (a.b.bereitZahl, 1); // the page gets the full state
    EXPECT_TRUE (a.abb.kannRedo());
    a.abb.einstellungUndoRedo (false);
    EXPECT_NEAR (a.echt (pid::mixAttack), wert, 0.05);
}

TEST (ParameterAbbildung, UndoNimmtAuchDieUnfertigeAenderung)
{
    Aufbau a;
    a.tick();
    a.setze (pid::mixDecay, 800);
    a.tick(); // still settling
    EXPECT_FALSE (a.abb.kannUndo());
    // Nothing is offered as a finished step yet, but undo must still catch the change that is
    // settling.
    a.abb.einstellungUndoRedo (true);
    EXPECT_NEAR (a.echt (pid::mixDecay), 0.0, 0.05);
    // Long after the time of rest, the restored value must not have been recorded as a change of
    // its own.
    a.tick (1000);
    EXPECT_FALSE (a.abb.kannUndo());
}

TEST (ParameterAbbildung, ZurueckgenommeneAenderungHinterlaesstNichts)
{
    Aufbau a;
    a.tick();
    a.setze (pid::mixRelease, 900);
    a.tick();
    a.tick();
    a.setze (pid::mixRelease, 50); // back where it stood, within 400 ms
    // 30 ticks are 990 ms, enough for a step to appear if one were coming.
    for (int i = 0; i < 30; ++i)
        a.tick();
    EXPECT_FALSE (a.abb.kannUndo());
}

TEST (ParameterAbbildung, HoechstensFuenfzigSchritteUndDieSaatBleibt)
{
    Aufbau a;
    a.tick();
    // One change more than the history keeps. The 500 ms at the end of each round exceed the time
    // of rest, so each round becomes a step of its own.
    for (int k = 1; k <= 51; ++k)
    {
        a.setze (pid::mixAttack, (float) (10 * k));
        // The seed moves in the same round, to show that undo restores one parameter and leaves
        // the other alone.
        a.setze (pid::tvnSaat, (float) k);
        a.tick();
        a.tick (500);
    }
    int schritte = 0;
    while (a.abb.kannUndo())
    {
        a.abb.einstellungUndoRedo (true);
        ++schritte;
    }
    EXPECT_EQ (schritte, 50);
    // The oldest step (back to 0) is gone; the seed was never touched by undo.
    EXPECT_NEAR (a.echt (pid::mixAttack), 10.0, 0.05);
    EXPECT_EQ (a.echt (pid::tvnSaat), 51.0);
}

TEST (ParameterAbbildung, NeueGenerationBeginntNeuenVerlauf)
{
    Aufbau a;
    a.tick();
    a.setze (pid::mixAttack, 100);
    a.tick();
    a.tick (500);
    ASSERT_TRUE (a.abb.kannUndo());
    // The new number alone clears the history; no parameter has changed.
    a.abb.einstellungenMerken (1);
    EXPECT_FALSE (a.abb.kannUndo());
}

TEST (ParameterAbbildung, DestruktorSchliesstOffeneGesten)
{
    TesselAudioProcessor p;
    Bruecke b;
    Aufzeichner rec;
    std::map<juce::String, double> werte;
    auto* q = p.parameter().getParameter (pid::fxHall);
    // Listens from outside the inner block, so that it still hears what happens during the
    // destruction.
    q->addListener (&rec);
    {
        ParameterAbbildung abb (p, werte, b.seite());
        abb.param ("fx.rev", 30);
        // A second change within the open gesture must not begin another one.
        abb.param ("fx.rev", 40);
        EXPECT_TRUE (abb.gesteOffen());
    }
    EXPECT_EQ (rec.anfaenge[q->getParameterIndex()], 1);
    // Nothing aged the gesture here, so the destructor is what ended it. Otherwise the host would
    // be left with a control that is still held.
    EXPECT_EQ (rec.enden[q->getParameterIndex()], 1);
    q->removeListener (&rec);
}

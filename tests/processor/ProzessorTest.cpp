// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fallback/TesselAudioProcessorEditor.h"
#include "Kern/Rezept/PlanerVokabeln.h"
#include "processor/EvolveWort.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/Testsignale.h"
#include "support/Zeitgrenze.h"
#include "support/Umgebungsvariable.h"
#include "webui/WebView2Verfuegbar.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
// Runs the message loop for a while so posted callbacks and timers get their turn.
void laufeNachrichten (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The wrapper type a plug-in client sets before it constructs the processor.
struct WrapperTyp
{
    // JUCE keeps this type until it is set again, so it covers each processor built while the
    // object lives. The destructor puts back Undefined; without that, processors built later in
    // the same thread would still count as wrapped.
    explicit WrapperTyp (juce::AudioProcessor::WrapperType typ) { juce::AudioProcessor::setTypeOfNextNewPlugin (typ); }
    ~WrapperTyp() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// Takes the value in the parameter's own units, such as a choice index or a seed.
// setValueNotifyingHost expects 0..1, hence the conversion.
void setze (juce::RangedAudioParameter* p, float wert)
{
    // A fatal assertion leaves just this helper: on a null parameter the failure is recorded,
    // nothing is written, and the calling test runs on.
    ASSERT_NE (p, nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (wert));
}

TEST (Prozessor, GrundEigenschaften)
{
    TesselAudioProcessor p;
    EXPECT_EQ (p.getName(), "TESSEL");
    EXPECT_EQ (p.getTailLengthSeconds(), 2.0);
    EXPECT_EQ (p.parameter().state.getType().toString(), "TESSEL");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_TRUE (p.tauchgang().spurenModus);
    EXPECT_TRUE (p.tauchgang().umgebung != nullptr);
    EXPECT_TRUE (p.tauchgang().meldeKlang != nullptr);
    EXPECT_TRUE (p.tauchgang().angebot != nullptr);
    EXPECT_TRUE (p.istSamplerModus());
    EXPECT_EQ (p.oktaveWert(), 0);
    // The formats every file reader of the instrument relies on.
    for (auto endung : { ".wav", ".aiff", ".flac", ".ogg", ".mp3" })
        EXPECT_NE (p.formate().findFormatForFileExtension (endung), nullptr) << endung;
}

// The table shows that the output alone decides: a disabled or 5.1 input passes beside a mono or
// stereo output, while a 5.1 or disabled output fails even with a stereo input.
TEST (Prozessor, BusBelegungNurMonoOderStereoAusgang)
{
    TesselAudioProcessor p;
    using Satz = juce::AudioChannelSet;
    const struct
    {
        Satz ein, aus;
        bool erwartet;
    } faelle[] {
        { Satz::stereo(), Satz::stereo(), true },       { Satz::stereo(), Satz::mono(), true },
        { Satz::disabled(), Satz::mono(), true },       { Satz::create5point1(), Satz::stereo(), true },
        { Satz::stereo(), Satz::create5point1(), false }, { Satz::mono(), Satz::create5point1(), false },
        { Satz::stereo(), Satz::disabled(), false },
    };
    for (const auto& f : faelle)
    {
        juce::AudioProcessor::BusesLayout layout;
        // One bus for each direction. JUCE rejects a layout whose bus counts differ from the
        // processor's before it asks the processor, and a disabled set still counts as a bus.
        layout.inputBuses.add (f.ein);
        layout.outputBuses.add (f.aus);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), f.erwartet) << f.ein.getDescription() << " -> "
                                                                     << f.aus.getDescription();
    }
}

TEST (Prozessor, RundumSchalterAusDerUmgebung)
{
    // The switch is on by default, and "0" turns it off. Words are not interpreted: "no" leaves it
    // on.
    const std::pair<const char*, bool> faelle[] { { "0", false }, { "1", true }, { "no", true }, { nullptr, true }, { "", true } };
    for (const auto& [wert, an] : faelle)
    {
        // Declared before the processor, so the variable is in place when the constructor runs and
        // outlives the processor.
        Umgebungsvariable v ("TESSEL_RR", wert);
        TesselAudioProcessor p;
        EXPECT_EQ (p.rrAn(), an) << (wert != nullptr ? wert : "(nicht gesetzt)");
    }
}

// Every word of the recipe copy compared with the processor's; the ones named may differ.
std::vector<std::size_t> abweichendeWorte (const kvo::rek::MotorWerte& a, const kvo::rek::MotorWerte& b)
{
    // Without whole words the last step of the loop would read past the end of the struct.
    static_assert (sizeof (kvo::rek::MotorWerte) % sizeof (float) == 0);
    std::vector<std::size_t> anders;
    // Compares bit patterns, not float values: 0.0 and -0.0 count as different, and a NaN equals
    // itself when its bits match. The word numbers come out in ascending order, which the caller
    // relies on.
    const auto* x = reinterpret_cast<const unsigned char*> (&a);
    const auto* y = reinterpret_cast<const unsigned char*> (&b);
    for (std::size_t i = 0; i < sizeof (kvo::rek::MotorWerte); i += sizeof (float))
        if (std::memcmp (x + i, y + i, sizeof (float)) != 0)
            anders.push_back (i / sizeof (float));
    return anders;
}

std::size_t wortVon (const kvo::rek::MotorWerte& w, const float& feld)
{
    // The byte distance from the start of the struct, divided by the size of a float: a field 12
    // bytes in is word 3. The field must be a member of this very object, since a reference into
    // another copy gives a meaningless number.
    return static_cast<std::size_t> (reinterpret_cast<const unsigned char*> (&feld)
                                     - reinterpret_cast<const unsigned char*> (&w))
           / sizeof (float);
}

// Compares the whole recipe copy with the processor's own, so a switch that changes one field too
// many fails as surely as one that changes nothing.
TEST (Prozessor, UmgebungsSchalterAendernGenauIhreWerte)
{
    TesselAudioProcessor p;
    // The processor's recipe: ersatzStummAn off, so the default switch shows.
    p.rezept().ersatzStummAn = 0.0f;
    // Starts at 1, so that the "0" case of TESSEL_KOPIEFILTER shows up as a difference.
    p.rezept().kopieFilterAn = 1.0f;
    const auto& w = p.rezept();
    // The task is looked up by name, so the test does not depend on its position. If no name
    // matches, the index stays -1 and the assertion below stops the test before it is used as an
    // array index.
    int anker = -1;
    for (int k = 0; k < kvo::rek::anzahlAufgaben; ++k)
        if (std::strcmp (kvo::rek::aufgabeName (k), "anker") == 0)
            anker = k;
    ASSERT_GE (anker, 0);

    const char* const namen[] { "TESSEL_KOPIEFILTER", "TESSEL_ERSATZ", "TESSEL_ATTACKAUSGLEICH",
                                "TESSEL_SCHLEIFE_REPARIERT", "TESSEL_ANKER_OHNE_TP" };
    // The last column lists which words differ, not their values. With nothing set, the copy has
    // ersatzStummAn on while the recipe has it off, so that word is in nearly every row.
    // TESSEL_ERSATZ=0 leaves it off in both, hence the empty list. The rows with "no" and "yes"
    // show that such words do not flip a switch.
    const struct
    {
        const char* variable;
        const char* wert;
        std::vector<std::size_t> anders;
    } faelle[] {
        { nullptr, nullptr, { wortVon (w, w.ersatzStummAn) } },
        { "TESSEL_KOPIEFILTER", "no", { wortVon (w, w.ersatzStummAn) } },
        { "TESSEL_KOPIEFILTER", "0", { wortVon (w, w.ersatzStummAn), wortVon (w, w.kopieFilterAn) } },
        { "TESSEL_ERSATZ", "0", {} },
        { "TESSEL_ATTACKAUSGLEICH", "1", { wortVon (w, w.ersatzStummAn), wortVon (w, w.attackAusgleichAn) } },
        { "TESSEL_SCHLEIFE_REPARIERT", "1",
          { wortVon (w, w.ersatzStummAn), wortVon (w, w.schleifeVonMin), wortVon (w, w.schleifeVonMax) } },
        { "TESSEL_ANKER_OHNE_TP", "1",
          { wortVon (w, w.ersatzStummAn), wortVon (w, w.auf[anker].tpMin), wortVon (w, w.auf[anker].tpMax) } },
        { "TESSEL_ANKER_OHNE_TP", "yes", { wortVon (w, w.ersatzStummAn) } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.variable != nullptr ? juce::String (f.variable) + "=" + f.wert : juce::String ("nichts gesetzt"));
        // All five switches are cleared for each case, so a variable set on the machine that runs
        // the tests cannot add a difference.
        std::vector<std::unique_ptr<Umgebungsvariable>> leer;
        for (auto* n : namen)
            leer.push_back (std::make_unique<Umgebungsvariable> (n, nullptr));
        // Comes after the clearing loop, which would otherwise wipe the value again. As the later
        // declaration it is also destroyed first.
        std::optional<Umgebungsvariable> gesetzt;
        if (f.variable != nullptr)
            gesetzt.emplace (f.variable, f.wert);

        // The processor was built once, before the loop, so the switches have to be read on this
        // call and not in the constructor.
        const auto u = p.umgebungBauen();
        ASSERT_NE (u.motorWerte, nullptr);
        // The environment must own a separate recipe; with a shared one, the switches would write
        // into the processor's settings.
        EXPECT_NE (u.motorWerte.get(), &p.rezept());
        // Sorted because abweichendeWorte reports in memory order, while the table lists fields
        // without regard to their place in the struct.
        auto erwartet = f.anders;
        std::sort (erwartet.begin(), erwartet.end());
        EXPECT_EQ (abweichendeWorte (*u.motorWerte, p.rezept()), erwartet);
    }
    // The loop checks where the copy differs; this part checks the values written, with two
    // switches on at once. Each of the two sets both ends of a range: the anchor's collapses to
    // 20000, the loop's becomes 0 to 0.3.
    Umgebungsvariable anker1 ("TESSEL_ANKER_OHNE_TP", "1");
    Umgebungsvariable schleife ("TESSEL_SCHLEIFE_REPARIERT", "1");
    const auto u = p.umgebungBauen();
    EXPECT_EQ (u.motorWerte->auf[anker].tpMin, 20000.0f);
    EXPECT_EQ (u.motorWerte->auf[anker].tpMax, 20000.0f);
    EXPECT_EQ (u.motorWerte->schleifeVonMin, 0.0f);
    EXPECT_EQ (u.motorWerte->schleifeVonMax, 0.3f);
    EXPECT_EQ (u.motorWerte->ersatzStummAn, 1.0f);
}

// Reads the environment three ways: from an untouched processor, after parameters, tempo and mutes
// have changed, and with a mode held by the current level. Each call of umgebungBauen gives a
// fresh snapshot, so it is called again after every change.
TEST (Prozessor, UmgebungAusParameternUndLevel)
{
    TesselAudioProcessor p;
    auto u = p.umgebungBauen();
    EXPECT_EQ (u.saat, 1234);
    EXPECT_EQ (u.wurzel, 60);
    EXPECT_EQ (u.bpm, 120.0);
    EXPECT_EQ (u.modus, 2);     // RANDOM, the choice default
    EXPECT_EQ (u.strange, 50);
    EXPECT_EQ (u.stummMaske, 0);

    setze (p.regler().tvnSaat, 77.0f);
    setze (p.regler().smpWurzel, 48.0f);
    setze (p.regler().tvnVornaModus, 4.0f);
    setze (p.regler().tvnStrange, 83.0f);
    p.aktuellesTempo().store (97.5);
    p.zonen().zoneStummSetzen (0, true);
    p.zonen().zoneStummSetzen (3, true);
    u = p.umgebungBauen();
    EXPECT_EQ (u.saat, 77);
    EXPECT_EQ (u.wurzel, 48);
    EXPECT_EQ (u.bpm, 97.5);
    EXPECT_EQ (u.modus, 4);     // the user's mode counts outside a listening session
    EXPECT_EQ (u.strange, 83);
    // Zone n sets bit n, so zones 0 and 3 give 1 + 8 = 9.
    EXPECT_EQ (u.stummMaske, 0b01001);

    // A level holding variants keeps its own mode; one outside 0..5 falls back to the choice.
    auto& level = p.tauchgang().levelListe[static_cast<std::size_t> (p.tauchgang().aktuellerIndex)];
    level.modus = 1;
    EXPECT_EQ (p.umgebungBauen().modus, 4) << "without variants the level's mode does not count";
    // One entry is enough for the level's mode to count, even a default-built one: the result
    // moves from the parameter's 4 to the level's 1.
    level.varianten.push_back (std::make_shared<const kvo::rek::FertigeEbene>());
    EXPECT_EQ (p.umgebungBauen().modus, 1);
    // 6 and -1 lie just beyond the two ends of the valid range, so both bounds are checked while
    // the level still holds its variant.
    level.modus = 6;
    EXPECT_EQ (p.umgebungBauen().modus, 4);
    level.modus = -1;
    EXPECT_EQ (p.umgebungBauen().modus, 4);
    level.varianten.clear();
}

TEST (Prozessor, UmgebungOhneParameterNimmtDieVorgaben)
{
    TesselAudioProcessor p;
    // Turns every parameter pointer into null. The values expected below equal those of a fresh
    // processor, so the fallbacks repeat the parameters' defaults, and changing one of them means
    // changing both places.
    p.regler() = {};
    const auto u = p.umgebungBauen();
    EXPECT_EQ (u.saat, 1234);
    EXPECT_EQ (u.wurzel, 60);
    EXPECT_EQ (u.modus, 2);
    EXPECT_EQ (u.strange, 50);
    EXPECT_TRUE (p.istSamplerModus());
    EXPECT_EQ (p.oktaveWert(), 0);
}

// A source and a rate: the dive takes presses.
void bereitMachen (tvn::Tauchgang& t)
{
    // Gives the dive a main sound and one one-shot, each 2400 samples at 48000 Hz, which is 50 ms.
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (440.0, 48000.0, 2400)));
    q->klang = tvn::alsKlang (testhilfe::sinus (220.0, 48000.0, 2400));
    q->id = 1;
    t.standardQuelle = q;
    // The rate is handed over in two steps: stored first, then taken up by pruefeRate. In the
    // other order the check would run before the new rate is there.
    t.neueRate.store (48000.0);
    t.pruefeRate();
}

// Drives the step word by hand, without audio blocks. evolveSchrittAusfuehren takes the word,
// leaves -1 behind and passes the edge on to the dive.
TEST (Prozessor, EvolveWortDrueckenUndLoslassen)
{
    TesselAudioProcessor p;
    auto& t = p.tauchgang();
    bereitMachen (t);
    ASSERT_TRUE (t.bereit());

    // Nothing seen.
    p.evolveSchrittAusfuehren();
    EXPECT_FALSE (t.tasteGedrueckt);
    EXPECT_EQ (p.schrittWort().load(), -1);

    // A press that becomes a hold when kept.
    p.schrittWort().store (evolvewort::gedrueckt);
    p.evolveSchrittAusfuehren();
    EXPECT_EQ (p.schrittWort().load(), -1);
    EXPECT_TRUE (t.tasteGedrueckt);
    // Right after the press it is still open whether this becomes a hold or a tap, so neither flag
    // may be set.
    EXPECT_FALSE (t.haltenAktiv);
    EXPECT_FALSE (t.sofortGetippt);

    // Nothing again: the key stays down.
    p.evolveSchrittAusfuehren();
    EXPECT_TRUE (t.tasteGedrueckt);

    // Released before the hold became active, so it counts as one tap.
    p.schrittWort().store (evolvewort::losgelassen);
    p.evolveSchrittAusfuehren();
    EXPECT_EQ (p.schrittWort().load(), -1);
    EXPECT_FALSE (t.tasteGedrueckt);
    EXPECT_EQ (t.offeneDruecke, 1);
}

// A host's EVOLVE pulse can begin and end between two passes of the message thread (at rest the
// dive's tick passes every 100 ms): the press must still count, and the edges keep their order.
TEST (Prozessor, EvolvePulseZwischenZweiDurchgaengen)
{
    // Every number is one block's parameter value. The values in vorher are followed by one
    // message-thread step, those in kanten by a second. Traced for 1, 0, 1: the first press and
    // its release make one tap, the second press leaves the key down, hence true and 1.
    const struct
    {
        std::vector<float> vorher, kanten;
        bool gedrueckt;
        int druecke;
    } faelle[] {
        { {}, { 1, 0 }, false, 1 },
        { {}, { 1 }, true, 0 },
        { {}, { 1, 0, 1, 0 }, false, 2 },
        { {}, { 1, 0, 1 }, true, 1 },
        // Held in the pass before: its release is a tap, then the key is down again.
        { { 1 }, { 0, 1 }, true, 1 },
        { { 1 }, { 0 }, false, 1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.vorher.size() << " before, " << f.kanten.size() << " edges");
        TesselAudioProcessor p;
        auto& t = p.tauchgang();
        // The same 48000 that bereitMachen stores, so both agree on the rate and the dive is still
        // ready when it is asserted below.
        p.prepareToPlay (48000.0, 512);
        bereitMachen (t);
        // The test passes the message thread's step itself.
        p.evolveWecker().aufgabe = [] {};
        juce::AudioBuffer<float> puffer (2, 512);
        juce::MidiBuffer midi;
        auto* evolve = p.parameter().getParameter (pid::tvnEvolve);
        ASSERT_NE (evolve, nullptr);
        // Gives every value its own block, so the audio side meets the edges one by one, but runs
        // the step just once at the end. Several edges are then waiting for that single step. An
        // empty list still runs the step, with nothing to take.
        const auto bloecke = [&] (const std::vector<float>& werte)
        {
            for (const float w : werte)
            {
                evolve->setValueNotifyingHost (w);
                p.processBlock (puffer, midi);
            }
            p.evolveSchrittAusfuehren();
        };
        bloecke (f.vorher);
        ASSERT_TRUE (t.bereit());
        bloecke (f.kanten);
        // One step has to take all waiting edges. A leftover would reach the dive in a later pass,
        // after newer presses may have come in.
        EXPECT_EQ (p.schrittWort().load(), evolvewort::leer);
        EXPECT_EQ (t.tasteGedrueckt, f.gedrueckt);
        EXPECT_EQ (t.offeneDruecke, f.druecke);
    }
}

// The parameter's EVOLVE is the page's: in tracks mode, outside a listening session and above the
// egg, the tracks' pass; everywhere else a press of the key.
TEST (Prozessor, EvolveWortWieDieSeite)
{
    // The first row meets all three conditions for a tracks' pass. Each of the others breaks
    // exactly one: level 0, tracks mode off, or a listening session on.
    const struct
    {
        bool spuren;
        int nr;
        bool hoer;
        bool durchgang;
    } faelle[] {
        { true, 2, false, true },
        { true, 0, false, false },
        { false, 2, false, false },
        { true, 2, true, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << "tracks " << f.spuren << ", level " << f.nr << ", session " << f.hoer);
        TesselAudioProcessor p;
        auto& t = p.tauchgang();
        bereitMachen (t);
        t.spurenModus = f.spuren;
        t.hoerModus = f.hoer;
        // Level 0 is what the dive starts on, so nothing is added for it. A higher level needs a
        // sound, a place in the list and the current index pointing at it.
        if (f.nr > 0)
        {
            auto l = t.neuerLevel (f.nr);
            l.klang = tvn::alsKlang (testhilfe::sinus (330.0, 48000.0, 2400));
            t.levelListe.push_back (l);
            t.aktuellerIndex = (int) t.levelListe.size() - 1;
        }
        // Read after the level is set up, so that just the growth caused by the step below counts,
        // whatever the starting number is.
        const int durchgaenge = t.durchgangNr;
        p.schrittWort().store (evolvewort::gedrueckt);
        p.evolveSchrittAusfuehren();
        EXPECT_EQ (t.durchgangNr > durchgaenge, f.durchgang);
        // The two outcomes exclude each other: a word that starts a pass must not also press the
        // key, which would then wait for a release.
        EXPECT_EQ (t.tasteGedrueckt, ! f.durchgang);
    }
}

TEST (Prozessor, EvolveOhneBereitenTauchgangDruecktNicht)
{
    TesselAudioProcessor p;
    ASSERT_FALSE (p.tauchgang().bereit());
    p.schrittWort().store (evolvewort::gedrueckt);
    p.evolveSchrittAusfuehren();
    EXPECT_FALSE (p.tauchgang().tasteGedrueckt);
    // The word is taken even though the dive cannot use it. If it stayed, the old press would take
    // effect as soon as a source arrived.
    EXPECT_EQ (p.schrittWort().load(), -1);
}

TEST (Prozessor, WeckerLaufenAufDemNachrichtenThread)
{
    TesselAudioProcessor p;
    int laeufe = 0;
    // Replaces the wake-up's own task with a counter, which makes the number of runs visible.
    p.knacksWecker().aufgabe = [&laeufe] { ++laeufe; };
    // Woken several times before the timer passes it on: runs once.
    p.knacksWecker().wecken();
    p.knacksWecker().wecken();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the click wake-up's task", [&] { return laeufe > 0; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    // The wait above ends at the first run. Passing on what is still queued gives a wrong second
    // run the chance to show before the count is checked.
    ASSERT_TRUE (testhilfe::nachrichtenDurch());
    EXPECT_EQ (laeufe, 1);

    // The time is set on the audio side and becomes visible in letzteNoteMs through the wake-up.
    // 4321.5 has an exact binary form, so comparing with == is sound here.
    p.audioseite().noteZeitSetzen (4321.5);
    p.zeitWecker().wecken();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the note time on the message thread", [&] { return p.letzteNoteMs() == 4321.5; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (p.letzteNoteMs(), 4321.5);

    // The EVOLVE wake-up takes the step word on the message thread.
    p.schrittWort().store (evolvewort::losgelassen);
    p.evolveWecker().wecken();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the step word taken", [&] { return p.schrittWort().load() == -1; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (p.schrittWort().load(), -1);
}

TEST (Prozessor, NachrichtNachDemEndeBleibtOhneWirkung)
{
    // Lives outside the inner scope because the posted tasks hold a reference to it, and the
    // second one is still queued when the processor is gone.
    int gelaufen = 0;
    {
        TesselAudioProcessor p;
        p.amNachrichtenThread ([&gelaufen] (TesselAudioProcessor& q) {
            ++gelaufen;
            q.zustandsMeldungSetzen ("lebt");
        });
        ASSERT_TRUE (testhilfe::nachrichtenDurch());
        EXPECT_EQ (gelaufen, 1);
        EXPECT_EQ (p.zustandsMeldung(), "lebt");

        // Posted from a worker, delivered after the processor went.
        std::thread ([&p, &gelaufen] { p.amNachrichtenThread ([&gelaufen] (TesselAudioProcessor& q) {
                         ++gelaufen;
                         q.zustandsMeldungSetzen ("zu spaet");
                     }); }).join();
    }
    // The worker was joined inside the scope, so it used a living processor, and no messages ran
    // between the join and the end of that scope. The second task is therefore delivered here at
    // the earliest and must be dropped, not called with a dead processor.
    ASSERT_TRUE (testhilfe::nachrichtenDurch());
    EXPECT_EQ (gelaufen, 1);
}

TEST (Prozessor, ZwanzigInstanzenNacheinander)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 20; ++i)
    {
        // Owned by the loop body, so each instance is destroyed before the next is built and its
        // shutdown is part of the measured time.
        auto p = std::make_unique<TesselAudioProcessor>();
        laufeNachrichten (5);
        EXPECT_EQ (p->tauchgang().offeneBegraebnisse(), 0);
    }
    // Each goes within its bounded waits; an idle dive ends at once. A hang, not a speed.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, testhilfe::warteGrenzeMs (20 * 2000.0))
        << "the ends of twenty instances";
}

TEST (Prozessor, ZufallsSaatNurUnterEinemWrapper)
{
    {
        // Without a wrapper neither the constructor nor an explicit zufallsSaat changes the seed,
        // even with the generator set to a known state. That keeps directly built processors, as
        // in the other tests, repeatable.
        TesselAudioProcessor direkt;
        EXPECT_EQ (direkt.regler().tvnSaat->get(), 1234);
        direkt.zufall().setSeed (42);
        direkt.zufallsSaat();
        EXPECT_EQ (direkt.regler().tvnSaat->get(), 1234);
    }

    // Declared ahead of the processors, because the type is read during construction. It stays in
    // force for the four in the loop and for the one after it.
    WrapperTyp vst3 (juce::AudioProcessor::wrapperType_VST3);
    // A single draw may land on 1234 by chance, one time in 10000. It is enough that one of the
    // four differs.
    bool andererWert = false;
    for (int i = 0; i < 4; ++i)
    {
        TesselAudioProcessor p;
        const int saat = p.regler().tvnSaat->get();
        EXPECT_GE (saat, 0);
        EXPECT_LE (saat, 9999);
        andererWert = andererWert || saat != 1234;
    }
    EXPECT_TRUE (andererWert) << "the constructor draws a seed";

    // One step of the 48-bit generator: (x >> 16) * 10000 >> 32.
    TesselAudioProcessor p;
    // Set after construction, since the constructor has already drawn from the generator and moved
    // its state on.
    p.zufall().setSeed (42);
    std::uint64_t x = 42;
    x = (x * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
    // The upper 32 bits are scaled to 0..9999. From 42 the step gives 1059025964525; shifted by 16
    // that is 16159453, times 10000 and shifted by 32 it is 37.
    const auto erwartet = static_cast<int> (((x >> 16) * 10000ULL) >> 32);
    p.zufallsSaat();
    EXPECT_EQ (p.regler().tvnSaat->get(), erwartet);
    EXPECT_EQ (p.umgebungBauen().saat, erwartet);
}

TEST (Prozessor, ZustandRundreiseUndMuell)
{
    TesselAudioProcessor a;
    setze (a.regler().mixKomp, 4.0f);
    setze (a.regler().smpBlend[2], 0.35f);
    setze (a.regler().tvnVornaModus, 5.0f);
    juce::MemoryBlock block;
    a.getStateInformation (block);

    TesselAudioProcessor b;
    b.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (b.regler().mixKomp->get(), 4.0f);
    EXPECT_FLOAT_EQ (b.regler().smpBlend[2]->get(), 0.35f);
    EXPECT_EQ (b.regler().tvnVornaModus->getIndex(), 5);

    // The whole saved state serves as the reference, so a change to any saved value is noticed,
    // not just to the three set above.
    juce::MemoryBlock vorher;
    b.getStateInformation (vorher);
    // Garbage, a foreign root and a cut block change nothing.
    const char muell[] = "kein Zustand";
    b.setStateInformation (muell, sizeof (muell));
    juce::MemoryBlock fremd;
    // A well-formed block in JUCE's binary form whose root has another name, so it can be decoded
    // and has to be refused because of that name.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("ANDERS"), fremd);
    b.setStateInformation (fremd.getData(), static_cast<int> (fremd.getSize()));
    // Begins like a real state but ends halfway, so a matching start alone must not be enough to
    // replace anything.
    b.setStateInformation (block.getData(), static_cast<int> (block.getSize()) / 2);
    b.setStateInformation (nullptr, 0);
    juce::MemoryBlock danach;
    b.getStateInformation (danach);
    EXPECT_EQ (danach, vorher);
}

TEST (Prozessor, ZweiEditorenNutzenDieEinmaligeAntwort)
{
    TesselAudioProcessor p;
    // Each editor is destroyed at the end of its pass, before the processor it belongs to.
    // createEditor hands over ownership, which the unique_ptr takes.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        // No view program beside the test program: the classic editor.
        EXPECT_NE (dynamic_cast<TesselAudioProcessorEditor*> (editor.get()), nullptr);
    }
    EXPECT_FALSE (webView2Verfuegbar());
    // Two editors and the direct question above add up to one real query: the answer is kept and
    // used again. The count belongs to no processor, so queries by other tests in the same run
    // would show in it too.
    EXPECT_EQ (webView2Anfragen(), 1);
}
} // namespace

// Printing: the offline render, the start's refusals and note length, the accept and its undo,
// a level change and a processor destroyed while the job renders.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "content/PresetTesthilfe.h"
#include "support/Zeitgrenze.h"

#include <cmath>
#include <optional>

namespace
{
using testhilfe::KlangAufbau;

// Holds 0.5 on both channels from the note-on until `nachklang` samples after the note-off
// (forever when negative) and notes where the events fell.
class Pruefinstrument final : public testhilfe::ParameterProzessor
{
public:
    // The latency is merely reported to the host side. The instrument does not delay its sound, so
    // a renderer that drops the reported samples shortens the result by exactly that much.
    Pruefinstrument (int latenz, int klang) : nachklang (klang) { setLatencySamples (latenz); }

    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& midi) override
    {
        // All events are read before the first sample is written, so a note starting or ending
        // inside this block takes effect at its exact sample.
        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            if (msg.isNoteOn())
                an = position + m.samplePosition;
            else if (msg.isNoteOff())
                aus = position + m.samplePosition;
        }
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const std::int64_t t = position + i;
            // With note-on at 0, note-off at 12000 and nachklang 1000, samples 0 to 12999 sound,
            // which makes 13000. A note-off that has not come yet, or a negative nachklang, keeps
            // it sounding.
            const bool klingt = an >= 0 && t >= an && (aus < 0 || nachklang < 0 || t < aus + nachklang);
            for (int c = 0; c < b.getNumChannels(); ++c)
                b.setSample (c, i, klingt ? 0.5f : 0.0f);
        }
        // Advanced last, since both the event positions and the sample times above count from the
        // start of this block.
        position += b.getNumSamples();
        ++bloecke;
    }
    using juce::AudioProcessor::processBlock;

    const int nachklang;
    // Positions are absolute over all blocks, and -1 means that the event has not been seen.
    std::int64_t position = 0, an = -1, aus = -1;
    int bloecke = 0;
};

constexpr double rate = 48000.0;

TEST (DruckRendern, HaltenAusklangKuerzenUndBlende)
{
    const struct
    {
        const char* fall;
        int laenge, latenz, nachklang;
        std::int64_t noteAus; // where the note-off falls
        // Note-off plus ring-on minus latency: 12000 + 1000 - 300 = 12700.
        int erwartet;         // result length, -1: cut at the tail limit
    } faelle[] {
        { "viertel Sekunde", 12000, 0, 1000, 12000, 13000 },
        { "genau ein Block", 512, 0, 100, 512, 612 },
        { "Latenz vorn weg", 12000, 300, 1000, 12000, 12700 },
        { "klingt nie aus", 4800, 0, -1, 4800, -1 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        Pruefinstrument instrument (f.latenz, f.nachklang);
        const auto aus = Druck::druckRendern (instrument, 61, f.laenge, rate);
        // The note starts in the very first sample and the note-off is not moved by the latency.
        // Latency is taken off the result instead.
        EXPECT_EQ (instrument.an, 0);
        EXPECT_EQ (instrument.aus, f.noteAus);
        ASSERT_EQ (aus.getNumChannels(), 2);
        const int n = aus.getNumSamples();
        if (f.erwartet >= 0)
        {
            EXPECT_EQ (n, f.erwartet);
            // It stops once 0.3 s of silence followed the sound.
            const double stilleNachEnde = instrument.bloecke * 512.0 - (f.noteAus + f.nachklang);
            // Counts what was rendered, not what was returned. For a sound ending at 13000 the
            // total must lie from 27400 up to 28424 samples, so 54 or 55 blocks of 512.
            EXPECT_GE (stilleNachEnde, 0.3 * rate);
            EXPECT_LT (stilleNachEnde, 0.3 * rate + 1024.0);
        }
        else
        {
            // The latency is added back because it was cut from the result. The tail limit is 10 s
            // after the note-off, 480000 samples, give or take one block.
            const double nachAus = n + f.latenz - static_cast<double> (f.noteAus);
            EXPECT_GE (nachAus, 10.0 * rate - 512.0);
            EXPECT_LE (nachAus, 10.0 * rate + 512.0);
        }
        // The last 5 ms fall linearly to exactly 0; before them the sound is untouched.
        const int h = std::min (240, n / 4);
        // 5 ms are 240 samples, but a short result fades over a quarter of its length: 612 samples
        // give h = 153, and 76 samples before the end the value is 0.5 * 76 / 153, about 0.25.
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (aus.getSample (c, n - 1), 0.0f);
            EXPECT_FLOAT_EQ (aus.getSample (c, n - 1 - h / 2), 0.5f * static_cast<float> (h / 2) / static_cast<float> (h));
            EXPECT_FLOAT_EQ (aus.getSample (c, n - 1 - h), 0.5f);
            EXPECT_FLOAT_EQ (aus.getSample (c, 0), 0.5f);
        }
    }
}

TEST (DruckRendern, AbbruchZwischenDenBloecken)
{
    Pruefinstrument instrument (0, -1);
    int gefragt = 0;
    // Answers no three times and yes on the fourth call. Exactly three blocks then show that the
    // question comes before each block, and an abort returns an empty buffer instead of a partial
    // sound.
    const auto aus = Druck::druckRendern (instrument, 60, 48000, rate, [&] { return ++gefragt > 3; });
    EXPECT_EQ (aus.getNumSamples(), 0);
    EXPECT_EQ (instrument.bloecke, 3);
}

tvn::Klang sinusKlang (int frames, float pegel = 0.4f, double abtast = rate)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, abtast, frames, pegel));
}

// A level of the dive with that sound, made current.
tvn::Tauchgang::Level& levelSetzen (TesselAudioProcessor& p, int nr, tvn::Klang klang, double levelRate = rate,
                                    double bpm = 120.0)
{
    auto& t = p.tauchgang();
    // The level comes from the dive itself, which gives it the id that the accept compares later.
    auto l = t.neuerLevel (nr);
    l.klang = std::move (klang);
    l.rate = levelRate;
    l.bpm = bpm;
    t.levelListe.push_back (l);
    t.aktuellerIndex = static_cast<int> (t.levelListe.size()) - 1;
    // Refers to the entry in levelListe, not to the local copy. Appending another level may move
    // it, so don't keep the reference across a second call.
    return t.levelListe.back();
}

// Collects the report of one print. An empty ok means that no report has come.
struct Ausgang
{
    std::optional<bool> ok;
    juce::String text;
    // The callback holds this object's address, so the Ausgang must stay where it is and live
    // until the report has come or can no longer come.
    Druck::DruckRueckmeldung rueckmeldung()
    {
        return [this] (bool o, const juce::String& t) {
            ok = o;
            text = t;
        };
    }
};

// Runs the message loop until the print reported.
testing::AssertionResult warte (const Ausgang& a)
{
    return testhilfe::warteAuf ("the print's report", [&a] { return a.ok.has_value(); },
                                [] { testhilfe::laufeNachrichten (10); }, testhilfe::warteGrenzeMs (60000.0));
}

// Expects a valid aktuellerIndex. It looks the level up afresh on each call, so it can be used
// after the list has changed.
const tvn::Tauchgang::Level& aktuell (const TesselAudioProcessor& p)
{
    return p.tauchgang().levelListe[static_cast<std::size_t> (p.tauchgang().aktuellerIndex)];
}

// Gives the normalised value from 0 to 1, the same scale as getDefaultValue, so the two can be
// compared directly.
float normiert (TesselAudioProcessor& p, const char* id) { return p.parameter().getParameter (id)->getValue(); }

TEST (DruckStart, Verweigerungen)
{
    const struct
    {
        const char* fall;
        int frames; // of the level's sound, 0: no level
        bool zweimal;
        const char* text;
    } faelle[] {
        { "nichts da", 0, false, "Nothing to print yet - feed the egg first." },
        { "63 Samples", 63, false, "Nothing to print yet - feed the egg first." },
        { "laeuft schon", 4800, true, "Already printing." },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        KlangAufbau a;
        if (f.frames > 0)
            levelSetzen (*a.p, 2, sinusKlang (f.frames));
        // Two receivers, so that the refusal of the second start cannot overwrite the result of
        // the first.
        Ausgang erster, zweiter;
        a.p->druck().druckStarten (erster.rueckmeldung());
        auto& letzter = f.zweimal ? zweiter : erster;
        if (f.zweimal)
        {
            // The state must be set by the time druckStarten returns. No message has been handled
            // yet.
            EXPECT_TRUE (a.p->druck().druckLaeuft());
            a.p->druck().druckStarten (zweiter.rueckmeldung());
        }
        // Nothing ran the message loop in between, so the answer must come from within
        // druckStarten itself.
        ASSERT_TRUE (letzter.ok.has_value()) << "a refusal answers at once";
        EXPECT_FALSE (*letzter.ok);
        EXPECT_EQ (letzter.text, f.text);
        if (f.zweimal)
        {
            // The refused second start must leave the first print alone: it still finishes and
            // succeeds.
            ASSERT_TRUE (warte (erster));
            EXPECT_TRUE (*erster.ok) << erster.text;
            EXPECT_FALSE (a.p->druck().druckLaeuft());
        }
        else
        {
            EXPECT_FALSE (a.p->druck().druckLaeuft());
        }
    }
}

TEST (DruckStart, NotenlaengeGrundtonUndDehnung)
{
    const struct
    {
        const char* fall;
        int frames;
        double levelRate;
        float start, ende;
        int oktave;
        bool sync;
        double tempo, levelBpm;
        // At 48000 Hz: half of 48000 frames, one octave up, is 12000. 24000 frames at 24000 Hz are
        // 48000, the swapped excerpt halves that to 24000 and the octave down doubles it back to
        // 48000. A sound of 100 is raised to 512.
        int laenge;
        // 0 means that no stretch is asked for. With sync on it is the current tempo, not the
        // level's.
        double dehnTempo;
    } faelle[] {
        { "Ausschnitt eine Oktave hoch", 48000, rate, 0.25f, 0.75f, 1, false, 120.0, 120.0, 12000, 0.0 },
        { "kurzer Klang haelt einen Block", 100, rate, 0.0f, 1.0f, 0, false, 120.0, 120.0, 512, 0.0 },
        { "halbe Rate, umgekehrter Ausschnitt", 24000, 24000.0, 0.75f, 0.25f, -1, false, 120.0, 120.0, 48000, 0.0 },
        { "Sync aus dehnt nicht", 48000, rate, 0.0f, 1.0f, 0, false, 150.0, 100.0, 48000, 0.0 },
        { "Sync an dehnt auf das Tempo", 48000, rate, 0.0f, 1.0f, 0, true, 150.0, 100.0, -1, 150.0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        KlangAufbau a;
        // A loaded slot gives the processor blend tracks to hand over, which the pointer
        // comparison further down depends on.
        a.laden (0, a.datei ("eins.wav"));
        a.setze (pid::smpStart, f.start);
        a.setze (pid::smpEnde, f.ende);
        a.setze (pid::smpOktave, static_cast<float> (f.oktave));
        a.setze (pid::smpWurzel, 57.0f);
        a.setze (pid::tvnSync, f.sync ? 1.0f : 0.0f);
        a.p->aktuellesTempo().store (f.tempo);
        const auto& l = levelSetzen (*a.p, 4, sinusKlang (f.frames, 0.4f, f.levelRate), f.levelRate, f.levelBpm);

        Druck::DruckAuftrag auftrag;
        juce::String fehler;
        // Prepares the job without rendering it, so the note, length and second processor can be
        // inspected directly.
        ASSERT_TRUE (a.p->druck().druckVorbereiten (auftrag, fehler)) << fehler;
        EXPECT_EQ (auftrag.note, 57);
        EXPECT_EQ (auftrag.levelId, l.id);
        EXPECT_EQ (auftrag.rate, rate);
        EXPECT_EQ (auftrag.dehnTempo, f.dehnTempo);
        // The stretched case accepts 32000 to 56000: 48000 * 100 / 150 is 32000, and half a second
        // adds at most 24000.
        if (f.laenge >= 0)
            EXPECT_EQ (auftrag.laenge, f.laenge);
        else // stretched to 100/150 of its length plus at most half a second that rings on
            EXPECT_NEAR (auftrag.laenge, 32000 + 12000, 12000);
        ASSERT_NE (auftrag.instanz, nullptr);
        auto& instanz = dynamic_cast<TesselAudioProcessor&> (*auftrag.instanz);
        EXPECT_TRUE (instanz.festeBlende());
        // Checked first because two null pointers would also compare equal and prove nothing.
        ASSERT_NE (a.p->stimmen().blendSpurenJetzt(), nullptr);
        EXPECT_EQ (instanz.stimmen().blendSpurenJetzt(), a.p->stimmen().blendSpurenJetzt())
            << "its own empty slots must not replace our blend tracks";
        EXPECT_EQ (instanz.getSampleRate(), rate);
        // Loop and quality belong to the print instance and are set there, whereas the excerpt is
        // carried over from the processor.
        EXPECT_EQ (instanz.regler().smpLoop->get(), false);
        EXPECT_EQ (instanz.regler().fxGuete->getIndex(), 2);
        EXPECT_EQ (instanz.regler().smpStart->get(), a.p->regler().smpStart->get()) << "the same excerpt plays";
    }
}

// Sets every sound and kept parameter of the accept table to a value away from its default.
void klangEinstellen (KlangAufbau& a)
{
    // A value left at its default could not show whether the accept reset it. The seed and the
    // mode at the end are the two that must survive.
    a.setze (pid::fxHall, 0.5f);
    a.setze (pid::mixRelease, 100.0f);
    a.setze (pid::smpBlend[0], 0.3f);
    a.setze (pid::smpStart, 0.1f);
    a.setze (pid::fxDelay, 0.3f);
    a.setze (pid::fxChorus, 0.4f);
    a.setze (pid::tvnSaat, 77.0f);
    a.setze (pid::tvnVornaModus, 3.0f);
}

TEST (DruckUebernahme, SetztKlangwerteZurueckUndUndoHoltSie)
{
    KlangAufbau a;
    klangEinstellen (a);
    auto& p = *a.p;
    levelSetzen (p, 3, sinusKlang (24000));
    // The print must land on the same level, so its id is kept before the job starts.
    const int levelId = aktuell (p).id;
    std::map<juce::String, float> vorher;
    // Both groups are recorded: the first four ids are reset by the accept, the last two are kept.
    for (const char* id : { pid::fxHall, pid::mixRelease, pid::smpBlend[0], pid::smpStart, pid::tvnSaat, pid::tvnVornaModus })
        vorher[id] = normiert (p, id);

    Ausgang aus;
    p.druck().druckStarten (aus.rueckmeldung());
    ASSERT_TRUE (warte (aus));
    ASSERT_TRUE (*aus.ok) << aus.text;
    EXPECT_TRUE (aus.text.isEmpty());
    EXPECT_FALSE (p.druck().druckLaeuft());

    const auto& l = aktuell (p);
    EXPECT_EQ (l.id, levelId);
    ASSERT_NE (l.gedruckt, nullptr);
    const auto& g = *l.gedruckt;
    ASSERT_EQ (g.getNumChannels(), 2);
    EXPECT_GT (g.getMagnitude (0, g.getNumSamples()), 0.05f);
    for (int c = 0; c < 2; ++c)
    {
        // The fade must still end on exact zero after the rounding to 24 bits.
        EXPECT_EQ (g.getSample (c, g.getNumSamples() - 1), 0.0f);
        for (int i = 0; i < g.getNumSamples(); ++i)
        {
            // 8388608 is 2^23, the number of 24-bit steps up to full scale. Scaling by a power of
            // two is exact, so a value on the grid gives a whole number without any tolerance.
            const double stufe = static_cast<double> (g.getSample (c, i)) * 8388608.0;
            ASSERT_EQ (stufe, std::round (stufe)) << "sample " << i << " is off the 24-bit grid";
        }
    }

    for (const char* id : { pid::fxHall, pid::mixRelease, pid::smpBlend[0], pid::smpStart })
        EXPECT_EQ (normiert (p, id), p.parameter().getParameter (id)->getDefaultValue()) << id;
    for (const char* id : { pid::tvnSaat, pid::tvnVornaModus })
        EXPECT_EQ (normiert (p, id), vorher[id]) << id;

    ASSERT_EQ (p.druck().druckVorher().size(), 1u);
    // The undo record holds a fixed set of parameters, not just the altered ones: smpEnde is in it
    // although this test left it alone.
    const auto& baum = p.druck().druckVorher().front();
    EXPECT_EQ (baum.getType().toString(), "Vorher");
    for (const char* id : { pid::fxHall, pid::mixRelease, pid::smpBlend[0], pid::smpBlend[4], pid::smpStart, pid::smpEnde,
                            pid::smpReverse, pid::smpOktave, pid::smpSlotWuerfel[1], pid::tvnChaos, pid::tvnGlide,
                            pid::smpLoop, pid::mixGlockeDb[1], pid::fxGuete })
        EXPECT_TRUE (baum.hasProperty (id)) << id;
    // What the accept doesn't reset must not be recorded either, or an undo would overwrite later
    // changes to it.
    for (const char* id : { pid::tvnSaat, pid::tvnVornaModus, pid::tvnModus, pid::smpWurzel, pid::smpSlotWuerfel[0],
                            pid::smpOffset[0], pid::tvnSync, pid::tvnStrange, pid::smpMulti })
        EXPECT_FALSE (baum.hasProperty (id)) << id;
    // The record keeps normalised values, the scale of vorher.
    EXPECT_FLOAT_EQ (static_cast<float> (baum[juce::Identifier (pid::fxHall)]), vorher[pid::fxHall]);

    // The thread that rendered carries its name.
    bool benannt = false;
    // Linux lists the living threads of the process here, with the name of each in comm. The
    // render thread must therefore still exist after its job has ended.
    for (const auto& e : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        benannt = benannt || e.getChildFile ("comm").loadFileAsString().trim() == "VORNA Druck";
    EXPECT_TRUE (benannt);

    // One undo removes the printed sound, restores the values and uses up the record, so the
    // second call below finds nothing and returns false.
    EXPECT_TRUE (p.druck().printZuruecknehmen());
    EXPECT_EQ (aktuell (p).gedruckt, nullptr);
    for (const auto& [id, wert] : vorher)
        EXPECT_FLOAT_EQ (normiert (p, id.toRawUTF8()), wert) << id;
    EXPECT_TRUE (p.druck().druckVorher().empty());
    EXPECT_FALSE (p.druck().printZuruecknehmen());
}

TEST (DruckUebernahme, LevelWechselVerwirftDenDruck)
{
    KlangAufbau a;
    klangEinstellen (a);
    auto& p = *a.p;
    levelSetzen (p, 3, sinusKlang (24000));
    const float hall = normiert (p, pid::fxHall);

    Ausgang aus;
    p.druck().druckStarten (aus.rueckmeldung());
    ASSERT_FALSE (aus.ok.has_value());
    // Runs before any message is handled, so the finished print meets a different current level
    // than the one it was started for.
    levelSetzen (p, 4, sinusKlang (24000));
    ASSERT_TRUE (warte (aus));
    EXPECT_FALSE (*aus.ok);
    EXPECT_EQ (aus.text, "The level changed while printing - print discarded.");
    EXPECT_FALSE (p.druck().druckLaeuft());
    for (const auto& l : p.tauchgang().levelListe)
        EXPECT_EQ (l.gedruckt, nullptr);
    // Exact equality, because a discarded print must not touch the controls. It must not leave an
    // undo record either.
    EXPECT_EQ (normiert (p, pid::fxHall), hall);
    EXPECT_TRUE (p.druck().druckVorher().empty());
    EXPECT_FALSE (p.druck().printZuruecknehmen());
}

// The instance's own timers and updates run meanwhile or not: the same audio either way.
TEST (DruckUebernahme, GleicherKlangMitUndOhneNachrichtenschleife)
{
    std::vector<std::shared_ptr<const juce::AudioBuffer<float>>> ergebnisse;
    for (const bool schleife : { true, false })
    {
        SCOPED_TRACE (schleife ? "Schleife laeuft" : "Schleife steht");
        KlangAufbau a;
        klangEinstellen (a);
        a.setze (pid::tvnTempo, 93.0f);
        a.p->aktuellesTempo().store (93.0);
        a.setze (pid::tvnSync, 0.0f);
        levelSetzen (*a.p, 3, sinusKlang (36000));

        Ausgang aus;
        a.p->druck().druckStarten (aus.rueckmeldung());
        // Sleeping here blocks the message thread until the job is done, so no timer or update of
        // the instance can run during the render. The wait below then delivers the accept.
        if (! schleife)
        {
            ASSERT_TRUE (testhilfe::warteAuf ("the print job's end", [&] { return ! a.p->druck().druckJobLaeuft(); },
                                              [] { juce::Thread::sleep (1); }, testhilfe::warteGrenzeMs (60000.0)));
        }
        ASSERT_TRUE (warte (aus));
        ASSERT_TRUE (*aus.ok) << aus.text;
        // The shared pointer keeps the audio alive after this round's processor is destroyed.
        ergebnisse.push_back (aktuell (*a.p).gedruckt);
    }
    ASSERT_EQ (ergebnisse.size(), 2u);
    const auto& x = *ergebnisse[0];
    const auto& y = *ergebnisse[1];
    // Equal lengths are required first, since both buffers are read with the same index.
    ASSERT_EQ (x.getNumSamples(), y.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < x.getNumSamples(); ++i)
            ASSERT_EQ (x.getSample (c, i), y.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (DruckUebernahme, ProzessorWaehrendDesDrucksZerstoert)
{
    auto a = std::make_unique<KlangAufbau>();
    klangEinstellen (*a);
    // Two seconds of sound, so that the job has enough left to render when the processor goes.
    levelSetzen (*a->p, 3, sinusKlang (96000));
    Ausgang aus;
    a->p->druck().druckStarten (aus.rueckmeldung());
    juce::Thread::sleep (20); // the job is under way

    const double t0 = juce::Time::getMillisecondCounterHiRes();
    a.reset();
    // A hang, not a speed: the job stops between two blocks.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - t0, testhilfe::warteGrenzeMs (8000.0))
        << "the destructor's return while the print ran";
    // Handles the messages still queued, so that a late accept would show itself before the check
    // on aus.
    ASSERT_TRUE (testhilfe::nachrichtenDurch());
    EXPECT_FALSE (aus.ok.has_value()) << "the accept message found the processor gone";
}

TEST (KlangDrucken, KurzeKlaengeUnveraendertLangeNeutralGespielt)
{
    KlangAufbau a;
    // Covers empty, single-sample and 63-sample input, which must come back bit for bit.
    for (const int frames : { 0, 1, 63 })
    {
        SCOPED_TRACE (frames);
        // Seeded with the length, so the noise is the same in every run. Both channels differ,
        // which would expose a swap.
        juce::Random r (frames);
        juce::AudioBuffer<float> b (2, frames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, r.nextFloat() - 0.5f);
        const auto aus = a.p->druck().klangDrucken (b, rate);
        ASSERT_EQ (aus.getNumSamples(), frames);
        ASSERT_EQ (aus.getNumChannels(), 2);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                EXPECT_EQ (aus.getSample (c, i), b.getSample (c, i));
    }

    // The processor's excerpt and octave do not apply: the whole sound plays at its length.
    a.setze (pid::smpStart, 0.5f);
    a.setze (pid::smpOktave, 1.0f);
    a.setze (pid::mixRelease, 2.0f);
    const auto klang = testhilfe::sinus (330.0, rate, 24000, 0.4f);
    const auto aus = a.p->druck().klangDrucken (klang, rate);
    // Half the excerpt played an octave up would last about 6000 samples, far outside 24000 plus
    // or minus 600.
    EXPECT_NEAR (aus.getNumSamples(), 24000, 600);
    // Looks at the first 2000 samples, so a result that starts with a long silence fails as well.
    EXPECT_GT (aus.getMagnitude (0, 0, 2000), 0.05f);
}
} // namespace

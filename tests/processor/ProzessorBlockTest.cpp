// The audio callback: frame, notes and MIDI, engine drive, preparation and bypass.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/SampleBau.h"
#include "processor/EvolveWort.h"
#include "processor/KlangAufbau.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/Rundlauf.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"
#include "support/Zeitgrenze.h"

#include <optional>
#include <thread>

namespace
{
// Play head whose answers a test sets between blocks. The processor keeps just the pointer given
// to setPlayHead, so a Kopf has to live at least until the last block that is processed with it.
struct Kopf : juce::AudioPlayHead
{
    // Empty means the host reports no tempo: getPosition then leaves the bpm field unset instead
    // of sending 0, while play state and ppq are still filled in.
    std::optional<double> bpm;
    bool spielt = false;
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo i;
        if (bpm)
            i.setBpm (*bpm);
        i.setIsPlaying (spielt);
        i.setPpqPosition (ppq);
        return i;
    }
};

// A prepared processor with a block buffer and pending MIDI.
struct Aufbau
{
    // Preparation leaves a blend request standing (GroessenNachRateUndBlock checks that), so it is
    // taken back here; otherwise a test that looks for a request would find this one. The buffer
    // gets the announced block size up front, so later calls of block with the same or a smaller n
    // need no new memory.
    explicit Aufbau (double abtast = 48000.0, int blockGroesse = 512) : rate (abtast)
    {
        p.prepareToPlay (rate, blockGroesse);
        p.audioseite().blendAnfrageTauschen (false);
        puffer.setSize (2, blockGroesse);
    }

    // Takes the value in the parameter's own unit and normalises it, so callers write 69 for a
    // root note or 300 for a release. The ASSERT leaves just this helper when the id is unknown:
    // the test is marked as failed but carries on with the parameter unset.
    void setze (const char* id, float wert)
    {
        auto* par = p.parameter().getParameter (id);
        ASSERT_NE (par, nullptr) << id;
        par->setValueNotifyingHost (par->convertTo0to1 (wert));
    }

    // A 440 Hz sine in voice slot 0.
    void sinusLaden (double hz = 440.0) { kvo::baueSampleDaten (p.stimmen(), 0, testhilfe::sinus (hz, rate, (int) (2 * rate)), rate, "Sinus", {}, 1.0f); }

    // Plays one block with the pending MIDI and then drops that MIDI, so each event is heard once.
    // The result is a reference to the shared buffer, which the next call overwrites: read or copy
    // it first. The last setSize argument keeps the existing memory when n is smaller than before.
    juce::AudioBuffer<float>& block (int n = 512)
    {
        puffer.setSize (2, n, false, false, true);
        puffer.clear();
        p.processBlock (puffer, midi);
        midi.clear();
        return puffer;
    }

    // Pending MIDI goes into the first of these blocks, and the rest run without new events.
    // Afterwards puffer holds the output of the last block alone.
    void bloecke (int zahl, int n = 512)
    {
        for (int i = 0; i < zahl; ++i)
            block (n);
    }

    // Positions are sample offsets within the next block; the event waits in midi until block or a
    // direct processBlock call takes it.
    void an (int note, int pos = 0) { midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), pos); }
    void aus (int note, int pos = 0) { midi.addEvent (juce::MidiMessage::noteOff (1, note), pos); }

    // The playing (not released) voice of a note, or null.
    const kvo::StimmHalter* stimmeVon (int note) const
    {
        // A voice that is still fading after its note-off is passed over, so null means the note
        // is no longer held by a voice, not that it is silent. The pointer leads into the
        // processor's own voice array and shows whatever the next block writes there.
        for (int i = 0; i < kvo::SampleStimmen::spielStimmen; ++i)
        {
            const auto& v = p.stimmen().stimmen[(size_t) i];
            if (v.aktiv && ! v.losgelassen && v.note == note)
                return &v;
        }
        return nullptr;
    }

    // Declared before the processor and set in the initialiser list, because the constructor body
    // already prepares with it. It keeps the first rate even if a test prepares the processor
    // again at another one.
    double rate;
    TesselAudioProcessor p;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> puffer;
};

// Counts how often a wake-up runs its task. The task holds the address of this object, so a copy
// would not count: calls would still arrive at the original.
struct Zaehler
{
    explicit Zaehler (TesselAudioProcessor::SyncWecker& w) { w.aufgabe = [this] { ++n; }; }
    int n = 0;
};
} // namespace

// Sample, root and note are chosen so that the expected pitch follows directly: root 69 on a 440
// Hz sine gives 440 Hz for note 69 and 880 Hz for note 81, an octave up. The wheel event stands
// before the note at the same sample, so the note starts already bent.
TEST (ProzessorBlock, NotenTonhoeheUndTonhoehenrad)
{
    const struct
    {
        int note, rad;
        // Wheel travel is uneven, 8192 steps down but 8191 up, yet both ends must reach a full 12
        // semitones: 0 gives -12 and 220 Hz, 16383 gives exactly +12 and 880 Hz.
        double hz, halbtoene;
    } faelle[] { { 69, 8192, 440.0, 0.0 }, { 81, 8192, 880.0, 0.0 }, { 69, 0, 220.0, -12.0 }, { 69, 16383, 880.0, 12.0 } };
    for (const auto& f : faelle)
    {
        Aufbau a;
        a.sinusLaden();
        a.setze (pid::smpWurzel, 69.0f);
        a.midi.addEvent (juce::MidiMessage::pitchWheel (1, f.rad), 0);
        a.an (f.note);
        juce::AudioBuffer<float> alles (2, 20 * 512);
        // Joins 20 blocks into 10240 continuous samples, about 213 ms, since one block of 512 is
        // too short for a fine pitch reading. Just channel 0 is filled, so nothing may be measured
        // on channel 1.
        for (int b = 0; b < 20; ++b)
            alles.copyFrom (0, b * 512, a.block(), 0, 0, 512);
        EXPECT_DOUBLE_EQ (a.p.stimmen().tonZiel, f.halbtoene) << f.rad;
        const double hz = testhilfe::tonhoehe (alles, a.rate, 0, 4800, 4096);
        // Half a percent is about 9 cents, far less than a semitone, so a wrong note or bend range
        // can't slip through.
        EXPECT_NEAR (hz, f.hz, f.hz * 0.005) << "note " << f.note << " rad " << f.rad;
    }
}

// Hosts may call with zero samples. Everything a normal block would consume is lined up first:
// changed parameters, a queued page note and a host note. All of it has to stay untouched for the
// next real block.
TEST (ProzessorBlock, LeererBlockAendertNichts)
{
    Aufbau a;
    Zaehler evolve (a.p.evolveWecker()), sync (a.p.syncWecker()), zeit (a.p.zeitWecker());
    a.setze (pid::tvnEvolve, 1.0f);
    a.setze (pid::tvnTempo, 90.0f);
    a.setze (pid::tvnModus, 1.0f);
    a.p.audioseite().notenEreignisEinreihen (60, true);
    a.an (62);
    juce::AudioBuffer<float> leer (2, 0);
    // Calls processBlock directly because the buffer must have length 0 while the MIDI still holds
    // a note.
    a.p.processBlock (leer, a.midi);
    // Wake-ups arrive later through the message loop. Counting before they have had their chance
    // would give 0 even if one had been triggered.
    ASSERT_TRUE (testhilfe::weckerDurch (a.p));
    EXPECT_EQ (a.p.evolveStand().load(), 0);
    EXPECT_EQ (a.p.schrittWort().load(), -1);
    // Still the starting value, although tvn_tempo was set to 90 above: the parameter is picked up
    // by a block that has samples.
    EXPECT_EQ (a.p.aktuellesTempo().load(), 120.0);
    EXPECT_EQ (a.p.audioseite().notenWartend(), 1);
    EXPECT_FALSE (a.p.audioseite().granularWechsel());
    EXPECT_EQ (a.p.stimmen().aktiveStimmen(), 0);
    EXPECT_EQ (evolve.n + sync.n + zeit.n, 0);
}

// A block compares the button with its previous state, so holding it at 1 or 0 over a second block
// changes neither the word nor the count. The wecker column is the running total, not the number
// per step.
TEST (ProzessorBlock, EvolveKantenWerdenSchritte)
{
    Aufbau a;
    Zaehler wecker (a.p.evolveWecker());
    const struct
    {
        float wert;
        int wort, wecker;
    } schritte[] { { 1.0f, evolvewort::gedrueckt, 1 }, { 1.0f, evolvewort::gedrueckt, 1 },
                    // Not taken in between, so press and release are one tap.
                    { 0.0f, evolvewort::nachLoslassen (evolvewort::gedrueckt), 2 },
                    { 0.0f, evolvewort::nachLoslassen (evolvewort::gedrueckt), 2 } };
    for (const auto& s : schritte)
    {
        a.setze (pid::tvnEvolve, s.wert);
        a.block();
        // The wake-up passes a timer thread and the message loop: on a loaded machine that takes a while.
        ASSERT_TRUE (testhilfe::warteMitNachrichten ("the EVOLVE wake-up", [&] { return wecker.n >= s.wecker; },
                                                     testhilfe::warteGrenzeMs (2000.0)));
        // The wait above ends as soon as the count is reached; letting everything outstanding pass
        // afterwards is what makes the exact comparison below catch a surplus wake-up.
        ASSERT_TRUE (testhilfe::weckerDurch (a.p));
        EXPECT_EQ (a.p.schrittWort().load(), s.wort);
        EXPECT_EQ (wecker.n, s.wecker);
    }
}

TEST (ProzessorBlock, TempoVomHostUndSyncWecker)
{
    Aufbau a;
    Zaehler sync (a.p.syncWecker());
    Kopf kopf;
    a.p.setPlayHead (&kopf);
    const struct
    {
        std::optional<double> bpm;
        double tempo;
        bool vomHost;
        int wecker;
    } schritte[] {
        { 120.0, 120.0, true, 0 },  { 120.2, 120.2, true, 0 }, { 120.25, 120.25, true, 1 },
        { 120.45, 120.45, true, 1 }, { std::nullopt, 90.0, false, 2 },
    };
    // Set before the first block but without effect while the host gives a tempo; it shows in the
    // last row, where bpm is empty and the processor falls back to 90.
    a.setze (pid::tvnTempo, 90.0f);
    for (const auto& s : schritte)
    {
        kopf.bpm = s.bpm;
        a.block();
        ASSERT_TRUE (testhilfe::warteMitNachrichten ("the sync wake-up", [&] { return sync.n >= s.wecker; },
                                                     testhilfe::warteGrenzeMs (2000.0)));
        ASSERT_TRUE (testhilfe::weckerDurch (a.p));
        EXPECT_DOUBLE_EQ (a.p.aktuellesTempo().load(), s.tempo);
        EXPECT_EQ (a.p.audioseite().hostTempoDa(), s.vomHost);
        EXPECT_EQ (sync.n, s.wecker) << s.tempo;
    }
    // Without a play head the tempo is tvn_tempo as well; tvn_sync switching wakes once.
    a.p.setPlayHead (nullptr);
    // The tempo was already 90 in the last step, so losing the play head changes nothing there and
    // the third wake-up can come from the switch alone.
    a.setze (pid::tvnSync, 0.0f);
    a.block();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the sync wake-up of tvn_sync", [&] { return sync.n >= 3; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    ASSERT_TRUE (testhilfe::weckerDurch (a.p));
    EXPECT_DOUBLE_EQ (a.p.aktuellesTempo().load(), 90.0);
    EXPECT_EQ (sync.n, 3);
}

// Numbers must follow time first and pitch second, whatever order the events were added in. The
// result is indexed by place in the MIDI stream, and its values continue from the start count
// passed in.
TEST (ProzessorRundlauf, NummernNachZeitDannTonhoehe)
{
    // 65 note-ons: positions and notes scrambled; ties at one sample sorted by pitch.
    juce::MidiBuffer host, eigen;
    struct Anschlag
    {
        int position, note;
    };
    std::vector<Anschlag> folge;
    // Steps k and k + 40 land on the same sample, so 25 positions hold two notes. For k = 3 that
    // is position 21 with note 69, and k = 43 adds note 39 there: the later event has to get the
    // smaller number. No two steps agree in both position and note; equal pairs are covered by the
    // table further down.
    for (int k = 0; k < 65; ++k)
        folge.push_back ({ (k * 7) % 40, 30 + (k * 13) % 50 });
    for (const auto& e : folge)
        host.addEvent (juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 90), e.position);
    // The buffer keeps event order within a sample: read the stream back as it is walked.
    std::vector<Anschlag> strom;
    for (const auto m : host)
        strom.push_back ({ m.samplePosition, m.data[1] });

    std::array<int, rundlauf::plaetze> index {};
    // The start count is 5 and 65 notes are offered, but the result rises by just 64: one call
    // numbers at most 64 notes, and the return value is where the next call goes on.
    EXPECT_EQ (rundlauf::nummeriere (host, eigen, {}, 5, index), 5 + 64);
    // Checks every pair rather than neighbours, so the whole order is proven. The final condition
    // of frueher settles equal notes at the same sample by their order in the stream.
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
        {
            const auto &x = strom[(size_t) i], &y = strom[(size_t) j];
            const bool frueher = x.position < y.position || (x.position == y.position && x.note < y.note)
                                 || (x.position == y.position && x.note == y.note && i < j);
            if (frueher)
            {
                EXPECT_LT (index[(size_t) i], index[(size_t) j]) << i << " " << j;
            }
        }

    const struct
    {
        // At one sample the stream order puts host notes ahead of injected ones. In the second row
        // host note 70 is therefore entry 0 and injected note 60 entry 1, and the expected { 1, 0
        // } says that the lower, injected note is numbered first.
        std::vector<std::pair<int, int>> host, eigen; // (position, note)
        std::vector<int> erwartet;                    // indices in stream order
    } faelle[] {
        { { { 0, 64 }, { 0, 60 } }, {}, { 1, 0 } },
        { { { 5, 70 } }, { { 5, 60 } }, { 1, 0 } },           // injected notes sort in with the host's
        { { { 0, 60 } }, { { 0, 60 } }, { 0, 1 } },           // same moment: the host's first
        { { { 3, 50 }, { 3, 50 } }, {}, { 0, 1 } },
    };
    for (const auto& f : faelle)
    {
        juce::MidiBuffer h, e;
        for (auto [pos, note] : f.host)
            h.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), pos);
        for (auto [pos, note] : f.eigen)
            e.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), pos);
        std::array<int, rundlauf::plaetze> idx {};
        rundlauf::nummeriere (h, e, {}, 0, idx);
        for (size_t i = 0; i < f.erwartet.size(); ++i)
            EXPECT_EQ (idx[i], f.erwartet[i]) << i;
        // The array starts out as zeros, so a -1 behind the last note was written by the call:
        // unused places are marked and can't be mistaken for number 0.
        EXPECT_EQ (idx[f.erwartet.size()], -1);
    }
}

// The rows run on one processor and build on each other, so their order matters. The zaehler
// column is the count after the block: 3 notes, then 1 more, give 4, and a restart with one note
// gives 1. Going from ppq 0.5 to 0.75 is ordinary progress, so its two notes raise 1 to 3.
TEST (ProzessorBlock, RundlaufBeginntNeu)
{
    // The counter can be switched off through the environment; the expected counts would then not
    // apply, so the test is skipped instead of failing.
    if (! TesselAudioProcessor::rundumAusUmgebung())
        GTEST_SKIP() << "TESSEL_RR=0";
    Aufbau a;
    a.sinusLaden();
    Kopf kopf;
    a.p.setPlayHead (&kopf);
    const struct
    {
        bool spielt;
        double ppq;
        int noten, zaehler;
    } schritte[] {
        { false, 0.0, 3, 3 },  { false, 0.0, 1, 4 }, // counts on while stopped
        { true, 0.0, 1, 1 },   { true, 1.0, 1, 2 },  // transport start
        { true, 0.5, 1, 1 },   { true, 0.75, 2, 3 }, // jump back
    };
    for (const auto& s : schritte)
    {
        kopf.spielt = s.spielt;
        kopf.ppq = s.ppq;
        for (int k = 0; k < s.noten; ++k)
            a.an (60 + k, k);
        a.block();
        EXPECT_EQ (a.p.audioseite().rundlaufStand(), s.zaehler) << s.ppq;
    }
    // More than two seconds without a note.
    kopf.spielt = false;
    // 190 blocks of 512 are 97280 samples, just over the 96000 that make two seconds at 48 kHz;
    // 187 blocks would still be too few.
    a.bloecke (190);
    a.an (60);
    a.block();
    EXPECT_EQ (a.p.audioseite().rundlaufStand(), 1);
}

// Each new note glides from an old note of its own, so a chord moves as separate voices instead of
// all starting from one pitch. The old keys are released some 213 ms before the new chord, which
// means the sources are remembered notes and not keys still held.
TEST (ProzessorBlock, GlideAkkordNimmtVerschiedeneQuellen)
{
    const struct
    {
        // In the last row 61 takes 60. For 62 the notes 60 and 64 are equally near, but 60 is
        // gone, so it takes 64. That leaves 67 for 63, although 64 lies closer to it.
        std::vector<int> alt, neu, quelle; // quelle: glide source of each new note
    } faelle[] {
        { { 60, 64, 67 }, { 62, 65, 69 }, { 60, 64, 67 } },
        { { 60, 64, 67 }, { 69, 65, 62 }, { 67, 64, 60 } },
        { { 60, 64 }, { 62 }, { 60 } },                 // tie: the lower note
        { { 60, 64, 67 }, { 61, 62, 63 }, { 60, 64, 67 } }, // nearest first, then what is left
    };
    for (const auto& f : faelle)
    {
        Aufbau a;
        a.sinusLaden();
        a.setze (pid::tvnGlide, 0.5f);
        for (int n : f.alt)
            a.an (n);
        a.block();
        for (int n : f.alt)
            a.aus (n);
        a.bloecke (20);
        // Starting on the last sample of the block leaves the glide next to no time to move, so
        // gleitRest still shows the whole distance when it is read.
        for (int n : f.neu)
            a.an (n, 511);
        a.block();
        for (size_t i = 0; i < f.neu.size(); ++i)
        {
            const auto* v = a.stimmeVon (f.neu[i]);
            ASSERT_NE (v, nullptr) << f.neu[i];
            // The distance is signed and in semitones, source minus target: 60 to 62 gives -2, and
            // 67 to 63 gives +4. The small tolerance covers the one sample of glide already done.
            EXPECT_NEAR (v->gleitRest, f.quelle[i] - f.neu[i], 0.05) << "note " << f.neu[i];
        }
    }
}

// Notes from the page reach the audio side through a queue of fixed size. When it is full the
// newest event is refused and the older ones stay.
TEST (ProzessorBlock, SeitenNotenUeberDieSchlange)
{
    Aufbau a;
    a.sinusLaden();
    for (int n = 0; n < 64; ++n)
        a.p.audioseite().notenEreignisEinreihen (n, true);
    // 64 events were offered and 63 fit, so note 63 is the one lost; the loop below finds notes 0
    // to 62 held.
    EXPECT_EQ (a.p.audioseite().notenWartend(), 63);
    a.block();
    EXPECT_EQ (a.p.audioseite().notenWartend(), 0);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ (a.p.audioseite().noteGehalten ((size_t) n), n < 63) << n;
    a.p.audioseite().notenEreignisEinreihen (5, false);
    a.p.audioseite().notenEreignisEinreihen (500, true); // clamped to 127
    a.block();
    EXPECT_FALSE (a.p.audioseite().noteGehalten (5));
    EXPECT_TRUE (a.p.audioseite().noteGehalten (127));
}

// A new audition request replaces the sounding chord: its notes are released in the same block in
// which the new ones start, and the request itself is reset to -1 once taken.
TEST (ProzessorBlock, AnspielAkkordWechseltUndEndet)
{
    Aufbau a;
    a.sinusLaden();
    auto klingt = [&] (std::initializer_list<int> noten) {
        for (int n : noten)
            if (! a.p.audioseite().noteGehalten ((size_t) n))
                return false;
        return true;
    };
    auto still = [&] (std::initializer_list<int> noten) {
        for (int n : noten)
            if (a.p.audioseite().noteGehalten ((size_t) n))
                return false;
        return true;
    };
    a.p.audioseite().anspielArtTauschen (3);
    a.block();
    EXPECT_TRUE (klingt ({ 60, 64, 67 }));
    a.p.audioseite().anspielArtTauschen (4);
    a.block();
    EXPECT_TRUE (still ({ 60, 64, 67 }));
    EXPECT_TRUE (klingt ({ 48, 52, 55 }));
    EXPECT_EQ (a.p.audioseite().anspielAnfrage(), -1);
    // Two seconds at 48 kHz: the 188th block after the request ends the chord.
    a.bloecke (187);
    EXPECT_TRUE (klingt ({ 48, 52, 55 }));
    a.block();
    EXPECT_TRUE (still ({ 48, 52, 55 }));
    // The last block is longer than the 256 samples that remained; the counter stops at 0 and
    // doesn't go below it.
    EXPECT_EQ (a.p.audioseite().anspielVerbleibend(), 0);
}

// Controllers and all-off messages work across channels: the wheel is opened on channel 1 and
// closed from channel 3, and notes played on channel 1 are ended by a message on channel 5.
TEST (ProzessorBlock, ControllerSperreUndNotenAus)
{
    Aufbau a;
    a.sinusLaden();
    a.setze (pid::smpVibrato, 0.25f);
    a.midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    a.block();
    // The wheel adds to the parameter. With smp_vibrato at 0.25 the target is 12.5 with the wheel
    // down and 50 with it fully up.
    EXPECT_DOUBLE_EQ (a.p.stimmen().vibratoZiel, 50.0);
    a.midi.addEvent (juce::MidiMessage::controllerEvent (3, 1, 0), 0);
    a.block();
    EXPECT_DOUBLE_EQ (a.p.stimmen().vibratoZiel, 12.5);

    // Controller 120 is all sound off and 123 all notes off. Both must clear the held keys and
    // leave no voice that counts as playing.
    for (int cc : { 120, 123 })
    {
        a.an (60);
        a.an (64);
        a.block();
        ASSERT_TRUE (a.p.audioseite().noteGehalten (60));
        a.midi.addEvent (juce::MidiMessage::controllerEvent (5, cc, 0), 0);
        a.block();
        EXPECT_FALSE (a.p.audioseite().noteGehalten (60) || a.p.audioseite().noteGehalten (64)) << cc;
        EXPECT_EQ (a.stimmeVon (60), nullptr) << cc;
    }

    // A note-on with velocity 0 is a note-off; while the sound is rebuilt note-ons are dropped.
    a.an (70);
    a.block();
    a.midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 0), 0);
    a.block();
    EXPECT_FALSE (a.p.audioseite().noteGehalten (70));
    // The lock stays on to the end of the test, so this has to remain the last part: a note-on
    // added below it would be dropped too.
    a.p.audioseite().notenSperreSetzen (true);
    a.an (72);
    a.block();
    EXPECT_FALSE (a.p.audioseite().noteGehalten (72));
    EXPECT_EQ (a.stimmeVon (72), nullptr);
}

// Switching to granular is asked for at once but carried out when its source is ready. Until then
// the request stays pending, the crossfade stands at 0 and the sampler goes on sounding.
TEST (ProzessorAntrieb, GranularWartetAufDieQuelleUndBlendetInFuenfundzwanzigMs)
{
    Aufbau a;
    a.sinusLaden();
    a.p.audioseite().granularLaedtSetzen (true);
    a.setze (pid::tvnModus, 1.0f);
    a.an (69);
    a.block();
    EXPECT_TRUE (a.p.audioseite().granularWechsel());
    a.bloecke (5);
    EXPECT_EQ (a.p.audioseite().kreuzWert(), 0.0f);
    EXPECT_GT (testhilfe::rms (a.puffer), 0.05f) << "the sampler stays audible";

    a.p.audioseite().granularLaedtSetzen (false);
    // Short blocks of 100 make the ramp readable. 25 ms at 48 kHz are 1200 samples, so 11 blocks
    // bring it to 1100/1200, about 0.917, and two more would reach 1300 but stop at exactly 1.
    a.bloecke (11, 100);
    EXPECT_NEAR (a.p.audioseite().kreuzWert(), 1100.0f / 1200.0f, 1e-4f);
    a.bloecke (2, 100);
    EXPECT_EQ (a.p.audioseite().kreuzWert(), 1.0f);
    // Back to the sampler: a stale source also holds it there.
    a.setze (pid::tvnModus, 0.0f);
    a.bloecke (13, 100);
    EXPECT_EQ (a.p.audioseite().kreuzWert(), 0.0f);
    // At rest the output is the voices alone, through the chain (trim and latency).
    for (const char* id : { pid::fxSaettigung, pid::fxChorus, pid::fxDelay, pid::fxHall })
        a.setze (id, 0.0f);
    // Lets ten blocks pass after the effects are turned down, so that the recording below doesn't
    // start in the middle of that change.
    a.bloecke (10, 100);
    juce::AudioBuffer<float> ein (2, 1000), aus (2, 1000);
    for (int b = 0; b < 10; ++b)
    {
        a.block (100);
        for (int c = 0; c < 2; ++c)
        {
            // The voice bus is rewritten by every block, so input and output are copied side by
            // side right after each one.
            ein.copyFrom (c, b * 100, a.p.audioseite().stimmenPuffer(), c, 0, 100);
            aus.copyFrom (c, b * 100, a.puffer, c, 0, 100);
        }
    }
    const int d = a.p.getLatencySamples();
    float abweichung = 0.0f;
    // Output sample i + d belongs to input sample i, so the last d input samples have no partner
    // and are left out. With a latency of 1000 or more nothing would be compared at all.
    for (int i = 0; i + d < 1000; ++i)
        abweichung = std::max (abweichung, std::abs (aus.getSample (0, i + d) - Ausgabekette::trim() * ein.getSample (0, i)));
    EXPECT_LT (abweichung, 1.0e-4f) << "at rest the output is the voices";
}

// The voices take host tempos strictly between 20 and 400 bpm. The limits themselves already count
// as outside and arrive as 0, while 20.5 and 399.5 pass unchanged.
TEST (ProzessorAntrieb, TempoGrenzenDerStimmen)
{
    const std::pair<double, double> faelle[] { { 20.0, 0.0 }, { 400.0, 0.0 }, { 20.5, 20.5 }, { 399.5, 399.5 }, { 120.0, 120.0 } };
    for (const auto& [bpm, erwartet] : faelle)
    {
        Aufbau a;
        Kopf kopf;
        kopf.bpm = bpm;
        a.p.setPlayHead (&kopf);
        a.block();
        EXPECT_DOUBLE_EQ (a.p.stimmen().tempo, erwartet) << bpm;
    }
}

// Sets parameters, recipe values and audio-side state to values that stand out, runs one block and
// reads them back from the engines. A value that is wired to the wrong field or not passed on
// shows up here.
TEST (ProzessorAntrieb, WerteErreichenDieEngines)
{
    Aufbau a;
    a.setze (pid::smpWurzel, 127.0f);
    a.setze (pid::smpOktave, -3.0f);
    a.setze (pid::smpMpBlende, 10.0f);
    a.setze (pid::tvnBendBereich, 24.0f);
    a.setze (pid::grnAusgleich, 0.25f);
    a.setze (pid::smpBlend[2], 0.5f);
    a.setze (pid::smpSlotWuerfel[1], 1.0f);
    a.setze (pid::smpSlotWuerfel[4], 1.0f);
    a.setze (pid::mixRelease, 300.0f);
    a.setze (pid::smpChop, 1.0f);
    a.setze (pid::tvnChaos, 0.7f);
    // More slots than the voices take: the 12 is cut to 7 on the way, as slotAnzahl shows below.
    a.p.audioseite().slotZahlSetzen (12);
    a.p.audioseite().slicesBereitSetzen (true);
    a.p.rezept().slotWuerfelChance = 0.4f;
    a.p.rezept().slotWuerfelChanceMin = 0.9f;
    a.p.rezept().slotWuerfelHalte = 0.0f;
    a.block();
    const auto& s = a.p.stimmen();
    EXPECT_EQ (s.grundton, 127);
    EXPECT_EQ (s.oktave, -3);
    EXPECT_EQ (a.p.granular().oktavVersatz, -3);
    EXPECT_EQ (s.einblendMs, 10.0f);
    EXPECT_EQ (s.biegeBereich, 24);
    EXPECT_EQ (a.p.granular().ausgleich, 0.25f);
    EXPECT_EQ (s.blendGewichte[2], 0.5f);
    // One bit per slot, counted from 0: the switches at index 1 and 4 give binary 10010.
    EXPECT_EQ (s.blendZufallMaske, 0b10010);
    EXPECT_EQ (s.blendChanceMin, 0.4f) << "a minimum above the chance is lowered to it";
    EXPECT_EQ (s.blendWechsel, 1.0f);
    EXPECT_EQ (s.slotAnzahl, 7);
    EXPECT_EQ (s.releaseMs, 300.0f);
    EXPECT_FALSE (s.slicesAn) << "chop plays only without multi";
    // Times become samples at the prepared rate: 144 samples are 3 ms at 48 kHz and the 960 below
    // are 20 ms. Another rate in the fixture would change both numbers.
    EXPECT_EQ (s.kantenSamples, 144);
    EXPECT_EQ (s.ueberblendSamples, 960.0f);
    EXPECT_NEAR (s.chaos, 0.7f, 1e-6f);
    // Chop and ready slices were set from the start, so multi was the one condition left;
    // switching it off lets the slices play, with the root note 127 as their base.
    a.setze (pid::smpMulti, 0.0f);
    a.block();
    EXPECT_TRUE (a.p.stimmen().slicesAn);
    EXPECT_EQ (a.p.stimmen().sliceBasisNote, 127);
}

// The audio thread can't rebuild sounds itself, so it raises flags that the message thread takes
// down. The Tauschen calls play the part of the message thread: each returns the old flag and sets
// the new value in one step.
TEST (ProzessorAntrieb, AnfragenAnDenNachrichtenThread)
{
    Aufbau a;
    a.block();
    // The first block raises requests of its own. They are cleared here so that every flag seen
    // later comes from a change made in this test.
    a.p.audioseite().stimmenNeuLadenTauschen (false);
    a.p.audioseite().blendAnfrageTauschen (false);

    // smp_offset3 twice before the message thread runs: one request stands.
    a.setze (pid::smpOffset[2], 100.0f);
    a.block();
    EXPECT_TRUE (a.p.audioseite().blendAnfrage());
    a.setze (pid::smpOffset[2], 200.0f);
    a.block();
    EXPECT_TRUE (a.p.audioseite().blendAnfrageTauschen (false));
    // The message thread built with the values it saw: nothing more is asked.
    a.p.audioseite().offsetGesehenSetzen (2, 200.0f);
    a.block();
    EXPECT_FALSE (a.p.audioseite().blendAnfrage());
    EXPECT_FALSE (a.p.audioseite().stimmenNeuLaden());

    const std::pair<const char*, float> neuLaden[] { { pid::tvnSaat, 77.0f }, { pid::smpMulti, 0.0f } };
    for (const auto& [id, wert] : neuLaden)
    {
        a.setze (id, wert);
        a.block();
        // Taking the flag clears it; the block that follows shows that one change asks once and
        // isn't raised again while the value stays the same.
        EXPECT_TRUE (a.p.audioseite().stimmenNeuLadenTauschen (false)) << id;
        a.block();
        EXPECT_FALSE (a.p.audioseite().stimmenNeuLaden()) << id;
    }
    // A changed play range needs no rebuild.
    a.setze (pid::smpStart, 0.3f);
    a.block();
    EXPECT_FALSE (a.p.audioseite().stimmenNeuLaden() || a.p.audioseite().blendAnfrage());
}

// Each length follows from the rate: echo is 4 s plus 4 samples (44100 gives 176404), the tape
// ring 2 s, its fade 20 ms and the crossfade step 1 over 25 ms. The chorus low-pass is 11000 Hz or
// 0.45 times the rate, whichever is lower, hence 9922.5 at 22050.
TEST (ProzessorBereiten, GroessenNachRateUndBlock)
{
    const struct
    {
        double rate;
        int block, bus, stimmenBlock;
        float kreuzSchritt;
        int echo, chorus, bandRing, bandEinblend;
        double chorusTiefpass;
    } faelle[] {
        { 44100.0, 512, 512, 512, 1.0f / 1102.5f, 176404, 2048, 88200, 882, 11000.0 },
        { 22050.0, 512, 512, 512, 1.0f / 551.25f, 88204, 1024, 44100, 441, 9922.5 },
        { 48000.0, 16, 32, 64, 1.0f / 1200.0f, 192004, 2048, 96000, 960, 11000.0 },
        // A rate below 1 is raised to 1; the units fall back to their own defaults below that.
        { 0.0, 16, 32, 64, 1.0f, 8, 8, 4096, 16, 0.45 },
    };
    for (const auto& f : faelle)
    {
        TesselAudioProcessor p;
        p.prepareToPlay (f.rate, f.block);
        EXPECT_EQ (p.audioseite().stimmenPuffer().getNumSamples(), f.bus) << f.rate;
        EXPECT_EQ (p.audioseite().granularPuffer().getNumSamples(), f.bus);
        EXPECT_EQ (p.audioseite().referenzPuffer().getNumChannels(), 2);
        EXPECT_EQ (p.audioseite().stimmenBlockGroesse(), f.stimmenBlock);
        EXPECT_FLOAT_EQ (p.audioseite().kreuzSchrittWeite(), f.kreuzSchritt);
        EXPECT_EQ (p.audioseite().abtastRate(), std::max (f.rate, 1.0));
        EXPECT_TRUE (p.audioseite().blendAnfrage());
        const auto& k = p.audioseite().ausgabe();
        // The host is told the sum of the two delays in the chain, saturator and limiter. If
        // either changes without the report following, the output is shifted against the other
        // tracks.
        EXPECT_EQ (p.getLatencySamples(), k.saettiger.getLatenz() + k.begrenzer.getVerzoegerung());
        EXPECT_EQ (k.echo.linienLaenge(), f.echo);
        EXPECT_EQ (k.chorus.ringLaenge(), f.chorus);
        EXPECT_NEAR (k.chorus.tiefpassHz(), f.chorusTiefpass, 1e-6 * f.chorusTiefpass);
        EXPECT_EQ (k.bandstopp.ringLaenge(), f.bandRing);
        EXPECT_EQ (k.bandstopp.einblendLaenge(), f.bandEinblend);
        EXPECT_FALSE (p.audioseite().knackDetektor().istAn());
    }
}

TEST (ProzessorBereiten, ZweitesGleichesBereitenAllokiertNichts)
{
    Aufbau a;
    a.sinusLaden();
    a.an (60);
    a.block();
    {
        // Preparation may lock (it is not the audio thread), but the sizes are kept. Measured on
        // a host thread: there the reload of the voices is handed to the message thread, which
        // builds new sound records by design.
        std::size_t allokationen = 1, freigaben = 1;
        // Both counters start at 1, so the test fails if the thread didn't fill them in. The
        // values are carried out of the thread and checked after the join, which keeps the work of
        // the checks themselves out of the count.
        std::thread host ([&] {
            testhilfe::Allokationswaechter waechter;
            a.p.prepareToPlay (48000.0, 512);
            allokationen = waechter.allokationen();
            freigaben = waechter.freigaben();
        });
        host.join();
        EXPECT_EQ (allokationen, 0u);
        EXPECT_EQ (freigaben, 0u);
    }
    // Note 60 was still held before the second preparation; its voice is gone although no note-off
    // was sent.
    EXPECT_EQ (a.p.stimmen().aktiveStimmen(), 0) << "tails are at rest";
    // Smaller blocks keep the larger buses.
    a.p.prepareToPlay (48000.0, 128);
    EXPECT_EQ (a.p.audioseite().stimmenPuffer().getNumSamples(), 512);
}

// One processor goes through the rows in order, each judged against the one before. The one-shots
// are rebuilt when the rate or the noise reduction switch differs, which shows as a changed
// anzeige(); a repeated row must leave it as it was.
TEST (ProzessorBereiten, OneShotsNurBeiNeuerRateOderSchalter)
{
    TesselAudioProcessor p;
    const struct
    {
        double rate;
        float entrauschen;
        bool neu;
    } schritte[] { { 48000.0, 1.0f, true }, { 48000.0, 1.0f, false }, { 44100.0, 1.0f, true }, { 44100.0, 0.0f, true },
                   { 44100.0, 0.0f, false } };
    for (const auto& s : schritte)
    {
        p.rezept().entrauschenAn = s.entrauschen;
        const auto vorher = p.oneShots().anzeige();
        p.prepareToPlay (s.rate, 512);
        EXPECT_EQ (p.oneShots().anzeige() != vorher, s.neu) << s.rate << " " << s.entrauschen;
        EXPECT_EQ (p.oneShots().zielRate, s.rate);
        EXPECT_EQ (p.vorlader().vorhoerPlaetze().zielRate, s.rate);
        EXPECT_EQ (p.oneShots().rauschMinderung, s.entrauschen >= 0.5f);
    }
}

// A host may prepare from a thread of its own. The audio side has to fit the next block and
// changes immediately, while the slots belong to the message thread and follow once its messages
// run.
TEST (ProzessorBereiten, AusserhalbDesNachrichtenThreadsNachgeholt)
{
    Aufbau a;
    a.sinusLaden();
    std::thread fremd ([&] { a.p.prepareToPlay (44100.0, 256); });
    fremd.join();
    // The audio side runs at the new rate at once; the slots follow on the message thread.
    EXPECT_EQ (a.p.audioseite().abtastRate(), 44100.0);
    // Still the old rate without any race: this test's thread handles the messages, and it hasn't
    // done so since the join. The wait further down is what lets them through.
    EXPECT_EQ (a.p.oneShots().zielRate, 48000.0);
    a.an (69);
    EXPECT_GT (testhilfe::rms (a.block (256)), 0.01f);
    ASSERT_TRUE (testhilfe::warteMitNachrichten (
        "the slots' new rate", [&] { return a.p.oneShots().zielRate == 44100.0 && a.p.vorlader().vorhoerPlaetze().zielRate == 44100.0; },
        testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (a.p.oneShots().zielRate, 44100.0);
    EXPECT_EQ (a.p.vorlader().vorhoerPlaetze().zielRate, 44100.0);
}

// Prepared for 128 samples but called with 512, the processor works through four parts of at most
// 128. Events must land in the right part at the right place: 300 is sample 44 of the third part,
// 450 is sample 66 of the fourth and 511 its last.
TEST (ProzessorBereiten, LaengererBlockAlsAngekuendigtInTeilen)
{
    Aufbau a (48000.0, 128);
    a.sinusLaden();
    a.an (69, 300);
    a.aus (69, 450);
    a.an (72, 511);
    // The buffer is enlarged here, outside the guarded call, because that allocates memory and the
    // guard is meant for processBlock alone.
    a.puffer.setSize (2, 512);
    a.puffer.clear();
    VORNA_ERWARTE_ECHTZEITSICHER (a.p.processBlock (a.puffer, a.midi));
    const int d = a.p.getLatencySamples();
    // Keeps the stretch measured below from vanishing: the note begins at 300 + d, and with d
    // under 200 at least 12 samples are left until 512.
    ASSERT_LT (d, 200);
    EXPECT_EQ (testhilfe::spitze (a.puffer, 0, 0, 300 + d), 0.0f);
    EXPECT_GT (testhilfe::spitze (a.puffer, 0, 300 + d, 512 - 300 - d), 0.05f) << "the note starts where it was played";
    EXPECT_FALSE (a.p.audioseite().noteGehalten (69)) << "its note-off in a later part arrived";
    EXPECT_TRUE (a.p.audioseite().noteGehalten (72));
    EXPECT_EQ (a.p.audioseite().stimmenPuffer().getNumSamples(), 128) << "no bus grew";

    // Never prepared: silence, nothing else.
    TesselAudioProcessor roh;
    // The buffer goes in with a sine in it, so silence afterwards means that it was actively
    // cleared.
    auto puffer = testhilfe::sinus (300.0, 48000.0, 64);
    juce::MidiBuffer midi;
    roh.processBlock (puffer, midi);
    EXPECT_EQ (testhilfe::spitze (puffer), 0.0f);
}

// With a stereo input the bypass passes the signal through bit for bit. Without inputs the output
// channels hold whatever was in the buffer, so they are cleared. MIDI stays in place in both
// cases.
TEST (ProzessorBereiten, UmgehungLeertNurAusgaengeUeberDenEingaengen)
{
    using Satz = juce::AudioChannelSet;
    const struct
    {
        Satz ein;
        bool bleibt;
    } faelle[] { { Satz::stereo(), true }, { Satz::disabled(), false } };
    for (const auto& f : faelle)
    {
        TesselAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (f.ein);
        layout.outputBuses.add (Satz::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (48000.0, 256);
        auto puffer = testhilfe::sinus (300.0, 48000.0, 256);
        const auto vorher = puffer;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p.processBlockBypassed (puffer, midi);
        EXPECT_EQ (testhilfe::bitgleich (puffer, vorher), f.bleibt);
        EXPECT_EQ (testhilfe::spitze (puffer) == 0.0f, ! f.bleibt);
        EXPECT_EQ (midi.getNumEvents(), 1);
    }
}

// A long mixed run under the real-time guard: MIDI, parameter changes, previews, sound swaps and
// tape stops come in ever new combinations, and each block has to finish without breaking the
// guard and with finite output.
TEST (ProzessorEchtzeit, TausendVolleBloecke)
{
    Aufbau a;
    a.sinusLaden();
    for (int slot = 1; slot <= 2; ++slot)
        kvo::baueSampleDaten (a.p.stimmen(), slot, testhilfe::sinus (220.0 * slot, a.rate, 48000), a.rate, "Schicht", {}, 1.0f);
    a.p.audioseite().slotZahlSetzen (2);
    const auto quelle = testhilfe::sinus (330.0, a.rate, 96000);
    // Fills the granular source by hand, with length, root and level matching the written sine:
    // 330 Hz is close to note 64. This way the mode switches in the loop have something to play
    // without a load on the message thread.
    a.p.granular().schreibeEingang (quelle);
    a.p.granular().quelleGeladen = true;
    a.p.granular().quelleLaenge = quelle.getNumSamples();
    a.p.granular().quelleGrundton = 64;
    a.p.granular().quellePegel = testhilfe::rms (quelle);
    a.setze (pid::tvnGlide, 0.3f);
    a.setze (pid::smpLoop, 1.0f);
    // Every effect of the chain on, and the click detector watching.
    a.setze (pid::fxSaettigung, 0.5f);
    a.setze (pid::fxGuete, 2.0f);
    a.setze (pid::fxChorus, 0.5f);
    a.setze (pid::fxDelay, 0.4f);
    a.setze (pid::fxHall, 0.4f);
    a.setze (pid::mixHochpass, 40.0f);
    a.setze (pid::mixTiefpass, 9000.0f);
    a.setze (pid::mixGlockeDb[0], 6.0f);
    // Preparing again comes after the settings and before the detector, since preparation switches
    // the detector off.
    a.p.prepareToPlay (a.rate, 512);
    a.p.audioseite().knackDetektor().einschalten (3.0);
    a.block(); // first-block requests out of the way
    const auto vorhoer = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (500.0, a.rate, 4000, 0.3f));

    Kopf kopf;
    kopf.bpm = 128.0;
    a.p.setPlayHead (&kopf);
    // The fixed seed gives the same events on every run, so a failure at some block number can be
    // repeated.
    juce::Random z (7);
    for (int b = 0; b < 1000; ++b)
    {
        // Message-thread side between blocks: parameters, page notes, audition.
        if (b % 50 == 0)
            a.setze (pid::tvnModus, (b / 50) % 2 == 0 ? 1.0f : 0.0f);
        if (b % 37 == 0)
            a.setze (pid::smpLayer, (b / 37) % 2 == 0 ? 1.0f : 0.0f);
        if (b % 23 == 0)
            a.setze (pid::tvnEvolve, (b / 23) % 2 == 0 ? 1.0f : 0.0f);
        if (b % 11 == 0)
            a.p.audioseite().notenEreignisEinreihen (40 + z.nextInt (40), z.nextBool());
        if (b % 97 == 0)
            a.p.audioseite().anspielArtTauschen (z.nextInt (5));
        if (b % 61 == 0)
            a.p.audioseite().klangGenerationErhoehen();
        // Previews start and stop, bells and volumes move, tape stops come.
        if (b % 29 == 0)
            a.p.audioseite().ausgabe().vorhoerSetzen (b % 58 == 0 ? vorhoer : nullptr);
        if (b % 43 == 0)
            a.p.audioseite().ausgabe().vorhoerSchacht.pufferSetzen (testhilfe::sinus (700.0, a.rate, 3000, 0.2f));
        if (b % 67 == 0)
            a.p.audioseite().ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
        if (b % 31 == 0)
            a.setze (pid::mixGlockeDb[1], (b / 31) % 2 == 0 ? 4.0f : 0.0f);
        // Steps through 0, -30 and -60 dB; the last is the point at which the volume turns into
        // exact silence.
        if (b % 19 == 0)
            a.p.audioseite().lautstaerkeDbSetzen (-30.0f * static_cast<float> ((b / 19) % 3));
        if (b % 89 == 0)
        {
            a.p.stimmen().bandstoppSekunden = 0.2f;
            a.p.stimmen().bandstoppAnfrage = true;
        }
        // Tidying up previews runs here, outside the guarded call, because it is work for the
        // message thread.
        a.p.audioseite().ausgabe().vorhoerAufraeumen();
        // The transport stands for 21 blocks out of every 300 and then starts again, at block 21,
        // 321 and so on, while the tempo climbs from 120 to 129 and drops back every ten blocks.
        kopf.spielt = b % 300 > 20;
        kopf.ppq = b * 0.1;
        kopf.bpm = 120.0 + (b % 10);

        for (int k = 0; k < 6; ++k)
        {
            const int pos = z.nextInt (512);
            const int note = 36 + z.nextInt (60);
            if (z.nextBool())
                a.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + z.nextInt (127))), pos);
            else
                a.midi.addEvent (juce::MidiMessage::noteOff (1, note), pos);
        }
        a.midi.addEvent (juce::MidiMessage::pitchWheel (1, z.nextInt (16384)), z.nextInt (512));
        a.midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, z.nextInt (128)), z.nextInt (512));
        a.midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, z.nextBool() ? 127 : 0), z.nextInt (512));
        if (b % 200 == 199)
            a.midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);

        a.puffer.clear();
        // Called directly and not through block(), so that resizing and clearing stay outside the
        // guard.
        VORNA_ERWARTE_ECHTZEITSICHER (a.p.processBlock (a.puffer, a.midi));
        a.midi.clear();
        ASSERT_TRUE (testhilfe::alleEndlich (a.puffer)) << b;
        // Stops at the first failing block, which would otherwise be followed by hundreds of
        // repeats of the same message.
        if (HasFailure())
            break;
    }
    // Six events per block, about half of them note-ons, give around 3000 strikes. The limit of
    // 1000 shows that notes really were played and the run wasn't an idle one.
    EXPECT_GT (a.p.audioseite().anschlagZahl(), 1000);
}

namespace
{
// A held note on the 440 Hz sine with every effect off; `ein` collects the voice mix in front of
// the chain, `aus` the output.
struct Kette : Aufbau
{
    // The note is merely queued here and starts with the first block that runs, so volume or gain
    // set between construction and laufe apply from its first sample.
    explicit Kette (int bloeckeZahl) : ein (2, bloeckeZahl * 512), aus (2, bloeckeZahl * 512)
    {
        sinusLaden();
        for (const char* id : { pid::fxSaettigung, pid::fxChorus, pid::fxDelay, pid::fxHall })
            setze (id, 0.0f);
        an (69);
    }

    // Fills both recordings from block von to their end, with the same sample index in each; the
    // output is late by the latency. Blocks run later through block() aren't recorded.
    void laufe (int von = 0)
    {
        for (int b = von; b < ein.getNumSamples() / 512; ++b)
        {
            block();
            for (int c = 0; c < 2; ++c)
            {
                ein.copyFrom (c, b * 512, p.audioseite().stimmenPuffer(), c, 0, 512);
                aus.copyFrom (c, b * 512, puffer, c, 0, 512);
            }
        }
    }

    juce::AudioBuffer<float> ein, aus;
};
} // namespace

TEST (ProzessorAusgabe, OhneEffekteVierDezibelLeiserUmDieLatenzVerzoegert)
{
    Kette k (40);
    k.laufe();
    const int d = k.p.getLatencySamples();
    ASSERT_GT (d, 0);
    // Begins 100 ms in, past the attack of the note. The output window is moved by d, so both
    // windows cover the same stretch of sound.
    const int von = 4800, n = 9600;
    juce::AudioBuffer<float> verschoben (2, n);
    for (int c = 0; c < 2; ++c)
        verschoben.copyFrom (c, 0, k.aus, c, von + d, n);
    const float db = 20.0f * std::log10 (testhilfe::rms (verschoben) / testhilfe::rms (k.ein, -1, von, n));
    EXPECT_NEAR (db, -4.0f, 0.01f);
    float abweichung = 0.0f;
    // The level alone would also match for a signal shifted in time or flipped in sign, so every
    // sample is compared with its delayed partner as well.
    for (int i = 0; i < n; ++i)
        abweichung = std::max (abweichung, std::abs (verschoben.getSample (0, i) - Ausgabekette::trim() * k.ein.getSample (0, von + i)));
    EXPECT_LT (abweichung, 1.0e-4f);
}

// Gains are 10^(dB/20): -6 dB gives 0.501187 and -59.9 dB gives 0.0010116. At -60 dB the volume
// doesn't continue to 0.001 but becomes exact silence, as does an output gain of -100 dB.
TEST (ProzessorAusgabe, LautstaerkeUndAusgabeGain)
{
    const struct
    {
        float lautstaerke, gain;
        double faktor; // output over the trimmed voices; < 0: exact silence
    } faelle[] { { 0.0f, 0.0f, 1.0 }, { -60.0f, 0.0f, -1.0 }, { -59.9f, 0.0f, 0.0010116 }, { -6.0f, 0.0f, 0.501187 },
                 { 0.0f, -100.0f, -1.0 }, { 0.0f, -6.0f, 0.501187 } };
    for (const auto& f : faelle)
    {
        Kette k (20);
        k.p.audioseite().lautstaerkeDbSetzen (f.lautstaerke);
        k.p.audioseite().ausgabeGainDbSetzen (f.gain);
        k.laufe();
        // Skips ten blocks so that any ramp to the new level is over, then measures eight.
        // Together with d that fits into the 20 recorded blocks as long as the latency stays
        // within 1024 samples.
        const int von = 10 * 512, n = 8 * 512, d = k.p.getLatencySamples();
        const float aus = testhilfe::rms (k.aus, -1, von + d, n);
        if (f.faktor < 0.0)
            EXPECT_EQ (testhilfe::spitze (k.aus, -1, von, n), 0.0f) << f.lautstaerke << " " << f.gain;
        else
            EXPECT_NEAR (aus / (Ausgabekette::trim() * testhilfe::rms (k.ein, -1, von, n)), f.faktor, 0.002 * f.faktor)
                << f.lautstaerke << " " << f.gain;
    }
}

// A sound swap: the voices fade, the block fades out, the next is silent, then the sound returns.
TEST (ProzessorAusgabe, KlangwechselSchaltetStumm)
{
    Kette k (8);
    k.laufe();
    k.p.audioseite().klangGenerationErhoehen();
    // The reference points to the shared buffer, so its last sample has to be read before the next
    // block() overwrites it.
    const auto& erster = k.block();
    EXPECT_LT (std::abs (erster.getSample (0, 511)), 1.0e-3f);
    EXPECT_TRUE (k.p.audioseite().ausgabe().stummAktiv());
    EXPECT_EQ (testhilfe::spitze (k.block()), 0.0f);
    // The swap ended the old note, so a new one is needed to hear that the output has opened
    // again.
    k.an (69);
    k.bloecke (4);
    EXPECT_FALSE (k.p.audioseite().ausgabe().stummAktiv());
    EXPECT_GT (testhilfe::rms (k.puffer), 0.01f);
}

// Preview A sounds through the chain and a played note fades it out within 12 ms.
TEST (ProzessorAusgabe, NoteBlendetVorhoerAus)
{
    Aufbau a;
    a.p.audioseite().ausgabe().vorhoerSetzen (std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (300.0, a.rate, 48000, 0.4f)));
    a.bloecke (2);
    EXPECT_NEAR (testhilfe::spitze (a.puffer), 0.4f * Ausgabekette::trim(), 0.01f);
    a.an (60); // no sample loaded: only the fade is heard
    a.block();
    a.block();
    const int d = a.p.getLatencySamples();
    // 12 ms are 576 samples from the note, and the buffer now holds samples 512 to 1023. The fade
    // therefore ends at index 64, moved back by the latency, and everything after it must be
    // exactly zero.
    EXPECT_EQ (testhilfe::spitze (a.puffer, -1, std::max (0, 576 - 512 + d)), 0.0f);
}

TEST (ProzessorAusgabe, SpielPositionenUndUmgehung)
{
    Aufbau a;
    a.sinusLaden();
    a.an (60); // the sample's root: one frame per sample
    a.bloecke (3);
    std::array<float, Anzeigen::spielMax> pos {};
    std::array<int, Anzeigen::spielMax> ids {};
    ASSERT_EQ (a.p.audioseite().anzeigen().spielPositionen (pos.data(), ids.data()), 1);
    // Positions are fractions of the sample length: 1536 frames played out of 95999 are about
    // 0.016.
    EXPECT_NEAR (pos[0], 3.0 * 512 / (2 * a.rate - 1), 0.01);
    std::array<float, Anzeigen::oszilloskopWerte> oszi {};
    a.p.audioseite().anzeigen().leseOszilloskop (oszi.data());
    EXPECT_GT (*std::max_element (oszi.begin(), oszi.end()), 0.05f) << "the scope sees the output";

    // A bypassed block also has to withdraw the play positions, or the display would go on showing
    // a voice that no longer moves.
    a.p.processBlockBypassed (a.puffer, a.midi);
    EXPECT_EQ (a.p.audioseite().anzeigen().spielPositionen (pos.data(), ids.data()), 0);
}

// The detector stays off through preparation; switched on, a kink in the output reaches the
// click log on the message thread.
TEST (ProzessorAusgabe, KnackDetektorAusNachBereitenUndProtokolliert)
{
    Aufbau a;
    a.p.audioseite().knackDetektor().einschalten (3.0);
    a.p.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (a.p.audioseite().knackDetektor().istAn());
    EXPECT_EQ (a.p.audioseite().knackDetektor().ringLaengeJetzt(), 0);

    const auto ordner = juce::File::createTempFile ("knacks-prozessor");
    // An ASSERT is fine up to here, since the environment is still untouched. After TMPDIR is
    // changed the test uses EXPECT throughout, so that it always reaches the lines that restore
    // it.
    ASSERT_TRUE (ordner.createDirectory());
    // Copied into a string because the pointer from getenv may not survive the setenv that
    // follows. An unset and an empty variable both become the empty string and end up unset.
    const juce::String vorher = std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "";
    setenv ("TMPDIR", ordner.getFullPathName().toRawUTF8(), 1);

    auto vorhoer = testhilfe::sinus (440.0, a.rate, 48000, 0.1f);
    // One raised sample in a quiet sine of 0.1 makes the kink, on both channels at the same place;
    // it still counts as a single click. Sample 9600 falls into the 19th of the 60 blocks.
    vorhoer.setSample (0, 9600, 0.5f);
    vorhoer.setSample (1, 9600, 0.5f);
    a.p.audioseite().ausgabe().vorhoerSetzen (std::make_shared<const juce::AudioBuffer<float>> (std::move (vorhoer)));
    a.p.audioseite().knackDetektor().einschalten (3.0);
    a.bloecke (60);
    EXPECT_TRUE (testhilfe::warteMitNachrichten ("the click list written", [&] { return a.p.audioseite().knackDetektor().geschriebenBis() >= 1; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    const auto liste = ordner.getChildFile (KnackDetektor::ordnerName).getChildFile (KnackDetektor::listenName);
    EXPECT_EQ (a.p.audioseite().knackDetektor().knacksZahlJetzt(), 1);
    EXPECT_TRUE (liste.loadFileAsString().contains ("KNICK in der Welle"));
    EXPECT_EQ (a.p.audioseite().knackDetektor().geschriebenBis(), 1);

    if (vorher.isEmpty())
        unsetenv ("TMPDIR");
    else
        setenv ("TMPDIR", vorher.toRawUTF8(), 1);
    ordner.deleteRecursively();
}

// A poisoned preview reaches the limiter: the output stays finite, the processor counts the
// event, and the voices sound again a few blocks later.
TEST (ProzessorAusgabe, NichtEndlichesVorDemBegrenzerWirdGezaehlt)
{
    Kette k (4);
    k.laufe();
    auto gift = testhilfe::stille (256);
    gift.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    gift.setSample (1, 10, std::numeric_limits<float>::infinity());
    k.p.audioseite().ausgabe().vorhoerSetzen (std::make_shared<const juce::AudioBuffer<float>> (std::move (gift)));
    // The count is compared with its value just before, because it says how it grew and not how
    // often a single event is counted.
    const int vorher = k.p.audioseite().nichtEndlichZahl();
    EXPECT_TRUE (testhilfe::alleEndlich (k.block()));
    EXPECT_GT (k.p.audioseite().nichtEndlichZahl(), vorher);
    k.bloecke (4);
    EXPECT_TRUE (testhilfe::alleEndlich (k.puffer));
    EXPECT_GT (testhilfe::rms (k.puffer), 0.05f) << "the chain recovered";
}

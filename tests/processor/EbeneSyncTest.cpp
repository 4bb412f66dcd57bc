// The level in voice slot 0, its tempo sync, the message-thread guard and the dive's source.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "session/DateiKennung.h"
#include "support/Zeitgrenze.h"

#include <thread>

namespace
{
using testhilfe::KlangAufbau;

// Makes a new buffer on every call, so the tests can tell sounds apart by comparing pointers. The
// default 24000 frames are half a second at the 48000 Hz used here, the same rate levelSetzen
// writes into the level.
tvn::Klang sinusKlang (double hz = 330.0, int frames = 24000)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, frames, 0.4f));
}

// A level of the dive, made current.
void levelSetzen (TesselAudioProcessor& p, int nr, double bpm, tvn::Klang klang)
{
    tvn::Tauchgang::Level l;
    l.id = 900 + nr;
    l.nr = nr;
    l.bpm = bpm;
    l.rate = 48000.0;
    l.klang = std::move (klang);
    // The level goes to the end of the list and the index is taken after the push, so entries
    // already there stay in front. With one entry present, the new level gets index 1.
    p.tauchgang().levelListe.push_back (l);
    p.tauchgang().aktuellerIndex = static_cast<int> (p.tauchgang().levelListe.size()) - 1;
}

// Runs the message loop until the stretcher has finished n stretches and the messages it
// posted on finishing have run.
testing::AssertionResult warteAufDehnungen (TesselAudioProcessor& p, int n)
{
    // The count is a running total for this processor, so n has to include stretches that finished
    // earlier in the same test. Messages are pumped between checks because the test itself
    // occupies the message thread.
    auto fertig = testhilfe::warteAuf ("the stretches", [&] { return p.klangUebergabe().syncDehnung().fertigeDehnungen() >= n; },
                                       [] { testhilfe::laufeNachrichten (10); }, testhilfe::warteGrenzeMs (20000.0));
    if (! fertig)
        return fertig;
    // Reaching the count does not show that the posted messages have been handled, so the queue is
    // run through once more before the caller looks at slot 0.
    return testhilfe::nachrichtenDurch();
}

// Each case gets its own processor. The wanted ratio is song tempo over level tempo: 150 / 100 =
// 1.5 asks for a stretch, while 120 / 120.3 is so near 1 that the level plays as it is. When the
// wanted copy is not there yet, a finished copy with a nearby ratio is used, otherwise the
// unstretched level.
TEST (EbeneInPlatz0, NameTempoUndDehnung)
{
    const struct
    {
        const char* fall;
        bool sync;
        double tempo, levelBpm;
        double vorrat; // ratio stretched beforehand, 0: none
        const char* name;
        bool gedehnt;
        // The tempo at which slot 0 really sounds, not the one asked for: a 100 BPM level
        // stretched by 1.4 gives 140, although the song runs at 150.
        double klangTempo;
    } faelle[] {
        { "sync aus", false, 150.0, 100.0, 0.0, "Level 7", false, 100.0 },
        { "fast gleich", true, 120.0, 120.3, 0.0, "Level 7", false, 120.3 },
        { "nichts gedehnt", true, 150.0, 100.0, 0.0, "Level 7", false, 100.0 },
        { "naechste Dehnung", true, 150.0, 100.0, 1.4, "Level 7 (sync)", true, 140.0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        KlangAufbau a;
        a.setze (pid::tvnSync, f.sync ? 1.0f : 0.0f);
        const auto klang = sinusKlang();
        levelSetzen (*a.p, 7, f.levelBpm, klang);
        tvn::Klang vorrat;
        if (f.vorrat > 0.0)
        {
            // The first request merely starts the stretch, so its result is dropped. The second
            // one, after the wait, returns the finished copy, whose pointer the last check of the
            // case needs.
            a.p->klangUebergabe().syncDehnung().hole (klang, 48000.0, f.vorrat, nullptr);
            ASSERT_TRUE (warteAufDehnungen (*a.p, 1));
            vorrat = a.p->klangUebergabe().syncDehnung().hole (klang, 48000.0, f.vorrat, nullptr);
            ASSERT_NE (vorrat, nullptr);
        }
        // The song tempo is set after the stretch at 1.4 is done. The build below then wants 1.5,
        // does not find it and falls back to 1.4.
        a.p->aktuellesTempo().store (f.tempo);

        EXPECT_TRUE (a.p->klangUebergabe().ebenenNamenBauen());
        EXPECT_EQ (a.name (0), f.name);
        EXPECT_EQ (a.p->klangUebergabe().syncGedehnt(), f.gedehnt);
        EXPECT_NEAR (a.p->klangUebergabe().syncKlangTempo(), f.klangTempo, 1e-9);
        EXPECT_EQ (a.p->klangUebergabe().platz0Klang(), klang) << "the source identity is the unstretched level";
        // Compares buffers by identity: a stretched slot must play the very copy made above, an
        // unstretched one the level's own buffer.
        EXPECT_EQ (a.p->klangUebergabe().syncKlang(), f.gedehnt ? vorrat : klang);
    }
}

// The stretcher's callback swaps voice slot 0 to the copy it made, named with " (sync)".
TEST (EbeneInPlatz0, DehnerMeldetFertigUndPlatz0Folgt)
{
    KlangAufbau a;
    const auto klang = sinusKlang();
    levelSetzen (*a.p, 7, 100.0, klang);
    // 150 / 100 needs a stretch by 1.5 that does not exist yet, so the first build plays the plain
    // level and orders the copy. Sync is not switched on here; the test relies on it being on from
    // the start.
    a.p->aktuellesTempo().store (150.0);
    ASSERT_TRUE (a.p->klangUebergabe().ebenenNamenBauen());
    ASSERT_EQ (a.name (0), "Level 7");
    // Cleared by hand, so that finding the flag set at the end proves the swap set it.
    a.p->audioseite().slicesBereitSetzen (false);

    ASSERT_TRUE (warteAufDehnungen (*a.p, 1));
    // The finished count covers the copy alone. The new name arrives with the swap on the message
    // thread, so it gets a wait of its own.
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("voice slot 0 swapped to the stretched copy",
                                                 [&] { return a.name (0) == "Level 7 (sync)"; }, testhilfe::warteGrenzeMs (5000.0)));
    EXPECT_EQ (a.name (0), "Level 7 (sync)");
    EXPECT_TRUE (a.p->klangUebergabe().syncGedehnt());
    EXPECT_NEAR (a.p->klangUebergabe().syncKlangTempo(), 150.0, 1e-9);
    EXPECT_EQ (a.p->stimmen().klangIn (0)->puffer.getNumSamples(), a.p->klangUebergabe().syncKlang()->getNumSamples());
    EXPECT_TRUE (a.p->audioseite().slicesBereit()) << "slices follow the swapped sound";
    EXPECT_TRUE (a.p->audioseite().granularVeraltet());
}

// Walks up the order of sources for slot 0: the first one-shot, then a preset's level, then a
// level of the dive.
TEST (EbeneInPlatz0, PresetEbeneVorDemErstenLevel)
{
    KlangAufbau a;
    EXPECT_FALSE (a.p->klangUebergabe().ebenenNamenBauen()) << "neither a level nor a preset level";
    // Even though nothing was built, the source is not null: it points at the first one-shot's own
    // audio, not at a copy.
    EXPECT_EQ (a.p->klangUebergabe().platz0Klang().get(), &a.p->oneShots().ersterKlang().audio);

    auto preset = std::make_shared<kvo::preset::EbeneAudio>();
    preset->level = 3;
    // Differs from the 48000 Hz used elsewhere, so the rate check below shows that the preset's
    // own rate reaches the voice.
    preset->rate = 44100.0;
    preset->audio = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 44100.0, 4410));
    a.p->klangUebergabe().presetEbeneSetzen (preset);
    EXPECT_TRUE (a.p->klangUebergabe().ebenenNamenBauen());
    EXPECT_EQ (a.name (0), "Level 3 (preset)");
    EXPECT_EQ (a.p->stimmen().klangIn (0)->rate, 44100.0);
    EXPECT_EQ (a.p->klangUebergabe().platz0Klang(), preset->audio);
    EXPECT_EQ (a.p->klangUebergabe().platz0Ziel(), preset->audio);
    // A preset level takes no part in the tempo sync, which reports this with a null sound and a
    // tempo of 0.
    EXPECT_EQ (a.p->klangUebergabe().syncKlang(), nullptr);
    EXPECT_EQ (a.p->klangUebergabe().syncKlangTempo(), 0.0);

    const auto klang = sinusKlang();
    // Slot 0 is not rebuilt after this. The target is worked out from the current state, so it
    // names the new level at once.
    levelSetzen (*a.p, 2, 0.0, klang);
    EXPECT_EQ (a.p->klangUebergabe().platz0Ziel(), klang) << "a level goes before the preset's";
}

// Off the message thread nothing is touched; the work is asked for once and done on the
// message thread.
TEST (EbeneInPlatz0, FremderThreadFordertNurAn)
{
    KlangAufbau a;
    // One-shot slot 0 sounds in voice slot 1, because voice slot 0 belongs to the level.
    a.laden (0, a.datei ("a.wav"));
    levelSetzen (*a.p, 7, 0.0, sinusKlang());
    const auto vorher = a.p->stimmen().klangIn (0);
    const auto zone = a.p->stimmen().klangIn (1);
    // Starts as true, so the false expected below can come from the call alone.
    bool antwort = true;
    std::thread fremd ([&] {
        antwort = a.p->klangUebergabe().ebenenNamenBauen();
        a.p->zonen().zonenBauen (false);
        a.p->klangUebergabe().syncNamenSetzen();
    });
    // The join comes before the reads, so the answer is written and the other thread is done when
    // the checks run.
    fremd.join();
    EXPECT_FALSE (antwort);
    EXPECT_EQ (a.p->stimmen().klangIn (0), vorher);
    EXPECT_EQ (a.p->stimmen().klangIn (1), zone);
    EXPECT_TRUE (a.p->audioseite().stimmenNeuLaden());

    // Waits for both conditions, since the request can be taken back before the zones have been
    // rebuilt.
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the update on the message thread",
                                                 [&] { return ! a.p->audioseite().stimmenNeuLaden() && a.p->stimmen().klangIn (1) != zone; },
                                                 testhilfe::warteGrenzeMs (5000.0)));
    EXPECT_FALSE (a.p->audioseite().stimmenNeuLaden()) << "the update took the request";
    EXPECT_EQ (a.name (0), "Level 7");
    EXPECT_NE (a.p->stimmen().klangIn (1), zone) << "the zones were built on the message thread";
}

TEST (DiveQuelle, AusDenGefuelltenPlaetzen)
{
    KlangAufbau a;
    // With no file loaded there is still a source object holding an empty sound, so users of the
    // default source get no null pointer.
    a.p->klangUebergabe().quelleBauen();
    ASSERT_NE (a.p->tauchgang().standardQuelle, nullptr);
    EXPECT_TRUE (a.p->tauchgang().standardQuelle->oneShots.empty());
    EXPECT_EQ (a.p->tauchgang().standardQuelle->klang->getNumSamples(), 0);
    EXPECT_EQ (a.p->klangUebergabe().slotDateienText(), "-|-|-|-|-|");

    const auto f1 = a.datei ("eins.wav", 0.5f, 220.0);
    const auto f2 = a.datei ("zwei.wav", 0.5f, 330.0, 30000);
    a.laden (0, f1);
    // Leaves slot 1 empty on purpose. The text keeps the gap as "-", while the source closes it:
    // slots 0 and 2 become entries 0 and 1.
    a.laden (2, f2);
    const auto& q = *a.p->tauchgang().standardQuelle;
    EXPECT_EQ (a.p->klangUebergabe().slotDateienText(), f1.getFullPathName() + "|-|" + f2.getFullPathName() + "|-|-|");
    ASSERT_EQ (q.oneShots.size(), 2u);
    EXPECT_EQ (q.kennungListe, (std::vector<std::uint32_t> { dateiKennung (f1), dateiKennung (f2) }));
    EXPECT_NE (q.kennungen(), nullptr);
    EXPECT_EQ (q.klang, q.oneShots.front());
    EXPECT_EQ (q.klang->getNumSamples(), a.p->oneShots().platz (0).bereit.getNumSamples());
    EXPECT_FALSE (q.ausKlang);
    EXPECT_EQ (q.rate, 48000.0);
    // The first level of the dive follows the source: it shares the source object and its sound,
    // not copies of them.
    const auto& null = a.p->tauchgang().levelListe.front();
    EXPECT_EQ (null.quelle, a.p->tauchgang().standardQuelle);
    EXPECT_EQ (null.klang, q.klang);
}

// Only a change of file, order or emptiness restarts the dive's tracks.
TEST (DiveQuelle, GleicheDateienBehaltenDieSpuren)
{
    enum class Schritt { gleich, andereDatei, andereReihenfolge, geleert };
    const struct
    {
        Schritt schritt;
        bool neu;
    } faelle[] { { Schritt::gleich, false }, { Schritt::andereDatei, true }, { Schritt::andereReihenfolge, true },
                 { Schritt::geleert, true } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE ((int) f.schritt);
        KlangAufbau a;
        const auto f1 = a.datei ("eins.wav", 0.5f, 220.0);
        const auto f2 = a.datei ("zwei.wav", 0.5f, 330.0);
        a.laden (0, f1);
        a.laden (1, f2);
        const auto textVorher = a.p->klangUebergabe().slotDateienText();
        // An empty track set as a marker: if the dive restarts its tracks, the history is cleared
        // and the marker goes with it.
        a.p->tauchgang().spurVerlauf.emplace_back();

        switch (f.schritt)
        {
            case Schritt::gleich: a.laden (1, f2); break;
            case Schritt::andereDatei: a.laden (1, a.datei ("drei.wav", 0.5f, 440.0)); break;
            case Schritt::andereReihenfolge:
                // Passes through a state where both slots hold the second file before the order is
                // reversed.
                a.laden (0, f2);
                a.laden (1, f1);
                break;
            case Schritt::geleert:
                // Emptying the slot does not go through the load helper, so the voices are updated
                // by an explicit call. The text then changes from two paths to one path and "-".
                a.p->oneShots().leeren (1, true);
                a.p->klangUebergabe().ladeEbenenInStimmen();
                break;
        }
        EXPECT_EQ (a.p->klangUebergabe().slotDateienText() != textVorher, f.neu);
        EXPECT_EQ (a.p->tauchgang().spurVerlauf.empty(), f.neu) << "earlier track sets forgotten";
    }
}
} // namespace

// The sound hand-over: one-shot slots into the voices, slices, granular source, blend tracks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "Kern/Stimmen/SampleBau.h"
#include "support/Messung.h"
#include "support/Zeitgrenze.h"

#include <cmath>
#include <thread>

namespace
{
using testhilfe::KlangAufbau;

// With no one-shot loaded, filling the voices must leave each of the six voice slots null, 0
// included, and build neither a slice set nor a granular source. Code that reads a voice slot
// therefore has to expect null.
TEST (KlangUebergabe, OhneOneShotsIstAllesLeer)
{
    KlangAufbau a;
    a.p->klangUebergabe().ladeEbenenInStimmen();
    EXPECT_EQ (a.p->stimmen().klangIn (0), nullptr) << "empty sound, empty name";
    for (int s = 1; s <= 5; ++s)
        EXPECT_EQ (a.p->stimmen().klangIn (s), nullptr) << s;
    EXPECT_EQ (a.p->stimmen().sliceSatz(), nullptr);
    EXPECT_FALSE (a.p->audioseite().slicesBereit());
    EXPECT_FALSE (a.p->granular().quelleGeladen);
}

TEST (KlangUebergabe, GemischteReihenfolgeNachSaat)
{
    // Each row fixes the whole order for one seed: 1234 puts c.wav, a.wav, b.wav into voice slots
    // 1, 2, 3, and 9999 puts b.wav, c.wav, a.wav there. The expected values are constants, so a
    // change to how the seed is turned into an order shows up here.
    const struct
    {
        int saat;
        std::array<int, 3> plaetze; // one-shot slot in voice slots 1..3
    } faelle[] { { 1234, { 2, 0, 1 } }, { 9999, { 1, 2, 0 } } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.saat);
        KlangAufbau a;
        a.setze (pid::smpMulti, 0.0f); // the zones would take the voice slots over
        // Zone switch and seed are set before the loads because a slot load fills the voices
        // itself; this way all fills in the test see the same settings.
        a.setze (pid::tvnSaat, static_cast<float> (f.saat));
        const juce::StringArray namen { "a.wav", "b.wav", "c.wav" };
        for (int i = 0; i < 3; ++i)
            a.laden (i, a.datei (namen[i], 0.5f, 220.0 * (i + 1)));
        // The second round repeats the fill with the seed unchanged. A random state carried over
        // from the first fill would give another order here.
        for (int runde = 0; runde < 2; ++runde)
        {
            a.p->klangUebergabe().ladeEbenenInStimmen();
            // Voice slot 0 holds the sound named after how many of the five one-shot slots are
            // filled; the single one-shots start at voice slot 1.
            EXPECT_EQ (a.name (0), "Ebene 0 (3 von 5)");
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ (a.name (j + 1), namen[f.plaetze[(size_t) j]]) << "voice slot " << j + 1;
            EXPECT_EQ (a.p->stimmen().klangIn (4), nullptr);
            EXPECT_EQ (a.p->stimmen().klangIn (5), nullptr);
            EXPECT_EQ (a.p->oneShots().ersterKlang().saat, f.saat);
            // The statistics are read by bare index, so rearranging that array breaks this line
            // although the count of three is still right.
            EXPECT_EQ (a.p->zonen().zonenStatistik()[27], 3.0f);
        }
    }
}

// Two loud one-shots and one 20 times quieter than the mean: it is raised by 12 dB, no more, and
// the loud ones are brought down to the mean.
TEST (KlangUebergabe, LautheitAngeglichenHoechstensZwoelfDezibel)
{
    KlangAufbau a;
    a.setze (pid::smpMulti, 0.0f);
    // Switched off before the loads, since a load prepares the slot with this setting. The
    // expected factors are computed from the written peaks, which the preparation should leave as
    // they are.
    a.p->rezept().entrauschenAn = 0.0f;
    a.laden (0, a.datei ("laut1.wav", 0.295f));
    a.laden (1, a.datei ("laut2.wav", 0.295f));
    a.laden (2, a.datei ("leise.wav", 0.01f));
    // Returns the gain a one-shot received on its way into the voices: RMS of the voice copy over
    // RMS of the prepared slot. The voice slot is searched by name because the seed decides the
    // order. A name that is not found gives 0, which fails the expectation.
    const auto faktor = [&] (const juce::String& name) {
        for (int s = 1; s <= 3; ++s)
            if (a.name (s) == name)
            {
                // Maps the name back to its one-shot slot, 2 for leise.wav and 0 otherwise, so the
                // helper fits just the two names asked for below.
                const auto& bereit = a.p->oneShots().platz (name == "leise.wav" ? 2 : 0).bereit;
                return testhilfe::rms (a.p->stimmen().klangIn (s)->puffer, 0) / testhilfe::rms (bereit, 0);
            }
        return 0.0f;
    };
    // The mean is (0.295 + 0.295 + 0.01) / 3 = 0.2. The quiet file would need 0.2 / 0.01 = 20, or
    // 26 dB, and is held at 12 dB, a factor of about 3.98. The loud one gets 0.2 / 0.295, about
    // 0.68. Peaks can stand in for RMS because all three are sines.
    const double mittel = (2.0 * 0.295 + 0.01) / 3.0;
    EXPECT_NEAR (faktor ("leise.wav"), std::pow (10.0, 12.0 / 20.0), 0.02) << "not +26 dB";
    EXPECT_NEAR (faktor ("laut1.wav"), mittel / 0.295, 0.01);
}

TEST (KlangUebergabe, GranularQuelleLaengen)
{
    // The lower limit lies between 71 and 72 samples: 72 leave a source of 64, while 71 leave
    // none. At the upper end 8 s, or 384000 samples, are cut to 360000, which is 7.5 s at 48 kHz.
    const struct
    {
        int samples;
        int erwartet;
    } faelle[] { { 71, 0 }, { 72, 64 }, { 48000 * 8, 360000 }, { 1, 0 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.samples);
        KlangAufbau a;
        // The sine goes straight into voice slot 0, where the granular source is taken from. Going
        // around the one-shot slots keeps the length exactly as given in the row.
        kvo::baueSampleDaten (a.p->stimmen(), 0, testhilfe::sinus (440.0, a.rate, f.samples), a.rate, "x", {}, 1.0f);
        // The returned length, the engine's length, the loaded flag and the level must tell the
        // same story: a refused source returns 0 and leaves the level at 0 as well.
        EXPECT_EQ (a.p->klangUebergabe().ladeGranularQuelle (false), f.erwartet);
        EXPECT_EQ (a.p->granular().quelleLaenge, f.erwartet);
        EXPECT_EQ (a.p->granular().quelleGeladen, f.erwartet > 0);
        EXPECT_EQ (a.p->granular().quelleGrundton, 60);
        EXPECT_EQ (a.p->granular().quellePegel > 0.0f, f.erwartet > 0);
        // The loading mark has to be down again after a refused source too, not just after a
        // successful one.
        EXPECT_FALSE (a.p->audioseite().granularLaedt());
    }
}

// The update takes each request flag once; the granular source follows only in Granular mode
// and only when it is stale.
TEST (KlangUebergabe, UpdateNimmtAnfragenUndLaedtGranularNurWennVeraltet)
{
    const struct
    {
        bool granularModus, veraltet;
        bool laedt;
    } faelle[] { { true, true, true }, { false, true, false }, { true, false, false } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (juce::String ((int) f.granularModus) + (f.veraltet ? " veraltet" : " frisch"));
        KlangAufbau a;
        a.laden (0, a.datei ("a.wav"));
        a.setze (pid::tvnModus, f.granularModus ? 1.0f : 0.0f);
        // Length and remembered sound are wiped after the slot load, so whatever is found after
        // the update was put there by the update itself.
        a.p->granular().quelleLaenge = 0;
        a.p->klangUebergabe().granularVergessen();
        a.p->audioseite().granularVeraltetSetzen (f.veraltet);
        a.p->audioseite().granularWechselTauschen (true);
        a.p->audioseite().blendAnfrageTauschen (true);
        // Called directly instead of through the message loop, so the result is there on return
        // and the test needs no waiting.
        a.p->handleAsyncUpdate();
        EXPECT_FALSE (a.p->audioseite().granularWechsel());
        EXPECT_FALSE (a.p->audioseite().blendAnfrage());
        EXPECT_EQ (a.p->granular().quelleLaenge > 0, f.laedt);
        // A stale source outside Granular mode stays marked stale: row two gives true && ! false =
        // true. Clearing the mark there would lose the fact that a reload is still due.
        EXPECT_EQ (a.p->audioseite().granularVeraltet(), f.veraltet && ! f.laedt);
        EXPECT_EQ (a.p->klangUebergabe().granularKlang() != nullptr, f.laedt);
    }
}

TEST (KlangUebergabe, SliceStartsKurzerKlang)
{
    KlangAufbau a;
    // Five samples are fewer than a normal set of slices needs. The starts then fall on each
    // sample once, 0 to 4, with no duplicates and none beyond the end.
    kvo::baueSampleDaten (a.p->stimmen(), 0, testhilfe::sinus (440.0, a.rate, 5), a.rate, "x", {}, 1.0f);
    a.p->klangUebergabe().baueSliceSatz();
    const auto satz = a.p->stimmen().sliceSatz();
    ASSERT_NE (satz, nullptr);
    EXPECT_EQ (satz->anfaenge, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE (a.p->audioseite().slicesBereit());
}

// The tracks are compared by identity: the same object means no rebuild, a different one means a
// rebuild. The first set already comes from the slot load.
TEST (KlangUebergabe, BlendSpurenNurBeiGeaendertemVersatz)
{
    KlangAufbau a;
    a.laden (0, a.datei ("a.wav"));
    const auto erste = a.p->stimmen().blendSpurenJetzt();
    ASSERT_NE (erste, nullptr);
    a.p->klangUebergabe().blendSpurenNeuBauen();
    EXPECT_EQ (a.p->stimmen().blendSpurenJetzt(), erste) << "nothing changed: nothing rebuilt";

    // The offset belongs to index 2 while just slot 0 is loaded; a changed offset counts even for
    // an empty slot.
    a.setze (pid::smpOffset[2], 120.0f);
    a.p->klangUebergabe().blendSpurenNeuBauen();
    const auto zweite = a.p->stimmen().blendSpurenJetzt();
    EXPECT_NE (zweite, erste);
    // The rebuild notes the offset it has worked with. The next call compares against that value
    // and so leaves the tracks alone.
    EXPECT_EQ (a.p->audioseite().offsetGesehen (2), 120.0f);
    a.p->klangUebergabe().blendSpurenNeuBauen();
    EXPECT_EQ (a.p->stimmen().blendSpurenJetzt(), zweite) << "rebuilt once";
}

TEST (PlatzLaden, SchlechteDateiAendertNichts)
{
    KlangAufbau a;
    a.laden (0, a.datei ("gut.wav"));
    auto kaputt = a.ordner.datei ("kaputt.wav");
    ASSERT_TRUE (kaputt.replaceWithText ("kein Audio"));
    // Two different failures: a path that was never written, and a file that exists but holds
    // text. Each has its own message, and the user-facing wording is part of the expectation.
    const struct
    {
        juce::File datei;
        const char* text;
    } faelle[] { { a.ordner.datei ("fehlt.wav"), "Die Datei gibt es nicht: fehlt.wav" },
                 { kaputt, "kaputt.wav liess sich nicht lesen." } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.text);
        // Sound and display are held from before the attempt and compared by identity afterwards,
        // so even publishing an equal copy would fail. A load has to finish reading the file
        // before it touches the slot.
        const auto vorher = a.p->stimmen().klangIn (0);
        const auto anzeige = a.p->oneShots().anzeige();
        juce::String fehler;
        EXPECT_FALSE (a.p->klangUebergabe().platzLaden (f.datei, fehler, 0));
        EXPECT_EQ (fehler, f.text);
        EXPECT_EQ (a.p->stimmen().klangIn (0), vorher);
        EXPECT_EQ (a.p->oneShots().anzeige(), anzeige);
        EXPECT_EQ (a.p->oneShots().platz (0).name, "gut.wav");
    }
}

TEST (PlatzLaden, GeaenderteRauschminderungBereitetAlleNeu)
{
    KlangAufbau a;
    a.p->rezept().entrauschenAn = 1.0f;
    a.laden (0, a.datei ("a.wav"));
    ASSERT_TRUE (a.p->oneShots().platz (0).bereitMitRauschMinderung);
    // Changing the recipe alone is followed by no check; it is the next slot load that must notice
    // the difference and prepare slot 0 again, so that slots prepared with and without noise
    // reduction are not mixed.
    a.p->rezept().entrauschenAn = 0.0f;
    a.laden (1, a.datei ("b.wav"));
    EXPECT_FALSE (a.p->oneShots().rauschMinderung);
    EXPECT_FALSE (a.p->oneShots().platz (0).bereitMitRauschMinderung) << "the old slot prepared alike";
    EXPECT_FALSE (a.p->oneShots().platz (1).bereitMitRauschMinderung);
    EXPECT_EQ (a.name (0), "Ebene 0 (2 von 5)");
}

// The voice reload of a preparation runs on the message thread: at once there, from a host
// thread on the next update.
TEST (KlangUebergabe, BereitenLaedtStimmenAufDemNachrichtenThread)
{
    for (const bool fremd : { false, true })
    {
        SCOPED_TRACE (fremd);
        KlangAufbau a;
        a.laden (0, a.datei ("a.wav"));
        // Empties the voice slot but leaves the one-shot slot filled, so a sound found there later
        // proves that the preparation reloaded it.
        a.p->stimmen().setSampleDaten (0, nullptr);
        if (fremd)
        {
            // Joined before the check, so prepareToPlay has returned. The slot must still be
            // empty, as the message loop has not run since.
            std::thread host ([&] { a.p->prepareToPlay (44100.0, 256); });
            host.join();
            EXPECT_EQ (a.p->stimmen().klangIn (0), nullptr) << "not before the message thread's turn";
            ASSERT_TRUE (testhilfe::warteMitNachrichten ("voice slot 0 filled on the message thread",
                                                         [&] { return a.p->stimmen().klangIn (0) != nullptr; },
                                                         testhilfe::warteGrenzeMs (2000.0)));
        }
        else
        {
            a.p->prepareToPlay (44100.0, 256);
        }
        ASSERT_NE (a.p->stimmen().klangIn (0), nullptr);
        EXPECT_EQ (a.name (0), "Ebene 0 (1 von 5)");
        // The set-up runs at 48000, so 44100 shows that the sound was rebuilt for the new rate and
        // not merely put back.
        EXPECT_EQ (a.p->stimmen().klangIn (0)->rate, 44100.0);
        EXPECT_GT (a.p->granular().quelleLaenge, 0) << "the prepared granular engine has its source again";
    }
}

// Headless, end to end: a one-shot loaded into a slot plays from MIDI through the whole chain
// at the pitch the root note asks.
TEST (KlangUebergabe, OneShotKlingtAusMidiInDerTonhoeheDesGrundtons)
{
    // The file sounds at 440 Hz and the root is note 69, so note 69 plays it unchanged, 81 an
    // octave up at 880 Hz and 57 an octave down at 220 Hz.
    const struct
    {
        int note;
        double hz;
    } faelle[] { { 69, 440.0 }, { 81, 880.0 }, { 57, 220.0 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.note);
        KlangAufbau a;
        a.setze (pid::smpWurzel, 69.0f);
        // Long enough for the highest note: 40 blocks of 512 are 20480 frames, and an octave up
        // uses about 40960 of the 96000 source frames.
        a.laden (0, a.datei ("a4.wav", 0.5f, 440.0, 96000));
        juce::AudioBuffer<float> puffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, f.note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> gehoert (2, 512 * 40);
        for (int b = 0; b < 40; ++b)
        {
            puffer.clear();
            a.p->processBlock (puffer, midi);
            // Emptied after each block so that the note-on goes in once, at the start of block 0.
            midi.clear();
            for (int c = 0; c < 2; ++c)
                gehoert.copyFrom (c, b * 512, puffer, c, 0, 512);
        }
        // Measured from frame 8192 to 16384, past the attack and before the end of the recording.
        // The pitch may be off by 0.3 percent, about 5 cents.
        EXPECT_GT (testhilfe::rms (gehoert, 0, 8192, 8192), 0.01f);
        EXPECT_NEAR (testhilfe::tonhoehe (gehoert, a.rate, 0, 8192, 8192), f.hz, f.hz * 0.003);
    }
}
} // namespace

namespace
{
// The calculator's thread copies the granular pyramid while blocks render and the output chain's
// mute empties the engine: a mute that meets a copy is done at a later block, never during the
// copy, and none is lost.
TEST (KlangUebergabe, StummschaltungWaehrendEinerPyramidenKopie)
{
    KlangAufbau a;
    a.setze (pid::tvnModus, 1.0f);
    kvo::baueSampleDaten (a.p->stimmen(), 0, testhilfe::sinus (330.0, a.rate, 48000), a.rate, "x", {}, 1.0f);
    ASSERT_GT (a.p->klangUebergabe().ladeGranularQuelle (false), 0);

    // One copy per request, so that a block's mute falls inside it.
    constexpr int runden = 20;
    // The three counters only rise, and each wait asks for "at least n", so a thread that looks
    // late still sees that its round has come. The test raises auftrag, the copying thread the
    // other two.
    std::atomic<int> auftrag { 0 }, begonnen { 0 }, fertig { 0 };
    // The copying thread uses this through a reference to the local variable, so it has to stay
    // alive until the join.
    const auto vorrat = a.p->audioseite().granularVorrat();
    const auto bis = [] (const char* was, const std::atomic<int>& stand, int n) {
        return testhilfe::warteAuf (was, [&] { return stand.load() >= n; }, [] { std::this_thread::yield(); },
                                    testhilfe::warteGrenzeMs (5000.0));
    };
    // The input is made once, ahead of the loop, which keeps the gap between announcing a copy and
    // making it short. A request that does not come in time ends the loop instead of hanging the
    // thread.
    std::thread rechner ([&] {
        const auto eingang = testhilfe::sinus (220.0, 48000.0, 96000, 0.3f);
        for (int n = 1; n <= runden && bis ("the request of a copy", auftrag, n); ++n)
        {
            begonnen = n;
            EXPECT_NE (vorrat->beschreiben (eingang).pyramide, nullptr);
            fertig = n;
        }
    });

    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    for (int n = 1; n <= runden; ++n)
    {
        SCOPED_TRACE (n);
        // The mute of the previous round emptied the engine, so it is filled again first;
        // otherwise the check for emptiness at the end would prove nothing.
        EXPECT_GT (a.p->klangUebergabe().ladeGranularQuelle (false), 0);
        EXPECT_GT (a.p->granular().gefuellt, 0);
        auftrag = n;
        if (! bis ("the copy's start", begonnen, n))
            break;
        // The raised generation asks for the mute. The first block may run into the copy and has
        // to put the mute off; the second runs after the copy's end and must have made up for it.
        // If the first block already managed it, the result is the same.
        a.p->audioseite().klangGenerationErhoehen();
        a.p->processBlock (puffer, midi);
        EXPECT_TRUE (bis ("the copy's end", fertig, n));
        a.p->processBlock (puffer, midi);
        EXPECT_EQ (a.p->granular().gefuellt, 0) << "the mute emptied the engine";
        EXPECT_EQ (testhilfe::spitze (a.p->granular().ringe[0]), 0.0f);
    }
    // The copying thread ends whatever happened above.
    auftrag = runden;
    // Needed on every path, since destroying a joinable std::thread terminates the program and the
    // lambda uses locals of this test. With auftrag at 20 the remaining waits for a request return
    // at once, even after an early break.
    rechner.join();
}
} // namespace

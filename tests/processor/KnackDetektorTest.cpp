// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KnackDetektor.h"
#include "support/Allokationswaechter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A steady sine, optionally a spike, optionally a dead stop (to 0 within 1 ms), then silence.
struct Signal
{
    // By default the sine is steady. A spike replaces the sample instead of adding to it, and -1
    // switches off the stop or the note-off. The note-off leaves no trace in the audio; the test
    // passes it to the detector as a flag.
    float pegel = 0.1f;
    std::vector<int> spitzen;
    float spitze = 0.5f;
    int stopp = -1;
    int notenAus = -1; // sample of a note-off
};

// The ramp is 48 samples long. With a stop at 9600 the gain is 1 up to there, 0.5 at 9624 and 0
// from 9648 on. Spikes are set after the gain, so the stop does not weaken them.
juce::AudioBuffer<float> baue (const Signal& s, int frames)
{
    juce::AudioBuffer<float> b (2, frames);
    const int rampe = static_cast<int> (0.001 * rate);
    for (int i = 0; i < frames; ++i)
    {
        float g = 1.0f;
        if (s.stopp >= 0)
            g = i >= s.stopp + rampe ? 0.0f : (i > s.stopp ? 1.0f - static_cast<float> (i - s.stopp) / static_cast<float> (rampe) : 1.0f);
        float x = g * s.pegel * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
        for (int p : s.spitzen)
            if (i == p)
                x = s.spitze;
        b.setSample (0, i, x);
        b.setSample (1, i, x);
    }
    return b;
}

// A temporary folder as the system's temporary folder for one test.
struct TempOrdner
{
    // The folder is created under the old temporary path before TMPDIR is pointed at it. The
    // variable holds for the whole process, so tests using this must not run side by side in
    // threads.
    TempOrdner() : ordner (juce::File::createTempFile ("knacks"))
    {
        ordner.createDirectory();
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* alt = std::getenv ("TMPDIR"))
            vorher = alt;
        setenv ("TMPDIR", ordner.getFullPathName().toRawUTF8(), 1);
    }
    ~TempOrdner()
    {
        // An empty string means that there was nothing to restore, so the variable is removed
        // again.
        if (vorher.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", vorher.toRawUTF8(), 1);
        ordner.deleteRecursively();
    }
    juce::File knacks() const { return ordner.getChildFile (KnackDetektor::ordnerName); }

    juce::File ordner;
    juce::String vorher;
};
} // namespace

TEST (KnackDetektor, AusNachBereitung)
{
    KnackDetektor d;
    d.bereite (rate);
    EXPECT_FALSE (d.istAn());
    d.einschalten (3.0);
    EXPECT_TRUE (d.istAn());
    EXPECT_EQ (d.ringLaengeJetzt(), 144000);
    // Preparing again both switches the detector off and gives up its ring: 3 s at 48 kHz were
    // 144000 samples, now 0. The spike that follows must therefore go uncounted.
    d.bereite (rate);
    EXPECT_FALSE (d.istAn());
    EXPECT_EQ (d.ringLaengeJetzt(), 0);
    auto p = baue (Signal { 0.1f, { 3000 } }, 24000);
    d.pruefe (p, false, false);
    EXPECT_EQ (d.knacksZahlJetzt(), 0);
}

// Detections and their reports: the kind, and what must not count.
TEST (KnackDetektor, FaelleUndProtokoll)
{
    struct Fall
    {
        const char* name;
        Signal signal;
        int berichte;
        const char* art;
    };
    // In the third row the note-off comes at 7600, about 42 ms before the stop, which makes the
    // drop in level expected. In the last row the clicks at 2400 and 26400 must end in a single
    // report. Rows without a report have no kind, and the loop leaves before reading it.
    const std::vector<Fall> faelle {
        { "spike after 30 ms", Signal { 0.1f, { 2400 } }, 1, "KNICK in der Welle" },
        { "dead stop", Signal { 0.1f, {}, 0.5f, 9600 }, 1, "STUFE im Pegel" },
        { "dead stop after a note-off", Signal { 0.1f, {}, 0.5f, 9600, 9600 - 2000 }, 0, nullptr },
        { "quiet signal", Signal { 0.004f, { 2400 }, 0.05f, 9600 }, 0, nullptr },
        { "two clicks 0.5 s apart", Signal { 0.1f, { 2400, 2400 + 24000 } }, 1, "KNICK in der Welle" },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        // A folder of its own for each case, so the files found belong to this case. Declared
        // ahead of the detector, it also outlives it.
        TempOrdner tmp;
        KnackDetektor d;
        d.bereite (rate);
        d.einschalten (3.0);
        int geweckt = 0;
        d.wecker = [&geweckt] { ++geweckt; };
        const auto p = baue (f.signal, static_cast<int> (2.0 * rate));
        for (int start = 0; start < p.getNumSamples(); start += block)
        {
            // A view onto the samples of p, not a copy; the cast is there because the constructor
            // takes non-const pointers. The 96000 frames do not divide evenly, so the last block
            // has 256.
            const juce::AudioBuffer<float> stueck (const_cast<float* const*> (p.getArrayOfReadPointers()), 2, start,
                                                   std::min (block, p.getNumSamples() - start));
            // True for the one block holding the note-off: 7600 lies in the block from 7168 to
            // 7679. With -1 no block matches.
            const bool aus = f.signal.notenAus >= start && f.signal.notenAus < start + block;
            VORNA_ERWARTE_ECHTZEITSICHER (d.pruefe (stueck, start == 0, aus));
            // Writing files stays outside the real-time check. The counter is not reset, so this
            // also runs after later blocks, which must add no further file or line.
            if (geweckt > 0)
                d.knacksProtokollieren();
        }
        EXPECT_EQ (d.knacksZahlJetzt(), f.berichte);
        EXPECT_EQ (geweckt, f.berichte);
        const auto wavs = tmp.knacks().findChildFiles (juce::File::findFiles, false, "knacks-*.wav");
        ASSERT_EQ (wavs.size(), f.berichte);
        if (f.berichte == 0)
            continue;
        EXPECT_EQ (d.geschriebenBis(), 1);

        // The first line break sits at the very end of the text, so the list holds exactly one
        // line.
        const auto text = tmp.knacks().getChildFile (KnackDetektor::listenName).loadFileAsString();
        EXPECT_TRUE (text.endsWith ("\r\n"));
        EXPECT_EQ (text.indexOf ("\r\n"), text.length() - 2) << "one line";
        EXPECT_TRUE (text.contains (f.art)) << text;
        EXPECT_TRUE (text.contains ("seit Anschlag ")) << text;
        EXPECT_TRUE (text.contains (wavs[0].getFileName())) << text;
        EXPECT_TRUE (text.contains ("Rate 48000")) << text;
        EXPECT_TRUE (text.contains ("(Knacks 0,3 s vor Schluss)")) << text;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> leser (wav.createReaderFor (wavs[0].createInputStream().release(), true));
        ASSERT_NE (leser, nullptr);
        EXPECT_EQ (leser->bitsPerSample, 24u);
        EXPECT_EQ (leser->numChannels, 2u);
        EXPECT_EQ (leser->lengthInSamples, 144000);
        EXPECT_EQ (leser->sampleRate, rate);
        // The detection lies 0.3 s before the end.
        juce::AudioBuffer<float> b (2, 144000);
        leser->read (&b, 0, 144000, 0, true, true);
        if (! f.signal.spitzen.empty())
        {
            // 0.3 s are 14400 samples, so the spike is expected at index 129599 with 14400 samples
            // behind it. The tolerance leaves room for the 24-bit step of about 1.2e-7.
            EXPECT_NEAR (b.getSample (0, 144000 - static_cast<int> (0.3 * rate) - 1), 0.5f, 1.0e-6f);
        }
    }
}

// A WAV that cannot be written: the line says so and the next wake-up tries again.
TEST (KnackDetektor, FehlgeschlagenesWavWirdWiederholt)
{
    TempOrdner tmp;
    KnackDetektor d;
    d.bereite (rate);
    d.einschalten (3.0);
    const auto p = baue (Signal { 0.1f, { 2400 } }, 48000);
    // The whole second goes in with one call and without a wecker set; the click must be counted
    // all the same.
    d.pruefe (p, false, false);
    ASSERT_EQ (d.knacksZahlJetzt(), 1);
    const auto datei = tmp.ordner.getChildFile ("kein-ordner");
    datei.replaceWithText ("x"); // a file where the folder should be
    // No folder can be created below a plain file, so the write fails. The written count stays at
    // 0, which keeps the click pending for the next attempt.
    EXPECT_FALSE (d.protokolliereIn (datei.getChildFile ("unten")));
    EXPECT_EQ (d.geschriebenBis(), 0);
    EXPECT_TRUE (d.protokolliereIn (tmp.knacks()));
    EXPECT_EQ (d.geschriebenBis(), 1);
    // False also stands for "nothing pending", so the return value alone does not tell a failure
    // from an empty queue.
    EXPECT_FALSE (d.protokolliereIn (tmp.knacks())) << "nothing new";
}

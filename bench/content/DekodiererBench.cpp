// Decoding a 30 s stereo file as the slots do, beside the framework's reader reading it whole into
// a buffer sized by its header, in the same run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "content/Dekodierer.h"
#include "content/OneShotTesthilfe.h"

namespace
{
// Writes 30 s of repeatable noise to a temporary 24-bit file, then decodes it twice per iteration,
// first with our decoder and then with the JUCE reader. Three time marks split each round into the
// two shares, which are added up and reported as mean milliseconds and as a ratio. The name's
// ending picks the format, so one function serves both WAV and FLAC.
void Dekodieren30s (benchmark::State& state, const char* name)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::AudioFormat* format = juce::String (name).endsWith (".flac") ? static_cast<juce::AudioFormat*> (&flac) : &wav;
    testhilfe::TempOrdner temp;
    const auto datei = temp.datei (name);
    juce::AudioBuffer<float> ton (2, 44100 * 30);
    juce::Random zufall (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < ton.getNumSamples(); ++i)
            ton.setSample (c, i, 0.25f * (2.0f * zufall.nextFloat() - 1.0f));
    if (! testhilfe::schreibeAudio (datei, ton, 44100.0, 24, format))
    {
        state.SkipWithError ("file not written");
        return;
    }

    double unser = 0.0, rahmen = 0.0;
    long runden = 0;
    for (auto _ : state)
    {
        const double t0 = benchhilfe::threadSekunden();
        juce::AudioBuffer<float> a;
        auto quelle = kvo::quelleOeffnen (*format, datei);
        kvo::dekodieren (*quelle, 2, 44100 * 30, a);
        const double t1 = benchhilfe::threadSekunden();
        // release() gives the stream to the reader, and true has the stream deleted if no reader
        // can be made.
        std::unique_ptr<juce::AudioFormatReader> leser (format->createReaderFor (datei.createInputStream().release(), true));
        juce::AudioBuffer<float> b (2, (int) leser->lengthInSamples);
        leser->read (b.getArrayOfWritePointers(), 2, 0, b.getNumSamples());
        const double t2 = benchhilfe::threadSekunden();
        // Both results are used only after t2, which keeps this out of either share.
        benchmark::DoNotOptimize (a.getReadPointer (0));
        benchmark::DoNotOptimize (b.getReadPointer (0));
        unser += t1 - t0;
        rahmen += t2 - t1;
        ++runden;
    }
    state.counters["dekodieren_ms"] = 1000.0 * unser / (double) runden;
    state.counters["juce_ms"] = 1000.0 * rahmen / (double) runden;
    // A value below 1 means our decoder took less time than the JUCE reader.
    state.counters["verhaeltnis"] = unser / rahmen;
}

BENCHMARK_CAPTURE (Dekodieren30s, wav, "ton.wav")->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (Dekodieren30s, flac, "ton.flac")->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace

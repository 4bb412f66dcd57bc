// Preparing a 30 s one-shot for a slot, beside decoding the same file in the same run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "content/OneShotPlaetze.h"
#include "content/OneShotTesthilfe.h"

#include <cmath>

namespace
{
// 30 s stereo at 44.1 kHz: plucks every 2 s over white noise at -50 dBFS, so the hiss
// reduction acts and preparation runs its whole way.
juce::AudioBuffer<float> zupferUeberRauschen()
{
    const double rate = 44100.0;
    const int n = 44100 * 30;
    // Uniform noise between -a and a has an RMS of a / sqrt(3), so the peak is raised by sqrt(3)
    // to bring the RMS to -50 dBFS: 0.00316 * 1.732 is about 0.0055.
    const float rauschPegel = std::pow (10.0f, -50.0f / 20.0f) * std::sqrt (3.0f);
    juce::Random zufall (21);
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < n; ++t)
            b.setSample (c, t, rauschPegel * (2.0f * zufall.nextFloat() - 1.0f));
    for (int t = 0; t < n; ++t)
    {
        // Samples since the last pluck; it returns to 0 every 88200 samples, restarting both the
        // decay and the sine. After 0.15 s a pluck has fallen from 0.8 to about 0.29.
        const int seit = t % (2 * 44100);
        const double x = 0.8 * std::exp (-seit / (0.15 * rate)) * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * seit / rate);
        for (int c = 0; c < 2; ++c)
            b.addSample (c, t, (float) x);
    }
    return b;
}

void OneShotVorbereitung30s (benchmark::State& state)
{
    testhilfe::TempOrdner temp;
    const auto datei = temp.datei ("zupfer.wav");
    if (! testhilfe::schreibeAudio (datei, zupferUeberRauschen(), 44100.0))
    {
        state.SkipWithError ("WAV nicht geschrieben");
        return;
    }
    juce::AudioFormatManager formate;
    formate.registerBasicFormats();
    kvo::OneShotPlaetze plaetze; // zielRate 48000, hiss reduction on

    double dekodieren = 0.0, vorbereiten = 0.0;
    long runden = 0;
    bool gemindert = true;
    for (auto _ : state)
    {
        // A new one-shot each round, so no prepared result from the round before can shorten the
        // work.
        kvo::OneShot o;
        const double t0 = benchhilfe::threadSekunden();
        std::unique_ptr<juce::AudioFormatReader> leser (formate.createReaderFor (datei));
        // Rate and raw samples are filled in before t1, so they count as decoding and vorbereiten
        // finds them ready.
        o.rate = leser->sampleRate;
        o.roh.setSize (2, (int) leser->lengthInSamples);
        leser->read (o.roh.getArrayOfWritePointers(), 2, 0, o.roh.getNumSamples());
        const double t1 = benchhilfe::threadSekunden();
        plaetze.vorbereiten (o);
        const double t2 = benchhilfe::threadSekunden();
        benchmark::DoNotOptimize (o.bereit.getReadPointer (0));
        // One round that ends without 48000 here leaves the flag false for good, and the run is
        // then reported as an error, because times without the hiss reduction would not be the
        // ones wanted.
        gemindert = gemindert && o.entrauschtRate == 48000.0;
        dekodieren += t1 - t0;
        vorbereiten += t2 - t1;
        ++runden;
    }
    if (! gemindert)
        state.SkipWithError ("Rauschminderung lief nicht");
    state.counters["vorbereiten_ms"] = 1000.0 * vorbereiten / (double) runden;
    state.counters["dekodieren_ms"] = 1000.0 * dekodieren / (double) runden;
    // Preparation measured in units of decoding: 3.0 would mean it takes three times as long as
    // reading the file.
    state.counters["verhaeltnis"] = vorbereiten / dekodieren;
}
BENCHMARK (OneShotVorbereitung30s)->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace

// A 64 MiB drop from the page: the message thread's share (handing the payload to the drop worker,
// then taking its result) beside the whole way to the stored file; reference: writing the same
// bytes with File::replaceWithData.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "webui/Bruecke.h"
#include "webui/DateiAblage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
// Sends one large payload through the bridge and times its stages, then sets plain file writes of
// equal content beside it. The bridge run hands over the payload, waits until the drop worker is
// idle and only then fetches the result; that order makes the fetch find finished work. Two
// measures come out of it: the iteration time spans all three stages, while a counter keeps the
// longest single call on the calling thread. Each benchmark sets up an ErsatzWurzel of its own.
juce::MemoryBlock zufallsBytes()
{
    juce::MemoryBlock m (kvo::web::ablageGrenze);
    juce::Random r (52);
    // The fixed seed gives both benchmarks identical bytes.
    auto* p = static_cast<std::uint8_t*> (m.getData());
    for (std::size_t i = 0; i < m.getSize(); ++i)
        p[i] = (std::uint8_t) r.nextInt (256);
    return m;
}

double msSeit (std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t).count();
}

void BM_AblageVierundsechzigMiB (benchmark::State& state)
{
    const ErsatzWurzel wurzel ("_ablagebench");
    TesselAudioProcessor prozessor;
    kvo::web::Bruecke bruecke (prozessor, {});
    const auto bytes = zufallsBytes();
    const auto text = juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
    double laengsteNachricht = 0.0;
    int n = 0;
    for (auto _ : state)
    {
        auto* o = new juce::DynamicObject();
        // The running number gives each iteration its own file name: gross0.wav, gross1.wav and so
        // on.
        o->setProperty ("name", "gross" + juce::String (n++) + ".wav");
        o->setProperty ("daten", text);
        const juce::var payload (o);

        const auto start = std::chrono::steady_clock::now();
        bruecke.vornaDatei (payload);
        laengsteNachricht = std::max (laengsteNachricht, msSeit (start));
        // This wait counts towards the iteration time but not towards the longest call, as it
        // stands for time the message thread would have free.
        if (! bruecke.ablage->leerlaufAbwarten (60000))
            state.SkipWithError ("drop worker did not finish");
        const auto abholen = std::chrono::steady_clock::now();
        bruecke.ablageAbholen();
        laengsteNachricht = std::max (laengsteNachricht, msSeit (abholen));
        // Manual time is given in seconds, so 250 ms is passed as 0.25.
        state.SetIterationTime (msSeit (start) / 1000.0);
    }
    state.counters["laengste_nachricht_ms"] = laengsteNachricht;
    // Counts the raw bytes, not the Base64 text, which is a third longer, so the rate compares
    // directly with the reference.
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) bytes.getSize());
}
BENCHMARK (BM_AblageVierundsechzigMiB)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_AblageReferenzReplaceWithData (benchmark::State& state)
{
    const ErsatzWurzel wurzel ("_ablagebench");
    const auto bytes = zufallsBytes();
    int n = 0;
    for (auto _ : state)
    {
        const auto ziel = wurzel.wurzel.getChildFile ("ref" + juce::String (n++) + ".wav");
        benchmark::DoNotOptimize (ziel.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) bytes.getSize());
}
BENCHMARK (BM_AblageReferenzReplaceWithData)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace

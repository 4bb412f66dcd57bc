// What one offer of the listening session costs each side: the record the message thread builds
// and queues, beside the filler (quality reports and recipes of three 4 s variants) that the
// writer's thread runs for it. The ratio shows how little of an offer stays on the message thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "content/DatenOrdner.h"
#include "processor/PluginProcessor.h"
#include "session/AngebotsFueller.h"

#include <cmath>
#include <cstdlib>

namespace
{
std::shared_ptr<const kvo::rek::FertigeEbene> variante (int n)
{
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    e->klang.setSize (2, 4 * 48000);
    juce::Random zufall (n);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < e->klang.getNumSamples(); ++i)
            e->klang.setSample (k, i, (float) (0.5 * std::exp (-i / 48000.0) * std::sin (0.0288 * (n + 1) * i))
                                          + 0.02f * (zufall.nextFloat() - 0.5f));
    e->teile.resize (3);
    return e;
}

// A data root of its own, so the benchmark's log never lands in the user's folder.
struct Wurzel
{
    Wurzel()
    {
        ordner = juce::File::createTempFile ("_angebotbench");
        ordner.createDirectory();
        ::setenv (kvo::preset::ersatzWurzelVariable, ordner.getFullPathName().toRawUTF8(), 1);
    }
    ~Wurzel()
    {
        ::unsetenv (kvo::preset::ersatzWurzelVariable);
        ordner.deleteRecursively();
    }
    juce::File ordner;
};

void warteAufSchreiber (TesselAudioProcessor& p)
{
    const auto soll = p.hoersitzung().protokoll().eintraege();
    for (int i = 0; i < 4000; ++i)
    {
        juce::StringArray z;
        z.addLines (p.hoersitzung().protokoll().datei().loadFileAsString());
        z.removeEmptyStrings();
        if (z.size() >= soll)
            return;
        juce::Thread::sleep (2);
    }
}
} // namespace

// The message thread's part: the record of an offer of three variants, queued.
static void BM_AngebotLoggen (benchmark::State& state)
{
    Wurzel wurzel;
    TesselAudioProcessor p;
    auto& t = p.tauchgang();
    auto l = t.neuerLevel (1);
    l.varianten = { variante (1), variante (2), variante (3) };
    t.levelListe.push_back (l);
    t.aktuellerIndex = 1;
    t.hoerModus = true;
    t.hoer.levelId = l.id;
    t.hoer.urteile = { 0, 0, 0 };
    t.hoer.spielZaehler = { 0, 0, 0 };
    t.hoer.reihenfolge = { 2, 1, 0 };
    for (auto _ : state)
    {
        p.hoersitzung().angebotLoggen();
        state.PauseTiming();
        warteAufSchreiber (p);  // the writer idle again, so it does not compete
        state.ResumeTiming();
    }
}
BENCHMARK (BM_AngebotLoggen)->Unit (benchmark::kMillisecond)->Iterations (20);

// Reference from the same run: the writer's filler for that offer.
static void BM_AngebotsFueller (benchmark::State& state)
{
    AngebotsVarianten d;
    d.varianten = { variante (1), variante (2), variante (3) };
    d.reihenfolge = { 2, 1, 0 };
    for (auto _ : state)
    {
        juce::DynamicObject eintrag;
        rezeptEintragen (d) (eintrag);
        benchmark::DoNotOptimize (eintrag);
    }
}
BENCHMARK (BM_AngebotsFueller)->Unit (benchmark::kMillisecond)->Iterations (20);

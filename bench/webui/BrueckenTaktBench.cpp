// The bridge's tick on the message thread with a full state: multilevel on, five tracks of 10 s
// stereo in the engine, 50 favourites, the MIX view on, sound in the scope. Median and 99th
// percentile in ms of a tick with nothing changed, a tick where one mix value and the play
// heads change, a tick after a track buffer was replaced, and the full send after "bereit";
// reference in the same run: the framework's JSON text of that full state.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Bruecke.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
std::shared_ptr<const kvo::SampleDaten> spur (double hz)
{
    auto d = std::make_shared<kvo::SampleDaten>();
    d->puffer.setSize (2, 480000);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 480000; ++i)
            d->puffer.setSample (k, i, 0.5f * (float) std::sin (hz * i / 48000.0) * (float) std::exp (-i / 200000.0));
    return d;
}

struct Aufbau
{
    TesselAudioProcessor p;
    double uhr = 1.0e6;
    juce::var letzterVoller;
    kvo::web::Bruecke b { p,
                          [this] (const juce::String& e, const juce::var& v) {
                              if (e == "vornaZustand" && v.hasProperty ("voll"))
                                  letzterVoller = v;
                          },
                          [this] { return uhr; } };
    std::shared_ptr<const kvo::SampleDaten> ersatz = spur (950.0);
    std::shared_ptr<const kvo::SampleDaten> original;

    Aufbau()
    {
        for (int z = 1; z <= 5; ++z)
            p.stimmen().setSampleDaten (z, spur (150.0 * z));
        p.stimmen().setSampleDaten (0, spur (440.0));
        original = p.stimmen().klangIn (3);
        auto& t = p.tauchgang();
        for (int i = 0; i < 50; ++i)
        {
            tvn::Tauchgang::Level l;
            l.id = 1000 + i;
            l.nr = i + 1;
            l.saat = (std::uint32_t) (7919 * i);
            t.favoriten.push_back (l);
        }
        juce::AudioBuffer<float> ton (2, 4096);
        for (int i = 0; i < 4096; ++i)
            for (int k = 0; k < 2; ++k)
                ton.setSample (k, i, 0.4f * (float) std::sin (0.05 * i));
        p.audioseite().anzeigen().oszilloskopSchreiben (ton);
        p.audioseite().anzeigen().spektrumSchreiben (ton);
        b.bereitVerlangt = true;
        b.ereignis (juce::JSON::parse (R"({"typ":"bereit"})"));
        b.ereignis (juce::JSON::parse (R"({"typ":"ansicht","name":"mix"})"));
        b.takt (true);
    }
};

void messe (benchmark::State& state, int art)
{
    Aufbau a;
    auto* decay = a.p.parameter().getParameter (pid::mixDecay);
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state)
    {
        ++n;
        a.uhr += 33.0;
        if (art == 1)
        {
            decay->setValueNotifyingHost (decay->convertTo0to1 ((float) (100 + n % 400)));
            auto& stimme = a.p.stimmen().stimmen[0];
            stimme.aktiv = true;
            stimme.klang = a.original;
            stimme.position = 960.0 * (n % 500);
            a.p.audioseite().anzeigen().spielPositionenMerken (a.p.stimmen());
        }
        if (art == 2)
            a.p.stimmen().setSampleDaten (3, n % 2 == 0 ? a.original : a.ersatz);
        const auto t0 = std::chrono::steady_clock::now();
        if (art == 3)
            a.b.bereit();
        else if (art == 4)
            benchmark::DoNotOptimize (juce::JSON::toString (a.letzterVoller, true, 15));
        else
            a.b.takt (true);
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count());
    }
    benchhilfe::verteilungMelden (state, std::move (ms));
}
} // namespace

static void BM_BrueckenTakt_Unveraendert (benchmark::State& s) { messe (s, 0); }
static void BM_BrueckenTakt_MixUndKoepfe (benchmark::State& s) { messe (s, 1); }
static void BM_BrueckenTakt_SpurpufferNeu (benchmark::State& s) { messe (s, 2); }
static void BM_BrueckenTakt_VollNachBereit (benchmark::State& s) { messe (s, 3); }
static void BM_BrueckenTakt_ReferenzJsonText (benchmark::State& s) { messe (s, 4); }
BENCHMARK (BM_BrueckenTakt_Unveraendert)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (BM_BrueckenTakt_MixUndKoepfe)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (BM_BrueckenTakt_SpurpufferNeu)->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (BM_BrueckenTakt_VollNachBereit)->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (BM_BrueckenTakt_ReferenzJsonText)->Unit (benchmark::kMillisecond)->Iterations (300);

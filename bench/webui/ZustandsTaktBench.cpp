// The bridge tick's share of the state builders and live displays with a full state: five tracks
// of 10 s stereo, eight layers, sound in the scope, the MIX view's spectrum. Median and 99th
// percentile in ms per tick: nothing changed, the play heads moving, a track buffer replaced;
// reference in the same run: the framework's JSON text of the built zones and layers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "webui/LiveAnzeigen.h"
#include "webui/ZustandsBauer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
using namespace kvo::web;

// Measures the state builders and live displays tick by tick against a synthetic state held in one
// struct. The struct hands its data to the displays through callbacks that read its members at
// call time, so changing a member between ticks is all it takes to simulate a moving head or a new
// buffer. The measuring function runs one tick unmeasured, then per iteration applies the change
// chosen by its art argument, times the work and collects the milliseconds for the distribution
// report.
std::shared_ptr<const kvo::SampleDaten> spur (double hz)
{
    auto d = std::make_shared<kvo::SampleDaten>();
    d->puffer.setSize (2, 480000);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 480000; ++i)
            d->puffer.setSample (k, i, 0.5f * (float) std::sin (hz * i / 48000.0) * (float) std::exp (-i / 200000.0));
    return d;
}

struct Stand
{
    ZonenEingaben zonen;
    std::vector<SchichtBeschreibung> schichten;
    std::shared_ptr<const kvo::SampleDaten> haupt = spur (700.0);
    std::shared_ptr<const kvo::SampleDaten> ersatz = spur (900.0);
    std::vector<float> ring = std::vector<float> (4096);
    float kopf = 0.1f;
    int gesendet = 0;

    Stand()
    {
        zonen.zonen.resize (5);
        for (int z = 0; z < 5; ++z)
            zonen.puffer[(std::size_t) z] = spur (200.0 + 100 * z);
        // The mask has one bit per track and wraps after five: layer 4 gets 16, layer 5 gets 1
        // again.
        for (int j = 0; j < 8; ++j)
            schichten.push_back ({ "Schicht " + juce::String (j), std::vector<float> (48, 0.25f), false, false, false,
                                   1u << (j % 5), -6.0, 0.125 });
        for (int i = 0; i < 4096; ++i)
            ring[(std::size_t) i] = 0.3f * (float) std::sin (0.07 * i);
    }

    // The callbacks capture this, so the Stand must outlive the LiveAnzeigen built from it; messe
    // declares it first for that reason.
    LiveAnzeigen::Quelle quelle()
    {
        LiveAnzeigen::Quelle q;
        q.oszilloskop = [this] (float* aus) {
            // Takes every eighth sample, so the last index read is 127 * 8 = 1016, well inside the
            // 4096 of the ring.
            for (int i = 0; i < 128; ++i)
                aus[i] = ring[(std::size_t) i * 8];
            return 128;
        };
        q.spielPositionen = [this] (float* pos, int* s) {
            // Reports two heads: the first follows kopf, the second stays at 0.5.
            pos[0] = kopf;
            s[0] = 1;
            pos[1] = 0.5f;
            s[1] = 0;
            return 2;
        };
        q.spektrumRing = [this] (float* aus) { std::copy (ring.begin(), ring.end(), aus); };
        q.rate = [] { return 48000.0; };
        q.hauptKlang = [this] { return haupt; };
        q.rueckwaerts = [] { return false; };
        return q;
    }
};

void messe (benchmark::State& state, int art)
{
    Stand s;
    ZustandsBauer bauer;
    // Messages are only counted, so the cost of a real page is not part of the tick.
    LiveAnzeigen live (s.quelle(), [&s] (const juce::String&, const juce::var&) { ++s.gesendet; });
    auto tick = [&] {
        benchmark::DoNotOptimize (bauer.zonenZustand (s.zonen));
        benchmark::DoNotOptimize (bauer.schichtenZustand ("stand", [&s] { return s.schichten; }));
        live.sendeHimmel();
        live.sendePlayheads (false);
        live.sendeWelle (false);
        live.sendeSpektrum();
    };
    // Does the first full build outside the measurement, so that the samples show ticks on a state
    // already seen.
    tick();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state)
    {
        // Moves the head by 0.001 per tick; the 300 iterations take it from 0.1 to 0.399, before
        // the wrap at 500.
        if (art == 1)
            s.kopf = 0.1f + 0.001f * (float) (n % 500);
        // Alternates between two prepared buffers, so each tick meets another pointer in zone 2
        // without paying for the synthesis.
        if (art == 2)
            s.zonen.puffer[2] = (n % 2 == 0) ? s.ersatz : s.haupt;
        ++n;
        // The clock starts after the change, so only the reaction to it is timed.
        const auto t0 = std::chrono::steady_clock::now();
        if (art == 3)
        {
            // The time includes the builder call as well as the conversion to text.
            benchmark::DoNotOptimize (juce::JSON::toString (bauer.zonenZustand (s.zonen), true));
            benchmark::DoNotOptimize (juce::JSON::toString (bauer.schichtenZustand ("stand", {}), true));
        }
        else
            tick();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count());
    }
    benchhilfe::verteilungMelden (state, std::move (ms));
}
} // namespace

static void BM_ZustandsTakt_Unveraendert (benchmark::State& s) { messe (s, 0); }
static void BM_ZustandsTakt_Spielkoepfe (benchmark::State& s) { messe (s, 1); }
static void BM_ZustandsTakt_SpurpufferNeu (benchmark::State& s) { messe (s, 2); }
static void BM_ZustandsTakt_ReferenzJsonText (benchmark::State& s) { messe (s, 3); }
BENCHMARK (BM_ZustandsTakt_Unveraendert)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (BM_ZustandsTakt_Spielkoepfe)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (BM_ZustandsTakt_SpurpufferNeu)->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (BM_ZustandsTakt_ReferenzJsonText)->Unit (benchmark::kMillisecond)->Iterations (300);

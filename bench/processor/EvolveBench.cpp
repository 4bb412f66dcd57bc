// EVOLVE as a user meets it: a whole instance with a paced audio thread and the message loop,
// one or three one-shots in tracks mode (the instance's default). A click (press, release 80 ms
// later) until voice slot 0 plays the new level: after the instance has settled (median_ms) and
// right after the previous level became playable (folge_median_ms); and a held EVOLVE over 10 s
// in levels per minute and the spacing of its levels against the 700 ms pacing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "processor/Instanzlauf.h"
#include "support/ErsatzWurzel.h"
#include "support/Ruhe.h"
#include "webui/seitenhost/TaktFaden.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace instanzlauf;

// The new level is in voice slot 0.
bool spielbar (TesselAudioProcessor& p, int vorher)
{
    const auto ziel = p.klangUebergabe().platz0Ziel();
    return levelNr (p) > vorher && ziel != nullptr && p.klangUebergabe().platz0Klang().get() == ziel.get();
}

// Milliseconds from a click until its level plays; negative when it did not within 120 s.
double klickBisSpielbar (TesselAudioProcessor& p)
{
    const int vorher = levelNr (p);
    const double t0 = wandSekunden();
    p.tauchgang().druecke (false);
    laufe (0.08);
    p.tauchgang().loslassen();
    if (! laufeBis ([&] { return spielbar (p, vorher); }, 120.0))
        return -1.0;
    return 1000.0 * (wandSekunden() - t0);
}

struct Aufbau
{
    ErsatzWurzel wurzel { "_bench_evolve" };
    testhilfe::TempOrdner ordner;
    Instanz i;
    TaktFaden takt { *i.p, rate, block, "Evolve Audio" };

    /** The benchmark's one-shots loaded and the dive ready; else the benchmark is skipped. */
    bool bereit (benchmark::State& state)
    {
        if (oneShotsLaden (*i.p, ordner, static_cast<int> (state.range (0)))
            && laufeBis ([this] { return i.p->tauchgang().bereit(); }, 60.0))
            return true;
        state.SkipWithError ("one-shots not loaded or the dive not ready within 60 s");
        return false;
    }
};
} // namespace

static void BM_EvolveKlick (benchmark::State& state)
{
    std::vector<double> nachRuhe, folge;
    for (auto _ : state)
    {
        Aufbau a;
        auto& p = *a.i.p;
        if (! a.bereit (state))
            return;
        for (int k = 0; k < 5; ++k)
        {
            laufeBis ([&p] { return testhilfe::ruhig (p); }, 120.0);
            laufe (0.5);
            const double ms = klickBisSpielbar (p);
            const double ms2 = ms < 0.0 ? ms : klickBisSpielbar (p);
            if (ms < 0.0 || ms2 < 0.0)
            {
                state.SkipWithError ("a clicked level did not play within 120 s");
                return;
            }
            nachRuhe.push_back (ms);
            folge.push_back (ms2);
        }
    }
    benchhilfe::verteilungMelden (state, folge);
    state.counters["folge_median_ms"] = state.counters["median_ms"];
    state.counters["folge_p99_ms"] = state.counters["p99_ms"];
    benchhilfe::verteilungMelden (state, nachRuhe);
}
BENCHMARK (BM_EvolveKlick)->ArgName ("oneshots")->Arg (1)->Arg (3)->Iterations (1)->Unit (benchmark::kSecond);

static void BM_EvolveGehalten (benchmark::State& state)
{
    constexpr double dauer = 10.0;
    double level = 0.0, sekunden = 0.0;
    std::vector<double> abstaende, rechnung;
    for (auto _ : state)
    {
        Aufbau a;
        auto& p = *a.i.p;
        if (! a.bereit (state))
            return;
        laufeBis ([&p] { return testhilfe::ruhig (p); }, 120.0);
        const int vorher = levelNr (p);
        const double t0 = wandSekunden();
        int zuletzt = vorher;
        double zuletztT = t0;
        p.tauchgang().druecke (false);
        // The order in hand and when it finished; the step that sees it finished may also take
        // it and place the next order, so a level's computation is read when the level changes.
        double bestellt = p.tauchgang().bestellZeit, fertig = 0.0;
        laufe (dauer, [&]
        {
            const auto& t = p.tauchgang();
            if (const int nr = levelNr (p); nr != zuletzt)
            {
                const double jetzt = wandSekunden();
                if (zuletzt != vorher)
                {
                    abstaende.push_back (1000.0 * (jetzt - zuletztT));
                    rechnung.push_back ((fertig > 0.0 ? fertig : juce::Time::getMillisecondCounterHiRes()) - bestellt);
                }
                zuletzt = nr;
                zuletztT = jetzt;
            }
            if (t.bestellZeit != bestellt)
            {
                bestellt = t.bestellZeit;
                fertig = 0.0;
            }
            if (t.fertigZeit > 0.0)
                fertig = t.fertigZeit;
        });
        p.tauchgang().loslassen();
        sekunden += wandSekunden() - t0;
        level += levelNr (p) - vorher;
    }
    state.counters["level_pro_min"] = 60.0 * level / sekunden;
    // Spacing between the levels after the first; the pacing asks 700 ms.
    if (! abstaende.empty())
        state.counters["abstand_max_ms"] = *std::max_element (abstaende.begin(), abstaende.end());
    // How long each of the hold's orders computed, from its order to its result.
    benchhilfe::verteilungMelden (state, rechnung);
    state.counters["rechnung_median_ms"] = state.counters["median_ms"];
    state.counters["rechnung_p99_ms"] = state.counters["p99_ms"];
    benchhilfe::verteilungMelden (state, abstaende);
    state.counters["decke_level_pro_min"] = 60000.0 / 700.0;
}
BENCHMARK (BM_EvolveGehalten)->ArgName ("oneshots")->Arg (1)->Arg (3)->Iterations (1)->Unit (benchmark::kSecond);

// Idle CPU of one instance: process CPU time over all its threads per wall second, with a paced
// audio thread (512 frames at 48 kHz, no notes) and the message loop running, measured over 30 s
// that start 10 s after the instance's last change (kern_anteil). Then the time from that change
// until no background work was in flight or due any more (abklingen_s, -1: not within 300 s) and
// the share over 30 s after it (ruhe_anteil). Cases: empty slots; a one-shot with level 1 done; a
// fresh instance given that one's host state or its preset. The audio thread's own share is
// reported beside the total, and each thread's share by name (faden_*). A second paced thread
// that calls an empty processor runs in the same windows: its share (takt_anteil) is what the
// pacing alone costs, so the instance's own share is the total less it (ruhe_eigen_anteil once
// settled); it is left out of the total.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "processor/Instanzlauf.h"
#include "processor/ParameterIds.h"
#include "support/ErsatzWurzel.h"
#include "support/LeererProzessor.h"
#include "support/Ruhe.h"
#include "webui/seitenhost/TaktFaden.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
using namespace instanzlauf;
using testhilfe::ruhig;

// CPU seconds of every living thread of this process, by thread id, with its name (spaces as
// '_'); from the scheduler's nanosecond count.
struct FadenZeit
{
    std::string name;
    double sekunden = 0.0;
};

std::map<int, FadenZeit> fadenZeiten()
{
    std::map<int, FadenZeit> zeiten;
    std::error_code fehler;
    for (const auto& eintrag : std::filesystem::directory_iterator ("/proc/self/task", fehler))
    {
        std::ifstream comm (eintrag.path() / "comm"), plan (eintrag.path() / "schedstat");
        FadenZeit z;
        double ns = 0.0;
        if (! std::getline (comm, z.name) || ! (plan >> ns))
            continue;
        for (auto& c : z.name)
            if (c == ' ')
                c = '_';
        z.sekunden = ns * 1e-9;
        zeiten[std::stoi (eintrag.path().filename().string())] = z;
    }
    return zeiten;
}

// The last moment the watched instance was not settled.
TesselAudioProcessor* beobachtet = nullptr;
double zuletztUnruhig = 0.0;

// Notes the last moment the watched instance was not settled; run after every message.
void beobachte()
{
    if (beobachtet != nullptr && ! ruhig (*beobachtet))
        zuletztUnruhig = wandSekunden();
}

// The instance's threads and the message loop over 30 s, 10 s after its last change; the figures
// as shares of one core.
void messe (benchmark::State& state, TesselAudioProcessor& p, TaktFaden& takt)
{
    const double aenderung = wandSekunden();
    beobachtet = &p;
    zuletztUnruhig = aenderung;
    testhilfe::LeererProzessor leer; // the pacing's own cost
    TaktFaden bezug (leer, rate, block, "Leerlauf Takt");
    // Per thread only for the settled window.
    auto anteile = [&] (const char* kern, const char* audio, const char* taktName, bool jeFaden) {
        const auto f0 = fadenZeiten();
        const double c0 = benchhilfe::prozessSekunden(), a0 = takt.audioSekunden.load(), t0 = bezug.audioSekunden.load();
        const double w0 = wandSekunden();
        laufe (30.0, beobachte);
        const double c1 = benchhilfe::prozessSekunden(), a1 = takt.audioSekunden.load(), t1 = bezug.audioSekunden.load();
        const double w1 = wandSekunden();
        const auto f1 = fadenZeiten();
        const double wand = w1 - w0;
        state.counters[kern] = (c1 - c0 - (t1 - t0)) / wand;
        state.counters[audio] = (a1 - a0) / wand;
        state.counters[taktName] = (t1 - t0) / wand;
        if (! jeFaden)
            return;
        std::map<std::string, double> jeName;
        for (const auto& [id, z] : f1)
        {
            const auto vorher = f0.find (id);
            jeName[z.name] += z.sekunden - (vorher != f0.end() ? vorher->second.sekunden : 0.0);
        }
        for (const auto& [name, sekunden] : jeName)
            if (sekunden / wand >= 0.0002 && name != "Leerlauf_Takt")
                state.counters["faden_" + name] = sekunden / wand;
    };
    laufe (10.0, beobachte);
    anteile ("kern_anteil", "audio_anteil", "takt_anteil", false);
    while (! ruhig (p) && wandSekunden() - aenderung < 300.0)
        laufe (0.1, beobachte);
    beobachtet = nullptr;
    const bool abgeklungen = ruhig (p);
    state.counters["abklingen_s"] = abgeklungen ? zuletztUnruhig - aenderung : -1.0;
    if (abgeklungen)
    {
        anteile ("ruhe_anteil", "ruhe_audio_anteil", "ruhe_takt_anteil", true);
        // What the settled instance adds to a host whose audio thread calls it anyway.
        state.counters["ruhe_eigen_anteil"] = state.counters["ruhe_anteil"] - state.counters["ruhe_takt_anteil"];
    }
    state.counters["level"] = levelNr (p);
}

// Loads a one-shot into slot 0 and presses EVOLVE until level 1 is current; false after 120 s.
bool levelEins (TesselAudioProcessor& p, const testhilfe::TempOrdner& ordner)
{
    if (! oneShotsLaden (p, ordner, 1))
        return false;
    if (! laufeBis ([&p] { return p.tauchgang().bereit(); }, 60.0))
        return false;
    p.tauchgang().druecke (true);
    return laufeBis ([&p] { return levelNr (p) >= 1; }, 120.0);
}
} // namespace

static void BM_LeerlaufLeer (benchmark::State& state)
{
    const ErsatzWurzel wurzel ("_bench_leerlauf");
    for (auto _ : state)
    {
        Instanz i;
        TaktFaden takt (*i.p, rate, block, "Leerlauf Audio");
        messe (state, *i.p, takt);
    }
}
BENCHMARK (BM_LeerlaufLeer)->Iterations (1)->Unit (benchmark::kSecond);

static void BM_LeerlaufLevelEins (benchmark::State& state)
{
    const ErsatzWurzel wurzel ("_bench_leerlauf");
    testhilfe::TempOrdner ordner;
    for (auto _ : state)
    {
        Instanz i;
        TaktFaden takt (*i.p, rate, block, "Leerlauf Audio");
        if (! levelEins (*i.p, ordner))
        {
            state.SkipWithError ("level 1 did not arrive within 120 s");
            return;
        }
        messe (state, *i.p, takt);
    }
}
BENCHMARK (BM_LeerlaufLevelEins)->Iterations (1)->Unit (benchmark::kSecond);

// A level-1 instance handed over to a fresh one, through the host state or a preset file.
static void BM_LeerlaufUebernommen (benchmark::State& state)
{
    const bool preset = state.range (0) != 0;
    const ErsatzWurzel wurzel ("_bench_leerlauf");
    testhilfe::TempOrdner ordner;
    for (auto _ : state)
    {
        juce::MemoryBlock zustand;
        juce::File datei;
        {
            Instanz quelle;
            TaktFaden takt (*quelle.p, rate, block, "Leerlauf Audio");
            if (! levelEins (*quelle.p, ordner))
            {
                state.SkipWithError ("level 1 did not arrive within 120 s");
                return;
            }
            quelle.p->getStateInformation (zustand);
            datei = quelle.p->presetOrdner().nutzer.getChildFile ("LEERLAUF.vorna");
            kvo::preset::Meta meta;
            meta.name = "LEERLAUF";
            if (preset && ! quelle.p->presetVerwaltung().presetSpeichern (datei, meta, false).ok)
            {
                state.SkipWithError ("preset not saved");
                return;
            }
        }
        Instanz i;
        TaktFaden takt (*i.p, rate, block, "Leerlauf Audio");
        if (preset)
            i.p->presetVerwaltung().presetLaden (datei);
        else
            i.p->setStateInformation (zustand.getData(), static_cast<int> (zustand.getSize()));
        messe (state, *i.p, takt);
    }
}
BENCHMARK (BM_LeerlaufUebernommen)->ArgName ("preset")->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kSecond);

// What the message thread spends when a finished level arrives in the instrument: the dive takes
// the calculator's winner (level appended, next order placed) and the processor's new-sound
// handler installs it for the voices; in sampler and in granular mode. The level is computed by
// the real calculator beforehand, untimed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Einschlag.h"
#include "Tauchquelle.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <chrono>
#include <thread>

namespace
{
using benchsignale::einschlag;
using benchsignale::rate;
using kvo::rek::FertigeEbene;

/** A 6 s layer of six parts, as a computed level brings. */
FertigeEbene sechsSekunden (std::int64_t saat)
{
    FertigeEbene e;
    e.klang = einschlag (110.0, saat, 6.0);
    for (int i = 0; i < 6; ++i)
        e.teile.push_back (einschlag (110.0 * (i + 1), saat + i, 6.0));
    e.eltern = { 0, 1, 2 };
    e.plan.kopien.resize (6);
    return e;
}

} // namespace

static void BM_KlangUebergabe (benchmark::State& state)
{
    const bool granular = state.range (0) == 1;
    TesselAudioProcessor p;
    p.prepareToPlay (rate, 512);
    auto* modus = p.parameter().getParameter (pid::tvnModus);
    modus->setValueNotifyingHost (modus->convertTo0to1 (granular ? 1.0f : 0.0f));

    // The processor's dive on a level with a source; each order computes one variant untimed.
    auto& t = p.tauchgang();
    t.pruefeRate();
    const auto q = benchsignale::setzeEinschlagQuelle (t);
    auto l = t.neuerLevel (1);
    l.ebene = std::make_shared<const FertigeEbene> (sechsSekunden (5));
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (l.ebene->klang);
    l.quelle = q;
    l.motorWerte = std::make_shared<kvo::rek::MotorWerte>();
    t.levelListe.push_back (std::move (l));
    t.aktuellerIndex = 1;
    t.tiefenLauf = true; // one variant per order
    p.klangUebergabe().beiNeuemKlang();

    const auto vorher = p.klangUebergabe().zaehlung();
    std::vector<double> ms;
    for (auto _ : state)
    {
        state.PauseTiming();
        t.bestellung = {};
        t.bestelle();
        while (! t.laufenderRechner().istFertig())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        state.ResumeTiming();
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (t.uebernimmErgebnis());
        ms.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
        state.PauseTiming();
        t.verwirfLaufende();
        t.levelListe.resize (2);
        t.aktuellerIndex = 1;
        state.ResumeTiming();
    }
    t.tiefenLauf = false;
    benchhilfe::verteilungMelden (state, ms);
    // Which hand-overs took the record the calculator's thread had made.
    const auto& z = p.klangUebergabe().zaehlung();
    state.counters["vorbereitet"] = z.klangVorbereitet - vorher.klangVorbereitet;
    state.counters["gebaut"] = z.klangGebaut - vorher.klangGebaut;
    // Granular sources swapped in as written on the calculator's thread.
    state.counters["pyramide"] = z.pyramideVorbereitet - vorher.pyramideVorbereitet;
}
BENCHMARK (BM_KlangUebergabe)->ArgName ("granular")->Arg (0)->Arg (1)->Iterations (12)->Unit (benchmark::kMillisecond)->UseRealTime();

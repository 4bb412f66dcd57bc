// The dive controller with the real calculator: variants per second of a factory work step as
// bestelle builds it (two variants, winner rescued) beside the single-variant job, with the cores
// it keeps busy; levels per minute during an EVOLVE hold on the real clock beside the ceiling of
// one level per 700 ms; and what taking a result costs the message thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Einschlag.h"
#include "Tauchquelle.h"
#include "dive/Tauchgang.h"

namespace
{
using benchsignale::einschlag;
using benchsignale::rate;

/** A dive on the factory recipe, three one-shots, standing on a level with a 6 s layer. */
struct Tauchbank
{
    tvn::Tauchgang t;
    std::shared_ptr<kvo::rek::MotorWerte> werte = std::make_shared<kvo::rek::MotorWerte>();

    explicit Tauchbank (float vorschlaege)
    {
        werte->vorschlaege = vorschlaege;
        const auto q = benchsignale::setzeEinschlagQuelle (t);

        auto e = std::make_shared<kvo::rek::FertigeEbene>();
        e->klang = einschlag (110.0, 5, 6.0);
        e->teile = { e->klang };
        e->eltern = { 0 };
        auto l = t.neuerLevel (1);
        l.ebene = e;
        l.klang = std::make_shared<const juce::AudioBuffer<float>> (e->klang);
        l.quelle = q;
        l.motorWerte = werte;
        t.levelListe.push_back (std::move (l));
        t.aktuellerIndex = 1;

        t.umgebung = [this] {
            tvn::Umgebung u;
            u.motorWerte = werte;
            return u;
        };
        t.neueRate.store (rate);
        t.pruefeRate();
    }
};

void BM_TauchgangArbeitsschritt (benchmark::State& state)
{
    const bool eine = state.range (0) == 1;
    Tauchbank b (2.0f);
    b.t.tiefenLauf = eine;     // a running order computes one variant
    double sekunden = 0.0, cpu = 0.0;
    long varianten = 0;
    for (auto _ : state)
    {
        b.t.bestellung = {};
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        const double c0 = benchhilfe::prozessSekunden();
        b.t.bestelle();
        while (! b.t.laufenderRechner().istFertig())
            juce::Thread::sleep (1);
        cpu += benchhilfe::prozessSekunden() - c0;
        sekunden += (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
        varianten += static_cast<long> (b.t.laufenderRechner().varianten().size());
    }
    b.t.tiefenLauf = false;
    state.counters["varianten_pro_s"] = static_cast<double> (varianten) / sekunden;
    state.counters["ms_pro_schritt"] = 1000.0 * sekunden / static_cast<double> (state.iterations());
    // Cores busy on average while the step computes (all threads of the process).
    state.counters["kerne_belegt"] = sekunden > 0.0 ? cpu / sekunden : 0.0;
}

void BM_TauchgangHalten (benchmark::State& state)
{
    constexpr double dauerMs = 10000.0;
    double level = 0.0, ms = 0.0;
    for (auto _ : state)
    {
        Tauchbank b (2.0f);
        const auto vorher = b.t.levelZaehler;
        b.t.arbeite();
        b.t.druecke (false);
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - t0 < dauerMs)
        {
            b.t.arbeite();
            juce::Thread::sleep (5);
        }
        ms += juce::Time::getMillisecondCounterHiRes() - t0;
        b.t.loslassen();
        level += b.t.levelZaehler - vorher;
    }
    state.counters["level_pro_min"] = level * 60000.0 / ms;
    state.counters["decke_level_pro_min"] = 60000.0 / 700.0;
}
// What the message thread spends taking a finished result (the level appended, the next order
// placed); beside it, in the same loop, what one copy of that layer costs, as taking it cost
// before the winner was moved out of the calculator.
void BM_ErgebnisUebernehmen (benchmark::State& state)
{
    Tauchbank b (2.0f);
    b.t.tiefenLauf = true;
    std::vector<double> ms;
    double kopieMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        b.t.bestellung = {};
        b.t.bestelle();
        while (! b.t.laufenderRechner().istFertig())
            juce::Thread::sleep (1);
        const auto& sieger = b.t.laufenderRechner().varianten()[static_cast<std::size_t> (b.t.laufenderRechner().besterIndex())];
        const double k0 = juce::Time::getMillisecondCounterHiRes();
        {
            const kvo::rek::FertigeEbene kopie (sieger);
            benchmark::DoNotOptimize (kopie.klang.getReadPointer (0));
        }
        kopieMs += juce::Time::getMillisecondCounterHiRes() - k0;
        state.ResumeTiming();
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (b.t.uebernimmErgebnis());
        ms.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
        // Back onto the level the next one grows from, so every take sees the same dive.
        state.PauseTiming();
        b.t.verwirfLaufende();
        b.t.levelListe.resize (2);
        b.t.aktuellerIndex = 1;
        state.ResumeTiming();
    }
    b.t.tiefenLauf = false;
    benchhilfe::verteilungMelden (state, ms);
    state.counters["kopie_ms"] = kopieMs / static_cast<double> (state.iterations());
}
} // namespace

BENCHMARK (BM_ErgebnisUebernehmen)->Iterations (12)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_TauchgangArbeitsschritt)->Arg (2)->Arg (1)->ArgName ("varianten")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_TauchgangHalten)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

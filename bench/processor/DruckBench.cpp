// Printing a 2 s level with every effect on: from the start to the accept, the start alone (the
// second instance's set-up and warm-up), and as the reference the bare render of the same note by
// an instance that is already prepared.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Effekte/KettenVergleich.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <optional>

namespace
{
constexpr double rate = 48000.0;

void setze (TesselAudioProcessor& p, const char* id, float wert)
{
    auto* par = p.parameter().getParameter (id);
    par->setValueNotifyingHost (par->convertTo0to1 (wert));
}

// The chain benchmarks' "every effect on", as the processor's parameters (HQ saturation).
void allesAn (TesselAudioProcessor& p)
{
    AusgabeWerte w;
    kettenvergleich::allesAn (w);
    setze (p, pid::fxChorus, w.chorus);
    setze (p, pid::fxDelay, w.echo);
    setze (p, pid::fxDelayRueck, w.echoRueck);
    setze (p, pid::fxSaettigung, w.saettigung);
    setze (p, pid::fxGuete, static_cast<float> (w.ueberabtastung - 1));
    setze (p, pid::fxHall, w.hall);
    setze (p, pid::fxHallGroesse, w.hallGroesse);
    setze (p, pid::mixHochpass, w.hochpassHz);
    setze (p, pid::mixTiefpass, w.tiefpassHz);
    for (int n = 0; n < 2; ++n)
    {
        setze (p, pid::mixGlockeHz[n], w.glockeHz[static_cast<std::size_t> (n)]);
        setze (p, pid::mixGlockeDb[n], w.glockeDb[static_cast<std::size_t> (n)]);
    }
}

tvn::Klang zweiSekunden()
{
    auto zehn = kettenvergleich::klang();
    auto b = std::make_shared<juce::AudioBuffer<float>> (2, static_cast<int> (2.0 * rate));
    for (int c = 0; c < 2; ++c)
        b->copyFrom (c, 0, zehn, c, 0, b->getNumSamples());
    return b;
}

double jetzt() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

static void BM_DruckZweiSekundenAllesAn (benchmark::State& state)
{
    TesselAudioProcessor p;
    p.prepareToPlay (rate, 512);
    setze (p, pid::tvnSync, 0.0f);
    allesAn (p);
    const auto klang = zweiSekunden();
    auto l = p.tauchgang().neuerLevel (2);
    l.klang = klang;
    l.rate = rate;
    p.tauchgang().levelListe.push_back (l);
    p.tauchgang().aktuellerIndex = static_cast<int> (p.tauchgang().levelListe.size()) - 1;

    // The reference: the same note through an instance prepared beforehand.
    Druck::DruckAuftrag bereit;
    juce::String fehler;
    if (! p.druck().druckVorbereiten (bereit, fehler))
    {
        state.SkipWithError (fehler.toRawUTF8());
        return;
    }

    std::vector<double> gesamt, start, startCpu, rendern, rendernCpu;
    double audioSekunden = 0.0;
    for (auto _ : state)
    {
        std::optional<bool> ok;
        const double c0 = benchhilfe::threadSekunden();
        const double t0 = jetzt();
        p.druck().druckStarten ([&ok] (bool o, const juce::String&) { ok = o; });
        const double t1 = jetzt();
        startCpu.push_back (1000.0 * (benchhilfe::threadSekunden() - c0));
        while (! ok.has_value())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const double t2 = jetzt();
        gesamt.push_back (t2 - t1 + (t1 - t0));
        start.push_back (t1 - t0);

        state.PauseTiming();
        const double r0 = jetzt();
        const double rc0 = benchhilfe::threadSekunden();
        auto ref = Druck::druckRendern (*bereit.instanz, bereit.note, bereit.laenge, bereit.rate);
        rendernCpu.push_back (1000.0 * (benchhilfe::threadSekunden() - rc0));
        rendern.push_back (jetzt() - r0);
        audioSekunden = ref.getNumSamples() / rate;
        benchmark::DoNotOptimize (ref.getReadPointer (0));
        // Back to the level and the effect settings the next print starts from.
        p.druck().printZuruecknehmen();
        state.ResumeTiming();
    }
    benchhilfe::verteilungMelden (state, gesamt);
    for (auto* v : { &start, &startCpu, &rendern, &rendernCpu })
        std::sort (v->begin(), v->end());
    state.counters["start_cpu_median_ms"] = startCpu[startCpu.size() / 2];
    state.counters["start_median_ms"] = start[start.size() / 2];
    state.counters["referenz_rendern_median_ms"] = rendern[rendern.size() / 2];
    // The render's own thread time: what a busy machine adds by waiting stays out.
    state.counters["referenz_rendern_cpu_median_ms"] = rendernCpu[rendernCpu.size() / 2];
    state.counters["gedruckt_s"] = audioSekunden;
}
BENCHMARK (BM_DruckZweiSekundenAllesAn)->Unit (benchmark::kMillisecond)->Iterations (10);

// The print instance's set-up by step, for tuning the start: construction, parameters and
// preparation, the level's sound into the voices.
static void BM_DruckInstanzSchritte (benchmark::State& state)
{
    TesselAudioProcessor p;
    p.prepareToPlay (rate, 512);
    allesAn (p);
    const auto klang = zweiSekunden();
    std::vector<double> bau, bereiten, laden;
    for (auto _ : state)
    {
        const double t0 = jetzt();
        auto i = std::make_unique<TesselAudioProcessor>();
        const double t1 = jetzt();
        for (auto* par : p.getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (par))
                i->parameter().getParameter (r->getParameterID())->setValueNotifyingHost (r->getValue());
        i->setPlayConfigDetails (2, 2, rate, 512);
        i->prepareToPlay (rate, 512);
        const double t2 = jetzt();
        i->druck().vorlageLaden (*klang, rate);
        const double t3 = jetzt();
        bau.push_back (t1 - t0);
        bereiten.push_back (t2 - t1);
        laden.push_back (t3 - t2);
        state.PauseTiming();
        i.reset();
        state.ResumeTiming();
    }
    for (auto* v : { &bau, &bereiten, &laden })
        std::sort (v->begin(), v->end());
    state.counters["bau_ms"] = bau[bau.size() / 2];
    state.counters["bereiten_ms"] = bereiten[bereiten.size() / 2];
    state.counters["laden_ms"] = laden[laden.size() / 2];
}
BENCHMARK (BM_DruckInstanzSchritte)->Unit (benchmark::kMillisecond)->Iterations (10);

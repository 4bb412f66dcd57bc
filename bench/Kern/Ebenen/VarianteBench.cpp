// One layer variant of six copies on one core (plain, or with one costly stage), beside the cost
// model's estimate of the same plan.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Einschlag.h"

#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/Variante.h"

#include <cmath>

namespace
{
using benchsignale::einschlag;
using benchsignale::rate;

// Plain copies: role filters, level, fades, placement, a short cut and a reversed copy, an
// offset and an echo; no stretch, EAR CANDY or KREUZEN.
kvo::rek::FertigeEbene plan()
{
    kvo::rek::FertigeEbene v;
    v.plan.kopien.resize (6);
    for (int i = 0; i < 6; ++i)
    {
        auto& k = v.plan.kopien[static_cast<std::size_t> (i)];
        k.quellePlatz = i % 2;
        k.lage = i;
        k.rolleHpHz = 80.0f + 40.0f * i;
        k.rolleTpHz = 12000.0f;
        k.rolleShelfDb = 2.0f;
        k.hpHz = 40.0f;
        k.tpHz = 16000.0f;
        k.pegelDb = -3.0f * i;
    }
    v.plan.kopien[2].rueckwaerts = true;
    v.plan.kopien[3].laengenArt = 0;
    v.plan.kopien[3].kurzSchnitt = 0.4f;
    v.plan.kopien[4].delayAn = true;
    v.plan.kopien[4].delayMs = 250.0f;
    v.plan.kopien[4].delayFb = 0.4f;
    v.plan.kopien[4].delayMix = 0.3f;
    v.plan.kopien[5].versatzMs = 120.0f;
    return v;
}

// The forms measured: 0 plain, 1 one stretch of 1.9, 2 one EAR CANDY, 3 one KREUZEN.
kvo::rek::FertigeEbene plan (std::int64_t form)
{
    auto v = plan();
    auto& k = v.plan.kopien[1];
    if (form == 1)
    {
        k.strecken = true;
        k.streckFaktor = 1.9f;
    }
    else if (form == 2)
    {
        k.fxAn[kvo::rek::effekt::earCandy] = true;
        k.ecZeitMs = 450.0f;
        k.ecFb = 0.5f;
        k.ecMix = 0.4f;
        k.ecShimmer = 0.5f;
        k.ecHalo = 0.5f;
    }
    else if (form == 3)
    {
        k.fxAn[kvo::rek::effekt::kreuzen] = true;
        k.kreuzPlatz = 0;
    }
    return v;
}

double modellMs (const kvo::rek::FertigeEbene& v)
{
    double ms = 0.0;
    for (const auto& k : v.plan.kopien)
        ms += kvo::rek::kopieKostenMs (k);
    return ms;
}
} // namespace

static void BM_RechneVariante (benchmark::State& state)
{
    const std::vector<juce::AudioBuffer<float>> quellen { einschlag (220.0, 1), einschlag (330.0, 2) };
    const auto vorgabe = plan (state.range (0));
    kvo::rek::MotorWerte werte;
    kvo::rek::Rechenkontext kontext;
    kontext.aufThread = true;
    kontext.hardwareFaeden = 1;
    kontext.rate = rate;
    const kvo::rek::FertigeEbene eltern;
    const juce::AudioBuffer<float> original;
    for (auto _ : state)
    {
        auto l = kvo::rek::rechneVariante (kontext, werte, quellen, eltern, 1234, 1, 0, 57, 120.0, original, 0, {},
                                           &vorgabe, 0u, -1);
        benchmark::DoNotOptimize (l.klang.getReadPointer (0));
    }
    state.counters["modell_ms"] = modellMs (vorgabe);
    state.counters["mal_echtzeit"] = benchmark::Counter (6.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_RechneVariante)->DenseRange (0, 3)->ArgName ("form")->Unit (benchmark::kMillisecond);

// The render of the same plan alone (no verdicts, parent choice or layer check): what the checks
// of BM_RechneVariante are measured against.
static void BM_RechneVariante_nurRender (benchmark::State& state)
{
    const std::vector<juce::AudioBuffer<float>> quellen { einschlag (220.0, 1), einschlag (330.0, 2) };
    auto ebene = plan (0);
    ebene.plan.ebene = 1;
    ebene.plan.saat = 1234u;
    const kvo::rek::MotorWerte werte;
    kvo::rek::Rechenkontext kontext;
    kontext.aufThread = true;
    kontext.hardwareFaeden = 1;
    kontext.rate = rate;
    const juce::AudioBuffer<float> elternKlang;
    const std::vector<juce::AudioBuffer<float>> elternTeile;
    for (auto _ : state)
    {
        juce::AudioBuffer<float> klang;
        std::vector<juce::AudioBuffer<float>> teile;
        kvo::rek::rendereEbene (kontext, ebene, werte, quellen, elternKlang, elternTeile, 57, klang, teile);
        benchmark::DoNotOptimize (klang.getReadPointer (0));
    }
    state.counters["modell_ms"] = modellMs (ebene);
    state.counters["mal_echtzeit"] = benchmark::Counter (6.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_RechneVariante_nurRender)->Unit (benchmark::kMillisecond);

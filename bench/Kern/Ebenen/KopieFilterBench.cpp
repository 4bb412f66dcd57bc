// The copy chain's filters, echo, placement and finishing stages on a 6 s stereo copy at 48 kHz,
// each in ms per copy beside a plain copy of the same buffer; and all of them as a plain copy
// of the chain runs them, against the cost model's 48 ms per plain copy.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/KopieAbschluss.h"
#include "Kern/Ebenen/KopieEcho.h"
#include "Kern/Ebenen/KopieFilter.h"

#include <functional>

namespace
{
namespace wz = kvo::rek::wz;
using kvo::rek::KopieRezept;
using kvo::rek::MotorWerte;

constexpr double rate = 48000.0;
constexpr int L = 288000;

const juce::AudioBuffer<float>& kopie()
{
    static const juce::AudioBuffer<float> b = [] {
        juce::AudioBuffer<float> r (2, L);
        juce::Random zufall (21);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < L; ++i)
                r.setSample (c, i, 0.3f * (2.0f * zufall.nextFloat() - 1.0f));
        return r;
    }();
    return b;
}

// Times the stage and, in the same loop, the copy of the buffer that every stage starts from.
void miss (benchmark::State& state, const std::function<void (juce::AudioBuffer<float>&)>& stufe)
{
    double unsere = 0.0, bezug = 0.0;
    long laeufe = 0;
    juce::AudioBuffer<float> b;
    for (auto _ : state)
    {
        const double t0 = benchhilfe::threadSekunden();
        b.makeCopyOf (kopie());
        const double t1 = benchhilfe::threadSekunden();
        stufe (b);
        const double t2 = benchhilfe::threadSekunden();
        benchmark::DoNotOptimize (b.getReadPointer (0));
        bezug += t1 - t0;
        unsere += t2 - t1;
        ++laeufe;
    }
    state.counters["stufe_ms"] = 1000.0 * unsere / static_cast<double> (laeufe);
    state.counters["kopieren_ms"] = 1000.0 * bezug / static_cast<double> (laeufe);
}

KopieRezept schlichteKopie()
{
    KopieRezept r;
    r.hpHz = 120.0f;
    r.tpHz = 9000.0f;
    r.genStand = 0.0f;
    r.delayAn = true;
    r.delayMs = 250.0f;
    r.delayFb = 0.4f;
    r.delayMix = 0.3f;
    r.pingPong = true;
    r.lage = 1;
    r.pegelDb = -3.0f;
    return r;
}
} // namespace

static void BM_KopieTiefRegal (benchmark::State& s) { miss (s, [] (auto& b) { wz::tiefRegal (b, 300.0, 6.0, rate); }); }
static void BM_KopieHochRegal (benchmark::State& s) { miss (s, [] (auto& b) { wz::hochRegal (b, 3000.0, 6.0, rate); }); }
static void BM_KopieSpitze (benchmark::State& s) { miss (s, [] (auto& b) { wz::spitze (b, 1000.0, 2.0, 6.0, rate); }); }
static void BM_KopieBandGrenze (benchmark::State& s) { miss (s, [] (auto& b) { wz::bandGrenze (b, 120.0, 9000.0, rate); }); }
static void BM_KopieFilterMitWaechter (benchmark::State& s)
{
    const kvo::rek::Rechenkontext k;
    const auto r = schlichteKopie();
    const MotorWerte w;
    miss (s, [&] (auto& b) { wz::kopieFilter (k, b, r, w); });
}
static void BM_KopieEcho (benchmark::State& s)
{
    miss (s, [] (auto& b) { wz::echo (b, 250.0, 0.4, 0.3, true, 0, 3000.0, rate); });
}
static void BM_KopiePlatziere (benchmark::State& s)
{
    const int lage = static_cast<int> (s.range (0));
    miss (s, [lage] (auto& b) { wz::platziere (b, lage, 1.8, rate); });
}
BENCHMARK (BM_KopieTiefRegal)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KopieHochRegal)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KopieSpitze)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KopieBandGrenze)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KopieFilterMitWaechter)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KopieEcho)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KopiePlatziere)->Arg (1)->Arg (3)->ArgName ("lage")->Unit (benchmark::kMillisecond);

// What a plain copy runs of these stages: role band limit and low shelf, copy filter, genes
// HELL/TIEF/METALL, echo, fades and fit, clean-up and loudness, level, placement, output.
static void BM_KopieSchlichteStufen (benchmark::State& s)
{
    const kvo::rek::Rechenkontext k;
    const auto r = schlichteKopie();
    const MotorWerte w;
    const int gene[] = { wz::gen::hell, wz::gen::tief, wz::gen::metall };
    juce::AudioBuffer<float> aus;
    miss (s, [&] (auto& b) {
        wz::bandGrenze (b, 60.0, 16000.0, rate);
        wz::tiefRegal (b, 400.0, 3.0, rate);
        wz::kopieFilter (k, b, r, w);
        wz::genFaerbung (b, r, w, gene, 0.6f, 60, rate);
        wz::echo (b, r.delayMs, r.delayFb, r.delayMix, r.pingPong, r.echoFilter, r.echoFilterHz, rate);
        wz::blendenUndLaenge (b, r, w, L, 192, L, rate);
        wz::saeubereUndAngleiche (b, r, w, rate);
        wz::kopiePegel (b, r.pegelDb);
        wz::platziere (b, r.lage, w.breiteFaktor, rate);
        wz::kopieAusgabe (b, aus, w, L, rate);
        b.setSize (2, L, false, false, true);
    });
    s.counters["modell_ms"] = 48.0;
}
BENCHMARK (BM_KopieSchlichteStufen)->Unit (benchmark::kMillisecond);

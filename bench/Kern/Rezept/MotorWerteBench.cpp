// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include "BenchHilfe.h"
#include "Kern/Rezept/MotorWerte.h"

// Construction builds and drops the whole descriptor table; the system does it only for the
// processor and each calculation job and copies otherwise.
static void BM_MotorWerteBauen (benchmark::State& state)
{
    for (auto _ : state)
    {
        kvo::rek::MotorWerte w;
        benchmark::DoNotOptimize (&w);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MotorWerteBauen);

static void BM_MotorWerteKopieren (benchmark::State& state)
{
    const kvo::rek::MotorWerte vorlage;
    kvo::rek::MotorWerte ziel;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (&vorlage);
        ziel = vorlage;
        benchmark::DoNotOptimize (&ziel);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations()) * static_cast<std::int64_t> (sizeof ziel));
}
BENCHMARK (BM_MotorWerteKopieren);

// What the dive controller does per order: a fresh shared copy with its own mode and STRANGE.
static void BM_MotorWerteAuftragsKopie (benchmark::State& state)
{
    const kvo::rek::MotorWerte vorlage;
    for (auto _ : state)
    {
        auto kopie = std::make_shared<kvo::rek::MotorWerte> (vorlage);
        kopie->modus = 2;
        kopie->strange = 75.0f;
        benchmark::DoNotOptimize (kopie.get());
    }
}
BENCHMARK (BM_MotorWerteAuftragsKopie);

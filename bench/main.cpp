// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Befehlssatz.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstring>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // --ohne_avx: the sampler voices keep their SSE2 paths, to set them against the AVX paths on one machine.
    int behalten = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--ohne_avx") == 0)
            kvo::erlaubeAvx (false);
        else
            argv[behalten++] = argv[i];
    }
    argc = behalten;
    argv[argc] = nullptr;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

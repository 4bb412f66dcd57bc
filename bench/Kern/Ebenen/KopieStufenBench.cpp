// The drawing stages of the copy chain on a 6 s stereo copy, and as a yardstick for the movement
// stage a JUCE IIR low-pass whose coefficients change every 32 samples as the sweep's do.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Ebenen/Bewegung.h"
#include "Kern/Ebenen/Glitch.h"
#include "Kern/Ebenen/Zerhacken.h"

#include <cmath>

namespace
{
using namespace kvo::rek;

constexpr double rate = 48000.0;
constexpr int laenge = 288000;

const juce::AudioBuffer<float>& kopie()
{
    static const juce::AudioBuffer<float> b = [] {
        juce::AudioBuffer<float> r (2, laenge);
        juce::Random zufall (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < laenge; ++i)
                r.setSample (c, i, 0.3f * (2.0f * zufall.nextFloat() - 1.0f));
        return r;
    }();
    return b;
}

void stufe (int welche, juce::AudioBuffer<float>& b, std::uint32_t& z)
{
    KopieRezept r;
    switch (welche)
    {
        case 0:
            zerhacke (b, 125.0f, 0.2f, 0.4f, 2, 4, 2, 4.0f, 7.0f, rate, z, 99u, 0.5f, 0.3f, 0.3f, 0.7f, 20.0f);
            break;
        case 1: wz::wirbel (b, 48000, MotorWerte(), z, rate); break;
        case 2: wz::tonsprung (b, 48000, MotorWerte(), z, rate); break;
        case 3: wz::gate (b, 0.0625, r.gateMuster, 16, 4.0, rate); break;
        case 4: wz::pumpen (b, 0.5, 0.6, 0.25, 8.0, rate); break;
        case 5:
            r.lfoAn = r.panAn = r.tremAn = true;
            wz::bewegung (b, r, z, rate);
            break;
        default:
        {
            juce::IIRFilter f[2];
            for (int i = 0; i < laenge; i += 32)
                for (int c = 0; c < 2; ++c)
                {
                    const double fc = 1200.0 / std::exp2 (0.25 + 0.25 * std::sin (i / rate * 5.0));
                    f[c].setCoefficients (juce::IIRCoefficients::makeLowPass (rate, fc, 0.7071));
                    f[c].processSamples (b.getWritePointer (c, i), std::min (32, laenge - i));
                }
        }
    }
}
} // namespace

// Stage 0 chop, 1 Wirbel, 2 Tonsprung, 3 gate, 4 pump, 5 movement (all three parts), 6 the JUCE
// low-pass alone.
static void BM_KopieStufe (benchmark::State& state)
{
    const int welche = static_cast<int> (state.range (0));
    std::uint32_t z = 12345u;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto b = kopie();
        state.ResumeTiming();
        stufe (welche, b, z);
        benchmark::DoNotOptimize (b.getReadPointer (0));
    }
    benchhilfe::echtzeitAnteil (state, laenge, rate);
}
BENCHMARK (BM_KopieStufe)->DenseRange (0, 6)->ArgName ("stufe")->Unit (benchmark::kMillisecond);

// Saturation and limiter against the framework's own building blocks, as CPU time per second of
// audio. Each of ours also reports its ratio to the framework reference measured in the same run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Effekte/Saettiger.h"
#include "Kern/Effekte/SaettigerStufe.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <ctime>

namespace
{
constexpr double rate = 48000.0;
// One block is 512 / 48000 s, about 10.7 ms of audio; the cost figures below are scaled by this
// length.
constexpr int block = 512;

// Reads the CPU time of the calling thread, so waiting while other threads run does not count, and
// neither does work done on other threads. Seconds and nanoseconds are joined: 2 s and 500000000
// ns give 2.5.
double threadCpu()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + static_cast<double> (ts.tv_nsec) * 1e-9;
}

// A stereo block of a sine with noise on top (or noise alone at `rauschPegel` when sinusPegel 0).
juce::AudioBuffer<float> signal (float sinusPegel, float rauschPegel)
{
    juce::AudioBuffer<float> b (2, block);
    // The fixed seed makes equal levels give equal blocks, so our units and the JUCE references
    // can each build their own input and still process the same samples.
    juce::Random zufall (3);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < block; ++i)
            b.setSample (k, i, sinusPegel * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate))
                                   + rauschPegel * (2.0f * zufall.nextFloat() - 1.0f));
    return b;
}

juce::AudioBuffer<float> quelle() { return signal (0.4f, 0.1f); }

// CPU seconds per audio second of `schritt` (one block per call), measured for at least 0.3 s.
template <typename Schritt>
double anteil (Schritt&& schritt)
{
    // Twenty untimed calls let caches and the unit's internal state settle before the clock
    // starts.
    for (int i = 0; i < 20; ++i)
        schritt();
    long bloecke = 0;
    const double t0 = threadCpu();
    double t = t0;
    while (t - t0 < 0.3)
    {
        // The clock is read once per 50 blocks to keep its own cost out of the result. The loop
        // may overshoot 0.3 s, which does no harm because the real elapsed time is used below.
        for (int i = 0; i < 50; ++i)
            schritt();
        bloecke += 50;
        t = threadCpu();
    }
    // CPU time divided by the audio time processed. For example, 0.3 s for 1500 blocks, which are
    // 16 s of audio, gives 0.01875, or just under 2 % of a core.
    return (t - t0) / (static_cast<double> (bloecke) * block / rate);
}

struct JuceTanh
{
    // Two channels and three doubling stages, so 2^3 = 8 times the rate: a block of 512 frames
    // becomes 4096 per channel.
    juce::dsp::Oversampling<float> os { 2, 3, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true };
    juce::AudioBuffer<float> ein = quelle(), puffer = ein;

    // The oversampler allocates its buffers here for the largest block it will get; this has to
    // happen before the first processSamplesUp.
    JuceTanh() { os.initProcessing (block); }
    void schritt()
    {
        // Processing overwrites puffer, so each call starts again from ein. Otherwise the tanh
        // would be applied to its own output.
        puffer.makeCopyOf (ein, true);
        juce::dsp::AudioBlock<float> b (puffer);
        auto hoch = os.processSamplesUp (b);
        for (size_t k = 0; k < hoch.getNumChannels(); ++k)
        {
            float* x = hoch.getChannelPointer (k);
            // The drive of 3 bends the curve clearly at the input's peak: 0.5 becomes tanh (1.5),
            // about 0.91.
            for (size_t i = 0; i < hoch.getNumSamples(); ++i)
                x[i] = std::tanh (3.0f * x[i]);
        }
        // b is a view of puffer, not a copy, so the downsampled result lands in puffer, where the
        // next line reads it.
        os.processSamplesDown (b);
        benchmark::DoNotOptimize (puffer.getReadPointer (0));
    }
};

struct JuceBegrenzer
{
    juce::dsp::Limiter<float> limiter;
    // Noise of up to +-2.0 lies well above the -1 dB threshold, which keeps the limiter reducing
    // gain.
    juce::AudioBuffer<float> ein = signal (0.0f, 2.0f), puffer = ein;

    JuceBegrenzer()
    {
        limiter.prepare ({ rate, (juce::uint32) block, 2 });
        limiter.setThreshold (-1.0f);
        limiter.setRelease (80.0f);
    }
    void schritt()
    {
        puffer.makeCopyOf (ein, true);
        juce::dsp::AudioBlock<float> b (puffer);
        limiter.process (juce::dsp::ProcessContextReplacing<float> (b));
        benchmark::DoNotOptimize (puffer.getReadPointer (0));
    }
};

double juceTanhAnteil()
{
    // Measured on the first call and then kept, so the saturator benchmarks divide by one common
    // value and the reference is not timed again for each of them.
    static const double wert = []
    {
        JuceTanh j;
        return anteil ([&] { j.schritt(); });
    }();
    return wert;
}

double juceBegrenzerAnteil()
{
    static const double wert = []
    {
        JuceBegrenzer j;
        return anteil ([&] { j.schritt(); });
    }();
    return wert;
}

// Runs `schritt` in the timing loop and reports its share of a core and the ratio to `referenz`.
template <typename Schritt>
void messe (benchmark::State& state, double referenz, Schritt&& schritt)
{
    // Taken around the whole loop rather than per block, since a single block is too short to time
    // well. The iteration count is read after the loop, when it is final.
    const double t0 = threadCpu();
    for (auto _ : state)
        schritt();
    const double eigen = (threadCpu() - t0) / (static_cast<double> (state.iterations()) * block / rate);
    benchhilfe::echtzeitAnteil (state, block, rate);
    // Below 1 means cheaper than JUCE: 0.02 against a reference of 0.04 gives 0.5.
    state.counters["verhaeltnis_zu_juce"] = eigen / referenz;
}

void stufeMessen (benchmark::State& state, int kurve, bool still)
{
    // Fetched before the timing loop, because the first call runs the reference measurement of at
    // least 0.3 s.
    const double referenz = juceTanhAnteil();
    kvo::SaettigerStufe s;
    s.bereite (rate, block, 2);
    s.einstellungen.an = true;
    s.einstellungen.kurve = kurve;
    s.einstellungen.antrieb = 0.6f;
    s.einstellungen.ueberabtastung = 3;
    const auto ein = still ? signal (0.0f, 0.0f) : quelle();
    auto puffer = ein;
    // A hundred silent blocks, about 1.07 s of audio, give the stage time to fall asleep before
    // timing begins.
    if (still)
        for (int i = 0; i < 100; ++i)
        {
            puffer.makeCopyOf (ein, true);
            s.verarbeite (puffer);
        }
    messe (state, referenz, [&]
           {
               puffer.makeCopyOf (ein, true);
               s.verarbeite (puffer);
               benchmark::DoNotOptimize (puffer.getReadPointer (0));
           });
    // A stage that is awake would report the cost of normal processing under the name of the
    // sleeping case, so the run is marked as failed instead.
    if (still && ! s.schlaeft())
        state.SkipWithError ("stage did not fall asleep");
}
} // namespace

static void BM_JuceOversampling8xTanh (benchmark::State& state)
{
    // Built outside the loop so that setting up the oversampler is not timed. This is the
    // reference itself, so no ratio is reported.
    JuceTanh j;
    for (auto _ : state)
        j.schritt();
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_JuceOversampling8xTanh);

static void BM_SaettigerBand8x (benchmark::State& state) { stufeMessen (state, kvo::SaettigerStufe::band, false); }
BENCHMARK (BM_SaettigerBand8x);

static void BM_SaettigerRoehre8x (benchmark::State& state) { stufeMessen (state, kvo::SaettigerStufe::roehre, false); }
BENCHMARK (BM_SaettigerRoehre8x);

static void BM_SaettigerTrafo8x (benchmark::State& state) { stufeMessen (state, kvo::SaettigerStufe::trafo, false); }
BENCHMARK (BM_SaettigerTrafo8x);

// The reference still processes the sine with noise, so the ratio sets a silent stage against a
// working one.
static void BM_SaettigerSchlafend (benchmark::State& state) { stufeMessen (state, kvo::SaettigerStufe::band, true); }
BENCHMARK (BM_SaettigerSchlafend);

static void BM_SaettigerMitAusgleich (benchmark::State& state)
{
    const double referenz = juceTanhAnteil();
    kvo::Saettiger s;
    s.bereite (rate, block, 2);
    s.menge = 0.7f;
    s.ausgleichZiel = 1.0f;
    const auto ein = quelle();
    auto puffer = ein;
    messe (state, referenz, [&]
           {
               puffer.makeCopyOf (ein, true);
               s.verarbeite (puffer);
               benchmark::DoNotOptimize (puffer.getReadPointer (0));
           });
}
BENCHMARK (BM_SaettigerMitAusgleich);

static void BM_JuceLimiter (benchmark::State& state)
{
    JuceBegrenzer j;
    for (auto _ : state)
        j.schritt();
    benchhilfe::echtzeitAnteil (state, block, rate);
}
BENCHMARK (BM_JuceLimiter);

static void BM_Begrenzer (benchmark::State& state)
{
    const double referenz = juceBegrenzerAnteil();
    kvo::Begrenzer b;
    b.bereite (rate, 2);
    // The same levels as in JuceBegrenzer, so both limiters work on identical samples.
    const auto ein = signal (0.0f, 2.0f);
    auto puffer = ein;
    messe (state, referenz, [&]
           {
               puffer.makeCopyOf (ein, true);
               b.verarbeite (puffer);
               benchmark::DoNotOptimize (puffer.getReadPointer (0));
           });
}
BENCHMARK (BM_Begrenzer);

// CPU time per second of audio of the reverb, tone stage, chorus and delay, each next to the
// comparable JUCE stock unit on the same input (48 kHz, 512-frame blocks, stereo).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Kern/Effekte/Chorus.h"
#include "Kern/Effekte/Echo.h"
#include "Kern/Effekte/Filterpaar.h"
#include "Kern/Effekte/Hall.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Every iteration starts from the same input, so that no unit feeds on its own output.
template <typename F>
void laufe (benchmark::State& state, F&& verarbeite)
{
    // Noise of up to +-0.3 from a fixed seed, so each unit in this file is measured on the same
    // block.
    juce::AudioBuffer<float> quelle (2, block), puffer (2, block);
    juce::Random zufall (1);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < block; ++i)
            quelle.setSample (k, i, 0.3f * (2.0f * zufall.nextFloat() - 1.0f));
    for (auto _ : state)
    {
        // The copy lies inside the timed loop, but ours and the stock units pay for it alike.
        puffer.makeCopyOf (quelle, true);
        verarbeite (puffer);
        benchmark::DoNotOptimize (puffer.getReadPointer (0));
        // Together with the line above, this makes the compiler treat the samples as read, so it
        // cannot drop the writes to the buffer.
        benchmark::ClobberMemory();
    }
    benchhilfe::echtzeitAnteil (state, block, rate);
}

// Shared by the stock units: sample rate, largest block size and channel count, which their
// prepare needs before the first process call.
const juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (block), 2 };
} // namespace

static void BM_Hall (benchmark::State& state)
{
    Hall h;
    h.setMixZiel (0.5f);
    h.setGroesseZiel (0.6f);
    h.bereite (rate);
    laufe (state, [&] (juce::AudioBuffer<float>& b) { h.verarbeite (b); });
}
BENCHMARK (BM_Hall);

static void BM_JuceReverb (benchmark::State& state)
{
    juce::dsp::Reverb r;
    juce::dsp::Reverb::Parameters p;
    // The same room size and wet amount as passed to Hall above; the scales of the two units need
    // not mean the same.
    p.roomSize = 0.6f;
    p.wetLevel = 0.5f;
    p.dryLevel = 1.0f;
    r.setParameters (p);
    r.prepare (spec);
    laufe (state,
           [&] (juce::AudioBuffer<float>& b)
           {
               // The block is a view of b, and the replacing context uses it as input and output,
               // so the result ends up in the buffer that laufe reads.
               juce::dsp::AudioBlock<float> blk (b);
               r.process (juce::dsp::ProcessContextReplacing<float> (blk));
           });
}
BENCHMARK (BM_JuceReverb);

static void BM_Chorus (benchmark::State& state)
{
    Chorus c;
    c.setMixZiel (0.5f);
    c.bereite (rate);
    laufe (state, [&] (juce::AudioBuffer<float>& b) { c.verarbeite (b); });
}
BENCHMARK (BM_Chorus);

static void BM_JuceChorus (benchmark::State& state)
{
    juce::dsp::Chorus<float> c;
    c.setRate (0.4f);
    c.setDepth (0.5f);
    c.setCentreDelay (7.0f);
    // No feedback path; the mix of 0.5 is the value given to our chorus.
    c.setFeedback (0.0f);
    c.setMix (0.5f);
    c.prepare (spec);
    laufe (state,
           [&] (juce::AudioBuffer<float>& b)
           {
               juce::dsp::AudioBlock<float> blk (b);
               c.process (juce::dsp::ProcessContextReplacing<float> (blk));
           });
}
BENCHMARK (BM_JuceChorus);

static void BM_Echo (benchmark::State& state)
{
    Echo e;
    e.setRueckkopplungZiel (0.5f);
    e.setMixZiel (0.4f);
    // The argument 0 or 1 from the registration selects the mode, giving two separate runs.
    e.setPingPong (state.range (0) != 0);
    e.bereite (rate, 2);
    // Worked out once before the loop, so each block gets the same delay time and the conversion
    // is not timed.
    const double ms = Echo::zeitMs (1, 120.0);
    laufe (state, [&] (juce::AudioBuffer<float>& b) { e.verarbeite (b, ms); });
}
BENCHMARK (BM_Echo)->Arg (0)->Arg (1)->ArgName ("pingPong");

// A stereo feedback delay built from the stock delay line, with a smoothed delay time as ours has.
static void BM_JuceDelayLine (benchmark::State& state)
{
    // Room for 4 s, 192004 samples. The delay set per frame below must stay within this maximum.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> d (static_cast<int> (4.0 * rate) + 4);
    d.prepare (spec);
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> zeit;
    // A change of delay would glide over 0.05 s, or 2400 frames. The multiplicative form works in
    // ratios, so its values must not be zero.
    zeit.reset (rate, 0.05);
    // Milliseconds to samples: 250 ms would give 12000. Setting current and target together starts
    // without a glide, so getNextValue returns a constant here.
    zeit.setCurrentAndTargetValue (static_cast<float> (Echo::zeitMs (1, 120.0) * 0.001 * rate));
    laufe (state,
           [&] (juce::AudioBuffer<float>& b)
           {
               float* k[2] = { b.getWritePointer (0), b.getWritePointer (1) };
               for (int i = 0; i < b.getNumSamples(); ++i)
               {
                   // Advanced once per frame, outside the channel loop, so both channels use the
                   // same delay. It must be set before popSample reads.
                   d.setDelay (zeit.getNextValue());
                   for (int c = 0; c < 2; ++c)
                   {
                       // Read first, then write: the sample going into the line contains the
                       // delayed one as feedback.
                       const float nass = d.popSample (c);
                       // The push must come before the output mix overwrites k[c][i]. With input
                       // 0.2 and a delayed sample of 0.1, the line gets 0.25 and the output is
                       // 0.24. The factors 0.5 and 0.4 match the feedback and mix of BM_Echo.
                       d.pushSample (c, k[c][i] + 0.5f * nass);
                       k[c][i] += 0.4f * nass;
                   }
               }
           });
}
BENCHMARK (BM_JuceDelayLine);

// All four sections running; with `gleitend` the settings move every block, so the coefficients
// are recomputed every 32 frames.
static void BM_Filterpaar (benchmark::State& state)
{
    const bool gleitend = state.range (0) != 0;
    Filterpaar f;
    f.setGrenze (f.hochpass, true, 80.0f, 0.9f);
    f.setGrenze (f.tiefpass, true, 8000.0f, 1.2f);
    f.setGlocke (0, 400.0f, 4.0f, 1.2f);
    f.setGlocke (1, 3000.0f, -4.0f, 1.2f);
    f.bereite (rate, 2);
    // Lives outside the lambda and is captured by reference, so the count goes on from block to
    // block.
    int n = 0;
    laufe (state,
           [&] (juce::AudioBuffer<float>& b)
           {
               if (gleitend)
               {
                   // Alternates between 1 and 2, so the values differ from those of the previous
                   // block: the high-pass moves between 80 and 160 Hz, the low-pass between 4000
                   // and 8000 Hz, and the first bell between 400 Hz at 4 dB and 800 Hz at 8 dB.
                   const float t = (n++ % 2 == 0) ? 1.0f : 2.0f;
                   f.setGrenze (f.hochpass, true, 80.0f * t, 0.9f);
                   f.setGrenze (f.tiefpass, true, 4000.0f * t, 1.2f);
                   f.setGlocke (0, 400.0f * t, 4.0f * t, 1.2f);
                   f.setGlocke (1, 3000.0f * t, -4.0f, 1.2f);
               }
               f.verarbeite (b);
           });
}
BENCHMARK (BM_Filterpaar)->Arg (0)->Arg (1)->ArgName ("gleitend");

static void BM_FilterpaarAus (benchmark::State& state)
{
    // No section is configured, so this measures the filter pair with its default settings, as a
    // floor for the runs above.
    Filterpaar f;
    f.bereite (rate, 2);
    laufe (state, [&] (juce::AudioBuffer<float>& b) { f.verarbeite (b); });
}
BENCHMARK (BM_FilterpaarAus);

// Four stock IIR sections (high-pass, two peaks, low-pass) per channel, fixed coefficients.
static void BM_JuceIIR (benchmark::State& state)
{
    using Duplikat = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    using K = juce::dsp::IIR::Coefficients<float>;
    // Each duplicator keeps one filter per channel but a single shared set of coefficients, so
    // assigning through state sets both channels. Corner frequencies and gains are the starting
    // values of BM_Filterpaar.
    juce::dsp::ProcessorChain<Duplikat, Duplikat, Duplikat, Duplikat> kette;
    *kette.get<0>().state = *K::makeHighPass (rate, 80.0f, 0.9f);
    *kette.get<1>().state = *K::makePeakFilter (rate, 400.0f, 1.2f, juce::Decibels::decibelsToGain (4.0f));
    *kette.get<2>().state = *K::makePeakFilter (rate, 3000.0f, 1.2f, juce::Decibels::decibelsToGain (-4.0f));
    *kette.get<3>().state = *K::makeLowPass (rate, 8000.0f, 1.2f);
    // Called after the coefficients are in place, so the filters set up their memory for
    // second-order sections.
    kette.prepare (spec);
    laufe (state,
           [&] (juce::AudioBuffer<float>& b)
           {
               juce::dsp::AudioBlock<float> blk (b);
               kette.process (juce::dsp::ProcessContextReplacing<float> (blk));
           });
}
BENCHMARK (BM_JuceIIR);

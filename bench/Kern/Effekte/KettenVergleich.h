// Set-up shared by the output chain benchmarks: a sound, our chain with every effect on and 32
// looping voices, and a chain of JUCE stock units doing the same jobs on the same sound.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JuceSampler.h"
#include "Kern/Effekte/KettenSzene.h"
#include "support/GegenRauschen.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

namespace kettenvergleich
{
// Puts two complete output chains side by side so that a benchmark can drive each one block at a
// time through rendere(). Both start from the same klang() sound and use the same rate, block size
// and voice count, which keeps their costs comparable. Each constructor does all the set-up, so
// rendere() holds only the per-block work, and its result is left in puffer. The JUCE voices run
// out when the sound ends, so a caller checks alleKlingen() and calls anschlagen() when it returns
// false.
inline constexpr double rate = 48000.0;
inline constexpr int block = 512;
inline constexpr int stimmen = 32;

// Ten seconds of a stereo tone with some noise, so JUCE's voices, which cannot loop, keep sounding.
inline juce::AudioBuffer<float> klang()
{
    return testhilfe::tonMitGegenRauschen (220.0, static_cast<int> (10.0 * rate), 1, rate);
}

using testhilfe::kettenszene::allesAn;

// Ours: every effect on, 32 looping voices.
struct UnsereKette
{
    UnsereKette() : kette (rate, block)
    {
        allesAn (kette.werte);
        kette.bereite();
        puffer.setSize (2, block);
        // puffer already has its two channels of one block here, because striking the voices is
        // handed this buffer.
        testhilfe::kettenszene::stimmenAnschlagen (kette, klang(), rate, stimmen, puffer);
    }

    void rendere() { kette.verarbeite (puffer); }

    testhilfe::AusgangsKette kette;
    juce::AudioBuffer<float> puffer;
};

// JUCE stock units in the same order and with comparable settings.
struct JuceKette
{
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    // The 3 is an exponent: 2^3 gives eightfold oversampling, for 2 channels. The two flags ask
    // for the maximum quality filters and a whole-sample latency.
    JuceKette() : sampler (klang(), rate, block, stimmen), ueber (2, 3, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
    {
        const juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (block), 2 };
        chorus.setRate (0.3f);
        chorus.setDepth (0.3f);
        chorus.setCentreDelay (7.0f);
        chorus.setFeedback (0.0f);
        chorus.setMix (0.5f);
        chorus.prepare (spec);
        echo.prepare (spec);
        echo.setMaximumDelayInSamples (static_cast<int> (4.0 * rate));
        // The delay is set after the maximum has been raised to 4 s (192000 samples), since the
        // line limits a delay to its current maximum. Here it is 0.25 * 48000 = 12000 samples.
        echo.setDelay (static_cast<float> (0.25 * rate));
        ueber.initProcessing (static_cast<size_t> (block));
        juce::dsp::Reverb::Parameters p;
        p.roomSize = 0.7f;
        p.wetLevel = 0.5f;
        p.dryLevel = 1.0f;
        hall.setParameters (p);
        hall.prepare (spec);
        using C = juce::dsp::IIR::Coefficients<float>;
        *hochpass.state = *C::makeHighPass (rate, 40.0f, 0.707f);
        *glocke1.state = *C::makePeakFilter (rate, 300.0f, 1.2f, juce::Decibels::decibelsToGain (4.0f));
        *glocke2.state = *C::makePeakFilter (rate, 3000.0f, 1.2f, juce::Decibels::decibelsToGain (-3.0f));
        *tiefpass.state = *C::makeLowPass (rate, 12000.0f, 0.707f);
        // Each state holds one set of coefficients that both channels of its filter share, so
        // every band is designed once, before prepare sets up the channel filters.
        for (auto* f : { &hochpass, &glocke1, &glocke2, &tiefpass })
            f->prepare (spec);
        begrenzer.setThreshold (-1.0f);
        begrenzer.setRelease (80.0f);
        begrenzer.prepare (spec);
    }

    void anschlagen() { sampler.anschlagen(); }
    bool alleKlingen() const { return sampler.alleKlingen(); }

    void rendere()
    {
        sampler.rendere();
        // The block and the context only refer to the samples in puffer, so every unit below works
        // in place on what the one before it left there.
        juce::dsp::AudioBlock<float> b (puffer);
        juce::dsp::ProcessContextReplacing<float> kontext (b);
        chorus.process (kontext);

        for (int c = 0; c < 2; ++c)
        {
            float* x = puffer.getWritePointer (c);
            for (int i = 0; i < block; ++i)
            {
                // Reading before writing makes y exactly 12000 samples old, and each channel must
                // pop and push once per sample to keep that distance. A lone sample of 1.0 comes
                // back as 0.4 after 12000 samples, goes into the line again as 0.6, and returns as
                // 0.24 after 24000.
                const float y = echo.popSample (c);
                echo.pushSample (c, x[i] + 0.6f * y);
                x[i] += 0.4f * y;
            }
        }

        // hoch refers to memory inside ueber, 8 * 512 = 4096 samples per channel for a full block.
        // Shaping it in place is enough, as processSamplesDown reads the same memory. The curve is
        // close to unity gain for quiet samples and stays within 0.5: an input of 1.0 gives about
        // 0.48.
        auto hoch = ueber.processSamplesUp (b);
        for (size_t c = 0; c < hoch.getNumChannels(); ++c)
        {
            float* x = hoch.getChannelPointer (c);
            for (size_t i = 0; i < hoch.getNumSamples(); ++i)
                x[i] = std::tanh (2.0f * x[i]) * 0.5f;
        }
        ueber.processSamplesDown (b);

        hall.process (kontext);
        for (auto* f : { &hochpass, &glocke1, &glocke2, &tiefpass })
            f->process (kontext);
        begrenzer.process (kontext);
    }

    benchhilfe::JuceSampler sampler;
    // Bound to the buffer inside sampler, so sampler must stay declared above it.
    juce::AudioBuffer<float>& puffer = sampler.puffer;
    juce::dsp::Chorus<float> chorus;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> echo;
    juce::dsp::Oversampling<float> ueber;
    juce::dsp::Reverb hall;
    Filter hochpass, glocke1, glocke2, tiefpass;
    juce::dsp::Limiter<float> begrenzer;
};
} // namespace kettenvergleich

// Set-up shared by the output chain benchmarks: a sound, our chain with every effect on and 32
// looping voices, and a chain of JUCE stock units doing the same jobs on the same sound.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JuceSampler.h"
#include "Kern/Effekte/AusgangsKette.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

namespace kettenvergleich
{
inline constexpr double rate = 48000.0;
inline constexpr int block = 512;
inline constexpr int stimmen = 32;

// Ten seconds of a stereo tone with some noise, so JUCE's voices, which cannot loop, keep sounding.
inline juce::AudioBuffer<float> klang()
{
    const int n = static_cast<int> (10.0 * rate);
    juce::AudioBuffer<float> b (2, n);
    std::uint32_t z = 1;
    for (int i = 0; i < n; ++i)
    {
        z = z * 1664525u + 1013904223u;
        const float rauschen = (static_cast<float> (z >> 8) / 16777216.0f - 0.5f) * 0.1f;
        const float ton = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
        b.setSample (0, i, ton + rauschen);
        b.setSample (1, i, ton - rauschen);
    }
    return b;
}

// Every effect on, both filters and both bells active.
inline void allesAn (AusgabeWerte& w)
{
    w.chorus = 0.5f;
    w.echo = 0.4f;
    w.echoRueck = 0.6f;
    w.saettigung = 0.5f;
    w.ueberabtastung = 3;
    w.hall = 0.5f;
    w.hallGroesse = 0.7f;
    w.hochpassHz = 40.0f;
    w.tiefpassHz = 12000.0f;
    w.glockeHz = { 300.0f, 3000.0f };
    w.glockeDb = { 4.0f, -3.0f };
}

// Ours: every effect on, 32 looping voices.
struct UnsereKette
{
    UnsereKette() : kette (rate, block)
    {
        allesAn (kette.werte);
        kette.bereite();
        auto& s = kette.stimmen.stimmen;
        s.schleife = true;
        kette.stimmen.ladeKlang (0, klang(), rate);
        s.festerSlot = 0; // a fixed slot lets all 32 notes open a voice each
        for (int n = 0; n < stimmen; ++n)
            kette.stimmen.noteAn (48 + n, 0.8f);
        puffer.setSize (2, block);
        kette.verarbeite (puffer);
        s.festerSlot = -1;
    }

    void rendere() { kette.verarbeite (puffer); }

    testhilfe::AusgangsKette kette;
    juce::AudioBuffer<float> puffer;
};

// JUCE stock units in the same order and with comparable settings.
struct JuceKette
{
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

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
        juce::dsp::AudioBlock<float> b (puffer);
        juce::dsp::ProcessContextReplacing<float> kontext (b);
        chorus.process (kontext);

        for (int c = 0; c < 2; ++c)
        {
            float* x = puffer.getWritePointer (c);
            for (int i = 0; i < block; ++i)
            {
                const float y = echo.popSample (c);
                echo.pushSample (c, x[i] + 0.6f * y);
                x[i] += 0.4f * y;
            }
        }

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
    juce::AudioBuffer<float>& puffer = sampler.puffer;
    juce::dsp::Chorus<float> chorus;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> echo;
    juce::dsp::Oversampling<float> ueber;
    juce::dsp::Reverb hall;
    Filter hochpass, glocke1, glocke2, tiefpass;
    juce::dsp::Limiter<float> begrenzer;
};
} // namespace kettenvergleich

// Headless test bench for the sampler voices: publishes sounds, takes MIDI, renders blocks the way
// the audio processor drives the engine, without host or processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/SampleBau.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "Kern/Stimmen/SchichtAnschlag.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace testhilfe
{
class StimmenPruefstand
{
public:
    explicit StimmenPruefstand (double ausgabeRate = 48000.0) : rate (ausgabeRate)
    {
        stimmen.bereite (rate);
        stimmen.kantenSamples = std::max (static_cast<int> (std::floor (0.003 * rate)), 0);
        stimmen.ueberblendSamples = static_cast<float> (0.02 * rate);
    }

    void ladeKlang (int slot, const juce::AudioBuffer<float>& quelle, double quellRate, float verstaerkung = 1.0f)
    {
        kvo::baueSampleDaten (stimmen, slot, quelle, quellRate, "Test", {}, verstaerkung);
    }

    // MIDI for the next rendered block, at a frame inside it.
    void noteAn (int note, float anschlag = 1.0f, int frame = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, anschlag), frame);
    }
    void noteAus (int note, int frame = 0) { midi.addEvent (juce::MidiMessage::noteOff (1, note), frame); }
    void controller (int nummer, int wert, int frame = 0)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, nummer, wert), frame);
    }
    void biegen (int wert14, int frame = 0) { midi.addEvent (juce::MidiMessage::pitchWheel (1, wert14), frame); }

    // Renders one block with the pending MIDI (cleared afterwards) into a fresh stereo buffer.
    juce::AudioBuffer<float> block (int frames)
    {
        juce::AudioBuffer<float> aus (2, frames);
        aus.clear();
        rendereIn (aus);
        return aus;
    }

    // Adds one block of the voices, with the pending MIDI (cleared afterwards), into `aus`.
    // Allocates nothing, so it may sit on a real-time path under test.
    void rendereIn (juce::AudioBuffer<float>& aus)
    {
        int gerendert = 0;
        for (const auto ereignis : midi)
        {
            const int pos = std::clamp (ereignis.samplePosition, 0, aus.getNumSamples());
            if (pos > gerendert)
            {
                stimmen.rendere (aus, gerendert, pos - gerendert);
                gerendert = pos;
            }
            const auto msg = ereignis.getMessage();
            if (msg.isNoteOn())
            {
                // Position among the note-ons of this moment, in ascending pitch; a lone note has none.
                int platz = 0, zugleich = 0;
                for (const auto andere : midi)
                {
                    const auto m2 = andere.getMessage();
                    if (andere.samplePosition != ereignis.samplePosition || ! m2.isNoteOn())
                        continue;
                    ++zugleich;
                    if (m2.getNoteNumber() < msg.getNoteNumber())
                        ++platz;
                }
                starteNote (msg.getNoteNumber(), msg.getFloatVelocity(), zugleich > 1 ? platz : -1);
            }
            else if (msg.isNoteOff())
            {
                tasten[(size_t) msg.getNoteNumber()] = false;
                stimmen.noteAus (msg.getNoteNumber());
            }
            else if (msg.isController())
            {
                const int nr = msg.getControllerNumber();
                if (nr == 120 || nr == 123)
                    stimmen.alleAbblenden();
                else if (nr == 1)
                {
                    stimmen.modRad = msg.getControllerValue() / 127.0f;
                    stimmen.vibratoZiel = std::clamp (stimmen.vibratoParameter + stimmen.modRad, 0.0f, 1.0f) * 50.0;
                }
            }
            else if (msg.isPitchWheel())
            {
                const int w = msg.getPitchWheelValue();
                const float b = w < 8192 ? (w - 8192) / 8192.0f : (w - 8192) / 8191.0f;
                stimmen.biegung = std::clamp (b, -1.0f, 1.0f);
                stimmen.tonZiel = static_cast<double> (stimmen.biegung) * stimmen.biegeBereich;
            }
        }
        if (gerendert < aus.getNumSamples())
            stimmen.rendere (aus, gerendert, aus.getNumSamples() - gerendert);
        midi.clear();
    }

    // Renders `frames` in blocks of `blockGroesse`; pending MIDI goes into the first block.
    juce::AudioBuffer<float> rendere (int frames, int blockGroesse = 512)
    {
        juce::AudioBuffer<float> alles (2, frames);
        alles.clear();
        for (int pos = 0; pos < frames; pos += blockGroesse)
        {
            const int n = std::min (blockGroesse, frames - pos);
            auto b = block (n);
            for (int k = 0; k < 2; ++k)
                alles.copyFrom (k, pos, b, k, 0, n);
        }
        return alles;
    }

    // Voices 0..31 that sound and are neither released nor fading.
    int spielendeStimmen() const
    {
        int n = 0;
        for (int i = 0; i < kvo::SampleStimmen::spielStimmen; ++i)
        {
            const auto& v = stimmen.stimmen[(size_t) i];
            n += v.aktiv && ! v.losgelassen && v.ausblendRest == 0 ? 1 : 0;
        }
        return n;
    }

    int aktiveImPool() const
    {
        int n = 0;
        for (int i = kvo::SampleStimmen::spielStimmen; i < kvo::SampleStimmen::stimmZahl; ++i)
            n += stimmen.stimmen[(size_t) i].aktiv ? 1 : 0;
        return n;
    }

    // The most recently started voice.
    const kvo::StimmHalter& neuesteStimme() const
    {
        const kvo::StimmHalter* beste = &stimmen.stimmen[0];
        for (const auto& v : stimmen.stimmen)
            if (v.alter > beste->alter)
                beste = &v;
        return *beste;
    }

    kvo::SampleStimmen stimmen;
    double rate;
    float gleiten = 0.0f; // glide setting 0..1: glide time is its square in seconds
    juce::MidiBuffer midi;

private:
    void starteNote (int note, float anschlag, int platz)
    {
        const int quelle = gleiten > 0.0f ? kvo::naechsteNote (tasten, note, 1) : -1;
        const double zeit = static_cast<double> (gleiten) * gleiten;
        tasten[(size_t) std::clamp (note, 0, 127)] = true;

        auto& s = stimmen;
        s.akkordPlatz = platz;
        kvo::schichtNoteAn (s, note, anschlag, quelle, zeit);
        s.akkordPlatz = -1;
    }

    std::array<bool, 128> tasten {};
};
} // namespace testhilfe

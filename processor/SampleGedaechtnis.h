// VORNA! - voice records, health states and tuning remembered by a sound's content.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/SampleAuftrag.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include "Kern/Stimmen/SampleStimmen.h"
#include "dive/Quelle.h"

/** One memory for all instances: a sound that comes back is neither measured nor prepared twice.
    sampleDatenBauen runs on the message thread; klangZustand and gemerkteStimmAbweichung on any
    thread that prepares sounds. */
class SampleGedaechtnis
{
public:
    explicit SampleGedaechtnis (kvo::SampleStimmen& s) noexcept : stimmen (s) {}

    /** `kvo::baueSampleDaten` with a record built earlier from the same content and settings. */
    void sampleDatenBauen (int slot, const juce::AudioBuffer<float>& quelle, double rate, const juce::String& name,
                           const juce::String& pfad, float verstaerkung);
    using SampleAuftrag = ::SampleAuftrag;
    /** The single form for several slots (each slot once): the records not remembered are built
        side by side on worker threads, then every slot is set in the given order. */
    void sampleDatenBauen (const std::vector<SampleAuftrag>& auftraege);
    /** `kvo::pruefeKlang`'s health state, remembered by content and rate. */
    static int klangZustand (const juce::AudioBuffer<float>& puffer, double rate);
    /** The zones' tuning measurement, remembered by content and rate. */
    static float gemerkteStimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate);

private:
    kvo::SampleStimmen& stimmen;
};

// VORNA! - voice records, health states and tuning remembered by a sound's content.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/SampleAuftrag.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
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
    /** Voice slot `slot` from a record `kvo::macheSampleDaten` made elsewhere from content with
        key `inhalt` at `rate`, named `name`, no path, gain 1: the slot ends as sampleDatenBauen
        leaves it, without the build. Returns the record the slot got. */
    std::shared_ptr<const kvo::SampleDaten> vorbereitetSetzen (int slot, std::uint64_t inhalt, double rate, const juce::String& name,
                            std::shared_ptr<const kvo::SampleDaten> daten);
    /** `kvo::pruefeKlang`'s health state, remembered by content and rate. */
    static int klangZustand (const juce::AudioBuffer<float>& puffer, double rate);
    /** The zones' tuning measurement, remembered by content and rate. */
    static float gemerkteStimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate);

private:
    kvo::SampleStimmen& stimmen;
};

// Buffer services shared by the whole instrument: health check, finite test and repair, active
// loudness, the stored check value and the 24-bit rounding.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace kvo
{
// Units whose state is at rest may pass a silent block without running it, with the same output
// and state. Tests switch it off to compare.
inline std::atomic<bool> stilleAuslassen { true };

// True when skipping is on and the first `kanaele` channels hold only +0 over `frames` samples
// (a -0 or any other bit pattern counts as sound). Any thread.
bool stillAuslassbar (const juce::AudioBuffer<float>& puffer, int kanaele, int frames) noexcept;

struct KlangBefund
{
    enum Zustand
    {
        ok = 0,
        still = 1,
        gleichspannung = 2,
        nichtEndlichZustand = 3
    };

    int zustand = ok;
    double spitzeAbweichung = 0.0; // largest distance of a finite sample from the 20 Hz DC tracker
    double wechselRms = 0.0;       // RMS of the samples minus the tracker
    double gesamtRms = 0.0;
    int nichtEndlich = 0;          // NaN or infinite samples

    // "ok", "still", "Gleichspannung" or "nicht endlich".
    const char* wort() const noexcept;
};

KlangBefund pruefeKlang (const juce::AudioBuffer<float>& puffer, double rate);

// True when no sample is NaN or infinite (also for a buffer without channels). Any thread.
bool alleEndlich (const juce::AudioBuffer<float>& puffer) noexcept;

// Sets every NaN or infinite sample to 0; returns how many were changed.
int ersetzeNichtEndliche (juce::AudioBuffer<float>& puffer) noexcept;

// Loudness of the loud part of a buffer: RMS over the 50 ms blocks that reach 1 % of the
// loudest block's mean square.
double aktiverPegel (const juce::AudioBuffer<float>& puffer, double rate) noexcept;

// 32-bit FNV-1a over the bytes of every channel's samples, low byte first. Stored in files:
// it must never change.
std::uint32_t audioPruefwert (const juce::AudioBuffer<float>& puffer) noexcept;

// Rounds every sample to a signed 24-bit integer over 8388608, half away from zero; +-0 and NaN
// become +0, the positive end is 8388607/8388608.
void aufVierundzwanzigBit (juce::AudioBuffer<float>& puffer) noexcept;
} // namespace kvo

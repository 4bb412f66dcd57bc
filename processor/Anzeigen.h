// Display data the audio thread leaves for the message thread without locks: the decimated scope
// ring, the full-rate spectrum ring and the play positions of the sounding voices.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace kvo
{
class SampleStimmen;
}

class Anzeigen
{
public:
    static constexpr int ringGroesse = 4096;
    static constexpr int oszilloskopWerte = 128;
    static constexpr int spielMax = 32;
    static constexpr double spielAblaufMs = 400.0;

    // Milliseconds on the high-resolution clock's scale; tests drive their own.
    using Uhr = double (*)();
    explicit Anzeigen (Uhr uhr = &juce::Time::getMillisecondCounterHiRes) noexcept : jetztMs (uhr) {}

    // ---- audio thread --------------------------------------------------------------------
    // Every fourth sample of (left + right) / 2 into the scope ring.
    void oszilloskopSchreiben (const juce::AudioBuffer<float>& puffer) noexcept;
    // Every sample of (left + right) / 2 into the spectrum ring.
    void spektrumSchreiben (const juce::AudioBuffer<float>& puffer) noexcept;
    // Positions (0..1), ids and sound slots of up to 32 sounding voices, then the time stamp.
    void spielPositionenMerken (const kvo::SampleStimmen& stimmen) noexcept;
    // No play heads (a bypassed block).
    void spielPositionenLeeren() noexcept { spielZahl.store (0, std::memory_order_release); }

    // ---- message thread ------------------------------------------------------------------
    // 128 values over the last 1024 output samples: of each pair, the louder (the first on a
    // tie), clamped to -1..1. Returns 128.
    int leseOszilloskop (float* aus) const noexcept;
    // The 4096 ring entries, oldest first.
    void spektrumLesen (float* aus) const noexcept;
    // Number of positions copied; 0 when the last update is older than 400 ms. ids and slots
    // may be null.
    int spielPositionen (float* pos, int* ids, int* slots = nullptr) const noexcept;

private:
    // Single writer; readers may see an entry being overwritten, which only touches the display.
    std::array<std::atomic<float>, ringGroesse> oszilloskopRing {};
    std::atomic<int> oszilloskopIndex { 0 };
    int oszilloskopTeiler = 0;
    std::array<std::atomic<float>, ringGroesse> spektrumRing {};
    std::atomic<int> spektrumIndex { 0 };

    std::array<std::atomic<float>, spielMax> spielPos {};
    std::array<std::atomic<int>, spielMax> spielId {};
    std::array<std::atomic<int>, spielMax> spielSlot {};
    std::atomic<int> spielZahl { 0 };
    // Written last, so a reader that sees a fresh stamp sees the matching count.
    std::atomic<double> spielZeitMs { 0.0 };
    Uhr jetztMs;
};

// A fast 64-bit key of a buffer's exact content, and results of slow measurements remembered by
// that key, so a sound that comes back (the same preset loaded again, the same layer in several
// places) is not measured twice.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace kvo
{
// Key of the channel count, the length, the clear flag and every sample's bits. Equal keys stand
// for equal buffers; any changed bit changes the key. Not for the audio thread (it reads it all).
std::uint64_t inhaltsSchluessel (const juce::AudioBuffer<float>& puffer) noexcept;

// audioPruefwert, remembered by content key. Any thread but the audio thread.
std::uint32_t gemerkterAudioPruefwert (const juce::AudioBuffer<float>& puffer);

// Raising it makes every Merkliste forget what it holds at its next use: a truly cold start
// for benchmarks and tests.
inline std::atomic<std::uint64_t>& merklistenAlter()
{
    static std::atomic<std::uint64_t> alter { 0 };
    return alter;
}
inline void alleMerklistenVergessen() { merklistenAlter().fetch_add (1); }

// A small most-recently-used memory of values by key, safe on any thread but the audio thread.
// The values are results of pure functions of the key, so one memory serves every instance.
template <typename Schluessel, typename Wert>
class Merkliste
{
public:
    explicit Merkliste (std::size_t grenze) : hoechstens (grenze) {}

    std::optional<Wert> finde (const Schluessel& s) { return greife (s, false); }

    // Finds and forgets: for values meant to be used once.
    std::optional<Wert> nimm (const Schluessel& s) { return greife (s, true); }

    void merke (const Schluessel& s, Wert w) { merke (s, std::move (w), [] (const Wert&) { return 0LL; }, 0); }

    // Also drops the least recently used entries until the weights sum to at most the limit; the
    // newest entry always stays. What is dropped is freed after the lock is given back.
    template <typename Gewicht>
    void merke (const Schluessel& s, Wert w, Gewicht gewicht, long long grenze)
    {
        std::list<std::pair<Schluessel, Wert>> weg;
        const std::lock_guard<std::mutex> lock (sperre);
        vergissWennAlt (weg);
        if (const auto it = suche (s); it != eintraege.end())
            weg.splice (weg.end(), eintraege, it);
        eintraege.emplace_front (s, std::move (w));
        long long summe = 0;
        std::size_t zahl = 0;
        for (auto it = eintraege.begin(); it != eintraege.end(); ++it)
        {
            summe += gewicht (it->second);
            if (++zahl > hoechstens || (grenze > 0 && summe > grenze && it != eintraege.begin()))
            {
                weg.splice (weg.end(), eintraege, it, eintraege.end());
                break;
            }
        }
    }

private:
    std::optional<Wert> greife (const Schluessel& s, bool vergessen)
    {
        std::list<std::pair<Schluessel, Wert>> weg;
        const std::lock_guard<std::mutex> lock (sperre);
        vergissWennAlt (weg);
        const auto it = suche (s);
        if (it == eintraege.end())
            return std::nullopt;
        if (vergessen)
        {
            std::optional<Wert> w (std::move (it->second));
            weg.splice (weg.end(), eintraege, it);
            return w;
        }
        eintraege.splice (eintraege.begin(), eintraege, it);
        return eintraege.front().second;
    }

    auto suche (const Schluessel& s)
    {
        return std::find_if (eintraege.begin(), eintraege.end(), [&s] (const auto& e) { return e.first == s; });
    }

    void vergissWennAlt (std::list<std::pair<Schluessel, Wert>>& weg)
    {
        const auto jetzt = merklistenAlter().load();
        if (jetzt != alter)
        {
            weg.splice (weg.end(), eintraege);
            alter = jetzt;
        }
    }

    const std::size_t hoechstens;
    std::uint64_t alter = merklistenAlter().load();
    std::mutex sperre;
    std::list<std::pair<Schluessel, Wert>> eintraege;
};
} // namespace kvo

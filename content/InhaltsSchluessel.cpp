// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/InhaltsSchluessel.h"

#include "Kern/Stimmen/Pufferpruefung.h"

#include <cstring>

namespace kvo
{
namespace
{
// Folds a buffer's channel count, length, clear flag and sample bits into one 64-bit number and
// uses it to look up check values computed before. inhaltsSchluessel hashes the channels in turn,
// seeding each with the key so far plus its index, so the order of the channels counts.
// gemerkterAudioPruefwert measures a buffer only when its key is not in the memory that all
// callers share.
constexpr std::uint64_t p1 = 0x9E3779B185EBCA87ull, p2 = 0xC2B2AE3D27D4EB4Full, p3 = 0x165667B19E3779F9ull;

constexpr std::uint64_t drehe (std::uint64_t x, int r) noexcept { return (x << r) | (x >> (64 - r)); }

constexpr std::uint64_t runde (std::uint64_t a, std::uint64_t w) noexcept
{
    return drehe (a + w * p2, 31) * p1;
}

constexpr std::uint64_t ende (std::uint64_t x) noexcept
{
    x ^= x >> 33;
    x *= p2;
    x ^= x >> 29;
    x *= p3;
    return x ^ (x >> 32);
}

// Four independent lanes over 32-byte blocks: the loop runs at memory speed.
std::uint64_t kanalSchluessel (const float* d, int n, std::uint64_t saat) noexcept
{
    std::uint64_t a[4] { saat + p1 + p2, saat + p2, saat, saat - p1 };
    const auto* b = reinterpret_cast<const unsigned char*> (d);
    const std::size_t bytes = static_cast<std::size_t> (n) * sizeof (float);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
        for (int k = 0; k < 4; ++k)
        {
            std::uint64_t w;
            std::memcpy (&w, b + i + 8 * k, sizeof w);
            a[k] = runde (a[k], w);
        }
    std::uint64_t h = drehe (a[0], 1) + drehe (a[1], 7) + drehe (a[2], 12) + drehe (a[3], 18);
    // Takes what the 32-byte blocks left over, one sample at a time: 10 samples are 40 bytes, so
    // one block and two steps here.
    for (; i + 4 <= bytes; i += 4)
    {
        std::uint32_t w;
        std::memcpy (&w, b + i, sizeof w);
        h = runde (h, w);
    }
    return ende (h ^ bytes);
}

} // namespace

std::uint64_t inhaltsSchluessel (const juce::AudioBuffer<float>& puffer) noexcept
{
    const int kanaele = puffer.getNumChannels();
    const int n = puffer.getNumSamples();
    std::uint64_t h = ende (runde (runde (p3, (std::uint64_t) kanaele), (std::uint64_t) n) ^ (puffer.hasBeenCleared() ? 1u : 0u));
    for (int k = 0; k < kanaele; ++k)
        h = ende (runde (h, kanalSchluessel (puffer.getReadPointer (k), n, h + (std::uint64_t) k)));
    return h;
}

std::uint32_t gemerkterAudioPruefwert (const juce::AudioBuffer<float>& puffer)
{
    static Merkliste<std::uint64_t, std::uint32_t> werte (256);
    const auto schluessel = inhaltsSchluessel (puffer);
    if (const auto w = werte.finde (schluessel))
        return *w;
    // Runs outside the memory's lock. Two threads may both measure the same content, and the later
    // merke replaces an equal value.
    const auto wert = audioPruefwert (puffer);
    werte.merke (schluessel, wert);
    return wert;
}
} // namespace kvo

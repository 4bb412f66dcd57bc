// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Anzeigen.h"

#include "Kern/Stimmen/SampleStimmen.h"

#include <algorithm>
#include <cmath>

namespace
{
// Samples and indices move through atomics without a lock. The element accesses can be relaxed
// because each writer publishes its index, count or time stamp with a release store afterwards,
// and the readers load that value with acquire before they touch the elements.
constexpr auto locker = std::memory_order_relaxed;

// (left + right) / 2 of frame i; a mono buffer counts its channel twice.
inline float mitte (const float* l, const float* r, int i) noexcept { return (l[i] + r[i]) * 0.5f; }
} // namespace

// Keeps one frame in four as a mono mean. The divider is a member, so the spacing carries on
// across block borders whatever the block length.
void Anzeigen::oszilloskopSchreiben (const juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = puffer.getNumSamples();
    if (n < 1 || puffer.getNumChannels() < 1)
        return;
    const float* l = puffer.getReadPointer (0);
    // For a mono buffer this picks channel 0 again, so the mean equals that channel.
    const float* r = puffer.getReadPointer (std::min (1, puffer.getNumChannels() - 1));
    int index = oszilloskopIndex.load (locker);
    for (int i = 0; i < n; ++i)
    {
        if (oszilloskopTeiler++ >= 3)
        {
            oszilloskopTeiler = 0;
            oszilloskopRing[(size_t) index].store (mitte (l, r, i), locker);
            // The mask wraps correctly only while ringGroesse is a power of two.
            index = (index + 1) & (ringGroesse - 1);
        }
    }
    oszilloskopIndex.store (index, std::memory_order_release);
}

void Anzeigen::spektrumSchreiben (const juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = puffer.getNumSamples();
    if (n < 1 || puffer.getNumChannels() < 1)
        return;
    const float* l = puffer.getReadPointer (0);
    const float* r = puffer.getReadPointer (std::min (1, puffer.getNumChannels() - 1));
    int index = spektrumIndex.load (locker);
    for (int i = 0; i < n; ++i)
    {
        spektrumRing[(size_t) index].store (mitte (l, r, i), locker);
        index = (index + 1) & (ringGroesse - 1);
    }
    spektrumIndex.store (index, std::memory_order_release);
}

// Inactive voices are skipped without leaving gaps, so entries 0 to zahl - 1 are filled. With no
// voice playing, the count 0 and a new stamp are still stored.
void Anzeigen::spielPositionenMerken (const kvo::SampleStimmen& stimmen) noexcept
{
    int zahl = 0;
    for (const auto& v : stimmen.stimmen)
    {
        if (zahl >= spielMax)
            break;
        const kvo::SampleDaten* klang = v.klang.get();
        if (! v.aktiv || klang == nullptr)
            continue;
        const int frames = klang->puffer.getNumSamples();
        // A single frame would make the divisor below zero.
        if (frames < 2)
            continue;
        const double p = v.position / static_cast<double> (frames - 1);
        // std::clamp lets NaN through, so a non-finite position becomes 0 first. Position 50 of
        // 101 frames gives 0.5.
        spielPos[(size_t) zahl].store (static_cast<float> (std::clamp (std::isfinite (p) ? p : 0.0, 0.0, 1.0)), locker);
        spielId[(size_t) zahl].store (static_cast<int> (v.alter), locker);
        spielSlot[(size_t) zahl].store (v.slot, locker);
        ++zahl;
    }
    spielZahl.store (zahl, std::memory_order_release);
    spielZeitMs.store (jetztMs(), std::memory_order_release);
}

int Anzeigen::leseOszilloskop (float* aus) const noexcept
{
    const int ende = oszilloskopIndex.load (std::memory_order_acquire);
    for (int i = 0; i < oszilloskopWerte; ++i)
    {
        // Starts 256 entries behind the next write slot; the mask also brings a negative
        // difference back into the ring.
        const int a = (ende - 256 + 2 * i) & (ringGroesse - 1);
        const float x = oszilloskopRing[(size_t) a].load (locker);
        const float y = oszilloskopRing[(size_t) ((a + 1) & (ringGroesse - 1))].load (locker);
        // Of two neighbours the larger magnitude wins with its sign kept, so short peaks survive
        // the halving: 0.2 and -0.7 give -0.7.
        const float w = std::abs (y) > std::abs (x) ? y : x;
        aus[i] = std::clamp (w, -1.0f, 1.0f);
    }
    return oszilloskopWerte;
}

// The next write slot holds the oldest sample, so the output runs oldest to newest. The caller
// provides room for ringGroesse floats.
void Anzeigen::spektrumLesen (float* aus) const noexcept
{
    const int start = spektrumIndex.load (std::memory_order_acquire);
    for (int i = 0; i < ringGroesse; ++i)
        aus[i] = spektrumRing[(size_t) ((start + i) & (ringGroesse - 1))].load (locker);
}

int Anzeigen::spielPositionen (float* pos, int* ids, int* slots) const noexcept
{
    const double stempel = spielZeitMs.load (std::memory_order_acquire);
    // Once the writer stops being called, its last positions expire here instead of standing
    // still.
    if (jetztMs() - stempel > spielAblaufMs)
        return 0;
    const int zahl = std::clamp (spielZahl.load (std::memory_order_acquire), 0, spielMax);
    for (int i = 0; i < zahl; ++i)
    {
        // Unlike ids and slots, pos must not be null when there are entries.
        pos[i] = spielPos[(size_t) i].load (locker);
        if (ids != nullptr)
            ids[i] = spielId[(size_t) i].load (locker);
        if (slots != nullptr)
            slots[i] = spielSlot[(size_t) i].load (locker);
    }
    return zahl;
}

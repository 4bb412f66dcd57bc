// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace kvo::rek
{
/** A buffer that several owners share and nobody changes. */
using GeteilterPuffer = std::shared_ptr<const juce::AudioBuffer<float>>;

/** One empty buffer for the whole program: what a missing sound reads as. */
inline const juce::AudioBuffer<float>& leererPuffer() noexcept
{
    static const juce::AudioBuffer<float> leer;
    return leer;
}

/** The one-shots a render reads, without owning them: either buffers side by side or buffers
    shared with the sources that hold them, so handing a source's one-shots to a job copies no
    audio. A missing shared buffer reads as an empty one. The list it shows must outlive it. */
class QuellenSicht
{
public:
    QuellenSicht() noexcept = default;
    QuellenSicht (const std::vector<juce::AudioBuffer<float>>& puffer) noexcept
        : direkt (puffer.data()), zahl (puffer.size())
    {
    }
    QuellenSicht (const std::vector<GeteilterPuffer>& liste) noexcept : geteilt (liste.data()), zahl (liste.size()) {}

    std::size_t size() const noexcept { return zahl; }
    bool empty() const noexcept { return zahl == 0; }

    const juce::AudioBuffer<float>& operator[] (std::size_t i) const noexcept
    {
        if (direkt != nullptr)
            return direkt[i];
        const auto& p = geteilt[i];
        return p != nullptr ? *p : leererPuffer();
    }
    const juce::AudioBuffer<float>& front() const noexcept { return (*this)[0]; }

private:
    const juce::AudioBuffer<float>* direkt = nullptr;
    const GeteilterPuffer* geteilt = nullptr;
    std::size_t zahl = 0;
};
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/SpitzenPegel.h"

#include <cstdint>
#include <cstring>

namespace kvo
{
// Walks the channels one after another with a running maximum and leaves at the first sample whose
// bit pattern is not a finite number.
float spitzenPegel (const juce::AudioBuffer<float>& puffer) noexcept
{
    const int kanaele = puffer.getNumChannels();
    const int frames = puffer.getNumSamples();
    if (kanaele < 1 || frames < 1)
        return 0.0f;

    float spitze = 0.0f;
    for (int k = 0; k < kanaele; ++k)
    {
        const float* x = puffer.getReadPointer (k);
        for (int i = 0; i < frames; ++i)
        {
            std::uint32_t bits;
            // Tested as an integer because a NaN makes the comparison with spitze false and would
            // be skipped silently.
            std::memcpy (&bits, x + i, sizeof bits);
            // Exponent all ones: NaN or infinity.
            if ((bits & 0x7f800000u) == 0x7f800000u)
                return 1.0f;
            const float a = std::abs (x[i]);
            if (a > spitze)
                spitze = a;
        }
    }
    return spitze;
}
} // namespace kvo

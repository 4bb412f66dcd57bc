// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Rettung.h"

namespace kvo::rek
{
// Keeps the computed layer as it is: no rescue attempt is made.
FertigeEbene rette (const Rechenkontext&, const MotorWerte&, const std::vector<juce::AudioBuffer<float>>&,
                    const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                    const juce::AudioBuffer<float>&, FertigeEbene ebene0)
{
    return ebene0;
}

FertigeEbene rechneUndRette (const Rechenkontext& kontext, const MotorWerte& werte,
                             const std::vector<juce::AudioBuffer<float>>& quellen, const FertigeEbene& eltern,
                             std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel,
                             double bpm, const juce::AudioBuffer<float>& original,
                             std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                             std::uint32_t meiden, std::int32_t oneShot)
{
    return rette (kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original,
                  rechneVariante (kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original, 0,
                                  kennungen, vorgabe, meiden, oneShot));
}
} // namespace kvo::rek

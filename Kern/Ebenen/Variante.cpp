// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Variante.h"

#include "Kern/Rezept/EbenenPlaner.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek
{
// Plans the variant only: the layer carries its plan and no audio, and no check has judged it.
FertigeEbene rechneVariante (const Rechenkontext&, const MotorWerte& werte,
                             const std::vector<juce::AudioBuffer<float>>& quellen, const FertigeEbene& eltern,
                             std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel,
                             double bpm, const juce::AudioBuffer<float>&, std::int32_t frischeKopien,
                             std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                             std::uint32_t meiden, std::int32_t oneShot)
{
    FertigeEbene ebene0;
    if (vorgabe != nullptr)
    {
        ebene0.plan = vorgabe->plan;
        ebene0.plan.ebene = ebene;
        ebene0.plan.saat = static_cast<std::uint32_t> (saat);
        return ebene0;
    }

    const bool mitEltern = eltern.klang.getNumSamples() > 64;
    const auto grundHz = static_cast<float> (440.0 * std::pow (2.0, (wurzel - 69) / 12.0));
    ebene0.plan = planeEbene (werte, static_cast<std::uint32_t> (saat), ebene, mitEltern ? &eltern.plan : nullptr,
                              vorschlag, std::max (static_cast<int> (quellen.size()), 1), bpm, eltern.eltern, grundHz,
                              frischeKopien, kennungen, meiden, oneShot);
    return ebene0;
}
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Teilmischung.h"

#include <algorithm>
#include <utility>

namespace tvn
{
namespace
{
// Remixes a layer from its separate parts without touching the shared original. mischeKopie
// returns early when nothing can be left out, otherwise copies the layer, replaces its sound with
// the sum from mischeTeile and filters the parent list. Both test parts through maskiert, so parts
// from index 8 on are never masked.
bool maskiert (std::size_t teil, std::uint8_t maske) noexcept
{
    return teil < 8 && (maske & (1u << teil)) != 0;
}
} // namespace

juce::AudioBuffer<float> mischeTeile (const kvo::rek::FertigeEbene& ebene, std::uint8_t maske)
{
    const int kanaele = std::max (ebene.klang.getNumChannels(), 1);
    const int laenge = ebene.klang.getNumSamples();
    juce::AudioBuffer<float> summe (kanaele, laenge);
    // A new AudioBuffer holds undefined samples, and addFrom accumulates onto them.
    summe.clear();

    const auto& kopien = ebene.plan.kopien;
    for (std::size_t i = 0; i < ebene.teile.size(); ++i)
    {
        // The plan may list fewer entries than there are parts; a part without one counts as not
        // stumm.
        if (maskiert (i, maske) || (i < kopien.size() && kopien[i].stumm))
            continue;
        const auto& teil = ebene.teile[i];
        const int n = std::min (teil.getNumSamples(), laenge);
        if (n <= 0 || teil.getNumChannels() <= 0 || teil.hasBeenCleared())
            continue;
        for (int k = 0; k < kanaele; ++k)
            summe.addFrom (k, 0, teil, std::min (k, teil.getNumChannels() - 1), 0, n);
    }
    return summe;
}

std::shared_ptr<const kvo::rek::FertigeEbene> mischeKopie (std::shared_ptr<const kvo::rek::FertigeEbene> ebene,
                                                           std::uint8_t maske)
{
    if (ebene == nullptr || maske == 0 || ebene->teile.empty())
        return ebene;

    auto kopie = std::make_shared<kvo::rek::FertigeEbene> (*ebene);
    kopie->klang = mischeTeile (*ebene, maske);

    std::vector<std::int32_t> eltern;
    // Negative entries pass unchanged and must be tested before the cast to an unsigned index.
    for (const auto teil : ebene->eltern)
        if (teil < 0 || ! maskiert (static_cast<std::size_t> (teil), maske))
            eltern.push_back (teil);
    // With three parts, parents {0} and mask 1, this yields {1, 2}; stumm is not consulted, and
    // masking every part leaves the list empty.
    if (eltern.empty())
        for (std::size_t i = 0; i < ebene->teile.size(); ++i)
            if (! maskiert (i, maske))
                eltern.push_back (static_cast<std::int32_t> (i));
    kopie->eltern = std::move (eltern);
    return kopie;
}
} // namespace tvn

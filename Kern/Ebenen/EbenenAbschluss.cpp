// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EbenenAbschluss.h"

#include "Kern/Ebenen/KopiePuffer.h"

#include <algorithm>

namespace kvo::rek
{
void schliesseEbeneAb (const Rechenkontext&, juce::AudioBuffer<float>& klang,
                       std::vector<juce::AudioBuffer<float>>& teile, const EbenenPlan& plan, const MotorWerte&, int)
{
    const auto n = std::min (plan.kopien.size(), teile.size());
    for (std::size_t c = 0; c < n; ++c)
        if (! plan.kopien[c].stumm)
            wz::mischeHinein (klang, teile[c]);
}
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/EbenenPlan.h"

#include <algorithm>

namespace kvo::rek
{
void EbenenPlan::merkeRollen() noexcept
{
    // Entries beyond the counted copies keep their former values, so readers stop at kopienZahl.
    const auto zahl = std::min (kopien.size(), static_cast<std::size_t> (hoechsteKopienZahl));
    bauformWahl.kopienZahl = static_cast<int> (zahl);
    for (std::size_t i = 0; i < zahl; ++i)
    {
        bauformWahl.frequenzRollen[i] = kopien[i].frequenzRolle;
        bauformWahl.zeitRollen[i] = kopien[i].zeitRolle;
    }
}

std::size_t EbenenPlan::lautesteKopie() const noexcept
{
    // The strict comparison keeps the first of equal levels; callers that index with the result
    // check for an empty list first.
    std::size_t beste = 0;
    for (std::size_t i = 1; i < kopien.size(); ++i)
        if (kopien[i].pegelDb > kopien[beste].pegelDb)
            beste = i;
    return beste;
}
} // namespace kvo::rek

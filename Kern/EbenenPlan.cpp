// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/EbenenPlan.h"

#include <algorithm>

namespace kvo::rek
{
// Records the roles of the planned copies in bauformWahl, at most hoechsteKopienZahl of them;
// entries from kopienZahl on keep their old values.
void EbenenPlan::merkeRollen() noexcept
{
    const auto zahl = std::min (kopien.size(), static_cast<std::size_t> (hoechsteKopienZahl));
    bauformWahl.kopienZahl = static_cast<int> (zahl);
    for (std::size_t i = 0; i < zahl; ++i)
    {
        bauformWahl.frequenzRollen[i] = kopien[i].frequenzRolle;
        bauformWahl.zeitRollen[i] = kopien[i].zeitRolle;
    }
}
} // namespace kvo::rek

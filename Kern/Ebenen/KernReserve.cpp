// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KernReserve.h"

#include <algorithm>

namespace kvo::rek
{
// Keeps one atomic count for the whole process, from which nimm takes threads and the destructor
// gives the same number back.
std::atomic<int>& KernReserve::belegt() noexcept
{
    static std::atomic<int> zaehler { 0 };
    return zaehler;
}

KernReserve KernReserve::nimm (int verfuegbar, int gewollt) noexcept
{
    auto& zaehler = belegt();
    int c = zaehler.load (std::memory_order_acquire);
    for (;;)
    {
        const int frei = std::max (verfuegbar - c, 0);
        if (frei < 2)
            return {};
        const int r = std::min (frei, gewollt);
        if (r < 1)
            return {};
        // A failed exchange reloads c with the current count, so the next round works out the free
        // threads afresh.
        if (zaehler.compare_exchange_weak (c, c + r, std::memory_order_acq_rel, std::memory_order_acquire))
            return KernReserve (r);
    }
}

KernReserve::~KernReserve()
{
    // A moved-from reservation holds 0, so its threads are returned once.
    if (anzahl > 0)
        belegt().fetch_sub (anzahl, std::memory_order_acq_rel);
}
} // namespace kvo::rek

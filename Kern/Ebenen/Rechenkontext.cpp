// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Rechenkontext.h"

#include <algorithm>
#include <thread>

namespace kvo::rek
{
// Carries the settings, counters and stop flag of a computation from one context to another and
// answers its thread count and stop queries. The copy operations are written out because an atomic
// can't be copied, so the flag is loaded and stored by value.
Rechenkontext::Rechenkontext (const Rechenkontext& andere)
    : aufThread (andere.aufThread),
      rate (andere.rate),
      hardwareFaeden (andere.hardwareFaeden),
      stopAbfrage (andere.stopAbfrage),
      rettungMsSumme (andere.rettungMsSumme),
      rettungZahl (andere.rettungZahl),
      halt (andere.angehalten())
{
}

Rechenkontext& Rechenkontext::operator= (const Rechenkontext& andere)
{
    aufThread = andere.aufThread;
    rate = andere.rate;
    hardwareFaeden = andere.hardwareFaeden;
    stopAbfrage = andere.stopAbfrage;
    rettungMsSumme = andere.rettungMsSumme;
    rettungZahl = andere.rettungZahl;
    halt.store (andere.angehalten(), std::memory_order_release);
    return *this;
}

int Rechenkontext::faedenZahl() const noexcept
{
    // hardware_concurrency may return 0 when the count is unknown.
    const int zahl = hardwareFaeden > 0 ? hardwareFaeden : static_cast<int> (std::thread::hardware_concurrency());
    return std::max (zahl, 1);
}

bool Rechenkontext::sollHalten() const
{
    if (! stopAbfrage || ! stopAbfrage())
        return false;
    // Only ever set here, so a later false answer doesn't erase an earlier stop.
    halt.store (true, std::memory_order_release);
    return true;
}
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Befehlssatz.h"

#include <atomic>

namespace kvo
{
namespace
{
bool pruefeAvx() noexcept
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // Needed before the first query when this runs among the static constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}

const bool vorhanden = pruefeAvx();
std::atomic<bool> erlaubt { true };
} // namespace

bool avxVorhanden() noexcept { return vorhanden; }

bool avxAn() noexcept { return vorhanden && erlaubt.load (std::memory_order_relaxed); }

void erlaubeAvx (bool an) noexcept { erlaubt.store (an, std::memory_order_relaxed); }
} // namespace kvo

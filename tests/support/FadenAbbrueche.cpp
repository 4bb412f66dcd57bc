// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FadenAbbrueche.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace
{
std::atomic<int> abbrueche { 0 };
} // namespace

// Counts the attempt, then does what the library would.
extern "C" int pthread_cancel (pthread_t faden)
{
    abbrueche.fetch_add (1);
    using Echt = int (*) (pthread_t);
    static const auto echt = reinterpret_cast<Echt> (dlsym (RTLD_NEXT, "pthread_cancel"));
    return echt != nullptr ? echt (faden) : ESRCH;
}

int testhilfe::fadenAbbrueche() noexcept
{
    return abbrueche.load();
}

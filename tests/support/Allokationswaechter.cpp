// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Allokationswaechter.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
// Plain thread-locals with constant initialisation: reading them never allocates.
thread_local int aktiv = 0;
thread_local std::size_t zahlAlloc = 0;
thread_local std::size_t zahlFrei = 0;
thread_local std::size_t zahlSperren = 0;

void* holeSpeicher (std::size_t n)
{
    if (aktiv > 0)
        ++zahlAlloc;
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* holeAusgerichtet (std::size_t n, std::align_val_t a)
{
    if (aktiv > 0)
        ++zahlAlloc;
    const auto ausrichtung = static_cast<std::size_t> (a);
    const auto groesse = ((n == 0 ? 1 : n) + ausrichtung - 1) / ausrichtung * ausrichtung;
    if (void* p = std::aligned_alloc (ausrichtung, groesse))
        return p;
    throw std::bad_alloc();
}

void gibFrei (void* p) noexcept
{
    if (p != nullptr && aktiv > 0)
        ++zahlFrei;
    std::free (p);
}
} // namespace

void* operator new (std::size_t n) { return holeSpeicher (n); }
void* operator new[] (std::size_t n) { return holeSpeicher (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return holeSpeicher (n); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return holeSpeicher (n); } catch (...) { return nullptr; }
}
void* operator new (std::size_t n, std::align_val_t a) { return holeAusgerichtet (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return holeAusgerichtet (n, a); }
void operator delete (void* p) noexcept { gibFrei (p); }
void operator delete[] (void* p) noexcept { gibFrei (p); }
void operator delete (void* p, std::size_t) noexcept { gibFrei (p); }
void operator delete[] (void* p, std::size_t) noexcept { gibFrei (p); }
void operator delete (void* p, std::align_val_t) noexcept { gibFrei (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { gibFrei (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { gibFrei (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { gibFrei (p); }

// Blocking mutex locks are counted by interposing pthread's entry point.
extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    using Echt = int (*) (pthread_mutex_t*);
    // No function-local static: its guard could itself lock.
    static std::atomic<Echt> echt { nullptr };
    auto f = echt.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<Echt> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        echt.store (f, std::memory_order_release);
    }
    if (aktiv > 0)
        ++zahlSperren;
    return f (m);
}

namespace testhilfe
{
Allokationswaechter::Allokationswaechter()
    : startAlloc (zahlAlloc), startFrei (zahlFrei), startSperren (zahlSperren)
{
    ++aktiv;
}

Allokationswaechter::~Allokationswaechter() { --aktiv; }

std::size_t Allokationswaechter::allokationen() const { return zahlAlloc - startAlloc; }
std::size_t Allokationswaechter::freigaben() const { return zahlFrei - startFrei; }
std::size_t Allokationswaechter::sperren() const { return zahlSperren - startSperren; }
} // namespace testhilfe

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Allokationswaechter.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <linux/futex.h>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>

// Everything that can allocate, free or block on the audio path is interposed here: operator new
// and delete, the C allocation family (which HeapBlock, AudioBuffer, Array and MemoryBlock use),
// and every blocking wait of pthread, semaphores and futexes. Try-locks pass uncounted.
//
// The real functions come from the next object in lookup order (libc, or the sanitizer runtime
// that interposes them itself). dlsym can allocate while it resolves: those requests are served
// from a small static arena, recognised later by address.

extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// Plain thread-locals with constant initialisation: reading them never allocates.
thread_local int aktiv = 0;
thread_local std::size_t zahlAlloc = 0;
thread_local std::size_t zahlFrei = 0;
thread_local std::size_t zahlSperren = 0;
thread_local long fehlerNach = -1;
thread_local int imAufloesen = 0;

void zaehleAlloc() noexcept
{
    if (aktiv > 0)
        ++zahlAlloc;
}

void zaehleFrei (const void* p) noexcept
{
    if (p != nullptr && aktiv > 0)
        ++zahlFrei;
}

void zaehleSperre() noexcept
{
    if (aktiv > 0)
        ++zahlSperren;
}

// True when the injected failure is due: this allocation must fail.
bool sollScheitern() noexcept
{
    if (fehlerNach < 0)
        return false;
    if (fehlerNach == 0)
    {
        fehlerNach = -1;
        return true;
    }
    --fehlerNach;
    return false;
}

// Bootstrap arena for allocations made while dlsym resolves a real function.
alignas (64) unsigned char arena[64 * 1024];
std::atomic<std::size_t> arenaStand { 0 };

bool ausArena (const void* p) noexcept
{
    const auto* b = static_cast<const unsigned char*> (p);
    return b >= arena && b < arena + sizeof (arena);
}

void* arenaHole (std::size_t n) noexcept
{
    constexpr std::size_t kopf = 16;
    const std::size_t bedarf = (n + kopf + 15) / 16 * 16;
    const std::size_t start = arenaStand.fetch_add (bedarf);
    if (start + bedarf > sizeof (arena))
        return nullptr;
    std::memcpy (arena + start, &n, sizeof (n));
    return arena + start + kopf;
}

std::size_t arenaGroesse (const void* p) noexcept
{
    std::size_t n;
    std::memcpy (&n, static_cast<const unsigned char*> (p) - 16, sizeof (n));
    return n;
}

// Resolves a real function once; no function-local static (its guard could lock).
template <typename F>
F echt (std::atomic<F>& ablage, const char* name, const char* version = nullptr) noexcept
{
    F f = ablage.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        ++imAufloesen;
        void* sym = version != nullptr ? dlvsym (RTLD_NEXT, name, version) : dlsym (RTLD_NEXT, name);
        --imAufloesen;
        f = reinterpret_cast<F> (sym);
        ablage.store (f, std::memory_order_release);
    }
    return f;
}

#define VORNA_ECHT(name, typ, ...)                                    \
    [] () noexcept {                                                  \
        static std::atomic<typ> ablage { nullptr };                   \
        return echt (ablage, name __VA_OPT__(, ) __VA_ARGS__);        \
    }()

using MallocT = void* (*) (std::size_t);
using CallocT = void* (*) (std::size_t, std::size_t);
using ReallocT = void* (*) (void*, std::size_t);
using FreeT = void (*) (void*);
using PosixMemalignT = int (*) (void**, std::size_t, std::size_t);
using AlignedT = void* (*) (std::size_t, std::size_t);
using StrdupT = char* (*) (const char*);
using StrndupT = char* (*) (const char*, std::size_t);

void* echtMalloc (std::size_t n) noexcept
{
    if (imAufloesen > 0)
        return arenaHole (n);
    if (auto f = VORNA_ECHT ("malloc", MallocT))
        return f (n);
    return __libc_malloc (n);
}

void echtFree (void* p) noexcept
{
    // While dlsym resolves, the real free may be the one being looked up: such a block is kept.
    if (p == nullptr || ausArena (p) || imAufloesen > 0)
        return;
    if (auto f = VORNA_ECHT ("free", FreeT))
        f (p);
    else
        __libc_free (p);
}

void* echtAusgerichtet (std::size_t ausrichtung, std::size_t n) noexcept
{
    auto f = VORNA_ECHT ("aligned_alloc", AlignedT);
    return f != nullptr ? f (ausrichtung, n) : nullptr;
}

void* holeSpeicher (std::size_t n)
{
    zaehleAlloc();
    if (! sollScheitern())
        if (void* p = echtMalloc (n == 0 ? 1 : n))
            return p;
    throw std::bad_alloc();
}

void* holeAusgerichtet (std::size_t n, std::align_val_t a)
{
    zaehleAlloc();
    const auto ausrichtung = static_cast<std::size_t> (a);
    const auto groesse = ((n == 0 ? 1 : n) + ausrichtung - 1) / ausrichtung * ausrichtung;
    if (! sollScheitern())
        if (void* p = echtAusgerichtet (ausrichtung, groesse))
            return p;
    throw std::bad_alloc();
}

void gibFrei (void* p) noexcept
{
    zaehleFrei (p);
    echtFree (p);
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

extern "C"
{
void* malloc (std::size_t n)
{
    if (imAufloesen > 0)
        return arenaHole (n);
    zaehleAlloc();
    return sollScheitern() ? nullptr : echtMalloc (n);
}

void* calloc (std::size_t anzahl, std::size_t groesse)
{
    if (imAufloesen > 0)
    {
        // The arena is zeroed static storage and never reused.
        if (groesse != 0 && anzahl > SIZE_MAX / groesse)
            return nullptr;
        return arenaHole (anzahl * groesse);
    }
    zaehleAlloc();
    if (sollScheitern())
        return nullptr;
    if (auto f = VORNA_ECHT ("calloc", CallocT))
        return f (anzahl, groesse);
    return __libc_calloc (anzahl, groesse);
}

void* realloc (void* p, std::size_t n)
{
    if (imAufloesen > 0 || (p != nullptr && ausArena (p)))
    {
        void* neu = malloc (n);
        if (neu != nullptr && p != nullptr && ausArena (p))
        {
            const std::size_t alt = arenaGroesse (p);
            std::memcpy (neu, p, alt < n ? alt : n);
        }
        return neu;
    }
    zaehleAlloc();
    if (sollScheitern())
        return nullptr;
    auto f = VORNA_ECHT ("realloc", ReallocT);
    return f != nullptr ? f (p, n) : nullptr;
}

void free (void* p)
{
    zaehleFrei (p);
    echtFree (p);
}

int posix_memalign (void** ziel, std::size_t ausrichtung, std::size_t n)
{
    zaehleAlloc();
    if (sollScheitern())
        return ENOMEM;
    auto f = VORNA_ECHT ("posix_memalign", PosixMemalignT);
    return f != nullptr ? f (ziel, ausrichtung, n) : ENOMEM;
}

void* aligned_alloc (std::size_t ausrichtung, std::size_t n)
{
    zaehleAlloc();
    return sollScheitern() ? nullptr : echtAusgerichtet (ausrichtung, n);
}

void* memalign (std::size_t ausrichtung, std::size_t n)
{
    zaehleAlloc();
    if (sollScheitern())
        return nullptr;
    auto f = VORNA_ECHT ("memalign", AlignedT);
    return f != nullptr ? f (ausrichtung, n) : nullptr;
}

void* valloc (std::size_t n)
{
    zaehleAlloc();
    auto f = VORNA_ECHT ("valloc", MallocT);
    return f != nullptr ? f (n) : nullptr;
}

void* pvalloc (std::size_t n)
{
    zaehleAlloc();
    auto f = VORNA_ECHT ("pvalloc", MallocT);
    return f != nullptr ? f (n) : nullptr;
}

// A sanitizer runtime copies strings with its own allocator, past malloc.
char* strdup (const char* s)
{
    zaehleAlloc();
    auto f = VORNA_ECHT ("strdup", StrdupT);
    return f != nullptr ? f (s) : nullptr;
}

char* strndup (const char* s, std::size_t n)
{
    zaehleAlloc();
    auto f = VORNA_ECHT ("strndup", StrndupT);
    return f != nullptr ? f (s, n) : nullptr;
}

// Blocking waits. Each counts, then runs the real function.
#define VORNA_SPERRE(rueckgabe, name, version, parameter, argumente)                  \
    rueckgabe name parameter                                                          \
    {                                                                                 \
        using Echt = rueckgabe (*) parameter;                                         \
        zaehleSperre();                                                               \
        return VORNA_ECHT (#name, Echt, version) argumente;                           \
    }

VORNA_SPERRE (int, pthread_mutex_lock, nullptr, (pthread_mutex_t * m), (m))
VORNA_SPERRE (int, pthread_mutex_timedlock, nullptr, (pthread_mutex_t * m, const timespec* t), (m, t))
VORNA_SPERRE (int, pthread_mutex_clocklock, nullptr, (pthread_mutex_t * m, clockid_t u, const timespec* t),
              (m, u, t))
VORNA_SPERRE (int, pthread_rwlock_rdlock, nullptr, (pthread_rwlock_t * r), (r))
VORNA_SPERRE (int, pthread_rwlock_wrlock, nullptr, (pthread_rwlock_t * r), (r))
VORNA_SPERRE (int, pthread_rwlock_timedrdlock, nullptr, (pthread_rwlock_t * r, const timespec* t), (r, t))
VORNA_SPERRE (int, pthread_rwlock_timedwrlock, nullptr, (pthread_rwlock_t * r, const timespec* t), (r, t))
VORNA_SPERRE (int, pthread_rwlock_clockrdlock, nullptr, (pthread_rwlock_t * r, clockid_t u, const timespec* t),
              (r, u, t))
VORNA_SPERRE (int, pthread_rwlock_clockwrlock, nullptr, (pthread_rwlock_t * r, clockid_t u, const timespec* t),
              (r, u, t))
VORNA_SPERRE (int, sem_wait, nullptr, (sem_t * s), (s))
VORNA_SPERRE (int, sem_timedwait, nullptr, (sem_t * s, const timespec* t), (s, t))
VORNA_SPERRE (int, sem_clockwait, nullptr, (sem_t * s, clockid_t u, const timespec* t), (s, u, t))
// The unversioned name would resolve to libc's old condition variable ABI. ThreadSanitizer's own
// wrappers are unversioned, and asking for the version would step past them to libc: it would
// then miss the unlock inside the wait and report a double lock.
// This file is built without instrumentation, so the build says when ThreadSanitizer runs.
#if defined(VORNA_TSAN_LAUFZEIT)
    #define VORNA_COND_VERSION nullptr
#else
    #define VORNA_COND_VERSION "GLIBC_2.3.2"
#endif
VORNA_SPERRE (int, pthread_cond_wait, VORNA_COND_VERSION, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
VORNA_SPERRE (int, pthread_cond_timedwait, VORNA_COND_VERSION,
              (pthread_cond_t * c, pthread_mutex_t* m, const timespec* t), (c, m, t))
VORNA_SPERRE (int, pthread_cond_clockwait, nullptr,
              (pthread_cond_t * c, pthread_mutex_t* m, clockid_t u, const timespec* t), (c, m, u, t))
VORNA_SPERRE (int, pthread_join, nullptr, (pthread_t t, void** r), (t, r))

// std::counting_semaphore and std::atomic::wait call futex directly.
long syscall (long nummer, ...)
{
    va_list a;
    va_start (a, nummer);
    long x[6];
    for (auto& v : x)
        v = va_arg (a, long);
    va_end (a);
    if (nummer == SYS_futex)
    {
        const long op = x[1] & FUTEX_CMD_MASK;
        if (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET || op == FUTEX_LOCK_PI || op == FUTEX_WAIT_REQUEUE_PI)
            zaehleSperre();
    }
    using Echt = long (*) (long, ...);
    return VORNA_ECHT ("syscall", Echt) (nummer, x[0], x[1], x[2], x[3], x[4], x[5]);
}
} // extern "C"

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

Allokationsfehler::Allokationsfehler (long nachErfolgreichen) : vorher (fehlerNach)
{
    fehlerNach = nachErfolgreichen;
}

Allokationsfehler::~Allokationsfehler() { fehlerNach = vorher; }
} // namespace testhilfe

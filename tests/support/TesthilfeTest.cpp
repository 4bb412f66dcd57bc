// The test helpers themselves must be trustworthy before other tests lean on them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <semaphore>
#include <shared_mutex>
#include <vector>

// Checks the measuring functions against signals whose answers are known, then the allocation and
// lock guard, then the injected allocation failure. The guard is tried first with a few
// hand-written blocks and then with a table of cases, each holding a setup, an action and a
// cleanup. Only the action runs while a guard lives, so the counts belong to it alone. The cases
// share the file's global pointer, locks and semaphores, so each must leave them free for the
// next.
TEST (Testhilfe, TonhoeheTrifftSinus)
{
    for (double f : { 55.0, 220.0, 440.0, 880.0, 3000.0 })
    {
        auto s = testhilfe::sinus (f, 48000.0, 8192);
        // The tolerance is 0.2 percent of the pitch, so 440 Hz may be off by 0.88 Hz.
        EXPECT_NEAR (testhilfe::tonhoehe (s, 48000.0), f, f * 0.002) << f;
    }
    // Silence has no clear period, which tonhoehe reports as exactly 0.
    EXPECT_EQ (testhilfe::tonhoehe (testhilfe::stille (4096), 48000.0), 0.0);
}

TEST (Testhilfe, RauschenIstReproduzierbarUndBegrenzt)
{
    auto a = testhilfe::rauschen (7, 4096, 0.5f);
    auto b = testhilfe::rauschen (7, 4096, 0.5f);
    auto c = testhilfe::rauschen (8, 4096, 0.5f);
    // Channel 1 is filled after channel 0 from the same running state, so equal bits here also
    // show that the generator stayed in step through all of channel 0.
    EXPECT_EQ (0, std::memcmp (a.getReadPointer (1), b.getReadPointer (1), 4096 * sizeof (float)));
    EXPECT_NE (0, std::memcmp (a.getReadPointer (1), c.getReadPointer (1), 4096 * sizeof (float)));
    EXPECT_LE (testhilfe::spitze (a), 0.5f);
    // Uniform noise between -p and p has an RMS of p / sqrt (3), here about 0.289.
    EXPECT_NEAR (testhilfe::rms (a), 0.5f / std::sqrt (3.0f), 0.01f);
}

TEST (Testhilfe, NichtEndlicheWerdenErkannt)
{
    auto s = testhilfe::sinus (100.0, 48000.0, 256);
    // The plain sine must pass first, so that the failure below can only come from the inserted
    // values.
    EXPECT_TRUE (testhilfe::alleEndlich (s));
    EXPECT_FALSE (testhilfe::alleEndlich (testhilfe::mitNichtEndlichen (s)));
}

TEST (Testhilfe, WaechterZaehltAllokationenUndSperren)
{
    {
        testhilfe::Allokationswaechter w;
        std::vector<int> v (10);
        v[3] = 1;
        EXPECT_GE (w.allokationen(), 1u);
    }
    {
        std::mutex m;
        testhilfe::Allokationswaechter w;
        {
            std::lock_guard<std::mutex> sperre (m);
        }
        // Exactly one: the lock counts, the unlock at the end of the scope does not.
        EXPECT_EQ (w.sperren(), 1u);
        EXPECT_TRUE (m.try_lock());
        m.unlock();
        // Still one after try_lock and unlock, because an attempt that cannot block is allowed.
        EXPECT_EQ (w.sperren(), 1u);
    }
    {
        testhilfe::Allokationswaechter w;
        float summe = 0.0f;
        for (int i = 0; i < 100; ++i)
            summe += float (i);
        // Printing summe on failure also makes the loop's result used.
        EXPECT_TRUE (w.sauber()) << summe;
    }
}

namespace
{
// Calls go through volatile pointers so the compiler cannot drop an allocation it can see freed.
void* (*volatile mallocZ) (std::size_t) = std::malloc;
void* (*volatile callocZ) (std::size_t, std::size_t) = std::calloc;
void* (*volatile reallocZ) (void*, std::size_t) = std::realloc;
void (*volatile freeZ) (void*) = std::free;
// Hands a block from one step of a case to the next. Storing through a volatile also lets the
// address escape, so the allocation behind it has to happen.
void* volatile ablage = nullptr;

// The timed pthread and semaphore calls take an absolute time, here 1 ms ahead. The carry matters
// because they reject nanoseconds of a full second or more: 999500000 + 1000000 becomes 500000
// with one second added.
timespec baldAbsolut (clockid_t uhr)
{
    timespec t {};
    clock_gettime (uhr, &t);
    t.tv_nsec += 1000000;
    if (t.tv_nsec >= 1000000000)
    {
        t.tv_nsec -= 1000000000;
        ++t.tv_sec;
    }
    return t;
}

// Names the counter that must rise. The first three ask for at least one count in their own
// counter and ignore the others; erlaubt asks for zero in all three.
enum class Art
{
    allokation,
    freigabe,
    sperre,
    erlaubt
};

// One row of the table. The steps are plain function pointers, so their lambdas cannot capture and
// have to share state through globals or statics.
struct WaechterFall
{
    const char* name;
    Art art;
    void (*vorher) (); // outside the guard
    void (*tat) ();    // inside
    void (*nachher) ();
};

void nichts() {}
// Cleanup for the allocation cases and, in the "free" case, the action under test. Resetting to
// null keeps a second call harmless.
void gibAblageFrei() { freeZ (ablage); ablage = nullptr; }
// Runs before the guard exists, so the "realloc" and "free" cases start with a block whose
// allocation is not counted.
void holeAblage() { ablage = mallocZ (64); }

// glibc's static initialisers spell null pointers as 0.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
pthread_mutex_t zeitMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_rwlock_t rwSperre = PTHREAD_RWLOCK_INITIALIZER;
#pragma GCC diagnostic pop
// Set up by sem_init in each case that uses it: a count of 1 lets a wait return at once, 0 makes
// the timed wait run into its deadline.
sem_t semaphor;
std::shared_mutex geteilt;
std::timed_mutex zeitSperre;
// Starts at 0 and is not released here, so try_acquire_for has to wait out its millisecond.
std::counting_semaphore<4> zaehlSemaphor { 0 };

// A new row must undo in its third function whatever its first two leave behind. Rows whose action
// frees its own block end with nichts, since ablage then holds only an old address that must not
// be freed again.
const WaechterFall waechterFaelle[] = {
    { "malloc", Art::allokation, nichts, [] { ablage = mallocZ (32); }, gibAblageFrei },
    { "calloc", Art::allokation, nichts, [] { ablage = callocZ (4, 8); }, gibAblageFrei },
    { "realloc", Art::allokation, holeAblage, [] { ablage = reallocZ (ablage, 4096); }, gibAblageFrei },
    { "posix_memalign", Art::allokation, nichts,
      [] {
          void* p = nullptr;
          // Success is told by the return code, so ablage takes the pointer only then.
          if (posix_memalign (&p, 64, 128) == 0)
              ablage = p;
      },
      gibAblageFrei },
    { "aligned_alloc", Art::allokation, nichts, [] { ablage = aligned_alloc (64, 128); }, gibAblageFrei },
    { "memalign", Art::allokation, nichts, [] { ablage = memalign (64, 128); }, gibAblageFrei },
    { "strdup", Art::allokation, nichts, [] { ablage = strdup ("Vorna"); }, gibAblageFrei },
    { "strndup", Art::allokation, nichts, [] { ablage = strndup ("Vorna", 3); }, gibAblageFrei },
    { "juce::HeapBlock", Art::allokation, nichts,
      [] {
          // The block is freed when the lambda ends, still under the guard; the case checks only
          // the allocation counter, so that does not disturb it.
          juce::HeapBlock<float> b (256);
          ablage = b.get();
      },
      nichts },
    { "AudioBuffer::setSize", Art::allokation, nichts,
      [] {
          juce::AudioBuffer<float> b;
          b.setSize (2, 512);
          ablage = b.getWritePointer (0);
      },
      nichts },
    { "juce::Array::add", Art::allokation, nichts,
      [] {
          juce::Array<int> a;
          a.add (1);
          ablage = a.begin();
      },
      nichts },
    { "juce::MemoryBlock", Art::allokation, nichts,
      [] {
          juce::MemoryBlock m (100, true);
          ablage = m.getData();
      },
      nichts },
    { "free", Art::freigabe, holeAblage, gibAblageFrei, nichts },
    { "pthread_mutex_timedlock", Art::sperre, nichts,
      [] {
          const auto t = baldAbsolut (CLOCK_REALTIME);
          // Nobody else holds the mutex, so this succeeds at once. The guard has to count the call
          // itself, not actual waiting.
          if (pthread_mutex_timedlock (&zeitMutex, &t) == 0)
              pthread_mutex_unlock (&zeitMutex);
      },
      nichts },
    { "std::timed_mutex::try_lock_for", Art::sperre, nichts,
      [] {
          if (zeitSperre.try_lock_for (std::chrono::milliseconds (1)))
              zeitSperre.unlock();
      },
      nichts },
    { "std::shared_mutex::lock", Art::sperre, nichts,
      [] {
          geteilt.lock();
          geteilt.unlock();
      },
      nichts },
    { "std::shared_mutex::lock_shared", Art::sperre, nichts,
      [] {
          geteilt.lock_shared();
          geteilt.unlock_shared();
      },
      nichts },
    { "pthread_rwlock_timedwrlock", Art::sperre, nichts,
      [] {
          const auto t = baldAbsolut (CLOCK_REALTIME);
          if (pthread_rwlock_timedwrlock (&rwSperre, &t) == 0)
              pthread_rwlock_unlock (&rwSperre);
      },
      nichts },
    { "pthread_rwlock_timedrdlock", Art::sperre, nichts,
      [] {
          const auto t = baldAbsolut (CLOCK_REALTIME);
          if (pthread_rwlock_timedrdlock (&rwSperre, &t) == 0)
              pthread_rwlock_unlock (&rwSperre);
      },
      nichts },
    { "sem_wait", Art::sperre, [] { sem_init (&semaphor, 0, 1); }, [] { sem_wait (&semaphor); },
      [] { sem_destroy (&semaphor); } },
    { "sem_timedwait", Art::sperre, [] { sem_init (&semaphor, 0, 0); },
      [] {
          const auto t = baldAbsolut (CLOCK_REALTIME);
          sem_timedwait (&semaphor, &t);
      },
      [] { sem_destroy (&semaphor); } },
    { "std::counting_semaphore::try_acquire_for", Art::sperre, nichts,
      [] { [[maybe_unused]] const bool b = zaehlSemaphor.try_acquire_for (std::chrono::milliseconds (1)); }, nichts },
    { "std::condition_variable::wait_for", Art::sperre, nichts,
      [] {
          static std::mutex m;
          static std::condition_variable c;
          // Taken with try_to_lock, which the guard allows, so that a count comes from the wait
          // and not from locking m. The wait requires l to own the mutex.
          std::unique_lock<std::mutex> l (m, std::try_to_lock);
          c.wait_for (l, std::chrono::milliseconds (1));
      },
      nichts },
    { "juce::WaitableEvent::wait", Art::sperre, nichts,
      [] {
          static juce::WaitableEvent e;
          // Nothing signals the event, so the wait ends after 1 ms.
          e.wait (1);
      },
      nichts },
    { "try_lock", Art::erlaubt, nichts,
      [] {
          // The locks are free at this point, so the attempts normally succeed and the unlocks are
          // checked as uncounted too.
          if (zeitSperre.try_lock())
              zeitSperre.unlock();
          if (geteilt.try_lock_shared())
              geteilt.unlock_shared();
          if (pthread_rwlock_trywrlock (&rwSperre) == 0)
              pthread_rwlock_unlock (&rwSperre);
      },
      nichts },
    { "sem_trywait", Art::erlaubt, [] { sem_init (&semaphor, 0, 1); }, [] { sem_trywait (&semaphor); },
      [] { sem_destroy (&semaphor); } },
    { "Rechnen", Art::erlaubt, nichts,
      [] {
          float summe[16] {};
          for (int i = 0; i < 100; ++i)
              summe[i % 16] += float (i);
          // Element 3 sums 3, 19, 35, 51, 67, 83 and 99, which is 357, so null is stored. The
          // volatile store depends on the sum, which keeps the arithmetic from being dropped.
          ablage = summe[3] > 0.0f ? nullptr : &summe;
      },
      nichts },
};
} // namespace

TEST (Testhilfe, WaechterFaengtJedeArt)
{
    for (const auto& fall : waechterFaelle)
    {
        fall.vorher();
        std::size_t alloc, frei, sperren;
        {
            testhilfe::Allokationswaechter w;
            fall.tat();
            // Copied out while the guard lives; the cleanup and the test macros run after it has
            // gone and may allocate freely.
            alloc = w.allokationen();
            frei = w.freigaben();
            sperren = w.sperren();
        }
        fall.nachher();
        switch (fall.art)
        {
            case Art::allokation: EXPECT_GE (alloc, 1u) << fall.name; break;
            case Art::freigabe: EXPECT_GE (frei, 1u) << fall.name; break;
            case Art::sperre: EXPECT_GE (sperren, 1u) << fall.name; break;
            // The counts are unsigned, so a sum of 0 means that each one is 0.
            case Art::erlaubt: EXPECT_EQ (alloc + frei + sperren, 0u) << fall.name; break;
        }
    }
}

TEST (Testhilfe, AllokationsfehlerScheitertEinmal)
{
    {
        // The number is how many allocations still succeed: the first make_unique passes, the
        // second throws, and the malloc after it works again.
        testhilfe::Allokationsfehler f (1);
        auto a = std::make_unique<int> (1);
        EXPECT_THROW ((void) std::make_unique<int> (2), std::bad_alloc);
        void* p = mallocZ (8); // only once
        EXPECT_NE (p, nullptr);
        freeZ (p);
    }
    {
        testhilfe::Allokationsfehler f (0);
        // With 0 the very first allocation fails, and malloc shows that as null instead of an
        // exception.
        EXPECT_EQ (mallocZ (8), nullptr);
    }
}

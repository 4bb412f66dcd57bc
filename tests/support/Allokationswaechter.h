// Catches allocations and lock waits on the audio path.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace testhilfe
{
// While an instance lives, everything on the constructing thread that allocates or frees
// (operator new / delete, malloc and its family, strdup) and every blocking wait (mutex, timed
// and shared locks, condition variables, semaphores, futex waits, joins) is counted. Try-locks
// are allowed: the audio thread may use them.
class Allokationswaechter
{
public:
    Allokationswaechter();
    ~Allokationswaechter();
    Allokationswaechter (const Allokationswaechter&) = delete;
    Allokationswaechter& operator= (const Allokationswaechter&) = delete;

    std::size_t allokationen() const;
    std::size_t freigaben() const;
    std::size_t sperren() const;
    bool sauber() const { return allokationen() == 0 && freigaben() == 0 && sperren() == 0; }

private:
    std::size_t startAlloc, startFrei, startSperren;
};

// While an instance lives, the allocation after `nachErfolgreichen` successful ones on this
// thread fails (operator new throws std::bad_alloc, malloc returns null), once.
class Allokationsfehler
{
public:
    explicit Allokationsfehler (long nachErfolgreichen);
    ~Allokationsfehler();
    Allokationsfehler (const Allokationsfehler&) = delete;
    Allokationsfehler& operator= (const Allokationsfehler&) = delete;

private:
    long vorher;
};
} // namespace testhilfe

// Fails the current test when the statement allocates, frees or blocks. The counts are taken
// before the checks, so a failure's own message does not add to them.
#define VORNA_ERWARTE_ECHTZEITSICHER(anweisung)                                              \
    do                                                                                       \
    {                                                                                        \
        std::size_t alloc_ = 0, frei_ = 0, sperren_ = 0;                                     \
        {                                                                                    \
            ::testhilfe::Allokationswaechter waechter_;                                      \
            anweisung;                                                                       \
            alloc_ = waechter_.allokationen();                                               \
            frei_ = waechter_.freigaben();                                                   \
            sperren_ = waechter_.sperren();                                                  \
        }                                                                                    \
        EXPECT_EQ (alloc_, 0u) << "allocation on the audio path";                            \
        EXPECT_EQ (frei_, 0u) << "memory freed on the audio path";                           \
        EXPECT_EQ (sperren_, 0u) << "blocking lock on the audio path";                       \
    } while (false)

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace kvo::rek
{
/** Worker threads held by background layer renders, counted once for the whole process, so that
    several calculators at once leave the host its free cores. A reservation gives its threads
    back when it goes out of scope, also when a render ends by an exception. */
class KernReserve
{
public:
    /** The process-wide count of reserved threads. Tests may add to it to play another render. */
    static std::atomic<int>& belegt() noexcept;

    /** Reserves up to gewollt threads of verfuegbar (the threads a background render may use):
        nothing when fewer than two of them are free, otherwise min (free, gewollt), taken by
        compare-and-swap. */
    static KernReserve nimm (int verfuegbar, int gewollt) noexcept;

    KernReserve() noexcept = default;
    KernReserve (KernReserve&& andere) noexcept : anzahl (andere.anzahl) { andere.anzahl = 0; }
    KernReserve& operator= (KernReserve&&) = delete;
    KernReserve (const KernReserve&) = delete;
    KernReserve& operator= (const KernReserve&) = delete;
    ~KernReserve();

    /** Threads this reservation holds (0: none, the render runs on its caller's thread). */
    int zahl() const noexcept { return anzahl; }

private:
    explicit KernReserve (int r) noexcept : anzahl (r) {}
    int anzahl = 0;
};
} // namespace kvo::rek

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>

namespace kvo::rek
{
/** The working context of one calculator or of the re-render thread, handed to every variant
    computation. The computation and its worker tasks read it; only its owner writes it, and
    never while a work step runs. */
struct Rechenkontext
{
    bool aufThread = false;             // the work step runs on the calculator's own thread
    double rate = 48000.0;              // working sample rate, Hz
    int hardwareFaeden = 0;             // 0: std::thread::hardware_concurrency()
    std::function<bool()> stopAbfrage;  // true once the owner wants the computation to end
    double rettungMsSumme = 0.0;        // time spent rescuing layers, ms
    int rettungZahl = 0;                // layers that came back rescued

    Rechenkontext() = default;
    Rechenkontext (const Rechenkontext& andere);
    Rechenkontext& operator= (const Rechenkontext& andere);

    /** Hardware threads the computation may count on, at least 1. */
    int faedenZahl() const noexcept;

    /** Asks the owner whether to end now. Long computations ask between their steps and return
        early when told to; a true answer is remembered (angehalten), so the caller knows the
        result it gets back may be cut short. Any thread. */
    bool sollHalten() const;

    /** A stop answer was given since the last vergissHalt. */
    bool angehalten() const noexcept { return halt.load (std::memory_order_acquire); }
    void vergissHalt() noexcept { halt.store (false, std::memory_order_release); }

private:
    mutable std::atomic<bool> halt { false };
};
} // namespace kvo::rek

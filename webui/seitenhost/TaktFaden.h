// A host's audio thread without a sound card: blocks at the pace one would ask for them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

/** Calls processBlock with an empty buffer and no notes every block / rate seconds until it is
    destroyed; stops within one block, never killed. */
class TaktFaden
{
public:
    TaktFaden (juce::AudioProcessor& p, double rate, int block, const char* name = "VORNA Seitenhost Audio")
        : proz (p), puffer (2, block)
    {
        const auto dauer = std::chrono::duration<double> (block / rate);
        faden = std::thread ([this, dauer, name] {
            juce::Thread::setCurrentThreadName (name);
            auto naechster = std::chrono::steady_clock::now();
            std::unique_lock<std::mutex> lk (sperre);
            while (! aufhoeren)
            {
                lk.unlock();
                juce::MidiBuffer midi;
                puffer.clear();
                proz.processBlock (puffer, midi);
                timespec t {};
                clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
                audioSekunden.store (static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9);
                lk.lock();
                naechster += std::chrono::duration_cast<std::chrono::steady_clock::duration> (dauer);
                wecker.wait_until (lk, naechster, [this] { return aufhoeren; });
            }
        });
    }

    ~TaktFaden()
    {
        {
            const std::lock_guard<std::mutex> lk (sperre);
            aufhoeren = true;
        }
        wecker.notify_all();
        faden.join(); // one block at most
    }

    /** CPU seconds the thread has used so far, as of its last block. */
    std::atomic<double> audioSekunden { 0.0 };

private:
    juce::AudioProcessor& proz;
    juce::AudioBuffer<float> puffer;
    std::mutex sperre;
    std::condition_variable wecker;
    bool aufhoeren = false;
    std::thread faden;
};

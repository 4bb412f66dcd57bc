// Opt-in timing log of the message-thread work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

/** Per-label statistics of one summary period. */
struct ZeitlogEintrag
{
    double summeMs = 0.0;
    int anzahl = 0;
    double maxMs = 0.0;
};

/** Writes how long labelled scopes take to the file that VORNA_ZEITLOG names: the header
    "ms;was;dauer_ms", one line per event and per scope of 4 ms or more, and a summary per label
    every 5 s and at the end. Without a file every operation is one test. Message thread only:
    neither the statistics nor the stream have a lock. */
class Zeitlog
{
public:
    /** Milliseconds of a monotonic counter. */
    using Uhr = std::function<double()>;

    static double standardUhr() { return juce::Time::getMillisecondCounterHiRes(); }

    /** Opens the log when pfad is an absolute path of a file that can be written (an earlier
        log there is overwritten); otherwise the log stays off. */
    explicit Zeitlog (const juce::String& pfad, Uhr uhr = standardUhr);
    /** Writes the final summary and closes the file. */
    ~Zeitlog();

    Zeitlog (const Zeitlog&) = delete;
    Zeitlog& operator= (const Zeitlog&) = delete;

    /** The process-wide log, opened on the first call from VORNA_ZEITLOG; its final summary
        is written at program exit. */
    static Zeitlog& instanz();

    bool istAn() const noexcept { return datei != nullptr; }

    /** One event line (empty duration column). */
    void vermerk (const juce::String& text);

    /** Writes the summary lines of the labels seen since the last summary and starts a new
        period; with spuelen the file is flushed afterwards. */
    void summe (bool spuelen);

    /** A timing scope on the stack; the scope ends in the destructor or at ende(). */
    class Messung
    {
    public:
        /** Times against the process-wide log. */
        explicit Messung (const char* name) noexcept : label (name)
        {
            if (weiche.load (std::memory_order_acquire) != aus) [[unlikely]]
                beginneGlobal();
        }

        /** Times against the given log. */
        Messung (Zeitlog& zeitlog, const char* name) noexcept : label (name)
        {
            if (zeitlog.istAn()) [[unlikely]]
                beginne (zeitlog);
        }

        ~Messung()
        {
            if (log != nullptr) [[unlikely]]
                ende();
        }

        Messung (const Messung&) = delete;
        Messung& operator= (const Messung&) = delete;

        /** Ends the scope early; later calls and the destructor do nothing more. */
        void ende();

    private:
        void beginneGlobal() noexcept;
        void beginne (Zeitlog& zeitlog) noexcept;

        const char* label;
        Zeitlog* log = nullptr; // null: the log was off when the scope began, or it has ended
        double startMs = 0.0;
    };

private:
    void beendeMessung (const char* label, double startMs);
    void schreibe (const juce::String& text);
    void schliesse();
    double vergangen (double jetzt) const { return jetzt - startMs; }

    // State of the process-wide log, so that a scope against it costs one test while it is off.
    enum : int { unentschieden = 0, aus = 1, an = 2 };
    static constinit inline std::atomic<int> weiche { unentschieden };

    Uhr uhr;
    std::unique_ptr<juce::FileOutputStream> datei;
    std::map<juce::String, ZeitlogEintrag> statistik;
    double startMs = 0.0;
    double letzteSummeMs = 0.0;
};

// The dive's re-render thread: recomputes chains of levels one after another.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Ebenen/Vorausrechner.h"
#include "Kern/Rezept/MotorWerte.h"
#include "dive/Quelle.h"

namespace tvn
{
/** One level of a re-render job. */
struct Nachrechenschritt
{
    int nr = 0;                     // level number (depth) to compute
    int vorschlag = 0;              // variant number when one variant is computed
    int wurzel = 60;                // MIDI note
    int id = 0;                     // id the finished level will carry; results are matched by it
    std::uint32_t saat = 0;
    double bpm = 120.0;
    std::shared_ptr<const Quelle> quelle;
    std::shared_ptr<const kvo::rek::MotorWerte> motorWerte;
    std::uint8_t maske = 0;         // bit i leaves part i out of the layer the next step grows from
    int meiden = 0;                 // build forms the planner avoids
    int oneShot = -1;               // one-shot the planner must use, -1 free
    bool nachrechnung = false;      // a replay of a level: exactly one variant, number vorschlag
    bool ohneRettung = false;       // the level kept an unrescued variant: its replay skips the rescue
};

/** One re-render job: a chain of levels, each growing from the one before. Moved, never copied. */
struct Nachrechenauftrag
{
    std::shared_ptr<const kvo::rek::FertigeEbene> start;   // empty: a default layer
    std::vector<Nachrechenschritt> kette;
    int nummer = 0;

    Nachrechenauftrag() = default;
    Nachrechenauftrag (Nachrechenauftrag&&) noexcept = default;
    Nachrechenauftrag& operator= (Nachrechenauftrag&&) noexcept = default;
    Nachrechenauftrag (const Nachrechenauftrag&) = delete;
    Nachrechenauftrag& operator= (const Nachrechenauftrag&) = delete;
};

/** One finished level: the selected variant, unmixed. */
struct Nachrechenergebnis
{
    int id = 0;
    int auftrag = 0;
    std::shared_ptr<const kvo::rek::FertigeEbene> ebene;
};

/** The thread "VORNA Nachrechner". The message thread queues jobs and drains results; the
    thread computes one job at a time and holds the lock only to take a job or append a result.

    Nothing here kills the thread: stopping asks it to exit and wakes it, the variant in
    progress hears the request through its context and returns early, and the owner waits.
    A cancel request (brichAb) lets the running variant finish; the step keeps what it has and
    no further step of that job is computed. */
class Nachrechner : public juce::Thread
{
public:
    using Uhr = std::function<double()>;

    /** How the thread computes and rescues variants and reads the time; tests put their own in. */
    struct Rechenwege
    {
        kvo::rek::Vorausrechner::VarianteRechnung variante;    // rechneVariante
        kvo::rek::Vorausrechner::Rettung rettung;               // rette
        Uhr uhr;                                                // high-resolution ms counter
        int ruheMs = 200;                                       // idle wait between looks at the queue

        static Rechenwege standard();
    };

    /** Idle: the thread starts with the first job. */
    explicit Nachrechner (Rechenwege wege = Rechenwege::standard());

    /** Raises the cancel request, asks the thread to exit, wakes it and waits for its end. */
    ~Nachrechner() override;

    /** Queues a job; wakes the thread, or starts it when it does not run. Message thread. */
    void stelleEin (Nachrechenauftrag auftrag);

    /** Takes every finished level, oldest first, and leaves the list empty. */
    std::vector<Nachrechenergebnis> nimmErgebnisse();

    /** Drops the waiting jobs; the job in progress is untouched. */
    void leereAuftraege();

    /** Drops the waiting jobs and the finished results and raises the cancel request, all under
        the lock; never waits. The running variant finishes, its step's result may still come. */
    void stoppe();

    /** Jobs waiting (not the one in progress). */
    std::size_t wartendeAuftraege() const;

    /** Cancel request for the job in progress; cleared when the next job is taken. */
    void brichAb() noexcept { abbrechen.exchange (true); }
    bool wirdAbgebrochen() const noexcept { return abbrechen.load(); }

    /** Stops the thread (cancel, exit request, wake, wait up to grenzeMs), then sets the working
        rate (48000 for 0 or less) and drops jobs and results. False, with nothing changed but
        the cancel request, when the thread did not end in time (jobs queued before it has
        ended wait for the next job after its end). The next job starts it again. */
    bool setzeRate (double neueRate, int grenzeMs = 30000);

    double gesetzteRate() const noexcept { return rateGesetzt; }

    /** The working context; only meaningful while no job runs. */
    const kvo::rek::Rechenkontext& arbeitsKontext() const noexcept { return kontext; }

    void run() override;

private:
    // Starting goes through stelleEin; JUCE's stopThread kills on timeout and stays out of reach.
    using juce::Thread::startThread;
    using juce::Thread::stopThread;

    void rechne (Nachrechenauftrag& auftrag);
    bool sollEnden() const { return threadShouldExit() || abbrechen.load(); }

    kvo::rek::Rechenkontext kontext;
    double rateGesetzt = 48000.0;
    mutable juce::CriticalSection sperre;
    std::deque<Nachrechenauftrag> auftraege;
    std::vector<Nachrechenergebnis> ergebnisse;
    std::atomic<bool> abbrechen { false };
    const Rechenwege wege;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nachrechner)
};

/** The candidate a re-render step keeps. Below 0.5 of waehlerNeuAn the lowest strafe wins (ties
    to the higher guete); from 0.5 on the fewest broken chooser caps win, ties to the higher
    klarheit. On full equality the earlier candidate stays; 0 for fewer than two. */
int waehleNachrechnung (const std::vector<kvo::rek::EbenenErgebnis>& ergebnisse,
                        const kvo::rek::MotorWerte& werte) noexcept;
} // namespace tvn

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Ebenen/QuellenSicht.h"
#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** The calculator thread "VORNA Vorausrechner": computes the variants of one calculation job
    while the user listens, keeps them ranked by their quality result and hands back the best.

    The owner (the message thread) hands over jobs, stops, clears and collects; the thread only
    runs work steps. Stopping never kills: the thread is asked to exit, woken, and waited for
    within a bound; a caller told that it did not end must leave the calculator alone (bury
    it). The destructor waits for the end, however long that takes. */
class Vorausrechner : public juce::Thread
{
public:
    /** One calculation job: filled once by the owner, never changed after the hand-over. Its
        audio is shared with the owner's records, never copied; what it points to is never
        changed and stays alive as long as the job. A null pointer reads as empty. */
    /** What an owner makes from the winner's sound on the calculator's thread, so that taking
        the result costs its own thread nothing but pointers. */
    struct Nachbereitung
    {
        virtual ~Nachbereitung() = default;
    };
    /** Called on the calculator's thread with the winner's immutable sound and the working rate. */
    using Nachbereiter = std::function<std::shared_ptr<const Nachbereitung> (const GeteilterPuffer& klang, double rate)>;

    struct Auftrag
    {
        MotorWerte werte;                               // also gives vorschlaege and rettungNurSieger
        std::vector<GeteilterPuffer> quellen;           // the one-shots the copies may read
        std::shared_ptr<const FertigeEbene> eltern;     // the layer the new level grows from
        std::int32_t saat = 0;
        std::vector<std::uint32_t> kennungen;           // one identity per one-shot, or empty
        std::int32_t ebene = 1;
        std::int32_t saatVersatz = 0;                   // variant i is variant number saatVersatz + i
        std::int32_t wurzel = 60;                       // MIDI note
        double bpm = 100.0;
        bool nurEine = true;
        GeteilterPuffer original; // the untouched source sound
        Nachbereiter nachbereiter; // may be empty
    };

    using VarianteRechnung = std::function<FertigeEbene (
        const Rechenkontext&, const MotorWerte&, const QuellenSicht&, const FertigeEbene&, std::int32_t saat,
        std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
        const juce::AudioBuffer<float>& original, std::int32_t frischeKopien, std::span<const std::uint32_t> kennungen,
        const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot)>;
    using RechnungMitRettung = std::function<FertigeEbene (
        const Rechenkontext&, const MotorWerte&, const QuellenSicht&, const FertigeEbene&, std::int32_t saat,
        std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
        const juce::AudioBuffer<float>& original, std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
        std::uint32_t meiden, std::int32_t oneShot)>;
    using Rettung =
        std::function<FertigeEbene (const Rechenkontext&, const MotorWerte&, const QuellenSicht&, const FertigeEbene&,
                                    std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel,
                                    double bpm, const juce::AudioBuffer<float>& original, FertigeEbene ebene0)>;

    using EinzelMitRettung = std::function<bool (
        const Rechenkontext&, const MotorWerte&, const QuellenSicht&, const FertigeEbene&, std::int32_t saat,
        std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
        const juce::AudioBuffer<float>& original, std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
        std::uint32_t meiden, std::int32_t oneShot, std::optional<FertigeEbene>& variante,
        std::optional<FertigeEbene>& gerettet)>;

    /** How a work step computes and rescues variants; tests put their own in. */
    struct Rechenwege
    {
        VarianteRechnung variante;                  // rechneVariante
        RechnungMitRettung varianteUndRettung;      // rechneUndRette
        Rettung rettung;                            // rette
        std::function<void (int i)> nachUebernahme; // told once variant i is in the list (tests)
        // A step of one variant whose winner is rescued (rechneUndRetteNebeneinander); without
        // it the step takes variante and rettung one after the other.
        EinzelMitRettung einzelMitRettung;

        static Rechenwege standard();
    };

    /** A new, idle calculator: thread not started, no job, rate 48000. hardwareFaeden 0 counts
        the machine's threads. */
    static std::unique_ptr<Vorausrechner> erzeuge();
    static std::unique_ptr<Vorausrechner> erzeuge (Rechenwege wege, int hardwareFaeden = 0);

    /** Waits for the thread to end, without a limit. */
    ~Vorausrechner() override;

    /** Asks the thread to exit, wakes it and waits up to grenzeMs; true when it has ended (or
        never ran). Never kills. */
    bool anhalten (int grenzeMs);

    /** Hands over a new job: stops the thread (2000 ms), replaces the job, clears the results
        and starts the thread. False when the thread did not end in time: then nothing changed
        and the calculator must be buried. */
    bool uebernimm (std::shared_ptr<const Auftrag> neu);

    /** Stops the thread (2000 ms), sets the working rate (48000 for 0 or less) and clears the
        results; the job stays. False, with nothing changed, when the thread did not end. */
    bool setRate (double neueRate);

    /** Stops the thread (2000 ms) and clears the results; the job stays. False, with nothing
        changed, when the thread did not end. */
    bool leeren();

    /** The chosen variant; when the thread has not finished, it is stopped and the job is
        computed on the calling thread. The default layer when nothing could be computed. */
    FertigeEbene nimmErgebnis();

    /** nimmErgebnis with the chosen variant moved out instead of copied (its place is left
        empty; the other variants stay): for an owner that takes the result once, on a thread
        that must not spend its time copying a layer. */
    FertigeEbene nimmErgebnisHeraus();

    /** One work step: computes the job's variants (side by side, taken into the list in their
        order; an exit request ends the list), ranks them, rescues as the recipe says. Returns at
        once without a job or while another step runs. Throws nothing. */
    void arbeite (bool aufThread);

    /** Index of the lowest strafe, ties to the higher guete, full ties to the earlier; a NaN
        strafe never takes and never loses the place. 0 for an empty list. */
    static int waehle (const std::vector<EbenenErgebnis>& ergebnisse) noexcept;

    /** What the work step made ready for taking the chosen variant, off the owner's thread: an
        immutable copy of its mixed sound and whether the audio check passes it at the working
        rate. Empty (no sound) when the step chose nothing. */
    struct Uebergabe
    {
        GeteilterPuffer klang;
        bool gesund = false;
        double rate = 0.0;
        std::shared_ptr<const Nachbereitung> nachbereitet; // the job's nachbereiter on klang
    };

    // Readers for the owner: the results are valid once istFertig() is true.
    const Uebergabe& vorbereitet() const noexcept { return uebergabe; }
    bool istFertig() const noexcept { return fertig.load (std::memory_order_acquire); }
    bool istBeschaeftigt() const noexcept { return beschaeftigt.load (std::memory_order_acquire); }
    int besterIndex() const noexcept { return bester; }
    const std::vector<FertigeEbene>& varianten() const noexcept { return ergebnisse; }
    const Rechenkontext& arbeitsKontext() const noexcept { return kontext; }
    std::shared_ptr<const Auftrag> aktuellerAuftrag() const;

    void run() override;

private:
    // Starting goes through uebernimm; JUCE's stopThread kills on timeout and stays out of reach.
    using juce::Thread::startThread;
    using juce::Thread::stopThread;

    Vorausrechner (Rechenwege wege, int hardwareFaeden);

    void rechneSchritt (const Auftrag& j);
    void verwirf();
    bool stelleFertig();

    Rechenkontext kontext;
    std::shared_ptr<const Auftrag> auftrag;     // only under lock
    juce::CriticalSection lock;
    std::atomic<bool> beschaeftigt { false };
    std::atomic<bool> nochmal { false };
    std::vector<FertigeEbene> ergebnisse;       // written by the work step only
    int bester = 0;
    Uebergabe uebergabe;                        // for ergebnisse[bester]
    std::atomic<bool> fertig { false };
    const Rechenwege wege;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vorausrechner)
};
} // namespace kvo::rek

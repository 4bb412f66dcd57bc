// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Nachrechner.h"

#include "Kern/Ebenen/Rettung.h"
#include "Kern/Ebenen/Variante.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "dive/Teilmischung.h"

#include <cmath>
#include <span>
#include <utility>

namespace tvn
{
namespace
{
// Recomputes chains of recipe steps on a background thread, where the layer made by one step is
// the parent of the next. Jobs enter a queue, the thread takes them one at a time in order, and
// each finished step adds a result that the owner collects later. The lock sperre guards both
// queues and is held only to move entries, never while computing. Two signals end work early:
// abbrechen is cleared when the next job is taken, while the exit request ends the thread itself.
// Steps without motor values of their own use the default set returned here.
const kvo::rek::MotorWerte& werkswerte()
{
    static const kvo::rek::MotorWerte werte;
    return werte;
}

} // namespace

// The computation, the rescue and the clock are passed in as functions, so another set can take
// their place without touching the thread code.
Nachrechner::Rechenwege Nachrechner::Rechenwege::standard()
{
    return { kvo::rek::rechneVariante, kvo::rek::rette, [] { return juce::Time::getMillisecondCounterHiRes(); } };
}

Nachrechner::Nachrechner (Rechenwege w) : juce::Thread ("VORNA Nachrechner"), wege (std::move (w))
{
    // The computation hears an exit request; a cancel request waits for the variant's end.
    kontext.stopAbfrage = [this] { return threadShouldExit(); };
}

Nachrechner::~Nachrechner()
{
    abbrechen.exchange (true);
    signalThreadShouldExit();
    notify();
    // The variant in progress returns early on the exit request; its members must outlive it.
    waitForThreadToExit (-1);
}

void Nachrechner::stelleEin (Nachrechenauftrag auftrag)
{
    {
        const juce::ScopedLock sl (sperre);
        auftraege.push_back (std::move (auftrag));
    }
    // The thread starts with the first job, and again with the first one after setzeRate has ended
    // it. The lock is already released here, so the woken thread can take the job at once.
    if (isThreadRunning())
        notify();
    else
        startThread();
}

std::vector<Nachrechenergebnis> Nachrechner::nimmErgebnisse()
{
    // Swapping hands over the results in the order they were finished and leaves an empty list,
    // without copying a layer under the lock.
    std::vector<Nachrechenergebnis> genommen;
    const juce::ScopedLock sl (sperre);
    genommen.swap (ergebnisse);
    return genommen;
}

void Nachrechner::leereAuftraege()
{
    // Declared outside the locked block, so that the jobs and the sounds they may hold are freed
    // after the lock is released. A job already taken by the thread goes on.
    std::deque<Nachrechenauftrag> weg;
    {
        const juce::ScopedLock sl (sperre);
        weg.swap (auftraege);
    }
}

void Nachrechner::stoppe()
{
    std::deque<Nachrechenauftrag> alteAuftraege;
    std::vector<Nachrechenergebnis> alteErgebnisse;
    {
        const juce::ScopedLock sl (sperre);
        alteAuftraege.swap (auftraege);
        alteErgebnisse.swap (ergebnisse);
        // Set under the same lock under which run clears it when taking a job. The request
        // therefore meets the job in progress and cannot be wiped out by a job taken from the
        // queue just emptied.
        abbrechen.exchange (true);
    }
}

std::size_t Nachrechner::wartendeAuftraege() const
{
    const juce::ScopedLock sl (sperre);
    // The job being computed has already left the queue and is not counted.
    return auftraege.size();
}

// Ends the thread before changing the rate, because the computation reads kontext without a lock.
// If the thread does not end within grenzeMs, the old rate and both queues stay as they are.
bool Nachrechner::setzeRate (double neueRate, int grenzeMs)
{
    abbrechen.exchange (true);
    signalThreadShouldExit();
    notify();
    if (! waitForThreadToExit (grenzeMs))
        return false;

    // A rate that is NaN, infinite, zero or negative falls back to 48000.
    rateGesetzt = std::isfinite (neueRate) && neueRate > 0.0 ? neueRate : 48000.0;
    kontext.rate = rateGesetzt;
    std::deque<Nachrechenauftrag> alteAuftraege;
    std::vector<Nachrechenergebnis> alteErgebnisse;
    {
        const juce::ScopedLock sl (sperre);
        // Waiting jobs and uncollected results belong to the old rate and are dropped; the caller
        // has to queue its jobs again.
        alteAuftraege.swap (auftraege);
        alteErgebnisse.swap (ergebnisse);
    }
    return true;
}

void Nachrechner::run()
{
    // Very small numbers in decaying sounds can slow the arithmetic down greatly, so they are
    // treated as zero on this thread.
    const juce::ScopedNoDenormals ohneDenormale;
    kontext.aufThread = true;
    while (! threadShouldExit())
    {
        Nachrechenauftrag auftrag;
        bool genommen = false;
        {
            const juce::ScopedLock sl (sperre);
            if (! auftraege.empty())
            {
                auftrag = std::move (auftraege.front());
                auftraege.pop_front();
                abbrechen.store (false);
                genommen = true;
            }
        }
        if (! genommen)
        {
            // A notify that arrives between the look into the queue and this wait is not lost: the
            // event stays signalled and the wait returns at once.
            wait (wege.ruheMs);
            continue;
        }
        rechne (auftrag);
    }
}

void Nachrechner::rechne (Nachrechenauftrag& auftrag)
{
    // A chain without a starting layer begins on an empty one, so that eltern can be dereferenced
    // throughout.
    auto eltern = auftrag.start != nullptr ? auftrag.start : std::make_shared<const kvo::rek::FertigeEbene>();

    for (const auto& schritt : auftrag.kette)
    {
        if (sollEnden())
            return;

        const auto& werte = schritt.motorWerte != nullptr ? *schritt.motorWerte : werkswerte();
        const auto quellen =
            schritt.quelle != nullptr ? kvo::rek::QuellenSicht (schritt.quelle->oneShots) : kvo::rek::QuellenSicht {};
        const auto& original = schritt.quelle != nullptr ? schritt.quelle->klangPuffer() : kvo::rek::leererPuffer();
        const auto* liste = schritt.quelle != nullptr ? schritt.quelle->kennungen() : nullptr;
        const std::span<const std::uint32_t> kennungen = liste != nullptr ? std::span<const std::uint32_t> (*liste)
                                                                          : std::span<const std::uint32_t> {};
        // A replay must give the level it stands for: one variant, the level's own number.
        const int zahl = (! schritt.nachrechnung && kvo::rek::ueberHalb (werte.auswahlSpurenAn))
                             ? kvo::rek::rezeptAnzahl (werte.vorschlaege, 1, 4)
                             : 1;
        const auto saat = static_cast<std::int32_t> (schritt.saat);
        const auto meiden = static_cast<std::uint32_t> (schritt.meiden);

        std::vector<std::shared_ptr<const kvo::rek::FertigeEbene>> kandidaten;
        std::vector<kvo::rek::EbenenErgebnis> bewertungen;
        for (int k = 0; k < zahl; ++k)
        {
            if (sollEnden())
                break;
            // With several variants the loop number is the proposal. A single one keeps the step's
            // own number, so a replay of proposal 6 computes 6 and not 0.
            const int vorschlag = zahl == 1 ? schritt.vorschlag : k;
            kontext.vergissHalt();
            try
            {
                auto variante = wege.variante (kontext, werte, quellen, *eltern, saat, schritt.nr, vorschlag,
                                               schritt.wurzel, schritt.bpm, original, 0, kennungen, nullptr, meiden,
                                               schritt.oneShot);
                if (kontext.angehalten())
                    break;
                const double vorher = wege.uhr();
                // Either branch moves variante away, so only gerettet may be used from here on.
                auto gerettet = schritt.ohneRettung
                                    ? std::move (variante)
                                    : wege.rettung (kontext, werte, quellen, *eltern, saat, schritt.nr, vorschlag,
                                                    schritt.wurzel, schritt.bpm, original, std::move (variante));
                kontext.rettungMsSumme += wege.uhr() - vorher;
                // A layer cut short by the exit request is no candidate.
                if (kontext.angehalten())
                    break;
                if (gerettet.gerettet)
                    ++kontext.rettungZahl;
                // The rating is copied before the layer is moved into its shared pointer. Both
                // lists must grow together, since the index chosen from the ratings picks the
                // candidate.
                bewertungen.push_back (gerettet.ergebnis);
                kandidaten.push_back (std::make_shared<const kvo::rek::FertigeEbene> (std::move (gerettet)));
            }
            catch (...)
            {
                // A variant that fails is left out; the others still count.
                if (kontext.angehalten())
                    break;
            }
        }
        // The following steps would have no parent, so the chain ends here. Results of earlier
        // steps stay available.
        if (kandidaten.empty())
            return;

        const auto gewaehlt = kandidaten[static_cast<std::size_t> (waehleNachrechnung (bewertungen, werte))];
        // The mask affects only what the next step builds on; the result delivered below is the
        // whole layer. Without a mask or separate parts, both are the same object.
        eltern = schritt.maske != 0 && ! gewaehlt->teile.empty() ? mischeKopie (gewaehlt, schritt.maske) : gewaehlt;
        {
            const juce::ScopedLock sl (sperre);
            // Each step is delivered as soon as it is done, with the number of its job, so that
            // the receiver can tell which job it came from.
            ergebnisse.push_back ({ schritt.id, auftrag.nummer, gewaehlt });
        }
    }
}

// Returns the index of the preferred result. An empty list also gives 0, so the caller must rule
// that out before using the index.
int waehleNachrechnung (const std::vector<kvo::rek::EbenenErgebnis>& ergebnisse,
                        const kvo::rek::MotorWerte& werte) noexcept
{
    if (ergebnisse.size() < 2)
        return 0;
    // "0.5 or above": this switch is read inclusively, unlike the other recipe switches.
    if (! (static_cast<double> (werte.waehlerNeuAn) >= 0.5))
        return kvo::rek::Vorausrechner::waehle (ergebnisse);

    // The fewest gerisseneDeckel win, a tie goes to the higher klarheit, and a full tie keeps the
    // earlier entry. With counts 2, 1, 1 and klarheit 0.9, 0.4, 0.6, entry 1 replaces entry 0 by
    // its count and entry 2 then wins by klarheit.
    int gewaehlt = 0;
    int besteDeckel = ergebnisse[0].gerisseneDeckel (werte);
    for (int k = 1; k < static_cast<int> (ergebnisse.size()); ++k)
    {
        const auto& neu = ergebnisse[static_cast<std::size_t> (k)];
        const int deckel = neu.gerisseneDeckel (werte);
        if (deckel < besteDeckel
            || (deckel == besteDeckel && neu.klarheit > ergebnisse[static_cast<std::size_t> (gewaehlt)].klarheit))
        {
            gewaehlt = k;
            besteDeckel = deckel;
        }
    }
    return gewaehlt;
}
} // namespace tvn

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Variantenreihe.h"

#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/PrioritaetZurueck.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace kvo::rek
{
namespace
{
    struct Platz
    {
        std::optional<FertigeEbene> ebene;  // empty: the variant threw
        bool angehalten = false;
        bool fertig = false;                // under the series' lock
    };

    // The tasks end before the series returns, also when handing on throws.
    struct Abwarten
    {
        std::atomic<bool>& ende;
        std::vector<std::future<void>>& laeufe;

        ~Abwarten()
        {
            ende.store (true, std::memory_order_release);
            for (auto& l : laeufe)
                if (l.valid())
                    l.wait();
        }
    };
} // namespace

bool rechneReihe (const Rechenkontext& kontext, const MotorWerte& werte, int anzahl, const ReihenVariante& rechne,
                  const ReihenAbgabe& abgabe)
{
    if (anzahl < 1)
        return false;
    if (kontext.sollHalten())
        return true;

    std::atomic<bool> ende { false };
    // Running variants also stop once the series has ended, whatever its stop query says then.
    Rechenkontext vorlage (kontext);
    vorlage.vergissHalt();
    vorlage.stopAbfrage = [&ende, frage = kontext.stopAbfrage] {
        return ende.load (std::memory_order_acquire) || (frage && frage());
    };

    std::vector<Platz> plaetze (static_cast<std::size_t> (anzahl));
    std::mutex sperre;
    std::condition_variable gemeldet;
    const auto rechneEine = [&] (int i) {
        Rechenkontext k (vorlage);
        std::optional<FertigeEbene> ebene;
        try
        {
            ebene.emplace (rechne (k, i));
        }
        catch (...)
        {
        }
        {
            const std::lock_guard<std::mutex> l (sperre);
            auto& p = plaetze[static_cast<std::size_t> (i)];
            p.ebene = std::move (ebene);
            p.angehalten = k.angehalten();
            p.fertig = true;
        }
        gemeldet.notify_all();
    };

    // The calling thread's float mode (denormals flushed) holds on every task, so no task count
    // changes a bit.
    const Fliessmodus modus;
    std::atomic<int> naechste { 1 };
    const auto helfer = [&] {
        modus.setze();
        const auto niedrig = PrioritaetZurueck::senke (ueberHalb (werte.fadenNiedrigAn));
        while (! ende.load (std::memory_order_acquire))
        {
            const int i = naechste.fetch_add (1, std::memory_order_relaxed);
            if (i >= anzahl)
                return;
            rechneEine (i);
        }
    };

    // On its own thread the series shares the background threads with every render; off it, it
    // takes what the machine has, as a render does.
    const auto teil = teileAufgaben (kontext, werte, anzahl - 1);
    const int helferZahl = kontext.aufThread ? teil.reserve.zahl() : std::min (teil.aufgaben, anzahl - 1);

    std::vector<std::future<void>> laeufe;
    laeufe.reserve (static_cast<std::size_t> (helferZahl));
    const Abwarten abwarten { ende, laeufe };
    for (int t = 0; t < helferZahl; ++t)
    {
        try
        {
            laeufe.push_back (std::async (std::launch::async, helfer));
        }
        catch (...)
        {
            break; // no more threads to be had: the calling thread computes the rest
        }
    }

    rechneEine (0);
    bool halt = false;
    int weiter = 0;
    for (;;)
    {
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> l (sperre);
                if (weiter >= anzahl || ! plaetze[static_cast<std::size_t> (weiter)].fertig)
                    break;
            }
            auto& p = plaetze[static_cast<std::size_t> (weiter)];
            if (kontext.sollHalten() || p.angehalten)
            {
                halt = true;
                break;
            }
            if (p.ebene)
                abgabe (weiter, std::move (*p.ebene));
            p.ebene.reset();
            ++weiter;
        }
        if (halt || weiter >= anzahl)
            break;
        const int i = naechste.fetch_add (1, std::memory_order_relaxed);
        if (i < anzahl)
        {
            rechneEine (i);
            continue;
        }
        std::unique_lock<std::mutex> l (sperre);
        gemeldet.wait (l, [&] { return plaetze[static_cast<std::size_t> (weiter)].fertig; });
    }
    return halt;
}
} // namespace kvo::rek

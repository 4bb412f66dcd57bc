// Publication of immutable records to the audio thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace kvo
{
// Short mutual exclusion for publishers (never taken on the audio thread): a compare-and-swap of
// a 32-bit flag, a few immediate retries, then yielding the time slice between attempts.
class Spinsperre
{
public:
    void sperre() noexcept
    {
        for (int versuch = 0;; ++versuch)
        {
            std::uint32_t frei = 0;
            if (flagge.compare_exchange_weak (frei, 1u, std::memory_order_acquire, std::memory_order_relaxed))
                return;
            if (versuch >= 20)
                std::this_thread::yield();
        }
    }

    void gibFrei() noexcept { flagge.exchange (0u, std::memory_order_release); }

private:
    std::atomic<std::uint32_t> flagge { 0 };
};

// Holds a Spinsperre for one scope, so a throw inside can never leave it taken.
class Sperrwache
{
public:
    explicit Sperrwache (Spinsperre& s) noexcept : sperre (s) { sperre.sperre(); }
    ~Sperrwache() { sperre.gibFrei(); }
    Sperrwache (const Sperrwache&) = delete;
    Sperrwache& operator= (const Sperrwache&) = delete;

private:
    Spinsperre& sperre;
};

// Holds one record of type T for readers on any thread, the audio thread included.
//
// Read side (`lade`): lock-free, wait-free apart from two atomic counter updates, never allocates
// and never frees: it copies a shared pointer out of the current node.
//
// Each node hands out its own view of the record: an aliasing pointer whose control block belongs
// to that node alone. Readers' copies count on the node, never on the record, so a record
// published twice (in one slot or in several) is not kept alive by the other node's copy: it goes
// with its last node.
//
// Write side (`setze`, `raeumeAuf`): runs on publisher threads only. The replaced record's owner goes
// onto a retirement list. An entry is freed there, on the publisher's thread, once
//  - no reader was between loading the node pointer and copying out of it when the publisher last
//    looked (so nobody can still be about to copy from a retired node), and
//  - the node holds the last reference to its view (use count 1), so a reader dropping its copy
//    later can never be the one that frees the record.
// Records that readers still hold stay on the list until a later publication or `raeumeAuf`.
// The owner destroys this object only when no reader uses it any more.
template <typename T>
class Veroeffentlicht
{
public:
    using Zeiger = std::shared_ptr<const T>;

    Veroeffentlicht() = default;
    explicit Veroeffentlicht (Zeiger anfang) { setze (std::move (anfang)); }
    Veroeffentlicht (const Veroeffentlicht&) = delete;
    Veroeffentlicht& operator= (const Veroeffentlicht&) = delete;

    ~Veroeffentlicht()
    {
        delete aktuell.exchange (nullptr);
        for (auto& eintrag : ruhestand)
            delete eintrag.knoten;
    }

    // Any thread. Returns the current record (empty when none is published).
    Zeiger lade() const noexcept
    {
        leser.fetch_add (1, std::memory_order_seq_cst);
        Zeiger kopie;
        if (const Knoten* k = aktuell.load (std::memory_order_seq_cst))
            kopie = k->sicht;
        leser.fetch_sub (1, std::memory_order_seq_cst);
        return kopie;
    }

    // Publisher thread. Replaces the record; an empty pointer empties the slot.
    void setze (Zeiger neu)
    {
        std::unique_ptr<Knoten> neuerKnoten;
        if (neu != nullptr)
        {
            const T* satz = neu.get();
            auto halter = std::make_shared<const Zeiger> (std::move (neu));
            neuerKnoten = std::make_unique<Knoten> (Knoten { Zeiger (std::move (halter), satz) });
        }
        const Sperrwache wache (sperre);
        // Room first: once the old node is unpublished, retiring it must not fail.
        if (ruhestand.size() == ruhestand.capacity())
            ruhestand.reserve (std::max<std::size_t> (8, 2 * ruhestand.capacity()));
        if (Knoten* alt = aktuell.exchange (neuerKnoten.release(), std::memory_order_seq_cst))
            ruhestand.push_back ({ alt, false });
        raeumeAufGesperrt();
    }

    // Publisher thread: frees retired records that nobody holds any more.
    void raeumeAuf()
    {
        const Sperrwache wache (sperre);
        raeumeAufGesperrt();
    }

    // Publisher thread: number of retired records still waiting (for diagnostics and tests).
    std::size_t imRuhestand()
    {
        const Sperrwache wache (sperre);
        return ruhestand.size();
    }

private:
    struct Knoten
    {
        Zeiger sicht; // aliases the record, counts only this node and its readers
    };

    struct Eintrag
    {
        Knoten* knoten;
        bool leserVorbei; // no reader can still be inside `lade` with this node
    };

    void raeumeAufGesperrt()
    {
        // Every node on the list was unpublished before this point, so a reader that enters
        // from now on cannot reach it.
        if (leser.load (std::memory_order_seq_cst) == 0)
            for (auto& eintrag : ruhestand)
                eintrag.leserVorbei = true;

        std::size_t behalten = 0;
        for (std::size_t i = 0; i < ruhestand.size(); ++i)
        {
            auto eintrag = ruhestand[i];
            if (eintrag.leserVorbei && eintrag.knoten->sicht.use_count() <= 1)
                delete eintrag.knoten;
            else
                ruhestand[behalten++] = eintrag;
        }
        ruhestand.resize (behalten);
    }

    std::atomic<Knoten*> aktuell { nullptr };
    mutable std::atomic<std::uint32_t> leser { 0 };
    Spinsperre sperre;
    std::vector<Eintrag> ruhestand;
};
} // namespace kvo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Vorausrechner.h"

#include "Kern/Ebenen/Rettung.h"
#include "Kern/Ebenen/Variante.h"
#include "Kern/Ebenen/Variantenreihe.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <cmath>
#include <utility>

namespace kvo::rek
{
namespace
{
constexpr int haltGrenzeMs = 2000;
constexpr double beschaeftigtGrenzeMs = 30000.0;

// Variant numbers wrap like the planner's seeds instead of overflowing.
std::int32_t vorschlagNummer (std::int32_t basis, int i) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (basis) + static_cast<std::uint32_t> (i));
}
} // namespace

Vorausrechner::Rechenwege Vorausrechner::Rechenwege::standard()
{
    return { rechneVariante, rechneUndRette, rette, {}, rechneUndRetteNebeneinander };
}

std::unique_ptr<Vorausrechner> Vorausrechner::erzeuge()
{
    return erzeuge (Rechenwege::standard());
}

std::unique_ptr<Vorausrechner> Vorausrechner::erzeuge (Rechenwege wege, int hardwareFaeden)
{
    return std::unique_ptr<Vorausrechner> (new Vorausrechner (std::move (wege), hardwareFaeden));
}

Vorausrechner::Vorausrechner (Rechenwege w, int hardwareFaeden)
    : juce::Thread ("VORNA Vorausrechner"), wege (std::move (w))
{
    kontext.hardwareFaeden = hardwareFaeden;
    // Only the thread's own steps are told to stop; a step on the owner's thread runs to its end.
    kontext.stopAbfrage = [this] { return kontext.aufThread && threadShouldExit(); };
}

Vorausrechner::~Vorausrechner()
{
    // A step that ignores the request still finishes: the members it writes must outlive it.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

bool Vorausrechner::anhalten (int grenzeMs)
{
    signalThreadShouldExit();
    notify();
    return waitForThreadToExit (grenzeMs);
}

bool Vorausrechner::uebernimm (std::shared_ptr<const Auftrag> neu)
{
    if (! anhalten (haltGrenzeMs))
        return false;
    {
        const juce::ScopedLock sl (lock);
        auftrag = std::move (neu);
    }
    nochmal.store (true, std::memory_order_release);
    verwirf();
    // Without a thread the job still waits for nimmErgebnis.
    startThread();
    return true;
}

bool Vorausrechner::setRate (double neueRate)
{
    if (! anhalten (haltGrenzeMs))
        return false;
    kontext.rate = std::isfinite (neueRate) && neueRate > 0.0 ? neueRate : 48000.0;
    verwirf();
    return true;
}

bool Vorausrechner::leeren()
{
    if (! anhalten (haltGrenzeMs))
        return false;
    verwirf();
    return true;
}

void Vorausrechner::verwirf()
{
    ergebnisse.clear();
    bester = 0;
    uebergabe = {};
    fertig.store (false, std::memory_order_release);
}

std::shared_ptr<const Vorausrechner::Auftrag> Vorausrechner::aktuellerAuftrag() const
{
    const juce::ScopedLock sl (lock);
    return auftrag;
}

bool Vorausrechner::stelleFertig()
{
    if (! istFertig())
    {
        if (! anhalten (haltGrenzeMs))
        {
            const double ende = juce::Time::getMillisecondCounterHiRes() + beschaeftigtGrenzeMs;
            while (istBeschaeftigt() && juce::Time::getMillisecondCounterHiRes() < ende)
                juce::Thread::sleep (2);
        }
        if (! istFertig())
        {
            nochmal.store (false, std::memory_order_release);
            arbeite (false);
        }
    }

    // Results are read only once a step has published them: a thread that is still running
    // may be writing them.
    return istFertig() && bester >= 0 && bester < static_cast<int> (ergebnisse.size());
}

FertigeEbene Vorausrechner::nimmErgebnis()
{
    if (stelleFertig())
        return ergebnisse[static_cast<std::size_t> (bester)];
    return {};
}

FertigeEbene Vorausrechner::nimmErgebnisHeraus()
{
    if (stelleFertig())
        return std::move (ergebnisse[static_cast<std::size_t> (bester)]);
    return {};
}

void Vorausrechner::run()
{
    do
    {
        nochmal.store (false, std::memory_order_release);
        arbeite (true);
    } while (! threadShouldExit() && nochmal.load (std::memory_order_acquire));
}

void Vorausrechner::arbeite (bool aufThread)
{
    std::shared_ptr<const Auftrag> j;
    {
        const juce::ScopedLock sl (lock);
        j = auftrag;
    }
    if (j == nullptr)
        return;
    if (beschaeftigt.exchange (true, std::memory_order_acq_rel))
        return;

    try
    {
        const juce::ScopedNoDenormals ohneDenormale;
        kontext.aufThread = aufThread;
        rechneSchritt (*j);
    }
    catch (...)
    {
        // Only a failure outside the variants lands here (out of memory while ranking): the
        // step stays unfinished and nimmErgebnis computes again.
    }
    beschaeftigt.store (false, std::memory_order_release);
}

void Vorausrechner::rechneSchritt (const Auftrag& j)
{
    const int anzahl = j.nurEine ? 1 : rezeptAnzahl (j.werte.vorschlaege, 1, 4);
    const bool nurSieger = ueberHalb (j.werte.rettungNurSieger);
    const std::span<const std::uint32_t> kennungen (j.kennungen);
    static const FertigeEbene keineEltern;
    const auto& eltern = j.eltern != nullptr ? *j.eltern : keineEltern;
    const auto& original = j.original != nullptr ? *j.original : leererPuffer();
    const QuellenSicht quellen (j.quellen);

    std::vector<FertigeEbene> neu;
    neu.reserve (static_cast<std::size_t> (anzahl));
    // One variant whose rescue is due if it comes out bad: the rescue can start beside it.
    const bool einzeln = anzahl == 1 && nurSieger && wege.einzelMitRettung;
    if (einzeln)
    {
        std::optional<FertigeEbene> variante, gerettet;
        // A stop heard by an earlier step says nothing about this one.
        kontext.vergissHalt();
        try
        {
            wege.einzelMitRettung (kontext, j.werte, quellen, eltern, j.saat, j.ebene, vorschlagNummer (j.saatVersatz, 0),
                                   j.wurzel, j.bpm, original, kennungen, nullptr, 0u, -1, variante, gerettet);
        }
        catch (...)
        {
            // A variant that throws is left out; a rescue that throws leaves the winner.
        }
        if (! variante && kontext.angehalten())
            return;
        if (variante)
        {
            neu.push_back (std::move (gerettet ? *gerettet : *variante));
            if (wege.nachUebernahme)
                wege.nachUebernahme (0);
        }
    }
    const bool halt = ! einzeln && rechneReihe (
        kontext, j.werte, anzahl,
        [&] (const Rechenkontext& k, int i) {
            const auto vorschlag = vorschlagNummer (j.saatVersatz, i);
            return nurSieger ? wege.variante (k, j.werte, quellen, eltern, j.saat, j.ebene, vorschlag, j.wurzel, j.bpm,
                                              original, 0, kennungen, nullptr, 0u, -1)
                             : wege.varianteUndRettung (k, j.werte, quellen, eltern, j.saat, j.ebene, vorschlag,
                                                        j.wurzel, j.bpm, original, kennungen, nullptr, 0u, -1);
        },
        [&] (int i, FertigeEbene&& v) {
            neu.push_back (std::move (v));
            if (wege.nachUebernahme)
                wege.nachUebernahme (i);
        });
    if (halt && neu.empty())
        return;

    std::vector<EbenenErgebnis> liste;
    liste.reserve (neu.size());
    for (const auto& v : neu)
        liste.push_back (v.ergebnis);
    ergebnisse = std::move (neu);
    bester = waehle (liste);

    // The winner stays in place until its rescue has come back whole.
    if (nurSieger && ! einzeln && ! ergebnisse.empty() && ! kontext.sollHalten())
    {
        kontext.vergissHalt();
        auto& sieger = ergebnisse[static_cast<std::size_t> (bester)];
        try
        {
            auto gerettet = wege.rettung (kontext, j.werte, quellen, eltern, j.saat, j.ebene,
                                          vorschlagNummer (j.saatVersatz, bester), j.wurzel, j.bpm, original,
                                          FertigeEbene (sieger));
            if (! kontext.angehalten())
                sieger = std::move (gerettet);
        }
        catch (...)
        {
        }
    }

    // The owner takes the winner on its message thread: its sound's copy and check are made here.
    uebergabe = {};
    if (! ergebnisse.empty())
    {
        try
        {
            const auto& sieger = ergebnisse[static_cast<std::size_t> (bester)].klang;
            uebergabe.klang = std::make_shared<const juce::AudioBuffer<float>> (sieger);
            uebergabe.rate = kontext.rate;
            uebergabe.gesund = sieger.getNumSamples() > 64 && pruefeKlang (sieger, kontext.rate).zustand == KlangBefund::ok;
            if (uebergabe.gesund && j.nachbereiter)
                uebergabe.nachbereitet = j.nachbereiter (uebergabe.klang, kontext.rate);
        }
        catch (...)
        {
            // Out of memory: the owner copies and checks for itself.
            uebergabe = {};
        }
    }
    fertig.store (true, std::memory_order_release);
}

int Vorausrechner::waehle (const std::vector<EbenenErgebnis>& ergebnisse) noexcept
{
    int gewaehlt = 0;
    for (int k = 1; k < static_cast<int> (ergebnisse.size()); ++k)
    {
        const auto& neu = ergebnisse[static_cast<std::size_t> (k)];
        const auto& bisher = ergebnisse[static_cast<std::size_t> (gewaehlt)];
        if (neu.strafe < bisher.strafe || (neu.strafe == bisher.strafe && neu.guete > bisher.guete))
            gewaehlt = k;
    }
    return gewaehlt;
}
} // namespace kvo::rek

// Stand-ins for what the processor installs in the dive, and a re-render thread whose variants a
// test scripts: every call is logged with its arguments.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dive/Nachrechner.h"
#include "dive/Tauchgang.h"
#include "Kern/Ebenen/Rechenstand.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tauchstand
{
using kvo::rek::FertigeEbene;
using kvo::rek::Rechenkontext;

/** An environment provider whose answer the test sets field by field. */
struct Umwelt
{
    tvn::Umgebung werte;
    int aufrufe = 0;

    std::function<tvn::Umgebung()> anbieter()
    {
        return [this] {
            ++aufrufe;
            return werte;
        };
    }
};

/** A new-sound handler that, like the processor's, reads the dive's current sound and builds the
    play plan each time. */
struct KlangMelder
{
    explicit KlangMelder (tvn::Tauchgang& t) : tauchgang (t) {}

    tvn::Tauchgang& tauchgang;
    int aufrufe = 0;
    tvn::Klang gelesen;     // the sound read by the last call (empty when none or unusable)
    std::vector<tvn::Tauchgang::SpielplanEintrag> plan;     // the plan the last call built

    std::function<void()> handler()
    {
        return [this] {
            ++aufrufe;
            auto& l = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];
            gelesen = l.klangGesund() && (l.gedruckt != nullptr || l.nr > 0) ? l.aktuellerKlang() : nullptr;
            plan = tauchgang.baueSpielplan();
        };
    }
};

/** Mono part buffers where part i holds the value 2^i, so a mix shows which parts went in. */
inline std::shared_ptr<FertigeEbene> ebeneMitTeilen (int teile, int laenge = 8, int kanaele = 1)
{
    auto e = std::make_shared<FertigeEbene>();
    e->klang.setSize (kanaele, laenge);
    e->klang.clear();
    for (int i = 0; i < teile; ++i)
    {
        juce::AudioBuffer<float> t (kanaele, laenge);
        for (int k = 0; k < kanaele; ++k)
            juce::FloatVectorOperations::fill (t.getWritePointer (k), static_cast<float> (1 << i), laenge);
        e->teile.push_back (std::move (t));
        e->plan.kopien.emplace_back();
    }
    return e;
}

/** One call of the scripted variant function. */
struct Aufruf
{
    int nr = 0;
    int vorschlag = 0;
    std::int32_t saat = 0;
    int wurzel = 0;
    double bpm = 0.0;
    std::size_t quellen = 0;
    int originalLaenge = 0;
    std::size_t kennungen = 0;
    std::uint32_t meiden = 0;
    int oneShot = 0;
    int frischeKopien = -1;
    bool mitVorgabe = false;
    bool aufThread = false;
    double rate = 0.0;
    FertigeEbene eltern;        // the parent the variant grew from
    float deckeOffenAn = 0.0f;  // the recipe's open-lid switch
    float kerneFrei = 0.0f;     // the recipe's hintergrundKerneFrei
};

/** What a variant does: the call (with its index within the step) to the layer it gives. */
using Rechnung = std::function<FertigeEbene (const Rechenkontext&, const Aufruf&)>;

/** A layer that carries the call's numbers, so a result shows which call made it. */
inline FertigeEbene markiert (const Aufruf& a)
{
    FertigeEbene e;
    e.plan.ebene = a.nr;
    e.plan.vorschlag = a.vorschlag;
    e.plan.saat = static_cast<std::uint32_t> (a.saat);
    return e;
}

class Stand
{
public:
    Rechnung rechnung = [] (const Rechenkontext&, const Aufruf& a) { return markiert (a); };
    std::function<FertigeEbene (FertigeEbene)> rettung = [] (FertigeEbene e) { return e; };
    std::function<double()> uhr = [] { return 0.0; };
    int ruheMs = 200;

    /** A re-render thread whose computations come here. The stand must outlive it. */
    std::unique_ptr<tvn::Nachrechner> nachrechner() { return std::make_unique<tvn::Nachrechner> (wege()); }

    /** The computations of such a thread, for a dive to build its own with. */
    tvn::Nachrechner::Rechenwege wege()
    {
        tvn::Nachrechner::Rechenwege wege;
        wege.variante = [this] (const Rechenkontext& k, const kvo::rek::MotorWerte& werte,
                                const kvo::rek::QuellenSicht& quellen, const FertigeEbene& eltern, std::int32_t saat,
                                std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                                const juce::AudioBuffer<float>& original, std::int32_t frisch,
                                std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                                std::uint32_t meiden, std::int32_t oneShot)
        {
            Aufruf a { ebene,   vorschlag,        saat,   wurzel,  bpm,  quellen.size(),
                       original.getNumSamples(),  kennungen.size(), meiden, oneShot, frisch,
                       vorgabe != nullptr,        k.aufThread,      k.rate, eltern, werte.deckeOffenAn,
                       werte.hintergrundKerneFrei };
            {
                const std::lock_guard<std::mutex> sperre (m);
                liste.push_back (a);
            }
            return rechnung (k, a);
        };
        wege.rettung = [this] (const Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                               const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                               const juce::AudioBuffer<float>&, FertigeEbene e) { return rettung (std::move (e)); };
        wege.uhr = [this] { return uhr(); };
        wege.ruheMs = ruheMs;
        return wege;
    }

    std::vector<Aufruf> aufrufe() const
    {
        const std::lock_guard<std::mutex> sperre (m);
        return liste;
    }

    std::size_t zahl() const
    {
        const std::lock_guard<std::mutex> sperre (m);
        return liste.size();
    }

private:
    mutable std::mutex m;
    std::vector<Aufruf> liste;
};

/** A recipe asking for `vorschlaege` variants per step (auswahlSpurenAn on). */
inline std::shared_ptr<kvo::rek::MotorWerte> rezept (float vorschlaege, float waehlerNeuAn = 0.0f)
{
    auto w = std::make_shared<kvo::rek::MotorWerte>();
    w->auswahlSpurenAn = 1.0f;
    w->vorschlaege = vorschlaege;
    w->waehlerNeuAn = waehlerNeuAn;
    return w;
}

/** A job of `schritte` steps with the given recipe; step k has id 100 + k and nr k + 1. */
inline tvn::Nachrechenauftrag auftrag (int schritte, std::shared_ptr<const kvo::rek::MotorWerte> werte,
                                       int nummer = 7)
{
    tvn::Nachrechenauftrag j;
    j.nummer = nummer;
    for (int k = 0; k < schritte; ++k)
    {
        tvn::Nachrechenschritt s;
        s.nr = k + 1;
        s.id = 100 + k;
        s.motorWerte = werte;
        j.kette.push_back (s);
    }
    return j;
}

using rechenstand::warteBis;

/** Results collected until `zahl` have come, at most grenzeMs. */
inline std::vector<tvn::Nachrechenergebnis> sammle (tvn::Nachrechner& n, std::size_t zahl, int grenzeMs = 10000)
{
    std::vector<tvn::Nachrechenergebnis> alle;
    warteBis (
        [&] {
            for (auto& e : n.nimmErgebnisse())
                alle.push_back (std::move (e));
            return alle.size() >= zahl;
        },
        grenzeMs);
    return alle;
}

/** A gate a scripted variant waits at until the test opens it. */
class Schranke
{
public:
    void oeffne() { offen.store (true); }
    bool erreicht() const { return angekommen.load(); }
    void warte()
    {
        angekommen.store (true);
        while (! offen.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

private:
    std::atomic<bool> offen { false };
    std::atomic<bool> angekommen { false };
};
} // namespace tauchstand

// A calculator with stand-in computations: every call is logged, and each test says what a
// variant does (its penalty, how long it takes, whether it listens for the stop request).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Vorausrechner.h"
#include "support/Zeitgrenze.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace rechenstand
{
using kvo::rek::FertigeEbene;
using kvo::rek::Rechenkontext;
using kvo::rek::Vorausrechner;

/** One call of a stand-in computation. */
struct Aufruf
{
    char weg = '?';                 // 'v' variant, 'u' variant with rescue, 'r' rescue
    int vorschlag = 0;
    int saat = 0;
    int ebene = 0;
    int frischeKopien = -1;
    std::size_t kennungen = 0;
    bool mitVorgabe = false;
    std::uint32_t meiden = 99;
    int oneShot = 99;
    bool aufThread = false;
    std::thread::id faden;
    FertigeEbene eingang;           // the layer handed to a rescue
};

/** What a variant does; the default gives a layer marked with its variant number. */
using Rechnung = std::function<FertigeEbene (const Rechenkontext&, int vorschlag)>;
using Rettung = std::function<FertigeEbene (const Rechenkontext&, int vorschlag, FertigeEbene)>;

inline FertigeEbene markierteEbene (int vorschlag, float strafe = 0.0f, float guete = 0.0f)
{
    FertigeEbene e;
    e.plan.vorschlag = vorschlag;
    e.ergebnis.strafe = strafe;
    e.ergebnis.guete = guete;
    return e;
}

class Stand
{
public:
    Rechnung rechnung = [] (const Rechenkontext&, int v) { return markierteEbene (v); };
    Rettung rettung = [] (const Rechenkontext&, int, FertigeEbene e) { return e; };

    /** A calculator whose computations come here; nachUebernahme hears each variant taken into
        its list. The stand must outlive it. */
    std::unique_ptr<Vorausrechner> rechner (int hardwareFaeden = 0, std::function<void (int)> nachUebernahme = {})
    {
        Vorausrechner::Rechenwege wege;
        wege.nachUebernahme = std::move (nachUebernahme);
        wege.variante = [this] (const Rechenkontext& k, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                                const FertigeEbene&, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                                std::int32_t, double, const juce::AudioBuffer<float>&, std::int32_t frisch,
                                std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                                std::uint32_t meiden, std::int32_t oneShot)
        {
            notiere ({ 'v', vorschlag, saat, ebene, frisch, kennungen.size(), vorgabe != nullptr, meiden, oneShot,
                       k.aufThread, std::this_thread::get_id(), {} });
            return rechnung (k, vorschlag);
        };
        wege.varianteUndRettung = [this] (const Rechenkontext& k, const kvo::rek::MotorWerte&,
                                          const kvo::rek::QuellenSicht&, const FertigeEbene&, std::int32_t saat,
                                          std::int32_t ebene, std::int32_t vorschlag, std::int32_t, double,
                                          const juce::AudioBuffer<float>&, std::span<const std::uint32_t> kennungen,
                                          const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot)
        {
            notiere ({ 'u', vorschlag, saat, ebene, 0, kennungen.size(), vorgabe != nullptr, meiden, oneShot,
                       k.aufThread, std::this_thread::get_id(), {} });
            return rechnung (k, vorschlag);
        };
        wege.rettung = [this] (const Rechenkontext& k, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                               const FertigeEbene&, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                               std::int32_t, double, const juce::AudioBuffer<float>&, FertigeEbene ebene0)
        {
            notiere ({ 'r', vorschlag, saat, ebene, 0, 0, false, 0, -1, k.aufThread, std::this_thread::get_id(),
                       ebene0 });
            return rettung (k, vorschlag, std::move (ebene0));
        };
        // A step of one variant whose winner is rescued: the variant, then its rescue, as the
        // step's own ways would take them.
        wege.einzelMitRettung = [v = wege.variante, r = wege.rettung] (
                                    const Rechenkontext& k, const kvo::rek::MotorWerte& w,
                                    const kvo::rek::QuellenSicht& q, const FertigeEbene& eltern, std::int32_t saat,
                                    std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                                    const juce::AudioBuffer<float>& original, std::span<const std::uint32_t> kennungen,
                                    const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot,
                                    std::optional<FertigeEbene>& variante, std::optional<FertigeEbene>& gerettet)
        {
            auto e = v (k, w, q, eltern, saat, ebene, vorschlag, wurzel, bpm, original, 0, kennungen, vorgabe, meiden,
                        oneShot);
            if (k.sollHalten())
                return false;
            variante.emplace (e);
            auto g = r (k, w, q, eltern, saat, ebene, vorschlag, wurzel, bpm, original, std::move (e));
            if (k.angehalten())
                return false;
            if (g.gerettet)
                gerettet.emplace (std::move (g));
            return true;
        };
        return Vorausrechner::erzeuge (std::move (wege), hardwareFaeden);
    }

    std::vector<Aufruf> aufrufe() const
    {
        const std::lock_guard<std::mutex> sperre (m);
        return liste;
    }

    std::size_t zahl (char weg) const
    {
        const std::lock_guard<std::mutex> sperre (m);
        std::size_t n = 0;
        for (const auto& a : liste)
            n += a.weg == weg ? 1 : 0;
        return n;
    }

private:
    void notiere (Aufruf a)
    {
        const std::lock_guard<std::mutex> sperre (m);
        liste.push_back (std::move (a));
    }

    mutable std::mutex m;
    std::vector<Aufruf> liste;
};

/** The context of a work step on a calculator's own thread with the given hardware threads. */
inline Rechenkontext kontextMit (int faeden)
{
    Rechenkontext k;
    k.aufThread = true;
    k.hardwareFaeden = faeden;
    return k;
}

/** A job with the factory recipe, asking for `vorschlaege` variants. */
inline std::shared_ptr<Vorausrechner::Auftrag> auftrag (float vorschlaege, bool nurEine, bool nurSieger = true)
{
    auto j = std::make_shared<Vorausrechner::Auftrag>();
    j->werte.vorschlaege = vorschlaege;
    j->werte.rettungNurSieger = nurSieger ? 1.0f : 0.0f;
    j->nurEine = nurEine;
    j->saat = 1234;
    j->ebene = 3;
    j->saatVersatz = 10;
    return j;
}

/** Waits until bedingung holds, at most ten times ruhigMs (testhilfe::warteGrenzeMs); true when it held. */
inline bool warteBis (const std::function<bool()>& bedingung, int ruhigMs = 10000)
{
    const testhilfe::Frist frist (testhilfe::warteGrenzeMs (ruhigMs));
    while (! bedingung())
    {
        if (! frist.laeuft())
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

inline double msSeit (std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count();
}
} // namespace rechenstand

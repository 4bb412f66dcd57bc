// A dive controller on a scripted clock, with calculators whose variants a test scripts: healthy,
// failing the audio check or 64 samples long, at once or held on a latch the test releases.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dive/Tauchgang.h"
#include "dive/Tauchstand.h"
#include "support/Testsignale.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace steuerstand
{
using kvo::rek::FertigeEbene;
using kvo::rek::Rechenkontext;
using kvo::rek::Vorausrechner;
using tvn::Tauchgang;

enum class Art
{
    gesund,
    krank,  // silent: fails the audio check
    kurz    // 64 samples
};

struct Variante
{
    Art art = Art::gesund;
    float strafe = 0.0f;    // the lowest wins
};

inline FertigeEbene ebene (Art art, int vorschlag, float strafe)
{
    FertigeEbene e;
    e.plan.vorschlag = vorschlag;
    e.ergebnis.strafe = strafe;
    e.klang = testhilfe::sinus (220.0, 48000.0, art == Art::kurz ? 64 : 4800, art == Art::krank ? 0.0f : 0.5f);
    return e;
}

/** Builds calculators whose variants the script decides; it must outlive them. */
class Rechnerstand
{
public:
    /** Variant number (vorschlagBasis + index) to what it gives. */
    std::function<Variante (int index)> skript = [] (int i) { return Variante { Art::gesund, static_cast<float> (i) }; };
    std::atomic<bool> frei { true };    // false: variants wait until released or told to stop
    std::atomic<bool> taub { false };   // true: waiting variants do not hear a stop request meanwhile
    std::atomic<int> erzeugt { 0 };
    std::atomic<int> angekommen { 0 };  // variants that reached the latch
    std::atomic<int> varianten { 0 };
    std::function<void()> beiNeuem;     // called on the message thread for every calculator built
    // Called on the calculator's thread, after the latch, with what a variant reads.
    std::function<void (const kvo::rek::QuellenSicht&, const FertigeEbene&, const juce::AudioBuffer<float>&)> liest;

    Tauchgang::Fabrik fabrik()
    {
        return [this] {
            ++erzeugt;
            if (beiNeuem)
                beiNeuem();
            Vorausrechner::Rechenwege w;
            auto rechne = [this] (const Rechenkontext& k, std::int32_t vorschlag, std::int32_t saat, std::int32_t nr,
                                  const kvo::rek::QuellenSicht& quellen, const FertigeEbene& eltern,
                                  const juce::AudioBuffer<float>& original)
            {
                ++angekommen;
                while (! frei.load() && (taub.load() || ! k.sollHalten()))
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                ++varianten;
                std::function<Variante (int)> s;
                {
                    const std::lock_guard<std::mutex> l (m);
                    s = skript;
                }
                if (liest)
                    liest (quellen, eltern, original);
                const auto v = s (vorschlag);
                auto e = ebene (v.art, vorschlag, v.strafe);
                e.plan.saat = static_cast<std::uint32_t> (saat);
                e.plan.ebene = nr;
                return e;
            };
            w.variante = [rechne] (const Rechenkontext& k, const kvo::rek::MotorWerte&,
                                   const kvo::rek::QuellenSicht& quellen, const FertigeEbene& eltern, std::int32_t saat,
                                   std::int32_t nr, std::int32_t vorschlag, std::int32_t, double,
                                   const juce::AudioBuffer<float>& original, std::int32_t,
                                   std::span<const std::uint32_t>, const FertigeEbene*, std::uint32_t, std::int32_t)
            { return rechne (k, vorschlag, saat, nr, quellen, eltern, original); };
            w.varianteUndRettung =
                [rechne] (const Rechenkontext& k, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht& quellen,
                          const FertigeEbene& eltern, std::int32_t saat, std::int32_t nr, std::int32_t vorschlag,
                          std::int32_t, double, const juce::AudioBuffer<float>& original,
                          std::span<const std::uint32_t>, const FertigeEbene*, std::uint32_t, std::int32_t)
            { return rechne (k, vorschlag, saat, nr, quellen, eltern, original); };
            w.rettung = [] (const Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                            const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                            const juce::AudioBuffer<float>&, FertigeEbene e) { return e; };
            return Vorausrechner::erzeuge (std::move (w), 2);
        };
    }

    void setzeSkript (std::function<Variante (int)> s)
    {
        const std::lock_guard<std::mutex> l (m);
        skript = std::move (s);
    }

private:
    std::mutex m;
};

inline std::shared_ptr<const tvn::Quelle> testQuelle()
{
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (440.0, 48000.0, 4800)));
    q->klang = tvn::alsKlang (testhilfe::sinus (220.0, 48000.0, 4800));
    q->id = 1;
    return q;
}

/** The controller with a scripted clock, the log off, scripted calculators and a rate announced. */
struct Stand
{
    double zeit = 1000.0;
    Zeitlog log { juce::String() };
    Rechnerstand rs;
    tauchstand::Umwelt umwelt;
    int meldungen = 0;
    std::unique_ptr<Tauchgang> t;

    explicit Stand (float vorschlaege = 2.0f,
                    tvn::Nachrechner::Rechenwege wege = tvn::Nachrechner::Rechenwege::standard())
    {
        umwelt.werte.motorWerte = tauchstand::rezept (vorschlaege);
        Tauchgang::Dienste d;
        d.uhr = [this] { return zeit; };
        d.zeitlog = &log;
        d.fabrik = rs.fabrik();
        t = std::make_unique<Tauchgang> (std::move (wege), std::move (d));
        t->standardQuelle = testQuelle();
        t->umgebung = umwelt.anbieter();
        t->meldeKlang = [this] { ++meldungen; };
        t->neueRate.store (48000.0);
    }

    ~Stand()
    {
        // A test that ends early must not leave a calculator deaf to the controller's stop.
        rs.taub = false;
        t.reset();
    }

    void schritt (double ms = 0.0)
    {
        zeit += ms;
        t->arbeite();
    }

    /** Waits until n variants have reached the latch (a calculator that is asked to stop before
        its variant starts never gets there). */
    bool amRiegel (int n) const
    {
        return tauchstand::warteBis ([this, n] { return rs.angekommen.load() >= n; }, 30000);
    }

    bool fertig() const
    {
        return tauchstand::warteBis ([this] { return t->laufenderRechner().istFertig(); }, 30000);
    }

    const Vorausrechner::Auftrag* auftrag() const { return t->laufenderRechner().aktuellerAuftrag().get(); }
    const Tauchgang::Level& aktuell() const { return t->levelListe[static_cast<std::size_t> (t->aktuellerIndex)]; }
};
} // namespace steuerstand

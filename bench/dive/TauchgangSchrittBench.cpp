// The dive's message-thread work step at 40 levels and 50 favourites, with calculators that hand
// back a ready 6 s layer: an idle tick, a tick that collects a result (taking it, trimming and the
// next order with its copies of the parent layer and the one-shots) and a rate change tick, beside
// one plain copy of the parent layer's buffers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"

#include "Einschlag.h"
#include "Tauchquelle.h"
#include "dive/Tauchgang.h"

#include <chrono>
#include <thread>

namespace
{
using kvo::rek::FertigeEbene;
using kvo::rek::Vorausrechner;
using benchsignale::einschlag;
using benchsignale::rate;

/** A 6 s stereo layer of four parts, as a deep level carries. */
std::shared_ptr<const FertigeEbene> tiefeEbene (std::int64_t saat)
{
    auto e = std::make_shared<FertigeEbene>();
    e->klang = einschlag (110.0, saat, 6.0);
    for (int i = 0; i < 4; ++i)
        e->teile.push_back (einschlag (110.0 * (i + 1), saat + i, 6.0));
    e->eltern = { 0, 1, 2, 3 };
    e->plan.kopien.resize (4);
    return e;
}

/** Calculators whose every variant is a copy of one ready layer: no computing, real buffers. */
tvn::Tauchgang::Fabrik fertigeRechner (std::shared_ptr<const FertigeEbene> vorlage)
{
    return [vorlage] {
        Vorausrechner::Rechenwege w;
        auto gib = [vorlage] (std::int32_t vorschlag) {
            FertigeEbene e = *vorlage;
            e.plan.vorschlag = vorschlag;
            return e;
        };
        w.variante = [gib] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                            const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t vorschlag, std::int32_t,
                            double, const juce::AudioBuffer<float>&, std::int32_t, std::span<const std::uint32_t>,
                            const FertigeEbene*, std::uint32_t, std::int32_t) { return gib (vorschlag); };
        w.varianteUndRettung = [gib] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&,
                                      const kvo::rek::QuellenSicht&, const FertigeEbene&, std::int32_t, std::int32_t,
                                      std::int32_t vorschlag, std::int32_t, double, const juce::AudioBuffer<float>&,
                                      std::span<const std::uint32_t>, const FertigeEbene*, std::uint32_t, std::int32_t)
        { return gib (vorschlag); };
        w.rettung = [] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                        const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                        const juce::AudioBuffer<float>&, FertigeEbene e) { return e; };
        return Vorausrechner::erzeuge (std::move (w), 2);
    };
}

/** A dive standing on level 39 of 40 with 50 favourites; the order for level 40 is computed. */
struct Schrittbank
{
    std::shared_ptr<const FertigeEbene> vorlage = tiefeEbene (7);
    std::shared_ptr<kvo::rek::MotorWerte> werte = std::make_shared<kvo::rek::MotorWerte>();
    std::unique_ptr<tvn::Tauchgang> t;
    std::vector<tvn::Tauchgang::Level> liste;
    std::vector<tvn::Tauchgang::Level> favoriten;

    Schrittbank()
    {
        tvn::Tauchgang::Dienste d;
        d.fabrik = fertigeRechner (vorlage);
        d.zeitlog = nullptr;
        t = std::make_unique<tvn::Tauchgang> (tvn::Nachrechner::Rechenwege::standard(), std::move (d));
        t->stopTimer();

        werte->vorschlaege = 2.0f;
        const auto q = benchsignale::setzeEinschlagQuelle (*t);
        t->levelListe.front().klang = q->klang;

        for (int nr = 1; nr < 40; ++nr)
        {
            auto l = t->neuerLevel (nr);
            l.ebene = tiefeEbene (100 + nr);
            l.klang = std::make_shared<const juce::AudioBuffer<float>> (l.ebene->klang);
            l.quelle = q;
            l.motorWerte = werte;
            l.saat = static_cast<std::uint32_t> (nr);
            t->levelListe.push_back (std::move (l));
        }
        t->aktuellerIndex = 39;
        for (int f = 0; f < 50; ++f)
        {
            auto fav = t->levelListe[static_cast<std::size_t> (1 + f % 39)];
            fav.id = 10000 + f;
            fav.saat += 1000u;
            t->favoriten.push_back (std::move (fav));
        }
        t->umgebung = [this] {
            tvn::Umgebung u;
            u.motorWerte = werte;
            u.saat = 1;
            return u;
        };
        t->neueRate.store (rate);
        t->arbeite();
        warteFertig();
        liste = t->levelListe;
        favoriten = t->favoriten;
    }

    void warteFertig()
    {
        while (! t->laufenderRechner().istFertig() || t->offeneBegraebnisse() > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    /** Back to level 39 of 40 with its order computed and one press waiting. */
    void stelleZurueck()
    {
        t->levelListe = liste;
        t->favoriten = favoriten;
        t->aktuellerIndex = 39;
        t->bestellung = {};
        t->bestelle();
        warteFertig();
    }
};

void BM_TauchSchrittLeerlauf (benchmark::State& state)
{
    Schrittbank b;
    for (auto _ : state)
        b.t->arbeite();
    state.counters["level"] = static_cast<double> (b.t->levelListe.size());
}

void BM_TauchSchrittErgebnis (benchmark::State& state)
{
    Schrittbank b;
    for (auto _ : state)
    {
        state.PauseTiming();
        b.stelleZurueck();
        b.t->offeneDruecke = 1;
        state.ResumeTiming();
        b.t->arbeite();
        state.PauseTiming();
        if (b.t->levelListe.size() != 41)
            state.SkipWithError ("kein Level genommen");
        b.warteFertig();
        state.ResumeTiming();
    }
}

void BM_TauchSchrittRate (benchmark::State& state)
{
    Schrittbank b;
    for (auto _ : state)
    {
        state.PauseTiming();
        b.t->neueRate.store (rate);
        b.t->arbeite();
        b.warteFertig();
        b.stelleZurueck();
        b.t->neueRate.store (44100.0);
        state.ResumeTiming();
        b.t->arbeite();     // every layer goes, the current level is rebuilt from its sound
        state.PauseTiming();
        b.warteFertig();
        state.ResumeTiming();
    }
}

/** Reference: one plain copy of the parent layer's buffers (mix and parts). */
void BM_TauchSchrittReferenzEbenenKopie (benchmark::State& state)
{
    const auto e = tiefeEbene (7);
    for (auto _ : state)
    {
        FertigeEbene kopie = *e;
        benchmark::DoNotOptimize (kopie.klang.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (BM_TauchSchrittLeerlauf)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TauchSchrittErgebnis)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (BM_TauchSchrittRate)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (BM_TauchSchrittReferenzEbenenKopie)->Unit (benchmark::kMicrosecond);
